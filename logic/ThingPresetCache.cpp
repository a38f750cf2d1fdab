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
        m_ReadAs[id] = preset;
    }
    m_Presets.Insert(preset);
    return preset;
}
