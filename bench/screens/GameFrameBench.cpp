// The game frame as a player has it: this program runs the client itself (every object of its wiring,
// the autopilot driving it) in a child process of its own, on the generated demo game directory, logged
// in through the screens to the test server (scenario "basic", in the parent process on its own loopback
// block). In the world the autopilot opens the main panel and says lines, so that the HUD is up (computer
// panel with its popups, main panel, chat with text, top bar, compass) with the scenario's creatures
// around; then the benchmark takes the frames over: a fixed camera path (the camera turned once around
// the player in kPathFrames frames, the logic clock stepped 33 ms a frame), every frame finished by a
// read-back.
//
// On the GL back end the path's GL calls are recorded once (tools/glrecord: buffers, textures and state
// as the back end issued them) and replayed straight through GL; the replay's last picture is checked
// equal to the recorded one first. On the null back end (a second child) the path is timed against a
// plain loop of the same draws that one frame's log lists (the same buffers, textures, transforms and
// vertex formats under one fixed state, user-memory draws from prepared vertices of the same size).
// Each side's best of kRounds, taken in turn; the frame's time in each pass (terrain, plants, creatures,
// effects, interface, sky; world updates: effects, weather, atmospherics and the visible terrain's
// collection, "updates" in the line; the rest is input, logic, the read-back and Present) is printed as a
// profile.

#include "client/Autopilot.h"
#include "client/LogicWiring.h"
#include "client/ShellStartup.h"
#include "engine/Camera.h"
#include "engine/CommandLine.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/Frame.h"
#include "engine/FrameHooks.h"
#include "engine/LaunchToken.h"
#include "engine/MainWindow.h"
#include "engine/RenderBackend.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/dsound/DSoundOptions.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinMessages.h"
#include "tests/e2e/ClientProcess.h"
#include "tests/support/LoginServer.h"
#include "tools/glrecord/GLRecorder.h"
#include "ui/UI.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPathFrames = 120;
constexpr int kRounds = 5;
constexpr int kRecordAttempts = 3;
// Frames after the main panel showed before the path: the lines said, the popups up, the textures in.
constexpr int kSettleFrames = 150;
constexpr const char* kModeVariable = "VR_BENCH_GAME_FRAME";
constexpr auto kChildLimit = std::chrono::seconds(240);

// The demo's way in (as the log-in run test takes it), the main panel opened and lines said.
constexpr const char* kScript =
    "clock 33; frames 10; click Connect; frames 15; click LogIn; frames 20; type \"demo\"; key Tab; frames "
    "2; "
    "type \"demo\"; key Return; wait-state 1 60000; stage 4 120000; frames 20; click ChooseCreatureButton; "
    "click ChooseCreatureAction; wait-state 5 120000; frames 60; type \"e\"; wait-window HeadIcon 20000; "
    "frames 30; chat HELLO EVERYONE; frames 60; chat #SPARROW \\TELL HOW ARE YOU";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// --- The passes' times -------------------------------------------------------------------------------

enum Pass { kTerrain, kPlants, kCreatures, kEffects, kInterface, kSky, kUpdates, kPasses };
constexpr const char* kPassNames[kPasses] = {"terrain",   "plants", "creatures", "effects",
                                             "interface", "sky",    "updates"};
double g_PassSeconds[kPasses] = {};
FrameHooks g_Inner;

// A frame hook's call with its time added to the pass.
template <Pass P, auto Hook, typename R, typename... A> R timedCall(A... args) {
    const Clock::time_point start = Clock::now();
    struct AddTime {
        Clock::time_point start;
        ~AddTime() { g_PassSeconds[P] += secondsSince(start); }
    } add{start};
    return (g_Inner.*Hook)(args...);
}

template <Pass P, auto Hook, typename R, typename... A>
void timeHookOf(FrameHooks& timed, R (*FrameHooks::*)(A...)) {
    if (g_Inner.*Hook) {
        timed.*Hook = &timedCall<P, Hook, R, A...>;
    }
}

template <Pass P, auto Hook> void timeHook(FrameHooks& timed) {
    timeHookOf<P, Hook>(timed, Hook);
}

void timeHooks() {
    g_Inner = frameHooks();
    FrameHooks timed = g_Inner;
    timeHook<kTerrain, &FrameHooks::renderTerrainOpaque>(timed);
    timeHook<kTerrain, &FrameHooks::renderTerrainAlpha>(timed);
    timeHook<kTerrain, &FrameHooks::renderTerrainLiquids>(timed);
    timeHook<kTerrain, &FrameHooks::renderSortFaces>(timed);
    timeHook<kPlants, &FrameHooks::renderPlants>(timed);
    timeHook<kCreatures, &FrameHooks::renderPlayers>(timed);
    timeHook<kCreatures, &FrameHooks::renderPlayerAttachments>(timed);
    timeHook<kEffects, &FrameHooks::renderEffects>(timed);
    timeHook<kInterface, &FrameHooks::doUI>(timed);
    timeHook<kSky, &FrameHooks::renderSkyDome>(timed);
    timeHook<kSky, &FrameHooks::renderSun>(timed);
    timeHook<kUpdates, &FrameHooks::updateEffects>(timed);
    timeHook<kUpdates, &FrameHooks::updateWeather>(timed);
    timeHook<kUpdates, &FrameHooks::updateAtmospherics>(timed);
    timeHook<kUpdates, &FrameHooks::collectVisibleTerrain>(timed);
    setFrameHooks(timed);
}

void printProfile(const char* backend, double frameSeconds, int frames) {
    std::printf("profile %s (share of the frame's %.3f ms):", backend, frameSeconds * 1000.0 / frames);
    double passes = 0.0;
    for (int p = 0; p < kPasses; ++p) {
        std::printf(" %s %.1f%%", kPassNames[p], 100.0 * g_PassSeconds[p] / frameSeconds);
        passes += g_PassSeconds[p];
    }
    std::printf(" other %.1f%%\n", 100.0 * (frameSeconds - passes) / frameSeconds);
}

// --- The child: the client with the benchmark's frame ------------------------------------------------

ShellHooks g_Shell;
bool g_bNullBackend = false;
int g_iSettled = -1;
bool g_bMeasured = false;
int g_iResult = 1;

IDirect3DDevice8* device() {
    return g_D3DWrapper.m_pDevice;
}

// One frame of the path: the camera's yaw at its place on the circle, the autopilot's frame (clock
// step, renderFrame), a read-back.
void pathFrame(int i) {
    g_Camera.m_fYawOffset = 6.2831853f * static_cast<float>(i) / kPathFrames;
    g_Shell.renderFrame();
    waitForFrame(device());
}

double runPath() {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kPathFrames; ++i) {
        pathFrame(i);
    }
    return secondsSince(start);
}

std::vector<DWORD> readBackBuffer() {
    std::vector<DWORD> pixels;
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(device()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        return pixels;
    }
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            std::memcpy(pixels.data() + static_cast<size_t>(y) * desc.Width,
                        static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        desc.Width * 4);
        }
        surface->UnlockRect();
    }
    surface->Release();
    return pixels;
}

size_t differingPixels(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    if (a.size() != b.size()) {
        return std::max(a.size(), b.size());
    }
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        differing += a[i] != b[i];
    }
    return differing;
}

// Each side's best of kRounds, the path and the reference taken in turn; the passes' times summed over
// the path's rounds for the profile.
struct RoundTimes {
    double game = 1e30;
    double reference = 1e30;
    double gameTotal = 0.0;
};

template <typename Reference> RoundTimes interleavedRounds(Reference reference) {
    RoundTimes times;
    std::fill(std::begin(g_PassSeconds), std::end(g_PassSeconds), 0.0);
    for (int round = 0; round < kRounds; ++round) {
        const double seconds = runPath();
        times.gameTotal += seconds;
        times.game = std::min(times.game, seconds);
        const Clock::time_point start = Clock::now();
        reference();
        times.reference = std::min(times.reference, secondsSince(start));
    }
    return times;
}

// The GL back end: the path against its recorded GL calls replayed (a recording that made GL objects,
// or whose replay did not draw the recorded picture, is made again).
bool measureGL() {
    runPath(); // every texture and program of the path made
    std::unique_ptr<GLRecording> recording;
    bool same = false;
    for (int attempt = 0; attempt < kRecordAttempts && !same; ++attempt) {
        glRecordStart();
        runPath();
        recording = glRecordStop();
        if (!recording || recording->spoiled()) {
            std::fprintf(stderr, "bench_game_frame: the path made GL objects (%s)\n",
                         recording ? recording->spoiledBy().c_str() : "no recording");
            continue;
        }
        const std::vector<DWORD> recorded = readBackBuffer();
        recording->replay();
        const std::vector<DWORD> replayed = readBackBuffer();
        const size_t differing = differingPixels(recorded, replayed);
        same = !recorded.empty() && differing == 0;
        if (!same) {
            std::fprintf(stderr, "bench_game_frame: the replay's picture differs in %zu of %zu pixels\n",
                         differing, recorded.size());
        }
    }
    if (!same) {
        std::fprintf(stderr, "bench_game_frame: no recording replays the recorded picture\n");
        return false;
    }
    const RoundTimes times = interleavedRounds([&] { recording->replay(); });
    const double game = times.game;
    const double replay = times.reference;
    const double gameTotal = times.gameTotal;
    std::printf(
        "game frame (GL): %.3f ms a frame; the recorded calls replayed %.3f ms a frame (%zu calls and "
        "%.1f MB of data a path of %d frames)\n",
        game * 1000.0 / kPathFrames, replay * 1000.0 / kPathFrames, recording->callCount(),
        static_cast<double>(recording->dataBytes()) / 1e6, kPathFrames);
    printProfile("gl", gameTotal, kRounds * kPathFrames);
    std::printf("RATIO game_frame_gl_vs_replay %.2f target <= 1.3\n", game / replay);
    return true;
}

// --- The null back end's plain loop ------------------------------------------------------------------

// One draw of a logged frame with the objects the plain loop made for it.
struct PlainDraw {
    D3DPRIMITIVETYPE type;
    UINT primitives;
    UINT vertexCount; // the vertices (the indices, for an indexed draw) the primitives read
    DWORD fvf;
    UINT stride;
    UINT startVertex;
    bool indexed;
    UINT startIndex;
    INT baseVertex;
    UINT minIndex;
    UINT numVertices;
    IDirect3DVertexBuffer8* vertices; // null: from memory
    IDirect3DIndexBuffer8* indices;   // null: from memory (indexed draws)
    const uint16_t* memoryIndices;    // indexed draws from memory
    IDirect3DTexture8* textures[2];
    D3DMATRIX world, view, projection;
};

// The objects of the plain loop: for each buffer and texture of the logged frame one of the plain loop's
// own, buffers of the size the draws read, textures of 64 x 64 (the null back end draws nothing); the
// vertices and 16-bit indices of the draws from memory prepared once.
class PlainFrame {
public:
    explicit PlainFrame(const std::vector<const D3D8NullCall*>& calls) {
        for (const D3D8NullCall* call : calls) {
            if (!call->fromUserMemory) {
                UINT& size = m_VertexBytes[call->handle];
                size = std::max(size, call->vertexOffset +
                                          (call->minIndex + std::max(call->numVertices, call->vertexCount)) *
                                              call->stride);
            }
            if (call->indexed && call->indexBuffer) {
                const UINT width = call->indexFormat == D3DFMT_INDEX32 ? 4 : 2;
                UINT& size = m_IndexBytes[call->indexBuffer];
                size = std::max(size, call->indexOffset + call->vertexCount * width);
                m_IndexFormats[call->indexBuffer] = call->indexFormat;
            }
        }
        for (const D3D8NullCall* call : calls) {
            m_Draws.push_back(plainDraw(*call));
            m_MemoryBytes = std::max<size_t>(
                m_MemoryBytes, static_cast<size_t>(call->vertexCount + call->minIndex + call->numVertices) *
                                   std::max<UINT>(call->stride, 4));
        }
        m_Memory.assign(m_MemoryBytes, 0);
    }
    PlainFrame(const PlainFrame&) = delete;
    PlainFrame& operator=(const PlainFrame&) = delete;
    ~PlainFrame() {
        for (auto& [handle, buffer] : m_Buffers) {
            buffer->Release();
        }
        for (auto& [handle, buffer] : m_IndexBuffers) {
            buffer->Release();
        }
        for (auto& [handle, texture] : m_Textures) {
            texture->Release();
        }
    }

    size_t drawCount() const { return m_Draws.size(); }
    bool complete() const { return m_bComplete; }

    // One frame; the draws the device refused are counted.
    int draw() const {
        int refused = 0;
        IDirect3DDevice8* d = device();
        d->BeginScene();
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF2A3A5C, 1.0f, 0);
        for (const PlainDraw& draw : m_Draws) {
            d->SetTransform(D3DTS_WORLD, &draw.world);
            d->SetTransform(D3DTS_VIEW, &draw.view);
            d->SetTransform(D3DTS_PROJECTION, &draw.projection);
            d->SetTexture(0, draw.textures[0]);
            d->SetTexture(1, draw.textures[1]);
            d->SetVertexShader(draw.fvf);
            if (draw.vertices) {
                d->SetStreamSource(0, draw.vertices, draw.stride);
            }
            if (draw.indexed && draw.indices) {
                d->SetIndices(draw.indices, static_cast<UINT>(draw.baseVertex));
            }
            if (!draw.indexed && draw.vertices) {
                refused += FAILED(d->DrawPrimitive(draw.type, draw.startVertex, draw.primitives));
            } else if (!draw.indexed) {
                refused +=
                    FAILED(d->DrawPrimitiveUP(draw.type, draw.primitives, m_Memory.data(), draw.stride));
            } else if (draw.vertices && draw.indices) {
                refused += FAILED(d->DrawIndexedPrimitive(draw.type, draw.minIndex, draw.numVertices,
                                                          draw.startIndex, draw.primitives));
            } else {
                refused += FAILED(d->DrawIndexedPrimitiveUP(draw.type, draw.minIndex, draw.numVertices,
                                                            draw.primitives, draw.memoryIndices,
                                                            D3DFMT_INDEX16, m_Memory.data(), draw.stride));
            }
        }
        d->EndScene();
        d->Present(nullptr, nullptr, nullptr, nullptr);
        return refused;
    }

private:
    PlainDraw plainDraw(const D3D8NullCall& call) {
        const UINT indexWidth = call.indexFormat == D3DFMT_INDEX32 ? 4 : 2;
        PlainDraw draw{call.type,
                       call.primitiveCount,
                       call.vertexCount,
                       call.fvf,
                       call.stride,
                       call.stride ? call.vertexOffset / call.stride : 0,
                       call.indexed,
                       call.indexOffset / indexWidth,
                       call.baseVertex,
                       call.minIndex,
                       call.numVertices,
                       call.fromUserMemory ? nullptr : buffer(call.handle, call.fvf),
                       call.indexed && call.indexBuffer ? indexBuffer(call.indexBuffer) : nullptr,
                       nullptr,
                       {texture(call.state.textures[0].texture), texture(call.state.textures[1].texture)},
                       call.state.transforms[D3DTS_WORLD],
                       call.state.transforms[D3DTS_VIEW],
                       call.state.transforms[D3DTS_PROJECTION]};
        // Every index of a draw is its first vertex, so that the device's check of the indices passes.
        if (call.indexed && call.fromUserMemory) {
            m_MemoryIndices.emplace_back(call.vertexCount, static_cast<uint16_t>(call.minIndex));
            draw.memoryIndices = m_MemoryIndices.back().data();
        } else if (draw.indices) {
            fillIndices(draw.indices, call);
        }
        if (call.indexed && !call.fromUserMemory) {
            // Indexed draws from a buffer take their first vertex from the stream's offset.
            draw.baseVertex += static_cast<INT>(draw.startVertex);
            draw.startVertex = 0;
        }
        return draw;
    }

    static void fillIndices(IDirect3DIndexBuffer8* indices, const D3D8NullCall& call) {
        const UINT width = call.indexFormat == D3DFMT_INDEX32 ? 4 : 2;
        BYTE* bytes = nullptr;
        if (FAILED(indices->Lock(call.indexOffset, call.vertexCount * width, &bytes, 0))) {
            return;
        }
        for (UINT i = 0; i < call.vertexCount; ++i) {
            const uint32_t index = call.minIndex;
            std::memcpy(bytes + static_cast<size_t>(i) * width, &index, width);
        }
        indices->Unlock();
    }

    IDirect3DVertexBuffer8* buffer(D3D8Handle handle, DWORD fvf) {
        auto found = m_Buffers.find(handle);
        if (found != m_Buffers.end()) {
            return found->second;
        }
        IDirect3DVertexBuffer8* made = nullptr;
        if (FAILED(device()->CreateVertexBuffer(std::max<UINT>(m_VertexBytes[handle], 32), D3DUSAGE_WRITEONLY,
                                                fvf, D3DPOOL_MANAGED, &made))) {
            m_bComplete = false;
            return nullptr;
        }
        return m_Buffers[handle] = made;
    }

    IDirect3DIndexBuffer8* indexBuffer(D3D8Handle handle) {
        auto found = m_IndexBuffers.find(handle);
        if (found != m_IndexBuffers.end()) {
            return found->second;
        }
        IDirect3DIndexBuffer8* made = nullptr;
        if (FAILED(device()->CreateIndexBuffer(std::max<UINT>(m_IndexBytes[handle], 32), D3DUSAGE_WRITEONLY,
                                               m_IndexFormats[handle], D3DPOOL_MANAGED, &made))) {
            m_bComplete = false;
            return nullptr;
        }
        return m_IndexBuffers[handle] = made;
    }

    IDirect3DTexture8* texture(D3D8Handle handle) {
        if (handle == 0) {
            return nullptr;
        }
        auto found = m_Textures.find(handle);
        if (found != m_Textures.end()) {
            return found->second;
        }
        IDirect3DTexture8* made = nullptr;
        if (FAILED(device()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made))) {
            m_bComplete = false;
            return nullptr;
        }
        return m_Textures[handle] = made;
    }

    std::vector<PlainDraw> m_Draws;
    std::map<D3D8Handle, UINT> m_VertexBytes;
    std::map<D3D8Handle, UINT> m_IndexBytes;
    std::map<D3D8Handle, D3DFORMAT> m_IndexFormats;
    std::map<D3D8Handle, IDirect3DVertexBuffer8*> m_Buffers;
    std::map<D3D8Handle, IDirect3DIndexBuffer8*> m_IndexBuffers;
    std::map<D3D8Handle, IDirect3DTexture8*> m_Textures;
    size_t m_MemoryBytes = 0;
    std::vector<uint8_t> m_Memory;
    std::deque<std::vector<uint16_t>> m_MemoryIndices;
    bool m_bComplete = true;
};

// The null back end: the path's CPU time against the plain loop of one frame's draws (the path's middle
// frame, logged).
bool measureNull() {
    auto& backend = static_cast<D3D8NullBackend&>(device()->backend());
    runPath();
    for (int i = 0; i < kPathFrames / 2; ++i) {
        pathFrame(i);
    }
    backend.setLogging(true);
    pathFrame(kPathFrames / 2);
    backend.setLogging(false);
    const std::vector<const D3D8NullCall*> calls = backend.callsOf(D3D8NullCall::Kind::Draw);
    for (int i = kPathFrames / 2 + 1; i < kPathFrames; ++i) {
        pathFrame(i);
    }
    PlainFrame plain(calls);
    backend.clearLog();
    if (!plain.complete() || plain.drawCount() == 0 || plain.draw() != 0) {
        std::fprintf(stderr,
                     "bench_game_frame: the plain loop's objects could not be made or a draw was refused\n");
        return false;
    }
    const RoundTimes times = interleavedRounds([&] {
        for (int i = 0; i < kPathFrames; ++i) {
            plain.draw();
            waitForFrame(device());
        }
    });
    const double game = times.game;
    const double loop = times.reference;
    const double gameTotal = times.gameTotal;
    std::printf(
        "game frame (null): %.3f ms a frame; the plain loop of the middle frame's %zu draws %.3f ms a "
        "frame\n",
        game * 1000.0 / kPathFrames, plain.drawCount(), loop * 1000.0 / kPathFrames);
    printProfile("null", gameTotal, kRounds * kPathFrames);
    std::printf("RATIO game_frame_null_vs_plain_draws %.2f target <= 1.5\n", game / loop);
    return true;
}

void benchFrame() {
    if (g_bMeasured) {
        return;
    }
    if (g_iSettled < 0 && g_pUI && g_pUI->FindShownWindow("HeadIcon", 1)) {
        g_iSettled = 0;
    }
    if (g_iSettled >= 0 && ++g_iSettled > kSettleFrames) {
        g_bMeasured = true;
        timeHooks();
        g_iResult = (g_bNullBackend ? measureNull() : measureGL()) ? 0 : 1;
        std::fflush(stdout);
        PostMessage(g_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    g_Shell.renderFrame();
}

int runChild(int argc, char** argv, const std::string& backend) {
    setCommandLine(argc, argv);
    DirectSoundPrepare(DSoundDeviceOptions{});
    g_bNullBackend = backend == "null";
    if (g_bNullBackend) {
        d3d8SetBackendFactory(std::make_shared<D3D8NullBackendFactory>());
        sdlSetWindowFlags(0);
    } else {
        selectRenderBackend();
    }
    wireLogicServices();
    g_Shell = autopilotHooks(shellStartupHooks());
    ShellHooks hooks = g_Shell;
    hooks.renderFrame = benchFrame;
    setShellHooks(hooks);
    const int ended = WinMain(GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    if (!g_bMeasured) {
        std::fprintf(stderr, "bench_game_frame: the client ended before the HUD was up (WinMain %d)\n",
                     ended);
        return 1;
    }
    return g_iResult;
}

// --- The parent -------------------------------------------------------------------------------------

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs this program as the client on the back end; its result lines, or false.
bool runBackend(const fs::path& root, const std::string& token, const char* backend) {
    std::fflush(stdout); // the child would write what is buffered again
    ClientProcess client;
    client.start(fs::canonical("/proc/self/exe").string(), root / "game", {token},
                 {{kModeVariable, backend},
                  {"VR_AUTOPILOT", kScript},
                  {"SDL_VIDEODRIVER", "offscreen"},
                  {"SDL_AUDIODRIVER", "dummy"},
                  {"ALSOFT_DRIVERS", "null"}},
                 root / "client.out", root / "client.err");
    const int status = client.wait(kChildLimit);
    const std::string out = readText(root / "client.out");
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("RATIO ", 0) == 0 || line.rfind("profile ", 0) == 0 ||
            line.rfind("game frame", 0) == 0) {
            std::printf("%s\n", line.c_str());
        }
    }
    if (status != 0) {
        const std::string err = readText(root / "client.err");
        std::fprintf(stderr, "bench_game_frame: the %s run failed (status %d)\n%s\n", backend, status,
                     err.substr(err.size() > 4000 ? err.size() - 4000 : 0).c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* backend = std::getenv(kModeVariable)) {
        return runChild(argc, argv, backend);
    }
    const fs::path root = fs::temp_directory_path() / ("vr_bench_game_frame_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    if (writeDemoGame(root) != 0) {
        std::fprintf(stderr, "bench_game_frame: the demo directory could not be generated\n");
        return 1;
    }
    std::unique_ptr<testserver::TestServer> server =
        startLoginServer("bench_game_frame", 1, root / "words", root / "game" / "connection.ini");
    if (!server) {
        std::fprintf(stderr, "bench_game_frame: cannot start the test server\n");
        return 1;
    }
    char token[kLaunchTokenLength + 1];
    formatLaunchToken(launchNumber(), token);
    const bool ok = runBackend(root, token, "gl") && runBackend(root, token, "null");
    server->stop();
    fs::remove_all(root);
    return ok ? 0 : 1;
}
