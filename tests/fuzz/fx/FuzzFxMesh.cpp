// The effect mesh readers on arbitrary input: the ASE and ASC readers on it as text, the VTF reader on
// it as bytes and the spline reader on it as text. Each reads within its input and gives a mesh whose
// counts agree with the vertices handed out, or nothing.

#include "engine/MemFile.h"
#include "fx/FxMeshImport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using TextReader = FxMeshVertices (*)(FILE*, const char*, int*, int*);

void readText(const std::vector<uint8_t>& bytes, TextReader reader) {
    FILE* file = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "r");
    if (file == nullptr) {
        return;
    }
    int vertices = 0;
    int triangles = 0;
    const FxMeshVertices mesh = reader(file, "fuzz", &vertices, &triangles);
    std::fclose(file);
    if (mesh != nullptr &&
        (triangles <= 0 || triangles > FX_MESH_MAX_TRIANGLES || vertices != 3 * triangles)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 16)) {
        return 0;
    }
    const std::vector<uint8_t> bytes(data, data + size);
    readText(bytes, readMeshASE);
    readText(bytes, readMeshASC);
    if (FILE* file = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "r")) {
        readSpline(file, "fuzz");
        std::fclose(file);
    }
    std::vector<uint8_t> copy = bytes;
    CMemFile memory;
    memory.Attach(copy.data(), static_cast<int>(copy.size()), false);
    int vertices = 0;
    int triangles = 0;
    const FxMeshVertices mesh = readMeshVTF(memory, "fuzz", true, &vertices, &triangles);
    if (mesh != nullptr && static_cast<size_t>(triangles) * 72 > size) {
        std::abort();
    }
    return 0;
}
