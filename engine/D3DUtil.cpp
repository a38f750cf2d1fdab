/*
 * Small helpers around Direct3D 8: blending and unpacking packed colours, naming surface formats,
 * filling in a default light, logging failed calls and making the CPU wait for the GPU. They work
 * on their arguments alone and keep no state between calls, so they need no set-up or order.
 */
#include "engine/D3DUtil.h"

#include "engine/Log.h"

#include <cstring>

namespace {

struct FormatName {
    D3DFORMAT format;
    const char* name;
};

constexpr FormatName kFormatNames[] = {
    {D3DFMT_UNKNOWN, "UNKNOWN"},
    {D3DFMT_R8G8B8, "R8G8B8"},
    {D3DFMT_A8R8G8B8, "A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "X8R8G8B8"},
    {D3DFMT_R5G6B5, "R5G6B5"},
    {D3DFMT_X1R5G5B5, "X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "A4R4G4B4"},
    {D3DFMT_R3G3B2, "R3G3B2"},
    {D3DFMT_A8, "A8"},
    {D3DFMT_A8R3G3B2, "A8R3G3B2"},
    {D3DFMT_X4R4G4B4, "X4R4G4B4"},
    {D3DFMT_A8P8, "A8P8"},
    {D3DFMT_P8, "P8"},
    {D3DFMT_L8, "L8"},
    {D3DFMT_A8L8, "A8L8"},
    {D3DFMT_A4L4, "A4L4"},
    {D3DFMT_V8U8, "V8U8"},
    {D3DFMT_L6V5U5, "L6V5U5"},
    {D3DFMT_X8L8V8U8, "X8L8V8U8"},
    {D3DFMT_Q8W8V8U8, "Q8W8V8U8"},
    {D3DFMT_V16U16, "V16U16"},
    {D3DFMT_W11V11U10, "W11V11U10"},
    {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE"},
    {D3DFMT_D32, "D32"},
    {D3DFMT_D15S1, "D15S1"},
    {D3DFMT_D24S8, "D24S8"},
    {D3DFMT_D24X8, "D24X8"},
    {D3DFMT_D24X4S4, "D24X4S4"},
    {D3DFMT_D16, "D16"},
    {D3DFMT_VERTEXDATA, "VERTEXDATA"},
    {D3DFMT_INDEX16, "INDEX16"},
    {D3DFMT_INDEX32, "INDEX32"},
    {D3DFMT_DXT1, "DXT1"},
    {D3DFMT_DXT2, "DXT2"},
    {D3DFMT_DXT3, "DXT3"},
    {D3DFMT_DXT4, "DXT4"},
    {D3DFMT_DXT5, "DXT5"},
    {D3DFMT_YUY2, "YUY2"},
    {D3DFMT_UYVY, "UYVY"},
};

} // namespace

// Constant-initialised, so objects built by other static initialisers may copy it.
D3DMATRIX g_matIdentity = {
    {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}}};

D3DCOLOR lerpColor(D3DCOLOR a, D3DCOLOR b, float t) {
    // Equal colours return untouched, as float rounding and the cut to an integer could lower a
    // channel by one.
    if (a == b) {
        return a;
    }
    D3DCOLOR result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float channel = t * static_cast<float>((a >> shift) & 0xFF) +
                        (1.0f - t) * static_cast<float>((b >> shift) & 0xFF);
        // A t outside 0 to 1 can push a channel out of range; above 255 it would spill into the
        // next channel's bits.
        channel = channel < 0.0f ? 0.0f : (channel > 255.0f ? 255.0f : channel);
        result |= static_cast<D3DCOLOR>(channel) << shift;
    }
    return result;
}

void argbToColorValue(D3DCOLORVALUE& value, D3DCOLOR argb) {
    value.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    value.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    value.b = static_cast<float>(argb & 0xFF) / 255.0f;
    value.a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

// Returns a string literal, never null, so callers may print it directly and must not free it.
const char* d3dFormatName(D3DFORMAT format) {
    for (const FormatName& entry : kFormatNames) {
        if (entry.format == format) {
            return entry.name;
        }
    }
    return "???";
}

void initDirectionalLight(D3DLIGHT8& light) {
    // Zeroing leaves specular, ambient and position at 0.
    std::memset(&light, 0, sizeof(light));
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {0.0f, 0.0f, -1.0f};
    light.Range = D3DLIGHT_RANGE_MAX;
    light.Falloff = 1.0f;
    light.Attenuation1 = 1.0f;
}

// Does not test the result itself, so call it only after a failure. The message may be null.
void logHResult(HRESULT result, const char* message) {
    if (message) {
        logDebug("HRESULT failed: %08Xh - %s\nMessage: %s\n", static_cast<unsigned>(result),
                 DXGetErrorString8(result), message);
    } else {
        logDebug("HRESULT failed: %08Xh - %s\n", static_cast<unsigned>(result), DXGetErrorString8(result));
    }
}

void waitForFrame(IDirect3DDevice8* device) {
    IDirect3DSurface8* surface = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        return;
    }
    const RECT pixel{0, 0, 1, 1};
    D3DLOCKED_RECT locked{};
    // Locking even one pixel makes the driver finish the drawing queued for this surface. If the
    // back buffer is not lockable, the call fails and nothing waits.
    if (SUCCEEDED(surface->LockRect(&locked, &pixel, D3DLOCK_READONLY))) {
        surface->UnlockRect();
    }
    // GetBackBuffer added a reference; keeping it would make a later device Reset fail.
    surface->Release();
}
