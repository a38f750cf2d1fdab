#include "engine/ArchiveFile.h"
#include "platform/sys/SysEvent.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "sound/SoundItemOwner.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr DWORD kPositional = 0x192;
constexpr DWORD kFlat = 0x82;

class SoundManager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sound.ok());
        WaveParams params; // 0.1 s of mono 16-bit sine
        scratch.write("beep.wav", makeWave(params));
        WaveParams longSpec;
        longSpec.frames = 22050 * 2;
        scratch.write("long.wav", makeWave(longSpec));
        for (int i = 0; i < 4; ++i) {
            g_aSoundVolumes[i] = 100;
        }
    }

    CSoundItem* beep(DWORD flags = kPositional) {
        return g_SoundManager.addSoundFile(scratch.file("beep.wav").c_str(), 0, flags, DS3DALG_DEFAULT);
    }
    CSoundItem* longSound(DWORD flags = kPositional) {
        return g_SoundManager.addSoundFile(scratch.file("long.wav").c_str(), 0, flags, DS3DALG_DEFAULT);
    }
    // Plays everything to its end (0.1 s sounds) and lets one timer tick close the records.
    void finishAndTick() {
        sound.render(22050 / 5);
        g_SoundManager.onTimer(SOUND_TIMER_ID);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            g_SoundManager.onTimer(SOUND_TIMER_ID);
        }
    }
    uint32_t pending() const { return g_SoundManager.m_PendingEvents.Count(); }

    SoundScratchDir scratch{"sound_manager"};
    LoopbackSound sound;
};

LONG volumeOf(CSoundItem* item) {
    LONG volume = 1;
    item->m_pSound->GetVolume(&volume);
    return volume;
}

} // namespace

TEST_F(SoundManager, InitSetsUpThePrimaryBufferAndListener) {
    EXPECT_NE(g_SoundManager.m_pDirectSound, nullptr);
    EXPECT_NE(g_SoundManager.m_pPrimaryBuffer, nullptr);
    EXPECT_NE(g_SoundManager.m_pListener, nullptr);
    WAVEFORMATEX format{};
    ASSERT_EQ(g_SoundManager.m_pPrimaryBuffer->GetFormat(&format, sizeof format, nullptr), DS_OK);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(g_SoundManager.m_iSavedPrimaryVolume, 100);
}

TEST_F(SoundManager, SoundsPlayAudiblyFromFilesAndArchives) {
    CSoundItem* file = beep(kFlat);
    ASSERT_TRUE(file->play());
    EXPECT_GT(sound.render(1000), 0.1f);

    CArchiveFile writer;
    std::string path = scratch.file("sounds.dat");
    ASSERT_TRUE(writer.Create(path.c_str(), 0));
    std::vector<uint8_t> wave = makeWave(WaveParams{});
    ASSERT_EQ(writer.Append("mfx\\beep.wav", wave.data(), static_cast<uint32_t>(wave.size())), 0);
    ASSERT_TRUE(writer.Finish());
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(path.c_str()), 1);

    sound.render(4410);
    CSoundItem* byName =
        g_SoundManager.addSoundArchive(&archive, "MFX\\BEEP.WAV", 0, kPositional, DS3DALG_DEFAULT);
    ASSERT_TRUE(byName->play3D(D3DVECTOR{1.0f, 0.0f, 0.0f}, 100, nullptr));
    g_SoundManager.m_pListener->CommitDeferredSettings();
    EXPECT_GT(sound.render(1000), 0.01f);

    CSoundItem* byIndex = g_SoundManager.addSoundArchiveIndex(&archive, 0, 0, kFlat, DS3DALG_DEFAULT);
    EXPECT_TRUE(byIndex->play());
    EXPECT_EQ(g_SoundManager.findInArchive(0), byIndex);
    EXPECT_EQ(g_SoundManager.findInArchiveByName("mfx\\beep.wav"), byName);

    // An index outside the archive is refused with a log line; the item stays unloaded.
    CapturedLog log;
    CSoundItem* outside = g_SoundManager.addSoundArchiveIndex(&archive, 1, 0, kFlat, DS3DALG_DEFAULT);
    EXPECT_FALSE(outside->play());
    EXPECT_EQ(outside->m_pSound, nullptr);
    EXPECT_TRUE(log.contains("Cannot create sound: Archive ID number ! !\n"));
    EXPECT_TRUE(log.contains("outside the sound archive"));
    CSoundItem* negative = g_SoundManager.addSoundArchiveIndex(&archive, -1, 0, kFlat, DS3DALG_DEFAULT);
    EXPECT_FALSE(negative->play());
    CSoundItem* missing = g_SoundManager.addSoundFile("no such file.wav", 0, kFlat, DS3DALG_DEFAULT);
    EXPECT_FALSE(missing->play());
    EXPECT_TRUE(log.contains("Cannot create sound: no such file.wav !\n"));
    g_SoundManager.removeAll();
}

TEST_F(SoundManager, ThreeDControlIsDroppedWithThreeDSoundOff) {
    g_b3DSound = false;
    CSoundItem* item = beep();
    EXPECT_EQ(item->m_dwCreationFlags, kPositional & ~DSBCAPS_CTRL3D);
    // Positional sounds play anywhere: without 3D sound the listener never moves.
    EXPECT_TRUE(item->play3D(D3DVECTOR{500.0f, 0.0f, 0.0f}, 100, nullptr));
    EXPECT_NE(item->m_pSound, nullptr);
    EXPECT_EQ(item->m_p3DSound, nullptr);
    EXPECT_EQ(item->m_iPlayCount, 1);
}

TEST_F(SoundManager, PositionalSoundsBeyondTwentyUnitsAreSkipped) {
    CSoundItem* item = beep();
    g_vListenerPosition = D3DVECTOR{5.0f, 0.0f, 0.0f};
    EXPECT_TRUE(item->play3D(D3DVECTOR{25.01f, 0.0f, 0.0f}, 100, nullptr));
    EXPECT_EQ(item->m_pSound, nullptr);
    EXPECT_EQ(item->m_iPlayCount, 0);
    EXPECT_EQ(pending(), 0u);
    EXPECT_TRUE(item->play3D(D3DVECTOR{25.0f, 0.0f, 0.0f}, 100, nullptr));
    EXPECT_NE(item->m_pSound, nullptr);
    EXPECT_EQ(item->m_iPlayCount, 1);
    EXPECT_EQ(pending(), 1u);
    D3DVECTOR position{};
    item->m_p3DSound->GetPosition(&position);
    g_SoundManager.m_pListener->CommitDeferredSettings();
    item->m_p3DSound->GetPosition(&position);
    EXPECT_EQ(position.x, 25.0f);
    float minDistance = 0.0f, maxDistance = 0.0f;
    item->m_p3DSound->GetMinDistance(&minDistance);
    item->m_p3DSound->GetMaxDistance(&maxDistance);
    EXPECT_EQ(minDistance, 10.0f);
    EXPECT_EQ(maxDistance, 20.0f);
}

TEST_F(SoundManager, TimerClosesEndedInstancesOnlyForItsOwnId) {
    CSoundItem* item = beep();
    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, nullptr));
    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, nullptr)); // duplicate
    EXPECT_EQ(pending(), 2u);
    sound.render(22050 / 5);
    g_SoundManager.onTimer(1);
    EXPECT_EQ(pending(), 2u);
    EXPECT_EQ(g_iSoundTimerTicks, 0);
    g_SoundManager.onTimer(SOUND_TIMER_ID);
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(g_iSoundTimerTicks, 1);
}

// An instance on the item's own buffer leaves that buffer's stop notification with its event; once
// the record is closed the buffer must not keep the closed event, or a later plain play of the item
// signals a dead (or reused) handle when it stops.
TEST_F(SoundManager, AClosedInstanceLeavesNoStopEventOnItsBuffer) {
    CSoundItem* item = beep();
    const int stale = sysEventStaleSignals();
    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, nullptr));
    ASSERT_FALSE(g_SoundManager.m_PendingEvents[0]->duplicate);
    finishAndTick();
    EXPECT_EQ(pending(), 0u);
    ASSERT_TRUE(item->play());
    sound.render(22050 / 5);
    EXPECT_EQ(sysEventStaleSignals(), stale) << "replayed after the close";

    // Replayed plainly after the instance ended but before the timer closed it.
    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, nullptr));
    sound.render(22050 / 5);
    ASSERT_TRUE(item->play());
    g_SoundManager.onTimer(SOUND_TIMER_ID);
    EXPECT_EQ(pending(), 0u);
    sound.render(22050 / 5);
    EXPECT_EQ(sysEventStaleSignals(), stale) << "replayed before the close";

    // A plain play while an instance waits unsignalled (its play failed, say): the record still ends
    // once the buffer is quiet.
    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, nullptr));
    item->m_pSound->Stop();
    HANDLE waiting = g_SoundManager.m_PendingEvents[0]->event;
    ASSERT_EQ(WaitForSingleObject(waiting, 0), WAIT_OBJECT_0); // taken: as if never signalled
    ASSERT_TRUE(item->play());
    g_SoundManager.onTimer(SOUND_TIMER_ID);
    EXPECT_EQ(pending(), 1u) << "kept while the buffer plays";
    finishAndTick();
    EXPECT_EQ(pending(), 0u);

    // Positional replays keep closing by their own notification.
    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, nullptr));
    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, nullptr));
    EXPECT_EQ(pending(), 2u);
    finishAndTick();
    EXPECT_EQ(pending(), 0u);
    ASSERT_TRUE(item->play());
    sound.render(22050 / 5);
    EXPECT_EQ(sysEventStaleSignals(), stale);
}

TEST_F(SoundManager, RecordsWithoutEventDoNotHoldUpTheOnesAfterThem) {
    CSoundItem* stopped = beep();
    ASSERT_TRUE(stopped->play());
    stopped->m_pSound->Stop();
    // A record whose event could not be made: it can never be signalled.
    g_SoundManager.addPendingEvent(new EVENT_BUFFER{stopped->m_pSound, stopped->m_p3DSound,
                                                    stopped->m_pNotify, nullptr, false, nullptr, stopped});
    CSoundItem* later = beep();
    ASSERT_TRUE(later->play3D(D3DVECTOR{}, 100, nullptr));
    CSoundItem* looping = longSound();
    ASSERT_TRUE(looping->play3DLooped(D3DVECTOR{}, 100, nullptr));
    EXPECT_EQ(pending(), 3u);
    finishAndTick();
    // The record without event is closed (its buffer stopped), the ended one after it too; the loop stays.
    ASSERT_EQ(pending(), 1u);
    EXPECT_EQ(g_SoundManager.m_PendingEvents[0]->item, looping);
    looping->m_pSound->Stop();
    g_SoundManager.onTimer(SOUND_TIMER_ID);
    EXPECT_EQ(pending(), 0u);
}

TEST_F(SoundManager, SweepOnEverySixteenthTickFreesOnlyIdleBuffers) {
    CSoundItem* played = beep(kFlat);
    CSoundItem* playing = longSound(kFlat);
    CSoundItem* never = beep(kFlat);
    ASSERT_TRUE(played->play());
    ASSERT_TRUE(played->play());
    ASSERT_TRUE(playing->playLooped());
    sound.render(22050 / 5);

    ticks(15);
    EXPECT_EQ(g_iSoundTimerTicks, 15);
    EXPECT_NE(played->m_pSound, nullptr);
    ticks(1); // first sweep: played since the last sweep, so kept, count reset
    EXPECT_EQ(g_iSoundTimerTicks, 0);
    EXPECT_NE(played->m_pSound, nullptr);
    EXPECT_EQ(played->m_iPlayCount, 0);
    EXPECT_NE(playing->m_pSound, nullptr);
    EXPECT_EQ(playing->m_iPlayCount, 1);
    EXPECT_EQ(never->m_pSound, nullptr);

    ticks(16); // second sweep: not played since, stopped: freed; the loop keeps its buffer and count
    EXPECT_EQ(played->m_pSound, nullptr);
    EXPECT_NE(playing->m_pSound, nullptr);
    EXPECT_EQ(playing->m_iPlayCount, 1);
    EXPECT_EQ(g_SoundManager.m_Sounds.Count(), 3u);

    // A freed sound loads again on its next play.
    EXPECT_TRUE(played->play());
    EXPECT_NE(played->m_pSound, nullptr);
    EXPECT_EQ(g_SoundManager.releaseIdle(5), 0); // it plays
    sound.render(22050 / 5);
    playing->m_pSound->Stop();
    EXPECT_EQ(g_SoundManager.releaseIdle(5), 2);
}

TEST_F(SoundManager, CategoryVolumes) {
    g_aSoundVolumes[0] = 50;
    CSoundItem* sounds = beep(kFlat);
    ASSERT_TRUE(sounds->play());
    EXPECT_EQ(volumeOf(sounds), -5000);
    struct {
        int level;
        LONG attenuation;
    } soundCases[] = {{0, -4000}, {100, 0}, {1, -3959}, {50, -2000}};
    for (auto c : soundCases) {
        sounds->setVolume(c.level);
        EXPECT_EQ(volumeOf(sounds), c.attenuation) << c.level;
        EXPECT_EQ(g_aSoundVolumes[0], c.level);
        EXPECT_EQ(sounds->getVolume(), c.attenuation);
    }

    CSoundItem* effects = beep(kFlat);
    effects->m_iVolumeCategory = SOUND_CATEGORY_EFFECTS;
    effects->m_iLevel = 30;
    g_aSoundVolumes[3] = 50;
    ASSERT_TRUE(effects->play());
    EXPECT_EQ(volumeOf(effects), 0); // full volume whatever the level
    struct {
        int fxVolume;
        int level;
        LONG attenuation;
    } effectCases[] = {{50, 100, -3500}, {100, 0, 0}, {100, 100, 0}, {0, 0, -5250}, {0, 100, -7000}};
    for (auto c : effectCases) {
        g_aSoundVolumes[3] = c.fxVolume;
        effects->setVolume(c.level);
        EXPECT_EQ(volumeOf(effects), c.attenuation) << c.fxVolume << " " << c.level;
        EXPECT_EQ(effects->getVolume(), c.level);
    }

    // Volumes far outside 0 to 100 (as "config.ini" may hold them) are refused by the buffer, which
    // keeps its attenuation.
    for (int32_t volume : {INT32_MAX, INT32_MIN, 250}) {
        g_aSoundVolumes[3] = volume;
        effects->setVolume(100);
        EXPECT_EQ(volumeOf(effects), -7000) << volume;
    }
    g_aSoundVolumes[0] = INT32_MAX;
    CSoundItem* loud = beep(kFlat);
    ASSERT_TRUE(loud->play());
    EXPECT_EQ(volumeOf(loud), 0) << "a refused start volume leaves the buffer at full volume";

    // Without a buffer, category 0 only remembers the level.
    CSoundItem* unloaded = beep(kFlat);
    unloaded->setVolume(70);
    EXPECT_EQ(unloaded->getVolume(), 70);
}

TEST_F(SoundManager, ListenerOrientationAndPosition) {
    g_SoundManager.setListenerNow(D3DVECTOR{1, 2, 3}, D3DVECTOR{1, 2, 13}, D3DVECTOR{0, 1, 0});
    D3DVECTOR front{}, top{};
    g_SoundManager.m_pListener->GetOrientation(&front, &top);
    EXPECT_FLOAT_EQ(front.z, 1.0f);
    EXPECT_FLOAT_EQ(top.y, 1.0f);
    EXPECT_EQ(g_vListenerPosition.z, 3.0f);

    // Looking at its own position gives a zero front vector, which the device refuses: the listener
    // keeps its orientation and the position is still taken.
    g_SoundManager.setListenerNow(D3DVECTOR{4, 4, 4}, D3DVECTOR{4, 4, 4}, D3DVECTOR{0, 1, 0});
    g_SoundManager.m_pListener->GetOrientation(&front, &top);
    EXPECT_FLOAT_EQ(front.z, 1.0f);
    EXPECT_EQ(g_vListenerPosition.x, 4.0f);

    updateSoundListener(D3DVECTOR{}, D3DVECTOR{7, 1, 0}, D3DVECTOR{7, 1, 5});
    D3DVECTOR position{};
    g_SoundManager.m_pListener->GetPosition(&position);
    EXPECT_EQ(position.x, 7.0f);
    EXPECT_EQ(g_vListenerPosition.x, 7.0f);
}

TEST_F(SoundManager, RemovingAndFinding) {
    CSoundItem* a = beep();
    CSoundItem* b = g_SoundManager.addSoundFile("b.wav", 9, kFlat, DS3DALG_DEFAULT);
    EXPECT_EQ(g_SoundManager.findSound(9), b);
    EXPECT_EQ(g_SoundManager.findByName("B.WAV"), b);
    EXPECT_EQ(g_SoundManager.findByName("c.wav"), nullptr);
    ASSERT_TRUE(a->play3D(D3DVECTOR{}, 100, nullptr));
    EXPECT_EQ(pending(), 1u);
    EXPECT_TRUE(g_SoundManager.removeSound(a, true)); // its borrowed record goes with it
    EXPECT_EQ(pending(), 0u);
    EXPECT_FALSE(g_SoundManager.removeSound(a, true));
    EXPECT_EQ(g_SoundManager.m_Sounds.Count(), 1u);
    EXPECT_FALSE(g_SoundManager.releaseSound(42));
}

TEST(SoundManagerLife, WithoutDeviceNothingLoadsAndNoOwnerIsMade) {
    SoundScratchDir scratch("sound_nodevice");
    scratch.write("beep.wav", makeWave(WaveParams{}));
    EXPECT_EQ(createSoundOwner(), nullptr);
    CSoundItem* item =
        g_SoundManager.addSoundFile(scratch.file("beep.wav").c_str(), 0, 0x192, DS3DALG_DEFAULT);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->play());
    g_SoundManager.destroy();
    EXPECT_EQ(g_SoundManager.m_Sounds.Count(), 0u);
}

TEST(SoundManagerLife, GrowthOfTheArrays) {
    SoundPtrArray<int> array;
    int values[500];
    std::vector<int> capacities;
    for (int& v : values) {
        array.Append(&v);
        if (capacities.empty() || capacities.back() != array.Capacity()) {
            capacities.push_back(array.Capacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<int>{64, 192, 448, 960}));
    array.RemoveAt(0);
    EXPECT_EQ(array[0], &values[499]);
    EXPECT_EQ(array.Count(), 499u);
}
