// Start-up of the client program on the generated demo game directory, headless on the OpenGL back
// end: the time from starting the process to its first presented frame, each start-up step's time
// (taken as its line reaches "startup.log"), and the frame time of the log-in picture. The reference,
// measured in the same run as a process of this program: a window, the same device creation and one
// Clear and Present; then frames of the same tiled log-in background drawn by hand.
//
// Times are taken by this process's clock when the child's lines arrive; every frame ends with a
// read-back so that the software rasteriser has finished it.
//
// Two kinds of start: the first start on a machine (Mesa's on-disk shader cache off, so every start
// compiles the rasteriser's code for its states again) and the start a player has the second time
// (the cache on, in a scratch folder that a first start of each side filled); each side's best of the
// starts taken in turn. The client's start holds two waits it makes by design (the window shown
// minimised for 200 ms, 100 ms after the device reset), which it reports as they really took in that
// start: each ratio is also given against the reference plus those waits, which is what the client's
// own work is measured by.

#include "bench/BenchLoad.h"
#include "engine/ArchiveFile.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/LaunchToken.h"
#include "engine/RenderBackend.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/win/WinUser.h"
#include "platform/win/WinWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColdStarts = 5;
// The warm starts are short and vary more with the machine's load: more of them.
constexpr int kWarmStarts = 10;
constexpr int kFrameRuns = 2;
constexpr int kStartFrames = 5;
constexpr int kFrames = 150;
constexpr const char* kReferenceFlag = "--reference";
// A start or a run of frames on a busy machine can take several times its quiet time.
constexpr auto kRunLimit = std::chrono::seconds(40);

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// --- The reference, run as a child process of this program ------------------------------------

struct QuadVertex {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};

IDirect3DTexture8* loadLoginBack(IDirect3DDevice8* device) {
    CArchiveFile archive;
    if (archive.Open("archive.dat") < 0) {
        return nullptr;
    }
    ArchiveEntry entry{};
    uint8_t* data = archive.LoadByName("util_textures\\login_back", &entry);
    IDirect3DTexture8* texture = nullptr;
    if (data) {
        D3DXCreateTextureFromFileInMemory(device, data, entry.nUnpackedSize, &texture);
    }
    delete[] data;
    return texture;
}

// The log-in picture drawn directly: black clear, the background tiled four times, Present.
void drawLoginFrame(IDirect3DDevice8* device, IDirect3DTexture8* texture, float width, float height) {
    const QuadVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {width, 0, 0.5f, 1, 0xFFFFFFFF, 4, 0},
                                {0, height, 0.5f, 1, 0xFFFFFFFF, 0, 4},
                                {width, height, 0.5f, 1, 0xFFFFFFFF, 4, 4}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, texture);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    waitForFrame(device);
}

HWND createReferenceWindow() {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.hInstance = GetModuleHandle(nullptr);
    windowClass.lpszClassName = "startupbench";
    if (!RegisterClass(&windowClass)) {
        return nullptr;
    }
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "startupbench", "", WS_POPUP, 0, 0, 800, 600, nullptr,
                                 nullptr, GetModuleHandle(nullptr), nullptr);
    if (window) {
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

// In the game directory: prints "presented" after the first frame, then "frames <mean ms>" of the
// given number of frames.
int runReference(int frames) {
    selectRenderBackend();
    HWND window = createReferenceWindow();
    D3DWrapper wrapper;
    if (!window || !wrapper.create() ||
        FAILED(wrapper.initDirect3DDevice(window, 0, FALSE, 1, D3DMULTISAMPLE_NONE, TRUE))) {
        std::fprintf(stderr, "reference: no device\n");
        return 1;
    }
    IDirect3DDevice8* device = wrapper.m_pDevice;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    waitForFrame(device);
    std::printf("presented\n");
    std::fflush(stdout);

    IDirect3DTexture8* texture = loadLoginBack(device);
    D3DSURFACE_DESC back{};
    IDirect3DSurface8* surface = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        surface->GetDesc(&back);
        surface->Release();
    }
    const float width = static_cast<float>(back.Width);
    const float height = static_cast<float>(back.Height);
    drawLoginFrame(device, texture, width, height); // the first frame compiles the program
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const Clock::time_point begin = Clock::now();
        drawLoginFrame(device, texture, width, height);
        times.push_back(millisecondsSince(begin));
    }
    double sum = 0.0;
    for (double time : times) {
        sum += time;
    }
    std::printf("frames %.4f\n", sum / std::max(1, frames));
    std::fflush(stdout);
    if (texture) {
        texture->Release();
    }
    wrapper.release();
    DestroyWindow(window);
    return 0;
}

// --- The parent: runs and watches the child processes ------------------------------------------

struct StepTime {
    double ms;
    std::string text;
};

struct Run {
    bool ok = false;
    double firstPresentMs = 0.0;
    double frameMs = 0.0;
    // The client's fixed waits before its first frame, as it reported them.
    double waitsMs = 0.0;
    double windowWaitMs = 0.0;
    double resetWaitMs = 0.0;
    std::vector<StepTime> steps;
};

class ChildRun {
public:
    ChildRun(const fs::path& directory, std::vector<std::string> args) : m_Directory(directory) {
        m_Args = std::move(args);
    }

    Run run(bool reference) {
        Run result;
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return result;
        }
        m_Watch = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(m_Watch, m_Directory.c_str(), IN_CLOSE_WRITE);
        fs::remove(m_Directory / "startup.log");

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<char*> argv;
        for (std::string& arg : m_Args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const fs::path previous = fs::current_path();
        fs::current_path(m_Directory);
        m_Start = Clock::now();
        pid_t child = 0;
        const bool spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        fs::current_path(previous);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (spawned) {
            result = watch(pipeFds[0], reference);
            int status = 0;
            if (!result.ok) {
                kill(child, SIGKILL);
            }
            waitpid(child, &status, 0);
            result.ok = result.ok && WIFEXITED(status);
        }
        close(pipeFds[0]);
        close(m_Watch);
        return result;
    }

private:
    // Reads the child's lines and the start-up log until the child closes its output.
    Run watch(int output, bool reference) {
        Run result;
        std::string pending;
        bool presented = false;
        bool framesSeen = false;
        while (millisecondsSince(m_Start) < std::chrono::duration<double, std::milli>(kRunLimit).count()) {
            pollfd fds[2] = {{output, POLLIN, 0}, {m_Watch, POLLIN, 0}};
            poll(fds, 2, 100);
            if (fds[1].revents & POLLIN) {
                readStartupLog(result);
            }
            if (fds[0].revents & (POLLIN | POLLHUP)) {
                char buffer[4096];
                const ssize_t n = read(output, buffer, sizeof(buffer));
                if (n <= 0) {
                    break;
                }
                pending.append(buffer, static_cast<size_t>(n));
                size_t end = 0;
                while ((end = pending.find('\n')) != std::string::npos) {
                    const std::string line = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    takeLine(line, reference, result, presented, framesSeen);
                }
            }
        }
        readStartupLog(result);
        result.ok = presented && framesSeen;
        return result;
    }

    void takeLine(const std::string& line, bool reference, Run& result, bool& presented, bool& framesSeen) {
        const char* firstClient = "autopilot: first frame presented";
        if (line == "presented" || line.rfind(firstClient, 0) == 0) {
            result.firstPresentMs = millisecondsSince(m_Start);
            presented = true;
        } else if (reference && std::sscanf(line.c_str(), "frames %lf", &result.frameMs) == 1) {
            framesSeen = true;
        } else if (!reference) {
            size_t frames = 0;
            if (std::sscanf(line.c_str(), "autopilot: %zu frames, mean %lf ms", &frames, &result.frameMs) ==
                2) {
                framesSeen = true;
            }
            std::sscanf(
                line.c_str(),
                "autopilot: fixed waits before it %lf ms (window shown minimised %lf ms, device reset "
                "%lf ms)",
                &result.waitsMs, &result.windowWaitMs, &result.resetWaitMs);
        }
    }

    void readStartupLog(Run& result) {
        char events[4096];
        while (read(m_Watch, events, sizeof(events)) > 0) {
        }
        const double now = millisecondsSince(m_Start);
        FILE* file = std::fopen((m_Directory / "startup.log").c_str(), "rb");
        if (!file) {
            return;
        }
        std::string text;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(file);
        if (text.size() <= m_LogSeen) {
            return;
        }
        std::string added = text.substr(m_LogSeen);
        m_LogSeen = text.size();
        size_t begin = 0;
        while (begin < added.size()) {
            size_t end = added.find('\n', begin);
            end = end == std::string::npos ? added.size() : end;
            std::string line = added.substr(begin, end - begin);
            if (!line.empty()) {
                result.steps.push_back({now, line});
            }
            begin = end + 1;
        }
    }

    fs::path m_Directory;
    std::vector<std::string> m_Args;
    int m_Watch = -1;
    Clock::time_point m_Start;
    size_t m_LogSeen = 0;
};

bool generateDemo(const fs::path& directory) {
    const std::string command = std::string("'") + DEMOGEN_PATH + "' '" + directory.string() + "' --no-mp3";
    return std::system(command.c_str()) == 0;
}

void printSteps(const Run& run) {
    std::printf("start-up steps of the client's best start with the shader cache warm (ms after the process "
                "was started, as the line reached startup.log):\n");
    for (const StepTime& step : run.steps) {
        std::string text = step.text;
        std::replace(text.begin(), text.end(), '\t', ' ');
        std::printf("  %9.1f  %s\n", step.ms, text.c_str());
    }
}

void useShaderCache(const fs::path* folder) {
    if (folder) {
        setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
        setenv("MESA_SHADER_CACHE_DIR", folder->c_str(), 1);
    } else {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        unsetenv("MESA_SHADER_CACHE_DIR");
    }
}

void useScript(int frames) {
    const std::string script = "timings; frames " + std::to_string(frames + 1) + "; close";
    setenv("VR_AUTOPILOT", script.c_str(), 1);
}

// Each side's best start (the one first to present) of the starts taken in turn.
struct Starts {
    Run client;
    Run reference;
    bool ok = false;
};

struct Programs {
    fs::path game;
    std::vector<std::string> client;
    std::vector<std::string> reference;
};

Starts bestStarts(const Programs& programs, int starts) {
    Starts best;
    best.client.firstPresentMs = 1e30;
    best.reference.firstPresentMs = 1e30;
    for (int i = 0; i < starts; ++i) {
        const Run client = ChildRun(programs.game, programs.client).run(false);
        const Run reference = ChildRun(programs.game, programs.reference).run(true);
        if (!client.ok || !reference.ok) {
            std::fprintf(stderr, "bench_startup: start %d failed (client %s, reference %s)\n", i + 1,
                         client.ok ? "ok" : "failed", reference.ok ? "ok" : "failed");
            return best;
        }
        if (client.firstPresentMs < best.client.firstPresentMs) {
            best.client = client;
        }
        if (reference.firstPresentMs < best.reference.firstPresentMs) {
            best.reference = reference;
        }
    }
    best.ok = true;
    return best;
}

// The log-in frame's mean time on both sides, each side's best of the runs taken in turn.
bool bestFrames(const Programs& programs, double& client, double& reference) {
    client = 1e30;
    reference = 1e30;
    for (int i = 0; i < kFrameRuns; ++i) {
        const Run clientRun = ChildRun(programs.game, programs.client).run(false);
        const Run referenceRun = ChildRun(programs.game, programs.reference).run(true);
        if (!clientRun.ok || !referenceRun.ok) {
            return false;
        }
        client = std::min(client, clientRun.frameMs);
        reference = std::min(reference, referenceRun.frameMs);
    }
    return true;
}

void printStarts(const char* kind, int count, const Starts& starts) {
    const Run& client = starts.client;
    std::printf(
        "%s, best of %d starts taken in turn: client %.1f ms, of which fixed waits %.1f ms (window shown "
        "minimised %.1f, device reset %.1f); reference %.1f ms\n",
        kind, count, client.firstPresentMs, client.waitsMs, client.windowWaitMs, client.resetWaitMs,
        starts.reference.firstPresentMs);
}

// The plain ratio, for comparison without a target, and the one against the reference plus the
// client's fixed waits of the same start.
void printRatios(const char* name, const Starts& starts, double target) {
    const double client = starts.client.firstPresentMs;
    const double reference = starts.reference.firstPresentMs;
    std::printf("RATIO %s %.2f\n", name, client / reference);
    std::printf("RATIO %s_and_waits %.2f target <= %.1f\n", name,
                client / (reference + starts.client.waitsMs), target);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kReferenceFlag) == 0) {
        return runReference(std::atoi(argv[2]));
    }
    // Headless unless the caller chose otherwise; no writes under $HOME.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string loadBefore = loadAverage();

    const fs::path root = fs::temp_directory_path() / ("vr_bench_startup_" + std::to_string(getpid()));
    const fs::path game = root / "game";
    if (!generateDemo(game)) {
        std::fprintf(stderr, "bench_startup: the demo directory could not be generated\n");
        return 1;
    }
    char token[kLaunchTokenLength + 1];
    formatLaunchToken(launchNumber(), token);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const Programs starts{
        game, {VR_CLIENT_PATH, token}, {self, kReferenceFlag, std::to_string(kStartFrames)}};
    const Programs frames{game, {VR_CLIENT_PATH, token}, {self, kReferenceFlag, std::to_string(kFrames)}};

    useShaderCache(nullptr);
    useScript(kStartFrames);
    const Starts cold = bestStarts(starts, kColdStarts);
    double frame = 0.0;
    double quadFrame = 0.0;
    useScript(kFrames);
    const bool framesOk = cold.ok && bestFrames(frames, frame, quadFrame);
    // The second start: a first start of each side fills the cache.
    const fs::path cache = root / "shader-cache";
    useShaderCache(&cache);
    useScript(kStartFrames);
    Starts warm;
    if (framesOk && bestStarts(starts, 1).ok) {
        warm = bestStarts(starts, kWarmStarts);
    }
    useShaderCache(nullptr);
    fs::remove_all(root);
    if (!cold.ok || !framesOk || !warm.ok) {
        std::fprintf(stderr, "bench_startup: a start failed\n");
        return 1;
    }

    printSteps(warm.client);
    std::printf("load average (1, 5, 15 minutes) before %s, after %s\n", loadBefore.c_str(),
                loadAverage().c_str());
    printStarts("first start (shader cache off)", kColdStarts, cold);
    printStarts("second start (shader cache warm)", kWarmStarts, warm);
    std::printf("log-in frame (best of %d runs of %d frames): client %.3f ms; reference (clear, tiled quad, "
                "Present) %.3f ms\n",
                kFrameRuns, kFrames, frame, quadFrame);
    printRatios("startup_vs_device_present", cold, 2.0);
    printRatios("startup_warm_vs_device_present", warm, 1.3);
    std::printf("RATIO login_frame_vs_quad_frame %.2f target <= 1.5\n", frame / quadFrame);
    return 0;
}
