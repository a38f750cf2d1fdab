// Emitter sounds on OpenAL Soft through the loopback device: a start plays the sound where the emitter
// is, looped when asked, and moves follow it only while the item has a 3D buffer.

#include "FxTestEmitter.h"
#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "fx/FxManager.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a one-second wave in a scratch archive, a loopback sound device and an effect
// manager, then checks emitters through the state of their sound buffers. Emitters hold pointers
// to items that belong to the sound manager, so normally the effect manager goes first and the
// sound second. The last two tests rebuild both without 3D sound and take the sound away first.
class FxSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sound->ok());
        WaveParams params;
        params.frames = 22050; // a second
        const std::vector<uint8_t> wave = makeWave(params);
        const std::string path = scratch.file("sounds.dat");
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(path.c_str(), 0));
        ASSERT_GE(writer.Append("mfx\\crackle.wav", wave.data(), static_cast<uint32_t>(wave.size())), 0);
        ASSERT_TRUE(writer.Finish());
        ASSERT_GT(archive.Open(path.c_str()), 0);
        g_pSoundArchive = &archive;
        // These volumes are globals; all are set to 100 so that no earlier value can silence the
        // rendered output.
        for (int& volume : g_aSoundVolumes) {
            volume = 100;
        }
    }
    void TearDown() override {
        // The emitters go while their sound items still exist. The archive pointer is cleared too,
        // because the archive is a member and dies with the fixture.
        manager.reset();
        sound.reset();
        g_pSoundArchive = nullptr;
    }

    FxTestEmitter* emitterWithSound(int looped) {
        // Registering hands the emitter to the manager, so tests do not delete it.
        auto* emitter = new FxTestEmitter(manager.get());
        manager->RegisterEmitter(emitter);
        emitter->SetSoundFromArchive("crackle.wav");
        emitter->m_bSoundLooped = looped;
        emitter->setPosition(1.0f, 0.0f, 2.0f);
        return emitter;
    }

    static DWORD status(CSoundItem* item) {
        DWORD value = 0;
        // An item without a buffer reports 0, neither playing nor looping.
        if (item->m_pSound != nullptr) {
            item->m_pSound->GetStatus(&value);
        }
        return value;
    }

    SoundScratchDir scratch{"fx_sound"};
    CArchiveFile archive;
    std::unique_ptr<LoopbackSound> sound = std::make_unique<LoopbackSound>(true);
    std::unique_ptr<FxManager> manager = std::make_unique<FxManager>();
};

} // namespace

TEST_F(FxSoundTest, StartPlaysTheSoundOnceLoopedWhenAsked) {
    FxTestEmitter* once = emitterWithSound(0);
    FxTestEmitter* looped = emitterWithSound(1);
    ASSERT_NE(once->m_pSound, nullptr);
    once->Start();
    looped->Start();
    // The mask drops other status bits, so that only playing and looping are compared.
    EXPECT_EQ(status(once->m_pSound) & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DSBSTATUS_PLAYING);
    EXPECT_EQ(status(looped->m_pSound) & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING),
              DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_GT(sound->render(2205), 0.0f);
    // Starting again while started plays nothing new.
    const int32_t plays = once->m_pSound->m_iPlayCount;
    once->Start();
    EXPECT_EQ(once->m_pSound->m_iPlayCount, plays);
}

TEST_F(FxSoundTest, MovesFollowTheThreeDBufferWhileThereIsOne) {
    FxTestEmitter* emitter = emitterWithSound(1);
    emitter->Start();
    ASSERT_NE(emitter->m_pSound->m_p3DSound, nullptr);
    emitter->setPosition(4.0f, 5.0f, 6.0f);
    // The new position is committed through the listener before it is read back from the buffer.
    g_SoundManager.m_pListener->CommitDeferredSettings();
    D3DVECTOR at{};
    emitter->m_pSound->m_p3DSound->GetPosition(&at);
    EXPECT_EQ(at.x, 4.0f);
    EXPECT_EQ(at.z, 6.0f);
    // After the idle sweep freed the buffers there is none: the move only changes the emitter.
    emitter->m_pSound->release();
    emitter->setPosition(7.0f, 8.0f, 9.0f);
    EXPECT_EQ(emitter->m_vPosition.x, 7.0f);
}

TEST_F(FxSoundTest, WithoutThreeDSoundItemsHaveNoThreeDBuffer) {
    // The fixture starts with 3D sound, so both are rebuilt in the usual order: effects down first
    // and up last.
    manager.reset();
    sound.reset();
    sound = std::make_unique<LoopbackSound>(false);
    manager = std::make_unique<FxManager>();
    FxTestEmitter* emitter = emitterWithSound(0);
    emitter->Start();
    EXPECT_EQ(emitter->m_pSound->m_p3DSound, nullptr);
    emitter->setPosition(3.0f, 3.0f, 3.0f);
    EXPECT_EQ(emitter->m_vPosition.y, 3.0f);
}

TEST_F(FxSoundTest, EmittersOutlivingTheSoundManagerLeaveItsItemsAlone) {
    FxTestEmitter* emitter = emitterWithSound(1);
    emitter->Start();
    sound.reset(); // deletes every item
    // The emitter's pointer now dangles. It may be looked up among the manager's items but not
    // followed, and moving, stopping, starting and destroying the emitter must all respect that.
    EXPECT_FALSE(g_SoundManager.holdsSound(emitter->m_pSound));
    emitter->setPosition(1.0f, 1.0f, 1.0f);
    emitter->stop();
    emitter->Start();
    manager.reset(); // the destructor neither
}
