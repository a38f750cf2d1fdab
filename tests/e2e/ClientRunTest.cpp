// Runs the client program itself: the launch-token check, start-up in a generated game directory, the
// message loop and the end on WM_CLOSE (the window layer turns a termination signal into WM_CLOSE).

#include "engine/ArchiveFile.h"
#include "tools/demogen/DemoImages.h"
#include "tools/emfwriter/EMFWriter.h"
#include "tools/shopwriter/HoloWriter.h"
#include "tools/shopwriter/ShopWriter.h"

#include "ClientProcess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ClientRun : public testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("vr_e2e_" + std::to_string(getpid()) + "_" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "game" / "Data");
        CArchiveFile archive;
        ASSERT_TRUE(archive.Create((m_root / "game" / "archive.dat").c_str(), 0));
        const char text[] = "demo";
        ASSERT_GE(archive.Append("readme.txt", text, sizeof(text)), 0);
        // The selection marker's picture, without which the start-up ends.
        const std::vector<uint8_t> selection = encodeTga(selectionPicture());
        ASSERT_GE(archive.Append("util_textures\\selection", selection.data(),
                                 static_cast<uint32_t>(selection.size())),
                  0);
        // The shops' hologram meshes and pictures, without which the start-up ends as well.
        ASSERT_TRUE(appendHoloEntries(archive));
        ASSERT_TRUE(archive.Finish());
        // A small terrain map with a kiosk and its sphere, without which the start-up ends too.
        fs::create_directories(m_root / "game" / "map");
        ASSERT_TRUE(emfWriteMap((m_root / "game" / "map" / "kgb.gm").string(), emfGenerateMap(2, 2, 2)));
        ASSERT_TRUE(writeShopsFile((m_root / "game" / "map" / "kgb.shop").string(),
                                   {kioskShop(50.0f, 0.0f, 50.0f, true)}));
        ASSERT_TRUE(writeSpheresFile((m_root / "game" / "map" / "kgb.sph").string(),
                                     {{50.0f, 0.0f, 50.0f, 4.0f, 1, 0}}));
    }
    void TearDown() override { removeRunDirectory(m_root, HasFailure()); }

    static std::string token() { return buildLaunchToken(); }

    // Starts the client in the directory; its standard output and error go to files.
    void start(ClientProcess& client, const fs::path& directory, const std::vector<std::string>& args) {
        client.start(VR_CLIENT_PATH, directory, args, {}, m_root / "stdout.txt", m_root / "stderr.txt");
    }

    // The exit status; a client that has not ended within a minute is killed (kTimedOut).
    static int waitExit(ClientProcess& client) { return client.wait(std::chrono::seconds(60)); }

    std::string readText(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Waits (bounded) until the start-up log has the line; false when the client ended or time ran out.
    bool waitForStartupLine(ClientProcess& client, const std::string& line) {
        for (int i = 0; i < 600; ++i) {
            if (readText(m_root / "game" / "startup.log").find(line) != std::string::npos) {
                return true;
            }
            if (client.finished()) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    fs::path m_root;
};

} // namespace

TEST_F(ClientRun, RefusesToRunWithoutTheExactToken) {
    std::string lower = token();
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {lower}, {token() + "F"}}) {
        if (!args.empty() && args[0] == token()) {
            continue;
        }
        ClientProcess client;
        start(client, m_root / "game", args);
        EXPECT_EQ(waitExit(client), ClientProcess::kRefused);
        EXPECT_NE(readText(m_root / "stderr.txt").find("This file cannot be run. Run VelkariZadozu.exe."),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(m_root / "game" / "startup.log"));
    }
}

TEST_F(ClientRun, StartsInTheGameDirectoryRunsItsLoopAndEndsOnClose) {
    ClientProcess client;
    start(client, m_root / "game", {token(), "/NOSOUND"});
    ASSERT_TRUE(waitForStartupLine(client, "Ready to play")) << readText(m_root / "stderr.txt");
    kill(client.pid(), SIGTERM);
    EXPECT_EQ(waitExit(client), ClientProcess::kNormalEnd) << readText(m_root / "stderr.txt");
    std::string log = readText(m_root / "game" / "startup.log");
    EXPECT_EQ(log.rfind("Game initialization\n", 0), 0u) << log;
    // Between the two, the shadows' render target made again after each reset of the device that the
    // frames before the close have done (the first frame's switch into the configured mode).
    const std::regex readyThenExit("Initialization succeeded !!! Ready to play !!!"
                                   "(\t\t\\. state-blocks\n\t\t\\. projective texture rt\n"
                                   "\t\t\\. projective texture ds\n\t\t\\. done!\n)*"
                                   "Exiting game:\nClosing ambient music system\n");
    EXPECT_TRUE(std::regex_search(log, readyThenExit)) << log;
    EXPECT_NE(log.find("Closing world\nClosing direct-x\n"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_directory(m_root / "game" / "screenshots"));
    std::string err = readText(m_root / "stderr.txt");
    EXPECT_NE(err.find("Found 3 game sub-directories !\n"), std::string::npos) << err;
    EXPECT_NE(err.find("D3DWrapper::initDirect3DDevice:\n"), std::string::npos);
    EXPECT_NE(err.find("::info:: shops rendering data initialized succesfully !\n"), std::string::npos)
        << err;
}

TEST_F(ClientRun, WithoutAGameDirectoryItSaysSoAndEnds) {
    fs::create_directories(m_root / "elsewhere");
    ClientProcess client;
    start(client, m_root / "elsewhere", {token()});
    EXPECT_EQ(waitExit(client), ClientProcess::kRefused);
    EXPECT_NE(
        readText(m_root / "stderr.txt").find("Cannot find game install directory !\nCannot continue !\n"),
        std::string::npos);
    EXPECT_NE(readText(m_root / "elsewhere" / "startup.log").find("Failed to initialize game directory !\n"),
              std::string::npos);
}
