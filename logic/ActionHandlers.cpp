/*
 * Fills the table of action handlers and creates and deletes the actions whose steps use it. Each
 * step keeps its own copy of its handler, so the table is completed before the actions load, and a
 * later registration must update both table and steps. Registrations are also kept in
 * g_aRegistered, which lets them survive a refill. Categories come last because they are written
 * into the finished actions.
 */
#include "logic/ActionHandlers.h"

#include "engine/Log.h"
#include "logic/Action.h"
#include "logic/CharacterHandlers.h"
#include "logic/HolderActions.h"
#include "logic/ItemHandlers.h"
#include "logic/MeleeHandlers.h"
#include "logic/MovementHandlers.h"
#include "logic/SpellHandlers.h"
#include "logic/StanceHandlers.h"
#include "logic/StructureActions.h"
#include "logic/TavernActions.h"
#include "logic/TradeActions.h"
#include "logic/WeaponHandlers.h"

#include <initializer_list>
#include <utility>
#include <vector>

ActionHandler g_pfnActionHandlers[kActionCount] = {};

namespace {

// What setActionHandler registered, applied over the families' entries.
ActionHandler g_aRegistered[kActionCount] = {};

struct Range {
    int first;
    int last;
};

// Both ends of a range are included and an entry already set is overwritten. The indices are not
// checked, so the ranges must stay within 0 to 511.
void setEntries(std::initializer_list<Range> ranges, ActionHandler handler) {
    for (const Range& range : ranges) {
        for (int index = range.first; index <= range.last; ++index) {
            g_pfnActionHandlers[index] = handler;
        }
    }
}

// The entries that do nothing or always refuse, and the chat and party entries of the network, which
// do nothing until the network registers its handlers.
void registerBasicHandlers() {
    setEntries({{52, 52}, {55, 55}, {60, 61}, {127, 127}, {470, 470}, {502, 502}}, NoAction);
    setEntries({{468, 469}}, RefuseAction);
    setEntries({{32, 37}, {493, 501}}, NoAction);
}

void applyRegistrations() {
    for (int index = 0; index < kActionCount; ++index) {
        // Null means that nothing is registered, and the family's entry stays.
        if (g_aRegistered[index] != nullptr) {
            g_pfnActionHandlers[index] = g_aRegistered[index];
        }
    }
}

void setCategories() {
    const std::pair<uint8_t, std::vector<Range>> categories[] = {
        {kCategoryFallOrDeath, {{1, 1}, {14, 15}, {19, 20}, {26, 28}}},
        {kCategoryServerRun, {{32, 35}, {47, 47}, {460, 460}, {468, 469}, {473, 474}, {510, 510}}},
        {kCategoryRequest,
         {{38, 46},
          {48, 48},
          {458, 458},
          {462, 462},
          {464, 464},
          {467, 467},
          {471, 471},
          {482, 482},
          {484, 484},
          {486, 486},
          {488, 488},
          {490, 490},
          {492, 493},
          {498, 500}}},
        {kCategoryAnswer,
         {{49, 60},
          {457, 457},
          {459, 459},
          {461, 461},
          {463, 463},
          {465, 466},
          {470, 470},
          {481, 481},
          {483, 483},
          {485, 485},
          {487, 487},
          {489, 489},
          {491, 491},
          {494, 497},
          {501, 501}}},
    };
    for (Action* action : g_apActions) {
        action->m_uCategory = kCategoryNone;
    }
    for (const auto& [category, ranges] : categories) {
        for (const Range& range : ranges) {
            for (int number = range.first; number <= range.last; ++number) {
                // The category goes by the slot in g_apActions, not by the number the file gave
                // the action. The ranges do not overlap, so the order of the groups does not
                // matter; a number in none of them, such as 36, keeps kCategoryNone.
                g_apActions[number]->m_uCategory = category;
            }
        }
    }
}

} // namespace

ActionHandler actionHandlerAt(int32_t index) {
    return index >= 0 && index < kActionCount ? g_pfnActionHandlers[index] : nullptr;
}

void setActionHandler(int32_t index, ActionHandler handler) {
    if (index < 0 || index >= kActionCount) {
        logDebug("setActionHandler: handler index %d lies outside the table and is refused\n", index);
        return;
    }
    g_aRegistered[index] = handler;
    g_pfnActionHandlers[index] = handler;
    for (Action* action : g_apActions) {
        // The slots are null when a handler is registered before the actions exist; the steps then
        // pick it up from the table as they load.
        if (action == nullptr) {
            continue;
        }
        for (ActionStep* step : action->m_apSteps) {
            if (step != nullptr && step->m_iHandlerIndex == index) {
                step->m_pfnHandler = handler;
            }
        }
    }
}

void RegisterActionHandlers() {
    // An index that no family or registration sets must not keep a handler from an earlier fill.
    for (ActionHandler& entry : g_pfnActionHandlers) {
        entry = nullptr;
    }
    registerBasicHandlers();
    registerHolderHandlers();
    RegisterMovementHandlers();
    RegisterStanceHandlers();
    RegisterWeaponHandlers();
    RegisterMeleeHandlers();
    RegisterSpellHandlers();
    registerTradeHandlers();
    registerStructureHandlers();
    registerTavernHandlers();
    RegisterItemHandlers();
    RegisterCharacterHandlers();
    RegisterRangedHandlers();
    // Runs after the families so that a registered handler wins over a family's entry.
    applyRegistrations();
    // Restarts the numbering so that slot n takes number n and loads the file of that number.
    Action::ResetCounter();
    for (Action*& action : g_apActions) {
        delete action;
        action = new Action;
    }
    setCategories();
}

void DeleteActions() {
    for (Action*& action : g_apActions) {
        delete action;
        action = nullptr;
    }
    Action::ResetCounter();
}

int NoAction(ActionSubject*, ActionStep*, int32_t*, RecordReader*) {
    return 0;
}

// Any result but 0 makes ActionInstance::Execute refuse the step.
int RefuseAction(ActionSubject*, ActionStep*, int32_t*, RecordReader*) {
    return 1;
}
