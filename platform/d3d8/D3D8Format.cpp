/*
 * Answers size and layout questions by plain computation, with no state kept between calls. The
 * format table in d3d8FormatInfo is the base: row pitch, row count and level size derive from it,
 * so a format missing there gets a size of 0. The vertex-format functions decode the bit fields of
 * an FVF code in the same manner, and the vertex size is summed from the set count and the set
 * sizes.
 */
#include "platform/d3d8/D3D8Format.h"

#include <algorithm>

D3D8FormatInfo d3d8FormatInfo(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8:
        return {24, 0, false, false, false, false};
    case D3DFMT_A8R8G8B8:
        return {32, 0, false, false, false, true};
    case D3DFMT_X8R8G8B8:
        return {32, 0, false, false, false, false};
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_X4R4G4B4:
        return {16, 0, false, false, false, false};
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
        return {16, 0, false, false, false, true};
    case D3DFMT_R3G3B2:
    case D3DFMT_L8:
    case D3DFMT_P8:
        return {8, 0, false, false, false, false};
    case D3DFMT_A8:
    case D3DFMT_A4L4:
        return {8, 0, false, false, false, true};
    // A DXT1 block is 8 bytes for 16 pixels, so 64 / 16 = 4 bits a pixel; the 16-byte blocks of
    // the others give 8.
    case D3DFMT_DXT1:
        return {4, 8, true, false, false, true};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return {8, 16, true, false, false, true};
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return {16, 0, false, true, false, false};
    case D3DFMT_D15S1:
        return {16, 0, false, true, true, false};
    case D3DFMT_D32:
    case D3DFMT_D24X8:
        return {32, 0, false, true, false, false};
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
        return {32, 0, false, true, true, false};
    case D3DFMT_INDEX16:
        return {16, 0, false, false, false, false};
    case D3DFMT_INDEX32:
        return {32, 0, false, false, false, false};
    default:
        return {};
    }
}

// Narrower than the table above: DXT2 and DXT4, for instance, have a known size but are refused as
// textures.
bool d3d8IsTextureFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        return true;
    default:
        return false;
    }
}

bool d3d8IsRenderTargetFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return true;
    default:
        return false;
    }
}

bool d3d8IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
    case D3DFMT_D32:
        return true;
    default:
        return false;
    }
}

bool d3d8IsDisplayFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

UINT d3d8RowPitch(D3DFORMAT format, UINT width) {
    D3D8FormatInfo info = d3d8FormatInfo(format);
    if (info.compressed) {
        // Part blocks count whole: a DXT1 row 5 pixels wide takes (5 + 3) / 4 = 2 blocks, 16
        // bytes. The minimum of one block applies even to width 0, where uncompressed formats give
        // 0.
        return std::max(1u, (width + 3) / 4) * info.blockBytes;
    }
    return width * (info.bitsPerPixel / 8);
}

UINT d3d8RowCount(D3DFORMAT format, UINT height) {
    if (d3d8FormatInfo(format).compressed) {
        return std::max(1u, (height + 3) / 4);
    }
    return height;
}

UINT d3d8LevelSize(D3DFORMAT format, UINT width, UINT height) {
    return d3d8RowPitch(format, width) * d3d8RowCount(format, height);
}

UINT d3d8FullMipCount(UINT width, UINT height) {
    UINT levels = 1;
    // The longer side decides: 256 x 64 halves eight times to reach 1, which gives 9 levels. A
    // size of 0 still gives 1.
    for (UINT size = std::max(width, height); size > 1; size /= 2) {
        ++levels;
    }
    return levels;
}

UINT d3d8FvfTexCount(DWORD fvf) {
    // The count field could hold more than 8, but the format has size bits for 8 sets only, so the
    // limit also keeps the shift in d3d8FvfTexCoordSize in range.
    return std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
}

UINT d3d8FvfTexCoordSize(DWORD fvf, UINT set) {
    // Each set has two bits, from bit 16 up: set 1 is read from bits 18 and 19. Two floats is the
    // code 0, so a format that says nothing about its sets falls to the default. `set` must be
    // below 8, or the shift exceeds the 32-bit word.
    switch ((fvf >> (set * 2 + 16)) & 3) {
    case D3DFVF_TEXTUREFORMAT1:
        return 1;
    case D3DFVF_TEXTUREFORMAT3:
        return 3;
    case D3DFVF_TEXTUREFORMAT4:
        return 4;
    default:
        return 2;
    }
}

// Sums the parts the code names. Position, normal and one plain texture set give 12 + 12 + 8 = 32
// bytes.
UINT d3d8FvfVertexSize(DWORD fvf) {
    UINT size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        size = 12;
        break;
    case D3DFVF_XYZRHW:
        size = 16;
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
        // The position codes go up in steps of 2 from XYZRHW (4): XYZB1 is 6, so (6 - 4) / 2 = 1
        // weight and 16 bytes; XYZB5 is 14, so 5 weights and 32 bytes.
        size = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZRHW) / 2); // one float a weight
        break;
    default:
        return 0;
    }
    if (fvf & D3DFVF_NORMAL) {
        size += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        size += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        size += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        size += 4;
    }
    for (UINT set = 0; set < d3d8FvfTexCount(fvf); ++set) {
        size += 4 * d3d8FvfTexCoordSize(fvf, set);
    }
    return size;
}

UINT d3d8VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    // Without this, strips and fans would claim 1 or 2 vertices for a draw of nothing.
    if (primitiveCount == 0) {
        return 0;
    }
    switch (type) {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}

D3DCOLOR D3DCOLOR_COLORVALUE(float r, float g, float b, float a) {
    // Values outside 0 to 1 are limited first, so that no channel spills into its neighbour; the
    // product is cut, not rounded: 0.5 becomes 127.
    auto channel = [](float value) { return static_cast<DWORD>(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    return D3DCOLOR_ARGB(channel(a), channel(r), channel(g), channel(b));
}
