#pragma once
// ThingPresetCache: the one store of item presets, owned by the world logic. Get reads a preset's file
// the first time its id is asked for and keeps the preset for the whole run.

#include "engine/OwnedMap.h"
#include "logic/ThingPreset.h"

#include <cstdint>
#include <map>

class WorldLogic;

class ThingPresetCache {
public:
    explicit ThingPresetCache(WorldLogic* owner);
    ThingPresetCache(const ThingPresetCache&) = delete;
    ThingPresetCache& operator=(const ThingPresetCache&) = delete;

    // The preset of that id, never null: Get(0) the sentinel (an empty preset of id 0); a missing file
    // an empty preset of that id, kept. Each file is read at most once, also when the id in its header
    // differs from its name (the preset keeps the header's id).
    ThingPreset* Get(int32_t id);
    // The preset of that id when it is kept or the game data holds its file (read and kept then); null,
    // with nothing kept, for an id without a file: for ids from the server, which would otherwise each
    // leave an empty preset behind.
    ThingPreset* FindListed(int32_t id);

    ThingPreset* Sentinel() const { return m_Presets.Sentinel(); }
    // The presets kept.
    int Count() const { return m_Presets.Count(); }
    WorldLogic* Owner() const { return m_pOwner; }

private:
    // The preset kept for the id (read for it, under its own id or another), or null.
    ThingPreset* Kept(int32_t id);

    OwnedMap<ThingPreset, IntKey<ThingPreset, &ThingPreset::m_iId>> m_Presets;
    // The presets whose header id is not the id their file was read for, by that id.
    std::map<int32_t, ThingPreset*> m_ReadAs;
    WorldLogic* m_pOwner;
};

// The presets of the things one server record names, through FindListed: a thing whose preset the game
// data does not hold is refused, and the record's refusals make one log line (LogRefusals), however
// many things it names.
class ListedPresets {
public:
    // cache may be null: then every thing is refused.
    ListedPresets(ThingPresetCache* cache, int record) : m_pCache(cache), m_iRecord(record) {}

    // The preset of the thing, or null (the refusal counted).
    ThingPreset* Find(int32_t thing, int32_t preset);
    // One log line when things were refused: the thing and preset, or the count and the first ones.
    void LogRefusals() const;
    int Refused() const { return m_iRefused; }

private:
    ThingPresetCache* m_pCache;
    int m_iRecord;
    int m_iRefused = 0;
    int32_t m_iFirstThing = 0;
    int32_t m_iFirstPreset = 0;
};
