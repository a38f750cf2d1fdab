/*
 * Loads key tracks once per name and lends the per-bone arrays to animation records. FindOrLoad
 * supplies an entry, a record pointing at it calls Acquire, and Release gives the arrays back,
 * both moving the entry's reference count. For archive entries that count also tells whether the
 * arrays exist: -1 means only the name, frame data and archive index are held, 0 or more means the
 * tracks are in memory. The lent pointers stay the entry's property and die with it in Remove,
 * Clear or the cache's destructor.
 */
#include "models/AnimationCache.h"

#include "engine/ArchiveFile.h"
#include "engine/Log.h"
#include "models/ModelArchive.h"
#include "models/Skeleton.h"
#include "platform/sys/SysPath.h"

#include <cstring>
#include <memory>

AnimationCacheEntry::~AnimationCacheEntry() {
    FreeTracks();
}

void AnimationCacheEntry::FreeTracks() {
    for (int i = 0; m_ppTracks != nullptr && i < m_iBoneCount; ++i) {
        delete m_ppTracks[i];
    }
    for (int i = 0; m_ppInfos != nullptr && i < m_iBoneCount; ++i) {
        delete m_ppInfos[i];
    }
    delete[] m_ppTracks;
    delete[] m_ppInfos;
    // The nulls let the destructor run this again after a last release without deleting twice.
    m_ppTracks = nullptr;
    m_ppInfos = nullptr;
}

namespace {

// Takes the tracks and infos of a loaded skeleton into two new arrays and leaves the skeleton without
// them, so that destroying it frees nothing of ours.
void takeTracks(Skeleton& skeleton, KeyTrackSet**& tracks, AnimationInfo**& infos) {
    const size_t count = static_cast<size_t>(skeleton.GetBoneCount());
    tracks = new KeyTrackSet*[count];
    infos = new AnimationInfo*[count];
    skeleton.getBoneTracks(tracks);
    skeleton.getBoneInfos(infos);
    skeleton.setBoneTracks(nullptr);
    skeleton.setBoneInfos(nullptr);
}

} // namespace

bool AnimationCacheEntry::Load(const char* name, bool fromArchive) {
    // An entry loads once; a second load would overwrite arrays that records may hold.
    if (m_bLoaded != 0 || name == nullptr) {
        return false;
    }
    // The longest name is 255 characters, which leaves room for the NUL that strcpy writes below.
    if (std::strlen(name) >= kNameSize) {
        logDebug("Animation name too long (%zu characters): %.64s...\n", std::strlen(name), name);
        return false;
    }
    auto skeleton = std::make_unique<Skeleton>();
    if (fromArchive ? !skeleton->LoadFromArchive(name, -1) : !skeleton->LoadFromFile(name)) {
        return false;
    }
    std::strcpy(m_szName, name);
    m_iBoneCount = skeleton->GetBoneCount();
    const int frameCount = skeleton->GetFrameCount();
    m_iFirstFrame = 0;
    // The last frame is an index: 30 frames give 29, while 0 or 1 frame gives 0.
    m_iLastFrame = frameCount >= 2 ? frameCount - 1 : 0;
    const AnimationInfo* info = skeleton->getAnimationInfo();
    m_iFramesPerSecond = info != nullptr ? info->nFramesPerSecond : 30;
    m_bFromArchive = fromArchive;
    if (fromArchive) {
        CArchiveFile* archive = getModelArchive();
        m_iArchiveIndex = archive != nullptr ? archive->Find(name) : -1;
        // The local skeleton keeps its tracks and frees them on return, so -1 makes the first
        // Acquire read them.
        m_iReferenceCount = -1;
    } else {
        takeTracks(*skeleton, m_ppTracks, m_ppInfos);
        m_iReferenceCount = 0;
    }
    m_bLoaded = 1;
    return true;
}

bool AnimationCacheEntry::LoadFromFile(const char* path) {
    return Load(path, false);
}

bool AnimationCacheEntry::LoadFromArchive(const char* name) {
    return Load(name, true);
}

bool AnimationCacheEntry::ReadTracks() {
    Skeleton skeleton;
    if (!skeleton.LoadFromArchive(m_szName, m_iArchiveIndex)) {
        logDebug("Animation %s: the tracks cannot be read again\n", m_szName);
        return false;
    }
    // Checked before the arrays are taken, because FreeTracks and the borrowers rely on
    // m_iBoneCount for their length. On failure the count stays -1 and a later Acquire tries
    // again.
    if (skeleton.GetBoneCount() != m_iBoneCount) {
        logDebug("Animation %s: read again with %d bones instead of %d\n", m_szName, skeleton.GetBoneCount(),
                 m_iBoneCount);
        return false;
    }
    takeTracks(skeleton, m_ppTracks, m_ppInfos);
    m_iReferenceCount = 0;
    return true;
}

bool AnimationCacheEntry::Acquire(KeyTrackSet*** tracks, AnimationInfo*** infos) {
    if (m_bLoaded == 0) {
        return false;
    }
    // From -1, ReadTracks sets 0 and the increment makes 1. One release then gives 0 with the
    // tracks still in memory, and only the next gives -1 and frees them.
    if (m_iReferenceCount < 0 && !ReadTracks()) {
        return false;
    }
    ++m_iReferenceCount;
    *tracks = m_ppTracks;
    *infos = m_ppInfos;
    return true;
}

int AnimationCacheEntry::Release() {
    // A release without tracks stays at -1, so the count cannot drift lower and need several
    // acquires to recover.
    if (m_iReferenceCount < 0) {
        m_iReferenceCount = -1;
        return -1;
    }
    if (!m_bFromArchive) {
        m_iReferenceCount = m_iReferenceCount > 0 ? m_iReferenceCount - 1 : 0;
        return m_iReferenceCount;
    }
    if (--m_iReferenceCount == -1) {
        FreeTracks();
    }
    return m_iReferenceCount;
}

bool AnimationCacheEntry::getName(char* buffer) const {
    std::memcpy(buffer, m_szName, std::strlen(m_szName) + 1);
    return m_bLoaded != 0;
}

bool AnimationCacheEntry::getFrameRange(int* first, int* last) const {
    if (m_bLoaded == 0) {
        return false;
    }
    *first = m_iFirstFrame;
    *last = m_iLastFrame;
    return true;
}

bool AnimationCacheEntry::isNamed(const char* name) const {
    return sysCompareNoCase(m_szName, name) == 0;
}

AnimationCache::~AnimationCache() {
    Clear();
}

void AnimationCache::Clear() {
    for (AnimationCacheEntry* entry : m_Entries) {
        delete entry;
    }
    m_Entries.clear();
}

bool AnimationCache::Find(const char* name, AnimationCacheEntry** entry) const {
    for (AnimationCacheEntry* candidate : m_Entries) {
        if (candidate->isLoaded() && candidate->isNamed(name)) {
            *entry = candidate;
            return true;
        }
    }
    return false;
}

bool AnimationCache::FindOrLoad(const char* name, AnimationCacheEntry** entry, bool fromArchive) {
    if (name == nullptr) {
        return false;
    }
    // The name alone decides: an entry loaded from a file also answers an archive request for that
    // name.
    if (Find(name, entry)) {
        return true;
    }
    auto created = std::make_unique<AnimationCacheEntry>();
    if (fromArchive ? !created->LoadFromArchive(name) : !created->LoadFromFile(name)) {
        return false;
    }
    if (m_Entries.capacity() == 0) {
        m_Entries.reserve(16);
    }
    // The unique_ptr lets go only after the vector holds the pointer, so a throwing push_back
    // leaks nothing.
    m_Entries.push_back(created.get());
    *entry = created.release();
    return true;
}

namespace {

// The record no longer holds the entry's arrays: they are freed, or were never handed out.
void clearArrays(AnimationTrackRecord& record) {
    record.ppKeyTracks = nullptr;
    record.ppAnimationInfos = nullptr;
}

} // namespace

int AnimationCache::Acquire(AnimationTrackRecord* record) {
    if (record == nullptr || record->pCacheEntry == nullptr) {
        return 0;
    }
    if (!record->pCacheEntry->Acquire(&record->ppKeyTracks, &record->ppAnimationInfos)) {
        // A failed entry Acquire leaves its outputs untouched, so old pointers in the record are
        // cleared here.
        clearArrays(*record);
        return 0;
    }
    return 1;
}

int AnimationCache::Release(AnimationTrackRecord* record) {
    if (record == nullptr || record->pCacheEntry == nullptr) {
        return 0;
    }
    if (record->pCacheEntry->Release() == -1) {
        clearArrays(*record);
    }
    return 1;
}

bool AnimationCache::Remove(int index) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    // The reference count is not consulted, so the caller must first drop records that point at
    // this entry. Higher indices move down by one.
    delete m_Entries[static_cast<size_t>(index)];
    m_Entries.erase(m_Entries.begin() + index);
    return true;
}

AnimationCacheEntry* AnimationCache::FindOwner(KeyTrackSet* const* tracks, AnimationInfo* const* infos) {
    for (AnimationCacheEntry* entry : m_Entries) {
        KeyTrackSet** entryTracks = nullptr;
        AnimationInfo** entryInfos = nullptr;
        if (entry->Acquire(&entryTracks, &entryInfos) && entryTracks == tracks && entryInfos == infos) {
            return entry;
        }
    }
    return nullptr;
}

int wrapAnimationFrame(int frame, int firstFrame, int lastFrame, bool wrap) {
    if (frame <= lastFrame) {
        return frame;
    }
    if (!wrap) {
        return lastFrame;
    }
    // With first frame 0 and last frame 10, frame 13 becomes 3.
    return lastFrame > 0 ? frame % lastFrame + firstFrame : firstFrame;
}
