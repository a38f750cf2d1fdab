// The render map's decals and shadow receivers: copies of the raised ground faces around a point, found
// through the segments' face grids.

#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFRenderSegment.h"
#include "emf_tools/EMFSettings.h"
#include "engine/D3DUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kCorners = 3;
// A decal takes a face with a corner within this height of its centre.
constexpr float kDecalHeight = 2.0f;
// Steeper faces (a corner normal with a smaller y) take no decal and no shadow.
constexpr float kLeastNormalY = 0.2f;
// Without depth bias decals and shadows lie this much higher again.
constexpr float kProjectedRaise = 0.04f;
constexpr float kBuiltDecalRaise = 0.02f;
// A shadow takes a face with a corner within this height of the ground point.
constexpr float kShadowHeight = 3.0f;
// The shadow square around the ground point: from -3 to +4 units along both texture axes.
constexpr float kShadowNear = -3.0f;
constexpr float kShadowFar = 4.0f;
constexpr int kMaxShadowFaces = 1024;

bool steep(const EMFRaisedVertex* corners) {
    return std::any_of(corners, corners + kCorners,
                       [](const EMFRaisedVertex& c) { return c.ny < kLeastNormalY; });
}

// A face for a decal: some corner within 2 units of the centre's height and no steep corner.
bool takesDecal(const EMFRaisedVertex* corners, float height) {
    const bool near = std::any_of(corners, corners + kCorners, [height](const EMFRaisedVertex& c) {
        return std::fabs(c.y - height) <= kDecalHeight;
    });
    return near && !steep(corners);
}

// One decal corner: the raised corner (higher still without depth bias), the decal's colour and texture
// coordinates centred on the point.
EMFRaisedVertex decalCorner(const EMFRaisedVertex& corner, const EMFVec3& centre, float raise,
                            float inverseWidth, float inverseHeight, D3DCOLOR colour) {
    EMFRaisedVertex out = corner;
    out.y += raise;
    out.colour = colour;
    out.u = (corner.x - centre.x) * inverseWidth + 0.5f;
    out.v = (corner.z - centre.z) * inverseHeight + 0.5f;
    return out;
}

// A face for a shadow: a corner within 3 units of the point's height, no steep corner, turned towards the
// light, and some corner inside the shadow square along each axis.
bool receivesShadow(const EMFRaisedVertex* c, const EMFVec3& point, const EMFVec3& light) {
    if (std::none_of(c, c + kCorners, [&point](const EMFRaisedVertex& v) {
            return std::fabs(v.y - point.y) <= kShadowHeight;
        })) {
        return false;
    }
    if (steep(c)) {
        return false;
    }
    const float nx = (c[0].nx + c[1].nx + c[2].nx) / kCorners;
    const float ny = (c[0].ny + c[1].ny + c[2].ny) / kCorners;
    const float nz = (c[0].nz + c[1].nz + c[2].nz) / kCorners;
    if (nx * light.x + ny * light.y + nz * light.z > 0.0f) {
        return false;
    }
    float dx[kCorners], dz[kCorners];
    for (int k = 0; k < kCorners; ++k) {
        dx[k] = c[k].x - point.x;
        dz[k] = point.z - c[k].z;
    }
    auto all = [](const float* d, auto test) { return test(d[0]) && test(d[1]) && test(d[2]); };
    auto belowNear = [](float d) { return d < kShadowNear; };
    auto beyondFar = [](float d) { return d > kShadowFar; };
    return !all(dx, belowNear) && !all(dz, belowNear) && !all(dx, beyondFar) && !all(dz, beyondFar);
}

} // namespace

void CEMFRenderMap::VisitGroundFaces(const EMFVec3& centre, const EMFVec3& point, float radius,
                                     const std::function<bool(const CEMFRenderSegment&, int)>& visit) {
    if (m_SegmentTable.empty()) {
        return;
    }
    int firstColumn, firstRow, lastColumn, lastRow;
    SegmentRange(centre.x - radius, centre.z - radius, firstColumn, firstRow);
    SegmentRange(centre.x + radius, centre.z + radius, lastColumn, lastRow);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            auto* segment = static_cast<CEMFRenderSegment*>(m_SegmentTable[column + row * m_Header.nColumns]);
            if (!segment) {
                continue;
            }
            const bool goOn =
                segment->VisitGridFaces(point.x - radius, point.z - radius, point.x + radius,
                                        point.z + radius, [&](int face) { return visit(*segment, face); });
            if (!goOn) {
                return;
            }
        }
    }
}

int CEMFRenderMap::ProjectDecal(const EMFVec3& centre, float radius, EMFRaisedVertex* output, int capacity,
                                float size, D3DCOLOR colour) {
    if (!(size > 0.0f) || !output) {
        return 0;
    }
    const float inverse = 1.0f / size;
    const float raise = g_bEMFZBias ? 0.0f : kProjectedRaise;
    int count = 0;
    VisitGroundFaces(centre, centre, radius, [&](const CEMFRenderSegment& segment, int face) {
        const EMFRaisedVertex* corners = &segment.m_RaisedFaces[static_cast<size_t>(face) * kCorners];
        if (!takesDecal(corners, centre.y)) {
            return true;
        }
        if (count + kCorners >= capacity) {
            return false;
        }
        for (int k = 0; k < kCorners; ++k) {
            output[count++] = decalCorner(corners[k], centre, raise, inverse, inverse, colour);
        }
        return true;
    });
    return count;
}

IDirect3DVertexBuffer8* CEMFRenderMap::BuildDecal(const EMFVec3& centre, float radius, float width,
                                                  float height, D3DCOLOR colour) {
    if (!(width > 0.0f) || !(height > 0.0f) || !g_pEMFDevice) {
        return nullptr;
    }
    const float raise = g_bEMFZBias ? 0.0f : kBuiltDecalRaise;
    std::vector<EMFRaisedVertex> vertices;
    VisitGroundFaces(centre, centre, radius, [&](const CEMFRenderSegment& segment, int face) {
        const EMFRaisedVertex* corners = &segment.m_RaisedFaces[static_cast<size_t>(face) * kCorners];
        if (takesDecal(corners, centre.y)) {
            for (int k = 0; k < kCorners; ++k) {
                vertices.push_back(
                    decalCorner(corners[k], centre, raise, 1.0f / width, 1.0f / height, colour));
            }
        }
        return true;
    });
    if (vertices.empty()) {
        return nullptr;
    }
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(EMFRaisedVertex));
    IDirect3DVertexBuffer8* buffer = nullptr;
    if (FAILED(g_pEMFDevice->CreateVertexBuffer(bytes, 0, EMF_RAISED_FVF, D3DPOOL_MANAGED, &buffer)) ||
        !buffer) {
        return nullptr;
    }
    BYTE* data = nullptr;
    if (FAILED(buffer->Lock(0, bytes, &data, 0)) || !data) {
        buffer->Release();
        return nullptr;
    }
    std::memcpy(data, vertices.data(), bytes);
    buffer->Unlock();
    return buffer;
}

int CEMFRenderMap::CollectShadowFaces(const EMFVec3& centre, float radius, const EMFVec3& point,
                                      IDirect3DVertexBuffer8* buffer, const EMFVec3& light, float, float,
                                      int) {
    D3DVERTEXBUFFER_DESC desc{};
    BYTE* data = nullptr;
    if (!buffer || FAILED(buffer->GetDesc(&desc)) || FAILED(buffer->Lock(0, 0, &data, 0))) {
        return -1;
    }
    if (!data) {
        buffer->Unlock();
        return -1;
    }
    // Whatever size the caller made the buffer, no face is written past its end.
    const int capacity =
        std::min(kMaxShadowFaces, static_cast<int>(desc.Size / (kCorners * sizeof(EMFRaisedVertex))));
    auto* out = reinterpret_cast<EMFRaisedVertex*>(data);
    int count = 0;
    VisitGroundFaces(centre, point, radius, [&](const CEMFRenderSegment& segment, int face) {
        if (count >= capacity) {
            return false;
        }
        if (segment.m_Faces[static_cast<size_t>(face)].dwFlags & EMF_FACE_NO_SHADOW) {
            return true;
        }
        const EMFRaisedVertex* corners = &segment.m_RaisedFaces[static_cast<size_t>(face) * kCorners];
        if (!receivesShadow(corners, point, light)) {
            return true;
        }
        for (int k = 0; k < kCorners; ++k) {
            EMFRaisedVertex v = corners[k];
            v.y += kProjectedRaise;
            v.u = corners[k].x - point.x;
            v.v = point.z - corners[k].z;
            v.colour = g_dwEMFLightValue;
            *out++ = v;
        }
        ++count;
        return true;
    });
    if (HRESULT result = buffer->Unlock(); FAILED(result)) {
        logHResult(result);
    }
    return count;
}
