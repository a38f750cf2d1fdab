#pragma once
// Effect meshes for tests and the demo, written from the three formats' layouts: VTF (binary: "VFT",
// a tag, with "TXR" the texture name, the triangle count and three 24-byte vertices a triangle), ASE
// (the 3D Studio ASCII export's mesh lines, and a shape's points for splines) and ASC (3D Studio ASC
// text). A few generated shapes: a unit sphere, a flat ring and a debris shard.

#include <cstdint>
#include <string>
#include <vector>

struct FxMeshFileVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t colour = 0xFFFFFFFF;
    float u = 0.0f, v = 0.0f;
};

// A shape as a vertex table and triangles of three indices into it.
struct FxMeshShape {
    std::vector<FxMeshFileVertex> vertices;
    std::vector<int> indices;
};

// Three vertices a triangle; without a texture name the tag is "NON" (the reader then gives its
// default texture).
std::vector<uint8_t> encodeVtf(const std::vector<FxMeshFileVertex>& triangleVertices,
                               const std::string* textureName);
std::vector<uint8_t> encodeVtf(const FxMeshShape& shape, const std::string* textureName);
// Positions written as the format has them (the readers swap y and z).
std::string aseText(const FxMeshShape& shape);
std::string ascText(const FxMeshShape& shape);
// An ASE shape object whose one line runs through the points.
std::string aseSplineText(const std::vector<FxMeshFileVertex>& points);

// A sphere of radius 1 around the origin (y from -1 to 1), rings x segments quads.
FxMeshShape fxSphereShape(int rings, int segments);
// A flat ring in the ASE's own axes (x, y level, z up) between the radii.
FxMeshShape fxFlatRingShape(float inner, float outer, int segments);
// A small irregular four-sided shard about the origin, a fragment of debris; variant 0 to 2.
FxMeshShape fxShardShape(int variant);

std::vector<uint8_t> textBytes(const std::string& text);
