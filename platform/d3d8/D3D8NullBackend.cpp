/*
 * Executes the back-end calls in ordinary memory, with no GPU behind them. Textures and buffers
 * are entries in maps keyed by handle; uploads fill their bytes, while clears and surface copies
 * work on a separate array of colour words kept for render targets. Draws change no pixels and are
 * merely logged. While logging is on, calls are recorded in a bounded log that can be searched by
 * kind. Level bytes are borrowed from a storage pool, which is told at each present that a frame
 * has ended.
 */
#include "platform/d3d8/D3D8NullBackend.h"

#include "platform/d3d8/D3D8Format.h"
#include "platform/d3d8/D3D8StoragePool.h"

#include <algorithm>
#include <cstring>

D3D8NullBackend::D3D8NullBackend() : m_storage(std::make_unique<D3D8StoragePool>()) {}

// Defined here, where D3D8StoragePool is a complete type, which deleting the pool needs.
D3D8NullBackend::~D3D8NullBackend() = default;

// The pointers lead into the log itself, oldest call first. They dangle once their entry is pushed
// out, so use them before further calls are logged or the capacity is lowered.
std::vector<const D3D8NullCall*> D3D8NullBackend::callsOf(D3D8NullCall::Kind kind) const {
    std::vector<const D3D8NullCall*> found;
    for (const D3D8NullCall& call : m_calls) {
        if (call.kind == kind) {
            found.push_back(&call);
        }
    }
    return found;
}

void D3D8NullBackend::setLogging(bool on, size_t capacity) {
    m_logging = on;
    // At least 1, since record removes the front entry whenever the size reaches the capacity:
    // with 0 it would pop from an empty log.
    m_logCapacity = std::max<size_t>(capacity, 1);
    while (m_calls.size() > m_logCapacity) {
        m_calls.pop_front();
    }
}

// Dropping one entry is enough to make room, because setLogging has already trimmed the log to a
// lowered capacity.
void D3D8NullBackend::record(D3D8NullCall&& entry) {
    if (m_calls.size() >= m_logCapacity) {
        m_calls.pop_front();
    }
    m_calls.push_back(std::move(entry));
}

void D3D8NullBackend::log(D3D8NullCall::Kind kind, D3D8Handle handle) {
    if (m_logging) {
        D3D8NullCall entry;
        entry.kind = kind;
        entry.handle = handle;
        record(std::move(entry));
    }
}

// Shared by createTexture and the swap chain, whose surfaces thus appear in the log as Open or
// Reset and not as CreateTexture. Handles come from the counter that buffers use too, so a texture
// and a buffer do not get the same number.
D3D8Handle D3D8NullBackend::newTexture(const D3D8TextureDesc& desc) {
    Texture texture;
    texture.desc = desc;
    UINT width = desc.width;
    UINT height = desc.height;
    // A render target's or depth buffer's colour is in its pixels: its level bytes are made on the
    // first upload, as few are ever locked.
    const bool target = (desc.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    for (UINT level = 0; level < desc.levels; ++level) {
        // Targets get an empty entry for each level, not no entry: uploadTexture checks the level
        // number against this list and fills an empty one when needed.
        texture.levels.push_back(target ? std::vector<BYTE>()
                                        : m_storage->take(d3d8LevelSize(desc.format, width, height)));
        // Each side stops at 1 on its own: 8 x 2 goes on as 4 x 1, 2 x 1 and 1 x 1.
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    D3D8Handle handle = m_next++;
    m_textures.emplace(handle, std::move(texture));
    return handle;
}

// Used by both open and reset. The previous surfaces, if there are any, are erased before the new
// ones are made, so handles a caller kept from the earlier chain no longer name anything.
void D3D8NullBackend::openChain(D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) {
    // One missing side replaces both: 1024 x 0 becomes 800 x 600. The size is written back into
    // `params`, where the caller reads it.
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
        // The null back end's windows are 800 x 600.
        params.BackBufferWidth = 800;
        params.BackBufferHeight = 600;
    }
    if (m_chain.backBuffer.texture != 0) {
        m_textures.erase(m_chain.backBuffer.texture);
    }
    if (m_chain.depthStencil.texture != 0) {
        m_textures.erase(m_chain.depthStencil.texture);
    }
    // Clears the depth handle as well; otherwise a reset without a depth surface would go on
    // naming the erased one.
    m_chain = D3D8SwapChain{};
    m_chain.backBuffer.texture = newTexture(
        {params.BackBufferWidth, params.BackBufferHeight, 1, params.BackBufferFormat, D3DUSAGE_RENDERTARGET});
    if (params.EnableAutoDepthStencil) {
        m_chain.depthStencil.texture = newTexture({params.BackBufferWidth, params.BackBufferHeight, 1,
                                                   params.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL});
    }
    swapChain = m_chain;
}

HRESULT D3D8NullBackend::open(HWND, D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) {
    openChain(params, swapChain);
    log(D3D8NullCall::Kind::Open, 0);
    return D3D_OK;
}

HRESULT D3D8NullBackend::reset(D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) {
    openChain(params, swapChain);
    log(D3D8NullCall::Kind::Reset, 0);
    return D3D_OK;
}

D3D8Handle D3D8NullBackend::createTexture(const D3D8TextureDesc& desc) {
    D3D8Handle handle = newTexture(desc);
    log(D3D8NullCall::Kind::CreateTexture, handle);
    return handle;
}

void D3D8NullBackend::destroyTexture(D3D8Handle texture) {
    auto found = m_textures.find(texture);
    if (found != m_textures.end()) {
        // The level bytes go back to the pool before the entry is erased. An unknown handle
        // changes nothing but is still logged.
        for (std::vector<BYTE>& level : found->second.levels) {
            m_storage->giveBack(std::move(level));
        }
        m_textures.erase(found);
    }
    log(D3D8NullCall::Kind::DestroyTexture, texture);
}

// Copies the rectangle row by row into the level's tightly packed bytes; for DXT formats a row is
// a row of blocks. The call is logged before the checks, so an upload to an unknown handle or
// level shows in the log although it is dropped.
void D3D8NullBackend::uploadTexture(D3D8Handle handle, UINT level, const RECT& rect, const void* bits,
                                    UINT pitch) {
    log(D3D8NullCall::Kind::UploadTexture, handle);
    auto found = m_textures.find(handle);
    if (found == m_textures.end() || level >= found->second.levels.size()) {
        return;
    }
    const D3D8TextureDesc& desc = found->second.desc;
    std::vector<BYTE>& dest = found->second.levels[level];
    // Shifting gives the same sizes as the repeated halving in newTexture, so the pitch found here
    // fits the bytes allocated there.
    UINT levelWidth = std::max(1u, desc.width >> level);
    // First upload to a render target or depth surface: its bytes were left out at creation.
    if (dest.empty()) {
        dest = m_storage->take(d3d8LevelSize(desc.format, levelWidth, std::max(1u, desc.height >> level)));
    }
    UINT destPitch = d3d8RowPitch(desc.format, levelWidth);
    D3D8FormatInfo info = d3d8FormatInfo(desc.format);
    // Block formats are addressed in whole blocks, so left and top should be multiples of 4. In a
    // DXT1 level 64 wide the pitch is 128 bytes; a rectangle at left 8, top 4 starts in block row
    // 1 at offset 2 * 8 = 16, that is at byte 144.
    UINT firstRow = info.compressed ? static_cast<UINT>(rect.top) / 4 : static_cast<UINT>(rect.top);
    UINT rows = d3d8RowCount(desc.format, static_cast<UINT>(rect.bottom - rect.top));
    UINT rowBytes = d3d8RowPitch(desc.format, static_cast<UINT>(rect.right - rect.left));
    UINT offsetX = info.compressed ? static_cast<UINT>(rect.left) / 4 * info.blockBytes
                                   : static_cast<UINT>(rect.left) * info.bitsPerPixel / 8;
    const BYTE* source = static_cast<const BYTE*>(bits);
    for (UINT row = 0; row < rows; ++row) {
        size_t at = static_cast<size_t>(firstRow + row) * destPitch + offsetX;
        // Offsets grow with each row, so once one row does not fit, none after it does. This
        // guards the end of the level only: a rectangle too wide for its level would run on into
        // the next row.
        if (at + rowBytes > dest.size()) {
            break;
        }
        std::memcpy(dest.data() + at, source + static_cast<size_t>(row) * pitch, rowBytes);
    }
}

// Depth surfaces count as well, so they too have an array of pixels.
bool D3D8NullBackend::isRenderTarget(const Texture& texture) {
    return (texture.desc.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
}

// The way to the pixels for code about to write them. A target cleared in one colour holds just
// that colour; here it is spread over a real array and the uniform mark dropped, as the coming
// write would otherwise stay hidden behind it. Null for an ordinary texture or one without area.
std::vector<DWORD>* D3D8NullBackend::pixelsOf(Texture& texture) {
    if (!isRenderTarget(texture)) {
        return nullptr;
    }
    const size_t count = static_cast<size_t>(texture.desc.width) * texture.desc.height;
    if (texture.uniform) {
        texture.pixels.assign(count, texture.uniformColor);
        texture.uniform = false;
    } else if (texture.pixels.empty()) {
        texture.pixels.assign(count, 0);
    }
    return texture.pixels.empty() ? nullptr : &texture.pixels;
}

// Reads without building the array, so a uniform source stays cheap. The uniform mark must be
// tested first: a whole clear leaves the old array in place, and its contents are stale from then
// on. A target never written reads as 0. The caller keeps x and y inside the texture.
DWORD D3D8NullBackend::pixelOf(const Texture& texture, LONG x, LONG y) {
    if (texture.uniform) {
        return texture.uniformColor;
    }
    return texture.pixels.empty() ? 0 : texture.pixels[static_cast<size_t>(y) * texture.desc.width + x];
}

D3D8Handle D3D8NullBackend::createBuffer(const D3D8BufferDesc& desc) {
    D3D8Handle handle = m_next++;
    // No bytes are allocated yet; the size is kept so that uploads can be checked against it.
    m_buffers.emplace(handle, Buffer{desc.size, {}});
    log(D3D8NullCall::Kind::CreateBuffer, handle);
    return handle;
}

void D3D8NullBackend::destroyBuffer(D3D8Handle buffer) {
    m_buffers.erase(buffer);
    log(D3D8NullCall::Kind::DestroyBuffer, buffer);
}

void D3D8NullBackend::uploadBuffer(D3D8Handle buffer, UINT offset, UINT size, const void* data) {
    log(D3D8NullCall::Kind::UploadBuffer, buffer);
    auto found = m_buffers.find(buffer);
    // Written as a subtraction so that offset + size cannot wrap round. For a buffer of 100 bytes,
    // offset 90 with size 20 is refused, as 20 > 10; testing the offset first keeps the
    // subtraction from going below 0.
    if (found == m_buffers.end() || offset > found->second.size || size > found->second.size - offset) {
        return;
    }
    std::vector<BYTE>& bytes = found->second.bytes;
    if (bytes.empty() && offset == 0 && size == found->second.size) {
        // Most buffers are written whole at once: no zeros first.
        const auto* first = static_cast<const BYTE*>(data);
        bytes.assign(first, first + size);
        return;
    }
    // A first upload that covers just a part: the rest must read as zeros.
    if (bytes.empty()) {
        bytes.assign(found->second.size, 0);
    }
    std::memcpy(bytes.data() + offset, data, size);
}

// Logs the call, then applies its colour part to the target's pixels. Depth and stencil values are
// not stored, so a clear without D3DCLEAR_TARGET ends after the log entry. The colour is kept as
// given, whatever the target's format.
void D3D8NullBackend::clear(const D3D8ClearCall& call) {
    if (m_logging) {
        D3D8NullCall entry;
        entry.kind = D3D8NullCall::Kind::Clear;
        entry.handle = call.renderTarget.texture;
        entry.clearFlags = call.flags;
        entry.color = call.color;
        entry.z = call.z;
        entry.rects = call.rects;
        record(std::move(entry));
    }
    if (!(call.flags & D3DCLEAR_TARGET)) {
        return;
    }
    auto found = m_textures.find(call.renderTarget.texture);
    if (found == m_textures.end() || !isRenderTarget(found->second)) {
        return;
    }
    Texture& target = found->second;
    const LONG width = static_cast<LONG>(target.desc.width);
    const LONG height = static_cast<LONG>(target.desc.height);
    // One rectangle has to cover the target alone. Several that cover it together take the slower
    // path below, with the same result.
    const bool whole = std::any_of(call.rects.begin(), call.rects.end(), [&](const RECT& rect) {
        return rect.left <= 0 && rect.top <= 0 && rect.right >= width && rect.bottom >= height;
    });
    // Setting a colour spares filling the whole array, which is built later if something writes
    // single pixels.
    if (whole) {
        target.uniform = true;
        target.uniformColor = call.color;
        return;
    }
    std::vector<DWORD>* pixels = pixelsOf(target);
    if (!pixels) {
        return;
    }
    for (const RECT& rect : call.rects) {
        // Limited to the target, so that the fill stays inside its row; a rectangle with no width
        // left is skipped, since its count would be negative.
        const LONG left = std::max<LONG>(rect.left, 0);
        const LONG right = std::min<LONG>(rect.right, width);
        if (left >= right) {
            continue;
        }
        for (LONG y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, height); ++y) {
            std::fill_n(pixels->begin() + (static_cast<ptrdiff_t>(y) * width + left), right - left,
                        call.color);
        }
    }
}

void D3D8NullBackend::draw(const D3D8DrawCall& call) {
    if (!m_logging) {
        return;
    }
    D3D8NullCall entry;
    entry.kind = D3D8NullCall::Kind::Draw;
    entry.handle = call.vertexBuffer;
    entry.type = call.type;
    entry.primitiveCount = call.primitiveCount;
    entry.vertexCount = call.vertexCount;
    entry.vertexOffset = call.vertexOffset;
    entry.fvf = call.fvf;
    entry.stride = call.stride;
    entry.indexed = call.indexed;
    entry.fromUserMemory = call.userVertices != nullptr;
    entry.indexBuffer = call.indexBuffer;
    entry.indexFormat = call.indexFormat;
    entry.indexOffset = call.indexOffset;
    entry.baseVertex = call.baseVertex;
    entry.minIndex = call.minIndex;
    entry.numVertices = call.numVertices;
    // The state is copied whole, so the entry keeps what this draw saw even after the caller
    // changes its own. Vertices in caller memory are not kept, only the fact that they came from
    // there.
    if (call.state) {
        entry.state = *call.state;
    }
    record(std::move(entry));
}

// Copies colour words between two targets, pixel by pixel. The surfaces' level numbers are not
// looked at, as only one array of pixels exists for each texture. A missing surface, or one that
// is no target, leaves everything unchanged.
void D3D8NullBackend::copySurface(D3D8SurfaceRef source, const RECT& sourceRect, D3D8SurfaceRef dest,
                                  POINT destPoint) {
    log(D3D8NullCall::Kind::CopySurface, dest.texture);
    auto from = m_textures.find(source.texture);
    auto to = m_textures.find(dest.texture);
    if (from == m_textures.end() || !isRenderTarget(from->second)) {
        return;
    }
    // The destination needs its real array because single pixels are written; the source is read
    // through pixelOf and can stay uniform.
    std::vector<DWORD>* destPixels = to == m_textures.end() ? nullptr : pixelsOf(to->second);
    if (!destPixels) {
        return;
    }
    const Texture& src = from->second;
    const Texture& dst = to->second;
    for (LONG y = sourceRect.top; y < sourceRect.bottom; ++y) {
        for (LONG x = sourceRect.left; x < sourceRect.right; ++x) {
            // Keeps the distance from the rectangle's corner: with left 10 and a destination x of
            // 3, source x 12 lands on 5. Pixels outside either surface are skipped, so a rectangle
            // that hangs over an edge is copied in part.
            LONG dx = destPoint.x + (x - sourceRect.left);
            LONG dy = destPoint.y + (y - sourceRect.top);
            if (x < 0 || y < 0 || x >= static_cast<LONG>(src.desc.width) ||
                y >= static_cast<LONG>(src.desc.height) || dx < 0 || dy < 0 ||
                dx >= static_cast<LONG>(dst.desc.width) || dy >= static_cast<LONG>(dst.desc.height)) {
                continue;
            }
            (*destPixels)[static_cast<size_t>(dy) * dst.desc.width + dx] = pixelOf(src, x, y);
        }
    }
}

HRESULT D3D8NullBackend::present(const RECT*, const RECT*) {
    log(D3D8NullCall::Kind::Present, 0);
    ++m_presents;
    m_storage->frameDone();
    // A failure set beforehand is returned once: it is reset to 0, which is D3D_OK, so the next
    // present succeeds. The present is counted and the pool told of the frame's end in either
    // case.
    HRESULT result = m_presentFailure;
    m_presentFailure = 0;
    return result;
}

// Stricter than copySurface: a rectangle that is empty or reaches outside the surface is refused
// as a whole, as is a level other than 0. On false nothing has been written to `argb`.
bool D3D8NullBackend::readPixels(D3D8SurfaceRef surface, const RECT& rect, DWORD* argb, UINT pitchPixels) {
    log(D3D8NullCall::Kind::ReadPixels, surface.texture);
    auto found = m_textures.find(surface.texture);
    if (found == m_textures.end() || surface.level != 0 || !isRenderTarget(found->second)) {
        return false;
    }
    const Texture& texture = found->second;
    if (rect.left < 0 || rect.top < 0 || rect.right > static_cast<LONG>(texture.desc.width) ||
        rect.bottom > static_cast<LONG>(texture.desc.height) || rect.left >= rect.right ||
        rect.top >= rect.bottom) {
        return false;
    }
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        DWORD* row = argb + static_cast<size_t>(y - rect.top) * pitchPixels;
        const size_t count = static_cast<size_t>(rect.right - rect.left);
        // With no valid array every pixel has the same value, so one lookup serves the row and the
        // surface can stay uniform.
        if (texture.uniform || texture.pixels.empty()) {
            std::fill_n(row, count, pixelOf(texture, rect.left, y));
        } else {
            std::memcpy(row, texture.pixels.data() + static_cast<size_t>(y) * texture.desc.width + rect.left,
                        count * sizeof(DWORD));
        }
    }
    return true;
}

void D3D8NullBackend::setGammaRamp(const D3DGAMMARAMP& ramp) {
    m_gamma = ramp;
    log(D3D8NullCall::Kind::SetGammaRamp, 0);
}

// The result points into the stored texture and is gone when that is destroyed or, for a
// swap-chain surface, replaced by openChain. Null for an unknown handle.
const D3D8TextureDesc* D3D8NullBackend::textureDesc(D3D8Handle texture) const {
    auto found = m_textures.find(texture);
    return found == m_textures.end() ? nullptr : &found->second.desc;
}

// Gives uploaded bytes, not what clears or copies put into a target's pixels; for a target the
// level is empty until its first upload.
const std::vector<BYTE>* D3D8NullBackend::textureLevel(D3D8Handle texture, UINT level) const {
    auto found = m_textures.find(texture);
    if (found == m_textures.end() || level >= found->second.levels.size()) {
        return nullptr;
    }
    return &found->second.levels[level];
}

// Empty, though not null, for a buffer nothing has been uploaded to yet.
const std::vector<BYTE>* D3D8NullBackend::bufferData(D3D8Handle buffer) const {
    auto found = m_buffers.find(buffer);
    return found == m_buffers.end() ? nullptr : &found->second.bytes;
}

void D3D8NullBackendFactory::describeAdapter(D3D8AdapterInfo& info) {
    // Starts from the defaults so that a second call on the same object does not add the modes
    // twice. Four sizes in two formats give 8 modes, the 32-bit ones first.
    info = D3D8AdapterInfo{};
    const UINT sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const auto& size : sizes) {
            info.modes.push_back({size[0], size[1], 60, format});
        }
    }
}

std::unique_ptr<D3D8Backend> D3D8NullBackendFactory::createBackend() {
    return std::make_unique<D3D8NullBackend>();
}
