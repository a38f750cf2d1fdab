/*
 * Reads DDS pictures compressed as DXT1 to DXT5 and decodes DXT1, DXT3 and DXT5 into 32-bit pixels
 * with red in the lowest byte. Load fetches the bytes from the archive or the disk and hands them
 * to LoadFromMemory, which checks the header, lets describeFormat classify it and has readData
 * copy the blocks into m_pCompBytes. After a successful load, allocateDecompressed must run before
 * Decompress, which walks the blocks and writes m_pDecompPixels. The object owns both buffers, and
 * their sizes follow from the header and the stored width and height.
 */
#include "engine/DdsImage.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "platform/d3dx/D3DXByteReader.h"
#include "platform/sys/SysPath.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The largest buffer a DDS header may ask for (a 8192 x 8192 picture of 32-bit pixels).
constexpr uint64_t kMaxBufferBytes = 8192ull * 8192ull * 4ull;
// Limits long, thin pictures on top of the byte limit: 16384 x 4096 just passes both, while 16384
// x 8192 exceeds the bytes.
constexpr uint32_t kMaxSide = 16384;
constexpr uint32_t kPremultipliedAlpha = 0x8000;

// Puts the first character in the lowest byte, so 'D', 'X', 'T', '1' gives 0x31545844.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 8) | (static_cast<uint32_t>(c) << 16) |
           (static_cast<uint32_t>(d) << 24);
}

// Each read advances the reader, so the statements must stay in the order of the file's fields.
void readPixelFormat(D3DXByteReader& in, DdsPixelFormat& pf) {
    pf.dwSize = in.u32();
    pf.dwFlags = in.u32();
    pf.dwFourCC = in.u32();
    pf.dwRGBBitCount = in.u32();
    pf.dwRBitMask = in.u32();
    pf.dwGBitMask = in.u32();
    pf.dwBBitMask = in.u32();
    pf.dwABitMask = in.u32();
}

// Truncation is not checked here: LoadFromMemory tests the reader once, after the whole header has
// been read.
void readSurfaceDesc(D3DXByteReader& in, DdsSurfaceDesc& d) {
    d.dwSize = in.u32();
    d.dwFlags = in.u32();
    d.dwHeight = in.u32();
    d.dwWidth = in.u32();
    d.dwLinearSize = in.u32();
    d.dwDepth = in.u32();
    d.dwMipMapCount = in.u32();
    for (uint32_t& word : d.dwReserved1) {
        word = in.u32();
    }
    readPixelFormat(in, d.ddpfPixelFormat);
    for (uint32_t& word : d.dwCaps) {
        word = in.u32();
    }
    d.dwReserved2 = in.u32();
}

// A size of zero still allocates one byte, so null means just one thing, a failed allocation. The
// zero fill matters to readData, which may leave gaps between rows.
uint8_t* newZeroed(uint64_t size) {
    auto* bytes = new (std::nothrow) uint8_t[size == 0 ? 1 : size];
    if (bytes) {
        std::memset(bytes, 0, size == 0 ? 1 : size);
    }
    return bytes;
}

// Four colours of a colour block, each red in the lowest byte; colours expand without replicating
// bits (full intensity is 248 / 252).
inline void colourPalette(const uint8_t* block, uint32_t palette[4]) {
    // The endpoints are 16-bit values stored low byte first, with 5 bits of red on top, 6 of green
    // and 5 of blue.
    const uint32_t c0 = block[0] | (block[1] << 8);
    const uint32_t c1 = block[2] | (block[3] << 8);
    const uint32_t r0 = (c0 >> 11) * 8, g0 = ((c0 >> 5) & 63) * 4, b0 = (c0 & 31) * 8;
    const uint32_t r1 = (c1 >> 11) * 8, g1 = ((c1 >> 5) & 63) * 4, b1 = (c1 & 31) * 8;
    palette[0] = r0 | (g0 << 8) | (b0 << 16) | 0xFF000000u;
    palette[1] = r1 | (g1 << 8) | (b1 << 16) | 0xFF000000u;
    // The order of the raw endpoints selects the mode. If the first is larger, entries 2 and 3 lie
    // at one and two thirds: 0xF800 and 0x001F give red 165, blue 82 and then red 82, blue 165.
    // Otherwise entry 2 is the average and entry 3 is transparent.
    if (c0 > c1) {
        palette[2] =
            (2 * r0 + r1) / 3 | (((2 * g0 + g1) / 3) << 8) | (((2 * b0 + b1) / 3) << 16) | 0xFF000000u;
        palette[3] =
            (r0 + 2 * r1) / 3 | (((g0 + 2 * g1) / 3) << 8) | (((b0 + 2 * b1) / 3) << 16) | 0xFF000000u;
    } else {
        palette[2] = (r0 + r1) / 2 | (((g0 + g1) / 2) << 8) | (((b0 + b1) / 2) << 16) | 0xFF000000u;
        palette[3] = 0x00FFFF00u; // red 0, green 255, blue 255, alpha 0
    }
}

// Bytes 4 to 7 hold one row each, two bits per pixel with the leftmost pixel in the lowest bits:
// 0xE4 selects entries 0, 1, 2, 3. The stride is counted in pixels. Whole pixels are overwritten,
// alpha included.
inline void colourBlock(const uint8_t* block, uint32_t* out, uint32_t stride) {
    uint32_t palette[4];
    colourPalette(block, palette);
    for (int row = 0; row < 4; ++row, out += stride) {
        const uint32_t indices = block[4 + row];
        out[0] = palette[indices & 3];
        out[1] = palette[(indices >> 2) & 3];
        out[2] = palette[(indices >> 4) & 3];
        out[3] = palette[indices >> 6];
    }
}

// Builds the eight alpha values that the 3-bit indices select. With 255 and 0 the six steps
// between start at 218 (6 * 255 / 7). If the first is not larger, equal values included, there are
// four steps and then fixed 0 and 255: 0 and 255 give 51, 102, 153, 204.
inline void alphaPalette(uint32_t a0, uint32_t a1, uint32_t alphas[8]) {
    alphas[0] = a0;
    alphas[1] = a1;
    if (a0 > a1) {
        for (uint32_t k = 1; k <= 6; ++k) {
            alphas[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        }
    } else {
        for (uint32_t k = 1; k <= 4; ++k) {
            alphas[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        }
        alphas[6] = 0;
        alphas[7] = 255;
    }
}

} // namespace

// Blocks follow each other in the source, 8 bytes each, left to right and top to bottom. No bounds
// are checked here: the source must hold blocksPerRow * blockRows blocks, and the output 4 *
// blockRows rows of imageWidth pixels.
void decodeDxt1(const uint8_t* src, uint32_t blocksPerRow, uint32_t blockRows, uint32_t* out,
                uint32_t imageWidth) {
    for (uint32_t i = 0; i < blockRows; ++i) {
        uint32_t* row = out + static_cast<size_t>(i) * 4 * imageWidth;
        for (uint32_t j = 0; j < blocksPerRow; ++j, src += 8) {
            colourBlock(src, row + 4 * j, imageWidth);
        }
    }
}

void decodeDxt3(const uint8_t* src, uint32_t blocksPerRow, uint32_t blockRows, uint32_t* out,
                uint32_t imageWidth) {
    for (uint32_t i = 0; i < blockRows; ++i) {
        uint32_t* row = out + static_cast<size_t>(i) * 4 * imageWidth;
        for (uint32_t j = 0; j < blocksPerRow; ++j, src += 16) {
            uint32_t* pixels = row + 4 * j;
            // Colour sits in the second half of the 16-byte block. It must be decoded before
            // alpha, because colourBlock overwrites the top byte that the loop below fills in.
            colourBlock(src + 8, pixels, imageWidth);
            for (int y = 0; y < 4; ++y, pixels += imageWidth) {
                const uint32_t alphas = src[2 * y] | (src[2 * y + 1] << 8);
                for (int x = 0; x < 4; ++x) {
                    // Four bits per pixel, leftmost lowest; multiplying by 17 stretches 0 to 15
                    // over 0 to 255, so 8 becomes 136.
                    const uint32_t alpha = ((alphas >> (4 * x)) & 15) * 17;
                    pixels[x] = (pixels[x] & 0x00FFFFFFu) | (alpha << 24);
                }
            }
        }
    }
}

void decodeDxt5(const uint8_t* src, uint32_t blocksPerRow, uint32_t blockRows, uint32_t* out,
                uint32_t imageWidth) {
    for (uint32_t i = 0; i < blockRows; ++i) {
        uint32_t* row = out + static_cast<size_t>(i) * 4 * imageWidth;
        for (uint32_t j = 0; j < blocksPerRow; ++j, src += 16) {
            uint32_t alphas[8];
            alphaPalette(src[0], src[1], alphas);
            uint64_t indices = 0;
            // Gathers bytes 2 to 7 into 48 bits, enough for sixteen 3-bit indices. Going from the
            // last byte down leaves byte 2 lowest, where the first pixel's index is.
            for (int k = 5; k >= 0; --k) {
                indices = (indices << 8) | src[2 + k];
            }
            uint32_t* pixels = row + 4 * j;
            colourBlock(src + 8, pixels, imageWidth);
            for (int y = 0; y < 4; ++y, pixels += imageWidth) {
                // The shift carries on from row to row, so the indices are used up in pixel order
                // across the block.
                for (int x = 0; x < 4; ++x, indices >>= 3) {
                    pixels[x] = (pixels[x] & 0x00FFFFFFu) | (alphas[indices & 7] << 24);
                }
            }
        }
    }
}

DdsImage::~DdsImage() {
    delete[] m_pCompBytes;
    delete[] m_pDecompPixels;
}

// Any nonzero fromArchive reads from the game archive, and a null archive counts as a failed open.
// The temporary file data may go away on return because readData copies what it needs.
bool DdsImage::Load(const char* path, int fromArchive) {
    logDebug("\n\nLoading file [%s]\n", path);
    if (fromArchive) {
        CMemFile file;
        if (!g_pGameArchive || !g_pGameArchive->LoadMemFile(file, path)) {
            logDebug("Can't open file for reading [%s]\n", path);
            return false;
        }
        return LoadFromMemory(file.GetData(), static_cast<size_t>(file.GetSize()));
    }
    std::vector<uint8_t> bytes;
    if (!sysReadFile(path, bytes)) {
        logDebug("Can't open file for reading! [%s]\n", path);
        return false;
    }
    return LoadFromMemory(bytes.data(), bytes.size());
}

// Returns true only when the header is complete, the format is DXT1 to DXT5, the size is within
// limits and the data covers the top level's whole blocks. Nothing is decoded yet.
bool DdsImage::LoadFromMemory(const uint8_t* data, size_t size) {
    D3DXByteReader in(data, size);
    if (in.u32() != DDS_MAGIC || in.failed()) {
        return false;
    }
    DdsSurfaceDesc desc{};
    readSurfaceDesc(in, desc);
    if (in.failed()) {
        logDebug("DDS header truncated (%zu bytes)\n", size);
        return false;
    }
    // Stored only after the full header was read, so a truncated one leaves the earlier
    // description alone. describeFormat and readData work from this member.
    m_ddsd = desc;
    m_bMipmaps = desc.dwMipMapCount != 0 ? 1 : 0;
    describeFormat();
    if (m_iFormat < 1 || m_iFormat > 5) {
        logDebug("Format is %s.  Not loading!\n", m_szFormat);
        return false;
    }
    logDebug("Yay, a recognized format!\n\n");
    logDebug("ddsd.dwLinearSize:       %d\n", static_cast<int>(desc.dwLinearSize));
    logDebug("ddsd.dwHeight:\t\t\t%d\n", static_cast<int>(desc.dwHeight));
    logDebug("ddsd.dwWidth:            %d\n", static_cast<int>(desc.dwWidth));
    logDebug("w * h\t\t\t\t\t%d\n", static_cast<int>(desc.dwWidth * desc.dwHeight));
    if (desc.dwWidth > kMaxSide || desc.dwHeight > kMaxSide ||
        static_cast<uint64_t>(desc.dwWidth) * desc.dwHeight * 4 > kMaxBufferBytes) {
        logDebug("DDS size %u x %u refused\n", desc.dwWidth, desc.dwHeight);
        return false;
    }
    // Must be set before readData, whose last check computes the block count from these members.
    m_dwWidth = desc.dwWidth;
    m_dwHeight = desc.dwHeight;
    return readData(data + in.position(), in.remaining());
}

// Copies the compressed data in one of two layouts, chosen by DDSD_LINEARSIZE: a single run of
// dwLinearSize bytes, or rows placed dwLinearSize bytes apart. The buffer of an earlier load is
// freed first.
bool DdsImage::readData(const uint8_t* data, size_t size) {
    const DdsSurfaceDesc& d = m_ddsd;
    delete[] m_pCompBytes;
    m_pCompBytes = nullptr;
    m_dwCompSize = 0;
    if (d.dwFlags & DDSD_LINEARSIZE) {
        logDebug("dwFlags  has DDSD_LINEARSIZE\n");
        if (d.dwLinearSize > size) {
            logDebug("DDS linear size %u is past the %zu bytes of data\n", d.dwLinearSize, size);
            return false;
        }
        m_pCompBytes = newZeroed(d.dwLinearSize);
        if (!m_pCompBytes) {
            logDebug("Can't allocate m_pCompBytes on file read!\n");
            return false;
        }
        std::memcpy(m_pCompBytes, data, d.dwLinearSize);
        m_dwCompSize = d.dwLinearSize;
    } else {
        logDebug("dwFlags  file doesn't have linearsize set\n");
        const uint64_t total = static_cast<uint64_t>(d.dwHeight) * d.dwLinearSize;
        const uint64_t rowBytes = static_cast<uint64_t>(d.ddpfPixelFormat.dwRGBBitCount) * d.dwWidth / 8;
        // The three tests bound the allocation, keep each row within its pitch and keep the reads
        // within the data. The row loop depends on the last two.
        if (total > kMaxBufferBytes || rowBytes > d.dwLinearSize || rowBytes * d.dwHeight > size) {
            logDebug("DDS rows of %llu bytes at pitch %u do not fit the %zu bytes of data\n",
                     static_cast<unsigned long long>(rowBytes), d.dwLinearSize, size);
            return false;
        }
        m_pCompBytes = newZeroed(total);
        if (!m_pCompBytes) {
            logDebug("Can't allocate m_pCompBytes on file read!\n");
            return false;
        }
        m_dwCompSize = static_cast<uint32_t>(total);
        m_dwRowBytes = static_cast<uint32_t>(rowBytes);
        // Rows are packed in the source but spaced by the pitch in the buffer: at 16 bits, width
        // 100 and pitch 256, row 2 is copied from offset 400 to 512, and the 56 spare bytes of
        // each row stay zero.
        for (uint32_t r = 0; r < d.dwHeight && rowBytes > 0; ++r) {
            std::memcpy(m_pCompBytes + static_cast<size_t>(r) * d.dwLinearSize, data + r * rowBytes,
                        rowBytes);
        }
    }
    // The decoder walks every whole block of the top level: the data must hold them all.
    const uint64_t blockBytes = (m_iFormat == 1) ? 8 : 16;
    // A 256 x 256 picture has 64 * 64 blocks, so DXT1 needs 32768 bytes and the other formats
    // 65536.
    const uint64_t needed = static_cast<uint64_t>(m_dwWidth / 4) * (m_dwHeight / 4) * blockBytes;
    if (needed > m_dwCompSize) {
        logDebug("DDS data of %u bytes is too short for %u x %u %s\n", m_dwCompSize, m_dwWidth, m_dwHeight,
                 m_szFormat);
        return false;
    }
    return true;
}

// Sets the text for the log and the code that steers loading and decoding: 1 to 5 for DXT1 to
// DXT5, 0 for no four-character code, 6 for an unknown one. LoadFromMemory refuses 0 and 6.
void DdsImage::describeFormat() {
    const DdsPixelFormat& pf = m_ddsd.ddpfPixelFormat;
    for (int code = 1; code <= 5; ++code) {
        if (pf.dwFourCC == fourCC('D', 'X', 'T', static_cast<char>('0' + code))) {
            std::snprintf(m_szFormat, sizeof(m_szFormat), "DXT%d", code);
            m_iFormat = code;
            return;
        }
    }
    if (pf.dwFourCC == 0) {
        // Counting the set bits of each mask gives the channel widths: masks of 0, 5, 6 and 5 bits
        // print as "ARGB-0565".
        std::snprintf(m_szFormat, sizeof(m_szFormat), "ARGB-%d%d%d%d%s", std::popcount(pf.dwABitMask),
                      std::popcount(pf.dwRBitMask), std::popcount(pf.dwGBitMask),
                      std::popcount(pf.dwBBitMask), (pf.dwFlags & kPremultipliedAlpha) ? "-premul" : "");
        m_iFormat = 0;
        return;
    }
    std::snprintf(m_szFormat, sizeof(m_szFormat), "Format Unknown");
    m_iFormat = 6;
}

// Takes its size from the loaded width and height, so it must follow a successful load and be
// repeated after another one. The pixels start at zero, and on failure the pointer is null, which
// makes Decompress do nothing.
void DdsImage::allocateDecompressed() {
    delete[] m_pDecompPixels;
    const size_t count = static_cast<size_t>(m_dwWidth) * m_dwHeight;
    m_pDecompPixels = new (std::nothrow) uint32_t[count == 0 ? 1 : count]();
    if (!m_pDecompPixels) {
        logDebug("Error allocating decompressed byte storage\n");
    }
}

void DdsImage::Decompress() {
    logDebug("Decompressing image format:  DXT%d\n", m_iFormat);
    if (!m_pDecompPixels || !m_pCompBytes) {
        return;
    }
    uint32_t* out = m_pDecompPixels;
    // Integer division counts whole blocks only: a width of 130 gives 32 blocks, or 128 columns,
    // and a side below 4 gives none.
    const uint32_t blocksPerRow = m_dwWidth / 4;
    const uint32_t blockRows = m_dwHeight / 4;
    switch (m_iFormat) {
    case 1:
        decodeDxt1(m_pCompBytes, blocksPerRow, blockRows, out, m_dwWidth);
        break;
    case 3:
        decodeDxt3(m_pCompBytes, blocksPerRow, blockRows, out, m_dwWidth);
        break;
    case 5:
        decodeDxt5(m_pCompBytes, blocksPerRow, blockRows, out, m_dwWidth);
        break;
    default: // DXT2 and DXT4 decode nothing: the pixels stay transparent black
        break;
    }
}

// Writes the bare pixels, four bytes each and without a header, so a reader must know the width
// and height. Before allocation the file is created but stays empty.
void DdsImage::dumpDecompressed() const {
    FILE* file = sysFopen("decom.raw", "wb");
    if (!file) {
        logDebug("Couldn't open file\n");
        return;
    }
    if (m_pDecompPixels) {
        std::fwrite(m_pDecompPixels, 1, static_cast<size_t>(m_dwWidth) * m_dwHeight * 4, file);
    }
    std::fclose(file);
}
