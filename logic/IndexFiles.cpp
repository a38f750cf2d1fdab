#include "logic/IndexFiles.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "platform/sys/NeverDestroyed.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct MeshIndex {
    bool loaded = false;
    std::vector<MeshRecord> records;
};

// Never destroyed: a frame looks up the mesh of a newcomer, also while an exit() runs the static
// destructors.
MeshIndex& meshIndex() {
    static NeverDestroyed<MeshIndex> index;
    return *index;
}

// The entry name of an index file: the "OrselDataDirectory" path, then the file name.
std::string indexFileName(const char* file) {
    std::string path;
    if (g_pDirectoryTable != nullptr) {
        g_pDirectoryTable->GetPath("OrselDataDirectory", path);
    }
    return path + file;
}

std::unique_ptr<CMemFile> openIndexFile(const std::string& name) {
    return std::unique_ptr<CMemFile>(OpenArchiveFile(name.c_str()));
}

// The record count of a count file; false when it is missing or shorter than its int32.
bool readRecordCount(const char* file, int32_t& count) {
    const std::string name = indexFileName(file);
    std::unique_ptr<CMemFile> counts = openIndexFile(name);
    if (!counts) {
        return false;
    }
    if (!counts->ReadInt32(count)) {
        logDebug("Index file \"%s\" is too short for its record count (%d bytes)\n", name.c_str(),
                 counts->GetSize());
        return false;
    }
    return true;
}

// Whether record n (1-based) of the given size lies wholly inside a file of fileSize bytes.
bool recordInside(int n, int size, int fileSize) {
    return static_cast<int64_t>(n) * size <= fileSize;
}

// The count and index files of one kind (textures or icons), read once while the archive stays open:
// the texture manager and the interface look records up one at a time, and each lookup inflated both
// entries again. Kept under the entry names they were read from, so that another directory table reads
// them afresh; the index is read the first time a number within the count needs it.
struct RecordFiles {
    RecordFiles(const char* count, const char* index) : countFile(count), indexFile(index) {}
    const char* countFile;
    const char* indexFile;
    bool loaded = false;
    std::string countName;
    bool hasCount = false;
    int32_t count = 0;
    bool indexRead = false;
    std::unique_ptr<CMemFile> index;
};

// Never destroyed: made during the client's start-up, after its exit guard (engine/FatalExit.h) was
// armed, they would be destroyed by an exit() then before the guard's orderly shut-down, which closes
// the game-logic archive and so forgets them.
RecordFiles& textureFiles() {
    static NeverDestroyed<RecordFiles> files("textureno.dat", "texture.idx");
    return *files;
}

RecordFiles& iconFiles() {
    static NeverDestroyed<RecordFiles> files("iconno.dat", "icon.idx");
    return *files;
}

void forgetRecordFiles(RecordFiles& files) {
    files.loaded = false;
    files.countName.clear();
    files.hasCount = false;
    files.count = 0;
    files.indexRead = false;
    files.index.reset();
}

RecordFiles& loadedRecordFiles(RecordFiles& files) {
    const std::string countName = indexFileName(files.countFile);
    if (files.loaded && files.countName == countName) {
        return files;
    }
    forgetRecordFiles(files);
    files.loaded = true;
    files.countName = countName;
    files.hasCount = readRecordCount(files.countFile, files.count);
    return files;
}

const CMemFile* indexOf(RecordFiles& files) {
    if (!files.indexRead) {
        files.indexRead = true;
        files.index = openIndexFile(indexFileName(files.indexFile));
    }
    return files.index.get();
}

int readRecord(int n, uint8_t* record, RecordFiles& kind, int size) {
    if (n <= 0) {
        return INDEX_BAD_NUMBER;
    }
    RecordFiles& files = loadedRecordFiles(kind);
    if (!files.hasCount) {
        return INDEX_NO_COUNT_FILE;
    }
    if (n - 1 >= files.count) {
        return INDEX_PAST_COUNT;
    }
    const CMemFile* index = indexOf(files);
    if (index == nullptr) {
        return INDEX_NO_INDEX_FILE;
    }
    if (!recordInside(n, size, index->GetSize())) {
        logDebug("Index file \"%s\": record %d lies outside its %d bytes\n",
                 indexFileName(files.indexFile).c_str(), n, index->GetSize());
        return INDEX_PAST_COUNT;
    }
    std::memcpy(record, index->GetData() + static_cast<int64_t>(n - 1) * size, static_cast<size_t>(size));
    record[size - 1] = 0;
    return INDEX_OK;
}

void loadMeshIndex(MeshIndex& index) {
    int32_t count = 0;
    if (!readRecordCount("meshno.dat", count)) {
        return;
    }
    index.loaded = true;
    const std::string name = indexFileName("mesh.idx");
    std::unique_ptr<CMemFile> records = openIndexFile(name);
    if (!records) {
        logDebug("Index file \"%s\" is missing, no mesh record is available\n", name.c_str());
        return;
    }
    const int inFile = records->GetSize() / MeshRecord::kSize;
    if (count > inFile) {
        logDebug("Index file \"%s\" holds %d whole records of the %d counted\n", name.c_str(), inFile, count);
        count = inFile;
    }
    index.records.resize(count > 0 ? static_cast<size_t>(count) : 0);
    for (MeshRecord& record : index.records) {
        records->Read(record.aBytes, MeshRecord::kSize);
    }
}

} // namespace

int32_t MeshRecord::Int32At(int offset) const {
    return offset >= 0 && offset + 4 <= kSize ? readLeI32(aBytes + offset) : 0;
}

int32_t MeshRecord::TextureNumber(int table, int variant) const {
    if (table < 0 || table >= 4 || variant < 0 || variant >= kTableSizes[table]) {
        return 0;
    }
    return Int32At(kTableOffsets[table] + 4 * variant);
}

const MeshRecord* GetMeshRecord(int n) {
    MeshIndex& index = meshIndex();
    if (!index.loaded) {
        loadMeshIndex(index);
    }
    if (n < 1 || n > static_cast<int>(index.records.size())) {
        return nullptr;
    }
    return &index.records[static_cast<size_t>(n - 1)];
}

void resetMeshIndex() {
    meshIndex().loaded = false;
    meshIndex().records.clear();
}

void forgetTextureAndIconIndexes() {
    forgetRecordFiles(textureFiles());
    forgetRecordFiles(iconFiles());
}

int ReadTextureRecord(int n, uint8_t* record) {
    return readRecord(n, record, textureFiles(), kTextureRecordSize);
}

std::string TexturesDirectory() {
    std::string path;
    if (g_pDirectoryTable != nullptr) {
        g_pDirectoryTable->GetPath("TexturesDirectory", path);
    }
    return path;
}

void BuildTextureFileName(int32_t n, const std::string& directory, char* name, size_t size) {
    if (name == nullptr || size == 0) {
        return;
    }
    name[0] = 0;
    if (n == 0) {
        return;
    }
    uint8_t record[kTextureRecordSize] = {};
    if (ReadTextureRecord(n, record) != INDEX_OK) {
        logDebug("Texture %d has no texture record; its file name stays empty\n", n);
        return;
    }
    const std::string full = directory + reinterpret_cast<const char*>(record + 4) + ".tga";
    if (full.size() >= size) {
        logDebug("Texture %d: the file name \"%s\" is longer than %zu characters and is cut\n", n,
                 full.c_str(), size - 1);
    }
    const size_t kept = std::min(full.size(), size - 1);
    std::memcpy(name, full.data(), kept);
    name[kept] = 0;
}

int ReadIconRecord(int n, uint8_t* record) {
    return readRecord(n, record, iconFiles(), kIconRecordSize);
}
