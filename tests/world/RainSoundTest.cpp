// The rain loops of the atmospherics on the sound manager (a loopback device): the rain table, the
// same level twice, the stop of the log-in screens and the hand-back before the manager closes.
#include "tests/sound/SoundTestSupport.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "world/Atmospherics.h"

#include <gtest/gtest.h>

namespace {

// The three loops in a sound archive of their own.
class RainSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sound.ok());
        const std::string path = scratch.file("sounds.dat");
        {
            // The writer gets its own block so that it is finished and destroyed before the same
            // path is opened for reading below.
            CArchiveFile writer;
            ASSERT_TRUE(writer.Create(path.c_str(), 0));
            WaveParams params;
            params.frames = 22050;
            const std::vector<uint8_t> wave = makeWave(params);
            for (const char* entry : Atmospherics::kRainEntries) {
                ASSERT_GE(writer.Append(entry, wave.data(), static_cast<uint32_t>(wave.size())), 0);
            }
            ASSERT_TRUE(writer.Finish());
        }
        ASSERT_EQ(archive.Open(path.c_str()), 3);
        // The global is set before the loops are created and cleared only after TearDown has
        // released them, so it points at this fixture's archive for as long as the loops exist.
        g_pSoundArchive = &archive;
        atm.CreateRainSounds();
        for (CSoundItem* item : atm.rain) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->m_iVolumeCategory, 1);
        }
    }
    void TearDown() override {
        atm.ReleaseRainSounds();
        g_pSoundArchive = nullptr;
    }

    // Asks the sound buffer itself and not the rainPlaying flag, so expectLoops can hold the two
    // against each other. An item without a buffer counts as stopped.
    bool playing(int loop) const {
        DWORD status = 0;
        CSoundItem* item = atm.rain[loop];
        return item->m_pSound && SUCCEEDED(item->m_pSound->GetStatus(&status)) &&
               (status & DSBSTATUS_PLAYING);
    }

    // The volume of each loop, or -1 when it is stopped.
    void expectLoops(int huge, int small, int verySmall) const {
        // Zero and -1 differ: at level 130 the small loop must still be playing, at volume 0,
        // while at 131 it must be stopped. The volume of a stopped loop is not checked.
        const int want[RAIN_LOOPS] = {huge, small, verySmall};
        for (int loop = 0; loop < RAIN_LOOPS; ++loop) {
            EXPECT_EQ(atm.rainPlaying[loop] != 0, want[loop] >= 0) << loop;
            EXPECT_EQ(playing(loop), want[loop] >= 0) << loop;
            if (want[loop] >= 0) {
                EXPECT_EQ(atm.rain[loop]->getVolume(), want[loop]) << loop;
            }
        }
    }

    SoundScratchDir scratch{"world_rain"};
    LoopbackSound sound;
    CArchiveFile archive;
    Atmospherics atm;
};

TEST_F(RainSoundTest, TheRainTableSetsTheLoopsAndLogsEachChange) {
    struct Case {
        int level, huge, small, verySmall;
        const char* line;
    };
    // The rows run in order on one object with no reset, so each also tests the change from the
    // row before. Going from 131 to 70 must stop the huge loop and start the small one; going from
    // 30 to 5 only halves the volume of the very small one.
    const Case cases[] = {
        {125, 50, 50, -1, "50 of huge, 50 of small !\n"},
        {130, 100, 0, -1, "100 of huge, 0 of small !\n"},
        {131, 100, -1, -1, "full huge !\n"},
        {70, -1, 100, -1, "full small !\n"},
        {55, -1, 50, 50, "50 of small, 50 of very small !\n"},
        {30, -1, -1, 100, "full very small !\n"},
        {5, -1, -1, 50, "50 of very small !\n"},
        {0, -1, -1, -1, nullptr},
        {-3, -1, -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        CapturedLog log;
        atm.SetRainLevel(c.level);
        expectLoops(c.huge, c.small, c.verySmall);
        EXPECT_EQ(atm.rainOn, c.level > 0 ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.level << log.text();
        }
    }
}

TEST_F(RainSoundTest, TheSameLevelChangesNothingUntilTheRainWasStopped) {
    atm.SetRainLevel(70);
    // Stopping the buffer directly leaves the remembered level at 70. The repeated call must then
    // return without restarting the loop, which shows that it compares levels and not buffer
    // states.
    atm.rain[RAIN_SMALL]->m_pSound->Stop();
    atm.SetRainLevel(70);
    EXPECT_FALSE(playing(RAIN_SMALL)); // untouched
    atm.StopRainSounds();
    EXPECT_EQ(atm.lastRainLevel, -1);
    EXPECT_EQ(atm.rainPlaying[RAIN_SMALL], 0);
    // Starts at 1 so that the 0 below must come from the call, which proves that the stop also
    // rewound the loop.
    DWORD position = 1;
    atm.rain[RAIN_SMALL]->m_pSound->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, 0u);
    atm.SetRainLevel(70);
    expectLoops(-1, 100, -1);
}

TEST_F(RainSoundTest, ReleasingBeforeTheManagerClosesHandsTheLoopsBack) {
    atm.SetRainLevel(140);
    // The pointer is kept because the release nulls the array; afterwards it serves only as a key
    // for the lookup.
    CSoundItem* huge = atm.rain[RAIN_HUGE];
    atm.ReleaseRainSounds();
    EXPECT_FALSE(g_SoundManager.holdsSound(huge));
    for (CSoundItem* item : atm.rain) {
        EXPECT_EQ(item, nullptr);
    }
    // A second release and a rain change do nothing more.
    atm.ReleaseRainSounds();
    atm.SetRainLevel(20);
}

} // namespace
