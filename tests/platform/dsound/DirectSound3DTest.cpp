/*
 * Plays tones at chosen positions on a loopback device and checks level, left-right balance,
 * deferred settings, voice stealing and parameter checks of 3D sound. The fixture creates a
 * primary buffer and takes the listener from it. Most tests then place a looping tone, change the
 * sound or the listener, and compare levels measured before and after. Using ratios keeps the
 * checks independent of the tone's amplitude. The fixture keeps what placed creates and releases
 * it in TearDown, while the voice-stealing test uses a second, smaller device and cleans up
 * itself.
 */
#include "DSoundTestUtil.h"

#include <gtest/gtest.h>

// The tests live in the helpers' namespace, so the helpers need no qualification.
namespace dstest {

namespace {

// The creation flags of the sound manager's positional sounds, with what it adds for 3D sound.
constexpr DWORD kPositional = DSBCAPS_STATIC | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME |
                              DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_LOCDEFER | DSBCAPS_MUTE3DATMAXDISTANCE;

class DirectSound3D : public ::testing::Test {
protected:
    void SetUp() override {
        // DirectSound hands out a listener only from a primary buffer created with 3D control.
        DSBUFFERDESC desc{
            sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 0, 0, nullptr,
            DS3DALG_DEFAULT};
        ASSERT_EQ(device.ds()->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        listener = query<IDirectSound3DListener>(primary, IID_IDirectSound3DListener);
        ASSERT_NE(listener, nullptr);
    }
    // gtest runs this even after SetUp has failed, hence the null checks. The device is a member
    // and so is destroyed after these releases.
    void TearDown() override {
        for (IDirectSound3DBuffer* b : spatial) {
            b->Release();
        }
        for (IDirectSoundBuffer* b : buffers) {
            b->Release();
        }
        if (listener) {
            listener->Release();
        }
        if (primary) {
            primary->Release();
        }
    }

    // A looping tone placed at (x, y, z) with the sound manager's distances 10 and 20.
    IDirectSound3DBuffer* placed(float x, float y, float z, DWORD flags = kPositional) {
        // One second of sound, 441 whole periods, so the loop point leaves no jump in the measured
        // level.
        IDirectSoundBuffer* buffer = device.toneBuffer(flags, kRate);
        if (!buffer) {
            return nullptr;
        }
        // Stored at once, so that TearDown releases the buffer even when a later expectation
        // fails.
        buffers.push_back(buffer);
        auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
        spatial.push_back(b3d);
        EXPECT_EQ(b3d->SetPosition(x, y, z, DS3D_IMMEDIATE), DS_OK);
        EXPECT_EQ(b3d->SetMinDistance(10.0f, DS3D_IMMEDIATE), DS_OK);
        EXPECT_EQ(b3d->SetMaxDistance(20.0f, DS3D_IMMEDIATE), DS_OK);
        // Starts last, so the first rendered frame already has the final position and distances.
        EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        return b3d;
    }

    // Throws away the first 4000 frames so that any transition from the previous setting stays out
    // of the result. The 8000 measured frames hold 160 whole periods of 50, so the level does not
    // depend on the phase at which measuring starts.
    Levels measure() {
        device.render(4000);
        return levels(device.render(8000));
    }

    LoopbackDevice device;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSound3DListener* listener = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
    std::vector<IDirectSound3DBuffer*> spatial;
};

} // namespace

TEST_F(DirectSound3D, ASoundLeftOfTheListenerIsLouderOnTheLeft) {
    // Five units is inside the minimum distance of 10, so distance does not attenuate the sound
    // and the difference between the channels comes from direction alone.
    IDirectSound3DBuffer* sound = placed(-5.0f, 0.0f, 0.0f);
    ASSERT_NE(sound, nullptr);
    Levels left = measure();
    EXPECT_GT(left.left, 0.05);
    EXPECT_GT(left.left, 2.0 * left.right);

    ASSERT_EQ(sound->SetPosition(5.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    Levels right = measure();
    EXPECT_GT(right.right, 2.0 * right.left);

    // Turned round (facing -z), the same sound on +x is on the listener's left.
    ASSERT_EQ(listener->SetOrientation(0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
    // With front -z and top +y, the listener's right is top x front = (-1, 0, 0), which puts +x on
    // the left.
    Levels turned = measure();
    EXPECT_GT(turned.left, 2.0 * turned.right);
}

TEST_F(DirectSound3D, LevelFollowsTheDistanceLawAndMutesBeyondMax) {
    // The sound stays straight ahead on the z axis, so both channels are alike and checking the
    // left one is enough.
    IDirectSound3DBuffer* sound = placed(0.0f, 0.0f, 10.0f);
    ASSERT_NE(sound, nullptr);
    Levels atMin = measure();
    // Guards the divisions below, as a silent reference would make the ratios meaningless.
    ASSERT_GT(atMin.left, 0.01);

    struct Case {
        float distance;
        double ratio;
    };
    // Ratios to the level at the minimum distance: 15 gives 10 / 15, 20 is the last audible
    // distance with 0.5, and 20.5 is already silent. At 5 the level is no higher than at 10.
    const Case cases[] = {{5.0f, 1.0}, {15.0f, 10.0 / 15.0}, {20.0f, 0.5}, {20.5f, 0.0}, {100.0f, 0.0}};
    for (const Case& c : cases) {
        ASSERT_EQ(sound->SetPosition(0.0f, 0.0f, c.distance, DS3D_IMMEDIATE), DS_OK);
        Levels l = measure();
        EXPECT_NEAR(l.left / atMin.left, c.ratio, 0.02) << "distance " << c.distance;
    }
}

TEST_F(DirectSound3D, WithoutMuteFlagTheLevelStaysAtTheMaxDistanceLevel) {
    IDirectSound3DBuffer* sound = placed(0.0f, 0.0f, 10.0f, kPositional & ~DSBCAPS_MUTE3DATMAXDISTANCE);
    ASSERT_NE(sound, nullptr);
    Levels atMin = measure();
    // Distance 80 counts as the maximum of 20, so the level stays at 10 / 20 = 0.5 of the
    // reference.
    ASSERT_EQ(sound->SetPosition(0.0f, 0.0f, 80.0f, DS3D_IMMEDIATE), DS_OK);
    Levels far = measure();
    EXPECT_NEAR(far.left / atMin.left, 0.5, 0.02);
}

TEST_F(DirectSound3D, DeferredSettingsWaitForTheCommit) {
    IDirectSound3DBuffer* sound = placed(0.0f, 0.0f, 5.0f);
    ASSERT_NE(sound, nullptr);
    Levels before = measure();
    ASSERT_GT(before.left, 0.01);
    // Once applied, 50 is beyond the maximum of 20 and mutes the sound, so an early application
    // would show up clearly in the level.
    ASSERT_EQ(sound->SetPosition(0.0f, 0.0f, 50.0f, DS3D_DEFERRED), DS_OK);
    D3DVECTOR applied{};
    ASSERT_EQ(sound->GetPosition(&applied), DS_OK);
    // GetPosition reports the position in effect, not the pending one.
    EXPECT_FLOAT_EQ(applied.z, 5.0f);
    Levels pending = measure();
    EXPECT_NEAR(pending.left / before.left, 1.0, 0.02);
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    ASSERT_EQ(sound->GetPosition(&applied), DS_OK);
    EXPECT_FLOAT_EQ(applied.z, 50.0f);
    EXPECT_LT(measure().left, 1e-6);

    // The listener moves deferred too: stepping next to the sound brings it back.
    ASSERT_EQ(listener->SetPosition(0.0f, 0.0f, 45.0f, DS3D_DEFERRED), DS_OK);
    // Until the commit the listener is still at the origin, 50 units away. Afterwards the distance
    // is 50 - 45 = 5, as at the start, so the first level must return.
    EXPECT_LT(measure().left, 1e-6);
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    Levels near = measure();
    EXPECT_NEAR(near.left / before.left, 1.0, 0.02);
}

TEST_F(DirectSound3D, HeadRelativeAndDisabledModes) {
    // Puts the listener far beyond the sound's maximum distance, so only a mode that disregards
    // the listener's position makes the sound audible.
    ASSERT_EQ(listener->SetPosition(500.0f, 0.0f, 500.0f, DS3D_IMMEDIATE), DS_OK);
    IDirectSound3DBuffer* sound = placed(-5.0f, 0.0f, 0.0f);
    ASSERT_NE(sound, nullptr);
    EXPECT_LT(measure().left, 1e-6) << "far from the moved listener";
    // The position now counts from the listener: 5 units to the left and within the minimum
    // distance.
    ASSERT_EQ(sound->SetMode(DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE), DS_OK);
    Levels relative = measure();
    EXPECT_GT(relative.left, 2.0 * relative.right);
    // Disabled mode drops both direction and distance, so the channels must agree to within 5
    // percent.
    ASSERT_EQ(sound->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
    Levels disabled = measure();
    EXPECT_NEAR(disabled.left, disabled.right, disabled.left * 0.05);
    // The valid modes are normal, head relative and disabled, so 7 is refused.
    EXPECT_EQ(sound->SetMode(7, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
}

TEST_F(DirectSound3D, TerminateByDistanceStealsOnlyASoundBeyondItsMaxDistance) {
    // Two voices, which the two looping sounds below fill, so a third sound can start only by
    // taking one over.
    LoopbackDevice small(2);
    // Releasing the 3D interface leaves the buffer and its settings in place. The caller owns the
    // returned buffer, which is not in the fixture's lists.
    auto makePlaying = [&](float z) {
        IDirectSoundBuffer* buffer = small.toneBuffer(kPositional, kRate);
        auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
        b3d->SetMaxDistance(20.0f, DS3D_IMMEDIATE);
        b3d->SetPosition(0.0f, 0.0f, z, DS3D_IMMEDIATE);
        EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING | DSBPLAY_TERMINATEBY_DISTANCE), DS_OK);
        b3d->Release();
        return buffer;
    };
    IDirectSoundBuffer* nearOne = makePlaying(5.0f);
    IDirectSoundBuffer* farOne = makePlaying(15.0f);
    // Can be created while both voices are busy, because DSBCAPS_LOCDEFER puts off claiming one
    // until Play.
    IDirectSoundBuffer* next = small.toneBuffer(kPositional, kRate);
    EXPECT_EQ(next->Play(0, 0, DSBPLAY_TERMINATEBY_DISTANCE), DSERR_ALLOCATED) << "both are within range";

    auto* far3d = query<IDirectSound3DBuffer>(farOne, IID_IDirectSound3DBuffer);
    // Moves one sound from 15 to 30, past its maximum of 20, which makes it the one that may be
    // stolen.
    ASSERT_EQ(far3d->SetPosition(0.0f, 0.0f, 30.0f, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(next->Play(0, 0, DSBPLAY_TERMINATEBY_DISTANCE), DS_OK);
    // Compares the whole status, so the stolen buffer must not report itself as playing any more.
    EXPECT_EQ(status(farOne), DSBSTATUS_TERMINATED);
    EXPECT_NE(status(nearOne) & DSBSTATUS_PLAYING, 0u);
    // All references go before the smaller device is destroyed at the end of the test.
    far3d->Release();
    nearOne->Release();
    farOne->Release();
    next->Release();
}

TEST_F(DirectSound3D, ParametersHaveDirectSoundDefaultsAndRefuseNonsense) {
    IDirectSoundBuffer* buffer = device.toneBuffer(kPositional, 1000);
    ASSERT_NE(buffer, nullptr);
    buffers.push_back(buffer);
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    spatial.push_back(b3d);
    DS3DBUFFER p{};
    // DirectSound structures carry their own size, which must be filled in before the call.
    p.dwSize = sizeof(p);
    // The structure must keep the layout of the DirectSound API: 4 + 24 + 8 + 12 + 4 + 8 + 4 = 64
    // bytes.
    ASSERT_EQ(sizeof(DS3DBUFFER), 64u);
    ASSERT_EQ(b3d->GetAllParameters(&p), DS_OK);
    EXPECT_FLOAT_EQ(p.flMinDistance, DS3D_DEFAULTMINDISTANCE);
    EXPECT_FLOAT_EQ(p.flMaxDistance, DS3D_DEFAULTMAXDISTANCE);
    EXPECT_EQ(p.dwMode, DS3DMODE_NORMAL);
    EXPECT_EQ(p.dwInsideConeAngle, 360u);

    // Invalid values are refused by the call itself, even when deferred, rather than at the
    // commit.
    EXPECT_EQ(b3d->SetMinDistance(0.0f, DS3D_DEFERRED), DSERR_INVALIDPARAM);
    EXPECT_EQ(b3d->SetMaxDistance(-1.0f, DS3D_DEFERRED), DSERR_INVALIDPARAM);
    EXPECT_EQ(b3d->SetPosition(NAN, 0.0f, 0.0f, DS3D_DEFERRED), DSERR_INVALIDPARAM);
    // The last argument must be DS3D_IMMEDIATE or DS3D_DEFERRED, and 5 is neither.
    EXPECT_EQ(b3d->SetPosition(1.0f, 2.0f, 3.0f, 5), DSERR_INVALIDPARAM);
    EXPECT_EQ(listener->SetOrientation(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, DS3D_DEFERRED), DSERR_INVALIDPARAM)
        << "a zero front vector is no orientation";
    // The rolloff factor ranges from 0 to 10, so 11 lies just outside.
    EXPECT_EQ(listener->SetRolloffFactor(11.0f, DS3D_DEFERRED), DSERR_INVALIDPARAM);
    EXPECT_EQ(listener->SetDistanceFactor(0.0f, DS3D_DEFERRED), DSERR_INVALIDPARAM);
    // The one accepted change in this group. It reads back as 1 before the commit and as 2 after
    // it.
    EXPECT_EQ(listener->SetDopplerFactor(2.0f, DS3D_DEFERRED), DS_OK);

    DS3DLISTENER l{};
    l.dwSize = sizeof(l);
    ASSERT_EQ(listener->GetAllParameters(&l), DS_OK);
    EXPECT_FLOAT_EQ(l.flDopplerFactor, 1.0f) << "deferred until the commit";
    // The refused zero front vector must have left the default orientation, facing +z with +y up.
    EXPECT_FLOAT_EQ(l.vOrientFront.z, 1.0f);
    EXPECT_FLOAT_EQ(l.vOrientTop.y, 1.0f);
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    ASSERT_EQ(listener->GetAllParameters(&l), DS_OK);
    EXPECT_FLOAT_EQ(l.flDopplerFactor, 2.0f);
}

} // namespace dstest
