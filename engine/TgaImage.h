#pragma once
// Raw uncompressed true-colour TGA images (image type 2) kept in system memory: the pixel bytes as
// stored in the file, rows in file order.

#include <cstddef>
#include <cstdint>

struct TgaImage {
    uint8_t* pixels; // owned by whoever read the image; freed with delete[]
    int width;
    int height;
    int bytesPerPixel;
    int bitsPerPixel;
    char name[256];
};

// Both clear the record first and need a name. Only image type 2 is accepted; the pixels are the
// width x height x depth/8 bytes right after the 18-byte header. A negative size, or data too short
// for the pixels, is refused with a log line.
bool readTgaFile(const char* path, TgaImage* record);
bool readTgaFromMemory(const uint8_t* bytes, size_t size, const char* name, TgaImage* record);
