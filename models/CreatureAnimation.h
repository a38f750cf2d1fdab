#pragma once
// CreatureAnimation: one animation of a creature: its id and map key (id + 1), the key tracks and
// animation infos it receives from the creature's animation cache, its frame range, and the two event
// lists of its frames: sound events (sounds played when the animation passes a frame, one event per
// frame, kept in ascending frame order) and effect events (frame marks the compound effects wait for).
// The record owns its events, and a sound event owns its sound items: they leave the sound manager
// with the event, as long as the manager still holds them (after the manager closed, they are gone).

#include "models/AnimationCache.h"
#include "platform/d3dx/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSoundItem;
class CSoundItemOwner;

struct AnimationSoundEvent {
    AnimationSoundEvent() = default;
    ~AnimationSoundEvent();
    AnimationSoundEvent(const AnimationSoundEvent&) = delete;
    AnimationSoundEvent& operator=(const AnimationSoundEvent&) = delete;

    // Stores the position, then per item: play cursor at the window (a byte offset) when it has a
    // buffer, then play3D with level 100 and the owner (3D sound on) or play.
    void Play(int32_t window, const D3DXVECTOR3& position, CSoundItemOwner* owner);

    int32_t iFrame = 0;
    std::vector<CSoundItem*> Sounds; // each at most once; owned
    D3DXVECTOR3 vPosition{0.0f, 0.0f, 0.0f};
};

struct AnimationEffectEvent {
    int32_t iKind = 2;
    int32_t iFrame = 0;
    int32_t iValue = 0;
};

class CreatureAnimation : public AnimationTrackRecord {
public:
    CreatureAnimation() = default;
    // A record as the project loader makes it: id, key id + 1, frames, cache entry, project value.
    CreatureAnimation(int32_t id, int32_t firstFrame, int32_t lastFrame, AnimationCacheEntry* entry,
                      int32_t projectValue);
    ~CreatureAnimation();
    CreatureAnimation(const CreatureAnimation&) = delete;
    CreatureAnimation& operator=(const CreatureAnimation&) = delete;

    // Adds the sound to the event of that frame (once), or makes the event and restores the order.
    void AddSoundEvent(CSoundItem* sound, int32_t frame);
    void AddEffectEvent(int32_t frame, int32_t value);
    // Plays, in list order, every sound event whose frame lies in [start, start + window); a negative
    // window counts as 0.
    void PlaySoundEvents(int32_t start, int32_t window, float x, float y, float z, CSoundItemOwner* owner);
    // Back to a new record's values (the key stays); destroys both event lists.
    void Clear();

    // Not called by the game.
    bool RemoveEffectEvent(int index);
    // Takes the sound out of the event of that frame (deleting the sound); an event left without sounds
    // is destroyed.
    bool RemoveSound(CSoundItem* sound, int32_t frame);
    void DestroySoundEvents();
    // Stops the buffer of every sound item that has one.
    void StopSounds();
    // The frame settings, the track and info arrays and the id of another record.
    void CopyFrom(const CreatureAnimation& other);

    int32_t GetId() const { return m_iId; }
    int32_t GetKey() const { return m_iKey; }
    int32_t GetFirstFrame() const { return m_iFirstFrame; }
    int32_t GetLastFrame() const { return m_iLastFrame; }
    int32_t GetFramesPerSecond() const { return m_iFramesPerSecond; }
    int32_t GetProjectValue() const { return m_iProjectValue; }
    const std::vector<std::unique_ptr<AnimationSoundEvent>>& GetSoundEvents() const { return m_SoundEvents; }
    const std::vector<AnimationEffectEvent>& GetEffectEvents() const { return m_EffectEvents; }

    // The map key of an id: id + 1 in 32-bit wrap-around arithmetic.
    static int32_t KeyOf(int32_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id) + 1u); }

    int32_t m_iKey = 0; // the animation map's key

private:
    void SortSoundEvents();

    int32_t m_iId = -1;
    std::vector<AnimationEffectEvent> m_EffectEvents;
    std::vector<std::unique_ptr<AnimationSoundEvent>> m_SoundEvents;
    int32_t m_iFramesPerSecond = 30;
    int32_t m_iFirstFrame = 0;
    int32_t m_iLastFrame = 0;
    int32_t m_aiReserved[2] = {0, 1};
    int32_t m_iProjectValue = 0;
    int32_t m_aiMoreReserved[4] = {};
};
