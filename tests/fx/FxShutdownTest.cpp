// A whole start-up and shut-down with running emitters that hold textures and sounds: the effects go
// while the device and the sound manager still exist, children handed back by their parents included,
// and nothing is touched after its owner closed (run under the sanitizers, leaks included).

#include "FxTestEmitter.h"
#include "engine/ArchiveFile.h"
#include "engine/CommandLine.h"
#include "engine/EngineGlobals.h"
#include "engine/MainWindow.h"
#include "engine/Startup.h"
#include "engine/StartupHooks.h"
#include "fx/FxManager.h"
#include "fx/FxSettings.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/win/SdlWindow.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "tests/sound/SoundTestSupport.h"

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

void startEffects() {
    g_FxManager.SetResourcePaths(&g_pD3DDevice, nullptr, nullptr, nullptr, nullptr);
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
    g_bFramesRan =
        parent->m_pTexture != nullptr && parent->m_pSound != nullptr && parent->m_iLiveParticles > 0;
}

} // namespace

TEST(FxShutdown, EffectsGoWhileTheDeviceAndTheSoundsExist) {
    ScratchDir dir("fx_shutdown");
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> entries = {
        {"Textures\\spark.tga", whiteTga()}, {"util_textures\\selection", {'m', 'a', 'r', 'k', 's'}}};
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
    EXPECT_EQ(g_iFxEmitterCount, 0);
    EXPECT_EQ(g_iFxParticleCount, 0);
    EXPECT_EQ(g_FxManager.m_ActiveEmitters.Count() + g_FxManager.m_InactiveEmitters.Count(), 0);
    ASSERT_EQ(::chdir("/"), 0);
}
