#pragma once
// The client program run as a child process for the end-to-end tests: started in a directory with
// its arguments and extra environment, standard output and error in files, ended within a time limit.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
        m_Child = fork();
        if (m_Child != 0) {
            return;
        }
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

    // The exit status; kNoExit for a signal; kTimedOut (the child killed) when the limit passed.
    int wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!finished()) {
            if (std::chrono::steady_clock::now() > deadline) {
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

private:
    pid_t m_Child = -1;
    int m_iStatus = kNoExit;
};

// The demo game directory ROOT/game written by demogen (without music tracks), demogen's output in ROOT;
// demogen's exit status (ClientProcess::kTimedOut when it took more than a minute).
inline int writeDemoGame(const std::filesystem::path& root) {
    ClientProcess demogen;
    demogen.start(DEMOGEN_PATH, std::filesystem::temp_directory_path(),
                  {(root / "game").string(), "--no-mp3"}, {}, root / "demogen.out", root / "demogen.err");
    return demogen.wait(std::chrono::seconds(60));
}
