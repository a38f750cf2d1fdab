// Runs the client program itself: the launch-token check, start-up in a generated game directory, the
// message loop and the end on WM_CLOSE (the window layer turns a termination signal into WM_CLOSE).

#include "engine/ArchiveFile.h"
#include "engine/LaunchToken.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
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
        ASSERT_TRUE(archive.Finish());
    }
    void TearDown() override { fs::remove_all(m_root); }

    static std::string token() {
        char text[kLaunchTokenLength + 1];
        formatLaunchToken(launchNumber(), text);
        return text;
    }

    // Starts the client in the directory; its standard error goes to a file.
    pid_t start(const fs::path& directory, const std::vector<std::string>& args) {
        pid_t child = fork();
        if (child == 0) {
            if (chdir(directory.c_str()) != 0) {
                _exit(120);
            }
            FILE* err = std::freopen((m_root / "stderr.txt").c_str(), "w", stderr);
            (void)err;
            std::vector<char*> argv = {const_cast<char*>(VR_CLIENT_PATH)};
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(VR_CLIENT_PATH, argv.data());
            _exit(121);
        }
        return child;
    }

    static int waitExit(pid_t child) {
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            return -1000;
        }
        return WEXITSTATUS(status);
    }

    std::string readText(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Waits (bounded) until the start-up log has the line; false when the client ended or time ran out.
    bool waitForStartupLine(pid_t child, const std::string& line) {
        for (int i = 0; i < 600; ++i) {
            if (readText(m_root / "game" / "startup.log").find(line) != std::string::npos) {
                return true;
            }
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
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
        EXPECT_EQ(waitExit(start(m_root / "game", args)), 0);
        EXPECT_NE(readText(m_root / "stderr.txt").find("This file cannot be run. Run VelkariZadozu.exe."),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(m_root / "game" / "startup.log"));
    }
}

TEST_F(ClientRun, StartsInTheGameDirectoryRunsItsLoopAndEndsOnClose) {
    pid_t child = start(m_root / "game", {token(), "/NOSOUND"});
    ASSERT_TRUE(waitForStartupLine(child, "Ready to play")) << readText(m_root / "stderr.txt");
    kill(child, SIGTERM);
    EXPECT_EQ(waitExit(child), 1) << readText(m_root / "stderr.txt");
    std::string log = readText(m_root / "game" / "startup.log");
    EXPECT_EQ(log.rfind("Game initialization\n", 0), 0u) << log;
    EXPECT_NE(
        log.find(
            "Initialization succeeded !!! Ready to play !!!Exiting game:\nClosing ambient music system\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("Closing world\nClosing direct-x\n"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_directory(m_root / "game" / "screenshots"));
    std::string err = readText(m_root / "stderr.txt");
    EXPECT_NE(err.find("Found 2 game sub-directories !\n"), std::string::npos) << err;
    EXPECT_NE(err.find("D3DWrapper::initDirect3DDevice:\n"), std::string::npos);
}

TEST_F(ClientRun, WithoutAGameDirectoryItSaysSoAndEnds) {
    fs::create_directories(m_root / "elsewhere");
    EXPECT_EQ(waitExit(start(m_root / "elsewhere", {token()})), 0);
    EXPECT_NE(
        readText(m_root / "stderr.txt").find("Cannot find game install directory !\nCannot continue !\n"),
        std::string::npos);
    EXPECT_NE(readText(m_root / "elsewhere" / "startup.log").find("Failed to initialize game directory !\n"),
              std::string::npos);
}
