// Animation sound events with real sound items on OpenAL Soft's loopback device: their order and
// merging, the frame windows that play them, 3D and flat playback, footsteps of a walking creature
// through a sound owner, and a creature that outlives the sound manager.

#include "CreatureFixtures.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "sound/SoundItemOwner.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/gamedata/DemoContent.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr DWORD kEventSoundFlags = 0x192;

class CreatureSounds : public ::testing::Test {
protected:
    void SetUp() override {
        WaveParams params;
        params.frames = 1102; // 50 ms
        scratch.write("step.wav", makeWave(params));
    }
    void start(bool sound3D) {
        sound = std::make_unique<LoopbackSound>(sound3D);
        ASSERT_TRUE(sound->ok());
    }
    CSoundItem* item() {
        return g_SoundManager.addSoundFile(scratch.file("step.wav").c_str(), 0, kEventSoundFlags,
                                           DS3DALG_DEFAULT);
    }
    std::vector<int32_t> frames(const CreatureAnimation& animation) const {
        std::vector<int32_t> out;
        for (const auto& event : animation.GetSoundEvents()) {
            out.push_back(event->iFrame);
        }
        return out;
    }

    SoundScratchDir scratch{"creature_sounds"};
    std::unique_ptr<LoopbackSound> sound;
};

TEST_F(CreatureSounds, EventsStayInFrameOrderWithOneEventAFrame) {
    start(true);
    CreatureAnimation animation(1, 0, 100, nullptr, 0);
    CSoundItem* a = item();
    CSoundItem* b = item();
    CSoundItem* c = item();
    animation.AddSoundEvent(a, 20);
    animation.AddSoundEvent(b, 5);
    animation.AddSoundEvent(c, 12);
    EXPECT_EQ(frames(animation), (std::vector<int32_t>{5, 12, 20}));
    animation.AddSoundEvent(b, 5);
    animation.AddSoundEvent(c, 5);
    EXPECT_EQ(frames(animation), (std::vector<int32_t>{5, 12, 20}));
    EXPECT_EQ(animation.GetSoundEvents()[0]->Sounds, (std::vector<CSoundItem*>{b, c}));
    animation.AddEffectEvent(40, 7);
    animation.AddEffectEvent(10, 3);
    ASSERT_EQ(animation.GetEffectEvents().size(), 2u);
    EXPECT_EQ(animation.GetEffectEvents()[0].iFrame, 40); // in the order added
    EXPECT_EQ(animation.GetEffectEvents()[1].iKind, 2);
    EXPECT_EQ(animation.GetEffectEvents()[1].iValue, 3);
    // Two different sounds at one frame play both.
    animation.PlaySoundEvents(5, 1, 0.0f, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(b->m_iPlayCount, 1);
    EXPECT_EQ(c->m_iPlayCount, 1);
    EXPECT_EQ(a->m_iPlayCount, 0);
    // Taking a sound out deletes it; an event left empty goes.
    const uint32_t held = g_SoundManager.m_Sounds.Count();
    EXPECT_TRUE(animation.RemoveSound(a, 20));
    EXPECT_FALSE(g_SoundManager.holdsSound(a));
    EXPECT_EQ(g_SoundManager.m_Sounds.Count(), held - 1);
    EXPECT_EQ(frames(animation), (std::vector<int32_t>{5, 12}));
    EXPECT_FALSE(animation.RemoveSound(c, 12 + 1));
    EXPECT_TRUE(animation.RemoveEffectEvent(0));
    EXPECT_FALSE(animation.RemoveEffectEvent(1));
    // Clearing destroys the events with their sounds and resets the record, the key kept.
    animation.Clear();
    EXPECT_TRUE(animation.GetSoundEvents().empty());
    EXPECT_TRUE(animation.GetEffectEvents().empty());
    EXPECT_EQ(animation.GetId(), -1);
    EXPECT_EQ(animation.GetKey(), 2);
    EXPECT_EQ(animation.GetLastFrame(), 0);
    EXPECT_EQ(g_SoundManager.m_Sounds.Count(), held - 3);
}

TEST_F(CreatureSounds, AWindowPlaysTheEventsFromItsStartUpToItsEnd) {
    start(true);
    CreatureAnimation animation(1, 0, 100, nullptr, 0);
    std::map<int32_t, CSoundItem*> at;
    for (int32_t frame : {9, 10, 12, 14, 15}) {
        at[frame] = item();
        animation.AddSoundEvent(at[frame], frame);
    }
    struct Row {
        int32_t start;
        int32_t window;
        std::vector<int32_t> played;
    };
    for (const Row& row : {Row{10, 5, {10, 12, 14}}, Row{10, -3, {}}, Row{10, 0, {}}, Row{15, 1, {15}},
                           Row{0, 9, {}}, Row{-20, 100, {9, 10, 12, 14, 15}}}) {
        std::map<int32_t, int32_t> before;
        for (const auto& [frame, sound] : at) {
            before[frame] = sound->m_iPlayCount;
        }
        animation.PlaySoundEvents(row.start, row.window, 1.0f, 0.0f, 1.0f, nullptr);
        for (const auto& [frame, sound] : at) {
            const bool expected = std::find(row.played.begin(), row.played.end(), frame) != row.played.end();
            EXPECT_EQ(sound->m_iPlayCount - before[frame], expected ? 1 : 0)
                << "start " << row.start << " window " << row.window << " frame " << frame;
        }
        sound->render(2205);
    }
}

TEST_F(CreatureSounds, ThreeDimensionalAndFlatPlayback) {
    for (bool sound3D : {true, false}) {
        start(sound3D);
        CreatureAnimation animation(1, 0, 100, nullptr, 0);
        CSoundItem* step = item();
        animation.AddSoundEvent(step, 50);
        CSoundItemOwner* owner = createSoundOwner();
        ASSERT_NE(owner, nullptr);
        animation.PlaySoundEvents(0, 100, 3.0f, 0.0f, 4.0f, owner);
        const AnimationSoundEvent& event = *animation.GetSoundEvents()[0];
        EXPECT_EQ(event.vPosition, D3DXVECTOR3(3.0f, 0.0f, 4.0f)); // stored either way
        EXPECT_EQ(step->m_iPlayCount, 1);
        // With 3D sound the instance is positional and kept by its owner; without, it plays flat.
        EXPECT_EQ(g_SoundManager.m_PendingEvents.Count(), sound3D ? 1u : 0u);
        EXPECT_EQ(owner->count(), sound3D ? 1u : 0u);
        if (!sound3D) {
            // A second play starts from the window, as a byte offset into the buffer.
            step->m_pSound->Stop();
            animation.PlaySoundEvents(0, 100, 3.0f, 0.0f, 4.0f, owner);
            DWORD play = 0;
            DWORD write = 0;
            step->m_pSound->GetCurrentPosition(&play, &write);
            EXPECT_EQ(play, 100u);
        }
        animation.StopSounds();
        DWORD status = 0;
        step->m_pSound->GetStatus(&status);
        EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
        deleteSoundOwner(&owner);
        sound.reset();
    }
}

// Creatures of one mesh share its animation records and so their sound items: a second creature's
// step must not move the cursor of the buffer that plays the first one's; it plays on a duplicate.
TEST_F(CreatureSounds, CreaturesOfOneMeshHearTheirStepsToTheEnd) {
    start(true);
    CreatureAnimation walk(1, 0, 1000, nullptr, 0);
    CSoundItem* step = item(); // 50 ms, 1102 frames
    walk.AddSoundEvent(step, 50);
    CSoundItemOwner* first = createSoundOwner();
    CSoundItemOwner* second = createSoundOwner();
    walk.PlaySoundEvents(0, 100, 0.0f, 0.0f, 1.0f, first);
    sound->render(551);
    DWORD before = 0;
    DWORD write = 0;
    step->m_pSound->GetCurrentPosition(&before, &write);
    walk.PlaySoundEvents(0, 100, 0.0f, 0.0f, 1.0f, second);
    DWORD after = 0;
    step->m_pSound->GetCurrentPosition(&after, &write);
    EXPECT_GE(after, before) << "the first creature's step went back";
    ASSERT_EQ(first->count(), 1u);
    ASSERT_EQ(second->count(), 1u);
    EXPECT_FALSE(first->record(0)->duplicate);
    EXPECT_TRUE(second->record(0)->duplicate);
    auto playing = [](IDirectSoundBuffer* buffer) {
        DWORD status = 0;
        buffer->GetStatus(&status);
        return (status & DSBSTATUS_PLAYING) != 0;
    };
    // The first step ends 50 ms after it began; the second plays on to its own end.
    sound->render(600);
    EXPECT_FALSE(playing(step->m_pSound));
    EXPECT_TRUE(playing(second->record(0)->pSound));
    g_SoundManager.onTimer(SOUND_TIMER_ID);
    EXPECT_EQ(first->count(), 0u);
    EXPECT_EQ(second->count(), 1u);
    sound->render(600);
    g_SoundManager.onTimer(SOUND_TIMER_ID);
    EXPECT_EQ(second->count(), 0u);
    EXPECT_EQ(step->m_iPlayCount, 2);
    deleteSoundOwner(&first);
    deleteSoundOwner(&second);
}

TEST_F(CreatureSounds, WalkingFootstepsPlayOncePerCycleThroughTheOwner) {
    start(true);
    ModelSetArchive archive;
    ASSERT_TRUE(archive.ok());
    auto humanoid = assembleCreature(nullptr, "humanoid", humanoidAnimations());
    ASSERT_NE(humanoid, nullptr);
    CreatureAnimation* walk = humanoid->FindAnimation(demo::kAnimWalk);
    ASSERT_EQ(walk->GetLastFrame(), 1000);
    CSoundItem* left = item();
    CSoundItem* right = item();
    walk->AddSoundEvent(left, 0);
    walk->AddSoundEvent(right, 500);
    CSoundItemOwner* owner = createSoundOwner();
    humanoid->PlayAnimation(demo::kAnimWalk, 0);
    int32_t counter = 0;
    for (int frame = 0; frame < 30; ++frame) {
        counter += 100;
        humanoid->SetFrameStep(100);
        humanoid->SetCurrentFrame(counter);
        uint8_t blending = 0;
        counter = humanoid->AdvanceAnimation(&blending, &counter, 0, 1);
        humanoid->PlayFrameSounds(demo::kAnimWalk, counter, blending, -1, 0, owner, 0.0f, 0.0f, 1.0f);
        sound->render(2205);
    }
    EXPECT_EQ(left->m_iPlayCount, 3);
    EXPECT_EQ(right->m_iPlayCount, 3);
    deleteSoundOwner(&owner);
}

TEST_F(CreatureSounds, WhileBlendingTheQueuedAnimationPlaysItsOwnFrames) {
    start(true);
    CCreatureObject creature(0);
    auto* walk = new CreatureAnimation(1, 0, 1000, nullptr, 0);
    auto* run = new CreatureAnimation(2, 0, 500, nullptr, 0);
    CSoundItem* walkStart = item();
    CSoundItem* walkMiddle = item();
    CSoundItem* runStart = item();
    walk->AddSoundEvent(walkStart, 0);
    walk->AddSoundEvent(walkMiddle, 550);
    run->AddSoundEvent(runStart, 50);
    creature.AddAnimation(walk);
    creature.AddAnimation(run);
    creature.SetFrameStep(100);
    // Blending at walk frame 100: the current animation's window starts at 0 and plays nothing.
    creature.PlayFrameSounds(1, 100, 1, 2, 100, nullptr, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(walkStart->m_iPlayCount, 0);
    EXPECT_EQ(runStart->m_iPlayCount, 1);
    creature.PlayFrameSounds(1, 600, 1, 2, 40, nullptr, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(walkMiddle->m_iPlayCount, 1);
    EXPECT_EQ(runStart->m_iPlayCount, 1); // 40 - 100 < 0
    // Not blending: from 0 on.
    creature.PlayFrameSounds(1, 100, 0, 2, 100, nullptr, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(walkStart->m_iPlayCount, 1);
    creature.PlayFrameSounds(7, 100, 0, 2, 100, nullptr, 0.0f, 0.0f, 0.0f); // no such animation
    EXPECT_EQ(runStart->m_iPlayCount, 1);
}

TEST_F(CreatureSounds, PoseAtFrameSoundsOnlyWithItsSwitch) {
    start(true);
    CCreatureObject creature(0);
    auto* idle = new CreatureAnimation(0, 0, 1000, nullptr, 0);
    CSoundItem* early = item();
    CSoundItem* late = item();
    idle->AddSoundEvent(early, 60);
    idle->AddSoundEvent(late, 160);
    creature.AddAnimation(idle);
    creature.SetAnimationsLoaded(true);
    creature.PlayAnimation(0, 0);
    creature.PoseAtFrame(50, 50);
    EXPECT_EQ(early->m_iPlayCount, 0);
    creature.SetPoseFrameSounds(1);
    creature.PoseAtFrame(50, 50); // frames 50 to 149
    EXPECT_EQ(early->m_iPlayCount, 1);
    EXPECT_EQ(late->m_iPlayCount, 0);
}

TEST_F(CreatureSounds, ACreatureDeletedWhileOrAfterTheManagerRuns) {
    start(true);
    auto early = std::make_unique<CCreatureObject>(0);
    auto late = std::make_unique<CCreatureObject>(0);
    for (CCreatureObject* creature : {early.get(), late.get()}) {
        auto* animation = new CreatureAnimation(0, 0, 100, nullptr, 0);
        animation->AddSoundEvent(item(), 10);
        animation->AddSoundEvent(item(), 20);
        creature->AddAnimation(animation);
        animation->PlaySoundEvents(0, 100, 0.0f, 0.0f, 1.0f, nullptr);
    }
    const uint32_t held = g_SoundManager.m_Sounds.Count();
    early.reset(); // its sounds leave the running manager
    EXPECT_EQ(g_SoundManager.m_Sounds.Count(), held - 2);
    sound.reset(); // the manager closes and deletes every item it holds
    late.reset();  // the events forget the deleted items
}

} // namespace
