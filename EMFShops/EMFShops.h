#pragma once
// The shops: pieces of geometry from the shops file that stand on the terrain map, each drawn from its
// cell's vertex buffer, some with a hologram (a projector and a spinning picture of the structure there)
// over them; and the spheres of the spheres file, sorted into the same grid of 150-unit cells.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

class CArchiveFile;
class CFrustum;
class CMemFile;
class NearShopList;

// The structure at a shop's position, as the game model's sector grid knows it (asked through the
// world's hologram lookup): the answers below, with the structure's hologram index on the first.
constexpr int kShopHologramFound = 0;
constexpr int kShopNoStructure = 1;
constexpr int kShopNoPlayer = 2;
using ShopHologramQuery = int (*)(const D3DXVECTOR3& shopPosition, int32_t& hologram);

// Reads a hologram mesh from an archive entry into a vertex buffer of the device (null on failure).
using HoloMeshReader = IDirect3DVertexBuffer8* (*)(CMemFile& file, D3DCOLOR color, int* triangleCount);

constexpr float kShopCellSize = 150.0f;
// The largest grid the client builds: 256 cells a side (38,400 units, far beyond any map the project
// writes). A map header giving more is held to it with a log line.
constexpr int kMaxShopGridSide = 256;
// Spheres above 40 units are copied into every cell of their square: the grid holds at most this many
// such copies in all (about 1.5 MB), so that a spheres file cannot make start-up build gigabytes.
constexpr int64_t kMaxLargeSphereEntries = int64_t{1} << 16;
constexpr uint32_t kShopChunkType = 0xA0000;
constexpr int kHoloPictures = 11;
constexpr uint32_t kHologramShown = 0x1234;
constexpr uint32_t kHologramHidden = 0x4321;
// Flag bit of a shop with a hologram.
constexpr uint8_t kShopHologramFlag = 4;

// Position, normal, diffuse colour and one coordinate pair: 36 bytes.
struct ShopVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kShopVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// One shop: where its parts lie in the chunk's data (the file's private copy in memory).
struct ShopRecord {
    uint8_t* header = nullptr;
    const uint8_t* faces = nullptr;
    const uint8_t* positions = nullptr;
    const uint8_t* texCoords = nullptr;
    const uint8_t* normals = nullptr;
    const uint8_t* colours = nullptr;
    int firstVertex = 0;
    int32_t faceCount = 0;
    int32_t positionCount = 0;
    int32_t texCoordCount = 0;
    int32_t normalCount = 0;
    int32_t colourCount = 0;

    D3DXVECTOR3 SphereCentre() const;
    float SphereRadius() const;
    D3DXVECTOR3 Position() const;
    bool HasHologram() const;
    int32_t HologramNumber() const;
    uint32_t Mark() const;
    void SetHologramNumber(int32_t number);
    void SetMark(uint32_t mark);
};

struct ShopSphere {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    int32_t id = 0;
    int32_t extra = 0;
    bool SameAs(const ShopSphere& other) const;
};
// What SameAs compares (centre, radius, identifier) as bits, -0 taken as 0.
using ShopSphereKey = std::array<uint32_t, 5>;
ShopSphereKey sphereKeyOf(const ShopSphere& sphere);

struct ShopCell {
    std::vector<int> shops; // indices into the shop list
    std::vector<ShopSphere> spheres;
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    int faceTotal = 0;
};

class CEMFShops {
public:
    static constexpr int kInitialGrowth = 2000;
    static constexpr int kCellGrowth = 64;

    CEMFShops() = default;
    ~CEMFShops();
    CEMFShops(const CEMFShops&) = delete;
    CEMFShops& operator=(const CEMFShops&) = delete;

    // Reads the shops file into memory (a private copy: drawing writes into it) and the shops into the
    // grid of the map size; false, logged, when it cannot be read or a shop is refused.
    bool LoadFile(const char* path, float mapSizeX, float mapSizeZ);
    // The same from the bytes of a file already in memory (taken over).
    bool LoadFile(CMemFile* file, float mapSizeX, float mapSizeZ);
    void CreateGrid(float mapSizeX, float mapSizeZ);
    bool ReadShops();
    bool CreateVertexBuffer(IDirect3DDevice8* device);
    void Compact();
    bool ReadSpheres(CMemFile& file);
    // The projector and hologram meshes and the twelve textures from the game archive.
    bool LoadHoloObjects(CArchiveFile* archive, HoloMeshReader projectorReader,
                         HoloMeshReader hologramReader);
    // The non-empty cells of the square around (x, z), row by row; their number.
    int CollectNear(float x, float z, float radius, NearShopList& cells);
    // Draws the listed cells' shops with the board texture, then the projectors and holograms of the shops
    // whose structure the query finds and whose sphere is in the frustum; without a query the marks stay.
    void RenderShops(const NearShopList& cells, const CFrustum& frustum, IDirect3DTexture8* boardTexture,
                     ShopHologramQuery query);
    void InitStateBlocks();
    void ReleaseStateBlocks();
    void Free();
    // The colour the shop boxes are drawn in besides their own: light 0's ambient and diffuse colours
    // added (white without light 0), so that they darken at night with the lit ground.
    static D3DCOLOR SceneLight(IDirect3DDevice8* device);

    ShopRecord* FindShopAt(float x, float y, float z);
    ShopSphere* FindSphereAt(float x, float y, float z);
    // The spheres of the cells of the square around (x, z), or of every cell.
    void CollectSpheres(float x, float z, float radius, std::vector<ShopSphere*>& out);
    void CollectAllSpheres(std::vector<ShopSphere*>& out);
    // The sphere within the radius of (x, z) nearest by horizontal distance, with its squared distance.
    ShopSphere* NearestSphere(float x, float z, float radius, float* squaredDistance);

    // Cell (column, row) or null outside the grid.
    ShopCell* CellAt(int column, int row);
    // The cell of a position, or -1 outside the grid.
    int CellIndexOf(float x, float z) const;

    std::vector<ShopRecord> shops;
    int growth = kInitialGrowth;
    CMemFile* file = nullptr;
    int columns = 0;
    int rows = 0;
    std::vector<ShopCell> cells;
    // Copies of spheres above 40 units in the cells (at most kMaxLargeSphereEntries).
    int64_t largeSphereEntries = 0;
    DWORD saveBlock = 0;
    DWORD shopBlock = 0;
    DWORD projectorBlock = 0;
    DWORD hologramBlock = 0;
    IDirect3DDevice8* device = nullptr;
    IDirect3DTexture8* holoTexture = nullptr;
    IDirect3DVertexBuffer8* projectorBuffer = nullptr;
    int projectorTriangles = 0;
    IDirect3DVertexBuffer8* hologramBuffer = nullptr;
    int hologramTriangles = 0;
    IDirect3DTexture8* holoPictures[kHoloPictures] = {};
    int holoPictureCount = 0;

private:
    bool AddShop(uint8_t* data, uint32_t size);
    // A sphere above 40 units (and within the map's size) into every cell of its clamped square; false
    // when its copies would go beyond what the grid holds.
    bool AddLargeSphere(const ShopSphere& sphere);
    // The keys of the sphere records the cells hold.
    std::set<ShopSphereKey> HeldSphereKeys() const;
    bool WriteCell(ShopCell& cell);
    void DrawShops(const NearShopList& cells, IDirect3DTexture8* boardTexture);
    void DrawProjectors(const NearShopList& cells, const CFrustum& frustum, const D3DXMATRIX& bob,
                        ShopHologramQuery query);
    void DrawHolograms(const NearShopList& cells, const D3DXMATRIX& spin);
    bool RecordBlock(DWORD& block, void (*states)(IDirect3DDevice8*));
    bool LoadHoloMesh(CArchiveFile* archive, const char* entry, HoloMeshReader reader,
                      IDirect3DVertexBuffer8*& buffer, int& triangles);
    bool LoadHoloTexture(CArchiveFile* archive, int entry, D3DFORMAT format, IDirect3DTexture8*& texture);
    void ReleaseHoloObjects();
};

// The hover angle of the holograms, in degrees: 0, 2, ..., 358, 0.
int shopHoverCounter();
void resetShopHoverCounter();

// A spheres file read from disk into one flat list; false when it cannot be read or is not one.
bool readSpheresFile(const char* path, std::vector<ShopSphere>& spheres);
