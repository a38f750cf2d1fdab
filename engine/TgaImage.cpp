/*
 * Turns TGA bytes into a TgaImage with its own copy of the pixels. readTgaFile loads the whole
 * file and hands it to readTgaFromMemory, with the path as the name. The fields are filled once
 * the copy exists, so a refused read leaves the record all zero.
 */
#include "engine/TgaImage.h"

#include "engine/Log.h"
#include "platform/d3dx/D3DXByteReader.h"
#include "platform/sys/SysPath.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kTrueColour = 2;

void copyName(TgaImage* record, const char* name) {
    // snprintf cuts a name longer than 255 characters and still ends it with a null.
    std::snprintf(record->name, sizeof(record->name), "%s", name);
}

} // namespace

bool readTgaFromMemory(const uint8_t* bytes, size_t size, const char* name, TgaImage* record) {
    std::memset(record, 0, sizeof(*record));
    if (!name || !bytes) {
        return false;
    }
    D3DXByteReader in(bytes, size);
    const uint8_t* header = in.bytes(kHeaderSize);
    if (!header || header[2] != kTrueColour) {
        return false;
    }
    // Sizes are little-endian 16-bit: bytes 0x40 0x01 give 0x0140, 320, while 0xFF 0xFF becomes -1
    // through the cast and is refused below.
    const int width = static_cast<int16_t>(header[12] | (header[13] << 8));
    const int height = static_cast<int16_t>(header[14] | (header[15] << 8));
    const int bits = header[16];
    if (width < 0 || height < 0) {
        logDebug("TGA %s has a negative size %d x %d\n", name, width, height);
        return false;
    }
    const size_t pixelBytes = static_cast<size_t>(width) * height * (bits / 8);
    const uint8_t* pixels = in.bytes(pixelBytes);
    if (!pixels) {
        logDebug("TGA %s holds %zu pixel bytes, %zu needed\n", name, size - kHeaderSize, pixelBytes);
        return false;
    }
    // An image of no pixels still gets one byte, so a successful read has non-null pixels to free.
    record->pixels = new (std::nothrow) uint8_t[pixelBytes == 0 ? 1 : pixelBytes];
    if (!record->pixels) {
        return false;
    }
    std::memcpy(record->pixels, pixels, pixelBytes);
    record->width = width;
    record->height = height;
    record->bytesPerPixel = bits / 8;
    record->bitsPerPixel = bits;
    copyName(record, name);
    return true;
}

bool readTgaFile(const char* path, TgaImage* record) {
    std::memset(record, 0, sizeof(*record));
    if (!path) {
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!sysReadFile(path, bytes)) {
        return false;
    }
    return readTgaFromMemory(bytes.data(), bytes.size(), path, record);
}
