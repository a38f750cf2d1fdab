#include "client/ShellStartup.h"

#include "engine/CommandLine.h"
#include "engine/D3DWrapper.h"
#include "engine/GameDirectory.h"
#include "engine/Log.h"
#include "engine/MessageBoxf.h"
#include "platform/sys/CrtRand.h"
#include "platform/sys/SysPath.h"

#include <ctime>

namespace {

bool g_bExited = false;

bool initDirectX() {
    logStartup("\t. Direct3D\n");
    g_bFullScreenDevice = true;
    if (!g_D3DWrapper.create()) {
        MessageBox(GetActiveWindow(), "Failed to create IDirect3D8 object !\n", nullptr, MB_OK);
        logDebug("PELORIN-DX8: Failed to create !\n");
        return false;
    }
    logStartup("\t. Videocard vendor\n");
    D3DWrapper::checkAdapterQuirks(g_D3DWrapper.m_pD3D);
    if (g_bOld3dfxCard) {
        logDebug("3DFX VooDoo 3 or older detected.\n");
    }
    const D3DMULTISAMPLE_TYPE samples =
        hasCommandLineSwitch("/fsaa") ? D3DMULTISAMPLE_4_SAMPLES : D3DMULTISAMPLE_NONE;
    logStartup("\t. Direct3D rendering device\n");
    if (FAILED(g_D3DWrapper.initDirect3DDevice(g_hWnd, 0, FALSE, 1, samples, TRUE))) {
        MessageBox(GetActiveWindow(), "Failed to init IDirect3DDevice8!", nullptr, MB_OK);
        logDebug("PELORIN-DX8: Failed to init IDirect3DDevice8!\n");
        return false;
    }
    logStartup("\tDone!\n");
    return true;
}

bool initShell() {
    logStartup("Game initialization\n");
    crtSrand(static_cast<unsigned>(std::time(nullptr)));
    if (!findGameDirectory()) {
        logStartup("Failed to initialize game directory !\n");
        MessageBox(g_hWnd, "Cannot find game install directory !\nCannot continue !\n", "VelkariZadozu",
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    scanGameSubdirectories();
    sysCreateDirectory(gameSubdirectory("screenshots"));
    logStartup("Initializing graphics system ...\n");
    if (!initDirectX()) {
        messageBoxf(g_hWnd, MB_OK, nullptr, "initDirectX failed");
        return false;
    }
    logStartup("Initialization succeeded !!! Ready to play !!!");
    return true;
}

void exitShell() {
    logStartup("Exiting game:\n");
    if (g_bExited) {
        return;
    }
    g_bExited = true;
    logStartup("Closing direct-x\n");
    g_D3DWrapper.release();
    g_GameSubdirectories.clear();
}

// Until the frame exists: show the cleared back buffer.
void renderShellFrame() {
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    if (!device || device->TestCooperativeLevel() != D3D_OK) {
        return;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

} // namespace

ShellHooks shellStartupHooks() {
    ShellHooks hooks;
    hooks.initGame = initShell;
    hooks.exitGame = exitShell;
    hooks.renderFrame = renderShellFrame;
    return hooks;
}
