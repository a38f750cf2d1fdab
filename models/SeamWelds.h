#pragma once
// The seam welds of the last appearance composition: one record per dropped composite vertex (position
// offsets, three times the vertex), the chosen model that owned it and the face corner it was found at.

#include <cstdint>
#include <vector>

struct SeamWeld {
    int32_t iKept;
    int32_t iDropped;
    int32_t iModel;
    int32_t iFace;
    int32_t iCorner;
};

const std::vector<SeamWeld>& seamWelds();
