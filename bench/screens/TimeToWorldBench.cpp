// The way into the world: the client program (headless, GL back end, driven by its autopilot) logs in
// to the test server (scenario "basic", in this process on its own loopback block), and the time from
// the autopilot's click on Play on the choose-character screen to the first presented frame that
// draws the world is measured by the client's own clock, with the number of frames it presented on the
// way (the world's first among them). The reference, in the same run: as many frames of the bare quad
// loop that bench_login_frame measures (clear, the log-in background's quad, Present, a read-back), on
// the same kind of device (GL back end, offscreen, the client's screen size) in this process, plus
// reading and inflating the same archive entries and files that this way read (each once; the client's
// autopilot lists them), from the same game directory. What the client takes above that is its own
// work on the way: the stages' answers and the world's first frame.
//
// The start-up stages send each request when the last was sent more than a logic second ago: with the
// real clock the way takes some nine idle seconds of that pacing whatever the client does. From the
// click on the client's logic clock is stepped by a second and a millisecond a frame (the autopilot's
// "clock 1001"), so that each stage's request goes out on the frame after the answer came, and the
// time measured is the client's own work. Mesa's shader cache is on in a scratch folder that a first
// run filled (a player's second way in). Each side's best of the rounds, taken in turn.

#include "bench/BenchBackend.h"
#include "bench/BenchDevice.h"
#include "bench/BenchLoad.h"
#include "engine/ArchiveFile.h"
#include "engine/Frame.h"
#include "engine/LaunchToken.h"
#include "platform/d3dx/D3DXTexture.h"
#include "tests/e2e/ClientProcess.h"
#include "tests/support/LoginServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr auto kRunLimit = std::chrono::seconds(60);

// The demo's way as tools/demo.sh takes it, with the clock stepped from the click on Play.
constexpr const char* kScript =
    "timings; wait-window Connect 20000; frames 10; click Connect; wait-window LogIn 20000; frames 15; "
    "click LogIn; wait-window LoginBox 20000; frames 10; type \"demo\"; key Tab; frames 2; type \"demo\"; "
    "key Return; wait-state 1 30000; stage 4 20000; wait 1000; click ChooseCreatureButton; frames 10; "
    "clock 1001; click ChooseCreatureAction; wait-state 5 60000; frames 5; close";

using Read = std::pair<std::string, std::string>; // path, entry (empty for a whole file)

struct Way {
    bool ok = false;
    double ms = 0.0; // from the click on Play to the first world frame presented
    double worldFrameMs = 0.0;
    int frames = 0;          // presented from the click on, the world's first included
    std::vector<Read> reads; // in the order the client made them
};

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Way parseWay(const std::string& output) {
    Way way;
    double click = -1.0;
    double world = -1.0;
    std::istringstream lines(output);
    std::string line;
    const std::string readPrefix = "autopilot: read ";
    while (std::getline(lines, line)) {
        double at = 0.0;
        if (std::sscanf(line.c_str(), "autopilot: clicked ChooseCreatureAction %lf ms", &at) == 1) {
            click = at;
        } else if (std::sscanf(
                       line.c_str(),
                       "autopilot: first world frame presented %lf ms after the start (the frame took %lf "
                       "ms, %d frames",
                       &at, &way.worldFrameMs, &way.frames) == 3) {
            world = at;
        } else if (line.rfind(readPrefix, 0) == 0) {
            const size_t tab = line.find('\t', readPrefix.size());
            if (tab != std::string::npos) {
                way.reads.emplace_back(line.substr(readPrefix.size(), tab - readPrefix.size()),
                                       line.substr(tab + 1));
            }
        }
    }
    way.ok = click >= 0.0 && world > click && way.frames > 0;
    way.ms = world - click;
    return way;
}

Way runClient(const fs::path& root, const std::string& token, const fs::path& cache) {
    ClientProcess client;
    client.start(VR_CLIENT_PATH, root / "game", {token},
                 {{"VR_AUTOPILOT", kScript},
                  {"SDL_VIDEODRIVER", "offscreen"},
                  {"SDL_AUDIODRIVER", "dummy"},
                  {"ALSOFT_DRIVERS", "null"},
                  {"MESA_SHADER_CACHE_DISABLE", "false"},
                  {"MESA_SHADER_CACHE_DIR", cache.string()}},
                 root / "client.out", root / "client.err");
    if (client.wait(kRunLimit) != ClientProcess::kNormalEnd) {
        return {};
    }
    return parseWay(readText(root / "client.out"));
}

// The reads once each: the archives opened beforehand (the client has them open), then every entry
// inflated and every file read whole; the bytes are counted so that nothing is left out.
class Reads {
public:
    explicit Reads(const std::vector<Read>& reads) {
        std::set<Read> seen;
        for (const Read& read : reads) {
            if (seen.insert(read).second) {
                m_Reads.push_back(read);
            }
            if (!read.second.empty() && !m_Archives.count(read.first)) {
                auto archive = std::make_unique<CArchiveFile>();
                m_Open = m_Open && archive->Open(read.first.c_str()) >= 0;
                m_Archives[read.first] = std::move(archive);
            }
        }
    }

    size_t count() const { return m_Reads.size(); }
    bool open() const { return m_Open; }

    // Seconds for one pass; bytes gets the bytes read (0 when a read failed).
    double pass(uint64_t& bytes) {
        bytes = 0;
        const Clock::time_point begin = Clock::now();
        for (const Read& read : m_Reads) {
            const uint64_t n = read.second.empty() ? readFile(read.first) : inflate(read);
            if (n == 0) {
                bytes = 0;
                break;
            }
            bytes += n;
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    }

private:
    uint64_t inflate(const Read& read) {
        ArchiveEntry entry{};
        uint8_t* data = m_Archives[read.first]->LoadByName(read.second.c_str(), &entry);
        delete[] data;
        return data ? entry.nUnpackedSize : 0;
    }

    static uint64_t readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return bytes.size();
    }

    std::vector<Read> m_Reads;
    std::map<std::string, std::unique_ptr<CArchiveFile>> m_Archives;
    bool m_Open = true;
};

struct QuadVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

// The bare quad loop of bench_login_frame on a device of this process: the client's log-in background
// from the game's archive, drawn over the whole screen.
class QuadFrames {
public:
    bool open(const fs::path& archivePath) {
        m_pDevice = openBenchDevice("timetoworld", "gl");
        CArchiveFile archive;
        // The client's screen: the mode of the demo's settings, which are the defaults.
        if (!m_pDevice || FAILED(g_D3DWrapper.ChangeCurrentMode(configuredMode())) ||
            archive.Open(archivePath.c_str()) < 0) {
            return false;
        }
        ArchiveEntry entry{};
        uint8_t* data = archive.LoadByName("util_textures\\login_back", &entry);
        if (data) {
            D3DXCreateTextureFromFileInMemory(m_pDevice, data, entry.nUnpackedSize, &m_pTexture);
        }
        delete[] data;
        currentModeSize(&m_Width, &m_Height);
        const auto w = static_cast<float>(m_Width);
        const auto h = static_cast<float>(m_Height);
        m_Quad[0] = {0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0};
        m_Quad[1] = {w, 0, 0.5f, 1, 0xFFFFFFFF, 4, 0};
        m_Quad[2] = {0, h, 0.5f, 1, 0xFFFFFFFF, 0, 4};
        m_Quad[3] = {w, h, 0.5f, 1, 0xFFFFFFFF, 4, 4};
        draw(1); // the first frame readies the programs
        return m_pTexture != nullptr;
    }

    void close() {
        if (m_pTexture) {
            m_pTexture->Release();
            m_pTexture = nullptr;
        }
        if (m_pDevice) {
            closeBenchDevice();
            m_pDevice = nullptr;
        }
    }

    // Milliseconds for the frames, each finished by a read-back.
    double draw(int frames) {
        const Clock::time_point begin = Clock::now();
        for (int i = 0; i < frames; ++i) {
            m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            m_pDevice->BeginScene();
            m_pDevice->SetTexture(0, m_pTexture);
            m_pDevice->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
            m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, m_Quad, sizeof(QuadVertex));
            m_pDevice->EndScene();
            m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
            waitForFrame(m_pDevice);
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    }

    DWORD width() const { return m_Width; }
    DWORD height() const { return m_Height; }

private:
    IDirect3DDevice8* m_pDevice = nullptr;
    IDirect3DTexture8* m_pTexture = nullptr;
    QuadVertex m_Quad[4] = {};
    DWORD m_Width = 0;
    DWORD m_Height = 0;
};

} // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("vr_bench_time_to_world_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    if (writeDemoGame(root) != 0) {
        std::fprintf(stderr, "bench_time_to_world: the demo directory could not be generated\n");
        return 1;
    }
    std::unique_ptr<testserver::TestServer> server =
        startLoginServer("bench_time_to_world", 1, root / "words", root / "game" / "connection.ini");
    if (!server) {
        std::fprintf(stderr, "bench_time_to_world: cannot start the test server\n");
        return 1;
    }
    char token[kLaunchTokenLength + 1];
    formatLaunchToken(launchNumber(), token);
    const fs::path cache = root / "shader-cache";

    // The first way fills the shader cache and lists the reads.
    Way first = runClient(root, token, cache);
    if (!first.ok) {
        std::fprintf(stderr, "bench_time_to_world: the client did not reach the world\n%s\n",
                     readText(root / "client.err").c_str());
        return 1;
    }
    Reads reads(first.reads);
    if (!reads.open()) {
        std::fprintf(stderr, "bench_time_to_world: an archive the client read cannot be opened\n");
        return 1;
    }
    // The reference's device: headless GL, as the client's.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    useGLBenchBackend();
    QuadFrames quads;
    if (!quads.open(root / "game" / "archive.dat")) {
        std::fprintf(stderr, "bench_time_to_world: no device or log-in background for the reference\n");
        return 1;
    }
    uint64_t bytes = 0;
    Way best;
    best.ms = 1e30;
    double quadFrameMs = 1e30;
    double readMs = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const Way way = runClient(root, token, cache);
        if (!way.ok) {
            std::fprintf(stderr, "bench_time_to_world: round %d did not reach the world\n", round + 1);
            return 1;
        }
        if (way.ms < best.ms) {
            best = way;
        }
        quadFrameMs = std::min(quadFrameMs, quads.draw(way.frames) / way.frames);
        readMs = std::min(readMs, reads.pass(bytes));
        if (bytes == 0) {
            std::fprintf(stderr, "bench_time_to_world: a read of the reference failed\n");
            return 1;
        }
    }
    quads.close();
    const double quadMs = quadFrameMs * best.frames;
    server->stop();
    fs::remove_all(root);
    const double reference = quadMs + readMs;
    std::printf("load average (1, 5, 15 minutes) %s\n", loadAverage().c_str());
    std::printf(
        "client: Play to the first world frame %.1f ms (best of %d), %d frames presented on the way; "
        "the world's first frame %.1f ms, the %d before it and the stages %.1f ms; %zu reads on the way, "
        "%zu different\n",
        best.ms, kRounds, best.frames, best.worldFrameMs, best.frames - 1, best.ms - best.worldFrameMs,
        first.reads.size(), reads.count());
    std::printf(
        "reference: %d frames of the bare quad loop (%ux%u) %.1f ms, the %zu reads once each (%.1f MB "
        "inflated or read) %.1f ms: %.1f ms\n",
        best.frames, static_cast<unsigned>(quads.width()), static_cast<unsigned>(quads.height()), quadMs,
        reads.count(), static_cast<double>(bytes) / 1e6, readMs, reference);
    std::printf("RATIO time_to_world_vs_reads %.2f\n", best.ms / readMs);
    std::printf("RATIO time_to_world_vs_paced_reference %.2f target <= 1.3\n", best.ms / reference);
    return 0;
}
