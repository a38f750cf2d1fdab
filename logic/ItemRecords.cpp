/*
 * Applies two server records to a creature: an earnings report that replaces its cash amounts, and
 * a new thing for its backpack. Each reader first asks for the whole record and returns false if
 * that fails. It then reads every field before judging any, so a record with refused contents is
 * still consumed and returns true, and the caller can go on with what follows. The last report
 * shown is shared by all models.
 */
#include "logic/ItemRecords.h"

#include "engine/Log.h"
#include "logic/ActionTexts.h"
#include "logic/ItemHolder.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/Thing.h"
#include "logic/ThingLimit.h"
#include "logic/ThingPresetCache.h"

#include <cstdio>

namespace {

// 4 bytes of report number, 1 of kind, 4 earned and three amounts of 4 make 21; this must match
// the reads in ReadEarnInfo.
constexpr size_t kEarnInfoSize = 21;
constexpr size_t kThingReceivedSize = 12;
constexpr int kItemTextStyle = 2;
constexpr uint8_t kLastEarnKind = 2;
constexpr int32_t kMaxEarned = 1000000;
constexpr int32_t kMaxAmount = 500000000;

// The one earnings report shown last, for the whole client.
bool g_bEarnShown = false;
// Means nothing until g_bEarnShown is set, so a first report numbered 0 is still shown.
int32_t g_iLastEarnShown = 0;

// Both ends of each range are allowed, and one bad amount refuses the whole report.
bool validEarnings(uint8_t kind, int32_t earned, const int32_t (&amounts)[3]) {
    if (kind > kLastEarnKind || earned < 1 || earned > kMaxEarned) {
        return false;
    }
    for (int32_t amount : amounts) {
        if (amount < 0 || amount > kMaxAmount) {
            return false;
        }
    }
    return true;
}

// A condition from the server within 0 to 1 (a value that is not a number counts as 0).
float clampedCondition(float condition) {
    // The negated test catches a value that is not a number, which a plain "below 0" comparison
    // would let through.
    if (!(condition >= 0.0f)) {
        return 0.0f;
    }
    return condition > 1.0f ? 1.0f : condition;
}

} // namespace

bool ReadEarnInfo(Model& model, RecordReader& reader) {
    if (!reader.Need(kEarnInfoSize, "Earnings record")) {
        return false;
    }
    const int32_t report = reader.I32();
    const uint8_t kind = reader.U8();
    const int32_t earned = reader.I32();
    int32_t amounts[3];
    for (int32_t& amount : amounts) {
        amount = reader.I32();
    }
    // Checked before any cash is stored, so a refused report leaves all three amounts as they
    // were.
    if (!validEarnings(kind, earned, amounts)) {
        logDebug("%s", actiontext::kEarnInfoInvalid);
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        model.m_aiCash[i] = amounts[i];
    }
    // Cash is updated for every valid report, but just kind 0 prints a line, and a report repeated
    // straight after itself prints none.
    if (kind == 0 && (!g_bEarnShown || report != g_iLastEarnShown)) {
        g_bEarnShown = true;
        g_iLastEarnShown = report;
        char line[64];
        std::snprintf(line, sizeof line, actiontext::kEarned, earned);
        chatAddText(line, kItemTextStyle, 0);
    }
    return true;
}

bool ReadThingReceived(Model& model, RecordReader& reader, ThingLimit& carried, ListedPresets& presets) {
    if (!reader.Need(kThingReceivedSize, "New thing record")) {
        return false;
    }
    const int32_t id = reader.I32();
    const int32_t presetId = reader.I32();
    const float condition = reader.F32();
    // An id the creature already has is skipped, so a repeated record adds no second thing. The
    // limit is asked last, with the backpack's count before this thing goes in.
    if (id == 0 || presetId == 0 || holdsThingWithId(model, id) || !carried.Takes(model.m_Backpack.Count())) {
        return true;
    }
    ThingPreset* found = presets.Find(id, presetId);
    if (found == nullptr) {
        return true;
    }
    ThingPreset& preset = *found;
    auto* thing = new Thing(preset, id);
    thing->m_fCondition = clampedCondition(condition);
    model.m_Backpack.Insert(thing);
    char line[64];
    // A long preset name is cut so that the whole line fits in 63 characters.
    std::snprintf(line, sizeof line, actiontext::kGotThing, preset.m_szName);
    chatAddText(line, kItemTextStyle, 0);
    return true;
}

bool holdsThingWithId(Model& model, int32_t id) {
    // The creature's own holder counts too, because a thing moved there has left the backpack but
    // still exists under its id.
    return findThing(model.m_Backpack, id) != nullptr || findThing(model.m_Worn, id) != nullptr ||
           (model.m_pHolder != nullptr && findThing(model.m_pHolder->m_Things, id) != nullptr);
}
