/*
 * Gives creatures stats, skills and things, puts things on and takes them off, and prints the
 * results. One command works on a preset and an id without a creature; the others first look up
 * the creature that the next word names. A thing starts in the backpack, moves to the worn things
 * by way of the requirement test and the slots, and returns to the backpack when it is refused or
 * taken off. Two further commands build a server record in memory and let the client's reader
 * apply it to the creature.
 */
#include "tools/logicprobe/ProbeItems.h"

#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/ItemModifiers.h"
#include "logic/ItemRecords.h"
#include "logic/ModelSkill.h"
#include "logic/RecordReader.h"
#include "logic/Skill.h"
#include "logic/Thing.h"
#include "logic/ThingLimit.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "logic/WorldLogic.h"
#include "tools/gamedata/ItemRecords.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeCommand.h"

#include <set>

namespace {

// Indexed by attribute number for both item bonuses and creature attributes, so the order must
// match theirs and neither count may pass the seven names.
const char* const kAttributeNames[] = {"STR", "DEX", "CON", "PER", "INT", "WIL", "CHA"};

void printBonuses(FILE* out, const ThingPreset& preset, int32_t id) {
    // The bonuses follow from the preset and the id alone, so no thing has to be made to see them.
    const ItemModifiers modifiers = computeItemModifiers(preset, id);
    std::fprintf(out, "bonuses of \"%s\" id %d:", preset.m_szName, id);
    for (int i = 0; i < ItemModifiers::kAttributes; ++i) {
        std::fprintf(out, " %s %+.3f", kAttributeNames[i], modifiers.afAttributes[i]);
    }
    std::fprintf(out, " armour %.3f", modifiers.fArmour);
    for (int k = 0; k < ItemModifiers::kExtras; ++k) {
        // An index of 0 marks an extra the item doesn't have.
        if (modifiers.aiIndices[k] != 0) {
            std::fprintf(out, " extra %d %+.3f", modifiers.aiIndices[k], modifiers.afExtras[k]);
        }
    }
    std::fprintf(out, "\n");
}

void printThings(FILE* out, const char* title, const ThingMap& map) {
    std::fprintf(out, "  %s:", title);
    for (const Thing* thing : map) {
        std::fprintf(out, " %d \"%s\"%s", thing->m_iId, thing->m_pPreset->m_szName,
                     thing->m_bEquipped ? " (equipped)" : "");
    }
    std::fprintf(out, "\n");
}

bool hasAnyStep(Model& model, const SubSkill::StepList& list) {
    for (ActionStep* step : list.steps) {
        // Find reports through the map's cursor: a nil cursor means that the creature lacks the
        // step. The search moves that cursor, which is why the model can't be const here.
        model.m_Steps.Find(step->m_iStepId);
        if (!model.m_Steps.IsNil(model.m_Steps.Cursor())) {
            return true;
        }
    }
    return false;
}

// The fighting skills that the hands chose: Hand To Hand (3) by its level steps, Light, Heavy and Dual
// Weapon (4 to 6) by the steps they give with things.
std::set<int32_t> fightingSkills(Model& model) {
    // A set, so that a skill with several matching sub-skills is listed once, and in ascending
    // order.
    std::set<int32_t> skills;
    for (int32_t id = 3; id <= 6; ++id) {
        const ModelSkill* held = model.FindSkill(id);
        if (held == nullptr || held->m_pSkill == nullptr) {
            continue;
        }
        for (const SubSkill* subSkill : held->m_pSkill->m_apSubSkills) {
            // Skill 3 is looked up in the first step list and skills 4 to 6 in the second. One
            // step of the list that the creature has is enough.
            if (subSkill != nullptr && hasAnyStep(model, id == 3 ? subSkill->m_First : subSkill->m_Second)) {
                skills.insert(id);
            }
        }
    }
    return skills;
}

void printWorn(FILE* out, Model& model) {
    std::fprintf(out, "creature %d wears:\n  slots:", model.m_iId);
    for (int slot = 0; slot < CSlots::kCount; ++slot) {
        if (const Thing* thing = model.m_Slots.At(slot)) {
            std::fprintf(out, " %d=%d", slot, thing->m_iId);
        } else if (model.m_Slots.m_aSlots[slot] == CSlots::kBlocked) {
            // A blocked slot holds a marker in place of a thing, which must not be followed as a
            // pointer; that is why the raw entry is compared.
            std::fprintf(out, " %d=blocked", slot);
        }
    }
    std::fprintf(out, "\n");
    printThings(out, "worn", model.m_Worn);
    printThings(out, "backpack", model.m_Backpack);
    std::fprintf(out, "  level %.0f attributes", model.m_Level.fTotal);
    for (int i = 0; i < Model::kAttributes; ++i) {
        std::fprintf(out, " %s %.3f (%+.3f)", kAttributeNames[i], model.m_aAttributes[i].fTotal,
                     model.m_aAttributes[i].fBonus);
    }
    std::fprintf(out, "\n  armour by part");
    for (float armour : model.m_afArmourByPart) {
        std::fprintf(out, " %.3f", armour);
    }
    std::fprintf(out, " weapon %.2f %.2f stab %.3f load bonus %.3f\n", model.m_afWeaponValues[0],
                 model.m_afWeaponValues[1], model.m_aResistances[Model::kStabProtection].fItems,
                 model.m_Load.fBonus);
    std::fprintf(out, "  fighting skill:");
    for (int32_t skill : fightingSkills(model)) {
        std::fprintf(out, " %d", skill);
    }
    std::fprintf(out, "\n");
}

bool setStats(Model& model, std::istream& words) {
    // The level comes first, then the attributes in the order of their names. Nothing is stored
    // until all of them are read, so a short line changes nothing.
    float values[1 + Model::kAttributes] = {};
    for (float& value : values) {
        if (!(words >> value)) {
            return false;
        }
    }
    model.m_Level.fBase = values[0];
    model.m_Level.UpdateTotal();
    for (int i = 0; i < Model::kAttributes; ++i) {
        model.m_aAttributes[i].fBase = values[1 + i];
        model.m_aAttributes[i].UpdateTotal();
    }
    return true;
}

bool learn(Model& model, std::istream& words) {
    int32_t id = 0;
    float level = 0.0f;
    // When the words can't be read, skillAt isn't called and the null result is refused below. A
    // skill the creature already has is refused too, so it can't get a second record.
    Skill* skill = words >> id >> level ? skillAt(id) : nullptr;
    if (skill == nullptr || model.FindSkill(id) != nullptr) {
        return false;
    }
    auto* held = new ModelSkill(skill, &model);
    // The level is set and the record is in the creature's list before its steps are granted. The
    // list receives a plain pointer, and nothing here deletes the record.
    held->m_fLevel = level;
    model.m_Skills.Append(held);
    held->GrantLevelSteps(0);
    return true;
}

// As the equip step does: out of the backpack, the requirement test, then the slots; back into the
// backpack when either refuses.
void equip(FILE* out, Model& model, Thing& thing) {
    // Both tests return 0 for success, and the slots are tried only when the requirements hold.
    // The thing is in no list during the tests, so a refusal must insert it again or the creature
    // would lose it.
    eraseThing(model.m_Backpack, &thing);
    const char* refusal = nullptr;
    if (thing.CheckRequirements(model) != 0) {
        refusal = "its requirements fail";
    } else if (thing.Place(model) != 0) {
        refusal = "its slots refuse it";
    }
    if (refusal != nullptr) {
        model.m_Backpack.Insert(&thing);
        std::fprintf(out, "equip %d \"%s\": refused, %s\n", thing.m_iId, thing.m_pPreset->m_szName, refusal);
        return;
    }
    std::fprintf(out, "equip %d \"%s\": placed\n", thing.m_iId, thing.m_pPreset->m_szName);
}

} // namespace

// The server's earnings and new-thing records, written by our writers, read on the creature.
bool readItemRecord(FILE* out, Model& model, const std::string& command, std::istream& words) {
    std::vector<uint8_t> record;
    if (command == "earn") {
        int32_t report = 0;
        // Read as an int because a stream would take a uint8_t as one character: the word 5 would
        // become 53.
        int kind = 0;
        int32_t earned = 0;
        std::array<int32_t, 3> cash{};
        if (!(words >> report >> kind >> earned >> cash[0] >> cash[1] >> cash[2])) {
            return false;
        }
        record = items::earnings(report, static_cast<uint8_t>(kind), earned, cash);
    } else {
        int32_t thing = 0;
        int32_t preset = 0;
        float condition = 0.0f;
        if (!(words >> thing >> preset >> condition)) {
            return false;
        }
        record = items::thingReceived(thing, preset, condition);
    }
    // The reader works on the bytes of the local vector, which therefore has to outlive it.
    RecordReader reader(record.data(), record.size(), 1);
    ThingLimit carried("Record 76", ThingLimit::kMostCarried);
    // A creature without an owner has no preset cache to offer, so null is passed on.
    ListedPresets presets(model.m_pOwner != nullptr ? model.m_pOwner->m_pThingPresetCache : nullptr, 76);
    const bool read =
        command == "earn" ? ReadEarnInfo(model, reader) : ReadThingReceived(model, reader, carried, presets);
    carried.LogRefusals();
    presets.LogRefusals();
    // The creature's cash and backpack count are printed even after a failed read, so what was
    // applied before the record ended can be seen. The command still counts as run; only bad
    // arguments make it fail.
    std::fprintf(out, "%s on %d: %s, cash %d %d %d, %d carried\n", command.c_str(), model.m_iId,
                 read ? "read" : "cut short", model.m_aiCash[0], model.m_aiCash[1], model.m_aiCash[2],
                 model.m_Backpack.Count());
    return true;
}

bool runItemCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words) {
    ThingPresetCache* cache = world.m_pThingPresetCache;
    // Handled ahead of the creature lookup, because its first word is a preset id and not a
    // creature's.
    if (command == "bonuses") {
        int32_t preset = 0;
        int32_t id = 0;
        if (!(words >> preset >> id) || cache == nullptr) {
            return false;
        }
        printBonuses(out, *cache->Get(preset), id);
        return true;
    }
    Model* model = commandCreature(
        world, command, {"stats", "learn", "give", "equip", "unequip", "wear", "earn", "received"}, words);
    if (model == nullptr) {
        return false;
    }
    if (command == "stats") {
        return setStats(*model, words);
    }
    if (command == "learn") {
        return learn(*model, words);
    }
    if (command == "wear") {
        printWorn(out, *model);
        return true;
    }
    if (command == "earn" || command == "received") {
        return readItemRecord(out, *model, command, words);
    }
    int32_t preset = 0;
    int32_t thingId = 0;
    if (command == "give") {
        // A thing id of 0 is refused, and so is the command when the world has no preset cache.
        if (!(words >> preset >> thingId) || cache == nullptr || thingId == 0) {
            return false;
        }
        model->m_Backpack.Insert(new Thing(*cache->Get(preset), thingId));
        return true;
    }
    // Only equip and unequip get this far, and both name a thing by its id.
    if (!(words >> thingId)) {
        return false;
    }
    if (command == "equip") {
        // Equip searches the backpack and unequip the worn things, so equipping a thing that is
        // already worn fails as a bad argument, without a printed refusal.
        Thing* thing = findThing(model->m_Backpack, thingId);
        if (thing == nullptr) {
            return false;
        }
        equip(out, *model, *thing);
        return true;
    }
    Thing* thing = findThing(model->m_Worn, thingId);
    if (thing == nullptr) {
        return false;
    }
    // No insert follows: the move to the backpack is left to Remove. The thing is still read for
    // the print afterwards.
    thing->Remove(*model);
    std::fprintf(out, "unequip %d \"%s\": in the backpack\n", thing->m_iId, thing->m_pPreset->m_szName);
    return true;
}
