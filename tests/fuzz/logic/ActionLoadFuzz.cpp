// Feeds arbitrary bytes to the reader of ".akt" action files as one archive entry: every step and text
// it keeps lies inside the entry, and a text is always terminated within its length.

#include "logic/Action.h"
#include "tests/fuzz/logic/FuzzEntry.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEntry entry(data, size);
    Action::ResetCounter();
    Action action;
    action.LoadFrom(entry.File(), "fuzz.akt");
    size_t stepBytes = 0;
    for (const ActionStep* step : action.m_apSteps) {
        if (step == nullptr) {
            continue;
        }
        stepBytes += 1 + ActionStep::kRecordSize;
        if (step->m_pAction != &action ||
            (step->m_pszText != nullptr && std::strlen(step->m_pszText) > size)) {
            __builtin_trap();
        }
    }
    if (stepBytes > 0 && Action::kHeaderSize + stepBytes > size) {
        __builtin_trap();
    }
    return 0;
}
