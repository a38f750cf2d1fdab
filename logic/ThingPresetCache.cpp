/*
 * Finds presets by id and loads them on first demand. Get loads whatever is not yet kept, while
 * FindListed passes on to Get only when the archive has the entry; ListedPresets uses that for the
 * things of one record and remembers its first refusal.
 */
#include "logic/ThingPresetCache.h"

#include "engine/Log.h"
#include "logic/DataFiles.h"

ThingPresetCache::ThingPresetCache(WorldLogic* owner) : m_pOwner(owner) {
    auto* sentinel = new ThingPreset(1);
    sentinel->m_iId = 0;
    m_Presets.ResetSentinel(sentinel);
}

ThingPreset* ThingPresetCache::Kept(int32_t id) {
    ThingPreset* found = m_Presets.Find(id);
    // A miss yields the sentinel, so the ids must be compared; id 0 matches the sentinel itself.
    if (found->m_iId == id) {
        return found;
    }
    const auto alias = m_ReadAs.find(id);
    return alias != m_ReadAs.end() ? alias->second : nullptr;
}

ThingPreset* ThingPresetCache::FindListed(int32_t id) {
    if (id == 0) {
        return nullptr;
    }
    if (ThingPreset* kept = Kept(id)) {
        return kept;
    }
    return HasNumberedEntry(ThingPreset::kDirectoryKey, id, ThingPreset::kExtension) ? Get(id) : nullptr;
}

ThingPreset* ThingPresetCache::Get(int32_t id) {
    if (ThingPreset* kept = Kept(id)) {
        return kept;
    }
    auto* preset = new ThingPreset(id);
    preset->Load();
    if (preset->m_iId != id) {
        logDebug("ThingPresetCache: the file of preset %d holds preset %d\n", id, preset->m_iId);
        // If file 12 holds preset 15, the map keeps it under 15 and this entry lets Get(12) find
        // it again without another read.
        m_ReadAs[id] = preset;
    }
    m_Presets.Insert(preset);
    return preset;
}

ThingPreset* ListedPresets::Find(int32_t thing, int32_t preset) {
    ThingPreset* found = m_pCache != nullptr ? m_pCache->FindListed(preset) : nullptr;
    // The counter rises only on a refusal, and only the first one stores its ids.
    if (found == nullptr && m_iRefused++ == 0) {
        m_iFirstThing = thing;
        m_iFirstPreset = preset;
    }
    return found;
}

void ListedPresets::LogRefusals() const {
    if (m_iRefused == 1) {
        logDebug("Record %d: thing %d of preset %d, which the game data does not hold: refused\n", m_iRecord,
                 m_iFirstThing, m_iFirstPreset);
    } else if (m_iRefused > 1) {
        logDebug("Record %d: %d things of presets the game data does not hold refused, the first thing %d of "
                 "preset %d\n",
                 m_iRecord, m_iRefused, m_iFirstThing, m_iFirstPreset);
    }
}
