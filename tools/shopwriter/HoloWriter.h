#pragma once
// The shops' hologram resources of the game archive: the projector and hologram meshes in the hologram
// readers' stream (positions, normals and two coordinate sets per triangle), the projector's texture
// and the eleven hologram pictures "util_textures\holo_NN_<label>_128x256_32".

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CArchiveFile;

// The eleven labels, hologram 1 to 11.
extern const char* const kHoloLabels[11];

// A plate under the hologram: a flat hexagon 1.2 units across, its top face up.
std::vector<uint8_t> encodeHoloProjectorMesh();
// The hologram: an upright quad 2 units wide and 4 high around its centre, showing the whole picture.
std::vector<uint8_t> encodeHoloUfoMesh();
// "util_textures\holo_projector", "util_textures\holo_ufo", "util_textures\holo_texture" and the
// eleven pictures, with their bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> holoArchiveEntries();
// Appends those entries, less the one named, to an archive being written; false when one fails.
bool appendHoloEntries(CArchiveFile& archive, const std::string& without = {});
// A finished archive at the path that holds the hologram entries alone.
bool writeHoloArchive(const std::string& path);
