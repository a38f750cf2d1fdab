// The client program: hands its arguments to WinMain with the start-up and frame it has so far.

#include "client/Autopilot.h"
#include "client/ShellStartup.h"
#include "engine/CommandLine.h"
#include "engine/LaunchToken.h"
#include "engine/MainWindow.h"
#include "engine/RenderBackend.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // The launcher (and tools/demo.sh) ask the build for the token it expects.
    if (argc == 2 && std::strcmp(argv[1], "--print-launch-token") == 0) {
        char token[kLaunchTokenLength + 1];
        formatLaunchToken(launchNumber(), token);
        std::printf("%s\n", token);
        return 0;
    }
    setCommandLine(argc, argv);
    selectRenderBackend();
    setShellHooks(autopilotHooks(shellStartupHooks()));
    return WinMain(GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
}
