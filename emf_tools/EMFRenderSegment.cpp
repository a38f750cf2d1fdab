/*
 * Turns a parsed map segment into the data that drawing and collision queries read. Load derives
 * the bounds, locks a vertex buffer and builds the faces in file order, moving from batch to batch
 * as it goes. Each face gets three vertices of its own, and a solid one is also listed in a grid
 * of cells and filed into quadrant boxes. The bounds, the grid scale and the per-position places
 * must exist before the first face is built. Unload empties the face data and returns the texture
 * references.
 */
#include "emf_tools/EMFRenderSegment.h"

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFSettings.h"
#include "emf_tools/EMFTools.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kVerticesPerFace = 3;
// The second texture coordinates of a batch without a second texture span a block of 4 x 4 segments.
constexpr int kSecondTextureBlock = 4;

// Textures whose faces are solid whatever their flags.
bool isSolidTexture(int texture) {
    return (texture >= 170 && texture <= 181) || (texture >= 250 && texture <= 252) ||
           (texture >= 259 && texture <= 261);
}

// Quadrant 0 or 1 of an offset into the segment.
int quadrantOf(float offset) {
    // An offset of 24.9 gives 0 and 25.0 gives 1. Negative offsets stay in 0 and those past 50
    // stay in 1.
    return offset / CEMFRenderSegment::kQuadrantSize >= 1.0f ? 1 : 0;
}

} // namespace

CEMFRenderSegment::CEMFRenderSegment() {
    for (CollisionBox& box : m_Boxes) {
        box.Clear(false);
    }
}

CEMFRenderSegment::~CEMFRenderSegment() {
    if (m_pVertexBuffer) {
        m_pVertexBuffer->Release();
    }
}

// Null when the segment has no map or its map is not a render map. Load stops in that case, so
// EnterBatch uses the result unchecked.
CEMFRenderMap* CEMFRenderSegment::RenderMap() const {
    return dynamic_cast<CEMFRenderMap*>(m_pMap);
}

int CEMFRenderSegment::Load(CMemFile& file) {
    int code = CEMFSegment::Load(file);
    if (code != EMF_OK) {
        return code;
    }
    // Comes first because the grid, the quadrants and the generated second coordinates are all
    // measured from this box.
    ComputeBounds();
    const bool hasCollisionFaces = m_Header.nCollisionRecords != 0;
    for (CollisionBox& box : m_Boxes) {
        box.Clear(hasCollisionFaces);
    }
    if (m_nFaceCount == 0) {
        return EMF_OK;
    }
    CEMFRenderMap* map = RenderMap();
    if (!map) {
        emfError("render segment %d has no render map !\n", m_nSegment);
        return EMFERR_NULL_PARAMATER;
    }
    EMFVertex* vertices = nullptr;
    code = CreateVertexBuffer(vertices);
    if (code != EMF_OK) {
        return code;
    }
    if (m_Header.nSortedFaces != 0) {
        m_SortedFaces.reserve(m_Header.nSortedFaces);
        m_SortedVertices.reserve(static_cast<size_t>(m_Header.nSortedFaces) * kVerticesPerFace);
    }
    // Filled face after face, in order.
    std::vector<EMFVec2> secondUVs;
    secondUVs.reserve(static_cast<size_t>(m_nFaceCount) * kVerticesPerFace);
    // Takes its full size before any face is filed: the boxes are handed the addresses of its
    // elements, and growing the vector later would move them.
    m_CollisionFaces.assign(m_Header.nCollisionRecords, CollisionFace{});
    m_RaisedFaces.reserve(static_cast<size_t>(m_nFaceCount) * kVerticesPerFace);
    m_VisitedBits.assign((m_Header.nCollisionRecords + 31u) / 32u, 0);
    // Cells per unit of length: with a segment size of 100 this is 4 / 100 = 0.04, so an offset of
    // 60 lies 2.4 cells in.
    m_fGridScale = static_cast<float>(kGridSide) / static_cast<float>(m_pMap->m_Header.nSegmentSize);
    // Most faces lie in one or two cells: room for that spares the cells' growth.
    for (std::vector<int>& cell : m_FaceGrid) {
        cell.reserve(static_cast<size_t>(m_nFaceCount) / 8 + 4);
    }

    PlacePositions();
    size_t batchIndex = 0;
    BatchNotes notes = EnterBatch(batchIndex);
    for (int f = 0; f < m_nFaceCount; ++f) {
        BuildFace(f, notes, vertices, secondUVs);
        if (f == notes.lastFace && batchIndex + 1 < m_Batches.size()) {
            notes = EnterBatch(++batchIndex);
        }
    }
    for (size_t t = 0; t < m_CollisionTriangles.size(); ++t) {
        const EMFCollisionTriangle& triangle = m_CollisionTriangles[t];
        // The extra triangles follow the faces: with 200 faces, triangle 0 sits in slot 200. They
        // enter the boxes but not the grid.
        CollisionFace& face = m_CollisionFaces[m_nFaceCount + t];
        face.Set(&m_ExtraPoints[triangle.wPoint[0]], &m_ExtraPoints[triangle.wPoint[1]],
                 &m_ExtraPoints[triangle.wPoint[2]], triangle.dwFlags);
        FileCollisionFace(face);
    }
    for (CollisionBox& box : m_Boxes) {
        box.Finish();
    }
    // UV set 1 becomes the three pairs of every face, and the faces index them so.
    m_UVs[1] = std::move(secondUVs);
    for (int f = 0; f < m_nFaceCount; ++f) {
        for (int corner = 0; corner < kVerticesPerFace; ++corner) {
            m_Faces[f].wUV[1][corner] = static_cast<uint16_t>(kVerticesPerFace * f + corner);
        }
    }
    m_pVertexBuffer->Unlock();
    m_PositionPlaces = {};
    return EMF_OK;
}

// Segments are numbered row by row: with 8 columns and a size of 50, segment 13 is column 5, row
// 1, so its box starts at x = 250, z = 50.
void CEMFRenderSegment::ComputeBounds() {
    const int columns = m_pMap->m_Header.nColumns;
    const float size = static_cast<float>(m_pMap->m_Header.nSegmentSize);
    const float x0 = static_cast<float>(m_nSegment % columns) * size;
    const float z0 = static_cast<float>(m_nSegment / columns) * size;
    m_vBoxMin = {x0, m_Header.fMinY, z0};
    m_vBoxMax = {x0 + size, m_Header.fMaxY, z0 + size};
    m_vCentre = {(m_vBoxMin.x + m_vBoxMax.x) / 2, (m_vBoxMin.y + m_vBoxMax.y) / 2,
                 (m_vBoxMin.z + m_vBoxMax.z) / 2};
    const float block = kSecondTextureBlock * size;
    // The integer division finds the block before scaling. For column 5 and a size of 50 the
    // origin is 200 and the scale 1 / 200, so u runs from 0.25 to 0.5 across the segment.
    m_vSecondOrigin = {static_cast<float>((m_nSegment % columns) / kSecondTextureBlock) * block, 0.0f,
                       static_cast<float>((m_nSegment / columns) / kSecondTextureBlock) * block};
    m_fSecondScale = 1.0f / block;
}

// On success the buffer stays locked until Load has built the last face. A face takes 3 x 44 = 132
// bytes, so 100 faces need 13200.
int CEMFRenderSegment::CreateVertexBuffer(EMFVertex*& vertices) {
    const UINT bytes = static_cast<UINT>(m_nFaceCount) * kVerticesPerFace * sizeof(EMFVertex);
    m_pVertexBuffer = NewVertexBuffer(bytes);
    if (!m_pVertexBuffer) {
        emfError("vertex buffer of size %u for %d vertices cannot be created !\n", bytes,
                 m_nFaceCount * kVerticesPerFace);
        return EMFERR_EXT_VERTEX_BUFFER_NOT_CREATED;
    }
    BYTE* data = nullptr;
    if (FAILED(LockVertexBuffer(&data)) || !data) {
        emfError("cannot lock vertex buffer !\n");
        // The buffer is of no use unlocked and unfilled: it goes at once.
        m_pVertexBuffer->Release();
        // Nulled so that neither Unload nor the destructor releases it a second time.
        m_pVertexBuffer = nullptr;
        return EMFERR_EXT_CANNOT_LOCK_RESOURCE;
    }
    vertices = reinterpret_cast<EMFVertex*>(data);
    return EMF_OK;
}

IDirect3DVertexBuffer8* CEMFRenderSegment::NewVertexBuffer(UINT bytes) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    if (!g_pEMFDevice || FAILED(g_pEMFDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, EMF_VERTEX_FVF,
                                                                 D3DPOOL_MANAGED, &buffer))) {
        return nullptr;
    }
    return buffer;
}

HRESULT CEMFRenderSegment::LockVertexBuffer(BYTE** data) {
    return m_pVertexBuffer->Lock(0, 0, data, 0);
}

// Finds the batch's last face by adding up the batches before it: after batches of 10 and 5 faces,
// a batch of 4 ends at face 18. It also takes texture references, so Load calls it once per batch.
CEMFRenderSegment::BatchNotes CEMFRenderSegment::EnterBatch(size_t index) {
    BatchNotes notes;
    notes.batch = &m_Batches[index];
    int first = 0;
    for (size_t b = 0; b < index; ++b) {
        first += m_Batches[b].nFaces;
    }
    notes.lastFace = first + notes.batch->nFaces - 1;
    notes.solidTexture = isSolidTexture(notes.batch->nFirstTexture);
    CEMFRenderMap* map = RenderMap();
    for (int texture :
         {static_cast<int>(notes.batch->nFirstTexture), static_cast<int>(notes.batch->nSecondTexture)}) {
        // Only successful requests are recorded, one entry for each, so Unload gives back as many
        // references as were taken.
        if (texture != -1 && map->RequestTexture(texture) == EMF_OK) {
            m_TextureRefs.push_back(texture);
        }
    }
    return notes;
}

// Must run for the faces in ascending order, because the raised vertices and the second
// coordinates are appended and belong to a face by position alone.
void CEMFRenderSegment::BuildFace(int f, const BatchNotes& notes, EMFVertex* vertices,
                                  std::vector<EMFVec2>& secondUVs) {
    EMFFace& face = m_Faces[f];
    const EMFBatch& batch = *notes.batch;
    if ((face.dwFlags & EMF_FACE_SOLID) || notes.solidTexture) {
        face.dwFlags |= EMF_FACE_SOLID_LOADED;
    }
    const bool white = (batch.dwFlags & EMF_BATCH_WHITE) != 0;
    if (white && (face.dwFlags & EMF_FACE_SOLID_IF_WHITE)) {
        face.dwFlags &= ~FACE_FLAG_WATER;
        face.dwFlags |= EMF_FACE_SOLID_LOADED;
    }
    // Position, normal, colour and texture coordinates have separate indices in the face, while a
    // Direct3D vertex carries them together, so corners are not shared between faces.
    EMFVertex* corners = vertices + static_cast<ptrdiff_t>(f) * kVerticesPerFace;
    for (int k = 0; k < kVerticesPerFace; ++k) {
        const EMFVec3& position = m_Positions[face.wPosition[k]];
        const EMFVec3& normal = m_Normals[face.wNormal[k]];
        const EMFVec2& uv = m_UVs[0][face.wUV[0][k]];
        const uint32_t colour = white ? kWhite : m_Colours[face.wColour[k]];
        corners[k] = EMFVertex{position.x, position.y, position.z, normal.x, normal.y, normal.z,
                               colour,     uv.u,       uv.v,       0.0f,     0.0f};
        m_RaisedFaces.push_back(EMFRaisedVertex{position.x, position.y + EMF_RAISE, position.z, normal.x,
                                                normal.y, normal.z, colour, uv.u, uv.v});
    }
    SecondCoordinates(f, notes, corners, secondUVs);
    const EMFVec3& a = m_Positions[face.wPosition[0]];
    const EMFVec3& b = m_Positions[face.wPosition[1]];
    const EMFVec3& c = m_Positions[face.wPosition[2]];
    // A face that spans no area (a zero cross product) is not solid.
    const bool solidLoaded = (face.dwFlags & EMF_FACE_SOLID_LOADED) != 0;
    // Two corners in one place give a zero normal, for example. Such a face still gets its
    // vertices but enters neither the grid nor the boxes.
    const EMFVec3 normal = solidLoaded ? CollisionFace::RawNormal(a, b, c) : EMFVec3{};
    const bool solid = solidLoaded && !(normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f);
    if (solid) {
        EnterGrid(f, face);
    }
    if (batch.dwFlags & EMF_BATCH_SORTED) {
        // Must follow SecondCoordinates, since the corners are copied here with their u1 and v1.
        AddSortedFace(notes, corners);
    }
    if (solid) {
        CollisionFace& collision = m_CollisionFaces[f];
        collision.Set(&a, &b, &c, face.dwFlags, normal);
        FileCollisionFace(collision, face);
    }
}

// Without a second texture the pair is projected from x and z alone, whatever the height. Either
// way one pair per corner is appended, which the renumbering in Load relies on.
void CEMFRenderSegment::SecondCoordinates(int f, const BatchNotes& notes, EMFVertex* corners,
                                          std::vector<EMFVec2>& secondUVs) {
    const EMFFace& face = m_Faces[f];
    for (int k = 0; k < kVerticesPerFace; ++k) {
        EMFVec2 uv;
        if (notes.batch->nSecondTexture == -1) {
            uv = {(corners[k].x - m_vSecondOrigin.x) * m_fSecondScale,
                  (corners[k].z - m_vSecondOrigin.z) * m_fSecondScale};
        } else {
            uv = m_UVs[1][face.wUV[1][k]];
        }
        corners[k].u1 = uv.u;
        corners[k].v1 = uv.v;
        secondUVs.push_back(uv);
    }
}

int CEMFRenderSegment::GridCell(float x, float z) const {
    const int column = emfClampedCell((x - m_vBoxMin.x) * m_fGridScale, kGridSide);
    const int row = emfClampedCell((z - m_vBoxMin.z) * m_fGridScale, kGridSide);
    return column + kGridSide * row;
}

// Expects x0 <= x1 and z0 <= z1; when the cells come out swapped, nothing is visited and the
// result is true. The visited bits are shared, so visit must not start another walk on this
// segment.
bool CEMFRenderSegment::VisitGridFaces(float x0, float z0, float x1, float z1,
                                       const std::function<bool(int face)>& visit) {
    std::fill(m_VisitedBits.begin(), m_VisitedBits.end(), 0u);
    const int first = GridCell(x0, z0);
    const int last = GridCell(x1, z1);
    for (int row = first / kGridSide; row <= last / kGridSide; ++row) {
        for (int column = first % kGridSide; column <= last % kGridSide; ++column) {
            for (int face : m_FaceGrid[column + kGridSide * row]) {
                // The grid lists faces only; anything else is passed over rather than trusted.
                if (face < 0 || face >= m_nFaceCount) {
                    continue;
                }
                // A face can be listed in several cells. Face 37 is bit 5 of word 1; once set,
                // later cells skip it.
                const uint32_t bit = 1u << (face & 31);
                uint32_t& word = m_VisitedBits[static_cast<size_t>(face) / 32];
                if (word & bit) {
                    continue;
                }
                word |= bit;
                if (!visit(face)) {
                    return false;
                }
            }
        }
    }
    return true;
}

void CEMFRenderSegment::PlacePositions() {
    static_assert(kGridSide <= 4, "a grid column or row takes two bits");
    m_PositionPlaces.resize(m_Positions.size());
    for (size_t i = 0; i < m_Positions.size(); ++i) {
        const EMFVec3& position = m_Positions[i];
        const int column = emfClampedCell((position.x - m_vBoxMin.x) * m_fGridScale, kGridSide);
        const int row = emfClampedCell((position.z - m_vBoxMin.z) * m_fGridScale, kGridSide);
        const int qx = quadrantOf(position.x - m_vBoxMin.x);
        const int qz = quadrantOf(position.z - m_vBoxMin.z);
        // Column 2, row 1, quadrant column 1 and quadrant row 0 pack to 2 + 4 + 16 = 22.
        m_PositionPlaces[i] = static_cast<uint8_t>(column | row << 2 | qx << 4 | qz << 5);
    }
}

// Uses the whole rectangle of cells around the corners, which may include cells the triangle
// itself misses: corners in cells (0, 0), (1, 0) and (0, 2) give 2 x 3 = 6 entries.
void CEMFRenderSegment::EnterGrid(int f, const EMFFace& face) {
    int firstColumn = kGridSide, lastColumn = -1, firstRow = kGridSide, lastRow = -1;
    for (int k = 0; k < kVerticesPerFace; ++k) {
        const uint8_t place = m_PositionPlaces[face.wPosition[k]];
        const int column = place & 3;
        const int row = (place >> 2) & 3;
        firstColumn = std::min(firstColumn, column);
        lastColumn = std::max(lastColumn, column);
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row);
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            m_FaceGrid[column + kGridSide * row].push_back(f);
        }
    }
}

void CEMFRenderSegment::AddSortedFace(const BatchNotes& notes, const EMFVertex* corners) {
    constexpr float kThird = 0.33333334f;
    EMFSortedFace sorted{};
    sorted.vCentre = {(corners[0].x + corners[1].x + corners[2].x) * kThird,
                      (corners[0].y + corners[1].y + corners[2].y) * kThird,
                      (corners[0].z + corners[1].z + corners[2].z) * kThird};
    // Taken before the push, so sorted face n starts at vertex 3n. This holds only while both
    // vectors grow together.
    sorted.iFirstVertex = static_cast<int32_t>(m_SortedFaces.size()) * kVerticesPerFace;
    sorted.pSegment = this;
    sorted.nTexture = notes.batch->nFirstTexture;
    m_SortedFaces.push_back(sorted);
    m_SortedVertices.insert(m_SortedVertices.end(), corners, corners + kVerticesPerFace);
}

void CEMFRenderSegment::FileCollisionFace(CollisionFace& face) {
    int firstX = 1, lastX = 0, firstZ = 1, lastZ = 0;
    for (int k = 0; k < kVerticesPerFace; ++k) {
        const EMFVec3& corner = face.Corner(k);
        const int qx = quadrantOf(corner.x - m_vBoxMin.x);
        const int qz = quadrantOf(corner.z - m_vBoxMin.z);
        firstX = std::min(firstX, qx);
        lastX = std::max(lastX, qx);
        firstZ = std::min(firstZ, qz);
        lastZ = std::max(lastZ, qz);
    }
    FileInQuadrants(face, firstX, lastX, firstZ, lastZ);
}

// Works only during Load, because m_PositionPlaces is emptied at its end.
void CEMFRenderSegment::FileCollisionFace(CollisionFace& face, const EMFFace& placed) {
    int firstX = 1, lastX = 0, firstZ = 1, lastZ = 0;
    for (int k = 0; k < kVerticesPerFace; ++k) {
        const uint8_t place = m_PositionPlaces[placed.wPosition[k]];
        const int qx = (place >> 4) & 1;
        const int qz = (place >> 5) & 1;
        firstX = std::min(firstX, qx);
        lastX = std::max(lastX, qx);
        firstZ = std::min(firstZ, qz);
        lastZ = std::max(lastZ, qz);
    }
    FileInQuadrants(face, firstX, lastX, firstZ, lastZ);
}

// A face with corners in three quadrants spans both columns and both rows, so it goes into all
// four boxes, even the one without a corner.
void CEMFRenderSegment::FileInQuadrants(CollisionFace& face, int firstX, int lastX, int firstZ, int lastZ) {
    for (int qz = firstZ; qz <= lastZ; ++qz) {
        for (int qx = firstX; qx <= lastX; ++qx) {
            m_Boxes[qx + 2 * qz].File(&face);
        }
    }
}

// The references are cleared and the pointer nulled, so a second call gives nothing back twice. A
// buffer still held elsewhere is only logged.
void CEMFRenderSegment::Unload() {
    if (CEMFRenderMap* map = RenderMap()) {
        map->ForgetVisible(this);
        for (int texture : m_TextureRefs) {
            map->FreeNthTexture(texture);
        }
    }
    m_TextureRefs.clear();
    if (m_pVertexBuffer) {
        if (m_pVertexBuffer->Release() != 0) {
            emfError("vertex-buffer still allocated !\n");
        }
        m_pVertexBuffer = nullptr;
    }
    FreeRenderData();
    CEMFSegment::Unload();
}

// Load appends to several of these vectors, so they must be empty before another load; leftovers
// would put the raised vertices out of step with the face indices.
void CEMFRenderSegment::FreeRenderData() {
    m_SortedFaces = {};
    m_SortedVertices = {};
    m_CollisionFaces = {};
    m_RaisedFaces = {};
    m_VisitedBits = {};
    for (std::vector<int>& cell : m_FaceGrid) {
        cell = {};
    }
    for (CollisionBox& box : m_Boxes) {
        box.Clear(false);
    }
}
