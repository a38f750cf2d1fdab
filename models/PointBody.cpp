/*
 * Edits a set of points, tests positions against the shape around them and draws both for
 * debugging. Edits to the points or the kind end in rebuildSurface, which pushes a subdivided
 * tetrahedron out to where measure meets bound; storePoints, setThreshold and setLevel leave the
 * surface as it was. Points are stored in the bone's space, and GetWorldPoints and drawDebug apply
 * the bone's world matrix when they need it. testAgainst leaves a hit value that drawColour turns
 * into brightness.
 */
#include "models/PointBody.h"

#include "models/BoneNode.h"
#include "models/RenderStateBits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Angles in radians: the three lower corners lie this far from the top corner, and about a third
// of a turn apart around the z axis.
constexpr float kTetraPolar = 1.9115f;
constexpr double kTetraStep = 2.0943946666666666;
// The step halves each round, so the tenth and last moves the radius by threshold / 512.
constexpr int kBisectionSteps = 10;
constexpr float kPointSpriteSize = 0.05f;

struct DebugVertex {
    float x, y, z;
    D3DCOLOR colour;
};

// Clamped before the cast, since converting a float outside a byte's range is undefined: 300 gives
// 255, 127.5 gives 127.
BYTE channel(float value) {
    return static_cast<BYTE>(std::clamp(value, 0.0f, 255.0f));
}

D3DCOLOR opaque(float r, float g, float b) {
    return D3DCOLOR_ARGB(0xFF, channel(r), channel(g), channel(b));
}

// The unit vectors of the subdivided tetrahedron: level - 1 subdivisions, each triangle turning into
// six vertices of its own and four triangles.
void tessellateSphere(int level, std::vector<D3DXVECTOR3>& vertices, std::vector<int32_t>& triangles) {
    const float s = std::sin(kTetraPolar);
    vertices = {D3DXVECTOR3(0.0f, 0.0f, 1.0f)};
    for (int j = 1; j <= 3; ++j) {
        vertices.emplace_back(s * static_cast<float>(std::cos(j * kTetraStep)),
                              s * static_cast<float>(std::sin(j * kTetraStep)), std::cos(kTetraPolar));
    }
    triangles = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 2, 3};
    // Each round makes four triangles of one: level 1 has 4 triangles, level 2 has 16 with 24
    // vertices, and level 4 has 256 with 384 vertices. Midpoints fall inside the unit sphere, so
    // they are normalised back onto it.
    for (int step = 1; step < level; ++step) {
        std::vector<D3DXVECTOR3> nextVertices;
        std::vector<int32_t> nextTriangles;
        nextVertices.reserve(triangles.size() * 2);
        nextTriangles.reserve(triangles.size() * 4);
        for (size_t t = 0; t < triangles.size(); t += 3) {
            const D3DXVECTOR3& a = vertices[static_cast<size_t>(triangles[t])];
            const D3DXVECTOR3& b = vertices[static_cast<size_t>(triangles[t + 1])];
            const D3DXVECTOR3& c = vertices[static_cast<size_t>(triangles[t + 2])];
            const int32_t base = static_cast<int32_t>(nextVertices.size());
            for (D3DXVECTOR3 v : {a, b, c, (a + b) / 2.0f, (b + c) / 2.0f, (c + a) / 2.0f}) {
                D3DXVec3Normalize(&v, &v);
                nextVertices.push_back(v);
            }
            const int32_t ia = base, ib = base + 1, ic = base + 2, iab = base + 3, ibc = base + 4,
                          ica = base + 5;
            // Three corner triangles, then the middle one. With base 0 they are (0, 3, 5), (1, 4,
            // 3), (2, 5, 4) and (3, 4, 5).
            for (int32_t index : {ia, iab, ica, ib, ibc, iab, ic, ica, ibc, iab, ibc, ica}) {
                nextTriangles.push_back(index);
            }
        }
        vertices = std::move(nextVertices);
        triangles = std::move(nextTriangles);
    }
}

} // namespace

CPointBody::CPointBody() = default;

CPointBody::~CPointBody() {
    Release();
}

// The name, kind, bone and selected index stay, so the index may point past the now empty list;
// the methods that use it check it first. Linked bodies are not deleted, only forgotten.
void CPointBody::Release() {
    m_Points = {};
    m_Surface = {};
    m_pWorldPoints.reset();
    m_Ids = {};
    m_Links = {};
}

// ---- points ----

void CPointBody::addPoint(float x, float y, float z) {
    if (appendPoint(D3DXVECTOR3(x, y, z))) {
        rebuildSurface();
    }
}

bool CPointBody::appendPoint(const D3DXVECTOR3& point) {
    if (m_iKind == kBodySegment || m_iKind == kBodySegmentB) {
        return false;
    }
    m_Points.push_back(point);
    m_iSelectedPoint = getPointCount() - 1;
    return true;
}

void CPointBody::removeSelectedPoint() {
    const int count = getPointCount();
    if (m_iSelectedPoint < 0 || m_iSelectedPoint >= count) {
        return;
    }
    if (m_iKind == kBodySegment || m_iKind == kBodySegmentB) {
        // Only an end point goes, and never below two points.
        if (count <= 2 || (m_iSelectedPoint != 0 && m_iSelectedPoint != count - 1)) {
            return;
        }
        m_Points.erase(m_Points.begin() + m_iSelectedPoint);
    } else {
        if (count <= 1) {
            return;
        }
        // The order of points does not matter to a shape's sum or product, so the last point fills
        // the gap: A B C D without B becomes A D C.
        m_Points[static_cast<size_t>(m_iSelectedPoint)] = m_Points.back();
        m_Points.pop_back();
    }
    // Stepping back keeps the index in range when the last point went; index 0 stays and now names
    // another point.
    if (m_iSelectedPoint > 0) {
        --m_iSelectedPoint;
    }
    rebuildSurface();
}

void CPointBody::setSelectedPoint(float x, float y, float z) {
    if (m_iSelectedPoint < 0 || m_iSelectedPoint >= getPointCount()) {
        return;
    }
    m_Points[static_cast<size_t>(m_iSelectedPoint)] = D3DXVECTOR3(x, y, z);
    rebuildSurface();
}

D3DXVECTOR3 CPointBody::getSelectedPoint() const {
    if (m_iSelectedPoint < 0 || m_iSelectedPoint >= getPointCount()) {
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    return m_Points[static_cast<size_t>(m_iSelectedPoint)];
}

void CPointBody::selectPoint(int index) {
    m_iSelectedPoint = std::clamp(index, 0, std::max(getPointCount() - 1, 0));
}

void CPointBody::moveSelectedPoint(const D3DXVECTOR3& by) {
    const D3DXVECTOR3 p = getSelectedPoint() + by;
    setSelectedPoint(p.x, p.y, p.z);
}

void CPointBody::selectNextPoint() {
    const int count = getPointCount();
    m_iSelectedPoint = count > 0 ? (m_iSelectedPoint + 1) % count : 0;
}

void CPointBody::storePoints(std::vector<D3DXVECTOR3> points, int32_t kind) {
    m_Points = std::move(points);
    m_iKind = kind;
}

void CPointBody::addPointsOfKind(const std::vector<D3DXVECTOR3>& points, int32_t kind) {
    bool changed = false;
    for (const D3DXVECTOR3& p : points) {
        // appendPoint stands first so that it runs even when changed is already true. On an empty
        // shape body with kind 2 and points P0, P1, P2: after P0 the count is 1 and the kind is
        // refused, after P1 it is 2 and the kind is taken, and P2 is then turned away.
        changed = appendPoint(p) || changed;
        if (acceptsKind(kind)) {
            m_iKind = kind;
            changed = true;
        }
    }
    if (changed) {
        rebuildSurface();
    }
}

bool CPointBody::acceptsKind(int32_t kind) const {
    return (kind != kBodySegment && kind != kBodySegmentB) || getPointCount() == 2;
}

bool CPointBody::setKind(int32_t kind) {
    if (!acceptsKind(kind)) {
        return false;
    }
    m_iKind = kind;
    rebuildSurface();
    return true;
}

void CPointBody::setThreshold(float threshold) {
    m_fThreshold = threshold;
}

// Stored unchecked; rebuildSurface caps it at kMaxLevel and treats anything below 1 as 1.
void CPointBody::setLevel(int32_t level) {
    m_iLevel = level;
}

// ---- bones and settings ----

void CPointBody::setBoneIndex(int32_t index) {
    m_iBoneIndex = index;
    if (index < 0) {
        m_pBone = nullptr;
    }
}

// Each point goes out through the old bone and back through the inverse of the new one; no bone
// counts as the identity. With the old bone moved by x = 5 and the new by x = 2, a point at x = 1
// is at 6 in the world and is stored as 4.
void CPointBody::rebindKeepingWorld(BoneNode* bone) {
    D3DXMATRIX oldWorld;
    D3DXMATRIX newWorld;
    D3DXMatrixIdentity(&oldWorld);
    D3DXMatrixIdentity(&newWorld);
    if (m_pBone != nullptr) {
        oldWorld = m_pBone->getWorldMatrix();
    }
    if (bone != nullptr) {
        newWorld = bone->getWorldMatrix();
    }
    D3DXMATRIX inverse;
    const bool invertible = D3DXMatrixInverse(&inverse, nullptr, &newWorld) != nullptr;
    if (invertible) {
        for (D3DXVECTOR3& p : m_Points) {
            D3DXVECTOR3 world;
            D3DXVec3TransformCoord(&world, &p, &oldWorld);
            D3DXVec3TransformCoord(&p, &world, &inverse);
        }
    }
    m_pBone = bone;
    rebuildSurface();
}

bool CPointBody::setName(const char* name) {
    // 255 characters and the terminator just fill the array, so the copy below never cuts a name
    // short.
    if (name == nullptr || std::strlen(name) >= static_cast<size_t>(kNameSize)) {
        return false;
    }
    std::snprintf(m_szName, sizeof(m_szName), "%s", name);
    return true;
}

void CPointBody::addId(int32_t id) {
    if (std::find(m_Ids.begin(), m_Ids.end(), id) == m_Ids.end()) {
        m_Ids.push_back(id);
    }
}

void CPointBody::removeId(int32_t id) {
    m_Ids.erase(std::remove(m_Ids.begin(), m_Ids.end(), id), m_Ids.end());
}

void CPointBody::addLink(CPointBody* body) {
    if (std::find(m_Links.begin(), m_Links.end(), body) == m_Links.end()) {
        m_Links.push_back(body);
    }
}

void CPointBody::removeLink(CPointBody* body) {
    m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), body), m_Links.end());
}

// ---- world points and the measure ----

MeshPointSet* CPointBody::GetWorldPoints() {
    // The body owns the set: the pointer handed out holds until Release or the destructor frees
    // it, and its positions are those of the latest call.
    if (!m_pWorldPoints) {
        m_pWorldPoints = std::make_unique<MeshPointSet>();
        m_pWorldPoints->iValueD = m_iValueD;
        m_pWorldPoints->fThreshold = m_fThreshold;
        m_pWorldPoints->iKind = m_iKind;
        m_pWorldPoints->pBody = this;
    }
    MeshPointSet& set = *m_pWorldPoints;
    // The body's points may have changed since the set was made: count and array always match.
    set.Points.resize(m_Points.size());
    set.iPointCount = getPointCount();
    for (size_t i = 0; i < m_Points.size(); ++i) {
        if (m_pBone != nullptr) {
            D3DXVec3TransformCoord(&set.Points[i], &m_Points[i], &m_pBone->getWorldMatrix());
        } else {
            set.Points[i] = m_Points[i];
        }
    }
    return &set;
}

// Every kind but kBodySum takes the product, the two-point kinds included, and bound splits the
// kinds the same way; the two must agree for isInside to mean anything.
float CPointBody::measure(const D3DXVECTOR3& x) const {
    if (m_iKind == kBodySum) {
        float sum = 0.0f;
        for (const D3DXVECTOR3& p : m_Points) {
            const D3DXVECTOR3 d = x - p;
            sum += D3DXVec3Length(&d);
        }
        return sum;
    }
    float product = 1.0f;
    for (const D3DXVECTOR3& p : m_Points) {
        const D3DXVECTOR3 d = x - p;
        product *= D3DXVec3LengthSq(&d);
    }
    return product;
}

// The power matches the one factor that each point adds to the product. For a single point and
// threshold 4, the sum reaches out to radius 4, but the product, being squared, only to radius 2.
float CPointBody::bound() const {
    return m_iKind == kBodySum ? m_fThreshold : std::pow(m_fThreshold, static_cast<float>(getPointCount()));
}

// ---- surface ----

void CPointBody::rebuildSurface() {
    // Counted before the early returns, so calls that leave the surface empty count as well.
    ++m_iSurfaceBuilds;
    m_Surface = {};
    if (m_iKind != kBodySum && m_iKind != kBodyProduct) {
        return;
    }
    if (m_Points.empty()) {
        return;
    }
    m_iLevel = std::min(m_iLevel, kMaxLevel);
    const float limit = bound();
    D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
    for (const D3DXVECTOR3& p : m_Points) {
        centre += p;
    }
    centre /= static_cast<float>(m_Points.size());

    tessellateSphere(std::max(m_iLevel, 1), m_Surface.Vertices, m_Surface.Triangles);
    for (D3DXVECTOR3& v : m_Surface.Vertices) {
        // Bisection for the radius at which the measure meets the bound along this direction.
        float r = 2.0f * m_fThreshold;
        float step = m_fThreshold;
        // Points (0, 0, 0.5) and (0, 0, -0.5), kind 0, threshold 1.5, direction (0, 0, 1): r = 3
        // measures 6, so r drops to 1.5; that measures 3, so r drops to 0.75; that measures 1.5,
        // the bound, and r stays. With a positive threshold the steps keep r between threshold /
        // 512 and just under 4 x threshold.
        for (int i = 0; i < kBisectionSteps; ++i) {
            const float m = measure(centre + v * r);
            if (m < limit) {
                r += step;
            } else if (m > limit) {
                r -= step;
            }
            step /= 2.0f;
        }
        v = centre + v * r;
    }
    m_Surface.LineVertices.reserve(m_Surface.Triangles.size());
    // The triangles are written out as plain vertices because the drawing sends no index list. The
    // white is provisional: drawDebug sets the colour before it draws.
    for (int32_t index : m_Surface.Triangles) {
        const D3DXVECTOR3& v = m_Surface.Vertices[static_cast<size_t>(index)];
        m_Surface.LineVertices.push_back({v.x, v.y, v.z, 0xFFFFFFFF});
    }
}

// ---- debug drawing ----

D3DCOLOR CPointBody::drawColour() const {
    if (m_iHighlight != 0) {
        return opaque(m_vColourB.x * 255.0f, m_vColourB.y * 255.0f, m_vColourB.z * 255.0f);
    }
    // No hit (0) gives 170, two thirds of full brightness; a hit (1) gives 255.
    const float k = (m_fHitValue + 2.0f) * 85.0f;
    return opaque(m_vColourA.x * k, m_vColourA.y * k, m_vColourA.z * k);
}

void CPointBody::drawDebug(float scale) {
    if (m_iVisible == 0 || m_pDevice == nullptr) {
        return;
    }
    DWORD alphaBlend = 0;
    m_pDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &alphaBlend);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetTexture(1, nullptr);
    m_pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    D3DXMATRIX savedWorld;
    m_pDevice->GetTransform(D3DTS_WORLD, &savedWorld);
    if (m_pBone != nullptr) {
        D3DXMATRIX world;
        // D3DX works with row vectors, so a point goes through the saved world matrix, then the
        // bone's, then the scaling.
        D3DXMatrixMultiply(&world, &savedWorld, &m_pBone->getWorldMatrix());
        if (scale != 1.0f) {
            D3DXMATRIX scaling;
            D3DXMatrixScaling(&scaling, scale, scale, scale);
            D3DXMatrixMultiply(&world, &world, &scaling);
        }
        m_pDevice->SetTransform(D3DTS_WORLD, &world);
    }
    m_pDevice->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    const D3DCOLOR colour = drawColour();
    const bool segment = m_iKind == kBodySegment || m_iKind == kBodySegmentB;
    if (segment && getPointCount() >= 2) {
        std::vector<DebugVertex> line;
        for (const D3DXVECTOR3& p : m_Points) {
            line.push_back({p.x, p.y, p.z, colour});
        }
        // A strip of n points has n - 1 lines; the test above for two points keeps this from being
        // 0.
        m_pDevice->DrawPrimitiveUP(D3DPT_LINESTRIP, static_cast<UINT>(line.size() - 1), line.data(),
                                   sizeof(DebugVertex));
    } else if (!segment && m_Surface.TriangleCount() > 0) {
        for (PointBodySurface::LineVertex& v : m_Surface.LineVertices) {
            v.colour = colour;
        }
        m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_Surface.TriangleCount()),
                                   m_Surface.LineVertices.data(), sizeof(PointBodySurface::LineVertex));
    }
    if (!segment || getPointCount() >= 2) {
        drawPoints();
    }
    m_pDevice->SetTransform(D3DTS_WORLD, &savedWorld);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, alphaBlend);
}

// Every point as a point sprite in colour A, the selected one in its complement.
void CPointBody::drawPoints() {
    if (m_Points.empty()) {
        return;
    }
    m_pDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    // Direct3D takes float states as their bits in a DWORD. With point scaling on, the size is in
    // camera-space units and the sprites shrink with distance.
    m_pDevice->SetRenderState(D3DRS_POINTSIZE, floatBits(kPointSpriteSize));
    m_pDevice->SetRenderState(D3DRS_POINTSIZE_MIN, floatBits(kPointSpriteSize));
    for (D3DRENDERSTATETYPE factor : {D3DRS_POINTSCALE_A, D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C}) {
        m_pDevice->SetRenderState(factor, floatBits(1.0f));
    }
    const D3DCOLOR normal = opaque(m_vColourA.x * 255.0f, m_vColourA.y * 255.0f, m_vColourA.z * 255.0f);
    // With the default colour A (0, 1, 1) the points are cyan and the selected one is red.
    const D3DCOLOR selected = opaque((1.0f - m_vColourA.x) * 255.0f, (1.0f - m_vColourA.y) * 255.0f,
                                     (1.0f - m_vColourA.z) * 255.0f);
    std::vector<DebugVertex> points;
    for (size_t i = 0; i < m_Points.size(); ++i) {
        const D3DXVECTOR3& p = m_Points[i];
        points.push_back({p.x, p.y, p.z, static_cast<int>(i) == m_iSelectedPoint ? selected : normal});
    }
    m_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, static_cast<UINT>(points.size()), points.data(),
                               sizeof(DebugVertex));
}

// ---- copy and body against body ----

void CPointBody::copyFrom(const CPointBody& other) {
    // The bone and the links are copied as pointers, so both bodies then refer to the same
    // objects. The hit value, the world point set and the build count stay this body's own.
    std::memcpy(m_szName, other.m_szName, sizeof(m_szName));
    m_iVisible = other.m_iVisible;
    m_iHighlight = other.m_iHighlight;
    m_pBone = other.m_pBone;
    m_iBoneIndex = other.m_iBoneIndex;
    m_iValueA = other.m_iValueA;
    m_iValueB = other.m_iValueB;
    m_Ids = other.m_Ids;
    m_Links = other.m_Links;
    m_iFlag = other.m_iFlag;
    m_iValueC = other.m_iValueC;
    m_iKind = other.m_iKind;
    m_iValueD = other.m_iValueD;
    m_iSelectedPoint = other.m_iSelectedPoint;
    m_vColourA = other.m_vColourA;
    m_vColourB = other.m_vColourB;
    m_Points = other.m_Points;
    m_fThreshold = other.m_fThreshold;
    m_iLevel = other.m_iLevel;
    m_pDevice = other.m_pDevice;
    // Comes last because it reads the points, kind, threshold and level just copied.
    rebuildSurface();
}

void CPointBody::testAgainst(const CPointBody& other) {
    // Cleared first, so that an empty body on either side leaves 0. Points are taken as stored,
    // without a bone matrix, so both bodies must be in the same space. Only this body's hit value
    // changes.
    m_fHitValue = 0.0f;
    if (m_Points.empty() || other.m_Points.empty()) {
        return;
    }
    const auto insideBoth = [&](const D3DXVECTOR3& x) { return isInside(x) && other.isInside(x); };
    D3DXVECTOR3 mean(0.0f, 0.0f, 0.0f);
    for (const D3DXVECTOR3& p : m_Points) {
        mean += p;
    }
    for (const D3DXVECTOR3& q : other.m_Points) {
        mean += q;
    }
    mean /= static_cast<float>(m_Points.size() + other.m_Points.size());
    // One point each at x = 0 and x = 2, kind 0 and threshold 1.5: the mean at x = 1 is 1 away
    // from both, below 1.5, so it is a hit. Success here spares the loop over all pairs.
    if (insideBoth(mean)) {
        m_fHitValue = 1.0f;
        return;
    }
    const float weight = m_fThreshold + other.m_fThreshold;
    for (const D3DXVECTOR3& p : m_Points) {
        for (const D3DXVECTOR3& q : other.m_Points) {
            if (insideBoth((p * m_fThreshold + q * other.m_fThreshold) / weight)) {
                m_fHitValue = 1.0f;
                return;
            }
        }
    }
}
