#pragma once
// MovingBody: a creature as the collide-and-slide move and the dangerous ground see it. The game
// model's creature derives from it; the terrain reads and writes these members and reaches the rest of
// the creature (its health pool, resistances, local flag and fire effects) through the virtual calls.

#include "emf_tools/CollisionFace.h"
#include "emf_tools/EMFFormat.h"

#include <cstdint>

// A face pointer that a body keeps between moves. Faces belong to their segments, and streaming frees
// segments: a kept face counts as null once any segment unloaded after it was stored.
class KeptFace {
public:
    KeptFace& operator=(const CollisionFace* face);
    // The face, or null when none was stored or a segment has unloaded since.
    const CollisionFace* Get() const;
    explicit operator bool() const { return Get() != nullptr; }

private:
    const CollisionFace* m_pFace = nullptr;
    uint32_t m_nUnloads = 0;
};

// Segment unloads counted over every grid since the program started.
uint32_t segmentUnloadCount();
void countSegmentUnload();

class MovingBody {
public:
    // The resistances by their attribute indexes.
    static constexpr int kFireResistance = 9;
    static constexpr int kRadiationResistance = 11;
    static constexpr int kPoisonResistance = 12;

    virtual ~MovingBody() = default;

    // The current value and regeneration rate per second of the health pool.
    virtual float Health() const = 0;
    virtual void SetHealth(float value) = 0;
    virtual float HealthRegenRate() const = 0;
    // The resistance of that attribute index (9 fire, 11 radiation, 12 poison).
    virtual float Resistance(int attributeIndex) const = 0;
    // The local player (bit 0 of the local flag).
    virtual bool IsLocal() const = 0;
    // Starts every fire effect of the body's effect list for that many milliseconds and gives how many
    // started; -1 when the body has no effect list.
    virtual int StartFireEffects(uint32_t milliseconds) = 0;

    uint8_t m_bOnGround = 0; // a floor supports, lifted or blocked the body in the last move
    KeptFace m_pGroundFace;  // the floor stepped onto in the last move
    EMFVec3 m_vGroundNormal{0.0f, 1.0f, 0.0f}; // that floor's normal; (0, 1, 0) after a lethal surface
    int8_t m_cWaterState = 0;                  // 0 dry, 1 wading, 2 swimming, 3 under water
    KeptFace m_pWaterFace;                     // the water face of the water state
    int32_t m_iHazardTextCode = 0;             // the last hazard text code shown (0 the all-clear)
    int32_t m_iHazardTextCountdown = 0;        // moves left before the same text shows again
};
