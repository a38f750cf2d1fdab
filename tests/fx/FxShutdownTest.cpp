// A whole start-up and shut-down with running emitters that hold textures, sounds, meshes, rings and
// decals: the effects go while the device and the sound manager still exist, children handed back by
// their parents included, and nothing is touched after its owner closed (run under the sanitizers,
// leaks included).

#include "FxTestEmitter.h"
#include "engine/ArchiveFile.h"
#include "engine/CommandLine.h"
#include "engine/EngineGlobals.h"
#include "engine/MainWindow.h"
#include "engine/Startup.h"
#include "engine/StartupHooks.h"
#include "fx/FxBloodEmitter.h"
#include "fx/FxEmitter29.h"
#include "fx/FxGlowSphereEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxMeshEmitter.h"
#include "fx/FxSettings.h"
#include "fx/FxTerrainHooks.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/win/SdlWindow.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/fxwriter/FxMeshFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

bool g_bFramesRan = false;

// A 2 x 2 white TGA (image type 2, 32 bits).
std::vector<uint8_t> whiteTga() {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = 32;
    bytes.insert(bytes.end(), 16, 0xFF);
    return bytes;
}

// Decals of the terrain: vertex buffers of the device, which the puddles must give up before it goes.
IDirect3DVertexBuffer8* buildDecal(const D3DXVECTOR3&, float, D3DCOLOR) {
    IDirect3DVertexBuffer8* decal = nullptr;
    g_pD3DDevice->CreateVertexBuffer(108, 0, 0, D3DPOOL_MANAGED, &decal);
    return decal;
}

// Effects with meshes, rings and puddles: a mesh emitter whose thrown meshes hold blood emitters, a
// blood spurt that leaves puddles with decals at once, a glow sphere and a ring pair.
void startMeshEffects() {
    FxTerrainHooks terrain;
    terrain.buildDecal = buildDecal;
    setFxTerrainHooks(terrain);
    FxMeshEmitter* meshes = g_FxManager.CreateMeshEmitter();
    meshes->loadMesh(1, "shard.vtf", 0, 1);
    meshes->m_fParticleLifetime = 100.0f;
    meshes->m_iMeshParticlesPerStart = 3;
    meshes->Start();
    FxBloodEmitter* blood = g_FxManager.CreateBloodEmitter(1, 0xFF770000);
    blood->m_iDripModulus = 1;
    // Thrown down from just above the ground, the drops land within their first steps.
    blood->setPosition(0.0f, 0.05f, 0.0f);
    blood->m_vVelocity = D3DXVECTOR3(0.0f, -5.0f, 0.0f);
    blood->Start();
    g_FxManager.CreateGlowSphereEmitter()->Start();
    g_FxManager.CreateEmitter29()->Start();
}

void startEffects() {
    g_FxManager.SetResourcePaths(&g_pD3DDevice, nullptr, nullptr, nullptr, nullptr);
    startMeshEffects();
    auto* parent = new FxTestParentEmitter(&g_FxManager);
    g_FxManager.RegisterEmitter(parent);
    for (FxEmitter* emitter : {static_cast<FxEmitter*>(parent), static_cast<FxEmitter*>(parent->child)}) {
        emitter->setTexture("spark.tga");
        emitter->SetSoundFromArchive("crackle.wav");
        emitter->m_bSoundLooped = 1;
        emitter->Start();
    }
    for (int i = 0; i < 5; ++i) {
        g_FxManager.Update(1.0);
        g_FxManager.Render();
    }
    g_bFramesRan = parent->m_pTexture != nullptr && parent->m_pSound != nullptr &&
                   parent->m_iLiveParticles > 0 && g_iFxBloodHits > 0;
}

} // namespace

TEST(FxShutdown, EffectsGoWhileTheDeviceAndTheSoundsExist) {
    SoundScratchDir dir("fx_shutdown");
    const std::string texture = "spark.tga";
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> entries = {
        {"Textures\\spark.tga", whiteTga()},
        {"Textures\\blah.tga", whiteTga()},
        {"Textures\\star.tga", whiteTga()},
        {"FXResource\\msh\\shard.vtf", encodeVtf(fxShardShape(0), &texture)},
        {"FXResource\\msh\\geosphere.vtf", encodeVtf(fxSphereShape(4, 6), nullptr)},
        {"util_textures\\selection", {'m', 'a', 'r', 'k', 's'}}};
    for (const auto& [name, file] : std::vector<std::pair<std::string, std::string>>{
             {"archive.dat", ""}, {"sounds.dat", "mfx\\crackle.wav"}}) {
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(dir.file(name).c_str(), 0));
        if (file.empty()) {
            for (const auto& [entry, data] : entries) {
                writer.Append(entry.c_str(), data.data(), static_cast<uint32_t>(data.size()));
            }
        } else {
            const std::vector<uint8_t> wave = makeWave(WaveParams{});
            writer.Append(file.c_str(), wave.data(), static_cast<uint32_t>(wave.size()));
        }
        ASSERT_TRUE(writer.Finish());
    }
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    static std::vector<std::string> args = {"/nonexistent/velkari", "TOKEN"};
    static std::vector<char*> argv = {args[0].data(), args[1].data()};
    setCommandLine(static_cast<int>(argv.size()), argv.data());
    sdlSetWindowFlags(0);
    d3d8SetBackendFactory(std::make_shared<D3D8NullBackendFactory>());
    registerWindowClass("pod4", mainWndProc, nullptr, 136);
    g_hWnd = createMainWindow("pod4", WS_POPUP, nullptr);

    StartupHooks hooks;
    hooks.initSoundManager = [](HWND window, bool sound3D) {
        g_b3DSound = sound3D;
        return g_SoundManager.init(window, DSSCL_PRIORITY, 2, 22050, 16);
    };
    hooks.destroySoundManager = [] { g_SoundManager.destroy(); };
    hooks.initParticles = startEffects;
    hooks.releaseEffects = [] { g_FxManager.ReleaseAllEmitters(); };
    setStartupHooks(hooks);

    ASSERT_TRUE(initGame());
    EXPECT_TRUE(g_bFramesRan);
    EXPECT_GT(g_iFxEmitterCount, 1);
    exitGame();
    setFxTerrainHooks(FxTerrainHooks{});
    EXPECT_EQ(g_iFxEmitterCount, 0);
    EXPECT_EQ(g_iFxParticleCount, 0);
    EXPECT_EQ(g_FxManager.m_ActiveEmitters.Count() + g_FxManager.m_InactiveEmitters.Count(), 0);
    ASSERT_EQ(::chdir("/"), 0);
}
