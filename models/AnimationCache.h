#pragma once
// The animation cache of a creature model: every animation loaded once, by name, with a reference
// count on its track data. Archive entries drop their tracks when the count falls below 0 and read
// them again at the next acquire; entries read from files keep their tracks.

#include "models/AnimationInfo.h"
#include "models/KeyTrackSet.h"

#include <cstdint>
#include <vector>

class AnimationCacheEntry {
public:
    static constexpr int kNameSize = 256;

    AnimationCacheEntry() = default;
    ~AnimationCacheEntry();
    AnimationCacheEntry(const AnimationCacheEntry&) = delete;
    AnimationCacheEntry& operator=(const AnimationCacheEntry&) = delete;

    bool LoadFromFile(const char* path);
    bool LoadFromArchive(const char* name);
    // Hands out the two bone-count arrays and counts one more user; false (outputs unchanged) when not
    // loaded or when the tracks cannot be read again.
    bool Acquire(KeyTrackSet*** tracks, AnimationInfo*** infos);
    // One user fewer; at -1 the tracks of an archive entry are freed. An entry read from a file keeps
    // its tracks (a re-read would go to the archive), so its count stays at 0 or more. Returns the
    // new count.
    int Release();
    // Copies the name (up to 256 bytes with its NUL) and returns the loaded flag.
    bool getName(char* buffer) const;
    bool getFrameRange(int* first, int* last) const;
    int getFramesPerSecond() const { return m_iFramesPerSecond; }
    bool isNamed(const char* name) const;
    bool isLoaded() const { return m_bLoaded != 0; }
    int getBoneCount() const { return m_iBoneCount; }
    int getReferenceCount() const { return m_iReferenceCount; }
    int getArchiveIndex() const { return m_iArchiveIndex; }

private:
    bool Load(const char* name, bool fromArchive);
    bool ReadTracks();
    void FreeTracks();

    KeyTrackSet** m_ppTracks = nullptr;
    AnimationInfo** m_ppInfos = nullptr;
    char m_szName[kNameSize] = {};
    int32_t m_iBoneCount = 0;
    uint8_t m_bLoaded = 0;
    int32_t m_iFirstFrame = 0;
    int32_t m_iLastFrame = 0;
    int32_t m_iFramesPerSecond = 30;
    int32_t m_iReferenceCount = 0;
    int32_t m_iArchiveIndex = -1;
    bool m_bFromArchive = false;
};

// What a creature's animation record holds of the cache: its entry, and the arrays it receives.
struct AnimationTrackRecord {
    KeyTrackSet** ppKeyTracks = nullptr;
    AnimationInfo** ppAnimationInfos = nullptr;
    AnimationCacheEntry* pCacheEntry = nullptr;
};

class AnimationCache {
public:
    AnimationCache() = default;
    virtual ~AnimationCache();
    AnimationCache(const AnimationCache&) = delete;
    AnimationCache& operator=(const AnimationCache&) = delete;

    // The loaded entry of that name (ignoring case), else a new one loaded from the model archive or
    // from a file; false when it cannot be loaded (no entry is kept then).
    bool FindOrLoad(const char* name, AnimationCacheEntry** entry, bool fromArchive);
    bool Find(const char* name, AnimationCacheEntry** entry) const;
    // 0 for a null record (or one without entry), else 1. An acquire whose tracks cannot be read again
    // gives 0 and leaves the record without arrays; a release that frees the tracks clears them too.
    int Acquire(AnimationTrackRecord* record);
    int Release(AnimationTrackRecord* record);
    // Destroys the entry at index; the list closes up.
    bool Remove(int index);
    int GetCount() const { return static_cast<int>(m_Entries.size()); }
    void Clear();
    // The entry whose arrays these are (acquiring every entry it passes, as the original search did).
    AnimationCacheEntry* FindOwner(KeyTrackSet* const* tracks, AnimationInfo* const* infos);

private:
    std::vector<AnimationCacheEntry*> m_Entries; // owned
};

// Step 4 of a creature's animation advance: a frame beyond the last one wraps to
// (frame mod last) + first, or holds at the last frame. An animation whose last frame is 0 (a single
// frame) never divides by it: it holds its first frame.
int wrapAnimationFrame(int frame, int firstFrame, int lastFrame, bool wrap);
