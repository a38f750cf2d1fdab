#pragma once
// Shared by the compound-effect tests: effects built from command records around the tests' emitter
// type, and "cfx.dat" archives of the tests' own.

#include "FxFakeViews.h"
#include "FxTestSupport.h"
#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "fx/CfxEffect.h"
#include "fx/CfxManager.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

inline CfxCommand cfxCommand(int32_t id, int32_t slot = -1, std::array<float, 3> f = {},
                             std::array<int32_t, 3> i = {}) {
    CfxCommand command;
    command.id = id;
    command.slot = slot;
    std::copy(f.begin(), f.end(), command.f);
    std::copy(i.begin(), i.end(), command.i);
    return command;
}

class CfxTest : public FxManagerTest {
protected:
    void TearDown() override {
        setFxGameHooks({});
        g_pCfxArchive = nullptr;
        cfxArchive.reset();
        FxManagerTest::TearDown();
    }

    // An effect of the commands (the end mark appended) with a loaded test emitter in each of the first
    // `emitters` slots, one particle an emission, not yet registered.
    std::unique_ptr<CfxEffect> effectOf(std::vector<CfxCommand> commands, int emitters = 1) {
        auto effect = std::make_unique<CfxEffect>(manager.get());
        for (int k = 0; k < emitters; ++k) {
            auto* emitter = new FxTestEmitter(manager.get());
            emitter->m_pDevice = device;
            emitter->m_iParticlesPerEmission = 1;
            emitter->m_fParticleLifetime = 1000.0f;
            emitter->m_bMove = 0;
            effect->m_aSlots[k].emitter = emitter;
            effect->m_aSlots[k].loadedParticles = 1;
        }
        commands.push_back(cfxCommand(CFX_END_MARK));
        effect->m_Commands = std::move(commands);
        effect->m_iEnabled = 1;
        return effect;
    }

    FxTestEmitter* emitterOf(CfxEffect& effect, int slot = 0) {
        return static_cast<FxTestEmitter*>(effect.m_aSlots[slot].emitter);
    }

    // "cfx.dat" with the entries.
    void useCfxArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        const std::string path = scratch.path("cfx.dat");
        {
            CArchiveFile writer;
            ASSERT_TRUE(writer.Create(path.c_str(), 0));
            for (const auto& [name, data] : entries) {
                ASSERT_GE(writer.Append(name.c_str(), data.data(), static_cast<uint32_t>(data.size())), 0);
            }
            ASSERT_TRUE(writer.Finish());
        }
        cfxArchive = std::make_unique<CArchiveFile>();
        ASSERT_EQ(cfxArchive->Open(path.c_str()), static_cast<int>(entries.size()));
        g_pCfxArchive = cfxArchive.get();
    }

    std::unique_ptr<CArchiveFile> cfxArchive;
};
