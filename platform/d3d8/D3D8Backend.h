#pragma once
// The back-end seam of the Direct3D 8 stand-in. The front end (the IDirect3D* objects) holds every
// Direct3D 8 rule: state, validation, state blocks, resources with their CPU copies, device loss.
// A back end only executes: it creates and destroys GPU objects, receives uploads, draws with the
// state it is handed, clears, presents and reads pixels back. It never fails a call the front end
// has validated, except where a real device could (creation, presenting).
//
// What a back end receives is in Direct3D 8 terms and it converts once, inside itself: left-handed
// row-vector matrices (v' = v x M), depth 0 to 1, pixel centres on integer coordinates, pre-
// transformed (XYZRHW) vertices in pixels, lights in world space exactly as set (directions not
// normalised: the pipeline normalises them as Direct3D does), sampling in the texture-stage states.
// New textures and buffers start zero-filled. Formats are D3DFORMAT values; pixel rows of 16- and
// 32-bit formats are little-endian words with alpha or X in the top bits (A8R8G8B8 is B, G, R, A in
// memory); DXT levels arrive as rows of 4 x 4 blocks.

#include "platform/d3d8/D3D8PackedState.h"
#include "platform/d3d8/D3D8Types.h"

#include <memory>
#include <vector>

// Names a back-end object; 0 is none.
using D3D8Handle = uint32_t;

// One level of a back-end texture: render targets and depth surfaces are textures too.
struct D3D8SurfaceRef {
    D3D8Handle texture = 0;
    UINT level = 0;

    bool operator==(const D3D8SurfaceRef&) const = default;
};

struct D3D8TextureDesc {
    UINT width = 0;
    UINT height = 0;
    UINT levels = 1;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD usage = 0; // D3DUSAGE_RENDERTARGET and D3DUSAGE_DEPTHSTENCIL matter to a back end
    D3DPOOL pool = D3DPOOL_DEFAULT;
};

struct D3D8BufferDesc {
    UINT size = 0;
    DWORD usage = 0;
    bool index = false;
    D3DFORMAT indexFormat = D3DFMT_UNKNOWN; // D3DFMT_INDEX16 or D3DFMT_INDEX32 for index buffers
};

// What a back end's swap chain offers: the back buffer and the automatic depth-stencil surface
// (texture 0 when there is none).
struct D3D8SwapChain {
    D3D8SurfaceRef backBuffer;
    D3D8SurfaceRef depthStencil;
};

// A texture bound to a stage, as the back end needs it.
struct D3D8BoundTexture {
    D3D8Handle texture = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT levels = 0;

    bool operator==(const D3D8BoundTexture&) const = default;
};

// An enabled light as the device holds it (world space, as set).
struct D3D8ActiveLight {
    DWORD index = 0;
    D3DLIGHT8 light{};
};

// Everything a draw depends on, in the form the device keeps it. `packed` groups the render and
// texture-stage states into words that a back end can compare with the words it last applied.
struct D3D8DrawState {
    DWORD renderStates[D3DRS_COUNT]{};
    DWORD stageStates[D3D8_MAX_TEXTURE_STAGES][D3DTSS_COUNT]{};
    D3D8PackedState packed;
    D3D8BoundTexture textures[D3D8_MAX_TEXTURE_STAGES];
    D3DMATRIX transforms[D3DTS_COUNT]{};
    D3D8ActiveLight lights[D3D8_MAX_ACTIVE_LIGHTS];
    UINT lightCount = 0;
    D3DMATERIAL8 material{};
    D3DVIEWPORT8 viewport{};
    DWORD fvf = 0;
    D3D8SurfaceRef renderTarget;
    D3D8SurfaceRef depthStencil;
    UINT renderTargetWidth = 0;
    UINT renderTargetHeight = 0;
    D3DFORMAT renderTargetFormat = D3DFMT_UNKNOWN;
    D3DFORMAT depthStencilFormat = D3DFMT_UNKNOWN;
    // Counts the device's rebuilds of its draw state: draws with the same serial saw the same state,
    // so that a back end can keep what it derived from it.
    uint64_t serial = 0;
};

// One draw call. Vertices come either from a back-end buffer (vertexBuffer != 0, byte offset
// vertexOffset) or from caller memory (userVertices, valid only during the call). Indices likewise.
struct D3D8DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    UINT vertexCount = 0; // vertices the primitives read (indices for indexed draws)
    DWORD fvf = 0;
    UINT stride = 0;
    D3D8Handle vertexBuffer = 0;
    UINT vertexOffset = 0; // bytes from the start of the buffer to vertex 0 of the draw
    const void* userVertices = nullptr;
    UINT userVertexBytes = 0; // bytes readable at userVertices
    bool indexed = false;
    D3DFORMAT indexFormat = D3DFMT_UNKNOWN;
    D3D8Handle indexBuffer = 0;
    UINT indexOffset = 0; // bytes from the start of the index buffer to the first index
    const void* userIndices = nullptr;
    INT baseVertex = 0; // added to every index
    UINT minIndex = 0;
    UINT numVertices = 0; // range [minIndex, minIndex + numVertices) the indices stay in
    const D3D8DrawState* state = nullptr;
};

struct D3D8ClearCall {
    D3D8SurfaceRef renderTarget;
    D3D8SurfaceRef depthStencil;
    std::vector<RECT> rects; // already limited to the viewport and the target; never empty
    DWORD flags = 0;
    D3DCOLOR color = 0;
    float z = 1.0f;
    DWORD stencil = 0;
};

class D3D8Backend {
public:
    virtual ~D3D8Backend() = default;

    // Opens the swap chain on the window (opaque to this layer) with the parameters the front end
    // has validated; a windowed back buffer of width or height 0 takes the window's size, which the
    // back end writes into `params`. On success fills the swap chain's surfaces.
    virtual HRESULT open(HWND window, D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) = 0;
    // Re-creates the swap chain for new parameters (device Reset); the old surfaces are gone after it.
    virtual HRESULT reset(D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) = 0;

    // 0 when the object cannot be made.
    virtual D3D8Handle createTexture(const D3D8TextureDesc& desc) = 0;
    virtual void destroyTexture(D3D8Handle texture) = 0;
    // New contents of `rect` of one level; `bits` points at the rectangle's first row (first block
    // row for DXT formats), rows `pitch` bytes apart.
    virtual void uploadTexture(D3D8Handle texture, UINT level, const RECT& rect, const void* bits,
                               UINT pitch) = 0;
    virtual D3D8Handle createBuffer(const D3D8BufferDesc& desc) = 0;
    virtual void destroyBuffer(D3D8Handle buffer) = 0;
    virtual void uploadBuffer(D3D8Handle buffer, UINT offset, UINT size, const void* data) = 0;

    virtual void clear(const D3D8ClearCall& call) = 0;
    virtual void draw(const D3D8DrawCall& call) = 0;
    // Copies a rectangle of one surface to another of the same format (render-target copies).
    virtual void copySurface(D3D8SurfaceRef source, const RECT& sourceRect, D3D8SurfaceRef dest,
                             POINT destPoint) = 0;
    virtual HRESULT present(const RECT* sourceRect, const RECT* destRect) = 0;
    // Readies what the next present needs for the current back buffer, drawing nothing; for a wait
    // before the first frame. Nothing to do for a back end that needs no preparation.
    virtual void preparePresent() {}
    // True when the first draw under new states builds code (and a draw of no area, made ahead,
    // saves that time later).
    virtual bool buildsProgramsAtFirstDraw() const { return false; }
    // Reads a rectangle of a render target as A8R8G8B8 words, rows `pitchPixels` words apart.
    virtual bool readPixels(D3D8SurfaceRef surface, const RECT& rect, DWORD* argb, UINT pitchPixels) = 0;
    virtual void setGammaRamp(const D3DGAMMARAMP& ramp) = 0;
};

// The displays and modes a back end can offer, asked once per IDirect3D8 object.
struct D3D8AdapterInfo {
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;
    char description[128] = "Velkari Reruva null renderer";
};

// Makes back ends; the IDirect3D8 object keeps the factory that was current at Direct3DCreate8.
class D3D8BackendFactory {
public:
    virtual ~D3D8BackendFactory() = default;
    virtual void describeAdapter(D3D8AdapterInfo& info) = 0;
    virtual std::unique_ptr<D3D8Backend> createBackend() = 0;
};

// The factory Direct3DCreate8 uses from now on; null restores the null back end.
void d3d8SetBackendFactory(std::shared_ptr<D3D8BackendFactory> factory);
std::shared_ptr<D3D8BackendFactory> d3d8BackendFactory();
