// DDS: the "DDS " signature, a 124-byte surface description, then level after level, tightly packed.
// DXT1/3/5 stay compressed; uncompressed layouts that match a texture format are kept as they are,
// any other RGB layout is widened to A8R8G8B8 through its channel masks.

#include "platform/d3dx/D3DXByteReader.h"
#include "platform/d3dx/D3DXImage.h"
#include "platform/d3dx/D3DXLog.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

struct DdsPixelFormat {
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t rMask = 0;
    uint32_t gMask = 0;
    uint32_t bMask = 0;
    uint32_t aMask = 0;
};

// Holds only the fields the decoder acts on; readDdsHeader reads past the others to keep its
// place.
struct DdsHeader {
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t mipCount = 0;
    DdsPixelFormat pf;
    uint32_t caps2 = 0;
};

// Expects the reader at the start of the file. The reads after the signature add up to exactly 124
// bytes (28 + 44 + 32 + 8 + 12), so on success the reader stands at byte 128, where level 0
// begins. Adding or dropping a read shifts every later field and all the pixel data.
bool readDdsHeader(D3DXByteReader& in, DdsHeader& h) {
    in.skip(4);
    const uint32_t size = in.u32();
    h.flags = in.u32();
    h.height = in.u32();
    h.width = in.u32();
    in.u32(); // pitch or linear size: recomputed from the format, never trusted
    in.u32(); // depth
    h.mipCount = in.u32();
    in.skip(11 * 4);
    const uint32_t pfSize = in.u32();
    h.pf.flags = in.u32();
    h.pf.fourCC = in.u32();
    h.pf.bitCount = in.u32();
    h.pf.rMask = in.u32();
    h.pf.gMask = in.u32();
    h.pf.bMask = in.u32();
    h.pf.aMask = in.u32();
    in.u32(); // caps
    h.caps2 = in.u32();
    in.skip(3 * 4);
    // One check after the last read covers all the fields, so nothing in h may be used before this
    // point.
    if (in.failed()) {
        d3dxLog("D3DX: DDS header truncated (%zu bytes)\n", in.size());
        return false;
    }
    if (size != kHeaderSize || pfSize != kPixelFormatSize) {
        d3dxLog("D3DX: DDS header size %u / pixel format size %u not supported\n", size, pfSize);
        return false;
    }
    return true;
}

struct MaskFormat {
    D3DFORMAT format;
    uint32_t bitCount, r, g, b, a;
};

// Rows must match exactly in bit count and all four masks. The A and X variants differ only in the
// alpha mask, and the same table also serves format numbers stored in the fourCC field.
constexpr MaskFormat kMaskFormats[] = {
    {D3DFMT_A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DFMT_X8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R5G6B5, 16, 0xF800, 0x07E0, 0x001F, 0},
    {D3DFMT_A1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {D3DFMT_X1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {D3DFMT_A4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {D3DFMT_L8, 8, 0xFF, 0, 0, 0},
    {D3DFMT_A8, 8, 0, 0, 0, 0xFF},
};

// The stored format; D3DFMT_UNKNOWN with widen = true for RGB layouts converted through their masks.
D3DFORMAT storedFormat(const DdsPixelFormat& pf, bool& widen) {
    widen = false;
    // The fourCC flag takes precedence: once it is set the masks are not consulted, and an unknown
    // code is refused rather than widened.
    if (pf.flags & DDPF_FOURCC) {
        switch (pf.fourCC) {
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5:
            return static_cast<D3DFORMAT>(pf.fourCC);
        default:
            // Some writers store a format number in place of a four-character code.
            for (const MaskFormat& m : kMaskFormats) {
                if (pf.fourCC == static_cast<uint32_t>(m.format)) {
                    return m.format;
                }
            }
            return D3DFMT_UNKNOWN;
        }
    }
    if (!(pf.flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA))) {
        return D3DFMT_UNKNOWN;
    }
    // An alpha mask without an alpha flag counts as zero, so a 32-bit file with mask FF000000 but
    // no flag becomes X8R8G8B8, not A8R8G8B8.
    const uint32_t alpha = (pf.flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? pf.aMask : 0;
    const bool luminance = pf.flags & DDPF_LUMINANCE;
    const uint32_t r = pf.rMask;
    // Green and blue masks count only for RGB layouts. A luminance file that repeats FF in all
    // three masks therefore still matches the L8 row, whose green and blue are zero.
    const uint32_t g = (pf.flags & DDPF_RGB) ? pf.gMask : 0;
    const uint32_t b = (pf.flags & DDPF_RGB) ? pf.bMask : 0;
    for (const MaskFormat& m : kMaskFormats) {
        const bool isLuminance = m.format == D3DFMT_L8;
        // The luminance flag must agree with the row, so an 8-bit RGB layout with red mask FF is
        // not taken for L8. A8 is exempt because its row has no colour masks.
        if (m.bitCount == pf.bitCount && m.r == r && m.g == g && m.b == b && m.a == alpha &&
            (isLuminance == luminance || m.format == D3DFMT_A8)) {
            return m.format;
        }
    }
    // Reached only when no row matched, for example by 24-bit RGB, which has no row at all.
    // Whole-byte sizes are required because widenLevel steps through the source in bytes.
    if ((pf.flags & DDPF_RGB) && (pf.bitCount == 16 || pf.bitCount == 24 || pf.bitCount == 32)) {
        widen = true;
        return D3DFMT_A8R8G8B8;
    }
    return D3DFMT_UNKNOWN;
}

// Bytes per 4 x 4 block. Call it only for DXT formats, since anything other than DXT1 yields 16.
UINT blockBytes(D3DFORMAT format) {
    return format == D3DFMT_DXT1 ? 8 : 16;
}

bool isDxt(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

// Size of a pixel in the file, not in the output. Without widening it follows from the format,
// because a file that gives its format as a number need not have a usable bitCount.
UINT storedBytesPerPixel(const DdsPixelFormat& pf, D3DFORMAT format, bool widen) {
    if (widen) {
        return pf.bitCount / 8;
    }
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_L8:
    case D3DFMT_A8:
        return 1;
    default:
        return 2;
    }
}

// Needs level.bits already sized to width x height x 4 and src holding width x height pixels of
// bitCount / 8 bytes, both without row padding.
void widenLevel(const uint8_t* src, const DdsPixelFormat& pf, D3DXImageLevel& level) {
    const UINT bpp = pf.bitCount / 8;
    const bool hasAlpha = (pf.flags & DDPF_ALPHAPIXELS) && pf.aMask;
    uint8_t* dst = level.bits.data();
    for (size_t i = 0; i < static_cast<size_t>(level.width) * level.height; ++i) {
        uint32_t v = 0;
        // Assembles the pixel with its lowest byte first: bytes 11 22 33 give v = 332211, and with
        // red mask FF0000 the red channel is 33.
        for (UINT k = 0; k < bpp; ++k) {
            v |= static_cast<uint32_t>(src[i * bpp + k]) << (8 * k);
        }
        const uint32_t a = hasAlpha ? d3dxMaskChannel(v, pf.aMask) : 0xFF;
        const uint32_t argb = (a << 24) | (d3dxMaskChannel(v, pf.rMask) << 16) |
                              (d3dxMaskChannel(v, pf.gMask) << 8) | d3dxMaskChannel(v, pf.bMask);
        std::memcpy(dst + i * 4, &argb, 4);
    }
}

} // namespace

bool d3dxDecodeDds(const uint8_t* data, size_t size, D3DXDecodedImage& out) {
    D3DXByteReader in(data, size);
    DdsHeader h;
    if (!readDdsHeader(in, h)) {
        return false;
    }
    if (h.caps2 & (DDSCAPS2_CUBEMAP | DDSCAPS2_VOLUME)) {
        d3dxLog("D3DX: DDS cube and volume textures are not supported\n");
        return false;
    }
    if (!d3dxImageSizeAcceptable(h.width, h.height)) {
        d3dxLog("D3DX: DDS size %u x %u refused\n", h.width, h.height);
        return false;
    }
    bool widen = false;
    const D3DFORMAT format = storedFormat(h.pf, widen);
    if (format == D3DFMT_UNKNOWN) {
        d3dxLog("D3DX: DDS pixel format (flags %08X, code %08X, %u bits) not supported\n", h.pf.flags,
                h.pf.fourCC, h.pf.bitCount);
        return false;
    }
    // Length of a chain down to 1 x 1: for 256 x 64, bit_width(256) = 9 levels. The header's count
    // is capped to this, and a missing flag or a count of zero means one level.
    const UINT fullChain = static_cast<UINT>(std::bit_width(std::max(h.width, h.height)));
    const UINT levelCount =
        (h.flags & DDSD_MIPMAPCOUNT) && h.mipCount > 0 ? std::min(h.mipCount, fullChain) : 1;

    out.fileFormat = D3DXIFF_DDS;
    out.format = format;
    UINT w = h.width;
    UINT ht = h.height;
    for (UINT i = 0; i < levelCount; ++i) {
        D3DXImageLevel level;
        level.width = w;
        level.height = ht;
        size_t rows = ht;
        size_t storedPitch = 0;
        if (isDxt(format)) {
            // Partial blocks are stored whole, so sizes round up: a DXT1 level 10 pixels wide has
            // 3 blocks, 24 bytes per row, and even a 1 x 1 level takes 8 bytes. The pitch and rows
            // here count block rows, while width and height stay in pixels.
            storedPitch = static_cast<size_t>((w + 3) / 4) * blockBytes(format);
            rows = (ht + 3) / 4;
        } else {
            storedPitch = static_cast<size_t>(w) * storedBytesPerPixel(h.pf, format, widen);
        }
        const uint8_t* src = in.bytes(storedPitch * rows);
        if (!src) {
            d3dxLog("D3DX: DDS truncated in level %u (%zu bytes)\n", i, size);
            return false;
        }
        if (widen) {
            // Replaces the level set up above with one sized for 4-byte pixels, as the stored
            // pitch no longer applies.
            level = d3dxMakeArgbLevel(w, ht);
            widenLevel(src, h.pf, level);
        } else {
            level.pitch = static_cast<UINT>(storedPitch);
            level.bits.assign(src, src + storedPitch * rows);
        }
        out.levels.push_back(std::move(level));
        // Each side halves on its own and stops at 1: 8 x 2 goes to 4 x 1, 2 x 1, 1 x 1.
        w = std::max(1u, w / 2);
        ht = std::max(1u, ht / 2);
    }
    return true;
}
