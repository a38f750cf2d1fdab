/*
 * Gathers a report's refresh requests as flags and its record types as bits, so that Finish can
 * act on them once, after the last record.
 */
#include "net/ReportTally.h"

#include "engine/Log.h"
#include "net/NetScreens.h"

ReportTally::ReportTally(ThingPresetCache* cache)
    : m_ForBackpack(cache, kThingForBackpackRecord), m_Received(cache, kThingReceivedRecord) {}

bool ReportTally::Begin(int type) {
    // The mask keeps the index within the 256 bits: type 304 (0x130) would share bit 48 with type
    // 48.
    const size_t bit = static_cast<size_t>(type) & 0xFF;
    m_bWritesLines = !m_Begun.test(bit);
    m_Begun.set(bit);
    m_iRepeated += m_bWritesLines ? 0 : 1;
    return m_bWritesLines;
}

void ReportTally::Finish() {
    m_Carried.LogRefusals();
    m_ForBackpack.LogRefusals();
    m_Received.LogRefusals();
    if (m_iRepeated > 0) {
        logDebug("Extended report: %d more records of the types above\n", m_iRepeated);
    }
    const NetScreenCalls& screens = netScreenCalls();
    if (m_bEquipment) {
        callScreen(screens.equipmentRefresh);
    }
    if (m_bShow) {
        callScreen(screens.inventoryShow);
    } else if (m_bRefresh) {
        callScreen(screens.inventoryRefresh);
    }
}
