#include "sound/BackgroundMusic.h"
#include "platform/sys/SysClock.h"
#include "sound/AudioLibrary.h"
#include "sound/MusicStream.h"
#include "sound/SoundSettings.h"
#include "tests/sound/FakeAudioLibrary.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Counts matches that do not overlap, since each search starts behind the previous match: "aa"
// occurs once in "aaa". The part must not be empty, or the search position would never advance.
int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The answer that inCombat gives to the player. It outlives a single test, so SetUp clears it
// before handing the query over.
bool g_inCombat = false;
bool inCombat() {
    return g_inCombat;
}

class Music : public ::testing::Test {
protected:
    void SetUp() override {
        resetSoundSettings();
        g_inCombat = false;
        setLocalPlayerCombatQuery(inCombat);
    }

    // The music goes first, because closing it still calls into the library that m_install holds.
    // Tests that closed the music themselves, or whose initialisation failed, come through here
    // too, so closing must work when nothing is open.
    void TearDown() override {
        closeAmbientMusic();
        setLocalPlayerCombatQuery(nullptr);
        m_install.reset();
        resetSoundSettings();
    }

    // Puts the test stand-in into "profiles/ext" and loads it first, so that its state can be set
    // before the client binds the same module.
    void installLibrary() {
        m_install = std::make_unique<FakeAudioInstall>(dir, FAKE_AUDIO_LIBRARY);
        fake = m_install->state();
        ASSERT_NE(fake, nullptr);
    }

    void writeMusicArchive() { ASSERT_TRUE(writeFakeMusicArchive(dir)); }

    // Handles in the order the tracks are registered: battle 1-3, ambient 4-6.
    FakeAudioStream& ambient(int i) { return fake->streams[3 + i]; }
    FakeAudioStream& battle(int i) { return fake->streams[i]; }
    // Gives the index of the battle track that is playing, or -1 for none. A second playing track
    // fails the test here, so callers need not check for it themselves.
    int playingBattle() {
        int found = -1;
        for (int i = 0; i < 3; ++i) {
            if (battle(i).playing) {
                EXPECT_EQ(found, -1);
                found = i;
            }
        }
        return found;
    }

    // Frames every 100 ms for the given time.
    void frames(uint64_t milliseconds) {
        // Time moves in whole steps with one Update after each, so a time that is no multiple of
        // 100 is rounded up: 250 would run three steps, 300 ms.
        for (uint64_t t = 0; t < milliseconds; t += 100) {
            clock.advance(100);
            g_pBgMusic->Update();
        }
    }

    // Initialisation looks for both the library and the archive under the directory, so both are
    // written before it runs.
    void start() {
        installLibrary();
        writeMusicArchive();
        ASSERT_EQ(initAmbientMusic(dir.path().c_str(), nullptr), 0);
        ASSERT_NE(g_pBgMusic, nullptr);
    }

    // Never passed to the player; advancing it is what moves the time that Update sees.
    ManualClock clock;
    SoundScratchDir dir{"music_dir"};
    FakeAudioState* fake = nullptr;
    std::unique_ptr<FakeAudioInstall> m_install;
};

} // namespace

TEST_F(Music, StartsTheFirstAmbientTrackAtFullLevel) {
    start();
    EXPECT_FALSE(g_bMusicFromFiles);
    EXPECT_EQ(g_pBgMusic->m_Ambient.m_iCount, 3);
    EXPECT_EQ(g_pBgMusic->m_Battle.m_iCount, 3);
    EXPECT_EQ(g_pBgMusic->m_iMusicType, MUSIC_TYPE_AMBIENT);
    EXPECT_TRUE(fake->initialised);
    EXPECT_TRUE(ambient(0).memory);
    // The length of the archived data handed over in memory. It plays no part in the track's
    // duration below.
    EXPECT_EQ(ambient(0).bytes, 19u);
    EXPECT_TRUE(ambient(0).playing);
    EXPECT_EQ(ambient(0).starts, 1);
    EXPECT_EQ(ambient(0).volume, 100);
    EXPECT_EQ(g_pBgMusic->m_Ambient.m_Tracks[0].m_pStream->Length(), 60000);
    frames(100);
    // The start sets 100, the first Update computes 99. The other tests therefore expect 99 as the
    // full ambient level.
    EXPECT_EQ(ambient(0).volume, 99);
    EXPECT_FALSE(ambient(1).playing);
    EXPECT_EQ(playingBattle(), -1);
}

TEST_F(Music, BattleFadesInAndAmbientResumesAfterTheLastRequest) {
    start();
    frames(5000);
    g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, 4000);
    EXPECT_EQ(g_pBgMusic->m_iMusicType, MUSIC_TYPE_BATTLE);
    int track = playingBattle();
    ASSERT_GE(track, 0);
    EXPECT_EQ(battle(track).volume, 0);
    // The fade takes 4000 ms, so its first third ends at 1333 ms: at 1300 the battle track must
    // still be silent.
    frames(1300);
    EXPECT_EQ(battle(track).volume, 0); // silent for the first third
    EXPECT_GT(ambient(0).volume, 0);
    // Now 2700 ms into the fade, just past two thirds (2667 ms), so the new track has reached its
    // full level and the old one has stopped.
    frames(1400);
    EXPECT_EQ(battle(track).volume, 49); // full from two thirds on (battle list at half volume)
    EXPECT_FALSE(ambient(0).playing);    // faded out and paused
    EXPECT_EQ(g_pBgMusic->m_Ambient.m_Tracks[0].m_iState, TRACK_ZERO);

    // Requests keep battle music; in combat it stays after them too.
    frames(5000);
    g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, 4000);
    g_inCombat = true;
    // Longer than the ten seconds that a request lasts, so only the combat query can be keeping
    // the battle music on.
    frames(12000);
    EXPECT_EQ(g_pBgMusic->m_iMusicType, MUSIC_TYPE_BATTLE);
    EXPECT_FALSE(ambient(0).playing);
    g_inCombat = false;
    // The last request is more than twelve seconds old by now, so the first Update after combat
    // ends switches back at once.
    frames(100);
    EXPECT_EQ(g_pBgMusic->m_iMusicType, MUSIC_TYPE_AMBIENT);
    EXPECT_TRUE(ambient(0).playing);
    EXPECT_EQ(ambient(0).resumes, 1); // resumed where it paused, not restarted
    EXPECT_EQ(ambient(0).starts, 1);
    frames(4000);
    EXPECT_EQ(ambient(0).volume, 99);
    EXPECT_FALSE(battle(track).playing);
}

// Pins the exact limit: at 10000 ms after the request battle music still holds, at 10001 it gives
// way. The clock is advanced directly because frames() cannot step by one millisecond.
TEST_F(Music, ReturnsToAmbientJustAfterTenSecondsOutOfCombat) {
    start();
    g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, 4000);
    clock.advance(10000);
    g_pBgMusic->Update();
    EXPECT_EQ(g_pBgMusic->m_iMusicType, MUSIC_TYPE_BATTLE);
    clock.advance(1);
    g_pBgMusic->Update();
    EXPECT_EQ(g_pBgMusic->m_iMusicType, MUSIC_TYPE_AMBIENT);
}

TEST_F(Music, BattleTracksFollowEachOtherWhileRequestsCome) {
    start();
    g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, 4000);
    int previous = playingBattle();
    // The requests come every 5 s, inside the ten second limit, so battle music never lapses. If
    // each track hands over about 57 s after its start, as the ambient test below shows for its
    // list, the changes fall near 57, 114, 171 and 228 s: one in each 60 s round, so the index
    // must differ at every check.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 12; ++i) { // 60 s, a request every 5 s
            frames(5000);
            g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, 4000);
        }
        int now = g_pBgMusic->m_Battle.m_iCurrent;
        EXPECT_NE(now, previous);
        EXPECT_TRUE(battle(now).playing);
        previous = now;
    }
    EXPECT_EQ(g_pBgMusic->m_iMusicType, MUSIC_TYPE_BATTLE);
}

TEST_F(Music, AmbientTracksCrossFadeBeforeTheirEnd) {
    start();
    // The track lasts 60 s. It is still current at 56.9 s and replaced by 57.1 s, so the
    // cross-fade begins about three seconds before the end.
    frames(56900);
    EXPECT_EQ(g_pBgMusic->m_Ambient.m_iCurrent, 0);
    frames(200);
    // Which track follows is left open; the test only demands that it is not the same one again.
    int next = g_pBgMusic->m_Ambient.m_iCurrent;
    EXPECT_NE(next, 0);
    EXPECT_TRUE(ambient(next).playing);
    frames(4000);
    EXPECT_FALSE(ambient(0).playing);
    EXPECT_EQ(ambient(next).volume, 99);
}

TEST_F(Music, SettingsAndSuppress) {
    start();
    // With this setting off, a battle request is dropped entirely: neither the music type nor a
    // battle stream changes.
    g_aSoundSettings[SOUND_SETTING_SENSITIVE] = 0;
    g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, 4000);
    EXPECT_EQ(g_pBgMusic->m_iMusicType, MUSIC_TYPE_AMBIENT);
    EXPECT_EQ(playingBattle(), -1);
    g_aSoundSettings[SOUND_SETTING_SENSITIVE] = 1;

    g_pBgMusic->Play(MUSIC_TYPE_AMBIENT, 1234);
    EXPECT_EQ(g_pBgMusic->m_iFadeTime, 1234);
    // A negative fade time means "keep the last one", so 1234 stays.
    g_pBgMusic->Play(MUSIC_TYPE_AMBIENT, -1);
    EXPECT_EQ(g_pBgMusic->m_iFadeTime, 1234);

    // The flag has nothing to act on while ambient music plays, so it stays set through these
    // updates. The next battle music uses it up: one Update after the request the player is back
    // on ambient music and the flag is cleared.
    g_pBgMusic->Suppress(); // during ambient music it waits
    frames(500);
    EXPECT_TRUE(g_pBgMusic->m_bSuppress);
    g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, 4000);
    frames(100);
    EXPECT_EQ(g_pBgMusic->m_iMusicType, MUSIC_TYPE_AMBIENT);
    EXPECT_FALSE(g_pBgMusic->m_bSuppress);

    g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME] = 0;
    // Longer than the 4000 ms fade used above, so the silence comes from the setting and not from
    // a fade still running.
    frames(5000);
    EXPECT_EQ(ambient(0).volume, 0);
    g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME] = 50;
    // A single Update picks up the changed setting; the track is not restarted for it. Half volume
    // gives 49, one below 50, as full volume gives 99.
    frames(100);
    EXPECT_EQ(ambient(0).volume, 49);
}

TEST_F(Music, LooseFilesWithoutTheMusicArchive) {
    installLibrary();
    for (const char* name : kFakeAmbientTracks) {
        dir.write(std::string("music/") + name, {'m', 'p', '3'});
    }
    CapturedLog log;
    ASSERT_EQ(initAmbientMusic(dir.path().c_str(), nullptr), 0);
    EXPECT_TRUE(log.contains("Can't open music.dat\n"));
    EXPECT_TRUE(g_bMusicFromFiles);
    EXPECT_EQ(g_pBgMusic->m_Ambient.m_iCount, 3);
    EXPECT_EQ(g_pBgMusic->m_Battle.m_iCount, 0); // missing files are not added
    EXPECT_TRUE(log.contains("Can't initialize streaming file\nBASS_ERROR_FILEOPEN\n"));
    // The first ambient track sits in slot 0 here, not in slot 3 as with the archive: the battle
    // tracks are tried first, but a failed open takes no slot. That is why ambient() is not used
    // in this test.
    EXPECT_NE(std::string(fake->streams[0].path).find("music/Velkari_music_1.mp3"), std::string::npos);
    EXPECT_TRUE(fake->streams[0].playing);
    g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, 4000); // an empty list ignores it
    frames(20000);
    EXPECT_TRUE(fake->streams[0].playing);
}

TEST_F(Music, NoModuleOrARefusedOneMeansNoMusic) {
    CapturedLog log;
    // Nothing has been installed in the directory yet, so the load itself fails.
    EXPECT_EQ(initAmbientMusic(dir.path().c_str(), nullptr), -1);
    EXPECT_EQ(g_pBgMusic, nullptr);
    EXPECT_TRUE(log.contains("Failed to load dll\n"));
    EXPECT_FALSE(audioLibraryBound());

    installLibrary();
    struct Case {
        uint32_t version;
        bool init;
        bool start;
        const char* line;
    } cases[] = {{0x00020001, true, true, "Incorrect Bass.dll\n"},
                 {0x00030001, false, true, "Can't initialize digital sound system\n"},
                 {0x00030001, true, false, "Can't start BASS\n"}};
    // Each case breaks one step and leaves the others working. The log keeps growing across the
    // cases, but the three lines differ, so each can only come from its own case.
    for (const Case& c : cases) {
        fake->version = c.version;
        fake->initResult = c.init;
        fake->startResult = c.start;
        EXPECT_EQ(initAmbientMusic(dir.path().c_str(), nullptr), -1);
        EXPECT_EQ(g_pBgMusic, nullptr);
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        EXPECT_FALSE(audioLibraryBound()); // refused: never called again
        // In the last case the output was opened before the start failed, so this also proves that
        // it was released again.
        EXPECT_FALSE(fake->initialised);
        closeAmbientMusic();
    }
}

// The module loaded ahead by PrepareAudioLibrary opens the output that the step then asks for; the step
// logs and does what it does without it.
TEST_F(Music, APreparedModuleOpensTheOutputTheStepAsksFor) {
    installLibrary();
    writeMusicArchive();
    // The log of an unprepared run serves as the reference. Its capture ends with the block, so
    // the second run is recorded separately.
    std::string withoutPreparation;
    {
        CapturedLog log;
        ASSERT_EQ(initAmbientMusic(dir.path().c_str(), nullptr), 0);
        withoutPreparation = log.text();
    }
    EXPECT_EQ(fake->prepares, 0);
    EXPECT_FALSE(fake->initTookPrepared);
    closeAmbientMusic();

    CapturedLog log;
    PrepareAudioLibrary(dir.path().c_str());
    ASSERT_EQ(initAmbientMusic(dir.path().c_str(), nullptr), 0);
    EXPECT_EQ(log.text(), withoutPreparation);
    EXPECT_EQ(fake->prepares, 1);
    EXPECT_EQ(fake->preparedDevice, BASS_DEVICE_DEFAULT);
    EXPECT_EQ(fake->preparedFrequency, 44100u);
    // Set only if initialisation asks for the same device and frequency that were prepared, so the
    // two places must agree on both values.
    EXPECT_TRUE(fake->initTookPrepared);
    EXPECT_TRUE(fake->initialised);
    EXPECT_TRUE(ambient(0).playing);
}

// Without a module the early load says nothing and the step reports as before, once; a module of
// another version is not asked to prepare and is refused as before.
TEST_F(Music, APreparationOfAMissingOrRefusedModuleChangesNothing) {
    {
        CapturedLog log;
        testing::internal::CaptureStderr();
        PrepareAudioLibrary(dir.path().c_str());
        EXPECT_EQ(initAmbientMusic(dir.path().c_str(), nullptr), -1);
        const std::string debugOutput = testing::internal::GetCapturedStderr();
        // The module is looked for twice, by the early load and by the step, yet only one attempt
        // may be reported.
        EXPECT_EQ(occurrences(debugOutput, "LoadLibrary: "), 1);
        EXPECT_EQ(occurrences(log.text(), "Failed to load dll\n"), 1);
        EXPECT_FALSE(audioLibraryBound());
    }
    installLibrary();
    // Set after installing, since the version lives in the loaded module's state.
    fake->version = 0x00020001;
    CapturedLog log;
    PrepareAudioLibrary(dir.path().c_str());
    EXPECT_EQ(initAmbientMusic(dir.path().c_str(), nullptr), -1);
    EXPECT_TRUE(log.contains("Incorrect Bass.dll\n"));
    EXPECT_EQ(fake->prepares, 0);
    EXPECT_FALSE(fake->initialised);
    EXPECT_FALSE(audioLibraryBound());
}

TEST_F(Music, ShutDownLowersTheOutputVolumeInSteps) {
    start();
    closeAmbientMusic();
    EXPECT_EQ(g_pBgMusic, nullptr);
    EXPECT_EQ(fake->volumeSteps, 21);
    EXPECT_EQ(fake->outputVolume, 0);
    EXPECT_FALSE(fake->initialised);
    for (const FakeAudioStream& s : fake->streams) {
        EXPECT_FALSE(s.open);
    }
    EXPECT_FALSE(audioLibraryBound());
}

// A closed track is no longer loaded: playing after every track was closed does nothing (it used the
// freed stream before). No audio library is needed: the streams here were never opened.
TEST(MusicTracks, PlayAfterAllTracksAreClosedDoesNothing) {
    resetSoundSettings();
    BackgroundMusic music;
    for (MusicTrackList* list : {&music.m_Ambient, &music.m_Battle}) {
        for (int i = 0; i < 3; ++i) {
            // The test never frees these streams: CloseAllTracks takes them away and leaves null
            // pointers, which is checked below.
            list->m_Tracks[i].m_pStream = new MusicStream;
            list->m_Tracks[i].m_bLoaded = TRUE;
        }
        list->m_iCount = 3;
    }
    music.m_Ambient.PlayIndex(0, 0);
    music.m_iMusicType = MUSIC_TYPE_AMBIENT;
    music.CloseAllTracks();
    for (const MusicTrackList* list : {&music.m_Ambient, &music.m_Battle}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(list->m_Tracks[i].m_bLoaded);
            EXPECT_FALSE(list->m_Tracks[i].m_bActive);
            EXPECT_EQ(list->m_Tracks[i].m_pStream, nullptr);
        }
    }
    // Goes through each way of starting or advancing music, for both lists, while no track is
    // loaded. A zero stream handle and -1 from a track's Update are the answers for "nothing
    // there".
    music.Play(MUSIC_TYPE_BATTLE, 4000);
    music.RequestPlay(MUSIC_TYPE_BATTLE, 4000);
    music.Update();
    music.Play(MUSIC_TYPE_AMBIENT, 4000);
    music.Suppress();
    music.Update();
    EXPECT_EQ(music.m_Ambient.CurrentStream(), 0u);
    EXPECT_EQ(music.m_Battle.CurrentStream(), 0u);
    for (MusicTrackList* list : {&music.m_Ambient, &music.m_Battle}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list->m_Tracks[i].Update(), -1);
        }
    }
}

TEST(MusicTrackNames, StateNames) {
    // The texts are compared letter for letter, unusual spelling included. 7 stands for a value
    // outside the known states and gets the fallback text.
    EXPECT_STREQ(trackStateName(TRACK_UNPAUSE), "unpasue");
    EXPECT_STREQ(trackStateName(TRACK_ZERO), "zero");
    EXPECT_STREQ(trackStateName(7), "bad?!");
}
