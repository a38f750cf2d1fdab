#pragma once
// The Direct3D 8 object: the adapter, its display modes, formats and capabilities, and device
// creation.

#include "platform/d3d8/D3D8Backend.h"
#include "platform/d3d8/D3D8Types.h"

#include <memory>
#include <vector>

class IDirect3DDevice8;

// What the adapter reports beyond the back end's displays. Tests change these to exercise card
// quirks and the small-texture paths; Direct3DCreate8 copies them.
struct D3D8AdapterSettings {
    DWORD vendorId = 0;
    DWORD deviceId = 0;
    DWORD maxTextureSize = 2048;
    bool zBias = true;
    bool fullScreenGamma = true;
    bool hardwareTransformAndLight = true;
    bool pureDevice = false;
    UINT textureMemory = 128u * 1024u * 1024u;
    // Formats this adapter refuses although the stand-in can hold them: as plain textures, and as render
    // targets (textures and surfaces). Their format checks fail and so does their creation.
    std::vector<D3DFORMAT> refusedTextureFormats;
    std::vector<D3DFORMAT> refusedRenderTargetFormats;
    // The blend factors the caps offer (D3DPBLENDCAPS_ bits); every factor by default.
    DWORD srcBlendCaps = 0x1FFF;
    DWORD destBlendCaps = 0x1FFF;
};

D3D8AdapterSettings& d3d8AdapterSettings();

class IDirect3D8 {
public:
    IDirect3D8(const IDirect3D8&) = delete;
    IDirect3D8& operator=(const IDirect3D8&) = delete;

    ULONG AddRef();
    ULONG Release();

    UINT GetAdapterCount() const { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier);
    UINT GetAdapterModeCount(UINT adapter);
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode);
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode);
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed);
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat);
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSample);
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat);
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps);
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device);

    // For the device.
    const D3D8AdapterSettings& settings() const { return m_settings; }
    void fillCaps(D3DCAPS8& caps) const;
    bool isListedMode(UINT width, UINT height, D3DFORMAT format) const;
    // The stand-in's formats less the ones the settings refuse.
    bool takesTextureFormat(D3DFORMAT format) const;
    bool takesRenderTargetFormat(D3DFORMAT format) const;

private:
    friend IDirect3D8* Direct3DCreate8(UINT sdkVersion);
    IDirect3D8(std::shared_ptr<D3D8BackendFactory> factory, const D3D8AdapterSettings& settings);
    ~IDirect3D8() = default;
    bool validAdapter(UINT adapter, D3DDEVTYPE type) const;

    ULONG m_refs = 1;
    std::shared_ptr<D3D8BackendFactory> m_factory;
    D3D8AdapterSettings m_settings;
    D3D8AdapterInfo m_adapter;
};

// Null when the SDK version is not the one the game was built for.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
