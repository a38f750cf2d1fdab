/*
 * Keeps the arguments and the program's path in file-level state that setCommandLine fills and the
 * other functions read. Before that call the count is 0 and the path empty.
 */
#include "engine/CommandLine.h"

#include "platform/sys/SysPath.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int g_argc = 0;
char** g_argv = nullptr;
std::string g_executablePath;

} // namespace

void setCommandLine(int argc, char** argv) {
    // A null argv forces the count to 0, so the switch loop does not index it.
    g_argc = argv ? argc : 0;
    g_argv = argv;
    g_executablePath.clear();
    const char* first = commandLineArgument(0);
    if (first && std::strchr(first, '/')) {
        g_executablePath = first;
        return;
    }
    // Started through PATH: argv[0] is a bare name, so ask the system where the program lives.
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // readlink adds no terminator, so the length it returns bounds the string.
    if (length > 0) {
        g_executablePath.assign(path, static_cast<size_t>(length));
    }
}

int commandLineCount() {
    return g_argc;
}

const char* commandLineArgument(int index) {
    if (index < 0 || index >= g_argc || !g_argv) {
        return nullptr;
    }
    return g_argv[index];
}

bool hasCommandLineSwitch(const char* switchText) {
    for (int i = 1; i < g_argc; ++i) {
        if (g_argv[i] && sysCompareNoCase(g_argv[i], switchText) == 0) {
            return true;
        }
    }
    return false;
}

const char* executablePath() {
    return g_executablePath.c_str();
}
