/*
 * Loads shop records from a chunk file and sphere records from a second format, sorts both into a
 * grid of square map cells, and draws the shops near a point. A load fills the cells,
 * CreateVertexBuffer then turns the faces of each cell into one vertex buffer and records the
 * state blocks, and LoadHoloObjects supplies the meshes and pictures. Each frame CollectNear picks
 * cells and RenderShops draws boxes, projectors and holograms, in that order, because the
 * projector pass marks which holograms the last pass shows. Shop records point into the loaded
 * file's bytes, so the file stays in memory until Free.
 */
#include "EMFShops/EMFShops.h"

#include "emf_tools/EMFTools.h"
#include "engine/ArchiveFile.h"
#include "engine/ChunkFile.h"
#include "engine/D3DWrapper.h"
#include "engine/Frustum.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "engine/NearShopList.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Offsets in a shop chunk.
constexpr uint32_t kSphereCentre = 8;
constexpr uint32_t kSphereRadius = 20;
constexpr uint32_t kPosition = 24;
constexpr uint32_t kHologramNumber = 48;
constexpr uint32_t kMark = 52;
// Four 32-bit counts follow each other from here: faces at 56, positions at 60, texture
// coordinates at 64, normals at 68. Colours have no count; AddShop derives theirs from the chunk
// size.
constexpr uint32_t kCounts = 56;
constexpr uint32_t kFlags = 76;
constexpr uint32_t kFacesStart = 80;
// A face is twelve 16-bit indices, three per array, in the order positions, texture coordinates,
// colours, normals.
constexpr uint32_t kFaceBytes = 24;
// Spheres up to this radius go to the cell of their centre only.
constexpr float kSmallSphere = 40.0f;
constexpr char kSpheresMagic[8] = {'S', 'p', 'h', 'e', 'r', 'e', 's', '\0'};
constexpr size_t kSphereRecordBytes = 24;

// Animation angle in degrees. RenderShops moves it on by 2 per call and wraps it at 360, so it is
// shared by all CEMFShops objects and its speed follows the number of calls, not the time.
int g_HoverCounter = 0;

// The readers below copy with memcpy because a chunk gives no promise that a field is aligned for
// its type. They check no bounds: the caller must know that the offset lies inside the data.
float floatAt(const uint8_t* data, uint32_t offset) {
    float value = 0.0f;
    std::memcpy(&value, data + offset, sizeof(value));
    return value;
}

int32_t intAt(const uint8_t* data, uint32_t offset) {
    int32_t value = 0;
    std::memcpy(&value, data + offset, sizeof(value));
    return value;
}

int16_t indexAt(const uint8_t* face, int slot) {
    int16_t value = 0;
    std::memcpy(&value, face + 2 * slot, sizeof(value));
    return value;
}

D3DXVECTOR3 vectorAt(const uint8_t* data, uint32_t offset) {
    return {floatAt(data, offset), floatAt(data, offset + 4), floatAt(data, offset + 8)};
}

bool finite(const D3DXVECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every index of every face inside its array.
bool facesFit(const ShopRecord& shop) {
    // The order here must follow the index order in a face, colours before normals, although the
    // chunk stores the normals array before the colours. AddShop runs this check once, which is
    // what lets WriteCell use the indices without checking them again.
    const int32_t counts[4] = {shop.positionCount, shop.texCoordCount, shop.colourCount, shop.normalCount};
    for (int32_t f = 0; f < shop.faceCount; ++f) {
        const uint8_t* face = shop.faces + static_cast<size_t>(f) * kFaceBytes;
        for (int slot = 0; slot < 12; ++slot) {
            // Slot / 3 picks the array: slot 7 is the second colour index, so it is held against
            // counts[2]. The indices are signed, so a value above 32767 in the file arrives
            // negative and is refused.
            const int16_t index = indexAt(face, slot);
            if (index < 0 || index >= counts[slot / 3]) {
                return false;
            }
        }
    }
    return true;
}

void logFailed(HRESULT result) {
    if (FAILED(result)) {
        logDebug("HRESULT failed: %08Xh - %s\n", static_cast<unsigned>(result), DXGetErrorString8(result));
    }
}

// The states shared by the shop block and the save block.
void shopStates(IDirect3DDevice8* d) {
    // The save block is recorded from this same list, so the list also decides which states
    // RenderShops captures before drawing and puts back afterwards.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // The boxes are tested against the depth buffer but leave no depth of their own; together with
    // the depth bias below, this lets them lie on existing surfaces without flickering against
    // them.
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    d->SetRenderState(D3DRS_FOGENABLE, TRUE);
    d->SetRenderState(D3DRS_ZBIAS, 10);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // The colour is the vertex colour multiplied by the texture's alpha, not by its red, green and
    // blue. The same alpha also drives the blending through the alpha stage below.
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Stage 1 darkens the boxes with the scene's light, which the texture factor carries (SceneLight).
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    // Until DrawShops sets the real factor, white multiplies by one and leaves the colour of stage
    // 0 as it is.
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    for (DWORD stage = 0; stage < 2; ++stage) {
        d->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        d->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        // Applying the block unbinds both textures, so a pass has to set its textures after the
        // block and not before.
        d->SetTexture(stage, nullptr);
    }
    d->SetVertexShader(kShopVertexFvf);
}

void projectorStates(IDirect3DDevice8* d) {
    // Applied on top of the shop block, so this sets only what differs. Lighting, fog, the depth
    // test and the texture coordinate index of each stage carry over from shopStates.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ZBIAS, 0);
    // The opposite of the shop pass: here clockwise triangles are dropped, so the projector mesh
    // must be wound the other way round from the boxes.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Stage 1 multiplies by the alpha of its texture, read through the second coordinate set.
    // DrawProjectors binds the same texture to both stages, so one picture supplies both the
    // colour and this shading.
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    for (DWORD stage = 0; stage < 2; ++stage) {
        d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    }
    // Position 12, normal 12, colour 4 and two coordinate pairs 16 make 44 bytes, the stride
    // DrawProjectors passes. The two must change together.
    d->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2);
}

void hologramStates(IDirect3DDevice8* d) {
    // Follows the projector block, so it has to undo what that one set: blending comes back on,
    // stage 1 goes off, and addressing returns to clamp.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Texels with alpha 0 or 1 are dropped before they reach the depth buffer. Depth writing is on
    // in this pass, so without the test the clear parts of a picture would hide what is drawn
    // behind them later.
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAREF, 1);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_ZBIAS, 0);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Holograms turn about the vertical axis, so both sides of the mesh have to be drawn.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    for (DWORD stage = 0; stage < 2; ++stage) {
        d->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    }
    d->SetTexture(1, nullptr);
    d->SetVertexShader(kShopVertexFvf);
}

// One 24-byte record; the caller has checked that the whole record is there.
ShopSphere readSphereRecord(CMemFile& input) {
    // Reads in file order: four floats and two integers, 4 bytes each. The order of these calls is
    // the file format.
    ShopSphere sphere;
    input.ReadFloat32(sphere.x);
    input.ReadFloat32(sphere.y);
    input.ReadFloat32(sphere.z);
    input.ReadFloat32(sphere.radius);
    input.ReadInt32(sphere.id);
    input.ReadInt32(sphere.extra);
    return sphere;
}

// Cells along one side of a map of that size: ceil(size / 150), none for a size that is not a positive
// number, at most kMaxShopGridSide.
int gridSide(float size) {
    // Written as a negated comparison so that NaN also ends up here.
    if (!(size > 0.0f)) {
        return 0;
    }
    const float cells = std::ceil(size / kShopCellSize);
    // Compared as a float before the cast, so a huge or infinite size cannot overflow the int.
    // With the cap out of reach, a size of 900 gives 6 cells and 1000 gives 7, the last one only
    // partly covered by the map.
    if (cells > static_cast<float>(kMaxShopGridSide)) {
        logDebug(":: shop :: map size %.1f needs %.0f cells, the grid holds %d !\n",
                 static_cast<double>(size), static_cast<double>(cells), kMaxShopGridSide);
        return kMaxShopGridSide;
    }
    return static_cast<int>(cells);
}

uint32_t keyBits(float value) {
    uint32_t bits = 0;
    // Minus zero equals zero in a float comparison but has other bits. Folding it to plain zero
    // keeps the key in step with SameAs.
    value = value == 0.0f ? 0.0f : value;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The column or row of a coordinate, clamped into 0 .. count - 1 (count at least 1), also for a
// coordinate that is not a number (std::clamp let NaN through to a cast to int).
int clampedCell(float coordinate, int count) {
    return emfClampedCell(coordinate / kShopCellSize, count);
}

// The entry "util_textures\\holo_<number, two digits>_<label>_128x256_32", or -1.
int findHoloPicture(CArchiveFile* archive, int number) {
    char prefix[32];
    // Number 3 gives the prefix "util_textures\holo_03_". The label after it may be anything,
    // which is why the archive is searched entry by entry instead of by a full name.
    std::snprintf(prefix, sizeof(prefix), "util_textures\\holo_%02d_", number);
    const size_t prefixLength = std::strlen(prefix);
    constexpr char kSuffix[] = "_128x256_32";
    constexpr size_t kSuffixLength = sizeof(kSuffix) - 1;
    for (int i = 0; i < archive->GetCount(); ++i) {
        const ArchiveEntry* entry = archive->GetEntry(i);
        const size_t length = entry ? std::strlen(entry->szName) : 0;
        // The length test comes first because it keeps the suffix pointer inside the name and
        // rules out a null entry, whose length counts as 0. Being strict, it also demands a label
        // of at least one character. The first match wins.
        if (length > prefixLength + kSuffixLength &&
            sysCompareNoCaseN(entry->szName, prefix, prefixLength) == 0 &&
            sysCompareNoCase(entry->szName + length - kSuffixLength, kSuffix) == 0) {
            return i;
        }
    }
    return -1;
}

// The source line the state blocks report.
constexpr int kStateBlockLine = 534;

} // namespace

int shopHoverCounter() {
    return g_HoverCounter;
}

void resetShopHoverCounter() {
    g_HoverCounter = 0;
}

D3DXVECTOR3 ShopRecord::SphereCentre() const {
    return vectorAt(header, kSphereCentre);
}

float ShopRecord::SphereRadius() const {
    return floatAt(header, kSphereRadius);
}

D3DXVECTOR3 ShopRecord::Position() const {
    return vectorAt(header, kPosition);
}

bool ShopRecord::HasHologram() const {
    // Tests the single byte at offset 76, so the flag has to lie in the lowest 8 bits of the
    // field.
    return (header[kFlags] & kShopHologramFlag) != 0;
}

int32_t ShopRecord::HologramNumber() const {
    return intAt(header, kHologramNumber);
}

uint32_t ShopRecord::Mark() const {
    return static_cast<uint32_t>(intAt(header, kMark));
}

void ShopRecord::SetHologramNumber(int32_t number) {
    // Writes into the loaded chunk itself. The number and the mark are how DrawProjectors hands
    // its result for a shop to DrawHolograms; both change the file's bytes in memory, not the file
    // on disk.
    std::memcpy(header + kHologramNumber, &number, sizeof(number));
}

void ShopRecord::SetMark(uint32_t mark) {
    std::memcpy(header + kMark, &mark, sizeof(mark));
}

bool ShopSphere::SameAs(const ShopSphere& other) const {
    // The field extra takes no part, here or in sphereKeyOf, so two records that differ only there
    // count as the same sphere.
    return x == other.x && y == other.y && z == other.z && radius == other.radius && id == other.id;
}

ShopSphereKey sphereKeyOf(const ShopSphere& sphere) {
    return {keyBits(sphere.x), keyBits(sphere.y), keyBits(sphere.z), keyBits(sphere.radius),
            static_cast<uint32_t>(sphere.id)};
}

CEMFShops::~CEMFShops() {
    Free();
}

// Ownership of the memory file passes to the other overload through release(), which also deletes
// it when reading fails.
bool CEMFShops::LoadFile(const char* path, float mapSizeX, float mapSizeZ) {
    auto copy = std::make_unique<CMemFile>();
    if (!copy->LoadFile(path)) {
        logDebug("SHOPS: failed to open file with write permission !\n");
        return false;
    }
    return LoadFile(copy.release(), mapSizeX, mapSizeZ);
}

// Takes ownership of memory, which must come from new and must not be the file already held, since
// Free deletes that one first. After a failure the object is empty and memory is gone. Free also
// drops the vertex buffers, state blocks and hologram objects, so after a reload
// CreateVertexBuffer and LoadHoloObjects have to run again.
bool CEMFShops::LoadFile(CMemFile* memory, float mapSizeX, float mapSizeZ) {
    Free();
    file = memory;
    // The grid must exist before the shops are read, because AddShop files each shop under a cell
    // straight away.
    CreateGrid(mapSizeX, mapSizeZ);
    if (!ReadShops()) {
        Free();
        logDebug("SHOPS: failed to read shops from file !\n");
        return false;
    }
    return true;
}

// Relies on Free having run: that is where the vertex buffers of old cells are released, not here.
// Cells are stored row by row, and a side of 0 leaves no cells at all.
void CEMFShops::CreateGrid(float mapSizeX, float mapSizeZ) {
    columns = gridSide(mapSizeX);
    rows = gridSide(mapSizeZ);
    cells.assign(static_cast<size_t>(columns) * rows, ShopCell{});
    largeSphereEntries = 0;
}

// Returns row * columns + column, or -1 outside the grid. With 7 columns, x = 320 and z = 170 give
// column 2 and row 1, so index 9. The range is tested on the floats before the cast, and the
// negated form sends NaN to -1 as well.
int CEMFShops::CellIndexOf(float x, float z) const {
    const float column = x / kShopCellSize;
    const float row = z / kShopCellSize;
    // Truncation towards zero: anything above -1 is column or row 0.
    if (!(column > -1.0f && column < static_cast<float>(columns) && row > -1.0f &&
          row < static_cast<float>(rows))) {
        return -1;
    }
    return static_cast<int>(row) * columns + static_cast<int>(column);
}

ShopCell* CEMFShops::CellAt(int column, int row) {
    if (column < 0 || column >= columns || row < 0 || row >= rows) {
        return nullptr;
    }
    return &cells[static_cast<size_t>(row) * columns + column];
}

// One bad chunk fails the whole load: a wrong type, an empty chunk or a shop that AddShop refuses.
// A file with no bytes left after attaching is accepted and gives no shops.
bool CEMFShops::ReadShops() {
    CChunkFile chunks;
    if (!file || !chunks.Attach(file)) {
        return false;
    }
    uint32_t type = 0;
    uint32_t size = 0;
    while (file->GetRemaining() > 0) {
        uint8_t* data = chunks.ReadChunk(&type, &size);
        if (!data || type != kShopChunkType || size == 0 || !AddShop(data, size)) {
            return false;
        }
    }
    return true;
}

// Checks a chunk completely before keeping it, then stores pointers into data instead of copying.
// The bytes must therefore stay in place as long as the record does, which is longer than the
// chunk reader in ReadShops lives.
bool CEMFShops::AddShop(uint8_t* data, uint32_t size) {
    if (size < kFacesStart) {
        return false;
    }
    ShopRecord shop;
    shop.header = data;
    shop.faceCount = intAt(data, kCounts);
    shop.positionCount = intAt(data, kCounts + 4);
    shop.texCoordCount = intAt(data, kCounts + 8);
    shop.normalCount = intAt(data, kCounts + 12);
    if (shop.faceCount < 0 || shop.positionCount < 0 || shop.texCoordCount < 0 || shop.normalCount < 0) {
        return false;
    }
    // The arrays lie back to back, and 64-bit sums keep large counts from wrapping past the size
    // check. With 12 faces, 24 positions, 4 texture coordinates and 6 normals, positions start at
    // 80 + 288 = 368, texture coordinates at 656, normals at 688 and colours at 760.
    const uint64_t positionsAt = kFacesStart + static_cast<uint64_t>(shop.faceCount) * kFaceBytes;
    const uint64_t texCoordsAt = positionsAt + static_cast<uint64_t>(shop.positionCount) * 12;
    const uint64_t normalsAt = texCoordsAt + static_cast<uint64_t>(shop.texCoordCount) * 8;
    const uint64_t coloursAt = normalsAt + static_cast<uint64_t>(shop.normalCount) * 12;
    if (coloursAt > size) {
        return false;
    }
    shop.faces = data + kFacesStart;
    shop.positions = data + positionsAt;
    shop.texCoords = data + texCoordsAt;
    shop.normals = data + normalsAt;
    shop.colours = data + coloursAt;
    // Whatever remains is colours of 4 bytes: in the example above a chunk of 856 bytes leaves 96,
    // so 24 colours. One to three odd bytes at the end are ignored.
    shop.colourCount = static_cast<int32_t>((size - coloursAt) / 4);
    if (!finite(shop.SphereCentre()) || !std::isfinite(shop.SphereRadius()) || !finite(shop.Position()) ||
        !facesFit(shop)) {
        return false;
    }
    const D3DXVECTOR3 at = shop.Position();
    const int cell = CellIndexOf(at.x, at.z);
    if (cell < 0) {
        logDebug(":: shop :: error - invalid shop entry position - outside map !\n");
        return false;
    }
    // Grows by a step that doubles each time: with a first step g the requested capacities are g,
    // 3g, 7g. Free sets the step back.
    if (shops.size() == shops.capacity()) {
        shops.reserve(shops.capacity() + static_cast<size_t>(growth));
        growth *= 2;
    }
    shops.push_back(shop);
    ShopCell& target = cells[static_cast<size_t>(cell)];
    if (target.shops.size() == target.shops.capacity()) {
        target.shops.reserve(std::max<size_t>(kCellGrowth, target.shops.capacity() * 2));
    }
    // Cells keep indices and not pointers, because shops moves its records whenever it grows.
    target.shops.push_back(static_cast<int>(shops.size() - 1));
    // WriteCell sizes the vertex buffer from this total, so it must stay the sum of the face
    // counts of the shops listed in the cell.
    target.faceTotal += shop.faceCount;
    return true;
}

// Puts the faces of all shops of a cell into one buffer, unindexed, three vertices per face. If
// the lock fails the buffer stays with the cell, and Free releases it.
bool CEMFShops::WriteCell(ShopCell& cell) {
    const UINT bytes = static_cast<UINT>(cell.faceTotal) * 3 * sizeof(ShopVertex);
    if (FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kShopVertexFvf, D3DPOOL_MANAGED,
                                          &cell.vertexBuffer))) {
        cell.vertexBuffer = nullptr;
        logDebug("SHOPS: Failed to create vertex buffer !\n");
        return false;
    }
    BYTE* locked = nullptr;
    if (FAILED(cell.vertexBuffer->Lock(0, bytes, &locked, 0))) {
        logDebug("SHOPS: Failed to lock vertex buffer !\n");
        return false;
    }
    auto* out = reinterpret_cast<ShopVertex*>(locked);
    int written = 0;
    for (int index : cell.shops) {
        ShopRecord& shop = shops[static_cast<size_t>(index)];
        // Counted in vertices, as DrawPrimitive expects. If the first shop has 12 faces and the
        // second 10, the second starts at vertex 36 and the buffer holds 66.
        shop.firstVertex = written;
        for (int32_t f = 0; f < shop.faceCount; ++f) {
            const uint8_t* face = shop.faces + static_cast<size_t>(f) * kFaceBytes;
            // Corners a, c, b.
            for (int corner : {0, 2, 1}) {
                // Corner selects one slot out of each group of three: corner 2 reads slots 2
                // (position), 5 (texture coordinate), 8 (colour) and 11 (normal). Swapping b and c
                // reverses the winding, and shopStates drops counter-clockwise triangles, so this
                // order decides which side of a box is seen.
                const D3DXVECTOR3 p = vectorAt(shop.positions, 12u * indexAt(face, corner));
                const D3DXVECTOR3 n = vectorAt(shop.normals, 12u * indexAt(face, 9 + corner));
                const uint32_t t = 8u * static_cast<uint32_t>(indexAt(face, 3 + corner));
                const uint32_t colour =
                    static_cast<uint32_t>(intAt(shop.colours, 4u * indexAt(face, 6 + corner)));
                out[written++] = {p.x,
                                  p.y,
                                  p.z,
                                  n.x,
                                  n.y,
                                  n.z,
                                  colour | 0xFF000000,
                                  floatAt(shop.texCoords, t),
                                  floatAt(shop.texCoords, t + 4)};
            }
        }
    }
    cell.vertexBuffer->Unlock();
    return true;
}

// Needs the shops loaded first. The device pointer is kept without adding a reference, so the
// device has to outlive the Free call that releases the state blocks. On failure the cells already
// written keep their buffers, and no state blocks are made.
bool CEMFShops::CreateVertexBuffer(IDirect3DDevice8* target) {
    device = target;
    if (!device) {
        return false;
    }
    for (ShopCell& cell : cells) {
        // A cell without faces gets no buffer, as there is nothing to put in it; DrawShops skips
        // such cells.
        if (cell.faceTotal > 0 && !WriteCell(cell)) {
            return false;
        }
    }
    InitStateBlocks();
    return true;
}

// Gives back the spare capacity left by growth. This can move the spheres, so ShopSphere pointers
// handed out earlier must not be used afterwards.
void CEMFShops::Compact() {
    for (ShopCell& cell : cells) {
        cell.shops.shrink_to_fit();
        cell.spheres.shrink_to_fit();
    }
}

// Copies the sphere into each cell that its bounding square touches, so a lookup in any of them
// finds it. Centre x = 300, z = 300 with radius 100 spans columns 1 to 2 and rows 1 to 2, so 4
// copies. Clamping puts a sphere that lies beyond the map edge into the edge cells. The grid must
// have at least one cell.
bool CEMFShops::AddLargeSphere(const ShopSphere& sphere) {
    const int c0 = clampedCell(sphere.x - sphere.radius, columns);
    const int c1 = clampedCell(sphere.x + sphere.radius, columns);
    const int r0 = clampedCell(sphere.z - sphere.radius, rows);
    const int r1 = clampedCell(sphere.z + sphere.radius, rows);
    const int64_t copies = int64_t{c1 - c0 + 1} * (r1 - r0 + 1);
    // Tested before the first copy is made, so a sphere is stored in all its cells or in none.
    if (largeSphereEntries + copies > kMaxLargeSphereEntries) {
        return false;
    }
    largeSphereEntries += copies;
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            if (ShopCell* cell = CellAt(column, row)) {
                cell->spheres.push_back(sphere);
            }
        }
    }
    return true;
}

// The set folds the copies of a large sphere into one key. Starting ReadSpheres from it lets
// several sphere files be read into the same grid without doubling records they share.
std::set<ShopSphereKey> CEMFShops::HeldSphereKeys() const {
    std::set<ShopSphereKey> keys;
    for (const ShopCell& cell : cells) {
        for (const ShopSphere& sphere : cell.spheres) {
            keys.insert(sphereKeyOf(sphere));
        }
    }
    return keys;
}

// A record equal to one the grid holds or one read before (same centre, radius and identifier) is
// skipped: it would go to the same cells, and a cell holds such a record once. The keys live only while
// the file is read. Large spheres the grid cannot take are counted and make one line.
bool CEMFShops::ReadSpheres(CMemFile& input) {
    // Adds to the spheres already held. When a bad record stops the reading, the result is false
    // but the records before it stay in the grid.
    char magic[8] = {};
    if (input.Read(magic, 8) != 8 || std::memcmp(magic, kSpheresMagic, 8) != 0) {
        return false;
    }
    // Without cells the clamped lookups have no valid index, so the grid must have been created by
    // a load first.
    if (cells.empty()) {
        return false;
    }
    std::set<ShopSphereKey> keys = HeldSphereKeys();
    int largerThanMap = 0;
    int beyondGrid = 0;
    bool read = true;
    while (read && input.GetRemaining() >= static_cast<int>(kSphereRecordBytes)) {
        const ShopSphere sphere = readSphereRecord(input);
        if (!std::isfinite(sphere.x) || !std::isfinite(sphere.y) || !std::isfinite(sphere.z) ||
            !std::isfinite(sphere.radius)) {
            logDebug(":: sphere :: error - sphere entry is not a number !\n");
            read = false;
        } else if (sphere.radius <= kSmallSphere) {
            // A small sphere must have its centre on the grid, otherwise reading stops with
            // failure. A large one is clamped to the edge cells instead, since part of it may
            // still reach the map.
            const int cell = CellIndexOf(sphere.x, sphere.z);
            read = cell >= 0;
            if (read && keys.insert(sphereKeyOf(sphere)).second) {
                cells[static_cast<size_t>(cell)].spheres.push_back(sphere);
            }
        } else if (keys.insert(sphereKeyOf(sphere)).second) {
            // The limit is the length of both sides together: a grid of 7 by 5 cells refuses radii
            // above 150 * 12 = 1800. The key is already stored at this point, so a repeat of a
            // refused sphere is not counted twice.
            if (sphere.radius > kShopCellSize * static_cast<float>(columns + rows)) {
                ++largerThanMap;
            } else if (!AddLargeSphere(sphere)) {
                ++beyondGrid;
            }
        }
    }
    if (largerThanMap + beyondGrid > 0) {
        logDebug(
            ":: sphere :: %d spheres ignored - %d larger than the map, %d beyond the %lld copies the grid "
            "holds !\n",
            largerThanMap + beyondGrid, largerThanMap, beyondGrid,
            static_cast<long long>(kMaxLargeSphereEntries));
    }
    if (read && input.GetRemaining() > 0) {
        logDebug(":: sphere :: %d bytes after the last whole sphere ignored !\n", input.GetRemaining());
    }
    return read;
}

// Stops at the first object that fails and keeps those already loaded; ReleaseHoloObjects frees
// them later.
bool CEMFShops::LoadHoloObjects(CArchiveFile* archive, HoloMeshReader projectorReader,
                                HoloMeshReader hologramReader) {
    if (!archive || !archive->IsOpen()) {
        logDebug("ERROR: Archive was not opened. Loading holo objects failed !\n");
        return false;
    }
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // Takes the first format the device supports, in this order of preference. If it supports
    // none, the unknown format leaves the choice to D3DX.
    for (D3DFORMAT candidate : {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}) {
        if (g_D3DWrapper.checkTextureFormat(candidate)) {
            format = candidate;
            break;
        }
    }
    logDebug("::info:: loading ufo ... ");
    if (!LoadHoloMesh(archive, "util_textures\\holo_projector", projectorReader, projectorBuffer,
                      projectorTriangles)) {
        return false;
    }
    logDebug("::info:: loading rotator ... ");
    if (!LoadHoloMesh(archive, "util_textures\\holo_ufo", hologramReader, hologramBuffer,
                      hologramTriangles)) {
        return false;
    }
    logDebug("::info:: creating ufo texture ... ");
    if (!LoadHoloTexture(archive, archive->Find("util_textures\\holo_texture"), format, holoTexture)) {
        return false;
    }
    for (int n = 1; n <= kHoloPictures; ++n) {
        const int entry = findHoloPicture(archive, n);
        logDebug("::info:: loading holo texture %s ... ", entry >= 0 ? archive->GetEntry(entry)->szName : "");
        // A picture that was not found has entry -1, which LoadHoloTexture reports as missing.
        // Picture 1 goes into slot 0, so a hologram number of 0 shows the "holo_01" entry.
        if (!LoadHoloTexture(archive, entry, format, holoPictures[n - 1])) {
            return false;
        }
        holoPictureCount = n;
    }
    logDebug("::info:: shops rendering data initialized succesfully !\n");
    return true;
}

bool CEMFShops::LoadHoloMesh(CArchiveFile* archive, const char* entry, HoloMeshReader reader,
                             IDirect3DVertexBuffer8*& buffer, int& triangles) {
    std::unique_ptr<CMemFile> data(archive->LoadNewMemFile(entry));
    if (!data) {
        logDebug("not found in archive.dat\n");
        return false;
    }
    // The reader builds the buffer and fills in the triangle count. The archive data is freed on
    // return, so nothing may keep a pointer into it. A null reader counts as failure.
    buffer = reader ? reader(*data, 0xFFFFFFFF, &triangles) : nullptr;
    if (!buffer) {
        logDebug("vertex buffer could not be created\n");
        return false;
    }
    logDebug("okay !\n");
    return true;
}

bool CEMFShops::LoadHoloTexture(CArchiveFile* archive, int entry, D3DFORMAT format,
                                IDirect3DTexture8*& texture) {
    std::unique_ptr<CMemFile> data(entry >= 0 ? archive->LoadNewMemFileAt(entry) : nullptr);
    if (!data) {
        logDebug("not found in archive.dat\n");
        return false;
    }
    const DWORD filter = D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR;
    // Falls back to the wrapper's device, so textures can be loaded before CreateVertexBuffer has
    // set the member.
    IDirect3DDevice8* d = device ? device : g_D3DWrapper.m_pDevice;
    // The default sizes come from the picture, and 0 mip levels asks for the full chain, which the
    // linear mip filter of the projector and hologram blocks uses.
    if (!d || FAILED(D3DXCreateTextureFromFileInMemoryEx(
                  d, data->GetData(), static_cast<UINT>(data->GetSize()), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0,
                  format, D3DPOOL_MANAGED, filter, filter, 0, nullptr, nullptr, &texture))) {
        texture = nullptr;
        logDebug("failed to create\n");
        return false;
    }
    logDebug("okay !\n");
    return true;
}

// Collects whole cells, not single shops, from the square around the point, so shops farther away
// than radius can be included. The list holds raw cell pointers and is void after Free or a new
// load. Returns the number of cells handed to the list.
int CEMFShops::CollectNear(float x, float z, float radius, NearShopList& out) {
    if (cells.empty()) {
        return 0;
    }
    const int c0 = clampedCell(x - radius, columns);
    const int c1 = clampedCell(x + radius, columns);
    const int r0 = clampedCell(z - radius, rows);
    const int r1 = clampedCell(z + radius, rows);
    int count = 0;
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            ShopCell* cell = CellAt(column, row);
            if (cell != nullptr && !cell->shops.empty()) {
                out.add(cell);
                ++count;
            }
        }
    }
    return count;
}

// Each channel of the sum at most full.
D3DCOLOR CEMFShops::SceneLight(IDirect3DDevice8* device) {
    // Lighting is switched off in the shop pass, so light 0 reaches the boxes only through this
    // colour. If the light cannot be read or is off, the result is white, which changes nothing.
    D3DLIGHT8 light{};
    BOOL enabled = FALSE;
    if (!device || FAILED(device->GetLight(0, &light)) || FAILED(device->GetLightEnable(0, &enabled)) ||
        !enabled) {
        return 0xFFFFFFFF;
    }
    const auto channel = [](float ambient, float diffuse) {
        // Ambient 0.4 and diffuse 0.4 give 0.8, so 204 or CC. Ambient 0.7 and diffuse 0.6 stop at
        // 1.0, so 255; without the limit the value would spill into the neighbouring channel when
        // shifted.
        const float sum = std::clamp(ambient + diffuse, 0.0f, 1.0f);
        return static_cast<D3DCOLOR>(std::lround(sum * 255.0f));
    };
    return 0xFF000000 | channel(light.Ambient.r, light.Diffuse.r) << 16 |
           channel(light.Ambient.g, light.Diffuse.g) << 8 | channel(light.Ambient.b, light.Diffuse.b);
}

void CEMFShops::DrawShops(const NearShopList& near, IDirect3DTexture8* boardTexture) {
    // Must come after the shop block is applied, because that block sets the factor back to white
    // and clears the textures.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, SceneLight(device));
    device->SetTexture(0, boardTexture);
    for (int i = 0; i < near.count(); ++i) {
        const auto* cell = static_cast<const ShopCell*>(near.at(i));
        if (!cell->vertexBuffer) {
            continue;
        }
        logFailed(device->SetStreamSource(0, cell->vertexBuffer, sizeof(ShopVertex)));
        // The shops of a cell share one stream and differ only in their start vertex, so the
        // buffer is bound once per cell.
        for (int index : cell->shops) {
            const ShopRecord& shop = shops[static_cast<size_t>(index)];
            if (shop.faceCount >= 1) {
                logFailed(device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(shop.firstVertex),
                                                static_cast<UINT>(shop.faceCount)));
            }
        }
    }
}

// Besides drawing, this decides for each shop whether DrawHolograms will show it and with which
// number, so it has to run first in the frame. The query is asked by the shop's position, while
// the drawing uses the centre of its sphere.
void CEMFShops::DrawProjectors(const NearShopList& near, const CFrustum& frustum, const D3DXMATRIX& bob,
                               ShopHologramQuery query) {
    logFailed(device->ApplyStateBlock(projectorBlock));
    logFailed(device->SetStreamSource(0, projectorBuffer, 44));
    device->SetTexture(0, holoTexture);
    device->SetTexture(1, holoTexture);
    for (int i = 0; i < near.count(); ++i) {
        const auto* cell = static_cast<const ShopCell*>(near.at(i));
        for (int index : cell->shops) {
            ShopRecord& shop = shops[static_cast<size_t>(index)];
            if (!shop.HasHologram()) {
                continue;
            }
            int32_t hologram = 0;
            const int answer = query ? query(shop.Position(), hologram) : kShopNoPlayer;
            // The mark and the number stay as they were, so DrawHolograms goes by the values from
            // an earlier frame or from the file. A null query takes this path for all shops.
            if (answer == kShopNoPlayer) {
                continue;
            }
            const D3DXVECTOR3 centre = shop.SphereCentre();
            if (answer != kShopHologramFound ||
                frustum.SphereDistanceVec(centre, shop.SphereRadius()) == 0.0f) {
                shop.SetMark(kHologramHidden);
                continue;
            }
            shop.SetMark(kHologramShown);
            shop.SetHologramNumber(hologram);
            D3DXMATRIX place;
            D3DXMatrixTranslation(&place, centre.x, centre.y, centre.z);
            const D3DXMATRIX world = place * bob;
            device->SetTransform(D3DTS_WORLD, &world);
            // Checked only after the mark is set, so holograms can still appear when the projector
            // mesh is missing.
            if (projectorBuffer && projectorTriangles > 0) {
                logFailed(
                    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(projectorTriangles)));
            }
        }
    }
}

void CEMFShops::DrawHolograms(const NearShopList& near, const D3DXMATRIX& spin) {
    logFailed(device->ApplyStateBlock(hologramBlock));
    logFailed(device->SetStreamSource(0, hologramBuffer, sizeof(ShopVertex)));
    for (int i = 0; i < near.count(); ++i) {
        const auto* cell = static_cast<const ShopCell*>(near.at(i));
        for (int index : cell->shops) {
            const ShopRecord& shop = shops[static_cast<size_t>(index)];
            if (!shop.HasHologram() || shop.Mark() != kHologramShown) {
                continue;
            }
            // The non-negative remainder: a negative number never picks a picture before the array.
            const int picture = ((shop.HologramNumber() % kHoloPictures) + kHoloPictures) % kHoloPictures;
            // Set for each shop, as neighbouring shops can show different pictures from the same
            // mesh.
            device->SetTexture(0, holoPictures[picture]);
            const D3DXVECTOR3 centre = shop.SphereCentre();
            D3DXMATRIX place;
            D3DXMatrixTranslation(&place, centre.x, centre.y, centre.z);
            // Row vectors apply the left matrix first: the mesh turns about its own axis at the
            // origin and is then moved to the shop. In the other order it would circle the world
            // origin.
            const D3DXMATRIX world = spin * place;
            device->SetTransform(D3DTS_WORLD, &world);
            if (hologramBuffer && hologramTriangles > 0) {
                logFailed(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(hologramTriangles)));
            }
        }
    }
}

// Captures the caller's states, runs the three passes and restores the states at the end. A failed
// capture or block is logged and drawing goes on. The cells in near must come from this object,
// since their indices refer to its shops.
void CEMFShops::RenderShops(const NearShopList& near, const CFrustum& frustum,
                            IDirect3DTexture8* boardTexture, ShopHologramQuery query) {
    if (!device) {
        return;
    }
    if (HRESULT result = device->CaptureStateBlock(saveBlock); FAILED(result)) {
        logDebug("CEMFShops::RenderShops%s\n", DXGetErrorString8(result));
    }
    if (HRESULT result = device->ApplyStateBlock(shopBlock); FAILED(result)) {
        logDebug("CEMFShops::RenderShops::ApplyStateBlock(%d) %s\n", static_cast<int>(shopBlock),
                 DXGetErrorString8(result));
    }
    // Degrees to radians. At 90 degrees s is 0.1, so the offset below is (0.1, 0.1, 0.9); at 0 it
    // is (0, 0, 1).
    const float a = static_cast<float>(g_HoverCounter) * 0.017453292f;
    const float s = 0.1f * std::sin(a);
    // Advanced after the angle is taken, so from 0 the angles run 0, 2, up to 358 and a full turn
    // takes 180 calls.
    g_HoverCounter += 2;
    if (g_HoverCounter >= 360) {
        g_HoverCounter = 0;
    }
    D3DXMATRIX bob;
    D3DXMatrixTranslation(&bob, s, s, 1.0f - s);
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, a);
    const D3DXMATRIX spin = turn * bob;
    DrawShops(near, boardTexture);
    DrawProjectors(near, frustum, bob, query);
    DrawHolograms(near, spin);
    logFailed(device->ApplyStateBlock(saveBlock));
}

// Between BeginStateBlock and EndStateBlock the device records the calls instead of applying them,
// so building a block does not disturb the current states. A block value of 0 stands for no block.
bool CEMFShops::RecordBlock(DWORD& block, void (*states)(IDirect3DDevice8*)) {
    if (FAILED(device->BeginStateBlock())) {
        logDebug("Failed to begin state block recording !\n");
        return false;
    }
    states(device);
    if (FAILED(device->EndStateBlock(&block))) {
        block = 0;
        logDebug("Failed to create state block in file %s at line %d !\n", "EMFShops", kStateBlockLine);
        return false;
    }
    return true;
}

void CEMFShops::InitStateBlocks() {
    if (!device) {
        return;
    }
    // Frees the blocks of an earlier call, so that recording again does not lose their handles.
    ReleaseStateBlocks();
    DWORD passes = 0;
    if (FAILED(device->ValidateDevice(&passes))) {
        logDebug("Failed to validate device during state block initialization !\n\n");
    }
    // The values recorded here do not matter, only which states are listed: CaptureStateBlock
    // replaces the values with the device's current ones in each frame.
    RecordBlock(saveBlock, shopStates);
    RecordBlock(shopBlock, shopStates);
    RecordBlock(projectorBlock, projectorStates);
    RecordBlock(hologramBlock, hologramStates);
}

void CEMFShops::ReleaseStateBlocks() {
    for (DWORD* block : {&saveBlock, &shopBlock, &projectorBlock, &hologramBlock}) {
        if (*block && device) {
            device->DeleteStateBlock(*block);
        }
        *block = 0;
    }
}

// Sets each pointer to null after releasing it, so a second call does nothing.
void CEMFShops::ReleaseHoloObjects() {
    for (IDirect3DTexture8*& picture : holoPictures) {
        if (picture) {
            picture->Release();
            picture = nullptr;
        }
    }
    holoPictureCount = 0;
    if (holoTexture) {
        holoTexture->Release();
        holoTexture = nullptr;
    }
    for (IDirect3DVertexBuffer8** buffer : {&projectorBuffer, &hologramBuffer}) {
        if (*buffer) {
            (*buffer)->Release();
            *buffer = nullptr;
        }
    }
    projectorTriangles = 0;
    hologramTriangles = 0;
}

// Returns the object to its empty state but keeps the device pointer. The records and the file go
// together, because the records point into the file's bytes. Cell, shop and sphere pointers handed
// out before are void afterwards.
void CEMFShops::Free() {
    ReleaseHoloObjects();
    ReleaseStateBlocks();
    for (ShopCell& cell : cells) {
        if (cell.vertexBuffer) {
            cell.vertexBuffer->Release();
        }
    }
    cells.clear();
    largeSphereEntries = 0;
    shops.clear();
    shops.shrink_to_fit();
    growth = kInitialGrowth;
    columns = 0;
    rows = 0;
    delete file;
    file = nullptr;
}

// Compares the coordinates exactly, so the caller has to pass the very values stored in the
// record; a rounded position finds nothing. The first match in the cell is returned, and the
// pointer holds until shops changes.
ShopRecord* CEMFShops::FindShopAt(float x, float y, float z) {
    const int cell = CellIndexOf(x, z);
    if (cell < 0) {
        return nullptr;
    }
    for (int index : cells[static_cast<size_t>(cell)].shops) {
        ShopRecord& shop = shops[static_cast<size_t>(index)];
        const D3DXVECTOR3 at = shop.Position();
        if (at.x == x && at.y == y && at.z == z) {
            return &shop;
        }
    }
    return nullptr;
}

// Looks only in the cell of the given point. For a large sphere this yields the copy kept in that
// cell, so a change made through the pointer does not reach the copies in other cells.
ShopSphere* CEMFShops::FindSphereAt(float x, float y, float z) {
    const int cell = CellIndexOf(x, z);
    if (cell < 0) {
        return nullptr;
    }
    for (ShopSphere& sphere : cells[static_cast<size_t>(cell)].spheres) {
        if (sphere.x == x && sphere.y == y && sphere.z == z) {
            return &sphere;
        }
    }
    return nullptr;
}

// Appends to out without clearing it and tests cells only, so the caller must check distances. A
// large sphere appears once for each visited cell that holds a copy. A small one is filed under
// its centre, so one that merely reaches in from a cell outside the range is not returned.
void CEMFShops::CollectSpheres(float x, float z, float radius, std::vector<ShopSphere*>& out) {
    if (cells.empty()) {
        return;
    }
    for (int row = clampedCell(z - radius, rows); row <= clampedCell(z + radius, rows); ++row) {
        for (int column = clampedCell(x - radius, columns); column <= clampedCell(x + radius, columns);
             ++column) {
            ShopCell* cell = CellAt(column, row);
            if (cell == nullptr) {
                continue;
            }
            for (ShopSphere& sphere : cell->spheres) {
                out.push_back(&sphere);
            }
        }
    }
}

// Large spheres appear once per cell they were copied into, so the number of entries can exceed
// the number of spheres.
void CEMFShops::CollectAllSpheres(std::vector<ShopSphere*>& out) {
    for (ShopCell& cell : cells) {
        for (ShopSphere& sphere : cell.spheres) {
            out.push_back(&sphere);
        }
    }
}

// Measures to the centre on the ground plane, without height and without the sphere's own radius.
// When nothing is in range it returns null and leaves squaredDistance untouched.
ShopSphere* CEMFShops::NearestSphere(float x, float z, float radius, float* squaredDistance) {
    std::vector<ShopSphere*> near;
    CollectSpheres(x, z, radius, near);
    ShopSphere* best = nullptr;
    float bestDistance = radius * radius;
    for (ShopSphere* sphere : near) {
        const float dx = sphere->x - x;
        const float dz = sphere->z - z;
        const float d = dx * dx + dz * dz;
        // Centres exactly on the limit count: with radius 50, offsets of 30 and 40 give 2500,
        // equal to the starting limit. On a tie the later sphere wins.
        if (d <= bestDistance) {
            best = sphere;
            bestDistance = d;
        }
    }
    if (best && squaredDistance) {
        *squaredDistance = bestDistance;
    }
    return best;
}

// Returns the records as they stand in the file, without the checks for finite numbers, repeats
// and map bounds that ReadSpheres makes. The vector keeps its old content if the file cannot be
// read or its first 8 bytes do not match; a partial record at the end is dropped.
bool readSpheresFile(const char* path, std::vector<ShopSphere>& spheres) {
    CMemFile input;
    char magic[8] = {};
    if (!input.LoadFile(path) || input.Read(magic, 8) != 8 || std::memcmp(magic, kSpheresMagic, 8) != 0) {
        return false;
    }
    spheres.clear();
    while (input.GetRemaining() >= static_cast<int>(kSphereRecordBytes)) {
        const ShopSphere sphere = readSphereRecord(input);
        spheres.push_back(sphere);
    }
    return true;
}
