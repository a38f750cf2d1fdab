#pragma once
// The client's kind of window and device for the benchmarks that draw through the frame's device:
// a main window of its own class, the device wrapper's device in the current mode, and the screen's
// orthographic matrix.

#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/MainWindow.h"
#include "engine/ViewState.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdio>
#include <string>

// The device, or null (with a line naming the back end) when the window or the device failed.
inline IDirect3DDevice8* openBenchDevice(const char* classPrefix, const char* backendName) {
    static int serial = 0;
    const std::string className = classPrefix + std::to_string(++serial);
    registerWindowClass(className.c_str(), mainWndProc, nullptr, 136);
    g_hWnd = createMainWindow(className.c_str(), WS_POPUP, nullptr);
    if (!g_hWnd || !g_D3DWrapper.create() ||
        FAILED(g_D3DWrapper.initDirect3DDevice(g_hWnd, 0, FALSE, 1, D3DMULTISAMPLE_NONE, TRUE))) {
        std::fprintf(stderr, "%s: no device\n", backendName);
        return nullptr;
    }
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    buildOrthoMatrix(800.0f, 600.0f);
    return device;
}

inline void closeBenchDevice() {
    g_D3DWrapper.release();
    DestroyWindow(g_hWnd);
    g_hWnd = nullptr;
}

// A frame of the user interface: world and view identity, the screen's orthographic projection, the
// scene begun and the target cleared.
inline void beginBenchFrame(IDirect3DDevice8* device) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &g_matOrtho);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
}

// The scene ended and the frame finished (a read-back), so that its time is all counted.
inline void endBenchFrame(IDirect3DDevice8* device) {
    device->EndScene();
    waitForFrame(device);
}
