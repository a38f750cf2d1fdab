#pragma once
// Builds one segment entry from hand-placed geometry in world units: triangles and quads grouped into
// batches of the four face kinds (opaque, alpha, depth-sorted, liquid), shapes made of them (floors,
// ramps, walls, bridges), and collision-only triangles on extra points. Build() quantises everything
// into the stored form with the face and batch ranges of the header filled in.

#include "emf_tools/EMFFormat.h"
#include "tools/emfwriter/EMFWriter.h"

#include <cstdint>
#include <functional>
#include <vector>

enum class EMFFaceKind { Opaque, Alpha, Sorted, Liquid };

struct EMFCorner {
    EMFVec3 position;
    uint32_t rgb = 0xFFFFFF;
    EMFVec2 uv{0.0f, 0.0f};
    EMFVec2 uv2{0.0f, 0.0f}; // used when the segment has two UV sets
};

class EMFSegmentBuilder {
public:
    // Segment `index` of a map `columns` segments wide; every position must lie inside the segment.
    EMFSegmentBuilder(int index, int columns, uint32_t segmentSize = 50);

    // The faces added next go into a new batch of this kind (a sorted batch gets flag 0x800).
    void BeginBatch(EMFFaceKind kind, int16_t firstTexture, int16_t secondTexture = -1,
                    uint32_t batchFlags = 0);
    // One face with explicit corners; the normals point along (b - a) x (c - a).
    void AddFace(const EMFCorner& a, const EMFCorner& b, const EMFCorner& c,
                 uint32_t faceFlags = EMF_FACE_SOLID);
    // One face with white corners and texture coordinates a tenth per unit along the two axes of the
    // plane it lies most in (x and z for ground, and y downwards on walls); the second set half that.
    void AddTriangle(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c,
                     uint32_t faceFlags = EMF_FACE_SOLID);
    // Two faces a, b, c and a, c, d.
    void AddQuad(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c, const EMFVec3& d,
                 uint32_t faceFlags = EMF_FACE_SOLID);

    // A quad showing its whole texture once: a at the bottom left, b top left, c top right, d bottom right.
    void Panel(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c, const EMFVec3& d,
               uint32_t faceFlags = EMF_FACE_SOLID);
    // A level floor from (x0, z0) to (x1, z1) at height y, facing up; texture coordinates follow x and z.
    void Floor(float x0, float z0, float x1, float z1, float y, uint32_t faceFlags = EMF_FACE_SOLID);
    // A floor rising along x from y0 at x0 to y1 at x1.
    void RampX(float x0, float z0, float x1, float z1, float y0, float y1,
               uint32_t faceFlags = EMF_FACE_SOLID);
    // A wall in the plane x = x (normal along +x or -x by `facingPositive`), from z0 to z1 and y0 to y1.
    void WallX(float x, float z0, float z1, float y0, float y1, bool facingPositive = true,
               uint32_t faceFlags = EMF_FACE_SOLID);
    // A wall in the plane z = z.
    void WallZ(float z, float x0, float x1, float y0, float y1, bool facingPositive = true,
               uint32_t faceFlags = EMF_FACE_SOLID);
    // The whole segment as rolling ground of quads x quads cells from height(x, z): corners shaded by
    // a pattern, texture coordinates once across the segment (four times for the second set).
    void HeightField(int quads, const std::function<float(float, float)>& height,
                     uint32_t faceFlags = EMF_FACE_SOLID);
    // The same with the face flags of each cell from cellFlags at the cell's centre; a cell whose flags
    // are 0 is left out (another batch may hold it).
    void HeightField(int quads, const std::function<float(float, float)>& height,
                     const std::function<uint32_t(float, float)>& cellFlags);
    // A collision triangle on three extra points.
    void CollisionTriangle(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c, uint32_t flags);

    // Number of UV sets of the entry (1 to 4; a batch with a second texture needs 2).
    void SetUVSets(int sets) { m_nUVSets = sets; }

    EMFSegmentSource Build() const;

    float OriginX() const { return m_fOriginX; }
    float OriginZ() const { return m_fOriginZ; }

private:
    struct Face {
        EMFCorner corners[3];
        uint32_t flags;
    };
    struct Batch {
        EMFFaceKind kind;
        EMFBatch record;
        std::vector<Face> faces;
    };

    Batch& CurrentBatch();

    int m_nIndex;
    uint32_t m_nSegmentSize;
    float m_fOriginX;
    float m_fOriginZ;
    int m_nUVSets = 1;
    std::vector<Batch> m_Batches;
    std::vector<EMFVec3> m_ExtraPoints;
    std::vector<uint32_t> m_TriangleFlags;
};
