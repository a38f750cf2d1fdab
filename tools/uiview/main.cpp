// uiview: the user-interface toolkit's gallery in the client's kind of window, on the OpenGL back end,
// drawn every frame by the real UI manager. Space fades a window out and in, C switches the panel
// colour scheme, Left and Right move the slider, Tab slides a panel out and back, R hides and shows it
// with its nested slide window, M switches the icon list's selection mode (single, multi, toggle), D
// dims it; Escape ends. A click into a text field gives it the keys until Escape,
// Enter or a click elsewhere.
//
//   uiview [--max-texture N] [--frames N] [--screenshot FILE] [--layout LAYOUT [--archive ARCHIVE]]
//
// --layout shows one layout instead of the gallery, with live mouse and keyboard (Escape ends): a
// source file (".uilayout") or an entry of the game archive given with --archive ("ui\chat.ui"), whose
// textures the layout then uses.
// --max-texture 256 makes a device limited to 256-pixel textures, so that large pictures are drawn
// in tiles; --frames N ends after N frames (for headless runs); --screenshot writes the last frame as
// a JPEG.

#include "tools/uiview/Gallery.h"
#include "tools/uiview/LayoutView.h"

#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/FontCache.h"
#include "engine/JpegImage.h"
#include "engine/MainWindow.h"
#include "engine/RenderBackend.h"
#include "engine/TextureManager.h"
#include "engine/ViewState.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/sys/SysClock.h"
#include "platform/win/WinTestInput.h"
#include "platform/win/WinUser.h"
#include "ui/UI.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr UINT kWidth = 800;
constexpr UINT kHeight = 600;

Gallery g_Gallery;
// In layout mode every key but Escape goes to the user interface.
bool g_bLayoutMode = false;

LRESULT galleryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // While a text field has the focus every key is typed into it.
    const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
    const bool escape = message == WM_KEYDOWN && wParam == VK_ESCAPE;
    if (key && g_pUI && (g_pUI->HasFocus() || (g_bLayoutMode && !escape))) {
        return mainWndProc(window, message, wParam, lParam);
    }
    if (message == WM_KEYDOWN && wParam == VK_SPACE) {
        g_Gallery.toggleFade();
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == 'C' && g_pUI) {
        g_Gallery.nextColorScheme(*g_pUI);
        return 0;
    }
    if (message == WM_KEYDOWN && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
        g_Gallery.moveSlider(wParam == VK_LEFT ? -5 : 5);
        return 0;
    }
    if (message == WM_KEYDOWN && (wParam == VK_PRIOR || wParam == VK_NEXT)) {
        g_Gallery.scrollChat(wParam == VK_PRIOR ? -24 : 24);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_TAB) {
        g_Gallery.transitPanel();
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == 'W') {
        g_Gallery.swingPanel();
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == 'L') {
        g_Gallery.flashLed();
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == 'M') {
        g_Gallery.nextSelectionMode();
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == 'D') {
        g_Gallery.toggleDim();
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == 'R') {
        g_Gallery.cascadePanel();
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    // Mouse and typing go to the UI manager as in the client.
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return mainWndProc(window, message, wParam, lParam);
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

HWND openWindow() {
    WNDCLASS windowClass = {};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = galleryProc;
    windowClass.hInstance = GetModuleHandle(nullptr);
    windowClass.lpszClassName = "pod4";
    if (!RegisterClass(&windowClass)) {
        return nullptr;
    }
    const int x = (GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(kWidth)) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(kHeight)) / 2;
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "pod4", "Velkari Reruva UI gallery", WS_POPUP, x, y,
                                 static_cast<int>(kWidth), static_cast<int>(kHeight), nullptr, nullptr,
                                 GetModuleHandle(nullptr), nullptr);
    if (window) {
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

IDirect3DDevice8* openDevice(IDirect3D8* d3d, HWND window) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device))) {
        return nullptr;
    }
    return device;
}

// One frame as the client's UI pass runs it: the screen's projection, the UI manager's pass, Present.
void drawFrame(IDirect3DDevice8* device, CUI& ui) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &g_matOrtho);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF182028, 1.0f, 0);
    ui.DoUI();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

bool saveScreenshot(IDirect3DDevice8* device, const char* path) {
    IDirect3DSurface8* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        return false;
    }
    D3DLOCKED_RECT locked{};
    bool saved = false;
    if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        saved =
            SaveJpegFrom32(path, kWidth, kHeight, static_cast<const uint8_t*>(locked.pBits), locked.Pitch);
        back->UnlockRect();
    }
    back->Release();
    return saved;
}

// Pumps messages and draws until the window closes or the frame budget is spent; the frames drawn.
long runLoop(IDirect3DDevice8* device, CUI& ui, long frames) {
    long drawn = 0;
    MSG message;
    while (frames <= 0 || drawn < frames) {
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return drawn;
            }
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        if (!g_bLayoutMode) {
            g_Gallery.animate();
        }
        drawFrame(device, ui);
        ++drawn;
        Sleep(10);
    }
    return drawn;
}

} // namespace

int main(int argc, char** argv) {
    DWORD maxTexture = 0;
    long frames = 0;
    const char* screenshot = nullptr;
    std::string layout;
    std::string layoutArchive;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--max-texture") == 0) {
            maxTexture = static_cast<DWORD>(std::atol(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::atol(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--screenshot") == 0) {
            screenshot = argv[i + 1];
        } else if (std::strcmp(argv[i], "--layout") == 0) {
            layout = argv[i + 1];
        } else if (std::strcmp(argv[i], "--archive") == 0) {
            layoutArchive = argv[i + 1];
        }
    }
    // A source is compiled before the viewer's own device and caches exist.
    LayoutView layoutView;
    g_bLayoutMode = !layout.empty();
    if (g_bLayoutMode && !layoutView.prepare(layout, layoutArchive)) {
        return 1;
    }
    selectRenderBackend();
    if (maxTexture) {
        d3d8AdapterSettings().maxTextureSize = maxTexture;
    }
    HWND window = openWindow();
    IDirect3D8* d3d = window ? Direct3DCreate8(D3D_SDK_VERSION) : nullptr;
    IDirect3DDevice8* device = d3d ? openDevice(d3d, window) : nullptr;
    if (!device) {
        std::fprintf(stderr, "uiview: no window or device\n");
        return 1;
    }
    g_pD3DDevice = device;
    buildOrthoMatrix(static_cast<float>(kWidth), static_cast<float>(kHeight));
    // The mouse is kept inside the gallery's mode, and the cursors are the client's.
    g_D3DWrapper.m_DisplayMode.Width = kWidth;
    g_D3DWrapper.m_DisplayMode.Height = kHeight;
    ShellHooks shell;
    shell.clampMousePosition = clampMousePosition;
    setShellHooks(shell);
    loadCursors();
    const std::filesystem::path archive =
        std::filesystem::temp_directory_path() / ("vr_uiview_" + std::to_string(getpid()) + ".dat");

    long drawn = 0;
    {
        TextureManager textures;
        g_pTextureManager = &textures;
        CFontCache fonts(device);
        g_pFontCache = &fonts;
        auto ui = std::make_unique<CUI>(device, &textures);
        g_pUI = ui.get();
        g_pWindowInput = ui.get();
        setUiDrawMode(1);
        const bool built =
            g_bLayoutMode ? layoutView.open(*ui) : g_Gallery.build(*ui, device, archive.string());
        if (built) {
            drawn = runLoop(device, *ui, frames);
            if (screenshot && !saveScreenshot(device, screenshot)) {
                std::fprintf(stderr, "uiview: cannot write %s\n", screenshot);
            }
        } else {
            std::fprintf(stderr, "uiview: cannot show %s\n",
                         g_bLayoutMode ? layout.c_str() : archive.string().c_str());
        }
        // The windows give their fonts and textures back before the caches go.
        g_pWindowInput = nullptr;
        ui.reset();
        g_pUI = nullptr;
        g_pFontCache = nullptr;
    }
    if (IsWindow(window)) {
        DestroyWindow(window);
    }
    g_Gallery.release();
    g_pTextureManager = nullptr;
    std::filesystem::remove(archive);
    g_pD3DDevice = nullptr;
    device->Release();
    d3d->Release();
    setShellHooks(ShellHooks{});
    unloadCursors();
    winShutdown();
    std::printf("uiview: %ld frames\n", drawn);
    return drawn > 0 ? 0 : 1;
}
