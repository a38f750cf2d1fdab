#pragma once
// LogicServices: what the game model calls in the layers above it (the network's known characters,
// introductions, enemies, party and display names; the chat window; the projective shadows) or in
// subsystems that connect later. client/ installs the table at start-up; every entry may be null, and
// a null entry is skipped: no text, no name, no party, no shadow. The game model never includes a
// header of a higher layer: the classes named here are only declared.

#include <cstddef>
#include <cstdint>

class CEnemies;
class CIntroductions;
class CParty;
class KnownCharacters;
class Model;
class WorldLogic;

struct LogicServices {
    // The chat window's AddText: the text, its style index and a second value (a character id or 0).
    void (*chatOutput)(const char* text, int style, int value) = nullptr;

    // The creature of that id from the player logic's creature maps, the local player for its own id
    // (or its low 16 bits), else null. A result whose id differs from the one asked for is the map's
    // sentinel.
    Model* (*findCreatureById)(int32_t id) = nullptr;

    // The index of a member id in the party, or -1; and the deleter of a model's party.
    int (*partyFindMember)(CParty* party, int32_t id) = nullptr;
    void (*deleteParty)(CParty* party) = nullptr;

    // The known characters of the world logic (construction step 7); the world logic saves and deletes
    // the object in its destructor.
    KnownCharacters* (*createKnownCharacters)(WorldLogic* owner) = nullptr;

    // The per-creature introductions and enemies, made by Model::Model and deleted by ~Model.
    CIntroductions* (*createIntroductions)(Model* model) = nullptr;
    void (*deleteIntroductions)(CIntroductions* introductions) = nullptr;
    CEnemies* (*createEnemies)(Model* model) = nullptr;
    void (*deleteEnemies)(CEnemies* enemies) = nullptr;

    // The display name of a character or creature id, zero-terminated within capacity bytes (the
    // empty text when unknown).
    void (*getDisplayName)(int32_t id, char* out, size_t capacity) = nullptr;
    // "You have introduced yourself to " with the name of that id, to the chat window.
    void (*showIntroducedYourself)(int32_t id) = nullptr;

    // The projective shadow of a creature: made by Model::Model, released first by ~Model, its scale set
    // from the mesh name when a mesh is attached, drawn by the creature passes.
    void (*initModelShadow)(Model* model) = nullptr;
    void (*releaseModelShadow)(Model* model) = nullptr;
    void (*shadowScaleForCreature)(Model* model) = nullptr;
    void (*renderProjectiveShadow)(Model* model) = nullptr;

    // The screens the item steps drive: the update of the equipment and inventory screens after every
    // equip and unequip; the world-map HUD's reference-counted switch of feature 1 (compass) or 2
    // (world map); the HUD window of a thing's effect value, given the value and switched on, or off.
    void (*refreshItemScreens)() = nullptr;
    void (*enableMapFeature)(int feature, bool on) = nullptr;
    void (*showEffectValue)(float value, bool on) = nullptr;

    // The choose-character screen's slot 0 to 2: the character id, its name and the slot's value.
    void (*setCharacterSlot)(int slot, int32_t id, const char* name, int32_t value) = nullptr;

    // Restarts the creature's fire effects when it stands on hot ground (the local player's death).
    void (*setDangerousFaceFX)(Model* model) = nullptr;

    // The weather state at once and the time of day (a negative field stays), on entering the world.
    void (*atmSetTime)(int state, int hour, int minute, int second) = nullptr;
};

void setLogicServices(const LogicServices& services);
const LogicServices& logicServices();

// The chat output through the table, or nothing without an entry.
void chatAddText(const char* text, int style, int value);
