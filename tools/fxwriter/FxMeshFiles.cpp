/*
 * Generates small test shapes and writes meshes as VTF bytes or as ASE and ASC text. A shape is a
 * vertex table with three indices a triangle: the two text writers keep that indexing, while the
 * VTF writer first expands it into a plain run of vertices. The spline writer takes bare points
 * and joins them in list order. The writers expect an index count divisible by three and indices
 * that lie inside the table.
 */
#include "tools/fxwriter/FxMeshFiles.h"

#include "tools/gamedata/RecordBytes.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// The arguments are passed as doubles, so a pattern may hold only floating-point conversions; this
// is why counts are printed with "%.0f". Arguments the pattern doesn't use are ignored.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0, double d = 0.0) {
    char line[256];
    std::snprintf(line, sizeof(line), pattern, a, b, c, d);
    return line;
}

std::vector<FxMeshFileVertex> expand(const FxMeshShape& shape) {
    std::vector<FxMeshFileVertex> out;
    for (int index : shape.indices) {
        // Shared vertices are repeated: the shard's 4 vertices and 12 indices become 12 vertices.
        // The access isn't range-checked, so an index must be from 0 to the table size less one.
        out.push_back(shape.vertices[static_cast<size_t>(index)]);
    }
    return out;
}

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

std::vector<uint8_t> encodeVtf(const std::vector<FxMeshFileVertex>& triangleVertices,
                               const std::string* textureName) {
    std::vector<uint8_t> out = {'V', 'F', 'T'};
    // Null and empty differ here: a pointer to an empty name still writes the "TXR" tag, with
    // length 0.
    if (textureName != nullptr) {
        out.insert(out.end(), {'T', 'X', 'R'});
        appendInt32(out, static_cast<int32_t>(textureName->size()));
        out.insert(out.end(), textureName->begin(), textureName->end());
    } else {
        out.insert(out.end(), {'N', 'O', 'N'});
    }
    // The count is in triangles, 4 for 12 vertices. The division drops a remainder while the loop
    // writes all the vertices, so the list must hold whole triangles for the two to agree.
    appendInt32(out, static_cast<int32_t>(triangleVertices.size() / 3));
    for (const FxMeshFileVertex& v : triangleVertices) {
        appendFloat(out, v.x);
        appendFloat(out, v.y);
        appendFloat(out, v.z);
        // The cast keeps the bit pattern, so opaque white is stored as four FF bytes.
        appendInt32(out, static_cast<int32_t>(v.colour));
        appendFloat(out, v.u);
        appendFloat(out, v.v);
    }
    return out;
}

std::vector<uint8_t> encodeVtf(const FxMeshShape& shape, const std::string* textureName) {
    return encodeVtf(expand(shape), textureName);
}

std::string aseText(const FxMeshShape& shape) {
    std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*GEOMOBJECT {\n\t*NODE_NAME \"effect\"\n\t*MESH {\n";
    text += format("\t\t*MESH_NUMVERTEX %.0f\n", static_cast<double>(shape.vertices.size()));
    text += format("\t\t*MESH_NUMFACES %.0f\n", static_cast<double>(shape.indices.size() / 3));
    text += "\t\t*MESH_VERTEX_LIST {\n";
    for (size_t i = 0; i < shape.vertices.size(); ++i) {
        const FxMeshFileVertex& v = shape.vertices[i];
        // The printed number is the vertex's position in the table, which is what the face lines
        // refer to. Colour and texture coordinates aren't written in this form.
        text += format("\t\t\t*MESH_VERTEX %4.0f\t%.4f\t%.4f\t%.4f\n", static_cast<double>(i), v.x, v.y, v.z);
    }
    text += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    // Twelve indices give faces 0 to 3. A leftover index would start a face that reads past the
    // end of the list.
    for (size_t f = 0; f * 3 < shape.indices.size(); ++f) {
        char line[160];
        // Formatted directly because format() takes doubles and these are integers.
        std::snprintf(line, sizeof(line),
                      "\t\t\t*MESH_FACE %4zu:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    1\n", f,
                      shape.indices[f * 3], shape.indices[f * 3 + 1], shape.indices[f * 3 + 2]);
        text += line;
    }
    text += "\t\t}\n\t}\n}\n";
    return text;
}

std::string ascText(const FxMeshShape& shape) {
    std::string text = "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n\nNamed object: \"effect\"\n";
    char line[200];
    std::snprintf(line, sizeof(line), "Tri-mesh, Vertices: %zu     Faces: %zu\nVertex list:\n",
                  shape.vertices.size(), shape.indices.size() / 3);
    text += line;
    for (size_t i = 0; i < shape.vertices.size(); ++i) {
        const FxMeshFileVertex& v = shape.vertices[i];
        // Unlike the ASE form, a vertex line here also carries u and v.
        std::snprintf(line, sizeof(line), "Vertex %zu:  X:%.4f     Y:%.4f     Z:%.4f     U:%.4f     V:%.4f\n",
                      i, static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z),
                      static_cast<double>(v.u), static_cast<double>(v.v));
        text += line;
    }
    text += "Face list:\n";
    for (size_t f = 0; f * 3 < shape.indices.size(); ++f) {
        std::snprintf(line, sizeof(line), "Face %zu:    A:%d B:%d C:%d AB:1 BC:1 CA:1\nSmoothing:  1\n", f,
                      shape.indices[f * 3], shape.indices[f * 3 + 1], shape.indices[f * 3 + 2]);
        text += line;
    }
    return text;
}

std::string aseSplineText(const std::vector<FxMeshFileVertex>& points) {
    std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*SHAPEOBJECT {\n\t*SHAPE_LINECOUNT 1\n\t*SHAPE_LINE 0 {\n";
    text += format("\t\t*SHAPE_VERTEXCOUNT %.0f\n", static_cast<double>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        const FxMeshFileVertex& p = points[i];
        text +=
            format("\t\t*SHAPE_VERTEX_KNOT %4.0f\t%.4f\t%.4f\t%.4f\n", static_cast<double>(i), p.x, p.y, p.z);
    }
    text += "\t}\n}\n";
    return text;
}

FxMeshShape fxSphereShape(int rings, int segments) {
    FxMeshShape shape;
    // Both loops include their last step, giving (rings + 1) x (segments + 1) vertices: 2 rings
    // and 4 segments make 15 vertices and 48 indices. Both arguments are divisors and must be at
    // least 1.
    for (int r = 0; r <= rings; ++r) {
        const float polar = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float azimuth = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            FxMeshFileVertex v;
            // At the first and last row the sine is zero or nearly so, which draws the whole row
            // together at a pole; the quads there have one triangle of practically no area.
            v.x = std::sin(polar) * std::cos(azimuth);
            v.y = std::cos(polar);
            v.z = std::sin(polar) * std::sin(azimuth);
            // The last column lies where the first does but has u 1 instead of 0, so the texture
            // doesn't run backwards across the seam.
            v.u = static_cast<float>(s) / static_cast<float>(segments);
            v.v = static_cast<float>(r) / static_cast<float>(rings);
            shape.vertices.push_back(v);
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s;
            // With 4 segments a row is 5 vertices long, so ring 1, segment 2 starts at 7 and gives
            // the triangles 7, 12, 8 and 8, 12, 13.
            shape.indices.insert(shape.indices.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
        }
    }
    return shape;
}

FxMeshShape fxFlatRingShape(float inner, float outer, int segments) {
    FxMeshShape shape;
    for (int s = 0; s < segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        FxMeshFileVertex in, out;
        in.x = inner * std::cos(a);
        in.y = inner * std::sin(a);
        out.x = outer * std::cos(a);
        out.y = outer * std::sin(a);
        // Inner vertices get even numbers and outer ones odd, which the index loop counts on. Z
        // and the texture coordinates stay zero.
        shape.vertices.push_back(in);
        shape.vertices.push_back(out);
    }
    for (int s = 0; s < segments; ++s) {
        const int i0 = 2 * s;
        // The remainder closes the ring without repeated vertices: with 4 segments the last quad
        // starts at 6 and joins back to 0.
        const int i1 = 2 * ((s + 1) % segments);
        shape.indices.insert(shape.indices.end(), {i0, i0 + 1, i1, i1, i0 + 1, i1 + 1});
    }
    return shape;
}

FxMeshShape fxShardShape(int variant) {
    // Variants 0, 1 and 2 stretch by 1, 1.4 and 1.8, and variant 3 repeats 0. The stretch affects
    // the first corner's height, 0.5 to 0.9, and the fourth corner's x.
    const float stretch = 1.0f + 0.4f * static_cast<float>(variant % 3);
    FxMeshShape shape;
    const float corners[4][3] = {{0.0f, 0.5f * stretch, 0.0f},
                                 {0.45f, -0.2f, 0.2f},
                                 {-0.35f, -0.25f, 0.3f},
                                 {0.05f * stretch, -0.15f, -0.4f}};
    for (const auto& c : corners) {
        FxMeshFileVertex v;
        v.x = c[0];
        v.y = c[1];
        v.z = c[2];
        // Maps -1 to 1 onto 0 to 1, so an x of 0.45 becomes 0.725.
        v.u = 0.5f + 0.5f * c[0];
        v.v = 0.5f + 0.5f * c[1];
        shape.vertices.push_back(v);
    }
    // The four faces use each set of three corners once, and neighbours run along their common
    // edge in opposite directions, which keeps the winding consistent.
    shape.indices = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
    return shape;
}

std::vector<uint8_t> textBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}
