/*
 * Fills the network's entries of a service table with plain functions, so that the game model can
 * create, delete and query objects of network classes through pointers. Entries not named here
 * keep their values, so other code can fill the same table.
 */
#include "net/NetLogicServices.h"

#include "logic/LogicServices.h"
#include "net/CharacterNames.h"
#include "net/CombatTexts.h"
#include "net/Enemies.h"
#include "net/Introductions.h"
#include "net/PartyActions.h"
#include "net/PlayerLogic.h"

namespace {

KnownCharacters* createKnownCharacters(WorldLogic* owner) {
    makeChatFilePath();
    return new CharacterNames(owner);
}

CIntroductions* createIntroductions(Model* model) {
    return new CIntroductions(model);
}

// Takes back what createIntroductions allocated with new; the pointer must not be used afterwards.
void deleteIntroductions(CIntroductions* introductions) {
    delete introductions;
}

CEnemies* createEnemies(Model* model) {
    return new CEnemies(model);
}

void deleteEnemies(CEnemies* enemies) {
    delete enemies;
}

void displayName(int32_t id, char* out, size_t capacity) {
    // The name goes into the caller's buffer, so capacity must be the size of out.
    combatTextsOfPlayer().GetName(id, out, capacity, 0);
}

} // namespace

void addNetLogicServices(LogicServices& services) {
    services.createKnownCharacters = createKnownCharacters;
    services.createIntroductions = createIntroductions;
    services.deleteIntroductions = deleteIntroductions;
    services.createEnemies = createEnemies;
    services.deleteEnemies = deleteEnemies;
    services.getDisplayName = displayName;
    services.showIntroducedYourself = showIntroducedYourself;
    services.findCreatureById = findPlayerLogicCreature;
    services.partyFindMember = partyFindMember;
    services.deleteParty = deleteParty;
}
