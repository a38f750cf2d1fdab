#pragma once
// The Direct3D object and the one rendering device of the client: the table of display modes, device
// creation in the table's current mode, resets into other modes, format checks and two factories.
// Diagnostics go to the debugger output only.

#include "platform/d3d8/d3d8.h"

// One usable display mode with the vertex processing and depth-stencil format chosen for its format.
struct D3DModeEntry {
    DWORD width;
    DWORD height;
    D3DFORMAT format;
    DWORD behavior;
    D3DFORMAT depthFormat;
};

class D3DWrapper {
public:
    static constexpr int kMaxModes = 100;
    static constexpr int kMaxFormats = 20;

    D3DWrapper();
    D3DWrapper(const D3DWrapper&) = delete;
    D3DWrapper& operator=(const D3DWrapper&) = delete;

    // Creates the Direct3D object and enumerates the mode table.
    bool create();
    // Sets the card globals from adapter 0's identifier.
    static void checkAdapterQuirks(IDirect3D8* d3d);
    // Creates the device in the current mode; the second argument is not used.
    HRESULT initDirect3DDevice(HWND window, int unused, BOOL windowed, UINT backBufferCount,
                               D3DMULTISAMPLE_TYPE multiSample, BOOL lockableBackBuffer);
    // Resets the device into the table's entry; E_INVALIDARG for an index outside the table.
    HRESULT ChangeCurrentMode(int mode);

    // Table lookups by size and bit depth (16 or 32); -1 when nothing matches.
    int findMode(DWORD width, DWORD height, int bitDepth) const;
    int modeNumber(DWORD width, DWORD height, int bitDepth) const;
    bool isCurrentMode(DWORD width, DWORD height, int bitDepth) const;

    // Releases the saved surfaces, the device and the Direct3D object.
    bool release();

    bool checkTextureFormat(D3DFORMAT format);
    bool checkRenderTargetFormat(D3DFORMAT adapterFormat, D3DFORMAT textureFormat, D3DDEVTYPE deviceType);
    D3DFORMAT chooseDepthFormatFor(D3DFORMAT adapterFormat);
    D3DFORMAT chooseTextureFormat(D3DFORMAT adapterFormat);
    // A render-target texture in the default pool; format 0 means the current display format.
    IDirect3DTexture8* createTexture(UINT width, UINT height, UINT mipLevels, D3DFORMAT format);
    IDirect3DVertexBuffer8* createVertexBuffer(UINT vertexCount, DWORD usage, DWORD fvf, D3DPOOL pool);

    IDirect3D8* m_pD3D = nullptr;
    IDirect3DDevice8* m_pDevice = nullptr;
    D3DPRESENT_PARAMETERS m_PresentParams{};
    D3DDISPLAYMODE m_DisplayMode{};
    D3DVIEWPORT8 viewport{};
    D3DDEVTYPE m_DeviceType{};
    D3DCAPS8 m_Caps{};
    D3DModeEntry m_Modes[kMaxModes]{};
    int m_iCurrentMode = 0;
    int m_nModes = 0;
    DWORD m_dwMinDepthBits = 16;
    DWORD m_dwMinStencilBits = 0;
    D3DMATRIX m_matView{};
    D3DMATRIX m_matProj{};
    IDirect3DSurface8* m_pSavedBackBuffer = nullptr;
    IDirect3DSurface8* m_pSavedDepthSurface = nullptr;

private:
    void enumModes();
    DWORD chooseBehavior(const D3DCAPS8& caps) const;
    D3DFORMAT chooseDepthFormat(D3DFORMAT displayFormat);
    bool depthFormatFits(D3DFORMAT displayFormat, D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat);
    void readBack(int mode);
    void logModeBlock(const char* title, const char* depthText) const;
    void logViewport() const;
    HRESULT resetInDesktopFormat(int mode, HRESULT failure);
};

extern D3DWrapper g_D3DWrapper;

// The mode table keeps only 800 x 600, 1024 x 768, 1280 x 1024 and 1600 x 1200 while this is set
// (start-up sets it before D3DWrapper::create).
extern bool g_bFullScreenDevice;

// Card flags of adapter 0.
extern DWORD g_dwAdapterVendorId;
extern DWORD g_dwAdapterDeviceId;
extern BOOL g_bOld3dfxCard;
extern BOOL g_bKyroCard;

// printf-style into 1024 bytes, to the debugger output.
void d3dTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
