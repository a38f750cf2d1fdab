#pragma once
// The third-person camera: it follows the local player, turns away from the terrain's collision faces
// and blends into a first-person view when the orbit has no room.

#include "platform/d3dx/d3dx8.h"

// What the camera reads of the player it follows (the game model implements it).
class CameraSubject {
public:
    virtual ~CameraSubject() = default;
    virtual D3DXVECTOR3 GetPosition() const = 0;
    virtual float GetHeading() const = 0;
    virtual void SetHeading(float heading) = 0;
    // Scales the height of the look target above the player's feet.
    virtual float GetSizeFactor() const = 0;
    // The walking bob advances by the frame factor over this divisor; 0.1 or less stops it.
    virtual float GetBobDivisor() const = 0;
};

// The terrain's collision faces, as the player logic holds them.
class CameraCollision {
public:
    virtual ~CameraCollision() = default;
    // True when the segment hits a face.
    virtual bool TestLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) = 0;
};

class CCamera {
public:
    CCamera();

    void Reset();
    void SetMode(int mode);
    // Moves the camera one frame after the player; the result is the eye position.
    D3DXVECTOR3* Update(D3DXVECTOR3* eye, CameraSubject& player, float frameFactor);

    // Null leaves the camera without collision.
    void SetCollision(CameraCollision* collision) { m_pCollision = collision; }

    // The orbit description that start-up sets; the frame does not use it.
    void SetOrbitPitch(float pitch);
    void SetOrbitYaw(float yaw) { m_fOrbitYaw = yaw; }
    float GetOrbitPitch() const { return m_fOrbitPitch; }
    float GetOrbitYaw() const { return m_fOrbitYaw; }
    void SetOrbitPitchLimits(float lower, float upper);

    // Written by the input step and read by the frame.
    int m_iMode = 0;
    float m_fYawOffset = 0.0f;
    float m_fPitchOffset = 0.0f;
    float m_fDistance = 0.0f;
    float m_fResponsiveness = 0.0f;
    float m_fYawSpeed = 0.0f;
    float m_fPitchSpeed = 0.0f;
    float m_fDistanceSpeed = 0.0f;
    float m_fHeight = 0.0f;
    float m_fCurrentYaw = 0.0f;
    float m_fPreviousYaw = 0.0f;
    float m_fCurrentPitch = 0.0f;
    float m_fPreviousPitch = 0.0f;
    float m_fCurrentDistance = 0.0f;
    float m_fSmoothedHeight = 0.0f;
    float m_fBobPhase = 0.0f;
    float m_fAvoidYaw = 0.0f;
    float m_fAvoidPitch = 0.0f;
    float m_fPreviousAvoidYaw = 0.0f;
    float m_fPreviousAvoidPitch = 0.0f;
    float m_fCloseUpBlend = 0.0f;
    int m_bTooClose = 0;
    float m_fHeading = 0.0f;
    D3DXVECTOR3 m_vPivot{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vTarget{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vEye{0.0f, 0.0f, 0.0f};

private:
    void UpdateSmoothing(float yawDifference);
    void DecaySpeeds();
    float FindHeadRoom();
    int ProbeCollisions();
    void UpdateCloseUp(int hits, float frameFactor);
    bool HitsTerrain(const D3DXVECTOR3& from, const D3DXVECTOR3& to);

    CameraCollision* m_pCollision = nullptr;
    float m_fOrbitYaw = 0.0f;
    float m_fOrbitPitch = 0.0f;
    float m_fOrbitPitchLower = 0.0f;
    float m_fOrbitPitchUpper = 0.0f;
};

extern CCamera g_Camera;
