// The client program: hands its arguments to WinMain with the start-up and frame it has so far.
// WinMain answers 1 after a normal end and 0 when it refused the launch token or the start-up failed;
// the program's exit status is the usual one: 0 for a normal end, 1 for a refusal or a failure, and 3
// when the autopilot's script could not be read or failed.

#include "client/Autopilot.h"
#include "client/LogicWiring.h"
#include "client/ShellStartup.h"
#include "engine/CommandLine.h"
#include "engine/MainWindow.h"
#include "engine/RenderBackend.h"
#include "platform/dsound/DSoundOptions.h"
#include "platform/sys/SysHeapPages.h"

#include <cstdlib>

int main(int argc, char** argv) {
    sysRestartWithHugePageHeap(argv);
    setCommandLine(argc, argv);
    // The sound output opens while the window and the device come up; the sound start-up step takes it.
    if (!hasCommandLineSwitch("/nosound")) {
        DirectSoundPrepare(DSoundDeviceOptions{});
    }
    selectRenderBackend();
    wireLogicServices();
    setShellHooks(autopilotHooks(shellStartupHooks()));
    const int ended = WinMain(GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    return autopilotExitStatus(ended == 1 ? EXIT_SUCCESS : EXIT_FAILURE);
}
