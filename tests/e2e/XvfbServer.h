#pragma once
// An X server of the test's own for the end-to-end runs on real X: Xvfb on the first free display,
// which it names itself (-displayfd), with one screen and no window manager; and xdotool run on it.

#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { stop(); }

    // Ends the server: its clients lose their connection.
    void stop() {
        if (m_Pid > 0) {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
            m_Pid = -1;
        }
    }

    // Starts the server with a screen of that size; false when it did not name a display.
    bool start(const std::string& screen) {
        int named[2];
        if (pipe(named) != 0) {
            return false;
        }
        m_Pid = fork();
        if (m_Pid == 0) {
            close(named[0]);
            std::freopen("/dev/null", "w", stderr);
            const std::string fd = std::to_string(named[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(named[1]);
        std::string number;
        char c = 0;
        while (m_Pid > 0 && read(named[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(named[0]);
        m_Display = number.empty() ? std::string() : ":" + number;
        return !m_Display.empty();
    }

    // ":N", or empty before start.
    const std::string& display() const { return m_Display; }

    // Runs xdotool with the arguments on this display: true when it succeeded, with the first line it
    // printed in firstLine when that is given.
    bool xdotool(const std::string& arguments, std::string* firstLine = nullptr) const {
        const std::string command = "DISPLAY=" + m_Display + " xdotool " + arguments + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return false;
        }
        std::array<char, 256> line{};
        const std::string first =
            std::fgets(line.data(), static_cast<int>(line.size()), pipe) ? line.data() : "";
        if (firstLine != nullptr) {
            *firstLine = first.substr(0, first.find('\n'));
        }
        return pclose(pipe) == 0;
    }

private:
    pid_t m_Pid = -1;
    std::string m_Display;
};
