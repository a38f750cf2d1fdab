/*
 * Answers questions about a single display adapter and creates devices on it. A process-wide slot
 * holds the backend factory, and Direct3DCreate8 builds an object that has that factory describe
 * the adapter once and takes its own copy of the adapter settings. The mode, format and capability
 * queries then read those stored copies, so a different factory or changed settings must be in
 * place before Direct3DCreate8 is called. CreateDevice checks the request against the same
 * settings, gives the new device a backend from the factory and returns the device only if it
 * opens.
 */
#include "platform/d3d8/Direct3D8.h"

#include "platform/d3d8/D3D8Format.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/Direct3DDevice8.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

namespace {

// A function-local static is built on first use, so the slot works even when another file's static
// initialiser reaches it first.
std::shared_ptr<D3D8BackendFactory>& factorySlot() {
    static std::shared_ptr<D3D8BackendFactory> factory;
    return factory;
}

// The sizes the client accepts in full screen; offered in both bit depths whatever the display says.
constexpr UINT kClientSizes[][2] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

// Back-buffer formats that go with a display format.
bool backBufferMatches(D3DFORMAT display, D3DFORMAT backBuffer) {
    // Equal formats pass here even if they are no display format at all; CheckDeviceType tests the
    // display format before it calls this.
    if (display == backBuffer) {
        return true;
    }
    // Each pair has the same colour layout and differs only in whether the spare bits hold alpha.
    // The order matters: an alpha format on the display side matches nothing but itself.
    return (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8) ||
           (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5);
}

// An empty list refuses nothing.
bool isRefused(const std::vector<D3DFORMAT>& refused, D3DFORMAT format) {
    return std::find(refused.begin(), refused.end(), format) != refused.end();
}

} // namespace

// The reference is writable, but a change reaches only objects created afterwards, since the
// constructor copies the settings.
D3D8AdapterSettings& d3d8AdapterSettings() {
    static D3D8AdapterSettings settings;
    return settings;
}

// Objects that already exist keep the factory they were built with through their own shared
// pointer. Passing null clears the slot, and the next d3d8BackendFactory call then falls back to
// the null backend.
void d3d8SetBackendFactory(std::shared_ptr<D3D8BackendFactory> factory) {
    factorySlot() = std::move(factory);
}

std::shared_ptr<D3D8BackendFactory> d3d8BackendFactory() {
    if (!factorySlot()) {
        // The default is stored, not just returned, so later calls share one factory until another
        // is set.
        factorySlot() = std::make_shared<D3D8NullBackendFactory>();
    }
    return factorySlot();
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    // The version must match exactly. The test comes before the factory is fetched, so a refused
    // call doesn't install the default one.
    if (sdkVersion != D3D_SDK_VERSION) {
        OutputDebugString("Direct3DCreate8: wrong SDK version\n");
        return nullptr;
    }
    // The object starts with one reference, which belongs to the caller and must be given back
    // with Release.
    return new IDirect3D8(d3d8BackendFactory(), d3d8AdapterSettings());
}

IDirect3D8::IDirect3D8(std::shared_ptr<D3D8BackendFactory> factory, const D3D8AdapterSettings& settings)
    : m_factory(std::move(factory)), m_settings(settings) {
    // This must run before the loops below, which work on the mode list it fills in.
    m_factory->describeAdapter(m_adapter);
    std::vector<D3DDISPLAYMODE> modes;
    for (const D3DDISPLAYMODE& mode : m_adapter.modes) {
        if (d3d8IsDisplayFormat(mode.Format)) {
            modes.push_back(mode);
        }
    }
    // Adds each client size the backend did not list in that format. Refresh rate is ignored in
    // the comparison: 1024x768 listed at 75 Hz counts as present and gets no 60 Hz twin, but is
    // still added in the other format if missing there. With no usable backend modes the result is
    // 2 x 4 = 8 entries.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const auto& size : kClientSizes) {
            D3DDISPLAYMODE mode{size[0], size[1], 60, format};
            bool listed = false;
            for (const D3DDISPLAYMODE& have : modes) {
                listed = listed ||
                         (have.Width == mode.Width && have.Height == mode.Height && have.Format == format);
            }
            if (!listed) {
                modes.push_back(mode);
            }
        }
    }
    // Only the mode list is replaced; the desktop mode stays as the backend gave it. The list
    // doesn't change after this, so mode indices stay valid for the object's life.
    m_adapter.modes = std::move(modes);
}

ULONG IDirect3D8::AddRef() {
    return ++m_refs;
}

ULONG IDirect3D8::Release() {
    // The count is kept in a local because m_refs no longer exists once the object has deleted
    // itself.
    ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

bool IDirect3D8::validAdapter(UINT adapter, D3DDEVTYPE type) const {
    return adapter == D3DADAPTER_DEFAULT && type == D3DDEVTYPE_HAL;
}

HRESULT IDirect3D8::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier) {
    if (adapter != D3DADAPTER_DEFAULT || !identifier) {
        return D3DERR_INVALIDCALL;
    }
    // Identifier fields that are not set below read as zero.
    std::memset(identifier, 0, sizeof(*identifier));
    std::snprintf(identifier->Driver, sizeof(identifier->Driver), "%s", "vrd3d8");
    // The description goes through "%s" so that a percent sign in it is not taken as a format, and
    // a long one is cut to fit and still terminated.
    std::snprintf(identifier->Description, sizeof(identifier->Description), "%s", m_adapter.description);
    identifier->VendorId = m_settings.vendorId;
    identifier->DeviceId = m_settings.deviceId;
    return D3D_OK;
}

UINT IDirect3D8::GetAdapterModeCount(UINT adapter) {
    // There is no error code to return here, so an unknown adapter has zero modes and an
    // enumeration loop simply ends.
    return adapter == D3DADAPTER_DEFAULT ? static_cast<UINT>(m_adapter.modes.size()) : 0;
}

HRESULT IDirect3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
    // The index is unsigned, so the upper bound is enough: with 8 modes, 0 to 7 are accepted.
    if (adapter != D3DADAPTER_DEFAULT || !displayMode || mode >= m_adapter.modes.size()) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = m_adapter.modes[mode];
    return D3D_OK;
}

HRESULT IDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
    if (adapter != D3DADAPTER_DEFAULT || !displayMode) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = m_adapter.desktop;
    return D3D_OK;
}

HRESULT IDirect3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) {
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL || !d3d8IsDisplayFormat(displayFormat) ||
        !backBufferMatches(displayFormat, backBufferFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    // A window shares the desktop's format, so even a matching pair is refused if its display
    // format is not the current desktop one. Full screen skips this test.
    if (windowed && displayFormat != m_adapter.desktop.Format) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT IDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    if (adapter != D3DADAPTER_DEFAULT || !d3d8IsDisplayFormat(adapterFormat)) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    // Stays false for resource types that have no branch below, such as cube and volume textures.
    bool supported = false;
    // Depth usage is tested first, so a request that combines it with render-target usage lands
    // here and is refused.
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        supported = resourceType == D3DRTYPE_SURFACE && d3d8IsDepthFormat(checkFormat) &&
                    !(usage & D3DUSAGE_RENDERTARGET);
    } else if (usage & D3DUSAGE_RENDERTARGET) {
        supported = (resourceType == D3DRTYPE_SURFACE || resourceType == D3DRTYPE_TEXTURE) &&
                    takesRenderTargetFormat(checkFormat);
    } else if (resourceType == D3DRTYPE_TEXTURE) {
        supported = takesTextureFormat(checkFormat);
    } else if (resourceType == D3DRTYPE_SURFACE) {
        // A plain surface may hold either kind of format, so it is refused only when both tests
        // fail.
        supported = takesTextureFormat(checkFormat) || takesRenderTargetFormat(checkFormat);
    } else if (resourceType == D3DRTYPE_VERTEXBUFFER) {
        supported = checkFormat == D3DFMT_VERTEXDATA;
    } else if (resourceType == D3DRTYPE_INDEXBUFFER) {
        supported = checkFormat == D3DFMT_INDEX16 || checkFormat == D3DFMT_INDEX32;
    }
    return supported ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D8::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                               D3DMULTISAMPLE_TYPE multiSample) {
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL ||
        !(d3d8IsRenderTargetFormat(surfaceFormat) || d3d8IsDepthFormat(surfaceFormat))) {
        return D3DERR_NOTAVAILABLE;
    }
    // Other sample counts, such as 3, are reported as not available.
    bool supported = multiSample == D3DMULTISAMPLE_NONE || multiSample == D3DMULTISAMPLE_2_SAMPLES ||
                     multiSample == D3DMULTISAMPLE_4_SAMPLES;
    return supported ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
    if (adapter != D3DADAPTER_DEFAULT || !d3d8IsDisplayFormat(adapterFormat)) {
        return D3DERR_INVALIDCALL;
    }
    // The two formats are judged separately: any accepted render-target format goes with any
    // accepted depth format.
    if (type != D3DDEVTYPE_HAL || !d3d8IsRenderTargetFormat(renderTargetFormat) ||
        !d3d8IsDepthFormat(depthStencilFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

void IDirect3D8::fillCaps(D3DCAPS8& caps) const {
    // Capabilities not filled in below read as zero, meaning not offered.
    std::memset(&caps, 0, sizeof(caps));
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED | (m_settings.fullScreenGamma ? D3DCAPS2_FULLSCREENGAMMA : 0);
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    // The pure-device bit needs both settings. With pureDevice on but hardware transform off,
    // neither bit is set, which agrees with what CreateDevice refuses.
    caps.DevCaps =
        D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
        (m_settings.hardwareTransformAndLight ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0) |
        (m_settings.hardwareTransformAndLight && m_settings.pureDevice ? D3DDEVCAPS_PUREDEVICE : 0);
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                      D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE |
                      D3DPRASTERCAPS_ANISOTROPY | (m_settings.zBias ? D3DPRASTERCAPS_ZBIAS : 0);
    caps.ZCmpCaps = 0xFF;
    caps.AlphaCmpCaps = 0xFF;
    caps.SrcBlendCaps = m_settings.srcBlendCaps;
    caps.DestBlendCaps = m_settings.destBlendCaps;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps.TextureFilterCaps =
        D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR | D3DPTFILTERCAPS_MIPNEAREST |
        D3DPTFILTERCAPS_MIPLINEAR | D3DPTFILTERCAPS_LINEARMIPNEAREST | D3DPTFILTERCAPS_LINEARMIPLINEAR |
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
        D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
        D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                              D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV |
                              D3DPTADDRESSCAPS_MIRRORONCE;
    // Width, height and aspect ratio share one setting, so at the default 2048 even a 2048x1 strip
    // is within the limits.
    caps.MaxTextureWidth = m_settings.maxTextureSize;
    caps.MaxTextureHeight = m_settings.maxTextureSize;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = m_settings.maxTextureSize;
    caps.MaxAnisotropy = 16;
    caps.MaxVertexW = 1e10f;
    caps.StencilCaps = 0xFF;
    caps.FVFCaps = 8;
    caps.TextureOpCaps = 0x3FFFFFF;
    caps.MaxTextureBlendStages = D3D8_MAX_TEXTURE_STAGES;
    caps.MaxSimultaneousTextures = D3D8_MAX_TEXTURE_STAGES;
    caps.MaxActiveLights = D3D8_MAX_ACTIVE_LIGHTS;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = D3D8_MAX_STREAMS;
    caps.MaxStreamStride = 255;
}

HRESULT IDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
    if (adapter != D3DADAPTER_DEFAULT || !caps) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    fillCaps(*caps);
    return D3D_OK;
}

// Refresh rate is not compared, and the client sizes added by the constructor count as listed.
bool IDirect3D8::isListedMode(UINT width, UINT height, D3DFORMAT format) const {
    for (const D3DDISPLAYMODE& mode : m_adapter.modes) {
        if (mode.Width == width && mode.Height == height && mode.Format == format) {
            return true;
        }
    }
    return false;
}

// The two refusal lists are independent: a format refused as a render target can still be taken as
// a plain texture.
bool IDirect3D8::takesTextureFormat(D3DFORMAT format) const {
    return d3d8IsTextureFormat(format) && !isRefused(m_settings.refusedTextureFormats, format);
}

bool IDirect3D8::takesRenderTargetFormat(D3DFORMAT format) const {
    return d3d8IsRenderTargetFormat(format) && !isRefused(m_settings.refusedRenderTargetFormats, format);
}

HRESULT IDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
    // Both pointers are checked before anything is written. From the next step on, a failed call
    // leaves the caller's device pointer null.
    if (!device || !params || adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (type != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    const DWORD processing =
        behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                         D3DCREATE_MIXED_VERTEXPROCESSING);
    // Comparing the masked bits for equality demands exactly one processing mode: none gives 0 and
    // software plus hardware gives two bits, and neither equals a single flag.
    const bool oneMode = processing == D3DCREATE_SOFTWARE_VERTEXPROCESSING ||
                         processing == D3DCREATE_HARDWARE_VERTEXPROCESSING ||
                         processing == D3DCREATE_MIXED_VERTEXPROCESSING;
    // Mixed processing counts as hardware here, so it also needs hardware transform and light.
    const bool hardware = processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // A pure device is accepted only with plain hardware processing, so pure plus mixed fails even
    // when the settings allow pure devices.
    if (!oneMode || (hardware && !m_settings.hardwareTransformAndLight) ||
        ((behaviorFlags & D3DCREATE_PUREDEVICE) &&
         (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING || !m_settings.pureDevice))) {
        return D3DERR_INVALIDCALL;
    }
    // Work is done on a copy so that the caller's parameters stay untouched if opening fails; on
    // success they are overwritten with the copy, including the window filled in below.
    D3DPRESENT_PARAMETERS wanted = *params;
    if (!wanted.hDeviceWindow) {
        wanted.hDeviceWindow = focusWindow;
    }
    auto* created = new IDirect3DDevice8(this, m_factory->createBackend(), behaviorFlags);
    HRESULT result = created->open(wanted);
    if (FAILED(result)) {
        // A device that failed to open is given up through its reference count, and the error from
        // open is passed on unchanged.
        created->Release();
        return result;
    }
    *params = wanted;
    *device = created;
    return D3D_OK;
}
