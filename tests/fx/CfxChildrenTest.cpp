// The child emitters of a compound effect's emitters: the script loads its emitters while registration is
// off, so the children their types make join the particle manager when the effect starts, puff and are
// drawn while the effect runs, and run out and leave once the effect is gone.

#include "CfxTestSupport.h"
#include "fx/FxBloodEmitter.h"
#include "fx/FxBoidEmitter.h"
#include "fx/FxDropEmitter.h"
#include "fx/FxEmitter15.h"
#include "fx/FxEmitter17.h"
#include "fx/FxEmitter18.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxWaterEmitter.h"
#include "tools/fxwriter/CfxScriptFile.h"
#include "tools/fxwriter/FxBoidFile.h"
#include "tools/fxwriter/FxGeometryFiles.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Every emitter below the parent: its children and theirs.
std::vector<FxEmitter*> childrenOf(FxEmitter* e) {
    std::vector<FxEmitter*> direct;
    if (auto* fire = dynamic_cast<FxFireEmitter*>(e)) {
        direct = {fire->m_pSmoke};
    } else if (auto* bolt = dynamic_cast<FxEmitter17*>(e)) {
        direct = {bolt->m_pRingChild, bolt->m_pSparkChild};
    } else if (auto* blood = dynamic_cast<FxBloodEmitter*>(e)) {
        direct = {blood->m_pDripChild};
    } else if (auto* drops = dynamic_cast<FxDropEmitter*>(e)) {
        direct.assign(std::begin(drops->m_apSplashes), std::end(drops->m_apSplashes));
    } else if (auto* boids = dynamic_cast<FxBoidEmitter*>(e)) {
        direct = {boids->m_pParticleEmitter};
    }
    std::vector<FxEmitter*> all;
    for (FxEmitter* child : direct) {
        if (child != nullptr) {
            all.push_back(child);
            for (FxEmitter* below : childrenOf(child)) {
                all.push_back(below);
            }
        }
    }
    return all;
}

} // namespace

class CfxChildrenTest : public CfxTest {
protected:
    void SetUp() override {
        CfxTest::SetUp();
        useEffectTextures();
    }

    // An effect of one emitter of the file, read from its binary script as from "cfx.dat".
    std::unique_ptr<CfxEffect> scriptOf(const FxFileDesc& file) {
        CfxScriptWriter writer;
        writer.emitter("parent", "parent.pep", file);
        const std::vector<uint8_t> bytes = writer.binary();
        auto effect = std::make_unique<CfxEffect>(manager.get());
        CMemFile in;
        in.Attach(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
        FxMemStream stream(in);
        EXPECT_EQ(effect->loadBinaryStream(stream), 1);
        effect->m_iEnabled = 1;
        return effect;
    }

    bool registered(const FxEmitter* e) const { return active(e) || inactive(e); }
};

TEST_F(CfxChildrenTest, TheChildrenOfEveryParentTypeJoinTheManagerWhenTheEffectStarts) {
    const FxFileDesc fire = fxFireFile();
    FxBoidSettings flock;
    struct ParentCase {
        const char* name;
        FxFileDesc file;
        size_t children;
    };
    const ParentCase cases[] = {{"fire", fire, 1},
                                {"bolt", fxBoltFile(), 2},
                                {"blood", fxBloodFile(), 1},
                                {"drops", fxDropFile(), 5},
                                {"boids of fire", fxBoidFile(flock, &fire), 2}};
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto effect = scriptOf(c.file);
        FxEmitter* parent = effect->m_aSlots[0].emitter;
        ASSERT_NE(parent, nullptr);
        const std::vector<FxEmitter*> children = childrenOf(parent);
        ASSERT_EQ(children.size(), c.children);
        std::vector<float> grounds;
        for (FxEmitter* child : children) {
            EXPECT_FALSE(child->m_bRegistered) << "loaded while registration is off";
            grounds.push_back(child->m_fGroundHeight);
        }
        effect->Start(0, nullptr, 0, nullptr, 0);
        effect->Update(0);
        EXPECT_TRUE(registered(parent));
        for (size_t k = 0; k < children.size(); ++k) {
            EXPECT_TRUE(registered(children[k])) << k;
            EXPECT_EQ(children[k]->m_fGroundHeight, grounds[k]) << "kept through the registration";
        }
        // A second start finds them registered and leaves them as they are.
        effect->Start(0, nullptr, 0, nullptr, 0);
        EXPECT_EQ(manager->m_ActiveEmitters.Count() + manager->m_InactiveEmitters.Count(),
                  static_cast<int>(children.size()) + 1);
        // Gone with the effect: the parent at once, its children once the manager has ended them.
        effect.reset();
        for (int frame = 0; frame < 3; ++frame) {
            manager->Update(1.0);
        }
        EXPECT_EQ(manager->m_ActiveEmitters.Count(), 0);
        EXPECT_EQ(manager->m_InactiveEmitters.Count(), 0);
    }
}

TEST_F(CfxChildrenTest, AScriptsFireSmokesAndItsSmokeRunsOutAfterTheEffect) {
    FxFireSettings settings;
    settings.deathModulus = 1;
    FxFileDesc file = fxFireFile(settings);
    file.base.particlesPerEmission = 4;
    file.base.particleLifetime = 1000.0f;
    file.children[0].base.particleLifetime = 3.0f;
    auto effect = scriptOf(file);
    auto* fire = static_cast<FxFireEmitter*>(effect->m_aSlots[0].emitter);
    FxWaterEmitter* smoke = fire->m_pSmoke;
    effect->Start(0, nullptr, 0, nullptr, 0);
    effect->Update(0);
    manager->Update(1.0);
    ASSERT_GT(particleCountOf(fire), 0);
    endParticlesOf(fire);
    manager->Update(1.0);
    const int puffs = particleCountOf(smoke);
    EXPECT_GE(puffs, 4) << "a puff for every flame that died";

    // The puffs move with the updates and are drawn, also after the effect and its fire are gone.
    effect.reset();
    EXPECT_TRUE(registered(smoke)) << "handed back to the manager, which ends it once it is empty";
    FxParticle* puff = nullptr;
    for (auto* node = manager->m_SortedParticles.Head(); node != nullptr; node = node->next) {
        puff = node->value->m_pEmitter == smoke ? node->value : puff;
    }
    ASSERT_NE(puff, nullptr);
    puff->m_vVelocity = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 before = puff->m_vPosition;
    manager->Update(1.0);
    EXPECT_GT(puff->m_vPosition.y, before.y);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    backend()->clearLog();
    manager->Render();
    device->EndScene();
    EXPECT_EQ(backend()->callsOf(D3D8NullCall::Kind::Draw).size(),
              static_cast<size_t>(particleCountOf(smoke)));
    EXPECT_EQ(particleCountOf(smoke), puffs);
    for (int frame = 0; frame < 100 && registered(smoke); ++frame) {
        manager->Update(1.0);
    }
    EXPECT_EQ(particleCount(), 0);
    EXPECT_EQ(manager->m_ActiveEmitters.Count() + manager->m_InactiveEmitters.Count(), 0);
}
