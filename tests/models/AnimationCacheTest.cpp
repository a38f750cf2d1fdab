/*
 * Checks how animation key tracks are loaded, shared and freed by reference count, for one entry
 * on its own and through the cache. The fixture writes a small archive and makes it the current
 * model archive. Tests then set that pointer to null to prove whether an acquire reads from the
 * archive or reuses arrays already in memory. Entries from the archive and entries from a loose
 * file follow different count rules, so each kind has its own tests. The last test covers frame
 * wrapping, which needs no archive.
 */
#include "models/AnimationCache.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AnimationCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One frame, for the case where the last frame number equals the first.
        BnsFile single = makeBnsChain(3, 1, 1);
        // The third argument of makeBnsChain gives one key more than its value: 5 here is checked
        // as 6 keys, and 3 in the file tests as 4. The tests expect run.bns, listed first, at
        // archive index 0.
        ASSERT_TRUE(makeArchive(
            m_Archive, m_Folder.path("archive.dat"),
            {{"Creatures\\Wolf\\run.bns", makeBnsChain(3, 30, 5)}, {"Creatures\\Wolf\\idle.bns", single}}));
        setModelArchive(&m_Archive);
    }
    // The current archive is shared state outside the fixture, so it is cleared before m_Archive
    // is destroyed and cannot dangle into the next test.
    void TearDown() override { setModelArchive(nullptr); }

    // Declared before the archive because members are destroyed in reverse order: the archive goes
    // first, then the folder its file lies in.
    ScratchFolder m_Folder;
    CArchiveFile m_Archive;
};

TEST_F(AnimationCacheTest, ArchiveEntryReadsTracksOnAcquireAndDropsThemOneReleaseLate) {
    AnimationCacheEntry entry;
    ASSERT_TRUE(entry.LoadFromArchive("Creatures\\Wolf\\run.bns"));
    EXPECT_FALSE(entry.LoadFromArchive("Creatures\\Wolf\\run.bns")); // loaded once
    // -1 means loaded without tracks in memory; bone count, frame range and rate can be read in
    // this state all the same.
    EXPECT_EQ(entry.getReferenceCount(), -1);
    EXPECT_EQ(entry.getArchiveIndex(), 0);
    EXPECT_EQ(entry.getBoneCount(), 3);
    // Starting at -1 shows that the 0 expected for the first frame was really written.
    int first = -1, last = -1;
    ASSERT_TRUE(entry.getFrameRange(&first, &last));
    EXPECT_EQ(first, 0);
    // Frame numbers are inclusive and start at 0, so 30 frames end at 29.
    EXPECT_EQ(last, 29);
    EXPECT_EQ(entry.getFramesPerSecond(), 30);

    KeyTrackSet** tracks = nullptr;
    AnimationInfo** infos = nullptr;
    ASSERT_TRUE(entry.Acquire(&tracks, &infos));
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks[2]->nRotationKeys, 6);
    EXPECT_EQ(infos[0]->nFrameCount, 30);
    EXPECT_EQ(entry.getReferenceCount(), 1);

    // Release to 0 keeps the tracks: the next acquire hands out the same arrays without reading.
    EXPECT_EQ(entry.Release(), 0);
    KeyTrackSet** again = nullptr;
    AnimationInfo** againInfos = nullptr;
    setModelArchive(nullptr); // a read would fail now
    ASSERT_TRUE(entry.Acquire(&again, &againInfos));
    EXPECT_EQ(again, tracks);
    EXPECT_EQ(entry.Release(), 0);
    EXPECT_EQ(entry.Release(), -1); // the one further release frees them
    EXPECT_EQ(entry.Release(), -1);

    // Without the archive the re-read fails: false and the outputs unchanged.
    KeyTrackSet** untouched = reinterpret_cast<KeyTrackSet**>(0x10);
    AnimationInfo** untouchedInfos = nullptr;
    EXPECT_FALSE(entry.Acquire(&untouched, &untouchedInfos));
    EXPECT_EQ(untouched, reinterpret_cast<KeyTrackSet**>(0x10));
    EXPECT_EQ(entry.getReferenceCount(), -1);

    // A failed acquire does not spoil the entry: with the archive back, the same entry reads its
    // tracks again.
    setModelArchive(&m_Archive);
    ASSERT_TRUE(entry.Acquire(&again, &againInfos));
    EXPECT_EQ(again[1]->nPositionKeys, 6);
    EXPECT_EQ(entry.Release(), 0);
}

TEST_F(AnimationCacheTest, RecordLosesItsArraysWhenTheTracksGoOrCannotBeReadAgain) {
    AnimationCache cache;
    AnimationTrackRecord record;
    // The last argument selects the source: true for the archive, false for a file on disk.
    ASSERT_TRUE(cache.FindOrLoad("Creatures\\Wolf\\run.bns", &record.pCacheEntry, true));
    ASSERT_EQ(cache.Acquire(&record), 1);
    ASSERT_NE(record.ppKeyTracks, nullptr);
    ASSERT_NE(record.ppAnimationInfos, nullptr);
    // The cache's Release returns 1 for success, unlike the entry's, which returns the new count.
    EXPECT_EQ(cache.Release(&record), 1);
    EXPECT_NE(record.ppKeyTracks, nullptr); // count 0: the tracks stay
    EXPECT_EQ(cache.Release(&record), 1);
    EXPECT_EQ(record.ppKeyTracks, nullptr); // count -1: freed, and the record forgets them
    EXPECT_EQ(record.ppAnimationInfos, nullptr);

    setModelArchive(nullptr); // no archive (the game archive is not open in this test)
    // Made-up addresses that are compared but not dereferenced. They show that a failed acquire
    // through the cache clears the record, whereas the entry's own Acquire leaves its outputs
    // alone.
    record.ppKeyTracks = reinterpret_cast<KeyTrackSet**>(0x10);
    record.ppAnimationInfos = reinterpret_cast<AnimationInfo**>(0x20);
    EXPECT_EQ(cache.Acquire(&record), 0);
    EXPECT_EQ(record.ppKeyTracks, nullptr);
    EXPECT_EQ(record.ppAnimationInfos, nullptr);

    setModelArchive(&m_Archive);
    ASSERT_EQ(cache.Acquire(&record), 1);
    EXPECT_EQ(record.ppKeyTracks[2]->nRotationKeys, 6);
    EXPECT_EQ(cache.Release(&record), 1);
    AnimationTrackRecord empty;
    EXPECT_EQ(cache.Acquire(nullptr), 0);
    // A record without an entry is refused in the same way as a null record.
    EXPECT_EQ(cache.Acquire(&empty), 0);
}

TEST_F(AnimationCacheTest, FileEntryKeepsItsTracksThroughEveryRelease) {
    const std::string path = m_Folder.path("walk.bns");
    ASSERT_TRUE(saveBnsFile(makeBnsChain(2, 12, 3), path.c_str()));
    AnimationCache cache;
    AnimationTrackRecord record;
    ASSERT_TRUE(cache.FindOrLoad(path.c_str(), &record.pCacheEntry, false));
    ASSERT_EQ(cache.Acquire(&record), 1);
    KeyTrackSet** tracks = record.ppKeyTracks;
    // The first release takes the count from 1 to 0 and the other two leave it there. An archive
    // entry would drop to -1 and free its tracks.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.Release(&record), 1);
        EXPECT_EQ(record.pCacheEntry->getReferenceCount(), 0);
    }
    EXPECT_EQ(record.ppKeyTracks, tracks);
    setModelArchive(nullptr); // a re-read would fail: none happens
    ASSERT_EQ(cache.Acquire(&record), 1);
    EXPECT_EQ(record.ppKeyTracks, tracks);
    EXPECT_EQ(tracks[1]->nPositionKeys, 4);
    EXPECT_EQ(cache.Release(&record), 1);
}

TEST_F(AnimationCacheTest, SingleFrameFileGivesLastFrameZero) {
    AnimationCacheEntry entry;
    // The spelling differs in case from the archive's entry, so this also checks that the lookup
    // ignores case.
    ASSERT_TRUE(entry.LoadFromArchive("creatures\\wolf\\IDLE.bns"));
    int first = -1, last = -1;
    ASSERT_TRUE(entry.getFrameRange(&first, &last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

TEST_F(AnimationCacheTest, FileEntryStartsWithTracksInMemory) {
    const std::string path = m_Folder.path("walk.bns");
    BnsFile bns = makeBnsChain(2, 12, 3);
    bns.records[0].framesPerSecond = 15;
    ASSERT_TRUE(saveBnsFile(bns, path.c_str()));
    AnimationCacheEntry entry;
    // A failed load leaves the entry unloaded, so the next line can still load it.
    EXPECT_FALSE(entry.LoadFromFile(m_Folder.path("none.bns").c_str()));
    ASSERT_TRUE(entry.LoadFromFile(path.c_str()));
    // The count starts at 0, not -1, because loading from a file already brings the tracks into
    // memory.
    EXPECT_EQ(entry.getReferenceCount(), 0);
    EXPECT_EQ(entry.getArchiveIndex(), -1);
    EXPECT_EQ(entry.getFramesPerSecond(), 15);
    char name[AnimationCacheEntry::kNameSize];
    EXPECT_TRUE(entry.getName(name));
    EXPECT_EQ(path, name);
    KeyTrackSet** tracks = nullptr;
    AnimationInfo** infos = nullptr;
    ASSERT_TRUE(entry.Acquire(&tracks, &infos));
    EXPECT_EQ(tracks[1]->nPositionKeys, 4);
    EXPECT_EQ(entry.Release(), 0);
}

TEST_F(AnimationCacheTest, NamesOf256CharactersAreRefused) {
    AnimationCacheEntry entry;
    EXPECT_FALSE(entry.LoadFromFile(std::string(256, 'a').c_str()));
    EXPECT_FALSE(entry.isLoaded());
    AnimationCacheEntry unloaded;
    KeyTrackSet** tracks = nullptr;
    AnimationInfo** infos = nullptr;
    EXPECT_FALSE(unloaded.Acquire(&tracks, &infos));
}

TEST_F(AnimationCacheTest, CacheSharesEntriesByNameIgnoringCaseAndKeepsNoFailures) {
    AnimationCache cache;
    AnimationCacheEntry* a = nullptr;
    AnimationCacheEntry* b = nullptr;
    ASSERT_TRUE(cache.FindOrLoad("Creatures\\Wolf\\run.bns", &a, true));
    ASSERT_TRUE(cache.FindOrLoad("CREATURES\\wolf\\RUN.BNS", &b, true));
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache.GetCount(), 1);
    AnimationCacheEntry* missing = nullptr;
    // A failed load adds no entry to the cache and leaves the caller's pointer null.
    EXPECT_FALSE(cache.FindOrLoad("Creatures\\Wolf\\fly.bns", &missing, true));
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(missing, nullptr);

    AnimationTrackRecord first;
    AnimationTrackRecord second;
    first.pCacheEntry = a;
    second.pCacheEntry = a;
    EXPECT_EQ(cache.Acquire(&first), 1);
    EXPECT_EQ(cache.Acquire(&second), 1);
    EXPECT_EQ(first.ppKeyTracks, second.ppKeyTracks);
    // Two records hold the one entry, so it takes two releases to return to 0.
    EXPECT_EQ(a->getReferenceCount(), 2);
    EXPECT_EQ(cache.Release(&first), 1);
    EXPECT_EQ(cache.Release(&second), 1);
    EXPECT_EQ(a->getReferenceCount(), 0);
    EXPECT_EQ(cache.Acquire(nullptr), 0);
    EXPECT_EQ(cache.Release(nullptr), 0);

    // At count 0 the arrays still exist and the record still points to them, so the owner can be
    // found from them.
    EXPECT_EQ(cache.FindOwner(first.ppKeyTracks, first.ppAnimationInfos), a);
    EXPECT_TRUE(cache.Remove(0));
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_FALSE(cache.Find("Creatures\\Wolf\\run.bns", &b));
}

struct WrapCase {
    int frame, first, last;
    bool wrap;
    int want;
};

// With the range 10 to 40, frame 45 wraps to 15 (45 less the span of 30) or is held at 40, while
// 20 lies inside and stays. The range 0 to 0 has a span of zero, where a plain modulo would divide
// by zero; 0 is expected.
TEST(AnimationFrames, WrapOrHoldNeverDividingByZero) {
    const WrapCase cases[] = {
        {20, 10, 40, true, 20}, {45, 10, 40, true, 15}, {45, 10, 40, false, 40},
        {5, 0, 0, true, 0},     {5, 0, 0, false, 0},    {0, 0, 0, true, 0},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(wrapAnimationFrame(c.frame, c.first, c.last, c.wrap), c.want) << c.frame << " " << c.last;
    }
}

} // namespace
