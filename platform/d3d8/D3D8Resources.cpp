/*
 * Implements the reference counting, locking and back-end transfers of surfaces, textures and
 * buffers. A lock hands out a pointer into a system-memory copy, and the unlock sends the changed
 * part to the back end; surfaces without a lasting copy borrow one, filled by a read-back, for the
 * time of the lock. A texture owns its level surfaces, which pass their reference counts on to it.
 * The last release of an ordinary resource frees its back-end object before the C++ object, while
 * an implicit resource outlives a count of zero.
 */
#include "platform/d3d8/D3D8Resources.h"

#include "platform/d3d8/D3D8Format.h"
#include "platform/d3d8/D3D8StoragePool.h"
#include "platform/d3d8/Direct3DDevice8.h"

#include <algorithm>
#include <cstring>

namespace {

// Low bits are dropped without rounding, and every format but R5G6B5 is packed as 1-5-5-5 with the
// top bit set from alpha 0x80 upwards. 0xFFFF8040 becomes 0xFC08 in R5G6B5 and 0xFE08 otherwise.
WORD packPixel16(D3DFORMAT format, DWORD argb) {
    DWORD a = argb >> 24;
    DWORD r = (argb >> 16) & 0xFF;
    DWORD g = (argb >> 8) & 0xFF;
    DWORD b = argb & 0xFF;
    if (format == D3DFMT_R5G6B5) {
        return static_cast<WORD>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }
    return static_cast<WORD>((a >= 0x80 ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// A rectangle inside a surface; DXT rectangles must cover whole blocks.
bool validRect(const RECT& rect, D3DFORMAT format, UINT width, UINT height) {
    // Right and bottom are exclusive, so they may equal the surface size; empty and inverted
    // rectangles fail.
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
        rect.right > static_cast<LONG>(width) || rect.bottom > static_cast<LONG>(height)) {
        return false;
    }
    if (d3d8FormatInfo(format).compressed) {
        // A right or bottom edge may also stop at the surface's own edge, since small mip levels
        // are not multiples of 4. On a width of 10, a right edge of 8 or 10 passes and 9 fails; a
        // 2x2 level can be locked whole.
        auto aligned = [](LONG value, UINT limit) {
            return value % 4 == 0 || value == static_cast<LONG>(limit);
        };
        return rect.left % 4 == 0 && rect.top % 4 == 0 && aligned(rect.right, width) &&
               aligned(rect.bottom, height);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

IDirect3DResource8::IDirect3DResource8(IDirect3DDevice8* device, D3DRESOURCETYPE type, D3DPOOL pool)
    : m_device(device), m_type(type), m_pool(pool) {}

IDirect3DResource8::~IDirect3DResource8() = default;

ULONG IDirect3DResource8::AddRef() {
    // A texture level has no count of its own: holding it keeps the whole texture alive, and the
    // number returned is the texture's.
    if (m_container) {
        return m_container->AddRef();
    }
    // An implicit resource holds a device reference only while its own count is above zero: going
    // from 0 to 1 takes one, going from 1 to 2 does not.
    if (m_refs++ == 0 && m_implicit) {
        m_device->m_losable++;
        m_device->AddRef();
    }
    return m_refs;
}

ULONG IDirect3DResource8::Release() {
    if (m_container) {
        return m_container->Release();
    }
    // Implicit resources live on at zero, so an extra Release must not wrap the unsigned count.
    if (m_refs == 0) {
        return 0;
    }
    // Kept in a local because destroy() deletes this object before the return.
    ULONG left = --m_refs;
    if (left == 0) {
        if (m_implicit) {
            // Undoes what AddRef did on the first reference. The count is lowered before the
            // Release, which may be the device's last.
            m_device->m_losable--;
            m_device->Release();
        } else {
            destroy();
        }
    }
    return left;
}

// The order matters. The device is told while the object is still whole, and releaseBackend() runs
// before the delete because a base destructor could no longer reach the derived version. The
// device reference goes last, as surface destructors still use the device's storage pool; the
// local pointer is needed because m_device is gone by then.
void IDirect3DResource8::destroy() {
    IDirect3DDevice8* device = m_device;
    device->resourceDestroyed(this);
    releaseBackend();
    delete this;
    device->Release();
}

HRESULT IDirect3DResource8::GetDevice(IDirect3DDevice8** device) {
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    // The caller receives a reference of its own and must release it.
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------

IDirect3DSurface8::IDirect3DSurface8(IDirect3DDevice8* device, D3DPOOL pool, D3DFORMAT format, UINT width,
                                     UINT height, DWORD usage, bool cpuCopy)
    : IDirect3DResource8(device, D3DRTYPE_SURFACE, pool), m_format(format), m_width(width), m_height(height),
      m_usage(usage), m_pitch(d3d8RowPitch(format, width)) {
    // Without a copy m_cpu stays empty, which is how LockRect() and upload() recognise such a
    // surface.
    if (cpuCopy) {
        m_cpu = device->storagePool().take(d3d8LevelSize(format, width, height));
    }
}

IDirect3DSurface8::~IDirect3DSurface8() {
    m_device->storagePool().giveBack(std::move(m_cpu));
}

void IDirect3DSurface8::releaseBackend() {
    // A texture's levels refer to a handle that the texture itself destroys, so only a surface
    // marked as the owner may do it here. Zeroing the handle makes a second call do nothing.
    if (m_ownsBackendTexture && m_ref.texture != 0) {
        m_device->backend().destroyTexture(m_ref.texture);
        m_ref.texture = 0;
    }
}

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = pool();
    desc->Size = d3d8LevelSize(m_format, m_width, m_height);
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = m_width;
    desc->Height = m_height;
    return D3D_OK;
}

// Fills only `rect` of m_cpu, which must already have the size of the whole surface. The back end
// delivers 32-bit ARGB, rows tightly packed; 4-byte formats take it unchanged and the rest are
// written as 16-bit pixels.
bool IDirect3DSurface8::readBack(const RECT& rect) {
    const UINT width = static_cast<UINT>(rect.right - rect.left);
    const UINT height = static_cast<UINT>(rect.bottom - rect.top);
    std::vector<DWORD> argb(static_cast<size_t>(width) * height);
    if (!m_device->backend().readPixels(m_ref, rect, argb.data(), width)) {
        return false;
    }
    const UINT bytes = d3d8FormatInfo(m_format).bitsPerPixel / 8;
    for (UINT y = 0; y < height; ++y) {
        BYTE* row = m_cpu.data() + static_cast<size_t>(rect.top + y) * m_pitch +
                    static_cast<size_t>(rect.left) * bytes;
        for (UINT x = 0; x < width; ++x) {
            DWORD pixel = argb[static_cast<size_t>(y) * width + x];
            if (bytes == 4) {
                std::memcpy(row + x * 4, &pixel, 4);
            } else {
                WORD packed = packPixel16(m_format, pixel);
                std::memcpy(row + x * 2, &packed, 2);
            }
        }
    }
    return true;
}

HRESULT IDirect3DSurface8::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    // A surface takes one lock at a time; a second fails until UnlockRect().
    if (!locked || m_locked) {
        return D3DERR_INVALIDCALL;
    }
    RECT area = rect ? *rect : RECT{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
    if (!validRect(area, m_format, m_width, m_height)) {
        return D3DERR_INVALIDCALL;
    }
    if (m_cpu.empty()) {
        // Render targets: only lockable ones, read back from the back end for the time of the lock.
        if (!m_lockable) {
            return D3DERR_INVALIDCALL;
        }
        // The whole surface is allocated even for a small area, so that the offset and pitch below
        // hold as for a lasting copy. Pixels outside the area stay zero.
        m_cpu.assign(d3d8LevelSize(m_format, m_width, m_height), 0);
        if (!readBack(area)) {
            // Emptied again, or the next lock would take the zeros for a valid copy and skip the
            // read-back.
            m_cpu.clear();
            return D3DERR_INVALIDCALL;
        }
    }
    D3D8FormatInfo info = d3d8FormatInfo(m_format);
    // Compressed formats count in rows and columns of 4x4 blocks. With 8-byte blocks and a pitch
    // of 128, left 8 and top 4 give 1 * 128 + 2 * 8 = 144.
    size_t offset = info.compressed ? static_cast<size_t>(area.top / 4) * m_pitch +
                                          static_cast<size_t>(area.left / 4) * info.blockBytes
                                    : static_cast<size_t>(area.top) * m_pitch +
                                          static_cast<size_t>(area.left) * (info.bitsPerPixel / 8);
    locked->pBits = m_cpu.data() + offset;
    locked->Pitch = static_cast<INT>(m_pitch);
    m_locked = true;
    m_lockFlags = flags;
    // Remembered with the flags so that UnlockRect() uploads just this area.
    m_lockRect = area;
    return D3D_OK;
}

HRESULT IDirect3DSurface8::UnlockRect() {
    if (!m_locked) {
        return D3DERR_INVALIDCALL;
    }
    m_locked = false;
    if (!(m_lockFlags & D3DLOCK_READONLY)) {
        upload(m_lockRect);
    }
    // The borrowed copy is dropped so that the next lock reads the current pixels. This has to
    // follow the upload, which reads from it.
    if (m_lockable) {
        m_cpu.clear();
    }
    return D3D_OK;
}

void IDirect3DSurface8::upload(const RECT& rect) {
    // System-memory textures have no back-end handle, so their levels stop here and live in m_cpu
    // alone.
    if (m_ref.texture == 0 || m_cpu.empty()) {
        return;
    }
    D3D8FormatInfo info = d3d8FormatInfo(m_format);
    size_t offset = info.compressed ? static_cast<size_t>(rect.top / 4) * m_pitch +
                                          static_cast<size_t>(rect.left / 4) * info.blockBytes
                                    : static_cast<size_t>(rect.top) * m_pitch +
                                          static_cast<size_t>(rect.left) * (info.bitsPerPixel / 8);
    // The pointer is to the first byte of the rectangle, but the pitch is that of the full
    // surface, so the back end must step by it between rows.
    m_device->backend().uploadTexture(m_ref.texture, m_ref.level, rect, m_cpu.data() + offset, m_pitch);
}

// ---------------------------------------------------------------------------------------------

IDirect3DBaseTexture8::IDirect3DBaseTexture8(IDirect3DDevice8* device, D3DPOOL pool, D3DFORMAT format,
                                             DWORD usage)
    : IDirect3DResource8(device, D3DRTYPE_TEXTURE, pool), m_format(format), m_usage(usage) {}

IDirect3DBaseTexture8::~IDirect3DBaseTexture8() {
    // The levels are owned through raw pointers and never delete themselves, as their Release()
    // goes to the texture.
    for (IDirect3DSurface8* level : m_levels) {
        delete level;
    }
}

void IDirect3DBaseTexture8::releaseBackend() {
    if (m_backend != 0) {
        m_device->backend().destroyTexture(m_backend);
        m_backend = 0;
    }
}

DWORD IDirect3DBaseTexture8::SetLOD(DWORD lod) {
    DWORD old = m_lod;
    // Other pools ignore the call and return the unchanged value. A managed texture with 4 levels
    // turns a request for 9 into 3.
    if (pool() == D3DPOOL_MANAGED) {
        m_lod = std::min<DWORD>(lod, static_cast<DWORD>(m_levels.size()) - 1);
    }
    return old;
}

IDirect3DTexture8::IDirect3DTexture8(IDirect3DDevice8* device, UINT width, UINT height, UINT levels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : IDirect3DBaseTexture8(device, pool, format, usage) {
    const bool renderTarget = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    // Created before the levels, which copy the handle into their m_ref.
    if (pool != D3DPOOL_SYSTEMMEM) {
        m_backend = device->backend().createTexture({width, height, levels, format, usage, pool});
    }
    // `levels` must be the actual count, at least 1: zero is not expanded to a full chain here,
    // and SetLOD() and AddDirtyRect() rely on a first level.
    for (UINT level = 0; level < levels; ++level) {
        auto* surface = new IDirect3DSurface8(device, pool, format, width, height, usage, !renderTarget);
        surface->m_container = this;
        surface->m_ref = {m_backend, level};
        m_levels.push_back(surface);
        // Each side halves but stops at 1, so 16x4 is followed by 8x2, 4x1, 2x1 and 1x1.
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

HRESULT IDirect3DTexture8::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= m_levels.size()) {
        return D3DERR_INVALIDCALL;
    }
    return m_levels[level]->GetDesc(desc);
}

HRESULT IDirect3DTexture8::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    if (!surface || level >= m_levels.size()) {
        return D3DERR_INVALIDCALL;
    }
    // Taken on the texture, which is where the surface's Release() will give it back.
    AddRef();
    *surface = m_levels[level];
    return D3D_OK;
}

HRESULT IDirect3DTexture8::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level >= m_levels.size()) {
        return D3DERR_INVALIDCALL;
    }
    return m_levels[level]->LockRect(locked, rect, flags);
}

HRESULT IDirect3DTexture8::UnlockRect(UINT level) {
    if (level >= m_levels.size()) {
        return D3DERR_INVALIDCALL;
    }
    return m_levels[level]->UnlockRect();
}

HRESULT IDirect3DTexture8::AddDirtyRect(const RECT* rect) {
    // A null rectangle stands for the whole texture and passes. The rectangle is checked against
    // level 0 and not stored, as unlocking a level uploads its area at once.
    if (rect && !validRect(*rect, m_format, m_levels[0]->width(), m_levels[0]->height())) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------

D3D8Buffer::D3D8Buffer(IDirect3DDevice8* device, D3DRESOURCETYPE type, D3DPOOL pool, UINT size, DWORD usage,
                       bool index, D3DFORMAT indexFormat)
    : IDirect3DResource8(device, type, pool), m_usage(usage), m_data(size, 0) {
    // The back-end buffer is made for every pool, while m_data remains the copy that locks write
    // to.
    m_backend = device->backend().createBuffer({size, usage, index, indexFormat});
}

void D3D8Buffer::releaseBackend() {
    if (m_backend != 0) {
        m_device->backend().destroyBuffer(m_backend);
        m_backend = 0;
    }
}

// Locks may nest. Writable ones widen a single dirty range, which the last unlock() uploads: locks
// of bytes 0 to 16 and 64 to 96 send 0 to 96, including the untouched gap.
HRESULT D3D8Buffer::lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
    const UINT total = static_cast<UINT>(m_data.size());
    if (!data || offset > total) {
        return D3DERR_INVALIDCALL;
    }
    // Size 0 means everything from the offset to the end.
    if (size == 0) {
        size = total - offset;
    }
    // Comparing with the remainder avoids offset + size, which could overflow a UINT.
    if (size > total - offset) {
        *data = nullptr;
        return D3DERR_INVALIDCALL;
    }
    *data = m_data.data() + offset;
    if (!(flags & D3DLOCK_READONLY)) {
        // Equal ends mean that nothing is dirty yet. Without this case the range would always
        // reach back to byte 0.
        if (m_dirtyBegin == m_dirtyEnd) {
            m_dirtyBegin = offset;
            m_dirtyEnd = offset + size;
        } else {
            m_dirtyBegin = std::min(m_dirtyBegin, offset);
            m_dirtyEnd = std::max(m_dirtyEnd, offset + size);
        }
    }
    ++m_lockCount;
    return D3D_OK;
}

HRESULT D3D8Buffer::unlock() {
    if (m_lockCount == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Earlier unlocks only lower the count, since another holder may still be writing. If all the
    // locks were read-only the range is empty and nothing is sent.
    if (--m_lockCount == 0 && m_dirtyEnd > m_dirtyBegin) {
        if (m_backend != 0) {
            m_device->backend().uploadBuffer(m_backend, m_dirtyBegin, m_dirtyEnd - m_dirtyBegin,
                                             m_data.data() + m_dirtyBegin);
        }
        // Emptied so that the next lock starts a new range instead of sending these bytes again.
        m_dirtyBegin = m_dirtyEnd = 0;
    }
    return D3D_OK;
}

IDirect3DVertexBuffer8::IDirect3DVertexBuffer8(IDirect3DDevice8* device, UINT size, DWORD usage, DWORD fvf,
                                               D3DPOOL pool)
    : D3D8Buffer(device, D3DRTYPE_VERTEXBUFFER, pool, size, usage, false, D3DFMT_UNKNOWN), m_fvf(fvf) {}

HRESULT IDirect3DVertexBuffer8::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_usage, pool(), size(), m_fvf};
    return D3D_OK;
}

// The format goes two ways: through the base class to the back end's buffer description, and into
// m_format for GetDesc().
IDirect3DIndexBuffer8::IDirect3DIndexBuffer8(IDirect3DDevice8* device, UINT size, DWORD usage,
                                             D3DFORMAT format, D3DPOOL pool)
    : D3D8Buffer(device, D3DRTYPE_INDEXBUFFER, pool, size, usage, true, format), m_format(format) {}

HRESULT IDirect3DIndexBuffer8::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {m_format, D3DRTYPE_INDEXBUFFER, m_usage, pool(), size()};
    return D3D_OK;
}
