#pragma once
// Readers of the three small mesh formats of the effects: ASE (3D Studio ASCII export), ASC (3D Studio
// ASC text) and VTF (binary, loose or in the game archive). Each gives three vertices a triangle in the
// 24-byte vertex format of the primitives, or null. A file whose counts or indices do not fit what it
// holds is refused whole with a log line; a mesh has at most 65,536 triangles.

#include "engine/PtrList.h"
#include "fx/FxShapes.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdio>
#include <memory>
#include <vector>

class CMemFile;

constexpr int FX_MESH_MAX_TRIANGLES = 65536;
constexpr int FX_MESH_NAME_SIZE = 256;

// The texture name the last import reported: a VTF file's own texture, "bielizna.tga" for a VTF file
// without one, empty for ASE and ASC.
extern char g_szFxImportedTextureName[FX_MESH_NAME_SIZE];

using FxMeshVertices = std::unique_ptr<FxVertex[]>;

FxMeshVertices importMeshASE(const char* path, int* vertexCount, int* triangleCount);
FxMeshVertices importMeshASC(const char* path, int* vertexCount, int* triangleCount);
FxMeshVertices importMeshVTF(const char* path, int* vertexCount, int* triangleCount);
// An entry of the game archive.
FxMeshVertices importMeshVTFFromArchive(const char* entryName, int* vertexCount, int* triangleCount);
// ".asc", ".ase" or ".vtf" in the path (either case) chooses the reader; null for anything else.
FxMeshVertices importMeshByExtension(const char* path, int* vertexCount, int* triangleCount);

// The readers over open text and bytes; name is the file's name for the log lines.
FxMeshVertices readMeshASE(FILE* file, const char* name, int* vertexCount, int* triangleCount);
FxMeshVertices readMeshASC(FILE* file, const char* name, int* vertexCount, int* triangleCount);
// fromArchive chooses the log line of bytes that are no VTF mesh.
FxMeshVertices readMeshVTF(CMemFile& file, const char* name, bool fromArchive, int* vertexCount,
                           int* triangleCount);

// The points of an ASE shape, with a list over them (the fire's point path takes one).
struct FxSplinePoints {
    std::vector<D3DXVECTOR3> points;
    PtrList<D3DXVECTOR3> list;
};

std::unique_ptr<FxSplinePoints> importSpline(const char* path);
std::unique_ptr<FxSplinePoints> readSpline(FILE* file, const char* name);
