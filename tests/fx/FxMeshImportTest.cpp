// The effect mesh readers: ASE, ASC and VTF files from our own writer, their axes, order, centring and
// texture names, and a table of malformed files, each refused whole with its log line.

#include "fx/FxMeshImport.h"
#include "FxTestSupport.h"
#include "engine/MemFile.h"
#include "tools/fxwriter/FxMeshFiles.h"

#include <cstring>
#include <functional>

namespace {

FxMeshFileVertex vertexAt(float x, float y, float z, float u = 0.0f, float v = 0.0f) {
    FxMeshFileVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// Two triangles over four vertices: A = (0, 1, 2), B = (0, 2, 3).
FxMeshShape twoFaces() {
    // The coordinates all differ, so an axis swap or a wrong vertex shows in the numbers. The
    // faces share vertices 0 and 2 and differ in 1 and 3, which lets the tests tell face order
    // from corner order.
    FxMeshShape shape;
    shape.vertices = {vertexAt(1, 2, 3, 0.1f, 0.2f), vertexAt(4, 5, 6, 0.3f, 0.4f),
                      vertexAt(7, 8, 9, 0.5f, 0.6f), vertexAt(-1, -2, -3, 0.7f, 0.8f)};
    shape.indices = {0, 1, 2, 0, 2, 3};
    return shape;
}

void expectPosition(const FxVertex& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

class FxMeshImportTest : public FxManagerTest {
protected:
    // The loop over malformed texts writes the same names again and again, so writing has to
    // replace what was there before.
    std::string writeText(const std::string& name, const std::string& text) {
        const std::string path = scratch.path(name);
        writeBytes(path, bytesOf(text));
        return path;
    }
    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = scratch.path(name);
        writeBytes(path, bytes);
        return path;
    }

    // The readers fill these through pointers. GoogleTest builds a new fixture for each test, so
    // they start at zero, but nothing here resets them between two imports in one test.
    int vertexCount = 0;
    int triangleCount = 0;
};

} // namespace

TEST_F(FxMeshImportTest, AseFacesComeInReverseOrderWithYAndZSwapped) {
    // A name left from an earlier import is planted here, so the empty name checked below proves
    // that the ASE reader clears the global.
    std::strcpy(g_szFxImportedTextureName, "stale");
    const std::string path = writeText("two.ase", aseText(twoFaces()));
    const FxMeshVertices mesh = importMeshASE(path.c_str(), &vertexCount, &triangleCount);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(triangleCount, 2);
    // The result is a plain triangle list without indices: 2 faces with 3 corners give 6 vertices,
    // though the file holds 4. Vertices 0 and 2 turn up twice.
    EXPECT_EQ(vertexCount, 6);
    EXPECT_STREQ(g_szFxImportedTextureName, "");
    // B = (0, 2, 3) first, then A = (0, 1, 2); every vertex stored as (x, z, y).
    expectPosition(mesh[0], 1, 3, 2);
    // File vertex 2 is (7, 8, 9) and becomes (7, 9, 8). The faces are reversed as wholes: within
    // face B the corners still come as 0, 2, 3.
    expectPosition(mesh[1], 7, 9, 8);
    expectPosition(mesh[2], -1, -3, -2);
    expectPosition(mesh[3], 1, 3, 2);
    expectPosition(mesh[4], 4, 6, 5);
    expectPosition(mesh[5], 7, 9, 8);
}

TEST_F(FxMeshImportTest, AscReadsWordsAfterColonsBecomeBlanks) {
    const std::string path = writeText("two.asc", ascText(twoFaces()));
    const FxMeshVertices mesh = importMeshASC(path.c_str(), &vertexCount, &triangleCount);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(triangleCount, 2);
    EXPECT_STREQ(g_szFxImportedTextureName, "");
    expectPosition(mesh[0], 1, 3, 2);
    expectPosition(mesh[1], 7, 9, 8);
    expectPosition(mesh[2], -1, -3, -2);
    expectPosition(mesh[4], 4, 6, 5);
    EXPECT_EQ(mesh[0].colour, 0x00FFFFFFu);
    // Output vertex 1 is file vertex 2, so it carries that vertex's 0.5 and 0.6. Here v comes
    // through as written, whereas the VTF reader turns it round.
    EXPECT_FLOAT_EQ(mesh[1].u, 0.5f);
    EXPECT_FLOAT_EQ(mesh[1].v, 0.6f);
}

TEST_F(FxMeshImportTest, VtfIsCentredFlippedAndNamesItsTexture) {
    // x runs from 2 to 6, y from 0 to 4, z from -1 to 1.
    std::vector<FxMeshFileVertex> triangle = {vertexAt(2, 0, -1, 0.0f, 0.25f), vertexAt(6, 4, 1, 1.0f, 1.0f),
                                              vertexAt(4, 2, 0, 0.5f, 0.0f)};
    const std::string texture = "shard.tga";
    const std::string named = writeFile("named.vtf", encodeVtf(triangle, &texture));
    FxMeshVertices mesh = importMeshVTF(named.c_str(), &vertexCount, &triangleCount);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(triangleCount, 1);
    EXPECT_EQ(vertexCount, 3);
    EXPECT_STREQ(g_szFxImportedTextureName, "shard.tga");
    // The middle of the extents is (4, 2, 0), and it is subtracted from the vertices: (2, 0, -1)
    // becomes (-2, -2, -1), and the third vertex, lying on the middle, becomes the origin. Unlike
    // the text readers, this one swaps no axes and keeps the file's order.
    expectPosition(mesh[0], -2, -2, -1);
    expectPosition(mesh[1], 2, 2, 1);
    expectPosition(mesh[2], 0, 0, 0);
    // v becomes 1 - v, so 0.25 gives 0.75 and 1 gives 0, while u stays as it was.
    EXPECT_FLOAT_EQ(mesh[0].v, 0.75f);
    EXPECT_FLOAT_EQ(mesh[1].v, 0.0f);
    EXPECT_FLOAT_EQ(mesh[2].v, 1.0f);
    EXPECT_FLOAT_EQ(mesh[1].u, 1.0f);

    const std::string unnamed = writeFile("unnamed.vtf", encodeVtf(triangle, nullptr));
    mesh = importMeshVTF(unnamed.c_str(), &vertexCount, &triangleCount);
    ASSERT_NE(mesh, nullptr);
    // A file without a texture name gets this default. The global still held shard.tga from the
    // import before, so the check also shows that the old name is replaced.
    EXPECT_STREQ(g_szFxImportedTextureName, "bielizna.tga");

    useArchive({{"FXResource\\msh\\named.vtf", encodeVtf(triangle, &texture)}});
    mesh = importMeshVTFFromArchive("FXResource\\msh\\named.vtf", &vertexCount, &triangleCount);
    ASSERT_NE(mesh, nullptr);
    expectPosition(mesh[1], 2, 2, 1);
    EXPECT_STREQ(g_szFxImportedTextureName, "shard.tga");
}

TEST_F(FxMeshImportTest, TheExtensionChoosesTheReader) {
    const FxMeshShape shape = twoFaces();
    const std::string ase = writeText("upper.ASE", aseText(shape));
    const std::string asc = writeText("lower.asc", ascText(shape));
    const std::string vtf = writeFile("mesh.VTF", encodeVtf(shape, nullptr));
    // The content is a valid ASE text, so nothing but the extension can be the reason for the
    // refusal below.
    const std::string other = writeText("mesh.txt", aseText(shape));
    EXPECT_NE(importMeshByExtension(ase.c_str(), &vertexCount, &triangleCount), nullptr);
    EXPECT_NE(importMeshByExtension(asc.c_str(), &vertexCount, &triangleCount), nullptr);
    EXPECT_NE(importMeshByExtension(vtf.c_str(), &vertexCount, &triangleCount), nullptr);
    // The text readers leave an empty name behind, so this default shows that the upper-case .VTF
    // went to the VTF reader.
    EXPECT_STREQ(g_szFxImportedTextureName, "bielizna.tga");
    EXPECT_EQ(importMeshByExtension(other.c_str(), &vertexCount, &triangleCount), nullptr);
}

namespace {

struct MalformedText {
    const char* name;
    bool asc;
    std::string text;
    const char* logLine;
};

std::string aseHeader(const char* vertices, const char* faces) {
    return std::string("*MESH_NUMVERTEX ") + vertices + "\n*MESH_NUMFACES " + faces + "\n";
}

const char kAseVertex[] = "*MESH_VERTEX    0\t1.0\t2.0\t3.0\n";

} // namespace

TEST_F(FxMeshImportTest, MalformedTextFilesAreRefusedWhole) {
    // Where three vertices are promised and one is given, the face names 0, 0, 0 and is valid, so
    // the shortage itself must be caught. The rows with 65537 triangles and -3 vertices have no
    // vertex or face lines, yet the log must blame the count, so counts are checked before missing
    // lines. An index with no number after its colon is treated like one outside the table.
    const std::vector<MalformedText> cases = {
        {"face beyond the vertex table", false,
         aseHeader("1", "1") + kAseVertex + "*MESH_FACE    0:    A:    0 B:    1 C:    0\n",
         "face names a vertex outside the vertex table"},
        {"negative face index", false,
         aseHeader("1", "1") + kAseVertex + "*MESH_FACE    0:    A:   -1 B:    0 C:    0\n",
         "face names a vertex outside the vertex table"},
        {"face index that is no number", false, aseHeader("1", "1") + kAseVertex + "*MESH_FACE    0:    A:\n",
         "face names a vertex outside the vertex table"},
        {"more faces than lines", false,
         aseHeader("1", "2") + kAseVertex + "*MESH_FACE    0:    A:    0 B:    0 C:    0\n",
         "fewer vertices or faces than its counts"},
        {"more vertices than lines", false,
         aseHeader("3", "1") + kAseVertex + "*MESH_FACE    0:    A:    0 B:    0 C:    0\n",
         "fewer vertices or faces than its counts"},
        {"too many triangles", false, aseHeader("3", "65537"), "triangle count out of range"},
        {"negative vertex count", false, aseHeader("-3", "1"), "vertex count out of range"},
        {"vertex without numbers", false, aseHeader("1", "1") + "*MESH_VERTEX    0\t1.0\n",
         "vertex line without three numbers"},
        {"no faces at all", false, aseHeader("1", "0") + kAseVertex, "no triangles"},
        {"asc face beyond the table", true,
         "Tri-mesh, Vertices: 1     Faces: 1\nVertex 0:  X:1 Y:2 Z:3\nFace 0:    A:0 B:5 C:0\n",
         "face names a vertex outside the vertex table"},
        {"asc fewer vertices", true,
         "Tri-mesh, Vertices: 2     Faces: 1\nVertex 0:  X:1 Y:2 Z:3\nFace 0:    A:0 B:0 C:0\n",
         "fewer vertices or faces than its counts"},
        {"asc vertex without numbers", true, "Tri-mesh, Vertices: 1     Faces: 1\nVertex 0:  X:1\n",
         "vertex line without three numbers"},
    };
    for (const MalformedText& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeText(c.asc ? "bad.asc" : "bad.ase", c.text);
        FxMeshVertices mesh;
        const std::string log = capturedLog([&] {
            mesh = c.asc ? importMeshASC(path.c_str(), &vertexCount, &triangleCount)
                         : importMeshASE(path.c_str(), &vertexCount, &triangleCount);
        });
        EXPECT_EQ(mesh, nullptr);
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        EXPECT_NE(log.find("file refused"), std::string::npos) << log;
    }
}

namespace {

// Builds a VTF file by hand: the magic VFT, a three-letter tag, for TXR a name length and the
// name, then the triangle count and zeroed vertex bytes. Length and count are passed apart from
// the data they describe, so a row can make them disagree, such as a length of 40 before the 5
// letters of "short".
std::vector<uint8_t> vtfBytes(const std::string& tag, int32_t nameLength, const std::string& name,
                              int32_t triangles, size_t vertexBytes) {
    std::vector<uint8_t> out = bytesOf("VFT" + tag);
    if (tag == "TXR") {
        // The cast keeps the bits of a negative length: -1 is written as four FF bytes and reads
        // back as -1 in a signed 32-bit integer. The triangle count goes the same way.
        putLE32(out, static_cast<uint32_t>(nameLength));
        out.insert(out.end(), name.begin(), name.end());
    }
    putLE32(out, static_cast<uint32_t>(triangles));
    out.insert(out.end(), vertexBytes, 0);
    return out;
}

struct MalformedVtf {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* logLine;
};

} // namespace

TEST_F(FxMeshImportTest, MalformedVtfFilesAreRefusedWhole) {
    // The 256-byte name is really there, so its length alone breaks the limit. With length 40,
    // only 5 name bytes and 4 count bytes are left, so the name would run past the end. A file
    // that ends one byte into the count is reported as a bad count, not as a short header.
    const std::vector<MalformedVtf> cases = {
        {"name length above 255", vtfBytes("TXR", 256, std::string(256, 'a'), 1, 72),
         "texture name length out of range"},
        {"name beyond the data", vtfBytes("TXR", 40, "short", 0, 0), "texture name length out of range"},
        {"negative name length", vtfBytes("TXR", -1, "", 1, 72), "texture name length out of range"},
        {"vertices beyond the data", vtfBytes("NON", 0, "", 2, 72),
         "fewer vertex bytes than its triangle count"},
        {"no triangles", vtfBytes("NON", 0, "", 0, 0), "triangle count out of range"},
        {"too many triangles", vtfBytes("NON", 0, "", 65537, 0), "triangle count out of range"},
        {"negative triangles", vtfBytes("NON", 0, "", -2, 0), "triangle count out of range"},
        {"cut in the tag", {'V', 'F', 'T', 'T'}, "cut short in its header"},
        {"cut before the count", {'V', 'F', 'T', 'N', 'O', 'N', 1}, "triangle count out of range"},
    };
    for (const MalformedVtf& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile("bad.vtf", c.bytes);
        FxMeshVertices mesh;
        const std::string log =
            capturedLog([&] { mesh = importMeshVTF(path.c_str(), &vertexCount, &triangleCount); });
        EXPECT_EQ(mesh, nullptr);
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    }
}

TEST_F(FxMeshImportTest, MissingFilesAndWrongMagicsAreLogged) {
    const std::string missing = scratch.path("missing.ase");
    const std::string wrong = writeFile("wrong.vtf", bytesOf("VTF is not the magic"));
    useArchive({{"FXResource\\msh\\wrong.vtf", bytesOf("XYZ")}});
    // Wrapping the calls in functions lets different readers share one table. The lambdas hold the
    // paths by reference, which works because the table is a later local of the same test and is
    // destroyed before them.
    struct Case {
        std::function<FxMeshVertices()> import;
        std::string logLine;
    };
    // The paths are part of the expected text, so the log must name the file. The VTF reader words
    // a missing file and a wrong magic differently.
    const std::vector<Case> cases = {
        {[&] { return importMeshASE(missing.c_str(), &vertexCount, &triangleCount); },
         "importMeshASE (" + missing + ") failed"},
        {[&] { return importMeshASC(missing.c_str(), &vertexCount, &triangleCount); },
         "importMeshASC (" + missing + ") failed"},
        {[&] { return importMeshVTF(missing.c_str(), &vertexCount, &triangleCount); },
         "importMeshVTF (" + missing + ") failed fileopen"},
        {[&] { return importMeshVTF(wrong.c_str(), &vertexCount, &triangleCount); },
         "importMeshVTF (" + wrong + ") non VTF???"},
        {[&] { return importMeshVTFFromArchive("FXResource\\msh\\none.vtf", &vertexCount, &triangleCount); },
         "Cannot find VTFMesh FXResource\\msh\\none.vtf in archive\n"},
        {[&] { return importMeshVTFFromArchive("FXResource\\msh\\wrong.vtf", &vertexCount, &triangleCount); },
         "Not VTFMesh file format - FXResource\\msh\\wrong.vtf\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        FxMeshVertices mesh;
        const std::string log = capturedLog([&] { mesh = c.import(); });
        EXPECT_EQ(mesh, nullptr);
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    }
}

TEST_F(FxMeshImportTest, SplinePointsFollowTheCountWithYAndZSwapped) {
    const std::string path =
        writeText("line.ase", aseSplineText({vertexAt(1, 2, 3), vertexAt(4, 5, 6), vertexAt(-7, 8, -9)}));
    const std::unique_ptr<FxSplinePoints> spline = importSpline(path.c_str());
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(spline->list.Count(), 3);
    // The ends are read through pointers in the list's nodes, so the count is asserted first. The
    // last knot (-7, 8, -9) becomes (-7, -9, 8), and the head is the first knot: file order is
    // kept.
    const D3DXVECTOR3& last = *spline->list.Tail()->value;
    EXPECT_EQ(last, D3DXVECTOR3(-7, -9, 8));
    EXPECT_EQ(*spline->list.Head()->value, D3DXVECTOR3(1, 3, 2));

    // The count promises three knots and one follows, so the spline is refused and not returned
    // with a single point.
    const std::string cut = writeText("cut.ase", "*SHAPE_VERTEXCOUNT 3\n\t*SHAPE_VERTEX_KNOT 0\t1\t2\t3\n");
    std::unique_ptr<FxSplinePoints> refused;
    const std::string log = capturedLog([&] { refused = importSpline(cut.c_str()); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(log.find("file refused"), std::string::npos);
    const std::string missing = scratch.path("none.ase");
    const std::string missingLog = capturedLog([&] { refused = importSpline(missing.c_str()); });
    EXPECT_NE(missingLog.find("importSpline (" + missing + ") failed"), std::string::npos);
}
