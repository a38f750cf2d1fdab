// Compound-effect sounds on OpenAL Soft through the loopback device: loading, playing once and looped,
// stopping, the places a new start reuses or replaces, and loaded sounds following the creature.

#include "FxFakeViews.h"
#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "fx/CfxEffect.h"
#include "fx/FxManager.h"
#include "platform/sys/SysClock.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// Sets hasText only when a text is passed, so a command without text differs from one with an
// empty text.
CfxCommand command(int32_t id, int32_t i = 0, const char* text = nullptr) {
    CfxCommand c;
    c.id = id;
    c.i[0] = i;
    if (text != nullptr) {
        c.text = text;
        c.hasText = true;
    }
    return c;
}

// The command ids as they stand in the records. The script tests pass the same numbers for Wait,
// PlaySnd and StopSnd.
constexpr int32_t kWait = 2;
constexpr int32_t kLoadSnd = 36;
constexpr int32_t kPlaySnd = 37;
constexpr int32_t kPlaySndL = 38;
constexpr int32_t kStopSnd = 39;

class CfxSoundTest : public ::testing::Test {
protected:
    // Builds an archive with one wave under three names. The names are those the LoadSnd commands
    // use, so the effect finds its sounds through the global archive pointer.
    void SetUp() override {
        ASSERT_TRUE(sound->ok());
        WaveParams params;
        params.frames = 22050;
        const std::vector<uint8_t> wave = makeWave(params);
        const std::string path = scratch.file("sounds.dat");
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(path.c_str(), 0));
        for (const char* name : {"mfx\\chime.wav", "mfx\\hiss.wav", "mfx\\gong.wav"}) {
            ASSERT_GE(writer.Append(name, wave.data(), static_cast<uint32_t>(wave.size())), 0);
        }
        ASSERT_TRUE(writer.Finish());
        ASSERT_GT(archive.Open(path.c_str()), 0);
        g_pSoundArchive = &archive;
        // The volumes are globals, so they are set here and the loudness checked after rendering
        // does not depend on an earlier test.
        for (int& volume : g_aSoundVolumes) {
            volume = 100;
        }
        clock.advance(1000);
    }
    // The effect goes first because it holds items that belong to the sound manager. Resetting a
    // pointer that a test has already emptied does nothing.
    void TearDown() override {
        effect.reset();
        manager.reset();
        sound.reset();
        g_pSoundArchive = nullptr;
    }

    // Appends the end mark, so callers pass only the commands themselves. The effect from an
    // earlier call is destroyed.
    void script(std::vector<CfxCommand> commands) {
        effect = std::make_unique<CfxEffect>(manager.get());
        commands.push_back(command(CFX_END_MARK));
        effect->m_Commands = std::move(commands);
    }

    // Keeps only the playing and looping bits. A missing item or buffer gives 0, the same as a
    // stopped sound, so a test has to check for null separately where the difference matters.
    static DWORD status(CSoundItem* item) {
        DWORD value = 0;
        if (item != nullptr && item->m_pSound != nullptr) {
            item->m_pSound->GetStatus(&value);
        }
        return value & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    }

    ManualClock clock;
    SoundScratchDir scratch{"cfx_sound"};
    CArchiveFile archive;
    std::unique_ptr<LoopbackSound> sound = std::make_unique<LoopbackSound>(true);
    std::unique_ptr<FxManager> manager = std::make_unique<FxManager>();
    std::unique_ptr<CfxEffect> effect;
};

} // namespace

TEST_F(CfxSoundTest, LoadPlayLoopAndStop) {
    // Each LoadSnd fills the next free place: chime gets 0 and hiss 1. The play and stop commands
    // name these places. The long wait at the end keeps the effect running, so hiss can only fall
    // silent through StopSnd.
    script({command(kLoadSnd, 0, "mfx\\chime.wav"), command(kLoadSnd, 0, "mfx\\hiss.wav"),
            command(kPlaySnd, 0), command(kPlaySndL, 1), command(kWait, 100), command(kStopSnd, 1),
            command(kWait, 100000)});
    effect->Start(0, nullptr, 0, nullptr, 0);
    // One update runs all commands up to the first Wait, so both sounds are loaded and playing at
    // once.
    effect->Update(0);
    EXPECT_EQ(effect->m_iSoundCount, 2);
    ASSERT_NE(effect->m_apSounds[0], nullptr);
    EXPECT_EQ(effect->m_apSounds[0]->m_iVolumeCategory, SOUND_CATEGORY_EFFECTS);
    EXPECT_EQ(status(effect->m_apSounds[0]), DSBSTATUS_PLAYING);
    EXPECT_EQ(status(effect->m_apSounds[1]), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_GT(sound->render(2205), 0.0f);
    // Ends the first wait exactly; the next update runs StopSnd.
    clock.advance(100);
    effect->Update(0);
    EXPECT_EQ(status(effect->m_apSounds[1]), 0u);
}

TEST_F(CfxSoundTest, ASecondStartReusesItsSoundsAndANewTextReplacesOne) {
    script({command(kLoadSnd, 0, "mfx\\chime.wav"), command(kLoadSnd, 0, "mfx\\hiss.wav"),
            command(kWait, 100000)});
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    const std::array<CSoundItem*, 2> first = {effect->m_apSounds[0], effect->m_apSounds[1]};
    // Starting again without Clear runs both LoadSnd commands a second time. Each finds its own
    // name already in its place and keeps the item, so the count stays 2 and does not grow to 4.
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    EXPECT_EQ(effect->m_apSounds[0], first[0]);
    EXPECT_EQ(effect->m_apSounds[1], first[1]);
    EXPECT_EQ(effect->m_iSoundCount, 2);
    // The script now loads another sound first: it takes the first place, the old item leaves.
    effect->m_Commands[0].text = "mfx\\gong.wav";
    effect->Start(0, nullptr, 0, nullptr, 0);
    // Place 0 holds chime but the command now asks for gong, so the item is replaced. Place 1
    // still matches hiss and keeps its item.
    effect->Update(0);
    ASSERT_NE(effect->m_apSounds[0], nullptr);
    EXPECT_EQ(effect->m_apSounds[0]->m_sSource, "mfx\\gong.wav");
    EXPECT_EQ(effect->m_asSoundNames[0], "mfx\\gong.wav");
    EXPECT_EQ(g_SoundManager.findInArchiveByName("mfx\\chime.wav"), nullptr) << "the old item left";
    EXPECT_EQ(effect->m_apSounds[1], first[1]);
    // Clearing removes them all.
    effect->Clear();
    EXPECT_EQ(g_SoundManager.findInArchiveByName("mfx\\hiss.wav"), nullptr);
    EXPECT_EQ(effect->m_apSounds[1], nullptr);
}

TEST_F(CfxSoundTest, LoadedSoundsFollowTheCreature) {
    script({command(kLoadSnd, 0, "mfx\\chime.wav"), command(kPlaySndL, 0), command(kWait, 100000)});
    FakeCreature creature;
    effect->m_pCreature = &creature;
    D3DXMatrixTranslation(&effect->m_mWorld, 4.0f, 5.0f, 6.0f);
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    CSoundItem* item = effect->m_apSounds[0];
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->m_p3DSound, nullptr);
    // The matrix is moved without a new Start, so it is Update that carries the new place to the
    // sound.
    D3DXMatrixTranslation(&effect->m_mWorld, 7.0f, 8.0f, 9.0f);
    effect->Update(0);
    // Deferred 3D settings take effect at the listener's commit, so it has to come before the
    // position is read.
    g_SoundManager.m_pListener->CommitDeferredSettings();
    D3DVECTOR at{};
    item->m_p3DSound->GetPosition(&at);
    EXPECT_EQ(at.x, 7.0f);
    EXPECT_EQ(at.y, 8.0f);
    EXPECT_EQ(at.z, 9.0f);
    // Once the sound manager has gone, the effect leaves the items alone.
    sound.reset();
    effect->Update(0);
    // The effect still holds the pointer to an item of the manager that is gone. Neither the
    // update before nor the destructor here may follow it.
    effect.reset();
}
