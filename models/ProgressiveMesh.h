#pragma once
// ProgressiveMesh: a mesh part that can renumber its vertices in edge-collapse order (the cheapest
// collapse onto a neighbour first: edge length times a curvature term, with switches protecting
// texture seams, open borders and smoothing) and keep a collapse map, so that it can be drawn with any
// vertex count from all of them down to a minimum. Vertices 0 to n - 1 form the level of n vertices:
// a face is drawn at that level with its corners mapped by mapVertex and dropped when two mapped
// corners coincide.

#include "models/MeshPart.h"

#include <memory>
#include <vector>

struct CollapseTriangle;

struct CollapseVertex {
    D3DXVECTOR3 vPosition{0.0f, 0.0f, 0.0f};
    int32_t iId = 0; // the vertex's index in the part as read
    std::vector<CollapseVertex*> Neighbours;
    std::vector<CollapseTriangle*> Faces;
    int32_t iHeapIndex = -1; // -1 when not in the heap
    int32_t iListIndex = 0;
    float fCost = 0.0f;
    CollapseVertex* pCollapse = nullptr;
};

// A face with its vertex offsets turned into vertex indices (and its second coordinate offsets cleared
// when it has none).
struct CollapseTriangle {
    MeshFace Face;
    int32_t iFaceIndex = 0;
    CollapseVertex* apVertex[3] = {};
    D3DXVECTOR3 vNormal{0.0f, 0.0f, 0.0f};
    int32_t iListIndex = 0;
};

class ProgressiveMesh : public CMeshPart {
public:
    // The switches in the order setSwitches takes them.
    enum Switch { kEdgeLength, kCurvature, kSeam, kSecondSeam, kBorder, kSideFilter, kSwitchCount };

    ProgressiveMesh();
    ~ProgressiveMesh() override;

    void setSwitches(const uint8_t switches[kSwitchCount]);
    void getSwitches(uint8_t switches[kSwitchCount]) const;
    void setDiscreteLevels(bool on) { m_bDiscreteLevels = on ? 1 : 0; }
    void setMinimumVertexCount(int count) { m_iMinimumVertexCount = count; }
    int getMinimumVertexCount() const { return m_iMinimumVertexCount; }
    bool hasDiscreteLevels() const { return m_bDiscreteLevels != 0; }

    // Discards any previous build, restores the positions and influence offsets saved before the first
    // build, and builds the progressive mesh again.
    void reset();
    bool isBuilt() const { return !m_CollapseMap.empty(); }

    // The vertex that stands for the given one at a level of levelCount vertices: 0 for a level count
    // of 0 or less; otherwise the collapse map is followed while the vertex is not below the level count.
    // On a part that was never built: the vertex when below the level count, else 0.
    int mapVertex(int vertex, int levelCount) const;
    // minimum + floor((vertex count - minimum) x factor): 1 is full detail, 0 the minimum.
    int levelVertexCount(float factor) const;
    // The mapped corners of kept face k at a level; false when two of them coincide (the face is dropped).
    bool mapKeptFace(int face, int levelCount, int32_t corners[3]) const;

    // The faces in the new numbering (vertex indices, not offsets), as the level-of-detail fills read them.
    const std::vector<MeshFace>& getKeptFaces() const { return m_KeptFaces; }
    const std::vector<int32_t>& getCollapseMap() const { return m_CollapseMap; }
    const std::vector<int32_t>& getPermutation() const { return m_Permutation; }
    // Per face its three texture coordinate offsets at discrete level 0 (full detail) or 1 (the minimum);
    // zero for faces gone at that level. Empty without discrete levels.
    const std::vector<int32_t>& getLevelSnapshot(int level) const { return m_LevelSnapshots[level & 1]; }

private:
    void discardBuild();
    void createVertices();
    void createTriangles();
    void unifyTexCoords(CollapseTriangle& triangle) const;
    CollapseTriangle* addTriangle(const MeshFace& face, int faceIndex);
    void deleteTriangle(CollapseTriangle* triangle);
    void replaceVertex(CollapseTriangle* triangle, CollapseVertex* from, CollapseVertex* to);
    void deleteVertex(CollapseVertex* vertex);
    static void computeNormal(CollapseTriangle& triangle);
    static void removeIfNonNeighbour(CollapseVertex* vertex, CollapseVertex* other);

    bool isBorder(const CollapseVertex* u) const;
    float edgeCollapseCost(const CollapseVertex* u, const CollapseVertex* v) const;
    static bool isSeam(const CollapseVertex* u, const std::vector<const CollapseTriangle*>& sides,
                       bool second);
    void computeCostAtVertex(CollapseVertex* u) const;
    void collapse(CollapseVertex* u, CollapseVertex* v);
    void collapseNext();
    void collapseDownTo(int count);
    void takeSnapshot(int level);
    void renumber();

    float heapCost(int index) const;
    void heapSwap(int a, int b);
    void heapSortUp(int index);
    void heapSortDown(int index);
    void heapPush(CollapseVertex* vertex);
    CollapseVertex* heapPop();

    std::vector<int32_t> m_CollapseMap;
    std::vector<int32_t> m_Permutation;
    std::vector<std::unique_ptr<CollapseVertex>> m_Vertices;
    std::vector<std::unique_ptr<CollapseTriangle>> m_Triangles;
    std::vector<CollapseTriangle*> m_TriangleOfFace; // the working triangle of each face, null once gone
    std::vector<MeshFace> m_KeptFaces;
    std::vector<CollapseVertex*> m_Heap;
    std::vector<int32_t> m_LevelSnapshots[2];
    std::vector<D3DXVECTOR3> m_SavedPositions;
    std::vector<InfluenceList> m_SavedInfluences;
    uint8_t m_bPositionsSaved = 0;
    uint8_t m_bSkinSaved = 0;
    uint8_t m_abSwitches[kSwitchCount] = {1, 1, 1, 1, 1, 1};
    uint8_t m_bDiscreteLevels = 0;
    int32_t m_iMinimumVertexCount = 0;
};
