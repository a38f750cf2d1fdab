#pragma once
// The sky's files: the sky dome's triangle mesh and the three pictures, as the map's textures
// archive holds them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TriMesh;

// The sky mesh as stored (z up): a flattened hemisphere 100 units wide in radius and 115 high, its rim
// on the ground plane, with two coordinate sets: the first runs down the gradient picture from the
// zenith (v 0) to the rim (v 1), the second lays the clouds over the dome from above, twice across.
void buildSkyMesh(TriMesh& mesh);
// The same encoded as a triangle-mesh file.
std::vector<uint8_t> encodeSkyMesh();

// "util_objects\sky_mesh", "util_textures\sky_gradient", "util_textures\sun" and "util_textures\moon"
// with their bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> skyArchiveEntries();
