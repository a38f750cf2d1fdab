/*
 * Implements a Direct3D 8 device on top of a D3D8Backend, which does the drawing, clearing,
 * copying and presenting. Setters write through target(), either into the current state or into a
 * state block being recorded, and mark what changed. A draw call checks its arguments against the
 * bound buffers, then submit() hands the backend a D3D8DrawCall with a snapshot that drawState()
 * rebuilds only when something was marked. The loss state runs from Operational to Lost to
 * NotReset and back through Reset, which needs the default-pool objects released first. Created
 * resources are counted through resourceCreated, and resourceDestroyed removes a dying one from
 * the bindings and blocks.
 */
#include "platform/d3d8/Direct3DDevice8.h"

#include "platform/d3d8/D3D8Format.h"
#include "platform/d3d8/D3D8StateBlock.h"
#include "platform/d3d8/D3D8StoragePool.h"
#include "platform/sys/NeverDestroyed.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Light indices the device accepts (Direct3D 8 allows sparse indices; this bounds the table).
constexpr DWORD kMaxLightIndex = 4096;
// Largest buffer the device creates; a bigger request is taken as out of memory, not attempted.
constexpr UINT kMaxBufferBytes = 64u * 1024u * 1024u;
// Bounds windowed back buffers and stand-alone surfaces. Textures are bounded by
// settings().maxTextureSize instead.
constexpr UINT kMaxSurfaceSize = 8192;

// Never destroyed: the shut-down releases the device, which leaves the table, and a frame that sees the
// window lose its focus walks it, also after an exit() ran the static destructors.
std::vector<IDirect3DDevice8*>& liveDevices() {
    static NeverDestroyed<std::vector<IDirect3DDevice8*>> devices;
    return *devices;
}

// Direct3D multiplies row vectors from the left, so in multiply(a, b) the transform a takes effect
// before b. The result is built in a separate matrix, so either argument may refer to the place
// the caller later stores it in.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[row][k] * b.m[k][col];
            }
            out.m[row][col] = sum;
        }
    }
    return out;
}

bool isBackBufferFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

// A display mode has no alpha channel, so the two back buffer formats with alpha map to their X
// twins: A8R8G8B8 gives X8R8G8B8. The other formats pass through unchanged.
D3DFORMAT displayFormatOf(D3DFORMAT backBuffer) {
    if (backBuffer == D3DFMT_A8R8G8B8) {
        return D3DFMT_X8R8G8B8;
    }
    if (backBuffer == D3DFMT_A1R5G5B5) {
        return D3DFMT_X1R5G5B5;
    }
    return backBuffer;
}

bool validPrimitiveType(D3DPRIMITIVETYPE type) {
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
}

UINT indexSize(D3DFORMAT format) {
    return format == D3DFMT_INDEX32 ? 4 : 2;
}

// True when every index lies in [first, first + count).
bool indicesInRange(const void* indices, D3DFORMAT format, UINT indexCount, UINT first, UINT count) {
    const BYTE* bytes = static_cast<const BYTE*>(indices);
    for (UINT i = 0; i < indexCount; ++i) {
        DWORD index = 0;
        if (format == D3DFMT_INDEX32) {
            std::memcpy(&index, bytes + static_cast<size_t>(i) * 4, 4);
        } else {
            WORD small = 0;
            std::memcpy(&small, bytes + static_cast<size_t>(i) * 2, 2);
            index = small;
        }
        // Subtracting first, instead of adding count to it, keeps the test right when first +
        // count would wrap past 32 bits. With first 10 and count 5, index 14 gives 4 and passes,
        // while 15 gives 5 and fails. The left test must come first, since a smaller index would
        // wrap in the subtraction.
        if (index < first || index - first >= count) {
            return false;
        }
    }
    return true;
}

// Rectangles that do not overlap give a result with left >= right or top >= bottom, which isEmpty
// recognises. Callers must test for that before they use the result.
RECT intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Also true for an inverted rectangle, which is the form intersect returns when there is no
// overlap.
bool isEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

IDirect3DDevice8::IDirect3DDevice8(IDirect3D8* direct3d, std::unique_ptr<D3D8Backend> backend, DWORD behavior)
    : m_d3d(direct3d), m_backend(std::move(backend)), m_storage(std::make_unique<D3D8StoragePool>()),
      m_behavior(behavior), m_states(std::make_unique<D3D8DeviceState>()) {
    // The device keeps its IDirect3D8 alive for its own lifetime; the matching Release is the last
    // step of the destructor.
    m_d3d->AddRef();
    liveDevices().push_back(this);
}

IDirect3DDevice8::~IDirect3DDevice8() {
    // The device leaves the list first, so that a focus change no longer finds it while it is
    // being taken down. The state blocks and the swap chain surfaces then go while the backend
    // still exists, and the IDirect3D8 reference goes last.
    std::erase(liveDevices(), this);
    m_states->blocks.clear();
    m_states->recording.reset();
    destroySwapChain();
    m_backend.reset();
    m_d3d->Release();
}

ULONG IDirect3DDevice8::AddRef() {
    return ++m_refs;
}

ULONG IDirect3DDevice8::Release() {
    // The count is kept in a local because m_refs is gone once the object has deleted itself.
    ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Checks a parameter set after the callers have put in their defaults: open() and Reset() turn a
// back buffer count of 0 into 1 and fill a missing value or two first. Nothing is changed here, so
// a refusal leaves the device's swap chain as it was.
bool IDirect3DDevice8::validPresentParameters(const D3DPRESENT_PARAMETERS& p) const {
    if (!p.hDeviceWindow || p.BackBufferCount > 3 || p.SwapEffect < D3DSWAPEFFECT_DISCARD ||
        p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) {
        return false;
    }
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE && p.MultiSampleType != D3DMULTISAMPLE_2_SAMPLES &&
        p.MultiSampleType != D3DMULTISAMPLE_4_SAMPLES) {
        return false;
    }
    if (p.EnableAutoDepthStencil && !d3d8IsDepthFormat(p.AutoDepthStencilFormat)) {
        return false;
    }
    if (!isBackBufferFormat(p.BackBufferFormat)) {
        return false;
    }
    // A window may have a client area of any size up to the limit, but full screen needs a mode
    // the adapter lists. That lookup uses the display format, so a back buffer of A8R8G8B8 is
    // looked up as X8R8G8B8.
    if (p.Windowed) {
        return p.BackBufferWidth <= kMaxSurfaceSize && p.BackBufferHeight <= kMaxSurfaceSize;
    }
    return m_d3d->isListedMode(p.BackBufferWidth, p.BackBufferHeight, displayFormatOf(p.BackBufferFormat));
}

// First opening of the swap chain. The parameters are taken by reference, so the caller sees the
// back buffer count and format that were filled in, even when a later step fails.
HRESULT IDirect3DDevice8::open(D3DPRESENT_PARAMETERS& params) {
    if (params.BackBufferCount == 0) {
        params.BackBufferCount = 1;
    }
    // A window shares the desktop, so an unknown format becomes the desktop's. This must happen
    // before the check, which refuses D3DFMT_UNKNOWN. Full screen gets no such default and fails
    // there.
    if (params.Windowed && params.BackBufferFormat == D3DFMT_UNKNOWN) {
        D3DDISPLAYMODE desktop{};
        m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
        params.BackBufferFormat = desktop.Format;
    }
    if (!validPresentParameters(params)) {
        OutputDebugString("IDirect3DDevice8: invalid presentation parameters\n");
        return D3DERR_INVALIDCALL;
    }
    D3D8SwapChain chain;
    HRESULT result = m_backend->open(params.hDeviceWindow, params, chain);
    if (FAILED(result)) {
        return result;
    }
    return openSwapChain(chain, params);
}

// Wraps the backend's chain in surface objects and puts the device in its default state. Both
// open() and Reset() end here. An earlier chain must be gone already, as the surface pointers are
// overwritten without being deleted.
HRESULT IDirect3DDevice8::openSwapChain(const D3D8SwapChain& chain, const D3DPRESENT_PARAMETERS& params) {
    m_params = params;
    m_backBuffer =
        new IDirect3DSurface8(this, D3DPOOL_DEFAULT, params.BackBufferFormat, params.BackBufferWidth,
                              params.BackBufferHeight, D3DUSAGE_RENDERTARGET, false);
    // Implicit surfaces belong to the device, and destroySwapChain deletes them. Their count
    // starts at 0 because the device holds no counted reference; GetBackBuffer and the like add
    // one for the caller. They do not go through resourceCreated, so they neither hold the device
    // alive nor count in m_losable, which would block Reset.
    m_backBuffer->m_implicit = true;
    m_backBuffer->m_refs = 0;
    m_backBuffer->m_ref = chain.backBuffer;
    m_backBuffer->m_lockable = (params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    // The automatic depth buffer is made only when it was asked for and the backend supplied one.
    // Otherwise m_autoDepth stays null and resetState binds no depth surface.
    if (params.EnableAutoDepthStencil && chain.depthStencil.texture != 0) {
        m_autoDepth = new IDirect3DSurface8(this, D3DPOOL_DEFAULT, params.AutoDepthStencilFormat,
                                            params.BackBufferWidth, params.BackBufferHeight,
                                            D3DUSAGE_DEPTHSTENCIL, false);
        m_autoDepth->m_implicit = true;
        m_autoDepth->m_refs = 0;
        m_autoDepth->m_ref = chain.depthStencil;
    }
    resetState();
    return D3D_OK;
}

// Deletes the implicit surfaces whatever their reference count. The render target and depth
// bindings are cleared too, since they may point at the surfaces just deleted. Until openSwapChain
// runs again the device has no render target.
void IDirect3DDevice8::destroySwapChain() {
    delete m_backBuffer;
    delete m_autoDepth;
    m_backBuffer = nullptr;
    m_autoDepth = nullptr;
    m_renderTarget = nullptr;
    m_depthStencil = nullptr;
}

// Binds the implicit surfaces, sets the default state with a viewport over the whole back buffer,
// and drops a recording in progress. Finished state blocks are kept, with their tokens. An open
// scene is ended, so BeginScene must be called again.
void IDirect3DDevice8::resetState() {
    m_renderTarget = m_backBuffer;
    m_depthStencil = m_autoDepth;
    D3DVIEWPORT8 viewport{0, 0, m_params.BackBufferWidth, m_params.BackBufferHeight, 0.0f, 1.0f};
    d3d8DefaultState(m_states->current, m_params.EnableAutoDepthStencil != FALSE,
                     (m_behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0, viewport);
    m_states->recording.reset();
    m_inScene = false;
    for (int i = 0; i < 256; ++i) {
        // A linear ramp: multiplying by 257 spreads 0 to 255 evenly over the 16-bit range, as 0
        // gives 0, 128 gives 32896 and 255 gives 65535.
        m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = static_cast<WORD>(i * 257);
    }
    m_drawStateDirty = true;
    m_pipelineStateDirty = true;
}

// Called once a resource has passed its creation checks. It takes a device reference on behalf of
// the resource, so the device outlives it. Default-pool objects are also counted in m_losable,
// which Reset requires to be 0.
void IDirect3DDevice8::resourceCreated(IDirect3DResource8* resource) {
    AddRef();
    if (resource->pool() == D3DPOOL_DEFAULT) {
        ++m_losable;
    }
}

// Takes a dying resource out of the current state, the recording and the finished blocks, as each
// of them can name it. Without this a later draw or ApplyStateBlock would use a dead pointer. The
// device reference taken in resourceCreated is not given back here.
void IDirect3DDevice8::resourceDestroyed(IDirect3DResource8* resource) {
    m_states->current.forget(resource);
    if (m_states->recording) {
        m_states->recording->values.forget(resource);
    }
    for (auto& [token, block] : m_states->blocks) {
        block->values.forget(resource);
    }
    // A surface can be bound that is only a level of a texture. When the texture dies its
    // container pointer matches, so the binding is dropped as if the surface itself had died.
    auto belongs = [resource](IDirect3DSurface8* surface) {
        return surface && (surface == resource || surface->m_container == resource);
    };
    if (belongs(m_renderTarget)) {
        // Drawing needs some render target, so a lost one falls back to the back buffer. Depth is
        // optional and becomes unbound instead.
        m_renderTarget = m_backBuffer;
    }
    if (belongs(m_depthStencil)) {
        m_depthStencil = nullptr;
    }
    if (resource->pool() == D3DPOOL_DEFAULT) {
        --m_losable;
    }
    m_drawStateDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Device, display and presentation

HRESULT IDirect3DDevice8::TestCooperativeLevel() {
    switch (m_loss) {
    case LossState::Lost:
        return D3DERR_DEVICELOST;
    case LossState::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

void IDirect3DDevice8::emulateDeviceLoss() {
    m_loss = LossState::Lost;
}

// Moves Lost to NotReset only. An Operational device is left alone, so a window that becomes
// active again without a loss does not force a Reset.
void IDirect3DDevice8::emulateFocusRegained() {
    if (m_loss == LossState::Lost) {
        m_loss = LossState::NotReset;
    }
}

void d3d8WindowFocusChanged(HWND window, bool active, bool minimised) {
    // The two calls in the loop only change the loss state, so the list keeps its contents while
    // it is walked.
    for (IDirect3DDevice8* device : liveDevices()) {
        if (device->window() != window) {
            continue;
        }
        // Minimising loses the device in a window too, while losing the focus alone does so only
        // in full screen. The minimised test comes first, so a window reported as both active and
        // minimised still counts as lost.
        if (minimised || (!active && device->isFullScreen())) {
            device->emulateDeviceLoss();
        } else if (active) {
            device->emulateFocusRegained();
        }
    }
}

UINT IDirect3DDevice8::GetAvailableTextureMem() {
    // A fixed figure from the settings; it does not shrink as resources are created.
    return m_d3d->settings().textureMemory;
}

HRESULT IDirect3DDevice8::GetDirect3D(IDirect3D8** direct3d) {
    if (!direct3d) {
        return D3DERR_INVALIDCALL;
    }
    // The caller receives a counted reference and must release it.
    m_d3d->AddRef();
    *direct3d = m_d3d;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) {
        return D3DERR_INVALIDCALL;
    }
    m_d3d->fillCaps(*caps);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode) {
        return D3DERR_INVALIDCALL;
    }
    if (m_params.Windowed) {
        return m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, mode);
    }
    // In full screen the mode is put together from the present parameters. A refresh rate of 0
    // stands for the default and is reported as 60, and an alpha format is reported as its X twin,
    // because that is what the display shows.
    UINT refresh = m_params.FullScreen_RefreshRateInHz ? m_params.FullScreen_RefreshRateInHz : 60;
    *mode = {m_params.BackBufferWidth, m_params.BackBufferHeight, refresh,
             displayFormatOf(m_params.BackBufferFormat)};
    return D3D_OK;
}

// Rebuilds the swap chain with new parameters and returns the device to its default state. A Lost
// device is refused without change until the focus returns and makes it NotReset. The later
// failures leave the device NotReset, even if it was Operational before, so a successful Reset is
// then needed before it draws or presents again.
HRESULT IDirect3DDevice8::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) {
        return D3DERR_INVALIDCALL;
    }
    if (m_loss == LossState::Lost) {
        return D3DERR_DEVICELOST;
    }
    // Default-pool objects do not survive a reset, so the caller must release them first. Managed
    // and system-memory objects are not counted here and may be kept.
    if (m_losable > 0) {
        char line[96];
        std::snprintf(line, sizeof(line), "IDirect3DDevice8::Reset: %u default-pool objects still held\n",
                      m_losable);
        OutputDebugString(line);
        m_loss = LossState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // Works on a copy, so the caller's structure is changed only after the whole reset has
    // succeeded.
    D3DPRESENT_PARAMETERS wanted = *params;
    if (!wanted.hDeviceWindow) {
        wanted.hDeviceWindow = m_params.hDeviceWindow;
    }
    if (wanted.BackBufferCount == 0) {
        wanted.BackBufferCount = 1;
    }
    if (!validPresentParameters(wanted)) {
        m_loss = LossState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // The old surfaces go before the backend resets, as they refer to the old chain. If the
    // backend then fails, there is no back buffer or render target; the NotReset state keeps Clear
    // and the draws from touching them.
    destroySwapChain();
    D3D8SwapChain chain;
    HRESULT result = m_backend->reset(wanted, chain);
    if (FAILED(result)) {
        m_loss = LossState::NotReset;
        return result;
    }
    openSwapChain(chain, wanted);
    // Operational is set last, when the new surfaces are bound and the default state is in place.
    m_loss = LossState::Operational;
    *params = wanted;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Present(const RECT* sourceRect, const RECT* destRect, HWND, const void*) {
    // Runs before the loss check, so the storage pool also sees the end of frames that a lost
    // device does not show.
    m_storage->frameDone();
    // Both Lost and NotReset report D3DERR_DEVICELOST here. TestCooperativeLevel is the call that
    // tells the two apart.
    if (m_loss != LossState::Operational) {
        return D3DERR_DEVICELOST;
    }
    HRESULT result = m_backend->present(sourceRect, destRect);
    if (result == D3DERR_DEVICELOST) {
        m_loss = LossState::Lost;
    }
    return result;
}

void IDirect3DDevice8::preparePresent() {
    if (m_loss == LossState::Operational) {
        m_backend->preparePresent();
    }
}

HRESULT IDirect3DDevice8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) {
    // The device keeps a single back buffer object, so index 1 and above fail even when more
    // buffers were asked for. The null test covers the time after a failed Reset.
    if (!backBuffer || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !m_backBuffer) {
        return D3DERR_INVALIDCALL;
    }
    m_backBuffer->AddRef();
    *backBuffer = m_backBuffer;
    return D3D_OK;
}

void IDirect3DDevice8::SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp) {
    if (!ramp) {
        return;
    }
    // The ramp is kept as well as sent on, because GetGammaRamp answers from this copy and does
    // not ask the backend.
    m_gamma = *ramp;
    m_backend->setGammaRamp(m_gamma);
}

void IDirect3DDevice8::GetGammaRamp(D3DGAMMARAMP* ramp) {
    if (ramp) {
        *ramp = m_gamma;
    }
}

// ---------------------------------------------------------------------------------------------
// Resources

HRESULT IDirect3DDevice8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture8** texture) {
    if (!texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // The texture pointer was set to null before this point, so a failed call does not leave an
    // old pointer in the caller's variable.
    const DWORD maxSize = m_d3d->settings().maxTextureSize;
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    const bool depth = (usage & D3DUSAGE_DEPTHSTENCIL) != 0;
    // Which formats are allowed depends on the use: a render target, a depth surface and a plain
    // texture are each checked against a list of their own. Asking for both target and depth is
    // refused below, so it does not matter which list such a request is checked against.
    bool formatOk = renderTarget ? m_d3d->takesRenderTargetFormat(format)
                                 : (depth ? d3d8IsDepthFormat(format) : m_d3d->takesTextureFormat(format));
    if (width == 0 || height == 0 || width > maxSize || height > maxSize || !formatOk ||
        (renderTarget && depth) ||
        (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC)) != 0 ||
        ((renderTarget || depth) && pool != D3DPOOL_DEFAULT) || pool > D3DPOOL_SYSTEMMEM) {
        return D3DERR_INVALIDCALL;
    }
    // A level count of 0 asks for the full chain down to the smallest level. An explicit count may
    // be shorter but not longer than that.
    const UINT fullChain = d3d8FullMipCount(width, height);
    if (levels == 0) {
        levels = fullChain;
    }
    if (levels > fullChain) {
        return D3DERR_INVALIDCALL;
    }
    auto* created = new IDirect3DTexture8(this, width, height, levels, usage, format, pool);
    // A system-memory texture has no need of a backend texture, so an id of 0 means out of memory
    // only for the other pools.
    if (pool != D3DPOOL_SYSTEMMEM && created->backendTexture() == 0) {
        delete created;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    resourceCreated(created);
    *texture = created;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer8** buffer) {
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    // A buffer with a vertex format must hold at least one vertex: position plus diffuse colour
    // takes 16 bytes, so a length of 12 is refused. A format of 0 means the layout is not
    // declared, and then any non-zero length will do.
    if (HRESULT hr = checkBufferRequest(length, usage, pool, fvf == 0 || length >= d3d8FvfVertexSize(fvf));
        FAILED(hr)) {
        return hr;
    }
    return keepBuffer(new IDirect3DVertexBuffer8(this, length, usage, fvf, pool), buffer);
}

HRESULT IDirect3DDevice8::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer8** buffer) {
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    if (HRESULT hr =
            checkBufferRequest(length, usage, pool, format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32);
        FAILED(hr)) {
        return hr;
    }
    return keepBuffer(new IDirect3DIndexBuffer8(this, length, usage, format, pool), buffer);
}

// Shared checks for vertex and index buffers; layoutOk carries the test that differs between them.
// Wrong arguments are reported before size, so a request that is both malformed and too large
// gives D3DERR_INVALIDCALL. A length of exactly 64 MiB is still accepted.
HRESULT IDirect3DDevice8::checkBufferRequest(UINT length, DWORD usage, D3DPOOL pool, bool layoutOk) {
    const DWORD knownUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP |
                             D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;
    if (length == 0 || (usage & ~knownUsage) != 0 || pool > D3DPOOL_SYSTEMMEM || !layoutOk) {
        return D3DERR_INVALIDCALL;
    }
    return length > kMaxBufferBytes ? D3DERR_OUTOFVIDEOMEMORY : D3D_OK;
}

// Takes over a newly built buffer and either registers it and hands it to the caller, or deletes
// it. Unlike CreateTexture it wants a backend object in every pool, system memory included.
template <typename Buffer> HRESULT IDirect3DDevice8::keepBuffer(Buffer* created, Buffer** buffer) {
    if (created->backendBuffer() == 0) {
        delete created;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    resourceCreated(created);
    *buffer = created;
    return D3D_OK;
}

// Common end of the three surface creators, which have checked the arguments and set the output to
// null. A default-pool surface is backed by a one-level texture of its own, referred to as level 0
// and owned by the surface. A system-memory surface gets no backend texture here.
HRESULT IDirect3DDevice8::createSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                                        bool lockable, IDirect3DSurface8** surface) {
    auto* created =
        new IDirect3DSurface8(this, pool, format, width, height, usage, pool == D3DPOOL_SYSTEMMEM);
    if (pool == D3DPOOL_DEFAULT) {
        created->m_ref = {m_backend->createTexture({width, height, 1, format, usage, pool}), 0};
        created->m_ownsBackendTexture = true;
        created->m_lockable = lockable;
        if (created->m_ref.texture == 0) {
            delete created;
            return D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    resourceCreated(created);
    *surface = created;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                                             IDirect3DSurface8** surface) {
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    // A multisampled target cannot be lockable, so the lockable flag is accepted only with
    // D3DMULTISAMPLE_NONE.
    if (width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize ||
        !m_d3d->takesRenderTargetFormat(format) ||
        (multiSample != D3DMULTISAMPLE_NONE && (lockable || (multiSample != D3DMULTISAMPLE_2_SAMPLES &&
                                                             multiSample != D3DMULTISAMPLE_4_SAMPLES)))) {
        return D3DERR_INVALIDCALL;
    }
    return createSurface(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, lockable != FALSE,
                         surface);
}

HRESULT IDirect3DDevice8::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                    D3DMULTISAMPLE_TYPE multiSample,
                                                    IDirect3DSurface8** surface) {
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize ||
        !d3d8IsDepthFormat(format) ||
        (multiSample != D3DMULTISAMPLE_NONE && multiSample != D3DMULTISAMPLE_2_SAMPLES &&
         multiSample != D3DMULTISAMPLE_4_SAMPLES)) {
        return D3DERR_INVALIDCALL;
    }
    return createSurface(width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, false, surface);
}

HRESULT IDirect3DDevice8::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                             IDirect3DSurface8** surface) {
    if (!surface) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize ||
        !(m_d3d->takesTextureFormat(format) || m_d3d->takesRenderTargetFormat(format))) {
        return D3DERR_INVALIDCALL;
    }
    // Image surfaces live in system memory, so they do not count as losable and can be held across
    // a Reset. CopyRects moves their pixels to surfaces the device draws with.
    return createSurface(width, height, format, 0, D3DPOOL_SYSTEMMEM, true, surface);
}

// Copies rectangles between two different surfaces of the same format, without scaling or
// conversion. A count of 0 copies the whole source. Without destPoints each rectangle keeps its
// own position. Three paths exist: backend to backend, system memory to system memory, and system
// memory to backend. Reading from the backend into system memory is refused.
HRESULT IDirect3DDevice8::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                                    IDirect3DSurface8* dest, const POINT* destPoints) {
    if (!source || !dest || source == dest || source->format() != dest->format() ||
        (count > 0 && !sourceRects)) {
        return D3DERR_INVALIDCALL;
    }
    const RECT whole{0, 0, static_cast<LONG>(source->width()), static_cast<LONG>(source->height())};
    const UINT n = count > 0 ? count : 1;
    const D3D8FormatInfo info = d3d8FormatInfo(source->format());
    // Validate everything first, so that a bad rectangle changes nothing.
    for (UINT i = 0; i < n; ++i) {
        const RECT& from = count > 0 ? sourceRects[i] : whole;
        POINT to = destPoints ? destPoints[i] : POINT{from.left, from.top};
        // The target has the size of the source rectangle, moved to the destination point: {16, 8,
        // 48, 40} sent to (0, 0) becomes {0, 0, 32, 32}.
        RECT target{to.x, to.y, to.x + (from.right - from.left), to.y + (from.bottom - from.top)};
        RECT destWhole{0, 0, static_cast<LONG>(dest->width()), static_cast<LONG>(dest->height())};
        // A rectangle lies inside a surface exactly when cutting it to the surface leaves it
        // unchanged, so this refuses parts that stick out instead of clipping them.
        if (isEmpty(from) || !sameRect(intersect(from, whole), from) ||
            !sameRect(intersect(target, destWhole), target)) {
            return D3DERR_INVALIDCALL;
        }
        // Compressed formats store blocks of 4 by 4 pixels, so copies must start on a block
        // corner. Joining the four coordinates with OR tests them together: 8, 4, 0 and 2 give 14,
        // which is not a multiple of 4. The right and bottom edges are not tested, as a small mip
        // level can be narrower than a block.
        if (info.compressed && ((from.left | from.top | to.x | to.y) % 4 != 0)) {
            return D3DERR_INVALIDCALL;
        }
    }
    const bool sourceCpu = source->hasCpuCopy();
    const bool destCpu = dest->hasCpuCopy();
    // Without a CPU copy of the source only the backend can do the copy, and for that both sides
    // need a backend texture.
    if (!sourceCpu && (destCpu || source->backendRef().texture == 0 || dest->backendRef().texture == 0)) {
        return D3DERR_INVALIDCALL;
    }
    for (UINT i = 0; i < n; ++i) {
        const RECT& from = count > 0 ? sourceRects[i] : whole;
        POINT to = destPoints ? destPoints[i] : POINT{from.left, from.top};
        RECT target{to.x, to.y, to.x + (from.right - from.left), to.y + (from.bottom - from.top)};
        if (!sourceCpu) {
            m_backend->copySurface(source->backendRef(), from, dest->backendRef(), to);
            continue;
        }
        const UINT rowBytes = d3d8RowPitch(source->format(), static_cast<UINT>(from.right - from.left));
        const UINT rows = d3d8RowCount(source->format(), static_cast<UINT>(from.bottom - from.top));
        // Byte offset of a pixel, counted in whole blocks for compressed formats. For x 8, y 4, a
        // pitch of 512 and 8-byte blocks this is 1 * 512 + 2 * 8 = 528. For 32-bit pixels at x 16,
        // y 8 and a pitch of 1024 it is 8 * 1024 + 16 * 4 = 8256.
        auto offset = [&info](LONG x, LONG y, UINT pitch) {
            return info.compressed
                       ? static_cast<size_t>(y / 4) * pitch + static_cast<size_t>(x / 4) * info.blockBytes
                       : static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * (info.bitsPerPixel / 8);
        };
        const BYTE* src = source->cpuBits() + offset(from.left, from.top, source->pitch());
        if (destCpu) {
            BYTE* dst = dest->cpuBits() + offset(to.x, to.y, dest->pitch());
            for (UINT row = 0; row < rows; ++row) {
                // The two pitches can differ, so rows are copied one by one. Only rowBytes are
                // moved, which leaves the pixels beside the rectangle and the padding alone.
                std::memmove(dst + static_cast<size_t>(row) * dest->pitch(),
                             src + static_cast<size_t>(row) * source->pitch(), rowBytes);
            }
            // The CPU copy has just changed, so the surface is told which area to upload. A
            // destination without a CPU copy takes the other branch and gets the pixels straight
            // from the source.
            dest->upload(target);
        } else {
            m_backend->uploadTexture(dest->backendRef().texture, dest->backendRef().level, target, src,
                                     source->pitch());
        }
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* dest) {
    if (!source || !dest || source->pool() != D3DPOOL_SYSTEMMEM || dest->pool() != D3DPOOL_DEFAULT ||
        source->format() != dest->format()) {
        return D3DERR_INVALIDCALL;
    }
    // The source may have extra top levels; its level `skip` matches the destination's first.
    UINT skip = 0;
    // Both sizes must match. With a 256 by 256 source of 9 levels and a 64 by 64 destination of 7,
    // the loop stops at skip 2, and 2 + 7 = 9 levels fit. If no level matches, skip ends at the
    // source's level count and the test below fails.
    while (skip < source->levelCount() && (source->level(skip)->width() != dest->level(0)->width() ||
                                           source->level(skip)->height() != dest->level(0)->height())) {
        ++skip;
    }
    if (skip + dest->levelCount() > source->levelCount()) {
        return D3DERR_INVALIDCALL;
    }
    for (UINT level = 0; level < dest->levelCount(); ++level) {
        // A count of 0 copies the whole level. The levels are copied in turn, so a failure part of
        // the way leaves the earlier ones updated.
        HRESULT result = CopyRects(source->level(skip + level), nullptr, 0, dest->level(level), nullptr);
        if (FAILED(result)) {
            return result;
        }
    }
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Render targets

HRESULT IDirect3DDevice8::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) {
    // A null render target keeps the present one, but a null depth surface unbinds depth. The two
    // arguments are not treated alike.
    IDirect3DSurface8* target = renderTarget ? renderTarget : m_renderTarget;
    if (!target || !(target->usage() & D3DUSAGE_RENDERTARGET)) {
        return D3DERR_INVALIDCALL;
    }
    // The depth surface may be larger than the target but not smaller in either direction.
    if (depthStencil &&
        (!(depthStencil->usage() & D3DUSAGE_DEPTHSTENCIL) || depthStencil->width() < target->width() ||
         depthStencil->height() < target->height())) {
        return D3DERR_INVALIDCALL;
    }
    m_renderTarget = target;
    m_depthStencil = depthStencil;
    // A new target resets the viewport to its full size and the full depth range. It is written
    // straight to the current state, also while a block is being recorded, because render targets
    // are not part of state blocks.
    m_states->current.viewport = {0, 0, target->width(), target->height(), 0.0f, 1.0f};
    m_drawStateDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetRenderTarget(IDirect3DSurface8** renderTarget) {
    if (!renderTarget || !m_renderTarget) {
        return D3DERR_INVALIDCALL;
    }
    m_renderTarget->AddRef();
    *renderTarget = m_renderTarget;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDepthStencilSurface(IDirect3DSurface8** depthStencil) {
    if (!depthStencil) {
        return D3DERR_INVALIDCALL;
    }
    *depthStencil = m_depthStencil;
    // Having no depth surface is reported as D3DERR_NOTFOUND, with the output set to null, so
    // callers can tell it from a bad argument.
    if (!m_depthStencil) {
        return D3DERR_NOTFOUND;
    }
    m_depthStencil->AddRef();
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Scene

HRESULT IDirect3DDevice8::BeginScene() {
    // Scenes do not nest. The flag has no effect on the backend; checkDraw reads it to refuse
    // draws outside a scene.
    if (m_inScene) {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::EndScene() {
    if (!m_inScene) {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = false;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                DWORD stencil) {
    const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    // Writing the depth test as a negated range also refuses NaN, which fails both comparisons.
    // The value is checked even when the flags do not ask for a depth clear.
    if (flags == 0 || (flags & ~known) != 0 || (count > 0 && !rects) || !(z >= 0.0f && z <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depthStencil) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & D3DCLEAR_STENCIL) && !d3d8FormatInfo(m_depthStencil->format()).stencil) {
        return D3DERR_INVALIDCALL;
    }
    // A device that is not Operational accepts the clear and does nothing. This must come before
    // m_renderTarget is used, as that pointer is null after a failed Reset.
    if (m_loss != LossState::Operational) {
        return D3D_OK;
    }
    const D3DVIEWPORT8& vp = m_states->current.viewport;
    RECT limit{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
               static_cast<LONG>(vp.Y + vp.Height)};
    // A clear reaches only the part of the viewport that lies on the render target. For a viewport
    // at (100, 50) of 200 by 100 the limit is {100, 50, 300, 150}, and a caller's rectangle {0, 0,
    // 150, 80} is cut to {100, 50, 150, 80}.
    limit = intersect(limit, {0, 0, static_cast<LONG>(m_renderTarget->width()),
                              static_cast<LONG>(m_renderTarget->height())});
    D3D8ClearCall call;
    if (count == 0) {
        if (!isEmpty(limit)) {
            call.rects.push_back(limit);
        }
    }
    for (DWORD i = 0; i < count; ++i) {
        RECT area = intersect({rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}, limit);
        if (!isEmpty(area)) {
            call.rects.push_back(area);
        }
    }
    // If nothing is left after cutting, the call succeeds without reaching the backend. It must
    // not be sent with an empty list as though the whole target were meant.
    if (call.rects.empty()) {
        return D3D_OK;
    }
    call.renderTarget = m_renderTarget->backendRef();
    call.depthStencil = m_depthStencil ? m_depthStencil->backendRef() : D3D8SurfaceRef{};
    call.flags = flags;
    call.color = color;
    call.z = z;
    call.stencil = stencil;
    m_backend->clear(call);
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// State

D3D8StateValues& IDirect3DDevice8::target() {
    return m_states->recording ? m_states->recording->values : m_states->current;
}

// Finishes a setter. During a recording, mark notes the item in the block's mask, so that applying
// the block later copies it. Otherwise the draw snapshot is marked stale.
template <typename Mark> HRESULT IDirect3DDevice8::stateWritten(Mark mark) {
    if (m_states->recording) {
        mark(m_states->recording->mask);
    } else {
        m_drawStateDirty = true;
    }
    return D3D_OK;
}

// Setter for render and texture stage states, whose packed form costs more to rebuild. The item
// must be a reference obtained through target(). In a recording the value is stored and marked
// even if it is unchanged, because the block must set it whatever the device holds when it is
// applied.
template <typename Mark> HRESULT IDirect3DDevice8::pipelineStateWritten(DWORD& item, DWORD value, Mark mark) {
    if (m_states->recording) {
        item = value;
        return stateWritten(mark);
    }
    // A value the device holds already changes nothing a draw sees.
    if (item != value) {
        item = value;
        m_pipelineStateDirty = true;
        m_drawStateDirty = true;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (state >= D3DTS_COUNT || !matrix) {
        return D3DERR_INVALIDCALL;
    }
    target().transforms[state] = *matrix;
    return stateWritten([state](D3D8StateMask& mask) { mask.transforms |= 1u << state; });
}

HRESULT IDirect3DDevice8::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (state >= D3DTS_COUNT || !matrix) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = m_states->current.transforms[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (state >= D3DTS_COUNT || !matrix) {
        return D3DERR_INVALIDCALL;
    }
    // A transform already set in this recording is the base of the product; otherwise the device's
    // own matrix is. Two calls in one recording therefore build on each other, and the result goes
    // into the block only.
    const bool recorded = m_states->recording && (m_states->recording->mask.transforms & (1u << state));
    const D3DMATRIX& current =
        recorded ? m_states->recording->values.transforms[state] : m_states->current.transforms[state];
    // The new matrix stands on the left, so it takes effect before the one already set. The
    // product is a separate object because current refers into the state SetTransform may
    // overwrite.
    D3DMATRIX product = multiply(*matrix, current);
    return SetTransform(state, &product);
}

HRESULT IDirect3DDevice8::SetViewport(const D3DVIEWPORT8* viewport) {
    // The depth limits are tested in negated form so that a NaN in either one is refused.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 || !(viewport->MinZ >= 0.0f) ||
        !(viewport->MaxZ <= 1.0f) || viewport->MinZ > viewport->MaxZ) {
        return D3DERR_INVALIDCALL;
    }
    // The sums are made in 64 bits: an X of 0xFFFFFFFF plus a width of 2 would wrap to 1 in 32
    // bits and pass. While recording the size is not checked, since another target may be bound
    // when the block is applied; applyBlock cuts the viewport then.
    if (!m_states->recording &&
        (static_cast<uint64_t>(viewport->X) + viewport->Width > m_renderTarget->width() ||
         static_cast<uint64_t>(viewport->Y) + viewport->Height > m_renderTarget->height())) {
        return D3DERR_INVALIDCALL;
    }
    target().viewport = *viewport;
    return stateWritten([](D3D8StateMask& mask) { mask.viewport = true; });
}

HRESULT IDirect3DDevice8::GetViewport(D3DVIEWPORT8* viewport) {
    if (!viewport) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = m_states->current.viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetMaterial(const D3DMATERIAL8* material) {
    if (!material) {
        return D3DERR_INVALIDCALL;
    }
    target().material = *material;
    return stateWritten([](D3D8StateMask& mask) { mask.material = true; });
}

HRESULT IDirect3DDevice8::GetMaterial(D3DMATERIAL8* material) {
    if (!material) {
        return D3DERR_INVALIDCALL;
    }
    *material = m_states->current.material;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetLight(DWORD index, const D3DLIGHT8* light) {
    if (!light || index >= kMaxLightIndex || light->Type < D3DLIGHT_POINT ||
        light->Type > D3DLIGHT_DIRECTIONAL || light->Range < 0.0f) {
        return D3DERR_INVALIDCALL;
    }
    // Creates the slot if the index is new, and writes only the light's description. Switching a
    // light on is separate state, recorded under lightEnables.
    target().lights[index].light = *light;
    return stateWritten([index](D3D8StateMask& mask) { mask.lights.insert(index); });
}

HRESULT IDirect3DDevice8::GetLight(DWORD index, D3DLIGHT8* light) {
    auto found = m_states->current.lights.find(index);
    if (!light || found == m_states->current.lights.end()) {
        return D3DERR_INVALIDCALL;
    }
    *light = found->second.light;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::LightEnable(DWORD index, BOOL enable) {
    if (index >= kMaxLightIndex) {
        return D3DERR_INVALIDCALL;
    }
    // The limit on active lights is not applied to a recording, since how many are on is known
    // only when the block is applied. drawState stops at the limit instead.
    if (m_states->recording) {
        m_states->recording->values.lights[index].enabled = enable != FALSE;
        m_states->recording->mask.lightEnables.insert(index);
        return D3D_OK;
    }
    if (enable) {
        auto found = m_states->current.lights.find(index);
        bool already = found != m_states->current.lights.end() && found->second.enabled;
        UINT enabled = 0;
        for (const auto& [i, slot] : m_states->current.lights) {
            enabled += slot.enabled ? 1 : 0;
        }
        // Enabling a light that is already on changes no count, so it succeeds even when the limit
        // is reached. Only one more light than the limit is refused.
        if (!already && enabled >= D3D8_MAX_ACTIVE_LIGHTS) {
            return D3DERR_INVALIDCALL;
        }
    }
    d3d8EnableLight(m_states->current, index, enable != FALSE);
    m_drawStateDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetLightEnable(DWORD index, BOOL* enable) {
    auto found = m_states->current.lights.find(index);
    if (!enable || found == m_states->current.lights.end()) {
        return D3DERR_INVALIDCALL;
    }
    *enable = found->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

// The bound check comes before target().renderStates is indexed, as the reference to the item is
// formed in the call itself.
HRESULT IDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state >= D3DRS_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    return pipelineStateWritten(target().renderStates[state], value,
                                [state](D3D8StateMask& mask) { mask.renderStates.set(state); });
}

HRESULT IDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state >= D3DRS_COUNT || !value) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_states->current.renderStates[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    // System-memory textures are refused because drawing needs a backend texture. They reach the
    // device through UpdateTexture. Null is accepted and unbinds the stage.
    if (stage >= D3D8_MAX_TEXTURE_STAGES || (texture && texture->pool() == D3DPOOL_SYSTEMMEM)) {
        return D3DERR_INVALIDCALL;
    }
    // No reference is taken here; resourceDestroyed clears the slot when the texture dies.
    target().textures[stage] = texture;
    return stateWritten([stage](D3D8StateMask& mask) { mask.textures |= 1u << stage; });
}

HRESULT IDirect3DDevice8::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (stage >= D3D8_MAX_TEXTURE_STAGES || !texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = m_states->current.textures[stage];
    // The caller gets a reference of its own, unlike the binding, which holds none.
    if (*texture) {
        (*texture)->AddRef();
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= D3D8_MAX_TEXTURE_STAGES || type >= D3DTSS_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    return pipelineStateWritten(target().stageStates[stage][type], value,
                                [stage, type](D3D8StateMask& mask) { mask.stageStates[stage].set(type); });
}

HRESULT IDirect3DDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= D3D8_MAX_TEXTURE_STAGES || type >= D3DTSS_COUNT || !value) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_states->current.stageStates[stage][type];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::ValidateDevice(DWORD* passes) {
    if (!passes) {
        return D3DERR_INVALIDCALL;
    }
    // An argument is a selector in the low bits, up to D3DTA_TEMP, with optional modifier bits. A
    // value with bits above 0x3F, such as 0x42, is refused.
    auto validArg = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) <= D3DTA_TEMP && (arg & ~0x3Fu) == 0; };
    auto validOp = [](DWORD op) {
        return op >= D3DTOP_DISABLE && op <= D3DTOP_LERP && op != D3DTOP_BUMPENVMAP &&
               op != D3DTOP_BUMPENVMAPLUMINANCE && op != D3DTOP_PREMODULATE;
    };
    for (DWORD stage = 0; stage < D3D8_MAX_TEXTURE_STAGES; ++stage) {
        const DWORD* st = m_states->current.stageStates[stage];
        // The first stage with a disabled colour operation ends the cascade, so settings left in
        // later stages are not checked and cannot make the call fail.
        if (st[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
            break;
        }
        if (!validOp(st[D3DTSS_COLOROP])) {
            return D3DERR_UNSUPPORTEDCOLOROPERATION;
        }
        if (!validArg(st[D3DTSS_COLORARG1]) || !validArg(st[D3DTSS_COLORARG2]) ||
            !validArg(st[D3DTSS_COLORARG0])) {
            return D3DERR_UNSUPPORTEDCOLORARG;
        }
        if (!validOp(st[D3DTSS_ALPHAOP])) {
            return D3DERR_UNSUPPORTEDALPHAOPERATION;
        }
        if (!validArg(st[D3DTSS_ALPHAARG1]) || !validArg(st[D3DTSS_ALPHAARG2]) ||
            !validArg(st[D3DTSS_ALPHAARG0])) {
            return D3DERR_UNSUPPORTEDALPHAARG;
        }
        if (st[D3DTSS_MAGFILTER] > D3DTEXF_ANISOTROPIC || st[D3DTSS_MINFILTER] > D3DTEXF_ANISOTROPIC ||
            st[D3DTSS_MIPFILTER] > D3DTEXF_LINEAR) {
            return D3DERR_UNSUPPORTEDTEXTUREFILTER;
        }
    }
    *passes = 1;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// State blocks

HRESULT IDirect3DDevice8::BeginStateBlock() {
    // Recordings do not nest. From here to EndStateBlock the setters that use target() fill the
    // block and leave the device alone.
    if (m_states->recording) {
        return D3DERR_INVALIDCALL;
    }
    m_states->recording = std::make_unique<D3D8StateBlock>();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::EndStateBlock(DWORD* token) {
    if (!m_states->recording || !token) {
        return D3DERR_INVALIDCALL;
    }
    *token = m_states->nextBlock++;
    // Moving the block out leaves recording null, which is what makes target() return the current
    // state again. Tokens come from a rising counter, so the token of a deleted block is not
    // handed out again soon.
    m_states->blocks.emplace(*token, std::move(m_states->recording));
    return D3D_OK;
}

// Copies the block's items into the device; a viewport is cut to the current render target.
void IDirect3DDevice8::applyBlock(const D3D8StateBlock& block) {
    // A true result from copy marks the packed pipeline state stale as well. The general flag is
    // set below in either case.
    if (block.mask.copy(block.values, m_states->current)) {
        m_pipelineStateDirty = true;
    }
    if (block.mask.viewport) {
        D3DVIEWPORT8& vp = m_states->current.viewport;
        // Position is cut before size, since the size limit depends on it. On a target 640 wide, X
        // 600 and width 200 become 600 and 40, while X 700 becomes 639 with width 1, so a
        // non-empty viewport stays non-empty.
        vp.X = std::min(vp.X, m_renderTarget->width() - 1);
        vp.Y = std::min(vp.Y, m_renderTarget->height() - 1);
        vp.Width = std::min(vp.Width, m_renderTarget->width() - vp.X);
        vp.Height = std::min(vp.Height, m_renderTarget->height() - vp.Y);
    }
    m_drawStateDirty = true;
}

HRESULT IDirect3DDevice8::ApplyStateBlock(DWORD token) {
    auto found = m_states->blocks.find(token);
    // Applying, capturing and deleting are refused during a recording, because the block in
    // progress must not mix with finished ones.
    if (m_states->recording || found == m_states->blocks.end()) {
        return D3DERR_INVALIDCALL;
    }
    applyBlock(*found->second);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CaptureStateBlock(DWORD token) {
    auto found = m_states->blocks.find(token);
    if (m_states->recording || found == m_states->blocks.end()) {
        return D3DERR_INVALIDCALL;
    }
    found->second->capture(m_states->current);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DeleteStateBlock(DWORD token) {
    auto found = m_states->blocks.find(token);
    if (m_states->recording || found == m_states->blocks.end()) {
        return D3DERR_INVALIDCALL;
    }
    m_states->blocks.erase(found);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) {
    if (m_states->recording || !token || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE) {
        return D3DERR_INVALIDCALL;
    }
    auto block = std::make_unique<D3D8StateBlock>();
    // The mask must be set before the capture, as it names the items the block holds. It is worked
    // out from the current state as well as from the type.
    block->mask = D3D8StateMask::forType(type, m_states->current);
    block->capture(m_states->current);
    *token = m_states->nextBlock++;
    m_states->blocks.emplace(*token, std::move(block));
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Vertices and drawing

HRESULT IDirect3DDevice8::SetVertexShader(DWORD handle) {
    // The handle is taken as a vertex format code. One that yields a size of 0 describes no usable
    // vertex and is refused.
    if (d3d8FvfVertexSize(handle) == 0) {
        return D3DERR_INVALIDCALL;
    }
    target().vertexShader = handle;
    return stateWritten([](D3D8StateMask& mask) { mask.vertexShader = true; });
}

HRESULT IDirect3DDevice8::GetVertexShader(DWORD* handle) {
    if (!handle) {
        return D3DERR_INVALIDCALL;
    }
    *handle = m_states->current.vertexShader;
    return D3D_OK;
}

// Binds a vertex buffer without marking the draw state stale: the snapshot holds no streams, and
// the draw calls read stream 0 from the current state each time. A block being recorded still has
// to note the change in its mask.
HRESULT IDirect3DDevice8::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    if (stream >= D3D8_MAX_STREAMS || stride > 255) {
        return D3DERR_INVALIDCALL;
    }
    D3D8StreamSlot& slot = target().streams[stream];
    slot.buffer = buffer;
    if (buffer) {
        slot.stride = stride; // a null buffer keeps the stride, as Direct3D 8 does
    }
    if (m_states->recording) {
        m_states->recording->mask.streams |= 1u << stream;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
    if (stream >= D3D8_MAX_STREAMS || !buffer || !stride) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = m_states->current.streams[stream].buffer;
    *stride = m_states->current.streams[stream].stride;
    if (*buffer) {
        (*buffer)->AddRef();
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
    // Like streams, the index buffer and base vertex are read directly by each indexed draw, so no
    // stale flag is needed.
    target().indices = buffer;
    target().baseVertexIndex = baseVertexIndex;
    if (m_states->recording) {
        m_states->recording->mask.indices = true;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) {
    if (!buffer || !baseVertexIndex) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = m_states->current.indices;
    *baseVertexIndex = m_states->current.baseVertexIndex;
    if (*buffer) {
        (*buffer)->AddRef();
    }
    return D3D_OK;
}

// Returns the snapshot of everything a draw depends on apart from buffers. It is rebuilt in two
// steps: the cheap parts whenever something changed, and the pipeline states with their packed
// form only when those changed. The early return relies on a rule: whoever sets
// m_pipelineStateDirty also sets m_drawStateDirty. The reference stays the same object,
// overwritten by the next rebuild.
const D3D8DrawState& IDirect3DDevice8::drawState() {
    if (!m_drawStateDirty) {
        return m_drawState;
    }
    D3D8DrawState& ds = m_drawState;
    if (m_pipelineStateDirty) {
        std::memcpy(ds.renderStates, m_states->current.renderStates, sizeof(ds.renderStates));
        std::memcpy(ds.stageStates, m_states->current.stageStates, sizeof(ds.stageStates));
        ds.packed = d3d8PackState(m_states->current.renderStates, m_states->current.stageStates);
        m_pipelineStateDirty = false;
    }
    for (DWORD stage = 0; stage < D3D8_MAX_TEXTURE_STAGES; ++stage) {
        const IDirect3DBaseTexture8* texture = m_states->current.textures[stage];
        ds.textures[stage] =
            texture ? D3D8BoundTexture{texture->backendTexture(), texture->format(), texture->levelCount()}
                    : D3D8BoundTexture{};
    }
    std::memcpy(ds.transforms, m_states->current.transforms, sizeof(ds.transforms));
    ds.lightCount = 0;
    for (const auto& [index, slot] : m_states->current.lights) {
        // Enabled lights are packed without gaps, each with its original index. The bound protects
        // the array when an applied block has switched on more lights than LightEnable would
        // allow.
        if (slot.enabled && ds.lightCount < D3D8_MAX_ACTIVE_LIGHTS) {
            ds.lights[ds.lightCount++] = {index, slot.light};
        }
    }
    ds.material = m_states->current.material;
    ds.viewport = m_states->current.viewport;
    ds.fvf = m_states->current.vertexShader;
    ds.renderTarget = m_renderTarget->backendRef();
    ds.renderTargetWidth = m_renderTarget->width();
    ds.renderTargetHeight = m_renderTarget->height();
    ds.renderTargetFormat = m_renderTarget->format();
    ds.depthStencil = m_depthStencil ? m_depthStencil->backendRef() : D3D8SurfaceRef{};
    ds.depthStencilFormat = m_depthStencil ? m_depthStencil->format() : D3DFMT_UNKNOWN;
    // Changes with each rebuild and stays put when the snapshot is reused, so equal serials mean
    // an unchanged state.
    ++ds.serial;
    m_drawStateDirty = false;
    return ds;
}

bool IDirect3DDevice8::checkDraw(D3DPRIMITIVETYPE type, UINT primitiveCount) const {
    // The limit also keeps later sums within 32 bits. A triangle list of 1,048,575 primitives has
    // 3,145,725 vertices, and at the largest stride of 255 that is 802,159,875 bytes.
    DWORD limit = 0xFFFFF;
    return m_inScene && validPrimitiveType(type) && primitiveCount <= limit &&
           d3d8FvfVertexSize(m_states->current.vertexShader) != 0;
}

// Last step of the four draw calls, which have validated their arguments by now. The call points
// at the device's own snapshot, so the pointer must not outlive the next state change.
void IDirect3DDevice8::submit(D3D8DrawCall& call) {
    call.fvf = m_states->current.vertexShader;
    call.state = &drawState();
    m_backend->draw(call);
}

HRESULT IDirect3DDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    const D3D8StreamSlot& stream = m_states->current.streams[0];
    if (!checkDraw(type, primitiveCount) || !stream.buffer || stream.stride == 0) {
        return D3DERR_INVALIDCALL;
    }
    const UINT vertices = d3d8VertexCount(type, primitiveCount);
    // A draw on a lost device succeeds and does nothing, so a program can go on with its frame
    // until Present reports the loss. Range errors are not looked for in that case.
    if (vertices == 0 || m_loss != LossState::Operational) {
        return D3D_OK;
    }
    // The last vertex needs only its own size, not a full stride. Starting at 10 with 30 vertices,
    // a stride of 32 and a 24-byte vertex, the end is 39 * 32 + 24 = 1272, so a buffer of 1272
    // bytes is enough. The sum is made in 64 bits so that a large start cannot wrap and pass.
    const uint64_t end = (static_cast<uint64_t>(startVertex) + vertices - 1) * stream.stride +
                         d3d8FvfVertexSize(m_states->current.vertexShader);
    if (end > stream.buffer->size()) {
        return D3DERR_INVALIDCALL;
    }
    D3D8DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = vertices;
    call.stride = stream.stride;
    call.vertexBuffer = stream.buffer->backendBuffer();
    // Fits in 32 bits because the end checked above lies inside the buffer.
    call.vertexOffset = startVertex * stream.stride;
    submit(call);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                               UINT startIndex, UINT primitiveCount) {
    const D3D8StreamSlot& stream = m_states->current.streams[0];
    IDirect3DIndexBuffer8* indices = m_states->current.indices;
    if (!checkDraw(type, primitiveCount) || !stream.buffer || stream.stride == 0 || !indices ||
        numVertices == 0) {
        return D3DERR_INVALIDCALL;
    }
    const UINT count = d3d8VertexCount(type, primitiveCount);
    if (count == 0 || m_loss != LossState::Operational) {
        return D3D_OK;
    }
    const UINT size = indexSize(indices->indexFormat());
    // End of the index range in bytes: a start of 6 with 12 indices of 2 bytes gives 36.
    const uint64_t indexEnd = (static_cast<uint64_t>(startIndex) + count) * size;
    // The base vertex is added here to bound the vertex range, while the index values are compared
    // without it. With base 100, minIndex 0, 24 vertices, a stride of 32 and 24-byte vertices, the
    // range ends at 123 * 32 + 24 = 3960.
    const uint64_t first = static_cast<uint64_t>(m_states->current.baseVertexIndex) + minIndex;
    const uint64_t vertexEnd =
        (first + numVertices - 1) * stream.stride + d3d8FvfVertexSize(m_states->current.vertexShader);
    // The order matters: indicesInRange reads the index data, so the size test to its left must
    // have passed first. It walks every index of the draw, so its cost grows with the primitive
    // count.
    if (indexEnd > indices->size() || vertexEnd > stream.buffer->size() ||
        !indicesInRange(indices->data() + static_cast<size_t>(startIndex) * size, indices->indexFormat(),
                        count, minIndex, numVertices)) {
        return D3DERR_INVALIDCALL;
    }
    D3D8DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = count;
    call.stride = stream.stride;
    call.vertexBuffer = stream.buffer->backendBuffer();
    call.indexed = true;
    call.indexFormat = indices->indexFormat();
    call.indexBuffer = indices->backendBuffer();
    call.indexOffset = startIndex * size;
    call.baseVertex = static_cast<INT>(m_states->current.baseVertexIndex);
    call.minIndex = minIndex;
    call.numVertices = numVertices;
    submit(call);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                          UINT stride) {
    // From memory the caller's stride must hold a whole vertex: nothing else bounds the reads.
    if (!checkDraw(type, primitiveCount) || !vertices || stride > 255 ||
        stride < d3d8FvfVertexSize(m_states->current.vertexShader)) {
        return D3DERR_INVALIDCALL;
    }
    // Drawing from memory leaves stream 0 unset, as Direct3D 8 does.
    m_states->current.streams[0] = D3D8StreamSlot{};
    // The stream is already unset at this point, so a draw with no primitives or on a lost device
    // has the same side effect as a real one.
    const UINT count = d3d8VertexCount(type, primitiveCount);
    if (count == 0 || m_loss != LossState::Operational) {
        return D3D_OK;
    }
    D3D8DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = count;
    call.stride = stride;
    call.userVertices = vertices;
    // Cannot wrap, as checkDraw bounds the primitive count and the stride is at most 255.
    call.userVertexBytes = count * stride;
    submit(call);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                                 UINT primitiveCount, const void* indices,
                                                 D3DFORMAT indexFormat, const void* vertices, UINT stride) {
    if (!checkDraw(type, primitiveCount) || !indices || !vertices || stride > 255 ||
        stride < d3d8FvfVertexSize(m_states->current.vertexShader) || numVertices == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    const UINT count = d3d8VertexCount(type, primitiveCount);
    // The indices are checked before any binding is touched, so a refused call leaves stream 0 and
    // the index buffer as they were.
    if (count > 0 && !indicesInRange(indices, indexFormat, count, minIndex, numVertices)) {
        return D3DERR_INVALIDCALL;
    }
    // Drawing from memory unsets the index buffer and base vertex too, so a following
    // DrawIndexedPrimitive fails until SetStreamSource and SetIndices are called again.
    m_states->current.streams[0] = D3D8StreamSlot{};
    m_states->current.indices = nullptr;
    m_states->current.baseVertexIndex = 0;
    if (count == 0 || m_loss != LossState::Operational) {
        return D3D_OK;
    }
    D3D8DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertexCount = count;
    call.stride = stride;
    call.userVertices = vertices;
    call.userVertexBytes = (minIndex + numVertices) * stride;
    call.indexed = true;
    call.indexFormat = indexFormat;
    call.userIndices = indices;
    call.minIndex = minIndex;
    call.numVertices = numVertices;
    submit(call);
    return D3D_OK;
}
