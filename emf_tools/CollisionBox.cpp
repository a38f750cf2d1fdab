/*
 * Collects the faces that reach into one box and groups them by kind with a counting sort. The
 * calls go in order: Clear empties the box, File counts and appends faces, and Finish turns the
 * counts into boundaries and reorders the array. KindBegin and KindEnd describe the array only
 * after Finish.
 */
#include "emf_tools/CollisionBox.h"

#include <algorithm>

namespace {

constexpr float kNoHeight = 1e37f;

} // namespace

void CollisionBox::Clear(bool segmentHasFaces) {
    *this = CollisionBox{};
    hasFaces = segmentHasFaces ? 1 : 0;
    minY = segmentHasFaces ? kNoHeight : 0.0f;
    maxY = -kNoHeight;
}

void CollisionBox::File(CollisionFace* face) {
    uint32_t kind = face->Classify();
    // Keeps the prepared bit, because another box may already have finished this shared face.
    face->kind = (face->kind & FACE_PREPARED) | kind;
    ++kindCount[kind];
    ++total;
    for (const EMFVec3* corner : {face->p0, face->p1, face->p2}) {
        minY = std::min(minY, corner->y);
        maxY = std::max(maxY, corner->y);
    }
    if (items.size() == items.capacity()) {
        items.reserve(items.capacity() + growStep);
        growStep *= 2;
    }
    items.push_back(face);
}

void CollisionBox::Finish() {
    // Running sums: with 2 x walls, 1 z wall and 3 floors the ends are 2, 3 and 6, so the floors
    // take places 3 to 5.
    endWallX = kindCount[FACE_KIND_WALL_X];
    endWallZ = endWallX + kindCount[FACE_KIND_WALL_Z];
    endFloor = endWallZ + kindCount[FACE_KIND_FLOOR];
    endFloorCopy = endFloor;
    endLethal = endFloor + kindCount[FACE_KIND_LETHAL];
    endTraceOnly = endLethal + kindCount[FACE_KIND_TRACE_ONLY];
    // One pass: each face goes to the next free place of its kind, keeping the filing order.
    uint32_t next[FACE_KIND_COUNT] = {0, endWallX, endWallZ, endFloor, endLethal, endTraceOnly};
    std::vector<CollisionFace*> sorted(total);
    for (CollisionFace* face : items) {
        sorted[next[face->Kind()]++] = face;
    }
    items = std::move(sorted);
    for (CollisionFace* face : items) {
        face->Prepare();
    }
}

uint32_t CollisionBox::KindBegin(uint32_t kind) const {
    const uint32_t begins[FACE_KIND_COUNT] = {0, endWallX, endWallZ, endFloor, endLethal, endTraceOnly};
    return kind < FACE_KIND_COUNT ? begins[kind] : total;
}

uint32_t CollisionBox::KindEnd(uint32_t kind) const {
    // Water comes last and has no end field of its own, so total closes it.
    const uint32_t ends[FACE_KIND_COUNT] = {endWallX, endWallZ, endFloor, endLethal, endTraceOnly, total};
    return kind < FACE_KIND_COUNT ? ends[kind] : total;
}
