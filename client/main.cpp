// The client program: hands its arguments to WinMain with the start-up and frame it has so far.

#include "client/Autopilot.h"
#include "client/LogicWiring.h"
#include "client/ShellStartup.h"
#include "engine/CommandLine.h"
#include "engine/MainWindow.h"
#include "engine/RenderBackend.h"
#include "platform/dsound/DSoundOptions.h"
#include "platform/sys/SysHeapPages.h"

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
    return WinMain(GetModuleHandle(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
}
