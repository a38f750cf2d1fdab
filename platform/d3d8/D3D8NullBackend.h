#pragma once
// A back end that draws nothing, for tests of the front end and of the game's rendering code and for
// CPU benchmarks. A test that checks the calls switches its log on: the log then keeps the newest calls
// up to its capacity. It does keep the bytes uploaded to its textures and buffers, and the colour of
// its render targets (clears only), so that uploads, clears and back-buffer reads can be checked.

#include "platform/d3d8/D3D8Backend.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

class D3D8StoragePool;

struct D3D8NullCall {
    enum class Kind {
        Open,
        Reset,
        CreateTexture,
        DestroyTexture,
        UploadTexture,
        CreateBuffer,
        DestroyBuffer,
        UploadBuffer,
        Clear,
        Draw,
        CopySurface,
        Present,
        ReadPixels,
        SetGammaRamp,
    };
    Kind kind = Kind::Draw;
    D3D8Handle handle = 0; // the texture or buffer concerned
    // Draws
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    UINT vertexCount = 0;
    UINT vertexOffset = 0; // bytes from the start of the vertex buffer to the draw's first vertex
    DWORD fvf = 0;
    UINT stride = 0;
    bool indexed = false;
    bool fromUserMemory = false;
    // Indexed draws: the index buffer (0 for indices from memory), its format, the first index's byte
    // offset, and the vertex range.
    D3D8Handle indexBuffer = 0;
    D3DFORMAT indexFormat = D3DFMT_UNKNOWN;
    UINT indexOffset = 0;
    INT baseVertex = 0;
    UINT minIndex = 0;
    UINT numVertices = 0;
    D3D8DrawState state; // the state in force at the draw
    // Clears
    DWORD clearFlags = 0;
    D3DCOLOR color = 0;
    float z = 0.0f;
    std::vector<RECT> rects;
};

class D3D8NullBackend : public D3D8Backend {
public:
    D3D8NullBackend();
    ~D3D8NullBackend() override;

    HRESULT open(HWND window, D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) override;
    HRESULT reset(D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) override;
    D3D8Handle createTexture(const D3D8TextureDesc& desc) override;
    void destroyTexture(D3D8Handle texture) override;
    void uploadTexture(D3D8Handle texture, UINT level, const RECT& rect, const void* bits,
                       UINT pitch) override;
    D3D8Handle createBuffer(const D3D8BufferDesc& desc) override;
    void destroyBuffer(D3D8Handle buffer) override;
    void uploadBuffer(D3D8Handle buffer, UINT offset, UINT size, const void* data) override;
    void clear(const D3D8ClearCall& call) override;
    void draw(const D3D8DrawCall& call) override;
    void copySurface(D3D8SurfaceRef source, const RECT& sourceRect, D3D8SurfaceRef dest,
                     POINT destPoint) override;
    HRESULT present(const RECT* sourceRect, const RECT* destRect) override;
    bool readPixels(D3D8SurfaceRef surface, const RECT& rect, DWORD* argb, UINT pitchPixels) override;
    void setGammaRamp(const D3DGAMMARAMP& ramp) override;

    // The log, oldest call first; off at creation. While on it keeps the newest `capacity` calls, the
    // oldest making way, so that a long run cannot grow it without bound (a call with its draw state is
    // about 3.4 KB).
    static constexpr size_t kDefaultLogCapacity = 16384;
    const std::deque<D3D8NullCall>& calls() const { return m_calls; }
    std::vector<const D3D8NullCall*> callsOf(D3D8NullCall::Kind kind) const;
    void clearLog() { m_calls.clear(); }
    void setLogging(bool on, size_t capacity = kDefaultLogCapacity);
    bool logging() const { return m_logging; }

    // What the back end holds.
    size_t liveTextures() const { return m_textures.size(); }
    size_t liveBuffers() const { return m_buffers.size(); }
    const D3D8TextureDesc* textureDesc(D3D8Handle texture) const;
    // Bytes of a level as uploaded (rows tightly packed); null for unknown handles, empty for a level of
    // a render target or depth buffer that had no upload.
    const std::vector<BYTE>* textureLevel(D3D8Handle texture, UINT level) const;
    // The buffer's bytes, made at its first upload (empty before); null for unknown handles.
    const std::vector<BYTE>* bufferData(D3D8Handle buffer) const;
    const D3DGAMMARAMP& gammaRamp() const { return m_gamma; }
    UINT presentCount() const { return m_presents; }
    const D3D8StoragePool& storagePool() const { return *m_storage; }
    // Makes the next Present fail with this result (0 for none).
    void failNextPresent(HRESULT result) { m_presentFailure = result; }

private:
    struct Texture {
        D3D8TextureDesc desc;
        std::vector<std::vector<BYTE>> levels;
        // Level 0 of render targets and depth buffers, A8R8G8B8: made (zero) on first use, as most
        // targets of a test are never cleared, copied or read, and a device's back buffer is megabytes.
        std::vector<DWORD> pixels;
        // A clear of the whole target only notes its colour (most frames clear the whole back buffer
        // and read one pixel back): the pixels take it when next written or copied.
        bool uniform = false;
        D3DCOLOR uniformColor = 0;
    };
    static bool isRenderTarget(const Texture& texture);
    // The texture's pixels to write, zero until written; null when it is no render target or depth
    // buffer.
    static std::vector<DWORD>* pixelsOf(Texture& texture);
    // The colour of one pixel of a render target or depth buffer (inside it).
    static DWORD pixelOf(const Texture& texture, LONG x, LONG y);
    void log(D3D8NullCall::Kind kind, D3D8Handle handle);
    void record(D3D8NullCall&& entry);
    D3D8Handle newTexture(const D3D8TextureDesc& desc);
    void openChain(D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain);

    std::map<D3D8Handle, Texture> m_textures;
    struct Buffer {
        UINT size = 0;
        std::vector<BYTE> bytes;
    };
    std::map<D3D8Handle, Buffer> m_buffers;
    // Levels of destroyed textures; behind a pointer so that users of this header skip its containers.
    std::unique_ptr<D3D8StoragePool> m_storage;
    D3D8Handle m_next = 1;
    D3D8SwapChain m_chain;
    std::deque<D3D8NullCall> m_calls;
    bool m_logging = false;
    size_t m_logCapacity = kDefaultLogCapacity;
    D3DGAMMARAMP m_gamma{};
    UINT m_presents = 0;
    HRESULT m_presentFailure = 0;
};

class D3D8NullBackendFactory : public D3D8BackendFactory {
public:
    void describeAdapter(D3D8AdapterInfo& info) override;
    std::unique_ptr<D3D8Backend> createBackend() override;
};
