#include "engine/Screenshot.h"

#include "engine/EngineGlobals.h"
#include "engine/JpegImage.h"
#include "engine/Log.h"
#include "platform/d3d8/d3d8.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

ScreenshotNotify g_screenshotNotify = nullptr;

bool encode(const char* path, D3DFORMAT format, int width, int height, const uint8_t* bits, int pitch) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return SaveJpegFrom32(path, width, height, bits, pitch, 100);
    case D3DFMT_R5G6B5:
        return SaveJpegFrom565(path, width, height, bits, pitch, 90);
    default:
        logDebug("Screenshot: back-buffer format %d has no encoder, nothing written\n",
                 static_cast<int>(format));
        return false;
    }
}

// Gives the finished temporary file its name unless that name exists already.
bool publish(const std::string& temporary, const std::string& name) {
    const std::string from = sysResolvePath(temporary.c_str());
    const std::string to = sysResolvePath(name.c_str());
    const bool ok = ::link(from.c_str(), to.c_str()) == 0;
    if (!ok) {
        logDebug("Screenshot: %s not written: %s\n", name.c_str(), std::strerror(errno));
    }
    ::unlink(from.c_str());
    return ok;
}

} // namespace

void setScreenshotNotify(ScreenshotNotify notify) {
    g_screenshotNotify = notify;
}

std::string screenshotFileName(const char* directory, const std::tm& time) {
    char name[512];
    std::snprintf(name, sizeof(name), "%s%02d_%02d_%02d_%02d_%02d.jpg", directory, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return name;
}

void takeScreenshot() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = screenshotFileName(g_szScreenshotDir, local);

    IDirect3DSurface8* backBuffer = nullptr;
    if (!g_pD3DDevice || FAILED(g_pD3DDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        return;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        backBuffer->Release();
        return;
    }
    D3DDISPLAYMODE mode{};
    g_pD3DDevice->GetDisplayMode(&mode);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    // The display mode's size, never more than the locked surface holds.
    const int width = static_cast<int>(std::min(mode.Width, desc.Width));
    const int height = static_cast<int>(std::min(mode.Height, desc.Height));
    bool written = false;
    if (sysFileExists(name.c_str())) {
        logDebug("Screenshot: %s exists already, nothing written\n", name.c_str());
    } else {
        const std::string temporary = name + ".part";
        written = encode(temporary.c_str(), mode.Format, width, height,
                         static_cast<const uint8_t*>(locked.pBits), locked.Pitch) &&
                  publish(temporary, name);
    }
    backBuffer->UnlockRect();
    backBuffer->Release();
    if (written && g_screenshotNotify) {
        g_screenshotNotify("Screenshot taken\n");
    }
}
