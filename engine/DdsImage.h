#pragma once
// DDS files (from the game archive or a loose file): the top level of a DXT1 to DXT5 image, decoded
// in software into 32-bit pixels, red in the lowest byte (bytes red, green, blue, alpha).

#include <cstddef>
#include <cstdint>

struct DdsPixelFormat {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwFourCC;
    uint32_t dwRGBBitCount;
    uint32_t dwRBitMask;
    uint32_t dwGBitMask;
    uint32_t dwBBitMask;
    uint32_t dwABitMask;
};

// The file's 124-byte surface description.
struct DdsSurfaceDesc {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwHeight;
    uint32_t dwWidth;
    uint32_t dwLinearSize; // the pitch, or the top level's size with DDSD_LINEARSIZE
    uint32_t dwDepth;
    uint32_t dwMipMapCount;
    uint32_t dwReserved1[11];
    DdsPixelFormat ddpfPixelFormat;
    uint32_t dwCaps[4];
    uint32_t dwReserved2;
};

constexpr uint32_t DDS_MAGIC = 0x20534444; // "DDS "
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;

class DdsImage {
public:
    DdsImage() = default;
    virtual ~DdsImage();
    DdsImage(const DdsImage&) = delete;
    DdsImage& operator=(const DdsImage&) = delete;

    // From the game archive (fromArchive 1) or a loose file (0).
    bool Load(const char* path, int fromArchive);
    // Reads a DDS file held in memory; the same checks and log lines as Load.
    bool LoadFromMemory(const uint8_t* data, size_t size);
    void allocateDecompressed();
    void Decompress();
    void dumpDecompressed() const;

    const uint8_t* compressedBytes() const { return m_pCompBytes; }
    const uint8_t* decompressedBytes() const { return reinterpret_cast<const uint8_t*>(m_pDecompPixels); }
    const uint32_t* decompressedPixels() const { return m_pDecompPixels; }
    uint32_t compressedSize() const { return m_dwCompSize; }
    const char* formatName() const { return m_szFormat; }
    int formatCode() const { return m_iFormat; }
    const DdsSurfaceDesc& surfaceDesc() const { return m_ddsd; }
    bool hasMipmaps() const { return m_bMipmaps != 0; }
    uint32_t width() const { return m_dwWidth; }
    uint32_t height() const { return m_dwHeight; }

private:
    void describeFormat();
    bool readData(const uint8_t* data, size_t size);

    uint8_t* m_pCompBytes = nullptr;
    uint32_t* m_pDecompPixels = nullptr; // red in the lowest byte
    uint32_t m_dwCompSize = 0;
    uint32_t m_dwRowBytes = 0;
    char m_szFormat[256] = {};
    int m_iFormat = 0;
    DdsSurfaceDesc m_ddsd{};
    int m_bMipmaps = 0;
    uint32_t m_dwWidth = 0;
    uint32_t m_dwHeight = 0;
};

// Block decoders: blocksPerRow x blockRows blocks from src into 32-bit pixels of an image whose rows
// are imageWidth pixels long. The caller guarantees both buffers are large enough.
void decodeDxt1(const uint8_t* src, uint32_t blocksPerRow, uint32_t blockRows, uint32_t* out,
                uint32_t imageWidth);
void decodeDxt3(const uint8_t* src, uint32_t blocksPerRow, uint32_t blockRows, uint32_t* out,
                uint32_t imageWidth);
void decodeDxt5(const uint8_t* src, uint32_t blocksPerRow, uint32_t blockRows, uint32_t* out,
                uint32_t imageWidth);
