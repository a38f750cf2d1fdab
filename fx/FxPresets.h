#pragma once
// Numbered particle effects for the game logic: the presets of "fxpresets.txt" (an id and an FX file
// name a pair, until id 0) in the data directory "FXDirectory", the shared shots lent out by Find and
// the started shots that Update runs until they finish.

#include "fx/FxShot.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FxManager;

// The presets of the text of "fxpresets.txt", their paths the directory plus the names; a name that
// would not fit a 256-byte path is skipped with a log line.
std::vector<FxPreset> fxParsePresets(const std::string& text, const std::string& directory);

class FxPresets {
public:
    static constexpr char kDirectoryKey[] = "FXDirectory";
    static constexpr char kFileName[] = "fxpresets.txt";

    // Reads the presets (none without the file) and makes the sentinel shots.
    explicit FxPresets(FxManager& manager);
    ~FxPresets();
    FxPresets(const FxPresets&) = delete;
    FxPresets& operator=(const FxPresets&) = delete;

    // The shared shot of the preset, made on first use; the sentinel for an id that is no preset.
    FxShot* Find(int32_t presetId);
    // A started shot on the creature, or null when the preset does not exist.
    FxShot* StartOnModel(int32_t presetId, int32_t modelId, int32_t mode);
    // A started shot on the projectile (its emitter started at once when the projectile is under way),
    // or null when the preset does not exist.
    FxShot* StartOnShoot(int32_t presetId, const FxProjectileView& projectile);
    // Runs every started shot; a finished one lets its emitter go once its particles are gone.
    void Update(float dt);

    const FxPreset* Preset(int32_t id) const;
    int PresetCount() const { return static_cast<int>(m_Presets.size()); }
    int StartedCount() const { return static_cast<int>(m_Started.size()); }

private:
    void readPresets();
    std::unique_ptr<FxShot> makeSentinel();

    FxManager& m_Manager;
    std::map<int32_t, FxPreset> m_Presets;
    std::map<int32_t, std::unique_ptr<FxShot>> m_Shared;
    std::unique_ptr<FxShot> m_pSharedSentinel;
    std::unique_ptr<FxShot> m_pStartedSentinel;
    // Several started shots may share an id.
    std::multimap<int32_t, std::unique_ptr<FxShot>> m_Started;
};
