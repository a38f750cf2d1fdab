/*
 * Checks how sounds are tied to the creatures that make them: an owner holds records of its
 * playing instances, and the sound manager lists the same records as pending events. Playing an
 * item adds a record to both; once the sound has ended, the manager's timer call removes it from
 * both. Either side can go first, the owner while its sounds still play or the manager while
 * owners remain, and neither may keep a pointer to something freed. A loopback output lets the
 * tests run sounds to their end without waiting.
 */
#include "sound/SoundItemOwner.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

namespace {

class SoundOwners : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sound.ok());
        scratch.write("beep.wav", makeWave(WaveParams{}));
    }
    // Each call adds an item of its own, even for the same file. The test with many records relies
    // on this, because repeating one item for one owner adds nothing.
    CSoundItem* beep() {
        return g_SoundManager.addSoundFile(scratch.file("beep.wav").c_str(), 0, 0x192, DS3DALG_DEFAULT);
    }
    // Rendering lets the beep run out; the records go only with the timer call, which the test
    // makes itself instead of waiting for a timer.
    void finishAndTick() {
        sound.render(22050 / 5);
        g_SoundManager.onTimer(SOUND_TIMER_ID);
    }
    uint32_t pending() const { return g_SoundManager.m_PendingEvents.Count(); }

    SoundScratchDir scratch{"sound_owners"};
    LoopbackSound sound;
};

} // namespace

TEST_F(SoundOwners, OneInstancePerOwnerAndDuplicatesForOthers) {
    CSoundItemOwner* first = createSoundOwner();
    CSoundItemOwner* second = createSoundOwner();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_SoundOwners.Count(), 2u);
    CSoundItem* item = beep();

    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, first));
    EXPECT_EQ(first->count(), 1u);
    // The first instance uses the item's own buffer; only further ones that sound at the same time
    // need a duplicate.
    EXPECT_FALSE(g_SoundManager.m_PendingEvents[0]->duplicate);
    EXPECT_TRUE(item->play3D(D3DVECTOR{}, 100, first)); // the same creature again: nothing new
    EXPECT_EQ(first->count(), 1u);
    EXPECT_EQ(pending(), 1u);
    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, second)); // another creature: a duplicate
    EXPECT_EQ(second->count(), 1u);
    EXPECT_TRUE(second->record(0)->duplicate);
    ASSERT_TRUE(item->play3D(D3DVECTOR{}, 100, nullptr)); // no owner: a duplicate too
    EXPECT_EQ(pending(), 3u);
    // Counts successful calls, not instances: the repeat for the first owner is included, so four
    // plays stand against three pending records.
    EXPECT_EQ(item->m_iPlayCount, 4);

    finishAndTick();
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(first->count(), 0u);
    EXPECT_EQ(second->count(), 0u);
    deleteSoundOwner(&first);
    deleteSoundOwner(&second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(g_SoundOwners.Count(), 0u);
}

TEST_F(SoundOwners, DeletedOwnersLeaveTheirSoundsPlaying) {
    CSoundItemOwner* owner = createSoundOwner();
    CSoundItem* a = beep();
    CSoundItem* b = beep();
    ASSERT_TRUE(a->play3D(D3DVECTOR{}, 100, owner));
    ASSERT_TRUE(b->play3D(D3DVECTOR{}, 100, owner));
    CapturedLog log;
    deleteSoundOwner(&owner);
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(log.contains(" deleted !\n"));
    // Deleting the owner only cuts the link: the records stay pending with a null owner, so the
    // later clean-up does not reach for the deleted object.
    ASSERT_EQ(pending(), 2u);
    EXPECT_EQ(g_SoundManager.m_PendingEvents[0]->owner, nullptr);
    DWORD status = 0;
    a->m_pSound->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    finishAndTick();
    EXPECT_EQ(pending(), 0u);
    EXPECT_FALSE(log.contains("pSound not found"));
    deleteSoundOwner(&owner); // null: nothing
    deleteSoundOwner(nullptr);
}

TEST_F(SoundOwners, OwnersWithManyRecordsKeepNoClosedRecords) {
    CSoundItemOwner* owner = createSoundOwner();
    // Goes 20 past the limit, to show that records beyond it are still entered and, above all,
    // still removed when they close.
    const uint32_t n = CSoundItemOwner::kPositionRecordLimit + 20;
    for (uint32_t i = 0; i < n; ++i) {
        ASSERT_TRUE(beep()->play3D(D3DVECTOR{}, 100, owner));
    }
    EXPECT_EQ(owner->count(), n);
    finishAndTick();
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(owner->count(), 0u); // no pointer to a freed record stays behind
    deleteSoundOwner(&owner);
}

TEST_F(SoundOwners, OwnerPositionMovesItsInstances) {
    CSoundItemOwner* owner = createSoundOwner();
    CSoundItem* item = beep();
    ASSERT_TRUE(item->play3D(D3DVECTOR{1, 0, 0}, 100, owner));
    setOwnerPosition(owner, 3.0f, 0.0f, 0.0f);
    setOwnerPosition(nullptr, 3.0f, 0.0f, 0.0f);
    // Position changes are deferred, so they are committed before the buffer is asked for its
    // position.
    g_SoundManager.m_pListener->CommitDeferredSettings();
    D3DVECTOR position{};
    item->m_p3DSound->GetPosition(&position);
    EXPECT_EQ(position.x, 3.0f);
    // A move that puts the owner too far away is not passed on, and the instance keeps the last
    // position it was given, x = 3.
    setOwnerPosition(owner, 30.0f, 0.0f, 0.0f); // out of hearing: unchanged
    g_SoundManager.m_pListener->CommitDeferredSettings();
    item->m_p3DSound->GetPosition(&position);
    EXPECT_EQ(position.x, 3.0f);
    deleteSoundOwner(&owner);
}

TEST_F(SoundOwners, ShutDownEmptiesOwnersAndTheirCreaturesStillFreeThem) {
    CSoundItemOwner* owner = createSoundOwner();
    ASSERT_TRUE(beep()->play3D(D3DVECTOR{}, 100, owner));
    g_SoundManager.destroy();
    // Shutting down clears the owner's records but leaves the owner itself registered, since
    // whoever created it still holds the pointer and has to delete it.
    EXPECT_EQ(owner->count(), 0u);
    EXPECT_EQ(g_SoundOwners.Count(), 1u);
    deleteSoundOwner(&owner); // a creature going after the sound system: freed, not leaked
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(g_SoundOwners.Count(), 0u);
}
