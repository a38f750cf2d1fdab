/*
 * Turns hit, kill and shot reports into chat lines, and for kills also makes the victim die. A
 * damage amount picks a row through damageRow, and that row of one of three tables gives the
 * sentence, the bar and the bar's style; showLine sends the sentence piece by piece, with names
 * filled in by ShowName and GetName. A shot record takes another path: ShotResult decodes it,
 * picks a random wording for the hit quality and sends one finished string with the bar and style
 * from ShotStyle. The own player is read from g_pPlayer on each call and may be null.
 */
#include "net/CombatTexts.h"

#include "engine/Log.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/ModelPreset.h"
#include "logic/Race.h"
#include "logic/RecordReader.h"
#include "logic/WorldLogic.h"
#include "net/CharacterNames.h"
#include "net/ChatOutput.h"
#include "platform/sys/CrtRand.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// One damage line: pieces in style 0 with name slots ({A} {a} the attacker, {V} {v} the victim or
// target, capitals where the letter is a capital), then the bar in its style (none for no damage).
struct DamageRow {
    // Must not be null, as showLine reads it unchecked. A table with too few rows would still
    // compile, with null lines at its end.
    const char* line;
    // Holds the line break as well; row 0 has no bar, so its sentence ends in its own line break.
    const char* bar;
    // Style and filled cells form one scale: when the style goes up, the bar starts again with
    // fewer cells.
    int style;
};

// Row 0 and the open-ended last row need no limit, which is why the limit array is two shorter
// than the tables.
constexpr int kDamageRows = 21;
// Row i + 1 holds damage up to kDamageLimits[i]; row 0 no damage, the last row above 100.
constexpr float kDamageLimits[kDamageRows - 2] = {1,  2,  3,  4,  5,  7,  9,  12, 15, 20,
                                                  25, 30, 40, 50, 60, 70, 80, 90, 100};

// Has attacker slots only, so DamageTaken can pass 0 as the victim; a {v} added here would look up
// id 0.
constexpr DamageRow kDamageTaken[kDamageRows] = {
    {"{A} strucks you but did no damage.\n", nullptr, 0},
    {"{A} dealt you a glancing blow.  ", "[|......] \n", 1},
    {"{A} dealt you a few bruises", "[||.....] \n", 1},
    {"{A} hit you solidly.  ", "[|||....] \n", 1},
    {"{A} hit you hard.  ", "[|......] \n", 2},
    {"{A} hit you very hard.  ", "[||.....] \n", 2},
    {"{A} hit you with great deal of force.  ", "[|||....] \n", 2},
    {"{A} hit you with extreme force.  ", "[||.....] \n", 3},
    {"You are reeling from {a}'s last strike.  ", "[|||....] \n", 3},
    {"{A} hit you so hard, you could hear bones rattle.  ", "[||....] \n", 4},
    {"That {a}'s strike inflicted heavy duty damage on you.  ", "[|||....] \n", 4},
    {"That {a}'s strike inflicted serious damage on you.  ", "[|||....] \n", 5},
    {"That {a}'s strike inflicted very serious damage on you.  ", "[||||...] \n", 5},
    {"You feel like {a} inflicted major league damage on you.  ", "[||||...] \n", 6},
    {"You just took Grevious Bodily Harm from {a}.", "  [|||||..] \n", 6},
    {"That strike was like getting hit by a Skarn's fist. {A} hit you hard.  ", "[||||...] \n", 7},
    {"That strike was like getting hit by a meteorite. {A} hit you hard.  ", "[|||||..] \n", 7},
    {"{A} probably nearly crippled you - that's how hard you got hit.  ", "[|||||..] \n", 8},
    {"{A} dealt you a crippling amount of damage.  ", "[||||||.] \n", 8},
    {"You are surprised you can still stand after that. {A} could kill you.  ", "[||||||.] \n", 9},
    {"If you don't finish this soon, you're dead! {A} is killing you here !  ", "[|||||||] \n", 9},
};

// The mirror case: victim slots only, since DamageDealt passes 0 as the attacker.
constexpr DamageRow kDamageDealt[kDamageRows] = {
    {"You struck but did no damage to {v} .\n", nullptr, 0},
    {"You dealt {v} a glancing blow.  ", "[|......] \n", 1},
    {"You dealt {v} few bruises.  ", "[||.....] \n", 1},
    {"You hit {v} solidly.  ", "[|||....] \n", 1},
    {"You hit {v} hard.  ", "[|......] \n", 2},
    {"You hit {v} very hard.  ", "[||.....] \n", 2},
    {"You hit {v} with great deal of force.  ", "[|||....] \n", 2},
    {"You hit {v} with extreme force.  ", "[||.....] \n", 3},
    {"{V} is reeling from that last strike.  ", "[|||....] \n", 3},
    {"You hit {v} so hard, you could hear bones rattle.  ", "[||.....] \n", 4},
    {"Your strike inflicted heavy duty damage on {v}", "  [|||....] \n", 4},
    {"Your strike inflicted serious damage on {v}", "  [|||....] \n", 5},
    {"Your strike inflicted very serious damage on {v}", "  [||||...] \n", 5},
    {"You're sure you inflicted major league damage on {v}", "  [||||...] \n", 6},
    {"You inflicted Grevious Bodily Harm on {v}", "  [|||||..] \n", 6},
    {"For {v} that strike must have been like getting hit by a Skarn's fist.  ", "[||||...] \n", 7},
    {"That strike must have been like getting hit by a meteorite.  ", "[|||||..] \n", 7},
    {"You probably nearly crippled {v}, you hit so hard that time.  ", "[|||||..] \n", 8},
    {"You dealt {v} a crippling amount of damage.  ", "[||||||.] \n", 8},
    {"You're surprised {v} is still standing after that.  ", "[||||||.] \n", 9},
    {"The injuries from your strike were probably near-fatal to {v}.  ", "[|||||||] \n", 9},
};

constexpr DamageRow kDamageOther[kDamageRows] = {
    {"{A} strucks {v} but did no damage.\n", nullptr, 0},
    {"{A} dealt {v} a glancing blow.  ", "[|......] \n", 1},
    {"{A} dealt {v} a a few bruises.  ", "[||.....] \n", 1},
    {"{A} hit {v} solidly.  ", "[|||....] \n", 1},
    {"{A} hit {v} hard.  ", "[|......] \n", 2},
    {"{A} hit {v} very hard.  ", "[||.....] \n", 2},
    {"{A} hit {v} with a great deal of force.  ", "[|||....] \n", 2},
    {"{A} hit {v} with extreme force.  ", "[||.....] \n", 3},
    {"{V} is reeling from {a}'s srtike ", "[|||....] \n", 3},
    {"{A} hit {v} so hard, you could hear bones rattle.  ", "[||.....] \n", 4},
    {"{A}'s strike inflicted heavy duty damage on {v}.  ", "[|||....] \n", 4},
    {"{A}'s strike inflicted serious damage on {v}.  ", "[|||....] \n", 5},
    {"{A}'s strike inflicted very serious damage on {v}.  ", "[||||...] \n", 5},
    {"You're sure {A} inflicted major leauge damage on {v}", "[||||...] \n", 6},
    {"Grevious Bodily Harm! {A} hit {v}", "[|||||..] \n", 6},
    {"For {v} your strike must have been like getting hit by a Skarn's fist. {A} hits hard.  ",
     "[||||...] \n", 7},
    {"For {v} your strike must have been like getting hit a meteorite. {A} hits hard.  ", "[|||||..] \n", 7},
    {"{A} probably nearly crippled {v} with that strike.  ", "[|||||..] \n", 8},
    {"{A} dealt {v} a crippling amount of damage.  ", "[||||||.] \n", 8},
    {"You're surprised {v} is still standing after {A}'s hit.  ", "[||||||.] \n", 9},
    {"The injures from {A}'s strike were probably near-fatal to. {v}", "[|||||||] \n", 9},
};

// Shot lines by band of hit quality; {s} the shooter, {t} the target (never capitalised).
constexpr int kShotBands = 5;
// Lower bounds, inclusive: a quality equal to limit i already belongs to band i + 1. The damage
// limits work the other way, as inclusive upper bounds.
constexpr float kShotBandLimits[kShotBands - 1] = {0.02f, 0.3f, 0.7f, 0.95f};

// The column count must match the remainder taken of crtRand in ShotResult: three wordings here
// and in kShotAtOwn, two in kShotOther.
constexpr const char* kOwnShot[kShotBands][3] = {
    {"You missed completely.", "You didn't even scratched {t} .", "Aim first next time. Complete miss."},
    {"You barely hit this time.", "You barely scratched {t}  with this shot.",
     "You hit {t}, causing  light wound."},
    {"Good shot. {t} is wounded.", "{t} was wounded by your shot.", "Good hit.{t} is bleeding."},
    {"Good shot. {t} almost tripped after this one.", "Solid hit. {t} is reeling after this hit.",
     "Good hit. You almost felled {t} ."},
    {"Great shot! {t} was thrown backwards after impact.",
     "Right between the eyes! {t} felt this one, for sure.",
     "Now that was something! {t} is shocked after this one."},
};

constexpr const char* kShotAtOwn[kShotBands][3] = {
    {"{s} missed you.", "{s} haven't even scratched you.", "{s} must be blind. Complete miss."},
    {"{s} slightly wounded you.", "{s} hit you. It's just a scratch.", "{s} hit you barely."},
    {"{s} hit you.", "{s} wounded you.", "{s} knows how to aim. You felt this one."},
    {"That was a solid hit. You almost tripped.", "{s} hit you hard this time!",
     "{s} almost blinded you with this shot."},
    {"Ouch! Better find a shelter. You might not live after another one.",
     "You have a bad feelings about it. {s} almost killed you.",
     "You feel weak. {s}'s shot almost killed you."},
};

constexpr const char* kShotOther[kShotBands][2] = {
    {"{s} missed {t} .", "{s} barely missed {t} ."},
    {"{s} scratched {t} with this shot.", "{t} is wounded by {s}'s shot."},
    {"{s} hits {t} .", "{t} is wounded by {s}'s shot."},
    {"Solid hit. {t} was severely wounded by {s}'s shot.", "{t} almost felt after {s}'s shot."},
    {"Bullseye! {s} almost killed {t} with this shot.", "Sniper! {t} is shaken after {s}'s shot."},
};

constexpr int kKillStyle = 8;
constexpr int kLineEndStyle = 1;
constexpr int kShotCells = 7;
constexpr int kMaxShotStyle = 9;
// One more than the cells drawn; the drawing loop stops at kShotCells, so 7 and 8 both give a full
// bar.
constexpr int kMaxShotCells = 8;
// This and the next two constants share the value 10 but are independent: how far the caller's
// reader moves, the body size after the type byte, and the type value itself.
constexpr size_t kShotRecordAdvance = 10;
constexpr size_t kShotRecordBody = 10;
constexpr uint8_t kShotRecordType = 10;
// Turns the quality byte into the scale of kShotBandLimits: byte 20 gives 0.4, band 2, and byte 50
// gives 1.0, band 4. Bytes above 50 stay in band 4.
constexpr float kHitQualityUnit = 0.02f;
// Creature types below this take their name from a race, the others from their model preset.
constexpr int32_t kFirstCreatureType = 16;

// Returns an index that is valid in all three damage tables. Damage 12 equals limit 7 and gives
// row 8, 13 passes it and gives row 9, and 100.5 passes every limit and gives row 20.
int damageRow(float damage) {
    if (damage <= 0.0f) {
        return 0;
    }
    for (int i = 0; i < kDamageRows - 2; ++i) {
        if (damage <= kDamageLimits[i]) {
            return i + 1;
        }
    }
    return kDamageRows - 1;
}

int shotBand(float quality) {
    int band = 0;
    while (band < kShotBands - 1 && quality >= kShotBandLimits[band]) {
        ++band;
    }
    return band;
}

// Copies at most capacity - 1 characters and always terminates the result when there is room for
// anything. strnlen keeps the read inside the source field even if the name fills it without a
// terminator.
void copyName(char* out, size_t capacity, const char* name, size_t size) {
    if (capacity == 0) {
        return;
    }
    const size_t length = std::min(strnlen(name, size), capacity - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

} // namespace

// The pointer is kept but not owned, so the world logic must outlive this object.
CombatTexts::CombatTexts(WorldLogic* logic) : m_pLogic(logic) {}

// Without a player the object has no world logic: names then come out empty, while the fixed words
// of the lines are still shown.
CombatTexts combatTextsOfPlayer() {
    return CombatTexts(g_pPlayer ? g_pPlayer->m_pOwner : nullptr);
}

int32_t CombatTexts::OwnId() const {
    return g_pPlayer ? g_pPlayer->m_iId : 0;
}

// Tries the stored character names first, then the live creature's race or preset. The output is
// emptied before any lookup, so every early return leaves a valid empty text.
void CombatTexts::GetName(int32_t id, char* out, size_t capacity, int capitalise) const {
    if (!out || capacity == 0) {
        return;
    }
    out[0] = '\0';
    if (!m_pLogic) {
        return;
    }
    // The cast gives null both for a missing name store and for one of another type; either way
    // the search goes on with the creatures.
    if (const auto* names = dynamic_cast<const CharacterNames*>(m_pLogic->m_pCharacterNames)) {
        if (const NameRecord* known = names->Find(id)) {
            copyName(out, capacity, known->name, sizeof(known->name));
            return;
        }
    }
    Model* player = nullptr;
    CreatureMap* mobs = nullptr;
    // Id 0 is refused only for the creature lookup; the stored names have already been asked.
    if (!m_pLogic->GetMobs(&player, &mobs) || !mobs || id == 0) {
        return;
    }
    Model* creature = mobs->Find(id);
    // A failed Find can answer with a placeholder instead of null, so the id has to be compared
    // before the creature is used.
    if (!creature || creature->m_iId != id) {
        return;
    }
    if (creature->m_iType < kFirstCreatureType) {
        if (const Race* race = raceOfType(creature->m_iType)) {
            copyName(out, capacity, race->m_szName, sizeof(race->m_szName));
        }
    } else {
        const ModelPreset* preset = g_ModelPresets.Find(creature->m_iModelPresetId);
        // The same guard for presets: an entry with another id, or with id 0, counts as not found.
        if (preset && preset->m_iId == creature->m_iModelPresetId && preset->m_iId != 0) {
            copyName(out, capacity, preset->m_szName, sizeof(preset->m_szName));
        }
    }
    // Stored character names returned earlier and keep their spelling; only race and preset names
    // get here. Letters outside a to z stay as they are.
    if (capitalise == 1 && out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
}

void CombatTexts::ShowName(int32_t id, int capitalise) const {
    char name[kNameBuffer] = {};
    GetName(id, name, sizeof(name), capitalise != 0 ? 1 : 0);
    if (name[0] != '\0') {
        netChatAddText(name, 0, id);
    }
}

namespace {

// Shows a line of pieces and name slots; pieces carry pieceId, names their own id.
void showLine(const CombatTexts& texts, const char* line, int32_t attacker, int32_t victim, int32_t pieceId) {
    std::string piece;
    for (const char* c = line; *c; ++c) {
        // The tests run left to right and stop at the terminator, so nothing past the end is read.
        // The check for '\0' is also needed because strchr would find the terminator of "AaVv" and
        // report a match.
        const bool slot = c[0] == '{' && c[1] != '\0' && c[2] == '}' && std::strchr("AaVv", c[1]);
        if (!slot) {
            piece.push_back(*c);
            continue;
        }
        // The text before the slot must go out first, or the name would appear ahead of it. "That
        // {a}'s strike" is sent as "That ", the name, then "'s strike".
        if (!piece.empty()) {
            netChatAddText(piece.c_str(), 0, pieceId);
            piece.clear();
        }
        const bool isAttacker = c[1] == 'A' || c[1] == 'a';
        texts.ShowName(isAttacker ? attacker : victim, (c[1] == 'A' || c[1] == 'V') ? 1 : 0);
        // Together with the loop's own step this passes the three characters of the slot.
        c += 2;
    }
    if (!piece.empty()) {
        netChatAddText(piece.c_str(), 0, pieceId);
    }
}

// The sentence is sent in style 0 and only the bar is coloured. Two ids are taken because
// DamageOther files the sentence under the attacker and the bar under the victim.
void showDamage(const CombatTexts& texts, const DamageRow& row, int32_t attacker, int32_t victim,
                int32_t pieceId, int32_t barId) {
    showLine(texts, row.line, attacker, victim, pieceId);
    if (row.bar) {
        netChatAddText(row.bar, row.style, barId);
    }
}

} // namespace

void CombatTexts::DamageTaken(int32_t attacker, float damage) const {
    showDamage(*this, kDamageTaken[damageRow(damage)], attacker, 0, attacker, attacker);
}

void CombatTexts::DamageDealt(int32_t target, float damage) const {
    showDamage(*this, kDamageDealt[damageRow(damage)], 0, target, target, target);
}

void CombatTexts::DamageOther(int32_t attacker, int32_t victim, float damage) const {
    showDamage(*this, kDamageOther[damageRow(damage)], attacker, victim, attacker, victim);
}

namespace {

// Ends the creature with this id if it can be found. The lookup hook may be unset, the result must
// carry the requested id, and the own player is left alone because only KilledBy ends it.
void dieUnlessOwn(int32_t id) {
    Model* creature = logicServices().findCreatureById ? logicServices().findCreatureById(id) : nullptr;
    if (creature && creature->m_iId == id && creature != g_pPlayer) {
        creature->Die();
    }
}

} // namespace

// The name is resolved and shown before the victim dies, so the line does not depend on what Die
// does to the creature.
void CombatTexts::KilledTarget(int32_t victim) const {
    netChatAddText("You have killed ", kKillStyle, victim);
    ShowName(victim, 0);
    netChatAddText("\n", kLineEndStyle, victim);
    dieUnlessOwn(victim);
}

void CombatTexts::KilledBy(int32_t killer) const {
    netChatAddText("You have been killed by ", kKillStyle, killer);
    ShowName(killer, 0);
    netChatAddText("\n", kLineEndStyle, killer);
    // Acts on the player object itself, with no id lookup; the killer's id serves only the text.
    if (g_pPlayer) {
        g_pPlayer->Die();
    }
}

void CombatTexts::KilledOther(int32_t killer, int32_t victim) const {
    ShowName(killer, 1);
    netChatAddText(" has killed ", kKillStyle, killer);
    ShowName(victim, 0);
    netChatAddText("\n", kLineEndStyle, victim);
    dieUnlessOwn(victim);
}

// Style and bar come from the same damage: the style rises by one for every 11 points up to 9, and
// the cells also grow inside each step. Damage 50 gives level 5 and 1 + 1 + 1 = 3 cells. Damage 43
// gives style 4 with four cells, while 44 gives style 5 with two, so the bar has meaning only
// together with its style.
int CombatTexts::ShotStyle(int damage, char* bar, size_t capacity) {
    if (capacity > 0) {
        bar[0] = '\0';
    }
    if (damage <= 0) {
        return 1;
    }
    const int level = 1 + damage / 11;
    const int filled = std::min(level / 3 + (damage % 11) / 4 + 1, kMaxShotCells);
    std::string cells = "[";
    for (int cell = 0; cell < kShotCells; ++cell) {
        cells.push_back(cell < filled ? '|' : '.');
    }
    cells.push_back(']');
    // The full bar takes nine characters and a terminator; a smaller buffer gets a shortened bar.
    copyName(bar, capacity, cells.c_str(), cells.size());
    return std::min(level, kMaxShotStyle);
}

// Reads shooter, target, damage and quality from an 11-byte record and shows one line. A record of
// another type leaves the reader untouched, while one that is too short marks it failed.
void CombatTexts::ShotResult(RecordReader& reader) const {
    if (!reader.Has(1) || reader.Cursor()[0] != kShotRecordType) {
        return;
    }
    logDebug("RW1Info\n");
    // The type byte and ten bytes of body; the reader moves by ten, as the report ends here anyway.
    if (!reader.Has(1 + kShotRecordBody)) {
        reader.Fail();
        return;
    }
    // The fields are decoded through a second reader limited to this record, so the caller's
    // reader moves only by the fixed advance below.
    RecordReader body(reader.Cursor(), 1 + kShotRecordBody);
    body.Skip(1);
    const int32_t shooter = body.I32();
    const int32_t target = body.I32();
    const int damage = body.U8();
    const float quality = static_cast<float>(body.U8()) * kHitQualityUnit;
    reader.Skip(kShotRecordAdvance);
    const int band = shotBand(quality);
    const int32_t own = OwnId();
    const char* line = nullptr;
    // The shooter is tested first, so a shot with the own id on both sides gets the shooter's
    // wording.
    if (shooter == own) {
        line = kOwnShot[band][crtRand() % 3];
    } else if (target == own) {
        line = kShotAtOwn[band][crtRand() % 3];
    } else {
        line = kShotOther[band][crtRand() % 2];
    }
    char shooterName[kNameBuffer] = {};
    char targetName[kNameBuffer] = {};
    GetName(shooter, shooterName, sizeof(shooterName), 0);
    GetName(target, targetName, sizeof(targetName), 0);
    std::string text;
    // Names are merged into one string here instead of being sent apart as in showLine, since the
    // whole line, bar included, takes the damage style and the shooter's id.
    for (const char* c = line; *c; ++c) {
        if (c[0] == '{' && (c[1] == 's' || c[1] == 't') && c[2] == '}') {
            text += c[1] == 's' ? shooterName : targetName;
            c += 2;
        } else {
            text.push_back(*c);
        }
    }
    char bar[16] = {};
    const int style = ShotStyle(damage, bar, sizeof(bar));
    text += bar;
    netChatAddText(text.c_str(), style, shooter);
    netChatAddText("\n", 0, shooter);
}
