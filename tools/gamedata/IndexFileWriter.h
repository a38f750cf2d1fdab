#pragma once
// Writes the index files of meshes, textures and icons: a count file (one int32) and an index file of
// fixed-size records, record n (1-based) at (n - 1) x the record size.

#include <cstdint>
#include <string>
#include <vector>

struct IndexFilePair {
    std::vector<uint8_t> count; // "meshno.dat", "textureno.dat", "iconno.dat"
    std::vector<uint8_t> index; // "mesh.idx", "texture.idx", "icon.idx"
};

struct MeshIndexEntry {
    std::string path;        // without ".msh"
    uint8_t headFlag = 0;    // byte 120: 2 marks a race head
    int32_t tables[48] = {}; // the four texture tables (16, 16, 8 and 8 numbers) from offset 388
};

// Records are numbered 1, 2, ... in the order given.
IndexFilePair meshIndexFiles(const std::vector<MeshIndexEntry>& entries);
// Texture (300-byte) and icon (304-byte) records: an int32 at 0 (the record's number) and the name at 4.
IndexFilePair textureIndexFiles(const std::vector<std::string>& names);
IndexFilePair iconIndexFiles(const std::vector<std::string>& names);
