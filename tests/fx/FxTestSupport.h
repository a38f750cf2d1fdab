#pragma once
// Shared by the effect tests: a particle manager on a null-device fixture with the tests' emitter type,
// and the detail settings put back after every test.

#include "FxTestEmitter.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "engine/TextureManager.h"
#include "fx/FxManager.h"
#include "fx/FxParticle.h"
#include "fx/FxSettings.h"
#include "fx/FxStream.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/Direct3DDevice8.h"
#include "platform/sys/CrtRand.h"
#include "platform/sys/SysClock.h"
#include "tests/engine/EngineTestDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

// The detail settings and switches, restored at the end of a test.
class FxSettingsGuard {
public:
    FxSettingsGuard()
        : m_sorting(g_bFxSorting), m_wind(g_bFxWind), m_halfRate(g_bFxHalfRate),
          m_interval(g_iFxSortInterval), m_registration(g_bFxRegistration), m_textures(g_bFxTextureLoad) {}
    ~FxSettingsGuard() {
        g_bFxSorting = m_sorting;
        g_bFxWind = m_wind;
        g_bFxHalfRate = m_halfRate;
        g_iFxSortInterval = m_interval;
        g_bFxRegistration = m_registration;
        g_bFxTextureLoad = m_textures;
    }

private:
    int32_t m_sorting, m_wind, m_halfRate, m_interval, m_registration, m_textures;
};

// A manager of the test's own on the null device, with a camera at (0, 0, -10) looking at the origin.
class FxManagerTest : public EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // A young process reads time 0, which fades take for "no start time": the tests' clock has run.
        clock.advance(1000);
        crtSrand(1);
        manager = std::make_unique<FxManager>();
        manager->SetResourcePaths(&device, &view, nullptr, &eye, &lookAt);
        D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
    }
    void TearDown() override {
        manager.reset();
        g_TextureManager.releaseAll();
        EngineDeviceTest::TearDown();
    }

    // A registered test emitter, as a factory hands it out: in the inactive list.
    FxTestEmitter* newEmitter() {
        auto* emitter = new FxTestEmitter(manager.get());
        emitter->m_pDevice = device;
        manager->RegisterEmitter(emitter);
        return emitter;
    }

    D3D8NullBackend* backend() const { return dynamic_cast<D3D8NullBackend*>(&device->backend()); }

    bool inList(const FxList<FxEmitter>& list, const FxEmitter* emitter) const {
        return list.Find(emitter) != nullptr;
    }
    bool active(const FxEmitter* emitter) const { return inList(manager->m_ActiveEmitters, emitter); }
    bool inactive(const FxEmitter* emitter) const { return inList(manager->m_InactiveEmitters, emitter); }
    int particleCount() const {
        return manager->m_SortedParticles.Count() + manager->m_UnsortedParticles.Count();
    }
    // The emitter's particles, those of the sorted list first.
    std::vector<FxParticle*> particlesOf(const FxEmitter* emitter) const {
        std::vector<FxParticle*> found;
        for (const FxList<FxParticle>* list : {&manager->m_SortedParticles, &manager->m_UnsortedParticles}) {
            for (auto* node = list->Head(); node != nullptr; node = node->next) {
                if (node->value->m_pEmitter == emitter) {
                    found.push_back(node->value);
                }
            }
        }
        return found;
    }
    int particleCountOf(const FxEmitter* emitter) const {
        return static_cast<int>(particlesOf(emitter).size());
    }
    // Kills every particle of the emitter at the next update.
    void endParticlesOf(const FxEmitter* emitter) const {
        for (FxParticle* particle : particlesOf(emitter)) {
            particle->m_fLife = 0.0f;
        }
    }
    // The first particle of the sorted list, else of the unsorted one.
    FxParticle* firstParticle() const {
        auto* node = manager->m_SortedParticles.Head() ? manager->m_SortedParticles.Head()
                                                       : manager->m_UnsortedParticles.Head();
        return node ? node->value : nullptr;
    }

    // The emitter's FX file as it saves it, and an emitter made from FX file bytes as from an archive.
    static std::vector<uint8_t> saved(FxEmitter* emitter) {
        CMemFile out;
        FxMemStream stream(out);
        emitter->SaveToStream(stream);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
    }
    FxEmitter* fromBytes(const std::vector<uint8_t>& bytes) {
        CMemFile in;
        in.Attach(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
        return manager->CreateByType(in);
    }

    // What logDebug wrote while the function ran.
    template <class F> std::string capturedLog(F run) {
        const std::string path = scratch.path("debug.log");
        std::filesystem::remove(path);
        setDebugLogPath(path.c_str());
        run();
        setDebugLogPath("");
        const std::vector<uint8_t> text = readBytes(path);
        return std::string(text.begin(), text.end());
    }

    // A game archive with every default texture of the emitter types (small white pictures).
    void useEffectTextures(std::vector<std::pair<std::string, std::vector<uint8_t>>> more = {}) {
        for (const char* name : {"fire_08.bmp", "flare magico 128.bmp", "water.bmp", "kroplica_04_alfa_2.tga",
                                 "krolewna_sniezynka_01_alfa.tga", "plumek_02.tga", "bielizna.tga",
                                 "blah.tga", "pff.tga", "star.tga", "blysk_a_wica_01.tga", "bluk.tga",
                                 "biale_koleczko_numer_9.tga", "kroplica_03.tga"}) {
            more.emplace_back(std::string("Textures\\") + name, makeTga(2, 2, 0xFFFFFFFF));
        }
        useArchive(more);
    }

    FxSettingsGuard settings;
    ManualClock clock;
    D3DXVECTOR3 eye{0.0f, 0.0f, -10.0f};
    D3DXVECTOR3 lookAt{0.0f, 0.0f, 0.0f};
    D3DXMATRIX view;
    std::unique_ptr<FxManager> manager;
};
