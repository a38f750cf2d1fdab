#pragma once
// A segment of the render map: after the base has parsed its entry, one managed vertex buffer with three
// vertices per face in file order, a raised copy of every face for decals and shadows, a 4 x 4 grid of
// the solid faces, the depth-sorted faces with copies of their vertices, the bounding box, and the
// collision faces filed into the four quadrant boxes. It holds a reference on every texture its batches
// use while it is loaded.

#include "emf_tools/CollisionBox.h"
#include "emf_tools/EMFSegment.h"
#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <functional>
#include <vector>

class CEMFRenderMap;

// A vertex of the segment's buffer (XYZ | NORMAL | DIFFUSE | TEX2).
struct EMFVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(EMFVertex) == 44);
constexpr DWORD EMF_VERTEX_FVF = 0x252;

// A vertex of a raised face (XYZ | NORMAL | DIFFUSE | TEX1), 0.02 above the face.
struct EMFRaisedVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(EMFRaisedVertex) == 36);
constexpr DWORD EMF_RAISED_FVF = 0x152;
constexpr float EMF_RAISE = 0.02f;

class CEMFRenderSegment;

// A depth-sorted face: its centre, its distance to the viewer (written each frame), where its three
// vertices lie among the segment's sorted vertices, its segment and its batch's first texture.
struct EMFSortedFace {
    EMFVec3 vCentre;
    float fDistance;
    int32_t iFirstVertex;
    CEMFRenderSegment* pSegment;
    int16_t nTexture;
};

class CEMFRenderSegment : public CEMFSegment {
public:
    static constexpr int kGridSide = 4;
    static constexpr int kQuadrants = 4;
    // Quadrants of the collision boxes are this wide whatever the segment size.
    static constexpr float kQuadrantSize = 25.0f;

    CEMFRenderSegment();
    ~CEMFRenderSegment() override;

    // Base load, then everything the frame and the collision queries need (see the class comment).
    int Load(CMemFile& file) override;
    // Gives back the texture references, releases the vertex buffer, frees the render data, base unload.
    void Unload() override;

    // The face grid cell (c + 4r) of a point, column and row clamped to 0 .. 3.
    int GridCell(float x, float z) const;
    // Walks the faces listed in the grid cells that the rectangle [x0, x1] x [z0, z1] covers, each face
    // once (the visited bits are cleared first) and only indices that are faces; visit returns false to
    // stop the walk, which then returns false.
    bool VisitGridFaces(float x0, float z0, float x1, float z1, const std::function<bool(int face)>& visit);
    // Textures whose reference this segment holds, in the order taken.
    const std::vector<int>& TextureReferences() const { return m_TextureRefs; }

    IDirect3DVertexBuffer8* m_pVertexBuffer = nullptr;
    std::vector<EMFSortedFace> m_SortedFaces;
    std::vector<EMFVertex> m_SortedVertices;
    EMFVec3 m_vBoxMin{};
    EMFVec3 m_vBoxMax{};
    EMFVec3 m_vCentre{};
    float m_fDistance = 0.0f;
    std::vector<EMFRaisedVertex> m_RaisedFaces; // three per face
    std::vector<int> m_FaceGrid[kGridSide * kGridSide];
    float m_fGridScale = 0.0f;
    std::vector<uint32_t> m_VisitedBits; // one per collision record
    CollisionBox m_Boxes[kQuadrants];
    std::vector<CollisionFace> m_CollisionFaces; // faces at their face index, then the triangles

protected:
    // The segment's vertex buffer (write-only, managed) and its lock: seams for failure tests.
    virtual IDirect3DVertexBuffer8* NewVertexBuffer(UINT bytes);
    virtual HRESULT LockVertexBuffer(BYTE** data);

private:
    struct BatchNotes {
        const EMFBatch* batch = nullptr;
        int lastFace = -1;
        bool solidTexture = false;
    };

    CEMFRenderMap* RenderMap() const;
    void ComputeBounds();
    int CreateVertexBuffer(EMFVertex*& vertices);
    BatchNotes EnterBatch(size_t index);
    void BuildFace(int f, const BatchNotes& notes, EMFVertex* vertices, std::vector<EMFVec2>& secondUVs);
    void SecondCoordinates(int f, const BatchNotes& notes, EMFVertex* corners,
                           std::vector<EMFVec2>& secondUVs);
    // Each position's grid cell and quadrant, worked out once for the faces that share it.
    void PlacePositions();
    void EnterGrid(int f, const EMFFace& face);
    void AddSortedFace(const BatchNotes& notes, const EMFVertex* corners);
    // A face into the boxes of the quadrants its corners lie in (a triangle's from its corners, a
    // face's from its positions' places).
    void FileCollisionFace(CollisionFace& face);
    void FileCollisionFace(CollisionFace& face, const EMFFace& placed);
    void FileInQuadrants(CollisionFace& face, int firstX, int lastX, int firstZ, int lastZ);
    void FreeRenderData();

    std::vector<int> m_TextureRefs;
    // Per position while loading: grid column (bits 0-1), grid row (bits 2-3), quadrant column (bit 4)
    // and quadrant row (bit 5).
    std::vector<uint8_t> m_PositionPlaces;
    // Corner and inverse width of the block of 4 x 4 segments that generated second coordinates span.
    EMFVec3 m_vSecondOrigin{};
    float m_fSecondScale = 0.0f;
};
