#pragma once
// CPointBody: a named set of points of a model, hung on one of its bones: the collision bodies and
// marker points of creatures and items. Kinds 0 and 1 are closed shapes around the points (the sum
// of the distances, or the product of the squared distances, below a threshold); kinds 2 and 3 are
// two-point bodies that the game turns into collision segments. MeshPointSet holds a body's points in
// world space. A shape body keeps a tessellated surface (a subdivided tetrahedron pushed out to the
// threshold) for the debug drawing.
//
// What the game model reads of a body: value D is the hand field (-1 none, 0 to 2 the segment list it
// feeds), value A the mesh-part mask (body-slot bits), value B "can break" (non-zero), the ids the
// equipment slots and the links the sub-parts; value C and the flag are kept and not read.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <vector>

class BoneNode;
class CPointBody;

constexpr int32_t kBodySum = 0;     // sum of the distances to the points
constexpr int32_t kBodyProduct = 1; // product of the squared distances
constexpr int32_t kBodySegment = 2; // two-point bodies
constexpr int32_t kBodySegmentB = 3;

// A body's points in world space.
struct MeshPointSet {
    int32_t iValueD = -1;
    float fThreshold = 0.0f;
    int32_t iKind = 0;
    int32_t iPointCount = 0;
    std::vector<D3DXVECTOR3> Points;
    CPointBody* pBody = nullptr;
};

// The debug tessellation: vertices (not shared between triangles), triangles and the line vertices the
// drawing sends, three per triangle.
struct PointBodySurface {
    struct LineVertex {
        float x, y, z;
        D3DCOLOR colour;
    };
    std::vector<D3DXVECTOR3> Vertices;
    std::vector<int32_t> Triangles; // three vertex indices each
    std::vector<LineVertex> LineVertices;
    int TriangleCount() const { return static_cast<int>(Triangles.size() / 3); }
};

class CPointBody {
public:
    static constexpr int kNameSize = 256;
    static constexpr int kMaxLevel = 7;

    CPointBody();
    ~CPointBody();
    CPointBody(const CPointBody&) = delete;
    CPointBody& operator=(const CPointBody&) = delete;

    // Frees the points, the surface, the world point set and both lists.
    void Release();

    // Points. Adding works on kinds 0 and 1 only; the new point becomes the selected one.
    void addPoint(float x, float y, float z);
    void removeSelectedPoint();
    void setSelectedPoint(float x, float y, float z);
    D3DXVECTOR3 getSelectedPoint() const;
    int getPointCount() const { return static_cast<int>(m_Points.size()); }
    const std::vector<D3DXVECTOR3>& getPoints() const { return m_Points; }
    // Clamped to 0 ... point count - 1.
    void selectPoint(int index);
    int getSelectedIndex() const { return m_iSelectedPoint; }
    void moveSelectedPoint(const D3DXVECTOR3& by);
    // The next point, wrapping to the first.
    void selectNextPoint();
    // The file readers' path: points and kind as given, without rebuilding the surface.
    void storePoints(std::vector<D3DXVECTOR3> points, int32_t kind);
    // The loose-file reader's path: each point added and the kind set after it, as addPoint and setKind
    // would (a two-point kind keeps the first two points), with the surface built once at the end.
    void addPointsOfKind(const std::vector<D3DXVECTOR3>& points, int32_t kind);
    // How many times the surface was built (a diagnostic for the loaders' tests).
    int getSurfaceBuilds() const { return m_iSurfaceBuilds; }

    // Kinds 2 and 3 only with exactly two points; every accepted kind rebuilds the surface.
    bool setKind(int32_t kind);
    int32_t getKind() const { return m_iKind; }

    // Bones. The skeleton binds a body by its bone index.
    void setBone(BoneNode* bone) { m_pBone = bone; }
    BoneNode* getBone() const { return m_pBone; }
    // A negative index unbinds the bone and keeps the index.
    void setBoneIndex(int32_t index);
    int32_t getBoneIndex() const { return m_iBoneIndex; }
    // Hangs the body on another bone keeping the points' world positions (a singular matrix leaves a
    // point as it is), then rebuilds the surface.
    void rebindKeepingWorld(BoneNode* bone);

    // Refuses a name of 256 characters or more (the old name stays).
    bool setName(const char* name);
    const char* getName() const { return m_szName; }
    void setValueA(int32_t value) { m_iValueA = value; }
    int32_t getValueA() const { return m_iValueA; }
    void setValueB(int32_t value) { m_iValueB = value; }
    int32_t getValueB() const { return m_iValueB; }
    void setValueC(int32_t value) { m_iValueC = value; }
    int32_t getValueC() const { return m_iValueC; }
    void setValueD(int32_t value) { m_iValueD = value; }
    int32_t getValueD() const { return m_iValueD; }
    void setFlag(int32_t flag) { m_iFlag = flag; }
    int32_t getFlag() const { return m_iFlag; }
    void setVisible(int32_t visible) { m_iVisible = visible; }
    int32_t getVisible() const { return m_iVisible; }
    void setHighlight(int32_t highlight) { m_iHighlight = highlight; }
    int32_t getHighlight() const { return m_iHighlight; }
    void setColourA(float r, float g, float b) { m_vColourA = D3DXVECTOR3(r, g, b); }
    const D3DXVECTOR3& getColourA() const { return m_vColourA; }
    void setColourB(float r, float g, float b) { m_vColourB = D3DXVECTOR3(r, g, b); }
    const D3DXVECTOR3& getColourB() const { return m_vColourB; }
    void setThreshold(float threshold);
    float getThreshold() const { return m_fThreshold; }
    void setLevel(int32_t level);
    int32_t getLevel() const { return m_iLevel; }
    float getHitValue() const { return m_fHitValue; }
    void setDevice(IDirect3DDevice8* device) { m_pDevice = device; }

    // Unique values and pointers; appended when not present.
    void addId(int32_t id);
    // The lists as given (the file readers pass them without repeated entries).
    void setIds(std::vector<int32_t> ids) { m_Ids = std::move(ids); }
    void setLinks(std::vector<CPointBody*> links) { m_Links = std::move(links); }
    void removeId(int32_t id);
    const std::vector<int32_t>& getIds() const { return m_Ids; }
    void addLink(CPointBody* body);
    void removeLink(CPointBody* body);
    const std::vector<CPointBody*>& getLinks() const { return m_Links; }

    // The points in world space: through the bone's world matrix, or copied without a bone. The same
    // set every time; its count follows the body's point count.
    MeshPointSet* GetWorldPoints();

    // The measure at a position (kind 1: product of squared distances, else the sum of distances) and
    // the bound it is compared with (threshold ^ point count for kind 1, else the threshold).
    float measure(const D3DXVECTOR3& x) const;
    float bound() const;
    bool isInside(const D3DXVECTOR3& x) const { return measure(x) < bound(); }

    const PointBodySurface& getSurface() const { return m_Surface; }
    // Nothing while the body is invisible or has no device.
    void drawDebug(float scale);

    // Every setting, point and list of another body.
    void copyFrom(const CPointBody& other);
    // The hit value becomes 1 when the mean of all points of both bodies, or the threshold-weighted
    // mean of some pair of points, lies inside both bodies; 0 otherwise.
    void testAgainst(const CPointBody& other);

private:
    bool appendPoint(const D3DXVECTOR3& point);
    bool acceptsKind(int32_t kind) const;
    void rebuildSurface();
    D3DCOLOR drawColour() const;
    void drawPoints();

    char m_szName[kNameSize] = {};
    int32_t m_iVisible = 1;
    int32_t m_iHighlight = 0;
    BoneNode* m_pBone = nullptr;
    int32_t m_iBoneIndex = 0;
    int32_t m_iValueA = 0;
    int32_t m_iValueB = 0;
    std::vector<int32_t> m_Ids;
    std::vector<CPointBody*> m_Links;
    int32_t m_iFlag = 0;
    int32_t m_iValueC = -1;
    std::unique_ptr<MeshPointSet> m_pWorldPoints;
    int32_t m_iKind = kBodySum;
    int32_t m_iValueD = -1;
    int32_t m_iSelectedPoint = 0;
    PointBodySurface m_Surface;
    D3DXVECTOR3 m_vColourA{0.0f, 1.0f, 1.0f};
    D3DXVECTOR3 m_vColourB{1.0f, 0.0f, 0.0f};
    std::vector<D3DXVECTOR3> m_Points;
    float m_fThreshold = 1.5f;
    int32_t m_iLevel = 4;
    float m_fHitValue = 0.0f;
    IDirect3DDevice8* m_pDevice = nullptr;
    int m_iSurfaceBuilds = 0;
};
