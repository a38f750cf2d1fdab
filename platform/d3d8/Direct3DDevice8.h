#pragma once
// The Direct3D 8 device: all of its rules in plain C++ over a back end that only executes.
//
// While a state block is recorded, Set* calls go into the block and leave the device unchanged.
// The device loses itself when told (the window layer on minimise or lost full-screen focus, or a
// test): TestCooperativeLevel and Present then report D3DERR_DEVICELOST, and after the focus comes
// back D3DERR_DEVICENOTRESET until a Reset succeeds; Reset is refused while any default-pool
// resource (or a reference to the back buffer or depth surface) is held.

#include "platform/d3d8/D3D8Backend.h"
#include "platform/d3d8/D3D8Resources.h"
#include "platform/d3d8/D3D8Types.h"
#include "platform/d3d8/Direct3D8.h"

#include <memory>

struct D3D8DeviceState;
struct D3D8StateBlock;
struct D3D8StateValues;
class D3D8StoragePool;

class IDirect3DDevice8 {
public:
    IDirect3DDevice8(const IDirect3DDevice8&) = delete;
    IDirect3DDevice8& operator=(const IDirect3DDevice8&) = delete;

    ULONG AddRef();
    ULONG Release();

    // Device, display and presentation
    HRESULT TestCooperativeLevel();
    UINT GetAvailableTextureMem();
    HRESULT GetDirect3D(IDirect3D8** direct3d);
    HRESULT GetDeviceCaps(D3DCAPS8* caps);
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode);
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion);
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer);
    void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp);
    void GetGammaRamp(D3DGAMMARAMP* ramp);

    // Resources
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture);
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer);
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               BOOL lockable, IDirect3DSurface8** surface);
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface);
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface);
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count, IDirect3DSurface8* dest,
                      const POINT* destPoints);
    HRESULT UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* dest);

    // Render targets
    HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil);
    HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget);
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil);

    // Scene
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);

    // State
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix);
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT SetViewport(const D3DVIEWPORT8* viewport);
    HRESULT GetViewport(D3DVIEWPORT8* viewport);
    HRESULT SetMaterial(const D3DMATERIAL8* material);
    HRESULT GetMaterial(D3DMATERIAL8* material);
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light);
    HRESULT GetLight(DWORD index, D3DLIGHT8* light);
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable);
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture);
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value);
    HRESULT ValidateDevice(DWORD* passes);

    // State blocks
    HRESULT BeginStateBlock();
    HRESULT EndStateBlock(DWORD* token);
    HRESULT ApplyStateBlock(DWORD token);
    HRESULT CaptureStateBlock(DWORD token);
    HRESULT DeleteStateBlock(DWORD token);
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token);

    // Vertices and drawing
    HRESULT SetVertexShader(DWORD handle);
    HRESULT GetVertexShader(DWORD* handle);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride);
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride);
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex);
    HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride);

    // Device loss. The window layer reports focus changes of the device's window; tests call
    // emulateDeviceLoss / emulateFocusRegained directly.
    void emulateDeviceLoss();
    void emulateFocusRegained();
    // Readies the next Present while the caller waits anyway (see D3D8Backend::preparePresent).
    void preparePresent();
    // See D3D8Backend::buildsProgramsAtFirstDraw.
    bool buildsProgramsAtFirstDraw() const { return m_backend->buildsProgramsAtFirstDraw(); }

    // For the resources, tests and back ends.
    D3D8Backend& backend() { return *m_backend; }
    // Storage of the CPU copies of released surfaces, for the next ones.
    D3D8StoragePool& storagePool() { return *m_storage; }
    HWND window() const { return m_params.hDeviceWindow; }
    bool isFullScreen() const { return !m_params.Windowed; }
    // Number of held objects that make Reset fail.
    UINT losableCount() const { return m_losable; }

private:
    friend class IDirect3D8;
    friend class IDirect3DResource8;
    friend class IDirect3DSurface8;
    friend class D3D8Buffer;
    enum class LossState { Operational, Lost, NotReset };

    IDirect3DDevice8(IDirect3D8* direct3d, std::unique_ptr<D3D8Backend> backend, DWORD behavior);
    ~IDirect3DDevice8();
    // Validates and completes the parameters (window size, desktop format), then opens the back end.
    HRESULT open(D3DPRESENT_PARAMETERS& params);
    HRESULT openSwapChain(const D3D8SwapChain& chain, const D3DPRESENT_PARAMETERS& params);
    void destroySwapChain();
    void resetState();
    void resourceCreated(IDirect3DResource8* resource);
    void resourceDestroyed(IDirect3DResource8* resource);
    bool validPresentParameters(const D3DPRESENT_PARAMETERS& params) const;
    // The values the setters write: the block being recorded, or else the device's own.
    D3D8StateValues& target();
    void applyBlock(const D3D8StateBlock& block);
    const D3D8DrawState& drawState();
    bool checkDraw(D3DPRIMITIVETYPE type, UINT primitiveCount) const;
    void submit(D3D8DrawCall& call);
    HRESULT createSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool, bool lockable,
                          IDirect3DSurface8** surface);
    // The checks vertex and index buffers share; layoutOk is the result of their own (FVF, index format).
    static HRESULT checkBufferRequest(UINT length, DWORD usage, D3DPOOL pool, bool layoutOk);
    // Hands a new buffer to the caller, or deletes it when the back end has no storage for it.
    template <typename Buffer> HRESULT keepBuffer(Buffer* created, Buffer** buffer);
    // After a setter wrote into target(): a state block being recorded marks what it now holds (`mark`
    // sets the bit in its mask); otherwise the draw state is built again before the next draw.
    template <typename Mark> HRESULT stateWritten(Mark mark);
    // Writes a render or texture stage state into target() (`item`): as stateWritten, but outside a
    // recording only a changed value makes the draw state, and its packed pipeline state, again.
    template <typename Mark> HRESULT pipelineStateWritten(DWORD& item, DWORD value, Mark mark);

    ULONG m_refs = 1;
    IDirect3D8* m_d3d;
    std::unique_ptr<D3D8Backend> m_backend;
    std::unique_ptr<D3D8StoragePool> m_storage; // held apart, as m_states below
    DWORD m_behavior;
    D3DPRESENT_PARAMETERS m_params{};
    LossState m_loss = LossState::Operational;
    UINT m_losable = 0;
    bool m_inScene = false;
    D3DGAMMARAMP m_gamma{};

    IDirect3DSurface8* m_backBuffer = nullptr;
    IDirect3DSurface8* m_autoDepth = nullptr;
    IDirect3DSurface8* m_renderTarget = nullptr;
    IDirect3DSurface8* m_depthStencil = nullptr;

    // Held apart so that the device's users do not parse the state block's containers.
    std::unique_ptr<D3D8DeviceState> m_states;

    D3D8DrawState m_drawState;
    bool m_drawStateDirty = true;
    // The render and stage states changed since the draw state last copied and packed them; the other
    // items (transforms, textures, ...) change far more often and are copied at every rebuild.
    bool m_pipelineStateDirty = true;
};

// The window layer calls this when a window gains or loses the focus or is minimised or restored:
// full-screen devices on that window are lost when it loses the focus, every device on it when it is
// minimised; the devices then wait for a Reset once the window is active and shown again.
void d3d8WindowFocusChanged(HWND window, bool active, bool minimised);
