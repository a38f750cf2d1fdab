/*
 * Picks display modes the hardware can use, creates the rendering device in one of them and resets
 * it into others. Control starts in create, which makes the Direct3D object and fills m_Modes
 * through enumModes; initDirect3DDevice then reads the entry at m_iCurrentMode, and
 * ChangeCurrentMode needs the device which that call leaves behind. m_PresentParams holds the
 * parameters of the last successful creation or reset and is the starting point for the next one.
 * A windowed reset that fails gets a second try in the desktop's format. The mode lookups work on
 * the table alone, while the two factories return null until a device exists.
 */
#include "engine/D3DWrapper.h"

#include "engine/D3DUtil.h"
#include "engine/FatalExit.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/sys/SysPath.h"

#include <cstdarg>
#include <cstdio>

D3DWrapper g_D3DWrapper;
bool g_bFullScreenDevice = false;
DWORD g_dwAdapterVendorId = 0;
DWORD g_dwAdapterDeviceId = 0;
BOOL g_bOld3dfxCard = FALSE;
BOOL g_bKyroCard = FALSE;

namespace {

bool is32Bit(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

bool is16Bit(D3DFORMAT format) {
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 ||
           format == D3DFMT_A4R4G4B4;
}

// A depth other than 16 or 32 matches no format, so the lookups built on this find nothing for,
// say, 24.
bool ofBitDepth(D3DFORMAT format, int bitDepth) {
    return (bitDepth == 32 && is32Bit(format)) || (bitDepth == 16 && is16Bit(format));
}

// enumModes applies this only while g_bFullScreenDevice is set; otherwise other sizes from 800 x
// 600 up, such as 1152 x 864, stay in the table.
bool isSupportedResolution(DWORD width, DWORD height) {
    return (width == 800 && height == 600) || (width == 1024 && height == 768) ||
           (width == 1280 && height == 1024) || (width == 1600 && height == 1200);
}

const char* backBufferName(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_X8R8G8B8:
        return "x8r8g8b8";
    case D3DFMT_A8R8G8B8:
        return "a8r8g8b8";
    case D3DFMT_R5G6B5:
        return "r5g6b5";
    case D3DFMT_X1R5G5B5:
        return "x1r5g5b5";
    default:
        return "other";
    }
}

// Short names for the log of the desktop-format reset. Formats without a case, D32 and D15S1 among
// them, come out as "other".
const char* shortDepthName(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return "d16";
    case D3DFMT_D24S8:
        return "d24s8";
    case D3DFMT_D24X8:
        return "d24";
    default:
        return "other";
    }
}

// The flags are tested in turn and extra bits are ignored: hardware combined with the pure-device
// flag still gives "hardware".
const char* processingName(DWORD behavior) {
    if (behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        return "hardware";
    }
    if (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
        return "software";
    }
    if (behavior & D3DCREATE_MIXED_VERTEXPROCESSING) {
        return "mixed";
    }
    return "unknown";
}

const char* yesNo(bool value) {
    return value ? "YES" : "NO";
}

} // namespace

void d3dTrace(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text longer than 1023 characters is cut and still ends in a zero, so a long message is
    // shortened instead of running past the buffer.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    OutputDebugString(text);
}

D3DWrapper::D3DWrapper() : m_matView(g_matIdentity), m_matProj(g_matIdentity) {}

// Must run before initDirect3DDevice. True means that the Direct3D object exists; the mode table
// may still be empty, which initDirect3DDevice answers with D3DERR_NOTAVAILABLE.
bool D3DWrapper::create() {
    m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!m_pD3D) {
        return false;
    }
    enumModes();
    return true;
}

// Works in three passes: collect the distinct modes and pixel formats of the default adapter, test
// each format once, then copy the modes whose format passed into m_Modes. Vertex processing and
// depth format depend on the pixel format, not on the size, so modes of one format share the
// result.
void D3DWrapper::enumModes() {
    D3DDISPLAYMODE desktop{};
    m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    D3DDISPLAYMODE modes[kMaxModes];
    // The desktop's format takes slot 0, so it is tested even when no enumerated mode uses it.
    D3DFORMAT formats[kMaxFormats] = {desktop.Format};
    int modeCount = 0;
    int formatCount = 1;
    const UINT adapterModes = m_pD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    for (UINT i = 0; i < adapterModes; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(m_pD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)) || mode.Width < 800 ||
            mode.Height < 600) {
            continue;
        }
        // Modes that differ only in refresh rate collapse into one, because m_Modes stores no
        // rate: 1024 x 768 in one format at 60 and at 75 Hz is listed once.
        bool listed = false;
        for (int m = 0; m < modeCount; ++m) {
            listed = listed || (modes[m].Width == mode.Width && modes[m].Height == mode.Height &&
                                modes[m].Format == mode.Format);
        }
        if (!listed && modeCount < kMaxModes) {
            modes[modeCount++] = mode;
        }
        bool known = false;
        for (int f = 0; f < formatCount; ++f) {
            known = known || formats[f] == mode.Format;
        }
        if (!known && formatCount < kMaxFormats) {
            formats[formatCount++] = mode.Format;
        }
    }

    D3DCAPS8 caps{};
    m_pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    bool usable[kMaxFormats] = {};
    DWORD behaviors[kMaxFormats] = {};
    D3DFORMAT depths[kMaxFormats] = {};
    for (int f = 0; f < formatCount; ++f) {
        // Asks for a full-screen (FALSE) HAL device whose display and back-buffer formats are
        // equal. A format that fails keeps usable at false, and its modes are dropped in the last
        // pass.
        if (FAILED(
                m_pD3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, formats[f], formats[f], FALSE))) {
            continue;
        }
        behaviors[f] = chooseBehavior(caps);
        depths[f] = chooseDepthFormat(formats[f]);
        // A format without a fitting depth-stencil format is unusable too, since the device is
        // created with an automatic depth buffer.
        usable[f] = depths[f] != D3DFMT_UNKNOWN;
    }

    m_nModes = 0;
    // Index 0 stands unless the desktop's own mode turns up in the loop below.
    m_iCurrentMode = 0;
    for (int m = 0; m < modeCount && m_nModes < kMaxModes; ++m) {
        int f = 0;
        while (formats[f] != modes[m].Format) {
            ++f;
        }
        if (!usable[f] || (g_bFullScreenDevice && !isSupportedResolution(modes[m].Width, modes[m].Height))) {
            continue;
        }
        m_Modes[m_nModes] = {modes[m].Width, modes[m].Height, modes[m].Format, behaviors[f], depths[f]};
        // When the desktop's size and format are usable they become the current mode, which
        // initDirect3DDevice then uses. The index is taken before m_nModes grows, so it points at
        // the entry just written.
        if (modes[m].Width == desktop.Width && modes[m].Height == desktop.Height &&
            modes[m].Format == desktop.Format) {
            m_iCurrentMode = m_nModes;
        }
        ++m_nModes;
    }
}

// Builds a preference list from the caps and returns its first entry without the pure-device flag.
// With hardware transform and lighting that is hardware vertex processing, otherwise software.
DWORD D3DWrapper::chooseBehavior(const D3DCAPS8& caps) const {
    DWORD candidates[4];
    int count = 0;
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE) {
            candidates[count++] = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
        }
        candidates[count++] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        candidates[count++] = D3DCREATE_MIXED_VERTEXPROCESSING;
    }
    candidates[count++] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // The device is used with state reads, so a pure device is never confirmed.
    for (int i = 0; i < count; ++i) {
        if (!(candidates[i] & D3DCREATE_PUREDEVICE)) {
            return candidates[i];
        }
    }
    return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

// Both questions must pass: whether the format can be a depth-stencil surface under this display
// format, and whether it can be paired with the render target's format. The first does not imply
// the second.
bool D3DWrapper::depthFormatFits(D3DFORMAT displayFormat, D3DFORMAT renderTargetFormat,
                                 D3DFORMAT depthFormat) {
    return SUCCEEDED(m_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, displayFormat,
                                               D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depthFormat)) &&
           SUCCEEDED(m_pD3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, displayFormat,
                                                    renderTargetFormat, depthFormat));
}

// Tries the candidates from 32 depth bits down to 15 and takes the first that is allowed and fits.
// With the default minimums of 16 depth and 0 stencil bits only D15S1 is ruled out beforehand. A
// stencil minimum above zero removes D32, D24X8 and D16, which have no stencil bits.
D3DFORMAT D3DWrapper::chooseDepthFormat(D3DFORMAT displayFormat) {
    struct Candidate {
        D3DFORMAT format;
        bool allowed;
    };
    const Candidate candidates[] = {
        {D3DFMT_D32, m_dwMinDepthBits <= 32 && m_dwMinStencilBits == 0},
        {D3DFMT_D24X8, m_dwMinDepthBits <= 24 && m_dwMinStencilBits == 0},
        {D3DFMT_D24S8, m_dwMinDepthBits <= 24},
        {D3DFMT_D24X4S4, m_dwMinDepthBits <= 24},
        {D3DFMT_D16, m_dwMinDepthBits <= 16 && m_dwMinStencilBits == 0},
        {D3DFMT_D15S1, m_dwMinDepthBits <= 15},
    };
    for (const Candidate& candidate : candidates) {
        if (candidate.allowed && depthFormatFits(displayFormat, displayFormat, candidate.format)) {
            return candidate.format;
        }
    }
    return D3DFMT_UNKNOWN;
}

// Unlike chooseDepthFormat this ignores the minimum depth and stencil bits and follows a fixed
// order, in which D16 comes before D24S8. D3DFMT_UNKNOWN means that nothing fits or that create
// has not succeeded.
D3DFORMAT D3DWrapper::chooseDepthFormatFor(D3DFORMAT adapterFormat) {
    if (!m_pD3D) {
        return D3DFMT_UNKNOWN;
    }
    for (D3DFORMAT format : {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D24S8}) {
        if (depthFormatFits(adapterFormat, adapterFormat, format)) {
            return format;
        }
    }
    return D3DFMT_UNKNOWN;
}

// Chooses a format for textures that are rendered to, not for plain ones. The format with alpha is
// tried first, then 32 bits without alpha, then 16 bits.
D3DFORMAT D3DWrapper::chooseTextureFormat(D3DFORMAT adapterFormat) {
    if (!m_pD3D) {
        return D3DFMT_UNKNOWN;
    }
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        if (checkRenderTargetFormat(adapterFormat, format, D3DDEVTYPE_HAL)) {
            return format;
        }
    }
    return D3DFMT_UNKNOWN;
}

// Tests plain texture use (usage 0) against m_DisplayMode.Format, which initDirect3DDevice fills
// in; the answer has meaning only after that call.
bool D3DWrapper::checkTextureFormat(D3DFORMAT format) {
    return m_pD3D && SUCCEEDED(m_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                         m_DisplayMode.Format, 0, D3DRTYPE_TEXTURE, format));
}

// Takes the display format as an argument, so it needs the Direct3D object but no device.
bool D3DWrapper::checkRenderTargetFormat(D3DFORMAT adapterFormat, D3DFORMAT textureFormat,
                                         D3DDEVTYPE deviceType) {
    return m_pD3D &&
           SUCCEEDED(m_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, deviceType, adapterFormat,
                                               D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, textureFormat));
}

void D3DWrapper::checkAdapterQuirks(IDirect3D8* d3d) {
    D3DADAPTER_IDENTIFIER8 identifier{};
    // The identifiers are cleared first, so a null object or a failed query leaves both card flags
    // FALSE instead of keeping values from an earlier call.
    g_dwAdapterVendorId = 0;
    g_dwAdapterDeviceId = 0;
    if (d3d && SUCCEEDED(d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier))) {
        g_dwAdapterVendorId = identifier.VendorId;
        g_dwAdapterDeviceId = identifier.DeviceId;
    }
    // The device limits are inclusive: with the matching vendor, device 5 sets the first flag and
    // device 6 does not.
    g_bOld3dfxCard = g_dwAdapterVendorId == 0x121A && g_dwAdapterDeviceId <= 5;
    g_bKyroCard = !g_bOld3dfxCard && g_dwAdapterVendorId == 0x104A && g_dwAdapterDeviceId <= 16;
}

// Needs a successful create first. The back-buffer size, format, depth format and vertex
// processing come from the table's current entry, in a window as well as full screen; the rest
// comes from the arguments. The members describing the device are filled only after CreateDevice
// succeeds.
HRESULT D3DWrapper::initDirect3DDevice(HWND window, int, BOOL windowed, UINT backBufferCount,
                                       D3DMULTISAMPLE_TYPE multiSample, BOOL lockableBackBuffer) {
    if (!m_pD3D) {
        return E_INVALIDARG;
    }
    if (m_nModes == 0) {
        d3dTrace("D3D: Failed to CreateDevice: %s\n", "no usable display mode");
        return D3DERR_NOTAVAILABLE;
    }
    const D3DModeEntry& mode = m_Modes[m_iCurrentMode];
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = mode.width;
    params.BackBufferHeight = mode.height;
    params.BackBufferFormat = mode.format;
    params.BackBufferCount = backBufferCount;
    params.MultiSampleType = multiSample;
    params.SwapEffect =
        windowed || multiSample == D3DMULTISAMPLE_NONE ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_FLIP;
    params.hDeviceWindow = window;
    params.Windowed = windowed;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = mode.depthFormat;
    params.Flags = lockableBackBuffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;

    m_DeviceType = D3DDEVTYPE_HAL;
    HRESULT result =
        m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, mode.behavior, &params, &m_pDevice);
    if (FAILED(result)) {
        // Keeps the rule that m_pDevice is null whenever there is no device; ChangeCurrentMode,
        // the factories and release test for that.
        m_pDevice = nullptr;
        d3dTrace("D3D: Failed to CreateDevice: %s\n", DXGetErrorString8(result));
        return result;
    }
    // Stored after the call because CreateDevice may adjust the structure, for example the
    // back-buffer count. ChangeCurrentMode starts from this copy.
    m_PresentParams = params;
    // The display mode and viewport must be read before the two log calls, which print these
    // members and do not query the device.
    m_pDevice->GetDisplayMode(&m_DisplayMode);
    m_pDevice->GetViewport(&viewport);
    logModeBlock("D3DWrapper::initDirect3DDevice", d3dFormatName(m_PresentParams.AutoDepthStencilFormat));
    logViewport();

    m_pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &m_Caps);
    m_pDevice->GetAvailableTextureMem();
    d3dTrace("\n");
    d3dTrace("D3DCAPS2_CANRENDERWINDOWED: %s\n", yesNo(m_Caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED));
    d3dTrace("D3DDEVCAPS_NPATCHES: %s\n", yesNo(m_Caps.DevCaps & D3DDEVCAPS_NPATCHES));
    d3dTrace("D3DDEVCAPS_TEXTURENONLOCALVIDMEM: %s\n",
             yesNo(m_Caps.DevCaps & D3DDEVCAPS_TEXTURENONLOCALVIDMEM));
    d3dTrace("D3DDEVCAPS_TEXTURESYSTEMMEMORY: %s\n", yesNo(m_Caps.DevCaps & D3DDEVCAPS_TEXTURESYSTEMMEMORY));
    d3dTrace("D3DDEVCAPS_TEXTUREVIDEOMEMORY: %s\n", yesNo(m_Caps.DevCaps & D3DDEVCAPS_TEXTUREVIDEOMEMORY));
    return 0;
}

// Prints from the members, so callers store the new parameters and display mode first. The depth
// format arrives as text because the two reset paths name it differently.
void D3DWrapper::logModeBlock(const char* title, const char* depthText) const {
    d3dTrace("%s:\n  resolution: %dx%d @ %d Hz\n  format: %s\n  backbuffers count: %d\n  multisampletype: %d "
             "samples\n  depth format: %s\n  vertex processing: %s\n  %s\n",
             title, static_cast<int>(m_DisplayMode.Width), static_cast<int>(m_DisplayMode.Height),
             static_cast<int>(m_DisplayMode.RefreshRate), backBufferName(m_PresentParams.BackBufferFormat),
             static_cast<int>(m_PresentParams.BackBufferCount),
             static_cast<int>(m_PresentParams.MultiSampleType), depthText,
             processingName(m_Modes[m_iCurrentMode].behavior),
             (m_PresentParams.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) ? "lockable backbuffer" : "");
}

void D3DWrapper::logViewport() const {
    d3dTrace("D3DWrapper::viewport = L/T: %d/%d  W/H: %d/%d  ZN/ZF: %.3f/%.3f", static_cast<int>(viewport.X),
             static_cast<int>(viewport.Y), static_cast<int>(viewport.Width),
             static_cast<int>(viewport.Height), viewport.MinZ, viewport.MaxZ);
}

// Refreshes the display mode and viewport members after a reset; mode must be a valid table index.
// In a window the display mode is the desktop's: with a 1280 x 1024 desktop and an 800 x 600 entry
// the sizes differ, and the viewport member takes 800 x 600. Only the member changes, as nothing
// is set on the device.
void D3DWrapper::readBack(int mode) {
    m_pDevice->GetDisplayMode(&m_DisplayMode);
    m_pDevice->GetViewport(&viewport);
    if (m_DisplayMode.Width != m_Modes[mode].width || m_DisplayMode.Height != m_Modes[mode].height) {
        viewport.Width = m_Modes[mode].width;
        viewport.Height = m_Modes[mode].height;
    }
}

HRESULT D3DWrapper::ChangeCurrentMode(int mode) {
    // The unsigned comparison also rejects negative indexes: -1 becomes 4294967295, which is past
    // any table size. An empty table rejects every index.
    if (!m_pD3D || !m_pDevice || static_cast<unsigned>(mode) >= static_cast<unsigned>(m_nModes)) {
        return E_INVALIDARG;
    }
    // Works on a copy, so a failed reset leaves m_PresentParams as it was. Window, swap effect,
    // multisampling and flags carry over from the last successful setup.
    D3DPRESENT_PARAMETERS params = m_PresentParams;
    params.BackBufferWidth = m_Modes[mode].width;
    params.BackBufferHeight = m_Modes[mode].height;
    params.BackBufferFormat = m_Modes[mode].format;
    params.AutoDepthStencilFormat = m_Modes[mode].depthFormat;
    // Zero asks for the default refresh rate and presentation interval, and a windowed device
    // requires a refresh rate of zero.
    params.FullScreen_RefreshRateInHz = 0;
    params.FullScreen_PresentationInterval = 0;
    // Set before logging, because logModeBlock takes the vertex processing from this entry.
    m_iCurrentMode = mode;

    // Direct3D 8 refuses a reset while resources in the default pool are alive. Callers must first
    // release textures from createTexture, default-pool vertex buffers and any references to
    // back-buffer or depth surfaces.
    HRESULT result = m_pDevice->Reset(&params);
    if (SUCCEEDED(result)) {
        m_PresentParams = params;
        readBack(mode);
        logModeBlock("D3DWrapper::ChangeCurrentMode", d3dFormatName(m_PresentParams.AutoDepthStencilFormat));
        logViewport();
        return 0;
    }
    d3dTrace("Reset failed: %s\n", DXGetErrorString8(result));
    // Full screen has no second try. An invalid call ends the program; other failures, such as a
    // lost device, go back to the caller.
    if (!m_PresentParams.Windowed) {
        if (result == D3DERR_INVALIDCALL) {
            d3dTrace("Exiting...\n");
            exitAfterOrderlyShutdown(-1);
        }
        return result;
    }
    return resetInDesktopFormat(mode, result);
}

// Second try for a window, whose back buffer has to suit the desktop's format. It looks for an
// entry of the same size at the desktop's depth: if 1024 x 768 in X8R8G8B8 failed on an R5G6B5
// desktop, it searches for 1024 x 768 at 16 bits. Without such an entry the caller gets the first
// reset's error code.
HRESULT D3DWrapper::resetInDesktopFormat(int mode, HRESULT failure) {
    d3dTrace("Windowe mode, trying to change backbuffer format\n");
    D3DDISPLAYMODE desktop{};
    m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
    int fallback = findMode(m_Modes[mode].width, m_Modes[mode].height, is16Bit(desktop.Format) ? 16 : 32);
    if (fallback < 0) {
        return failure;
    }
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = m_Modes[fallback].width;
    params.BackBufferHeight = m_Modes[fallback].height;
    // The desktop's exact format is used, not the entry's, since findMode matches by depth and may
    // return X1R5G5B5 on an R5G6B5 desktop.
    params.BackBufferFormat = desktop.Format;
    // The copy swap effect permits just one back buffer, so the earlier count is not carried over.
    params.BackBufferCount = 1;
    params.MultiSampleType = m_PresentParams.MultiSampleType;
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.hDeviceWindow = m_PresentParams.hDeviceWindow;
    params.Windowed = m_PresentParams.Windowed;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = m_Modes[fallback].depthFormat;
    params.Flags = m_PresentParams.Flags;
    HRESULT result = m_pDevice->Reset(&params);
    if (FAILED(result)) {
        d3dTrace("Reset failed, exiting.......\n");
        return result;
    }
    m_PresentParams = params;
    // Passing mode or fallback gives the same viewport, because both entries have the same size.
    readBack(mode);
    logModeBlock("D3DWrapper::ChangeCurrentMode", shortDepthName(m_PresentParams.AutoDepthStencilFormat));
    logViewport();
    return 0;
}

// The first match in enumeration order wins; at 32 bits that may be either A8R8G8B8 or X8R8G8B8.
int D3DWrapper::findMode(DWORD width, DWORD height, int bitDepth) const {
    for (int i = 0; i < m_nModes; ++i) {
        if (m_Modes[i].width == width && m_Modes[i].height == height &&
            ofBitDepth(m_Modes[i].format, bitDepth)) {
            return i;
        }
    }
    return -1;
}

// Returns a position counted from 1 among the entries of that depth, not a table index. With 800 x
// 600 at 16 and 32 bits followed by 1024 x 768 at 16 and 32 bits, asking for 1024 x 768 at 32
// gives 2, while findMode gives 3. Do not pass the result to ChangeCurrentMode.
int D3DWrapper::modeNumber(DWORD width, DWORD height, int bitDepth) const {
    int ordinal = 0;
    for (int i = 0; i < m_nModes; ++i) {
        if (!ofBitDepth(m_Modes[i].format, bitDepth)) {
            continue;
        }
        ++ordinal;
        if (m_Modes[i].width == width && m_Modes[i].height == height) {
            return ordinal;
        }
    }
    return -1;
}

bool D3DWrapper::isCurrentMode(DWORD width, DWORD height, int bitDepth) const {
    // Covers the empty table, where m_iCurrentMode is 0 but no entry is valid.
    if (m_iCurrentMode < 0 || m_iCurrentMode >= m_nModes) {
        return false;
    }
    const D3DModeEntry& mode = m_Modes[m_iCurrentMode];
    return mode.width == width && mode.height == height && ofBitDepth(mode.format, bitDepth);
}

// Releases in reverse order of dependence: surfaces, then the device, then the Direct3D object.
// Each pointer is cleared, so a second call finds nothing to release. The mode table is kept.
bool D3DWrapper::release() {
    if (m_pSavedBackBuffer) {
        m_pSavedBackBuffer->Release();
        m_pSavedBackBuffer = nullptr;
    }
    if (m_pSavedDepthSurface) {
        m_pSavedDepthSurface->Release();
        m_pSavedDepthSurface = nullptr;
    }
    if (m_pDevice) {
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    if (m_pD3D) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
    return true;
}

// The caller owns the returned texture and must release it before ChangeCurrentMode, because it
// lives in the default pool. Null means no device or a failed creation.
IDirect3DTexture8* D3DWrapper::createTexture(UINT width, UINT height, UINT mipLevels, D3DFORMAT format) {
    if (!m_pDevice) {
        return nullptr;
    }
    IDirect3DTexture8* texture = nullptr;
    D3DFORMAT chosen = format == D3DFMT_UNKNOWN ? m_DisplayMode.Format : format;
    if (FAILED(D3DXCreateTexture(m_pDevice, width, height, mipLevels, D3DUSAGE_RENDERTARGET, chosen,
                                 D3DPOOL_DEFAULT, &texture))) {
        return nullptr;
    }
    return texture;
}

IDirect3DVertexBuffer8* D3DWrapper::createVertexBuffer(UINT vertexCount, DWORD usage, DWORD fvf,
                                                       D3DPOOL pool) {
    // The product is formed in 64 bits so that it cannot wrap: 200,000,000 vertices of 32 bytes
    // make 6,400,000,000, which is refused, where 32 bits would give 2,105,032,704. Zero vertices
    // or a zero vertex size are refused as well.
    const uint64_t bytes = static_cast<uint64_t>(vertexCount) * D3DXGetFVFVertexSize(fvf);
    if (!m_pDevice || bytes == 0 || bytes > 0xFFFFFFFFu) {
        return nullptr;
    }
    IDirect3DVertexBuffer8* buffer = nullptr;
    if (FAILED(m_pDevice->CreateVertexBuffer(static_cast<UINT>(bytes), usage, fvf, pool, &buffer))) {
        return nullptr;
    }
    return buffer;
}
