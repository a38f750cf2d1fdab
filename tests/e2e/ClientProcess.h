#pragma once
// The client program run as a child process for the end-to-end tests: started in a directory with
// its arguments and extra environment, standard output and error in files, ended within a time limit.

#include "tests/support/CommandRun.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// The launch token the build wrote beside the client: what the demo script passes too.
inline std::string buildLaunchToken() {
    std::ifstream in(LAUNCH_TOKEN_FILE);
    std::string token;
    std::getline(in, token);
    return token;
}
#include <vector>

// Every thread's stack of a running process, from gdb in batch mode (with gdb's complaint when it
// cannot attach).
inline std::string threadStacks(pid_t pid) {
    const std::string command = "timeout 120 gdb -nx -batch -iex 'set debuginfod enabled off' -p " +
                                std::to_string(pid) +
                                " -ex 'set pagination off' -ex 'thread apply all bt' 2>&1";
    const CommandRun gdb = runCommand(command);
    return gdb.status == -1 && gdb.output.empty() ? "gdb did not start\n" : gdb.output;
}

// Removes a run's directory; a failed run's stays, with a line saying where, since its game
// directory, "startup.log" and the client's output explain the failure.
inline void removeRunDirectory(const std::filesystem::path& root, bool failed) {
    if (failed) {
        std::fprintf(stderr, "The failed run's files are kept in %s\n", root.c_str());
        return;
    }
    std::filesystem::remove_all(root);
}

// Whether the test suite that runs now has a failure (for a suite's own tear-down).
inline bool currentSuiteFailed() {
    const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
    return suite != nullptr && suite->Failed();
}

class ClientProcess {
public:
    static constexpr int kNormalEnd = 0;    // the exit status after a normal end
    static constexpr int kRefused = 1;      // after a refused launch token or a failed start-up
    static constexpr int kNoExit = -1000;   // ended by a signal
    static constexpr int kTimedOut = -2000; // killed after the time limit
    // The limit of a scripted run of hundreds of frames: under the sanitizers the software renderer
    // takes up to a second a frame on a busy two-core machine.
    static constexpr std::chrono::seconds kScriptedRunLimit{400};

    ClientProcess() = default;
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;
    ~ClientProcess() {
        if (m_Child > 0) {
            kill(m_Child, SIGKILL);
            waitpid(m_Child, nullptr, 0);
        }
    }

    // Runs program in directory; out and err receive its standard output and error.
    void start(const std::string& program, const std::filesystem::path& directory,
               const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& environment,
               const std::filesystem::path& out, const std::filesystem::path& err) {
        m_Err = err;
        m_Child = fork();
        if (m_Child != 0) {
            return;
        }
        // gdb may attach to the client at its time limit, also where only ancestors may trace.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        if (chdir(directory.c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout) ||
            !std::freopen(err.c_str(), "w", stderr)) {
            _exit(120);
        }
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(121);
    }

    // True once the child has ended (its status is then kept for wait).
    bool finished() {
        if (m_Child <= 0) {
            return true;
        }
        int status = 0;
        const pid_t done = waitpid(m_Child, &status, WNOHANG);
        if (done == 0) {
            return false;
        }
        m_Child = -1;
        m_iStatus = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : kNoExit;
        return true;
    }

    // The exit status; kNoExit for a signal; kTimedOut (the child killed) when the limit passed,
    // after every thread's stack was appended to the child's standard error file (stacks()).
    int wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!finished()) {
            if (std::chrono::steady_clock::now() > deadline) {
                appendStacks();
                kill(m_Child, SIGKILL);
                waitpid(m_Child, nullptr, 0);
                m_Child = -1;
                m_iStatus = kTimedOut;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_iStatus;
    }

    pid_t pid() const { return m_Child; }
    // The threads' stacks taken at the time limit; empty when the child ended in time.
    const std::string& stacks() const { return m_Stacks; }

private:
    void appendStacks() {
        m_Stacks = threadStacks(m_Child);
        std::ofstream(m_Err, std::ios::app) << "\n--- every thread's stack at the time limit ---\n"
                                            << m_Stacks;
    }

    pid_t m_Child = -1;
    int m_iStatus = kNoExit;
    std::filesystem::path m_Err;
    std::string m_Stacks;
};

// The demo game directory ROOT/game written by demogen (without music tracks), demogen's output in ROOT;
// demogen's exit status (ClientProcess::kTimedOut when it took more than a minute). Demogen writes the
// same files wherever it writes them, so a program runs it once and copies its game directory to each
// further root.
inline int writeDemoGame(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    struct Pristine {
        fs::path root = fs::temp_directory_path() / ("vr_e2e_pristine_" + std::to_string(getpid()));
        int status = ClientProcess::kNoExit;
        ~Pristine() { fs::remove_all(root); }
    };
    static Pristine pristine;
    if (pristine.status != ClientProcess::kNormalEnd) {
        fs::remove_all(pristine.root);
        fs::create_directories(pristine.root);
        ClientProcess demogen;
        demogen.start(DEMOGEN_PATH, fs::temp_directory_path(),
                      {(pristine.root / "game").string(), "--no-mp3"}, {}, pristine.root / "demogen.out",
                      pristine.root / "demogen.err");
        pristine.status = demogen.wait(std::chrono::seconds(60));
    }
    fs::create_directories(root);
    for (const char* output : {"demogen.out", "demogen.err"}) {
        fs::copy_file(pristine.root / output, root / output, fs::copy_options::overwrite_existing);
    }
    if (pristine.status == ClientProcess::kNormalEnd) {
        fs::copy(pristine.root / "game", root / "game", fs::copy_options::recursive);
    }
    return pristine.status;
}
