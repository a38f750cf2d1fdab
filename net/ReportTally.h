#pragma once
// ReportTally: what one extended report leaves for its end. A server may repeat a record hundreds of
// times in one report, and each record used to refresh the inventory (which makes an icon for every
// carried and found thing) and write its log lines. The report now refreshes the inventory once, after
// its last record, and only when a record changed the things or the cash (and shows it when a record
// asked for that), and the equipment once when a record took a worn thing; the first record of each
// type writes its lines ("Packet Type %d" and the record's own), the later ones of that type are
// counted in one line; the things the records add stay within the backpack's limit, and those of
// presets the game data lacks make one line a record type.

#include "logic/ThingLimit.h"
#include "logic/ThingPresetCache.h"

#include <bitset>

class ReportTally {
public:
    // The records that add things: a thing for the backpack and a new thing.
    static constexpr int kThingForBackpackRecord = 48;
    static constexpr int kThingReceivedRecord = 76;

    explicit ReportTally(ThingPresetCache* cache);

    // A record of the type begins: true (and its lines are written) for the first of its type in the
    // report; the later ones are counted.
    bool Begin(int type);
    // Whether the record being handled writes its lines.
    bool WritesLines() const { return m_bWritesLines; }
    // The inventory is refreshed at the end of the report; shown (which refreshes it) when asked.
    void RefreshInventory() { m_bRefresh = true; }
    void ShowInventory() { m_bShow = true; }
    // The equipment is refreshed at the end of the report (a worn thing went).
    void RefreshEquipment() { m_bEquipment = true; }
    ThingLimit& Carried() { return m_Carried; }
    // The presets of the things of record 48 or of record 76.
    ListedPresets& PresetsOf(int record) {
        return record == kThingForBackpackRecord ? m_ForBackpack : m_Received;
    }
    // The lines of the refusals and of the repeated records, then the equipment's one refresh and the
    // inventory's one refresh or show.
    void Finish();

private:
    std::bitset<256> m_Begun;
    int m_iRepeated = 0;
    bool m_bWritesLines = false;
    bool m_bRefresh = false;
    bool m_bShow = false;
    bool m_bEquipment = false;
    ThingLimit m_Carried{"Report: things for the backpack", ThingLimit::kMostCarried};
    ListedPresets m_ForBackpack;
    ListedPresets m_Received;
};
