#pragma once
// One quadrant of a segment as the collision grid sees it: the collision faces that reach into it,
// sorted by kind (walls along x, walls along z, floors, lethal, trace-only, water faces) with the
// boundaries of each kind, their height range and the box's flags.

#include "emf_tools/CollisionFace.h"

#include <cstdint>
#include <vector>

// Box flags, set when the grid classifies the box.
constexpr uint32_t BOX_STACKED = 1;
constexpr uint32_t BOX_WATER = 2;
constexpr uint32_t BOX_LETHAL = 4;

class CollisionBox {
public:
    static constexpr uint32_t kFirstGrowStep = 500;

    // Empty, ready for the faces of a segment that has collision faces or not.
    void Clear(bool segmentHasFaces);
    // Files a face: its kind, the kind's count, the total and the height range.
    void File(CollisionFace* face);
    // The faces sorted by kind with the kind boundaries; each face not yet prepared is prepared.
    void Finish();

    // Faces [begin, end) of one kind in the sorted array.
    uint32_t KindBegin(uint32_t kind) const;
    uint32_t KindEnd(uint32_t kind) const;

    uint32_t flags = 0;
    uint32_t endWallX = 0;
    uint32_t endWallZ = 0;
    uint32_t total = 0;
    int32_t hasFaces = 0;
    float minY = 0.0f;
    float maxY = 0.0f;
    uint32_t endFloorCopy = 0;
    uint32_t endFloor = 0;
    uint32_t endLethal = 0;
    uint32_t endTraceOnly = 0;
    uint32_t growStep = kFirstGrowStep;
    // While filing: the faces in filing order; once finished: the sorted array of exactly total faces.
    std::vector<CollisionFace*> items;
    uint32_t kindCount[FACE_KIND_COUNT] = {};

    const std::vector<CollisionFace*>& Sorted() const { return items; }
};
