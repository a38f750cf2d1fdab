#pragma once
// The showcase's stand-in for the local player: it stands on the terrain (the map's middle at start),
// the movement steps walk, run, turn and side-step it through the collide-and-slide move as a creature
// would (radius 0.5, step height 0.5), and a fatal step refills its health. Without a map it stays at
// the origin and only turns.

#include "engine/Camera.h"
#include "world/MovingBody.h"

class ShowcasePlayer : public CameraSubject, public MovingBody {
public:
    static constexpr float kRadius = 0.5f;
    static constexpr float kStepHeight = 0.5f;
    static constexpr float kFullHealth = 100.0f;
    static constexpr float kWalkSpeed = 3.0f;
    static constexpr float kRunSpeed = 7.0f;
    static constexpr float kTurnSpeed = 2.0f; // radians per second
    static constexpr float kSubStep = 0.05f;  // seconds of one move

    // Puts it on the ground at (x, z) facing the heading (at y 0 without a map).
    void Place(float x, float z, float heading);
    // In the map's middle, facing north.
    void PlaceAtMapMiddle();
    // One frame's movement step (an id of the input step) over that many seconds.
    void Step(float seconds, int move);

    D3DXVECTOR3 GetPosition() const override { return m_vPos; }
    float GetHeading() const override { return m_fHeading; }
    void SetHeading(float heading) override { m_fHeading = heading; }
    float GetSizeFactor() const override { return 1.0f; }
    float GetBobDivisor() const override { return 0.0f; }

    float Health() const override { return m_fHealth; }
    void SetHealth(float value) override { m_fHealth = value; }
    float HealthRegenRate() const override { return 1.0f; }
    float Resistance(int) const override { return 0.0f; }
    bool IsLocal() const override { return true; }
    int StartFireEffects(uint32_t) override { return -1; }

private:
    // Forward and sideways speed (units per second) and turn direction of a movement step.
    struct Motion {
        float forward = 0.0f;
        float side = 0.0f;
        float turn = 0.0f;
    };
    static Motion MotionOf(int move);
    void Move(const Motion& motion, float seconds);

    D3DXVECTOR3 m_vPos{0.0f, 0.0f, 0.0f};
    float m_fHeading = 0.0f;
    float m_fVelocityY = 0.0f;
    float m_fHealth = kFullHealth;
};
