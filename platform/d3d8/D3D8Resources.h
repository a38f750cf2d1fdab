#pragma once
// Resources of the Direct3D 8 stand-in: textures, surfaces, vertex and index buffers.
//
// Reference counts are true counts: AddRef and Release return the count after the call, and the
// object is destroyed when it reaches 0. Every resource holds a reference on its device. A texture's
// level surfaces share the texture's count. The device's own back buffer and depth surface live as
// long as the device; their count only says how many references the game holds.
// The device keeps no reference on what is bound to it: a resource destroyed while bound is unbound
// from the device and from every state block.
// Managed and system-memory resources, and default-pool textures that are not render targets, keep
// a CPU copy of their contents that survives Reset and can always be read back.

#include "platform/d3d8/D3D8Backend.h"
#include "platform/d3d8/D3D8Types.h"

#include <vector>

class IDirect3DDevice8;

class IDirect3DResource8 {
public:
    IDirect3DResource8(const IDirect3DResource8&) = delete;
    IDirect3DResource8& operator=(const IDirect3DResource8&) = delete;

    ULONG AddRef();
    ULONG Release();
    HRESULT GetDevice(IDirect3DDevice8** device);
    D3DRESOURCETYPE GetType() const { return m_type; }
    D3DPOOL pool() const { return m_pool; }

protected:
    IDirect3DResource8(IDirect3DDevice8* device, D3DRESOURCETYPE type, D3DPOOL pool);
    virtual ~IDirect3DResource8();
    // Frees the back-end objects; called once, while the device is still alive.
    virtual void releaseBackend() {}

    IDirect3DDevice8* m_device;

private:
    friend class IDirect3DDevice8;
    friend class IDirect3DTexture8;
    void destroy();

    D3DRESOURCETYPE m_type;
    D3DPOOL m_pool;
    ULONG m_refs = 1;
    IDirect3DResource8* m_container = nullptr; // a texture level counts with its texture
    bool m_implicit = false;                   // owned by the device (back buffer, auto depth)
};

class IDirect3DSurface8 : public IDirect3DResource8 {
public:
    HRESULT GetDesc(D3DSURFACE_DESC* desc);
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();

    // For the device and the back ends.
    D3D8SurfaceRef backendRef() const { return m_ref; }
    D3DFORMAT format() const { return m_format; }
    UINT width() const { return m_width; }
    UINT height() const { return m_height; }
    DWORD usage() const { return m_usage; }
    bool hasCpuCopy() const { return !m_cpu.empty(); }
    BYTE* cpuBits() { return m_cpu.data(); }
    UINT pitch() const { return m_pitch; }
    // Sends the CPU copy's rectangle to the back end.
    void upload(const RECT& rect);

private:
    friend class IDirect3DDevice8;
    friend class IDirect3DBaseTexture8;
    friend class IDirect3DTexture8;
    IDirect3DSurface8(IDirect3DDevice8* device, D3DPOOL pool, D3DFORMAT format, UINT width, UINT height,
                      DWORD usage, bool cpuCopy);
    ~IDirect3DSurface8() override;
    void releaseBackend() override;
    bool readBack(const RECT& rect);

    D3DFORMAT m_format;
    UINT m_width;
    UINT m_height;
    DWORD m_usage;
    UINT m_pitch;
    std::vector<BYTE> m_cpu;
    D3D8SurfaceRef m_ref;
    bool m_ownsBackendTexture = false; // a stand-alone surface owns its one-level back-end texture
    bool m_lockable = false;           // render targets that may be locked (lockable back buffer)
    bool m_locked = false;
    DWORD m_lockFlags = 0;
    RECT m_lockRect{};
};

class IDirect3DBaseTexture8 : public IDirect3DResource8 {
public:
    DWORD GetLevelCount() const { return static_cast<DWORD>(m_levels.size()); }
    DWORD SetLOD(DWORD lod);
    DWORD GetLOD() const { return m_lod; }
    void PreLoad() {}

    // For the device and the back ends.
    D3D8Handle backendTexture() const { return m_backend; }
    D3DFORMAT format() const { return m_format; }
    DWORD usage() const { return m_usage; }
    UINT levelCount() const { return static_cast<UINT>(m_levels.size()); }
    IDirect3DSurface8* level(UINT index) const { return m_levels[index]; }

protected:
    IDirect3DBaseTexture8(IDirect3DDevice8* device, D3DPOOL pool, D3DFORMAT format, DWORD usage);
    ~IDirect3DBaseTexture8() override;
    void releaseBackend() override;

    D3DFORMAT m_format;
    DWORD m_usage;
    DWORD m_lod = 0;
    D3D8Handle m_backend = 0;
    std::vector<IDirect3DSurface8*> m_levels;
};

class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
public:
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);
    HRESULT AddDirtyRect(const RECT* rect);

private:
    friend class IDirect3DDevice8;
    IDirect3DTexture8(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                      D3DFORMAT format, D3DPOOL pool);
};

// Shared part of vertex and index buffers.
class D3D8Buffer : public IDirect3DResource8 {
public:
    // For the device and the back ends.
    D3D8Handle backendBuffer() const { return m_backend; }
    UINT size() const { return static_cast<UINT>(m_data.size()); }
    const BYTE* data() const { return m_data.data(); }
    DWORD usage() const { return m_usage; }

protected:
    D3D8Buffer(IDirect3DDevice8* device, D3DRESOURCETYPE type, D3DPOOL pool, UINT size, DWORD usage,
               bool index, D3DFORMAT indexFormat);
    HRESULT lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT unlock();
    void releaseBackend() override;

    DWORD m_usage;

private:
    std::vector<BYTE> m_data;
    D3D8Handle m_backend = 0;
    UINT m_lockCount = 0;
    UINT m_dirtyBegin = 0;
    UINT m_dirtyEnd = 0;
};

class IDirect3DVertexBuffer8 : public D3D8Buffer {
public:
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) { return lock(offset, size, data, flags); }
    HRESULT Unlock() { return unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc);

private:
    friend class IDirect3DDevice8;
    IDirect3DVertexBuffer8(IDirect3DDevice8* device, UINT size, DWORD usage, DWORD fvf, D3DPOOL pool);
    DWORD m_fvf;
};

class IDirect3DIndexBuffer8 : public D3D8Buffer {
public:
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) { return lock(offset, size, data, flags); }
    HRESULT Unlock() { return unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc);
    D3DFORMAT indexFormat() const { return m_format; }

private:
    friend class IDirect3DDevice8;
    IDirect3DIndexBuffer8(IDirect3DDevice8* device, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    D3DFORMAT m_format;
};
