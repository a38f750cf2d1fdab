#pragma once
// The OpenGL 3.3 core back end of the Direct3D 8 stand-in, on an SDL window's GL context.
//
// Every render target (the back buffer included) is a GL texture drawn through a framebuffer
// object, with its rows top-down as Direct3D numbers them; presenting copies the back buffer to
// the window through the gamma ramp. The fixed-function pipeline is generated as GLSL per shader
// key and cached. Render state reaches GL as a diff of the packed state words against the words
// applied last, unless state caching is switched off (then every draw re-sends everything).

#include "platform/d3d8/D3D8Backend.h"
#include "platform/d3d8/gl/D3D8GLShaderKey.h"
#include "platform/win/SdlWindow.h"

#include <SDL2/SDL_video.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

// Finds the SDL window behind a window handle (null when there is none). The window must have
// been created with SDL_WINDOW_OPENGL.
using D3D8GLWindowResolver = std::function<SDL_Window*(HWND)>;

class D3D8GLBackend : public D3D8Backend {
public:
    explicit D3D8GLBackend(D3D8GLWindowResolver resolver);
    ~D3D8GLBackend() override;
    D3D8GLBackend(const D3D8GLBackend&) = delete;
    D3D8GLBackend& operator=(const D3D8GLBackend&) = delete;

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
    void preparePresent() override;
    bool buildsProgramsAtFirstDraw() const override { return true; }
    bool readPixels(D3D8SurfaceRef surface, const RECT& rect, DWORD* argb, UINT pitchPixels) override;
    void setGammaRamp(const D3DGAMMARAMP& ramp) override;

    // Off: every draw re-sends all state to GL (to expose caching faults). On at creation unless
    // the environment sets VR_GL_NO_STATE_CACHE=1.
    void setStateCaching(bool on);
    // Programs generated so far.
    size_t programCount() const { return m_programs.size(); }
    // Samples of the back buffer (0 without multisampling).
    int backBufferSamples() const;

private:
    struct Texture;
    struct Program;
    struct Applied;
    class ContextUse;

    bool makeCurrent();
    // The window's surface presenter (platform/win/WinSurfacePresenter.h): while another thread
    // presents on the window, every use of the context holds the context lock and gives the context
    // back at its end.
    static void beginSharing(void* owner);
    static void endSharing(void* owner);
    static bool presentPicture(void* owner, const uint8_t* bgrx, int width, int height);
    static bool readWindow(void* owner, std::vector<uint8_t>* bgrx, int* width, int* height);
    void drawToWindow(unsigned texture, const float source[4], const RECT& dest, int drawableHeight);
    RECT drawableRectOf(const RECT& client, const RECT& picture) const;
    void clearBars(const RECT& picture, int drawableWidth, int drawableHeight);
    HRESULT openChain(D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain);
    void destroyChain();
    D3D8Handle addTexture(const D3D8TextureDesc& desc, int samples);
    Texture* findTexture(D3D8Handle handle);
    unsigned framebufferFor(D3D8SurfaceRef color, D3D8SurfaceRef depth);
    unsigned readFramebufferFor(D3D8SurfaceRef surface);
    void bindFramebuffer(unsigned framebuffer);
    bool clearDepthAsTexture(const Texture& depth, const Texture* color, const D3D8ClearCall& call);
    void forgetFramebuffersOf(D3D8Handle texture);
    Program* programFor(const D3D8GLShaderKey& key);
    void applyRenderState(const D3D8DrawState& state, bool depthAttached, bool stencilAttached);
    void applyBlend(DWORD blend, bool targetHasAlpha);
    void applyDepth(DWORD depth, bool depthAttached);
    void applyRaster(DWORD raster);
    void applyStencil(const D3D8DrawState& state, bool stencilAttached);
    void applyViewport(const D3DVIEWPORT8& viewport);
    void applySamplers(const D3D8DrawState& state, UINT stages);
    void applyTextures(const D3D8DrawState& state, UINT stages);
    void uploadConstants(Program& program, const D3D8DrawState& state, const D3D8GLShaderKey& key);
    const D3D8GLShaderKey* useProgramFor(const D3D8DrawCall& call, Program*& program);
    bool bindVertices(const D3D8DrawCall& call, int& firstVertex);
    bool bindIndices(const D3D8DrawCall& call, uintptr_t& indexOffset);
    void setAttributes(unsigned buffer, uintptr_t offset, DWORD fvf, UINT stride);
    void forgetAppliedState();
    void resolve(Texture& texture);
    void uploadGammaRamp();

    D3D8GLWindowResolver m_resolver;
    HWND m_deviceWindow = nullptr;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::recursive_mutex m_contextLock;
    bool m_shared = false; // under m_contextLock
    int m_useDepth = 0;    // under m_contextLock
    unsigned m_pictureTexture = 0;
    D3DPRESENT_PARAMETERS m_params{};
    D3D8SwapChain m_chain;
    int m_maxSamples = 0;
    float m_maxAnisotropy = 1.0f;
    bool m_clearTexture = false; // the driver clears rectangles of textures

    std::unordered_map<D3D8Handle, std::unique_ptr<Texture>> m_textures;
    struct Buffer {
        unsigned name = 0;
        D3D8BufferDesc desc;
    };
    std::unordered_map<D3D8Handle, Buffer> m_buffers;
    D3D8Handle m_next = 1;
    std::map<std::tuple<D3D8Handle, UINT, D3D8Handle>, unsigned> m_framebuffers;
    std::unordered_map<D3D8GLShaderKey, std::unique_ptr<Program>, D3D8GLShaderKeyHash> m_programs;

    unsigned m_vertexArray = 0;
    unsigned m_emptyArray = 0;
    unsigned m_streamVertices = 0;
    unsigned m_streamIndices = 0;
    size_t m_streamVertexAt = 0;
    size_t m_streamIndexAt = 0;
    unsigned m_samplers[D3D8_MAX_TEXTURE_STAGES] = {};
    unsigned m_presentProgram = 0;
    unsigned m_presentSampler = 0;
    unsigned m_gammaTexture = 0;
    D3DGAMMARAMP m_gamma{}; // under m_contextLock while a splash may share the context
    bool m_gammaDirty = true;

    bool m_caching = true;
    std::unique_ptr<Applied> m_applied;
    // The program and key of the last draw, with its state's serial and vertex format: a run of draws
    // on one state takes them without deriving the key or the constants again.
    struct LastDraw {
        uint64_t serial = 0;
        DWORD fvf = 0;
        Program* program = nullptr;
        D3D8GLShaderKey key{};
    } m_lastDraw;
    std::vector<float> m_vertexConstants;
    std::vector<float> m_fragmentConstants;
};

class D3D8GLBackendFactory : public D3D8BackendFactory {
public:
    // By default the device window is a window of the window layer (platform/win).
    explicit D3D8GLBackendFactory(D3D8GLWindowResolver resolver = sdlWindowOf);
    void describeAdapter(D3D8AdapterInfo& info) override;
    std::unique_ptr<D3D8Backend> createBackend() override;

private:
    D3D8GLWindowResolver m_resolver;
};

// Keeps Mesa's EGL and software driver loaded for the life of the process, so that leak checkers do
// not see the blocks of a driver unloaded with the last context (a suppression cannot name a library
// that is gone). Called when a context is made and on focus changes; once both are pinned it does
// nothing. Safe beside other threads that load and unload libraries.
void d3d8GLPinDriver();
