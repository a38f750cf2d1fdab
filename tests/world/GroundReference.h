#pragma once
// A brute-force reference of the ground and line queries: every collision face of the loaded segments of
// a game map with a plane made from its corners, tested one after the other without boxes; the inside
// test looks at a face along the axis its kind is tested along (walls along x from the side, walls along
// z from the front, everything else from above).

#include "world/GameMap.h"
#include "world/GameSegment.h"

#include <cmath>
#include <vector>

class GroundReference {
public:
    struct Face {
        const CollisionFace* face;
        double n[3];
        double d;
    };

    explicit GroundReference(const CGameMap& map) {
        for (CEMFSegment* loaded : map.m_LoadedSegments) {
            for (const CollisionFace& face : static_cast<CGameSegment*>(loaded)->m_CollisionFaces) {
                if (face.p0) {
                    m_Faces.push_back(Plain(face));
                }
            }
        }
    }

    size_t FaceCount() const { return m_Faces.size(); }

    // Face kinds each query tests.
    static constexpr uint32_t kGroundKinds = 0x2F; // all but trace-only faces
    static constexpr uint32_t kFloorKinds = 1u << FACE_KIND_FLOOR;
    static constexpr uint32_t kLineKinds = 0x07; // walls and floors

    // The nearest crossing in (0, limit) of origin + s ray with a face of the kinds (bit k for kind k),
    // or -1; the face crossed when asked for.
    double Nearest(const EMFVec3& origin, const EMFVec3& ray, double limit, uint32_t kinds,
                   const Face** hit = nullptr) const {
        double best = limit;
        const Face* found = nullptr;
        for (const Face& r : m_Faces) {
            if (!(kinds & (1u << r.face->Kind()))) {
                continue;
            }
            const double along = r.n[0] * ray.x + r.n[1] * ray.y + r.n[2] * ray.z;
            const double s = -(r.n[0] * origin.x + r.n[1] * origin.y + r.n[2] * origin.z + r.d) / along;
            const double x[3] = {origin.x + s * ray.x, origin.y + s * ray.y, origin.z + s * ray.z};
            if (s > 0.0 && s < best && Inside(r, x)) {
                best = s;
                found = &r;
            }
        }
        if (hit) {
            *hit = found;
        }
        return found ? best : -1.0;
    }

private:
    static Face Plain(const CollisionFace& face) {
        const double e[3] = {face.p1->x - face.p0->x, face.p1->y - face.p0->y, face.p1->z - face.p0->z};
        const double f[3] = {face.p2->x - face.p0->x, face.p2->y - face.p0->y, face.p2->z - face.p0->z};
        const double n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        Face plain{&face, {n[0] / length, n[1] / length, n[2] / length}, 0.0};
        plain.d = -(plain.n[0] * face.p0->x + plain.n[1] * face.p0->y + plain.n[2] * face.p0->z);
        return plain;
    }

    // Strictly inside, in the plane of two coordinates chosen by the face's kind.
    static bool Inside(const Face& r, const double x[3]) {
        const uint32_t kind = r.face->Kind();
        const int u = kind == FACE_KIND_WALL_X ? 1 : 0;
        const int w = kind == FACE_KIND_WALL_Z ? 1 : 2;
        double c[3][2];
        for (int i = 0; i < 3; ++i) {
            const EMFVec3& p = r.face->Corner(i);
            const double coordinates[3] = {p.x, p.y, p.z};
            c[i][0] = coordinates[u] - x[u];
            c[i][1] = coordinates[w] - x[w];
        }
        const double k01 = c[0][0] * c[1][1] - c[0][1] * c[1][0];
        const double k12 = c[1][0] * c[2][1] - c[1][1] * c[2][0];
        const double k20 = c[2][0] * c[0][1] - c[2][1] * c[0][0];
        return (k01 > 0 && k12 > 0 && k20 > 0) || (k01 < 0 && k12 < 0 && k20 < 0);
    }

    std::vector<Face> m_Faces;
};
