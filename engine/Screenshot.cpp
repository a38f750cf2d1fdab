/*
 * Turns the locked back buffer into an image file along two paths. takeScreenshot encodes a JPEG
 * into a temporary file and links it to a name made from the local time, so an existing file wins.
 * writeBackBufferTga builds the whole TGA in memory and renames it over the given path, so the new
 * file wins. Both hold a LockedBackBuffer until they return and must see ok() before they touch
 * its pixels.
 */
#include "engine/Screenshot.h"

#include "engine/EngineGlobals.h"
#include "engine/JpegImage.h"
#include "engine/Log.h"
#include "platform/d3d8/d3d8.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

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
    // link fails when the target exists, where rename would replace it, so a file created after
    // the caller's existence check survives. The unlink below drops only the temporary name; after
    // a success the data lives on under the new one.
    const bool ok = ::link(from.c_str(), to.c_str()) == 0;
    if (!ok) {
        logDebug("Screenshot: %s not written: %s\n", name.c_str(), std::strerror(errno));
    }
    ::unlink(from.c_str());
    return ok;
}

// Writes the bytes under a temporary name, then renames the file over the path: never a partial file.
bool replaceFile(const char* path, const std::vector<uint8_t>& bytes) {
    // The suffix keeps the temporary file in the target's directory, and so on one file system,
    // which rename needs.
    const std::string temporary = std::string(path) + ".part";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands before written in the chain so that an opened file is closed even after a
    // short write. Its result counts too, since buffered bytes may fail only when they are
    // flushed.
    written = out && std::fclose(out) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path) != 0) {
        logDebug("Screenshot: %s not written: %s\n", path, std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The back buffer locked for reading while the object lives: its format and the display mode's size of
// it, never more than the surface holds.
class LockedBackBuffer {
public:
    explicit LockedBackBuffer(IDirect3DDevice8* device) {
        if (!device || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &m_pSurface))) {
            m_pSurface = nullptr;
            return;
        }
        // After a failed lock the surface pointer stays set: the destructor then skips UnlockRect
        // but still releases the reference that GetBackBuffer gave.
        if (FAILED(m_pSurface->LockRect(&m_Locked, nullptr, D3DLOCK_READONLY))) {
            return;
        }
        m_bLocked = true;
        D3DDISPLAYMODE mode{};
        device->GetDisplayMode(&mode);
        D3DSURFACE_DESC desc{};
        m_pSurface->GetDesc(&desc);
        m_Format = desc.Format;
        // The smaller size keeps reads inside the surface: a mode of 800x600 over a 1024x768
        // surface yields 800x600.
        m_iWidth = static_cast<int>(std::min(mode.Width, desc.Width));
        m_iHeight = static_cast<int>(std::min(mode.Height, desc.Height));
    }
    ~LockedBackBuffer() {
        if (m_bLocked) {
            m_pSurface->UnlockRect();
        }
        if (m_pSurface) {
            m_pSurface->Release();
        }
    }
    LockedBackBuffer(const LockedBackBuffer&) = delete;
    LockedBackBuffer& operator=(const LockedBackBuffer&) = delete;

    bool ok() const { return m_bLocked; }
    D3DFORMAT format() const { return m_Format; }
    int width() const { return m_iWidth; }
    int height() const { return m_iHeight; }
    const uint8_t* bits() const { return static_cast<const uint8_t*>(m_Locked.pBits); }
    int pitch() const { return m_Locked.Pitch; }
    // Rows are stepped by the pitch, not by width times pixel size, because a locked surface may
    // pad its rows.
    const uint8_t* row(int y) const { return bits() + static_cast<ptrdiff_t>(y) * pitch(); }

private:
    IDirect3DSurface8* m_pSurface = nullptr;
    D3DLOCKED_RECT m_Locked{};
    bool m_bLocked = false;
    D3DFORMAT m_Format = D3DFMT_UNKNOWN;
    int m_iWidth = 0;
    int m_iHeight = 0;
};

// Appends the low byte first, as TGA sizes need: 800 (0x320) becomes 0x20, 0x03.
void putLittle16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// A 5- or 6-bit channel widened to 8 bits by repeating its top bits: every value keeps its own.
uint8_t widen(unsigned value, int bits) {
    // For 5 bits the shifts are 3 and 2, so 16 gives 128 | 4 = 132 and 31 gives 248 | 7 = 255; for
    // 6 bits they are 2 and 4. Full intensity thus stays full, which a plain left shift would
    // miss.
    return static_cast<uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// The 18-byte header of an uncompressed 24-bit TGA with rows top-down, then B, G, R of every pixel.
bool encodeTga(const LockedBackBuffer& back, std::vector<uint8_t>& out) {
    const D3DFORMAT format = back.format();
    const bool wide = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
    if (!wide && format != D3DFMT_R5G6B5) {
        return false;
    }
    const int width = back.width();
    const int height = back.height();
    // Twelve fixed bytes, with type 2 as the third; the two 16-bit sizes and two single bytes
    // after them complete the 18.
    out.assign({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    putLittle16(out, width);
    putLittle16(out, height);
    out.push_back(24);
    out.push_back(0x20); // rows top-down, no alpha bits
    out.reserve(out.size() + static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = back.row(y);
        for (int x = 0; x < width; ++x) {
            if (wide) {
                // In little-endian memory a 32-bit pixel lies as B, G, R, A, so its first three
                // bytes are already in file order.
                out.insert(out.end(), row + x * 4, row + x * 4 + 3);
                continue;
            }
            // Pure red, 0xF800, leaves 0 in the two lower fields and 31 in the top one, and is
            // stored as 0, 0, 255.
            const unsigned pixel = row[x * 2] | (row[x * 2 + 1] << 8);
            out.push_back(widen(pixel & 0x1F, 5));
            out.push_back(widen((pixel >> 5) & 0x3F, 6));
            out.push_back(widen(pixel >> 11, 5));
        }
    }
    return true;
}

} // namespace

void setScreenshotNotify(ScreenshotNotify notify) {
    g_screenshotNotify = notify;
}

std::string screenshotFileName(const char* directory, const std::tm& time) {
    char name[512];
    // The directory must bring its own trailing separator. tm_mon counts from 0, hence the + 1.
    // Two shots within one second get the same name, and takeScreenshot then writes nothing for
    // the second.
    std::snprintf(name, sizeof(name), "%s%02d_%02d_%02d_%02d_%02d.jpg", directory, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return name;
}

void takeScreenshot() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = screenshotFileName(g_szScreenshotDir, local);

    const LockedBackBuffer back(g_pD3DDevice);
    if (!back.ok()) {
        return;
    }
    bool written = false;
    // This early test spares the encoding; publish still decides if the name appears meanwhile.
    if (sysFileExists(name.c_str())) {
        logDebug("Screenshot: %s exists already, nothing written\n", name.c_str());
    } else {
        const std::string temporary = name + ".part";
        // The && order matters: publish runs only after a successful encode, so an incomplete JPEG
        // never gets the final name.
        written = encode(temporary.c_str(), back.format(), back.width(), back.height(), back.bits(),
                         back.pitch()) &&
                  publish(temporary, name);
    }
    if (written && g_screenshotNotify) {
        g_screenshotNotify("Screenshot taken\n");
    }
}

bool writeBackBufferTga(IDirect3DDevice8* device, const char* path) {
    if (!path || !*path) {
        logDebug("Screenshot: no file name for the back buffer\n");
        return false;
    }
    const LockedBackBuffer back(device);
    if (!back.ok()) {
        logDebug("Screenshot: no back buffer to write to %s\n", path);
        return false;
    }
    std::vector<uint8_t> file;
    if (!encodeTga(back, file)) {
        logDebug("Screenshot: back-buffer format %d has no TGA encoder, %s not written\n",
                 static_cast<int>(back.format()), path);
        return false;
    }
    return replaceFile(path, file);
}
