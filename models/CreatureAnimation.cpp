/*
 * Keeps one animation's frame range and its frame events, and plays the sounds whose frames
 * playback passes. AddSoundEvent groups sounds by frame in a sorted list, and PlaySoundEvents
 * hands every event inside the window to AnimationSoundEvent::Play. The sound pointers can outlive
 * their items, so g_SoundManager is asked whether it still holds a pointer before the item is
 * touched. Destroying an event also removes its sounds from the manager, so clearing the list is
 * enough to release them.
 */
#include "models/CreatureAnimation.h"

#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"

#include <algorithm>
#include <utility>

namespace {

// The sound manager owns its items until the event takes them out; once the manager has closed (or
// removed the item) the item is gone and only the pointer remains to be forgotten.
void destroySound(CSoundItem* sound) {
    if (g_SoundManager.holdsSound(sound)) {
        g_SoundManager.removeSound(sound, true);
    }
}

bool soundAlive(const CSoundItem* sound) {
    return g_SoundManager.holdsSound(sound);
}

} // namespace

AnimationSoundEvent::~AnimationSoundEvent() {
    for (CSoundItem* sound : Sounds) {
        destroySound(sound);
    }
}

void AnimationSoundEvent::Play(int32_t window, const D3DXVECTOR3& position, CSoundItemOwner* owner) {
    vPosition = position;
    for (CSoundItem* sound : Sounds) {
        if (!soundAlive(sound)) {
            continue;
        }
        // A buffer that plays belongs to another instance (another creature of this mesh, say): it is
        // left alone, and the 3D play below starts a duplicate for this one.
        if (sound->m_pSound != nullptr && !bufferPlaying(sound->m_pSound)) {
            sound->m_pSound->SetCurrentPosition(static_cast<DWORD>(window));
        }
        // An item without a buffer skips the cursor step above but is still played here.
        if (g_b3DSound) {
            sound->play3D(vPosition, 100, owner);
        } else {
            sound->play();
        }
    }
}

CreatureAnimation::CreatureAnimation(int32_t id, int32_t firstFrame, int32_t lastFrame,
                                     AnimationCacheEntry* entry, int32_t projectValue)
    : m_iKey(KeyOf(id)), m_iId(id), m_iFirstFrame(firstFrame), m_iLastFrame(lastFrame),
      m_iProjectValue(projectValue) {
    // Assigned in the body because the field belongs to the base class and an initialiser list
    // cannot name it.
    pCacheEntry = entry;
}

CreatureAnimation::~CreatureAnimation() = default;

// Sounds A and B added for frame 10 share one event, and adding A there again changes nothing.
// Only a new event can disturb the order, so the path for an existing frame returns without
// sorting.
void CreatureAnimation::AddSoundEvent(CSoundItem* sound, int32_t frame) {
    for (const auto& event : m_SoundEvents) {
        if (event->iFrame == frame) {
            if (std::find(event->Sounds.begin(), event->Sounds.end(), sound) == event->Sounds.end()) {
                event->Sounds.push_back(sound);
            }
            return;
        }
    }
    auto event = std::make_unique<AnimationSoundEvent>();
    event->iFrame = frame;
    event->Sounds.push_back(sound);
    m_SoundEvents.push_back(std::move(event));
    SortSoundEvents();
}

// A bubble sort by frame: passes over neighbouring pairs until one makes no swap.
void CreatureAnimation::SortSoundEvents() {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // Starting at 1 keeps i - 1 from wrapping and makes lists of zero or one event pass
        // untouched. The comparison is strict because swapping equal frames would never end. A new
        // early event moves one place per pass: 5, 9, 3 becomes 5, 3, 9, then 3, 5, 9, and a third
        // pass finds nothing to swap.
        for (size_t i = 1; i < m_SoundEvents.size(); ++i) {
            if (m_SoundEvents[i - 1]->iFrame > m_SoundEvents[i]->iFrame) {
                std::swap(m_SoundEvents[i - 1], m_SoundEvents[i]);
                swapped = true;
            }
        }
    }
}

void CreatureAnimation::AddEffectEvent(int32_t frame, int32_t value) {
    // The kind is fixed at 2. Marks stay in the order they were added, and equal ones are kept.
    m_EffectEvents.push_back({2, frame, value});
}

void CreatureAnimation::PlaySoundEvents(int32_t start, int32_t window, float x, float y, float z,
                                        CSoundItemOwner* owner) {
    if (window <= 0) {
        return;
    }
    // The sum is formed in 64 bits so that a start near the top of the 32-bit range cannot
    // overflow.
    const int64_t end = static_cast<int64_t>(start) + window;
    const D3DXVECTOR3 position(x, y, z);
    for (const auto& event : m_SoundEvents) {
        // The end is excluded: start 10 with window 5 plays frames 10 to 14, and frame 15 belongs
        // to a following call that starts at 15. Adjoining windows therefore play no event twice.
        if (event->iFrame >= start && event->iFrame < end) {
            event->Play(window, position, owner);
        }
    }
}

void CreatureAnimation::Clear() {
    ppKeyTracks = nullptr;
    ppAnimationInfos = nullptr;
    pCacheEntry = nullptr;
    m_iFramesPerSecond = 30;
    m_iFirstFrame = 0;
    m_iLastFrame = 0;
    m_aiReserved[0] = 0;
    m_aiReserved[1] = 1;
    m_iProjectValue = 0;
    std::fill(std::begin(m_aiMoreReserved), std::end(m_aiMoreReserved), 0);
    m_iId = -1;
    DestroySoundEvents();
    // Swapping with an empty temporary gives the memory back, which clear() need not do.
    std::vector<AnimationEffectEvent>().swap(m_EffectEvents);
}

bool CreatureAnimation::RemoveEffectEvent(int index) {
    if (index < 0 || index >= static_cast<int>(m_EffectEvents.size())) {
        return false;
    }
    // Later marks move down by one, so indices taken before this call no longer fit them.
    m_EffectEvents.erase(m_EffectEvents.begin() + index);
    return true;
}

bool CreatureAnimation::RemoveSound(CSoundItem* sound, int32_t frame) {
    for (auto event = m_SoundEvents.begin(); event != m_SoundEvents.end(); ++event) {
        if ((*event)->iFrame != frame) {
            continue;
        }
        std::vector<CSoundItem*>& sounds = (*event)->Sounds;
        const auto found = std::find(sounds.begin(), sounds.end(), sound);
        if (found == sounds.end()) {
            // A frame has a single event, so there is no point in searching further once its event
            // lacks the sound.
            return false;
        }
        // The pointer leaves the list before the item is destroyed, so the event's destructor
        // cannot meet it again.
        sounds.erase(found);
        destroySound(sound);
        if (sounds.empty()) {
            // This ends the life of the list that sounds refers to and invalidates the iterator;
            // nothing may use either before the return.
            m_SoundEvents.erase(event);
        }
        return true;
    }
    return false;
}

void CreatureAnimation::DestroySoundEvents() {
    std::vector<std::unique_ptr<AnimationSoundEvent>>().swap(m_SoundEvents);
}

// The events stay in place, so the sounds can be played again when their frames are next passed.
void CreatureAnimation::StopSounds() {
    for (const auto& event : m_SoundEvents) {
        for (CSoundItem* sound : event->Sounds) {
            if (soundAlive(sound) && sound->m_pSound != nullptr) {
                sound->m_pSound->Stop();
            }
        }
    }
}

// The track and info pointers are shared with the other record, not duplicated. The key, cache
// entry, project value and both event lists of this record stay as they were.
void CreatureAnimation::CopyFrom(const CreatureAnimation& other) {
    m_iFramesPerSecond = other.m_iFramesPerSecond;
    m_iFirstFrame = other.m_iFirstFrame;
    m_iLastFrame = other.m_iLastFrame;
    ppKeyTracks = other.ppKeyTracks;
    ppAnimationInfos = other.ppAnimationInfos;
    m_iId = other.m_iId;
}
