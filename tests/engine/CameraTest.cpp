/*
 * Checks CCamera by calling its methods and reading its public fields back. Update runs once per
 * frame with a stub player that supplies position and heading, writes the eye through its first
 * argument and eases the camera's current values towards the wanted ones. Stub collision objects
 * answer TestLine with true for a hit and so limit where the orbit can go. The easing carries over
 * from call to call, so settled values are compared only after many frames.
 */
#include "engine/Camera.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr float kPi = 3.14159265358979f;

// The heading must be writable as well as readable, because Update can reset it on the player. A
// size factor of 1 leaves the head height of 1.8 unscaled.
class TestPlayer : public CameraSubject {
public:
    D3DXVECTOR3 GetPosition() const override { return position; }
    float GetHeading() const override { return heading; }
    void SetHeading(float value) override { heading = value; }
    float GetSizeFactor() const override { return 1.0f; }
    float GetBobDivisor() const override { return 0.0f; }

    D3DXVECTOR3 position{100.0f, 10.0f, 100.0f};
    float heading = 0.0f;
};

// A wall across the z axis: every segment that ends beyond it hits.
class Wall : public CameraCollision {
public:
    explicit Wall(float z) : m_z(z) {}
    bool TestLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) override {
        // The comparison is strict, so an end exactly on the wall is no hit. A segment lying
        // wholly beyond the wall also counts, so no crossing point has to be worked out.
        return from.z > m_z || to.z > m_z;
    }

private:
    float m_z;
};

struct ModeCase {
    int mode;
    float yaw, pitch, responsiveness, distance, height;
};

TEST(Camera, FixedViewsSetTheirValues) {
    const ModeCase cases[] = {
        {1, 0.0f, 0.0f, 1.0f, 3.5f, 1.5f},
        {2, 0.0f, 0.0f, 2.0f, 7.0f, 1.8f},
        {3, 0.0f, 0.0f, 1.0f, 12.0f, 2.0f},
        {4, kPi / 4, kPi / 20, 2.0f, 8.0f, 2.0f},
        {5, 0.0f, kPi / 5 + kPi / 100, 1.0f, 12.0f, 2.0f},
        {6, -kPi / 4, kPi / 20, 2.0f, 8.0f, 2.0f},
        {7, -0.7f * kPi, 0.08f * kPi, 2.0f, 8.0f, 2.0f},
        {8, -kPi, kPi / 20, 2.0f, 8.0f, 1.5f},
        {9, 0.7f * kPi, 0.08f * kPi, 2.0f, 8.0f, 2.0f},
    };
    for (const ModeCase& c : cases) {
        // Each row needs a fresh camera because mode 5 works from the pitch it finds: the starting
        // pi/10 is lifted to pi/5 and then stepped by pi/100, which gives the row's 0.21 pi.
        CCamera camera;
        // A value other than zero, so that the last check of the loop shows SetMode clearing it.
        camera.m_fCloseUpBlend = 0.7f;
        camera.SetMode(c.mode);
        EXPECT_EQ(camera.m_iMode, c.mode);
        EXPECT_FLOAT_EQ(camera.m_fYawOffset, c.yaw) << c.mode;
        EXPECT_FLOAT_EQ(camera.m_fPitchOffset, c.pitch) << c.mode;
        EXPECT_FLOAT_EQ(camera.m_fResponsiveness, c.responsiveness) << c.mode;
        EXPECT_FLOAT_EQ(camera.m_fDistance, c.distance) << c.mode;
        EXPECT_FLOAT_EQ(camera.m_fHeight, c.height) << c.mode;
        EXPECT_EQ(camera.m_fCloseUpBlend, 0.0f) << c.mode;
    }
}

// Modes 0, 10, 11 and 12 add to the current offsets, so repeated calls accumulate. Pitch goes from
// 0.10 pi in two steps to 0.12 pi and back to 0.11 pi; yaw goes up to 0.03 pi, then down twice by
// 0.03 pi to -0.03 pi.
TEST(Camera, StepModesTurnAndTilt) {
    CCamera camera;
    camera.SetMode(11);
    camera.SetMode(11);
    EXPECT_FLOAT_EQ(camera.m_fPitchOffset, kPi / 10 + 2 * kPi / 100);
    camera.SetMode(10);
    EXPECT_FLOAT_EQ(camera.m_fPitchOffset, kPi / 10 + kPi / 100);
    camera.SetMode(0);
    EXPECT_FLOAT_EQ(camera.m_fYawOffset, 3 * kPi / 100);
    camera.SetMode(12);
    camera.SetMode(12);
    EXPECT_NEAR(camera.m_fYawOffset, -3 * kPi / 100, 1e-6f);
    EXPECT_FLOAT_EQ(camera.m_fResponsiveness, 2.0f);
    EXPECT_FLOAT_EQ(camera.m_fDistance, 6.0f);

    // Mode 5 raises a pitch above pi/5 only by its own step.
    camera.m_fPitchOffset = 1.0f;
    camera.SetMode(5);
    EXPECT_FLOAT_EQ(camera.m_fPitchOffset, 1.0f + kPi / 100);
}

TEST(Camera, ModesAboveTwelveChangeOnlyModeAndResponsiveness) {
    CCamera camera;
    camera.m_fCloseUpBlend = 0.5f;
    camera.SetMode(13);
    EXPECT_EQ(camera.m_iMode, 13);
    EXPECT_FLOAT_EQ(camera.m_fResponsiveness, 2.0f);
    // Modes 1 to 9 clear this blend; here it has to survive.
    EXPECT_FLOAT_EQ(camera.m_fCloseUpBlend, 0.5f);
    EXPECT_FLOAT_EQ(camera.m_fPitchOffset, kPi / 10);
    EXPECT_FLOAT_EQ(camera.m_fDistance, 6.0f);
}

TEST(Camera, ResetRestoresTheDefaults) {
    CCamera camera;
    camera.SetMode(8);
    camera.m_fCurrentDistance = 3.0f;
    camera.m_bTooClose = 1;
    // Reset leaves the current values away from their goals: pitch pi/5 against pi/10, distance 10
    // against 6. The updates that follow ease from there.
    camera.Reset();
    EXPECT_EQ(camera.m_iMode, 0);
    EXPECT_FLOAT_EQ(camera.m_fPitchOffset, kPi / 10);
    EXPECT_FLOAT_EQ(camera.m_fDistance, 6.0f);
    EXPECT_FLOAT_EQ(camera.m_fHeight, 2.0f);
    EXPECT_FLOAT_EQ(camera.m_fCurrentYaw, 4 * kPi);
    EXPECT_FLOAT_EQ(camera.m_fCurrentPitch, kPi / 5);
    EXPECT_FLOAT_EQ(camera.m_fCurrentDistance, 10.0f);
    EXPECT_FLOAT_EQ(camera.m_fSmoothedHeight, 1.0f);
    EXPECT_EQ(camera.m_bTooClose, 0);
    EXPECT_EQ(camera.m_vPivot, (D3DXVECTOR3{612.0f, 202.0f, 512.0f}));
}

TEST(Camera, OrbitPitchIsKeptWithinItsLimits) {
    CCamera camera;
    // Limits are in radians; 89.5 degrees is about 1.562, just short of straight up, so 2.0 is cut
    // to it. Yaw has no such limits and keeps 5.0 as given.
    camera.SetOrbitPitchLimits(0.0f, 89.5f * kPi / 180.0f);
    camera.SetOrbitPitch(-0.5f);
    EXPECT_EQ(camera.GetOrbitPitch(), 0.0f);
    camera.SetOrbitPitch(2.0f);
    EXPECT_FLOAT_EQ(camera.GetOrbitPitch(), 89.5f * kPi / 180.0f);
    camera.SetOrbitPitch(0.3f);
    EXPECT_FLOAT_EQ(camera.GetOrbitPitch(), 0.3f);
    camera.SetOrbitYaw(5.0f);
    EXPECT_FLOAT_EQ(camera.GetOrbitYaw(), 5.0f);
}

TEST(Camera, FreeOrbitSettlesBehindTheHeading) {
    CCamera camera;
    TestPlayer player;
    D3DXVECTOR3 eye;
    for (int frame = 0; frame < 600; ++frame) {
        camera.Update(&eye, player, 1.0f);
    }
    EXPECT_NEAR(camera.m_fCurrentYaw, 0.0f, 1e-3f);
    EXPECT_NEAR(camera.m_fCurrentPitch, kPi / 10, 1e-3f);
    EXPECT_NEAR(camera.m_fCurrentDistance, 6.0f, 1e-3f);
    EXPECT_GT(camera.m_fSmoothedHeight, 2.0f);
    EXPECT_EQ(camera.m_bTooClose, 0);
    EXPECT_EQ(camera.m_fCloseUpBlend, 0.0f);
    // The eye stands at 0.8 of the distance, 4.8 units from the pivot. At a pitch of 18 degrees
    // that is about 1.48 up and 4.57 out, so it settles near z 104.57.
    const float reach = 0.8f * 6.0f;
    EXPECT_NEAR(camera.m_vPivot.y, 10.0f + camera.m_fSmoothedHeight, 1e-4f);
    EXPECT_NEAR(eye.x, 100.0f, 1e-2f);
    EXPECT_NEAR(eye.y, camera.m_vPivot.y + reach * std::sin(kPi / 10), 1e-2f);
    EXPECT_NEAR(eye.z, 100.0f + reach * std::cos(kPi / 10), 1e-2f);
    // The look target sits at the player's size-scaled head height, one unit along the heading.
    EXPECT_NEAR(camera.m_vTarget.y, 10.0f + 1.8f + 0.1f, 1e-4f);
    EXPECT_NEAR(camera.m_vTarget.z, 101.0f, 1e-4f);
}

TEST(Camera, WallBehindThePlayerKeepsTheEyeBeforeIt) {
    CCamera free;
    CCamera walled;
    TestPlayer player;
    // At heading 0 the orbit carries the eye to a larger z than the player's, so a wall one unit
    // further along z stands in its way.
    Wall wall(player.position.z + 1.0f);
    walled.SetCollision(&wall);
    D3DXVECTOR3 freeEye;
    D3DXVECTOR3 eye;
    for (int frame = 0; frame < 30; ++frame) {
        free.Update(&freeEye, player, 1.0f);
        walled.Update(&eye, player, 1.0f);
        // The first five frames go unchecked, which gives the camera time to pull the eye in.
        if (frame >= 5) {
            EXPECT_LT(eye.z, player.position.z + 1.0f) << frame;
        }
    }
    // The free camera is the control: without the wall the eye is past z 101 by the last frame.
    // The walled camera makes up for its shorter distance with a steeper pitch.
    EXPECT_GT(freeEye.z, player.position.z + 1.0f);
    EXPECT_LT(walled.m_fCurrentDistance, free.m_fCurrentDistance);
    EXPECT_GT(walled.m_fCurrentPitch, free.m_fCurrentPitch);
}

// A room around the player that leaves no space for the orbit.
class Room : public CameraCollision {
public:
    explicit Room(const D3DXVECTOR3& centre) : m_centre(centre) {}
    bool TestLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) override {
        return outside(from) || outside(to);
    }

private:
    bool outside(const D3DXVECTOR3& p) const {
        const D3DXVECTOR3 d = p - m_centre;
        // Free space is an upright cylinder of radius 2 that ends 4 above the centre. Nothing
        // limits it downwards.
        return d.x * d.x + d.z * d.z > 4.0f || d.y > 4.0f;
    }
    D3DXVECTOR3 m_centre;
};

TEST(Camera, NoRoomSnapsCloseAndBlendsIntoFirstPerson) {
    CCamera camera;
    TestPlayer player;
    Room room(player.position);
    camera.SetCollision(&room);
    D3DXVECTOR3 eye;
    camera.Update(&eye, player, 1.0f);
    EXPECT_FLOAT_EQ(camera.m_fCurrentDistance, 2.5f);
    EXPECT_EQ(camera.m_bTooClose, 1);
    // The blend rises by 0.05 a frame at 30 frames a second: 20 frames to first person.
    for (int frame = 1; frame < 19; ++frame) {
        camera.Update(&eye, player, 1.0f);
    }
    EXPECT_LT(camera.m_fCloseUpBlend, 1.0f);
    EXPECT_GT(camera.m_fCloseUpBlend, 0.9f);
    camera.Update(&eye, player, 1.0f);
    EXPECT_NEAR(camera.m_fCloseUpBlend, 1.0f, 1e-5f);
    EXPECT_NEAR(eye.x, camera.m_vTarget.x, 1e-3f);
    EXPECT_NEAR(eye.y, camera.m_vTarget.y, 1e-3f);
    EXPECT_NEAR(eye.z, camera.m_vTarget.z, 1e-3f);

    // With room again the orbit comes back and the blend falls.
    camera.SetCollision(nullptr);
    for (int frame = 0; frame < 200; ++frame) {
        camera.Update(&eye, player, 1.0f);
    }
    EXPECT_EQ(camera.m_bTooClose, 0);
    EXPECT_EQ(camera.m_fCloseUpBlend, 0.0f);
}

TEST(Camera, LowCeilingLowersThePivot) {
    // A ceiling 1.5 above the player: the head-room search settles below it.
    class Ceiling : public CameraCollision {
    public:
        bool TestLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) override {
            // The player stands at y 10, so 11.5 leaves 1.5 of head room. In the open the smoothed
            // height settles above 2.
            return std::fmax(from.y, to.y) > 11.5f;
        }
    } ceiling;
    CCamera camera;
    TestPlayer player;
    camera.SetCollision(&ceiling);
    D3DXVECTOR3 eye;
    for (int frame = 0; frame < 300; ++frame) {
        camera.Update(&eye, player, 1.0f);
    }
    EXPECT_LT(camera.m_fSmoothedHeight, 1.5f);
    EXPECT_GT(camera.m_fSmoothedHeight, 0.5f);
}

TEST(Camera, RunawayHeadingAndEyeAreReset) {
    CCamera camera;
    TestPlayer player;
    // 7.0 is more than a full turn of about 6.283. The heading comes back as 0, not wrapped to
    // 0.717.
    player.heading = 7.0f;
    D3DXVECTOR3 eye;
    camera.Update(&eye, player, 1.0f);
    EXPECT_EQ(player.heading, 0.0f);

    camera.m_fCurrentDistance = 3.0f;
    player.position = {2e6f, 0.0f, 0.0f};
    camera.Update(&eye, player, 1.0f);
    // The eye handed out for this frame is still the distant one. Only the camera's own state goes
    // back to the defaults, which the next update starts from.
    EXPECT_GT(eye.x, 1e6f);
    EXPECT_FLOAT_EQ(camera.m_fCurrentDistance, 10.0f);
    EXPECT_EQ(camera.m_vPivot, (D3DXVECTOR3{612.0f, 202.0f, 512.0f}));
}

} // namespace
