// The particle manager: the emitter lists through start, stop, release and removal; clearing; the
// wind; the sorting cadence; a seeded run; and the shut-down release of everything left.

#include "FxTestSupport.h"

#include <algorithm>
#include <vector>

namespace {

// Fixture for the list tests. Emitters start out registered in the inactive list, and the tests
// follow them by list membership, live particle count and a counter that goes up when an emitter
// is destroyed.
class FxListsTest : public FxManagerTest {
protected:
    // A started emitter with n particles of the given life, which makes nothing more by itself.
    FxTestEmitter* withParticles(int n, float life) {
        FxTestEmitter* emitter = newEmitter();
        emitter->Start();
        // Set to 0 so that later updates only age what is made here. EmitParticle below still
        // works, because a direct call doesn't depend on this count.
        emitter->m_iParticlesPerEmission = 0;
        emitter->m_fParticleLifetime = life;
        for (int i = 0; i < n; ++i) {
            emitter->EmitParticle();
        }
        return emitter;
    }
};

} // namespace

// Walks one emitter through its states. A stop with live particles is only a request: the emitter
// stays active until the last particle dies, then moves over by itself.
TEST_F(FxListsTest, NewStartedStoppedAndEmptied) {
    FxTestEmitter* emitter = newEmitter();
    EXPECT_TRUE(inactive(emitter));
    EXPECT_EQ(emitter->m_bRegistered, 1);
    EXPECT_EQ(emitter->m_bStarted, 0);
    EXPECT_EQ(emitter->m_pEye, &eye);
    EXPECT_EQ(emitter->m_pDevice, device);

    clock.advance(25);
    // On success Start returns the current timer value, which callers can test against the 0 of a
    // failed start.
    EXPECT_EQ(static_cast<DWORD>(emitter->Start()), timeGetTime());
    EXPECT_TRUE(active(emitter));
    EXPECT_FALSE(inactive(emitter));

    emitter->m_fParticleLifetime = 0.25f;
    manager->Update(1.0); // emits 2 particles of life 0.25 (ageing 0.1 an update)
    emitter->stop();
    EXPECT_TRUE(active(emitter));
    EXPECT_EQ(emitter->m_bStopPending, 1);
    // New particles don't age in the update that makes them. The next two updates take the life
    // from 0.25 to 0.15 and 0.05, so the emitter is still active; the third goes below zero and
    // empties it.
    manager->Update(1.0);
    manager->Update(1.0);
    EXPECT_TRUE(active(emitter));
    manager->Update(1.0);
    EXPECT_EQ(emitter->m_iLiveParticles, 0);
    EXPECT_TRUE(inactive(emitter));

    // Stopped without particles: at once.
    emitter->Start();
    emitter->stop();
    EXPECT_TRUE(inactive(emitter));
    EXPECT_EQ(emitter->m_bStopPending, 0);
}

// Start also registers an emitter that is in no list yet. With registration off it returns 0 and
// leaves the emitter outside both lists; once it is on again, the same call puts the emitter
// straight into the active list.
TEST_F(FxListsTest, StartFailsWhileRegistrationIsOff) {
    auto* emitter = new FxTestEmitter(manager.get());
    g_bFxRegistration = 0;
    EXPECT_EQ(emitter->Start(), 0);
    EXPECT_EQ(emitter->m_bRegistered, 0);
    EXPECT_FALSE(active(emitter) || inactive(emitter));
    g_bFxRegistration = 1;
    EXPECT_NE(emitter->Start(), 0);
    EXPECT_TRUE(active(emitter));
}

TEST_F(FxListsTest, AOneShotEmitterGoesInactiveWhenEmptyAndStartsAgain) {
    FxTestEmitter* emitter = newEmitter();
    // An interval of 0 means a single emission: m_bEmitting drops to 0 in the same update, and
    // only another Start arms the emitter again.
    emitter->m_iEmissionInterval = 0;
    emitter->m_fParticleLifetime = 0.15f;
    emitter->Start();
    manager->Update(1.0);
    EXPECT_EQ(emitter->m_iLiveParticles, 2);
    EXPECT_EQ(emitter->m_bEmitting, 0);
    // Life 0.15 becomes 0.05 here and falls below zero in the next update. The emitter then goes
    // inactive without any call to stop.
    manager->Update(1.0);
    manager->Update(1.0);
    EXPECT_EQ(emitter->m_iLiveParticles, 0);
    EXPECT_TRUE(inactive(emitter));
    emitter->Start();
    EXPECT_TRUE(active(emitter));
    manager->Update(1.0);
    EXPECT_EQ(emitter->m_iLiveParticles, 2);
}

// Mode 1 ends emission but keeps the emitter enabled, so its particles go on until their life is
// over. The emitter must outlive them and is destroyed in the update where the last one dies.
TEST_F(FxListsTest, ReleaseModeOneLetsTheParticlesRunOut) {
    FxTestEmitter* emitter = withParticles(3, 0.25f);
    // The helper left this at 0. A nonzero value makes sure that the 0 expected below is the work
    // of ReleaseEmitter.
    emitter->m_iParticlesPerEmission = 5;
    int destroyed = 0;
    emitter->m_pDestroyed = &destroyed;
    EXPECT_EQ(manager->ReleaseEmitter(emitter, 1), 1);
    EXPECT_EQ(emitter->m_iParticlesPerEmission, 0);
    EXPECT_EQ(emitter->m_bEnabled, 1);
    EXPECT_EQ(emitter->m_bDying, 1);
    // Life goes from 0.25 to 0.15 and 0.05 in these two updates, so all three particles are still
    // there.
    manager->Update(1.0);
    manager->Update(1.0);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(particleCount(), 3);
    manager->Update(1.0); // the particles die, then the emitter goes
    EXPECT_EQ(particleCount(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager->m_ActiveEmitters.Count(), 0);
}

// Mode 0 doesn't wait for the particles. They have a life of 10 left, yet the next update removes
// them together with the emitter, even with a stop still pending.
TEST_F(FxListsTest, ReleaseModeZeroHidesAndEndsAtTheNextUpdate) {
    FxTestEmitter* emitter = withParticles(3, 10.0f);
    emitter->stop();
    ASSERT_TRUE(active(emitter));
    int destroyed = 0;
    emitter->m_pDestroyed = &destroyed;
    manager->ReleaseEmitter(emitter, 0);
    EXPECT_EQ(emitter->m_bEnabled, 0);
    manager->Update(1.0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(particleCount(), 0);
}

// Only moving it to the active list lets the next update find it, see that it has no particles and
// remove it. Null is accepted by release and removal, which then return 0.
TEST_F(FxListsTest, ReleasingAnInactiveEmitterMakesItActive) {
    FxTestEmitter* emitter = newEmitter();
    manager->ReleaseEmitter(emitter, 1);
    EXPECT_TRUE(active(emitter));
    EXPECT_EQ(manager->ReleaseEmitter(nullptr, 1), 0);
    EXPECT_EQ(manager->RemoveEmitter(nullptr), 0);
    manager->Update(1.0);
    EXPECT_EQ(manager->m_ActiveEmitters.Count(), 0);
}

TEST_F(FxListsTest, DyingEmittersInTheInactiveListAreRemoved) {
    FxTestEmitter* emitter = withParticles(2, 10.0f);
    manager->ReleaseEmitter(emitter, 1);
    // Forces a dying emitter into the inactive list while it still has particles. The update must
    // look for dying emitters there too, and it takes the particles along without letting their
    // life run out.
    manager->MoveEmitter(emitter, manager->m_ActiveEmitters, manager->m_InactiveEmitters);
    int destroyed = 0;
    emitter->m_pDestroyed = &destroyed;
    manager->Update(1.0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(particleCount(), 0);
}

// An unregistered emitter is in no list, so no later update could finish its release.
// ReleaseEmitter therefore deletes a self-owned one at once. One that isn't self-owned is left to
// its holder, though the call still returns 1.
TEST_F(FxListsTest, ReleasingAnUnregisteredSelfOwnedEmitterEndsIt) {
    int destroyed = 0;
    g_bFxRegistration = 0;
    auto* owned = new FxTestEmitter(manager.get());
    auto* borrowed = new FxTestEmitter(manager.get());
    g_bFxRegistration = 1;
    owned->m_pDestroyed = &destroyed;
    borrowed->m_pDestroyed = &destroyed;
    borrowed->m_bSelfOwned = 0;
    ASSERT_EQ(owned->m_bRegistered, 0);
    EXPECT_EQ(manager->ReleaseEmitter(owned, 1), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager->ReleaseEmitter(borrowed, 1), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(active(borrowed) || inactive(borrowed));
    delete borrowed;
    EXPECT_EQ(destroyed, 2);
}

// Removal acts at once, without an update, and takes the emitter's particles with it. A self-owned
// emitter is gone after the call and its pointer must not be used; the other is only unregistered
// and disabled, and its holder deletes it.
TEST_F(FxListsTest, RemoveDeletesOnlySelfOwnedEmitters) {
    FxTestEmitter* owned = withParticles(2, 10.0f);
    FxTestEmitter* borrowed = withParticles(2, 10.0f);
    borrowed->m_bSelfOwned = 0;
    int destroyed = 0;
    owned->m_pDestroyed = &destroyed;
    borrowed->m_pDestroyed = &destroyed;
    EXPECT_EQ(manager->RemoveEmitter(owned), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager->RemoveEmitter(borrowed), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(borrowed->m_bRegistered, 0);
    EXPECT_EQ(borrowed->m_bEnabled, 0);
    EXPECT_EQ(borrowed->m_iRemoved, 1);
    EXPECT_EQ(particleCount(), 0);
    // Not in a list any more: a second removal changes nothing.
    EXPECT_EQ(manager->RemoveEmitter(borrowed), 1);
    EXPECT_EQ(borrowed->m_iRemoved, 1);
    delete borrowed;
    EXPECT_EQ(destroyed, 2);
}

// Cleared particles are counted apart from those that died, but both must lower the live count. If
// it stayed at 3, a mode 1 release would go on waiting for particles that no longer exist.
TEST_F(FxListsTest, ClearingCountsTheParticlesGoneSoAReleaseEnds) {
    FxTestEmitter* emitter = withParticles(3, 10.0f);
    emitter->stop();
    manager->MarkClear(emitter);
    manager->ClearParticles();
    EXPECT_EQ(emitter->m_iCleared, 3);
    EXPECT_EQ(emitter->m_iDied, 0);
    EXPECT_EQ(emitter->m_iLiveParticles, 0);
    // The request is used up by the clear, so a later Update doesn't clear again.
    EXPECT_EQ(manager->m_pClearTarget, nullptr);
    EXPECT_EQ(manager->m_bClearPending, 0);
    int destroyed = 0;
    emitter->m_pDestroyed = &destroyed;
    manager->ReleaseEmitter(emitter, 1);
    manager->Update(1.0);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FxListsTest, AClearWithoutTargetTakesEveryParticle) {
    FxTestEmitter* a = withParticles(2, 10.0f);
    FxTestEmitter* b = withParticles(3, 10.0f);
    // The particle made next isn't sortable, so the clear has to reach beyond the sorted ones: 2
    // from the first emitter and 3 + 1 from the second make 6.
    b->m_bSortable = 0;
    b->EmitParticle();
    ASSERT_NE(a->m_pLastParticle, nullptr);
    manager->MarkClear(nullptr);
    manager->Update(1.0); // the pending clear runs first
    EXPECT_EQ(a->m_iCleared + b->m_iCleared, 6);
    EXPECT_EQ(particleCount(), 0);
    // An emitter remembers its last particle. The clear must reset that pointer, or it would refer
    // to a particle that is gone.
    EXPECT_EQ(a->m_pLastParticle, nullptr);
    EXPECT_EQ(b->m_pLastParticle, nullptr);
}

TEST_F(FxListsTest, PausedOrInactiveManagersOnlyClear) {
    FxTestEmitter* emitter = withParticles(2, 10.0f);
    // Lets the emitter emit again, so the unchanged count of 2 shows that a paused update neither
    // emits nor ages.
    emitter->m_iParticlesPerEmission = 1;
    manager->m_bPaused = 1;
    manager->Update(1.0);
    EXPECT_EQ(firstParticle()->m_fLife, 10.0f);
    EXPECT_EQ(particleCount(), 2);
    manager->m_bPaused = 0;
    manager->m_bActive = 0;
    // A clear that is asked for while the manager is inactive is still carried out by the next
    // Update, not put off until it is active again.
    manager->MarkClear(emitter);
    manager->Update(1.0);
    EXPECT_EQ(particleCount(), 0);
}

// Shut-down covers both lists. Parent, child and the plain emitter are destroyed, each counted
// once although the child also belongs to its parent, which gives 3. The emitter that isn't
// self-owned is only unregistered, and deleting it by hand makes 4.
TEST_F(FxListsTest, ShutdownReleasesEverythingAndChildrenHandedBack) {
    int destroyed = 0;
    auto* parent = new FxTestParentEmitter(manager.get());
    manager->RegisterEmitter(parent);
    parent->m_pDestroyed = &destroyed;
    parent->child->m_pDestroyed = &destroyed;
    parent->Start();
    parent->child->Start();
    parent->Tick();
    parent->child->Tick();
    FxTestEmitter* plain = withParticles(3, 10.0f);
    plain->m_pDestroyed = &destroyed;
    FxTestEmitter* orphan = newEmitter();
    orphan->m_bSelfOwned = 0;
    orphan->m_pDestroyed = &destroyed;

    manager->ReleaseAllEmitters();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(manager->m_ActiveEmitters.Count(), 0);
    EXPECT_EQ(manager->m_InactiveEmitters.Count(), 0);
    EXPECT_EQ(particleCount(), 0);
    EXPECT_EQ(orphan->m_bRegistered, 0);
    delete orphan;
    EXPECT_EQ(destroyed, 4);
}

// A new emitter is in the inactive list, so it can't be found in the active one. Adding it to the
// target without finding it first would list it twice and give a count of 2.
TEST_F(FxListsTest, MoveIgnoresEmittersNotInTheFirstList) {
    FxTestEmitter* emitter = newEmitter();
    manager->MoveEmitter(emitter, manager->m_ActiveEmitters, manager->m_InactiveEmitters);
    EXPECT_EQ(manager->m_InactiveEmitters.Count(), 1);
    EXPECT_EQ(manager->m_ActiveEmitters.Count(), 0);
}

// With no emitter registered the manager's frame stays at 0. A later emitter starts at 0 and
// receives each advance made after that.
TEST_F(FxListsTest, MeshFramesReachRegisteredEmitters) {
    manager->AdvanceMeshFrame();
    EXPECT_EQ(manager->m_iMeshFrame, 0);
    FxTestEmitter* emitter = newEmitter();
    EXPECT_EQ(emitter->m_iMeshFrame, 0);
    manager->AdvanceMeshFrame();
    EXPECT_EQ(emitter->m_iMeshFrame, 1);
}

TEST_F(FxListsTest, ANewDeviceReloadsTheTexturesByName) {
    useArchive({{"Textures\\bielizna.tga", makeTga(2, 2, 0xFFFFFFFF)}});
    FxTestEmitter* emitter = newEmitter();
    emitter->Start();
    emitter->setTexture("bielizna.tga");
    ASSERT_NE(emitter->m_pTexture, nullptr);
    // SetDevice takes the address of a device pointer. A null device makes the emitter drop its
    // texture but keep the name, from which the texture is loaded again once a device is back.
    IDirect3DDevice8* none = nullptr;
    manager->SetDevice(&none);
    EXPECT_EQ(emitter->m_pDevice, nullptr);
    EXPECT_EQ(emitter->m_pTexture, nullptr);
    manager->SetDevice(&device);
    EXPECT_EQ(emitter->m_pDevice, device);
    EXPECT_NE(emitter->m_pTexture, nullptr);
}

namespace {

class FxWindTest : public FxManagerTest {};

} // namespace

// Mode 0 sets the wind to zero, mode 1 keeps the one that was set, and mode 2 makes gusts. An
// unknown mode returns -1 and is stored as -1, but leaves the wind as it was.
TEST_F(FxWindTest, ModesAndGustsEverySixthUpdate) {
    manager->SetWind(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(manager->SetWindMode(1), 0);
    manager->Update(1.0);
    EXPECT_EQ(manager->m_vWind, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(manager->SetWindMode(3), -1);
    EXPECT_EQ(manager->m_iWindMode, -1);
    EXPECT_EQ(manager->m_vWind, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(manager->SetWindMode(0), 0);
    EXPECT_EQ(manager->m_vWind, D3DXVECTOR3(0.0f, 0.0f, 0.0f));

    manager->SetWindStrength(2.0f);
    EXPECT_EQ(manager->m_fWindHalfStrength, 1.0f);
    EXPECT_EQ(manager->SetWindMode(2), 0);
    crtSrand(9);
    const float u1 = static_cast<float>(crtRand()) * 3.0518509e-05f;
    const float u2 = static_cast<float>(crtRand()) * 3.0518509e-05f;
    // Seeding again makes the manager draw the same two numbers as above. With no emitters here,
    // nothing else takes numbers in between.
    crtSrand(9);
    for (int update = 1; update <= 5; ++update) {
        manager->Update(1.0);
        EXPECT_EQ(manager->m_vWind, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << update;
    }
    // The earlier update in mode 1 doesn't count towards the six. The gust is draw * strength -
    // half strength, so at strength 2 a draw of 0.75 gives 0.5. The first draw goes to x, the
    // second to z.
    manager->Update(1.0);
    EXPECT_EQ(manager->m_vWind, D3DXVECTOR3(u1 * 2.0f - 1.0f, 0.0f, u2 * 2.0f - 1.0f));
}

namespace {

// Fixture for the draw order. A test must create and start the emitter before it calls place.
class FxSortTest : public FxManagerTest {
protected:
    // Sortable particles at the given depths (z), in this order.
    void place(const std::vector<float>& depths) {
        // Takes out the particles of the round before, so the list holds just the new ones in the
        // order they are made. ClearParticles is called directly because an Update would also age
        // and move particles.
        manager->MarkClear(nullptr);
        manager->ClearParticles();
        for (float z : depths) {
            emitter->m_vOffset = D3DXVECTOR3(0.0f, 0.0f, z);
            emitter->EmitParticle();
        }
    }
    // Reads the depths from head to tail, which is the order the list holds now, sorted or not.
    std::vector<float> order() const {
        std::vector<float> depths;
        for (auto* node = manager->m_SortedParticles.Head(); node != nullptr; node = node->next) {
            depths.push_back(node->value->m_vPosition.z);
        }
        return depths;
    }

    FxTestEmitter* emitter = nullptr;
};

} // namespace

TEST_F(FxSortTest, SortedOnEveryThirdRenderFarthestFirst) {
    emitter = newEmitter();
    emitter->Start();
    emitter->m_bSweep = 1;
    const std::vector<float> shuffled = {1.0f, 5.0f, -2.0f, 3.0f};
    const std::vector<float> sorted = {5.0f, 3.0f, 1.0f, -2.0f};
    g_iFxSortInterval = 3;
    place(shuffled);
    for (int render = 1; render <= 6; ++render) {
        manager->Render();
        EXPECT_EQ(order(), render % 3 == 0 ? sorted : shuffled) << render;
        // Renders 1 and 2 leave the list alone and render 3 sorts it. It is shuffled again here,
        // since otherwise renders 4 and 5 would find it still sorted and prove nothing.
        if (render % 3 == 0) {
            place(shuffled);
        }
    }
    // An interval of 0 sorts on every render.
    g_iFxSortInterval = 0;
    for (int render = 0; render < 2; ++render) {
        place(shuffled);
        manager->Render();
        EXPECT_EQ(order(), sorted);
    }
}

TEST_F(FxSortTest, EqualDepthsKeepTheirOrder) {
    emitter = newEmitter();
    emitter->Start();
    emitter->m_bSweep = 1;
    g_iFxSortInterval = 0;
    place({1.0f, 2.0f, 1.0f, 2.0f});
    // Equal depths look the same in the result, so the particle itself is remembered. With a and b
    // for first and second, 1a 2a 1b 2b must become 2a 2b 1a 1b, which puts this one just before
    // the tail.
    FxParticle* firstOne = manager->m_SortedParticles.Head()->value;
    manager->Render();
    EXPECT_EQ(order(), (std::vector<float>{2.0f, 2.0f, 1.0f, 1.0f}));
    EXPECT_EQ(manager->m_SortedParticles.Tail()->prev->value, firstOne);
    // Keys from the view direction: -(d . position) with d = look-at - eye.
    EXPECT_EQ(firstOne->m_fDepthKey, -10.0f);
}

TEST_F(FxSortTest, ALongListSortsAndKeepsItsLinks) {
    backend()->setLogging(false);
    emitter = newEmitter();
    emitter->Start();
    emitter->m_bSweep = 1;
    g_iFxSortInterval = 0;
    std::vector<float> depths;
    for (int i = 0; i < 5000; ++i) {
        // 5003 is prime and doesn't divide 7919, so the 5000 values are all different: 0, 2916,
        // 829, 3745 and so on. As whole numbers below 5003 they are exact in a float, so the lists
        // can be compared for equality.
        depths.push_back(static_cast<float>((i * 7919) % 5003));
    }
    place(depths);
    manager->Render();
    std::vector<float> expected = depths;
    std::sort(expected.begin(), expected.end(), std::greater<float>());
    EXPECT_EQ(order(), expected);
    int backwards = 0;
    // The forward walk only proves the next links. Walking back from the tail shows that the sort
    // also set every prev link.
    for (auto* node = manager->m_SortedParticles.Tail(); node != nullptr; node = node->prev) {
        ++backwards;
    }
    EXPECT_EQ(backwards, 5000);
}

namespace {

class FxDeterminismTest : public FxManagerTest {};

// Position and velocity of one particle in the calculation by hand, kept in the order of emission.
struct RefParticle {
    D3DXVECTOR3 position;
    D3DXVECTOR3 velocity;
};

} // namespace

TEST_F(FxDeterminismTest, ASeededRunRepeatsItsPositions) {
    // An emitter sweeping from (0, 0, 0) to (10, 0, 0), one particle an update rising at 1, gusts of
    // wind every sixth update.
    FxTestEmitter* emitter = newEmitter();
    emitter->m_iParticlesPerEmission = 1;
    emitter->m_bSweep = 1;
    emitter->m_fParticleLifetime = 100.0f;
    emitter->m_vVelocity = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    emitter->setPosition(0.0f, 0.0f, 0.0f);
    // The second call turns the first position into the start of the sweep, so the order of the
    // two gives the direction from 0 to 10.
    emitter->setPosition(10.0f, 0.0f, 0.0f);
    emitter->Start();
    manager->SetWindMode(2);
    // Seeded last, after the setup, so the first number drawn in the loop belongs to the first
    // update.
    crtSrand(1);
    for (int i = 0; i < 10; ++i) {
        clock.advance(33);
        manager->Update(1.0);
    }

    // The same by hand: 0.1 of the velocity a step, the wind added to the velocity after the move.
    crtSrand(1);
    auto u = [] { return static_cast<float>(crtRand()) * 3.0518509e-05f; };
    std::vector<RefParticle> ref;
    D3DXVECTOR3 wind(0.0f, 0.0f, 0.0f);
    for (int update = 1; update <= 10; ++update) {
        // The wind draws before the emitter does. In update 6, draws 6 and 7 make the gust and
        // draw 8 places the new particle; any other order would shift all the positions that
        // follow.
        if (update % 6 == 0) {
            // Drawn into a variable first, because C++ doesn't fix the order in which arguments
            // are evaluated and x must get the earlier number.
            const float x = u() - 0.5f;
            wind = D3DXVECTOR3(x, 0.0f, u() - 0.5f);
        }
        for (RefParticle& p : ref) {
            // Moving comes before the wind, so a gust in update 6 first shows in the positions of
            // update 7.
            p.position += 0.1f * p.velocity;
            p.velocity += 0.1f * wind;
        }
        const float along = u();
        // Added after the loop over the others, since a particle doesn't move in the update that
        // makes it.
        ref.push_back({D3DXVECTOR3(along * 10.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f)});
    }
    // Must hold before the loop, which uses the list position as an index into ref. Nothing was
    // rendered, so the list is still in the order of emission.
    ASSERT_EQ(manager->m_SortedParticles.Count(), 10);
    size_t i = 0;
    for (auto* node = manager->m_SortedParticles.Head(); node != nullptr; node = node->next, ++i) {
        EXPECT_NEAR(node->value->m_vPosition.x, ref[i].position.x, 1e-5f) << i;
        EXPECT_NEAR(node->value->m_vPosition.y, ref[i].position.y, 1e-5f) << i;
        EXPECT_NEAR(node->value->m_vPosition.z, ref[i].position.z, 1e-5f) << i;
    }
    // The first particle rose 0.9 and drifted with the gusts of updates 6 to 9.
    EXPECT_NEAR(ref[0].position.y, 0.9f, 1e-5f);
}
