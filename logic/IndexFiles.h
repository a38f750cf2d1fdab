#pragma once
// The index files that turn mesh, texture and icon numbers into the records naming their files: a
// count file ("meshno.dat", "textureno.dat", "iconno.dat": one little-endian int32) and an index file
// ("mesh.idx", "texture.idx", "icon.idx": fixed-size records, record n at (n - 1) x size), all entries
// of the game-logic archive in the "OrselDataDirectory" directory.

#include <cstddef>
#include <cstdint>
#include <string>

// One 580-byte mesh record: the mesh path without extension at 0 (zero-terminated), four tables of
// texture numbers: 16 int32 at 388 and at 452, 8 at 516 and at 548.
struct MeshRecord {
    static constexpr int kSize = 580;
    static constexpr int kTableOffsets[4] = {388, 452, 516, 548};
    static constexpr int kTableSizes[4] = {16, 16, 8, 8};

    // Always zero-terminated inside the record's storage.
    const char* Name() const { return reinterpret_cast<const char*>(aBytes); }
    uint8_t ByteAt(int offset) const { return offset >= 0 && offset < kSize ? aBytes[offset] : 0; }
    // The int32 at a byte offset; 0 when it does not lie inside the record.
    int32_t Int32At(int offset) const;
    // Entry `variant` of texture table 0 to 3; 0 outside the table.
    int32_t TextureNumber(int table, int variant) const;

    uint8_t aBytes[kSize + 1] = {};
};

// Record n (1-based) of the mesh index, loaded on the first call and kept; null for n outside 1 to
// the count and when the index files are missing.
const MeshRecord* GetMeshRecord(int n);
// Forgets the loaded mesh index so that the next GetMeshRecord reads the files again.
void resetMeshIndex();

constexpr int kTextureRecordSize = 300;
constexpr int kIconRecordSize = 304;

// Result codes of the texture and icon readers.
constexpr int INDEX_OK = 0;
constexpr int INDEX_BAD_NUMBER = -1;    // n is 0 or negative
constexpr int INDEX_NO_INDEX_FILE = -2; // the index file is missing
constexpr int INDEX_PAST_COUNT = -3;    // n is above the count, or its record lies outside the file
constexpr int INDEX_NO_COUNT_FILE = -4; // the count file is missing or unreadable

// The texture and icon readers read their count and index files once and keep them until the game-logic
// archive closes (closeProfilesArchive calls this) or the directory table names another directory.
void forgetTextureAndIconIndexes();

// Copies texture record n into record (300 bytes): an int32 at 0 and the texture name at 4. The name
// is always zero-terminated (the record's last byte is 0). On failure the record is left as it was.
int ReadTextureRecord(int n, uint8_t* record);
// The "TexturesDirectory" path of the directory table (empty without a table).
std::string TexturesDirectory();
// The file name of texture number n into name (size bytes): the directory, the name field of the
// texture's record, then ".tga". Number 0 gives an empty name, and so does a number without a record
// (with a log line); a name longer than the buffer is cut to fit, with a log line.
void BuildTextureFileName(int32_t n, const std::string& directory, char* name, size_t size);
// The same for icon record n (304 bytes): an int32 at 0 and the icon file name at 4.
int ReadIconRecord(int n, uint8_t* record);
