#pragma once
// The demo's plants: "plantsmeshes.txt" with four kinds (grass tufts, bushes, small trees, flowers),
// their meshes (crossed quads, and small trunks under crossed leaves) with leaf textures, and the plants
// file painted over the demo map: grass with flowers, bushes and a few trees on its grass segments,
// nothing on the rock and sand segments, the water, the courtyard and the other features in the middle.

#include "tools/models/ModelGen.h"
#include "tools/plants/PlantsFile.h"

#include <string>
#include <vector>

// Kinds of the demo's plants (density nibble and "KIND_" section number - 1).
namespace demoplants {
constexpr int kGrass = 0;
constexpr int kBush = 1;
constexpr int kTree = 2;
constexpr int kFlower = 3;
} // namespace demoplants

std::string demoPlantsMeshesText();
// The plant meshes ("plants\<name>.msh") and their textures ("Textures\<name>.tga").
std::vector<GeneratedFile> makePlantMeshes();
// The densities over a map of columns x rows segments of 50 units as the map generator lays it out.
PlantDensityMap demoPlantDensities(int columns, int rows);
