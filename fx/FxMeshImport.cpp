/*
 * Turns ASE and ASC text meshes and binary VTF meshes into a flat array of three vertices a
 * triangle, and ASE shapes into point lists. The text readers pass lines through forEachLine to a
 * handler of their format, which fills a TextMesh; its finish gives the array or null. The VTF
 * reader takes finished vertices out of a memory file and centres them. The texture name leaves
 * through the global g_szFxImportedTextureName, so a caller must use or copy it before the next
 * import overwrites it. Vertex and triangle counts are written only on success.
 */
#include "fx/FxMeshImport.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "platform/sys/SysPath.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

char g_szFxImportedTextureName[FX_MESH_NAME_SIZE] = {};

namespace {

// Lines of at most 254 characters, as the text formats were written.
constexpr int kLineSize = 255;
// A table holds at most three vertices for every triangle a mesh may have.
constexpr int kMaxVertices = 3 * FX_MESH_MAX_TRIANGLES;
// Read as D3DCOLOR, ASE vertices are opaque white and ASC vertices white with zero alpha.
constexpr uint32_t kTextWhite = 0xFFFFFFFF;
constexpr uint32_t kAscColour = 0x00FFFFFF;
// Not a number, so a missing word fails parseInt and parseFloat and the line is refused; a bare
// strtof turns it into 0.
constexpr char kNotFound[] = "<not found>";
constexpr char kDefaultTexture[] = "bielizna.tga";

void reportTexture(const char* name) {
    // strncpy writes no end mark when the name fills the space, so the last byte is set by hand.
    std::strncpy(g_szFxImportedTextureName, name, FX_MESH_NAME_SIZE - 1);
    g_szFxImportedTextureName[FX_MESH_NAME_SIZE - 1] = 0;
}

// The fields of a line split at any of the separators; line ends separate too.
std::vector<std::string_view> splitLine(const char* line, const char* separators) {
    // The views point into the line, so they hold only while its buffer is unchanged. Separators
    // in a row give empty fields: "a", tab, tab, "b" split at tabs gives "a", "" and "b".
    std::vector<std::string_view> fields;
    const std::string_view text(line);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Word n (counted from 1) of a line whose words are separated by blanks and tabs, or "<not found>".
std::string wordOf(const char* line, int n) {
    // Empty fields are not counted, so a run of blanks separates like a single one.
    int index = 0;
    for (std::string_view field : splitLine(line, " \t\r\n")) {
        if (!field.empty() && ++index == n) {
            return std::string(field);
        }
    }
    return kNotFound;
}

std::string lastWord(const char* line) {
    std::string last = kNotFound;
    for (std::string_view field : splitLine(line, " \t\r\n")) {
        if (!field.empty()) {
            last = std::string(field);
        }
    }
    return last;
}

// A whole word as an integer or a float; false for anything else.
bool parseInt(const std::string& word, long* value) {
    char* end = nullptr;
    // strtol reports overflow through errno and leaves it alone on success, so an old error would
    // refuse a good number.
    errno = 0;
    *value = std::strtol(word.c_str(), &end, 10);
    return end != word.c_str() && *end == 0 && errno == 0;
}

bool parseFloat(std::string_view text, float* value) {
    // A view has no end mark of its own, so strtof needs a terminated copy.
    const std::string word(text);
    char* end = nullptr;
    *value = std::strtof(word.c_str(), &end);
    while (end != nullptr && (*end == ' ' || *end == '\r' || *end == '\n')) {
        ++end;
    }
    return end != word.c_str() && *end == 0;
}

// The last three tab-separated numbers of a line; false when it has fewer after its first field.
bool lastThreeNumbers(const char* line, float (&xyz)[3]) {
    // Only tabs separate here, so the last field keeps its line end, which parseFloat skips.
    const std::vector<std::string_view> fields = splitLine(line, "\t");
    if (fields.size() < 4) {
        return false;
    }
    // Counted from the end, so leading tabs do not matter: two tabs, "*MESH_VERTEX 0" and three
    // numbers make six fields, and fields 3, 4 and 5 are read.
    for (int i = 0; i < 3; ++i) {
        if (!parseFloat(fields[fields.size() - 3 + i], &xyz[i])) {
            return false;
        }
    }
    return true;
}

// A count of a header line: 0 to the limit.
bool readCount(const std::string& word, int limit, int* count) {
    // On failure count keeps its old value; readSpline relies on this to keep its -1.
    long value = 0;
    if (!parseInt(word, &value) || value < 0 || value > limit) {
        return false;
    }
    *count = static_cast<int>(value);
    return true;
}

// What a text importer has read so far: the vertex table and the triangles, which fill the output
// from its end (the output holds them in reverse file order).
class TextMesh {
public:
    // Both texts are kept as pointers, so they must outlive the object.
    TextMesh(const char* format, const char* name) : m_format(format), m_name(name) {}

    // Returns false so that a handler can pass the result straight on and stop the line loop; the
    // flag then makes finish give null.
    bool fail(const char* what) {
        logDebug("%s (%s): %s, file refused\n", m_format, m_name, what);
        m_failed = true;
        return false;
    }
    bool failed() const { return m_failed; }

    // A later count line empties the table and starts again, so a further mesh in the same file
    // replaces the one before once both its counts are read. Triangles already added keep their
    // own vertex copies.
    bool setVertexCount(const std::string& word) {
        if (!readCount(word, kMaxVertices, &m_vertexCount)) {
            return fail("vertex count out of range");
        }
        m_vertices.assign(static_cast<size_t>(m_vertexCount), FxVertex{});
        m_verticesRead = 0;
        return true;
    }
    bool setTriangleCount(const std::string& word) {
        if (!readCount(word, FX_MESH_MAX_TRIANGLES, &m_triangleCount)) {
            return fail("triangle count out of range");
        }
        // Sized at once, because addTriangle writes by position from the end rather than
        // appending.
        m_output.assign(static_cast<size_t>(m_triangleCount) * 3, FxVertex{});
        m_trianglesRead = 0;
        return true;
    }
    // addVertex and addTriangle do not check for room themselves: the caller must ask these two
    // first. Surplus vertex and face lines are thereby ignored.
    bool wantsVertex() const { return m_verticesRead < m_vertexCount; }
    bool wantsTriangle() const { return m_trianglesRead < m_triangleCount; }

    // Stored as (x, z, y).
    void addVertex(const float (&xyz)[3], uint32_t colour, float u, float v) {
        // With the swap (1, 2, 3) is stored as x 1, y 3, z 2. Swapping two axes mirrors the mesh,
        // so a change here also flips the winding of its faces.
        m_vertices[static_cast<size_t>(m_verticesRead++)] = FxVertex{xyz[0], xyz[2], xyz[1], colour, u, v};
    }
    bool addTriangle(const std::string& a, const std::string& b, const std::string& c) {
        // With three triangles the first read goes to (3 - 1 - 0) * 3 = 6, the second to 3 and the
        // last to 0. The corners within a triangle keep their order.
        const size_t place = static_cast<size_t>(m_triangleCount - 1 - m_trianglesRead) * 3;
        const std::string* words[3] = {&a, &b, &c};
        for (int corner = 0; corner < 3; ++corner) {
            long index = 0;
            if (!parseInt(*words[corner], &index) || index < 0 || index >= m_vertexCount) {
                return fail("face names a vertex outside the vertex table");
            }
            // The vertex is copied as it stands now, so the vertex lines must come before the
            // faces that name them.
            m_output[place + static_cast<size_t>(corner)] = m_vertices[static_cast<size_t>(index)];
        }
        ++m_trianglesRead;
        return true;
    }

    // Decides whether what was read is a whole mesh. An earlier failure has its log line already,
    // so it returns without a second one.
    FxMeshVertices finish(int* vertexCount, int* triangleCount) {
        if (m_failed) {
            return nullptr;
        }
        if (m_verticesRead < m_vertexCount || m_trianglesRead < m_triangleCount) {
            fail("fewer vertices or faces than its counts");
            return nullptr;
        }
        // A file without count lines also ends here, since zero read against zero expected passes
        // the test above.
        if (m_triangleCount == 0) {
            fail("no triangles");
            return nullptr;
        }
        // A vector cannot hand over its buffer, so the vertices are copied into an array the
        // caller owns.
        FxMeshVertices out(new FxVertex[m_output.size()]);
        std::memcpy(out.get(), m_output.data(), m_output.size() * sizeof(FxVertex));
        *vertexCount = m_triangleCount * 3;
        *triangleCount = m_triangleCount;
        return out;
    }

private:
    const char* m_format;
    const char* m_name;
    std::vector<FxVertex> m_vertices;
    std::vector<FxVertex> m_output;
    int m_vertexCount = 0;
    int m_verticesRead = 0;
    int m_triangleCount = 0;
    int m_trianglesRead = 0;
    bool m_failed = false;
};

// Reads lines until an empty one or the end; the handler returns false to stop.
template <class F> void forEachLine(FILE* file, F handle) {
    char line[kLineSize];
    // A blank line still holds its line end and does not stop the loop; a line starting with a
    // zero byte does. A longer line arrives in pieces of up to 254 characters, each handed over as
    // a line.
    while (std::fgets(line, sizeof(line), file) != nullptr && line[0] != 0) {
        if (!handle(line)) {
            return;
        }
    }
}

FILE* openText(const char* path, const char* format) {
    FILE* file = sysFopen(path, "r");
    if (file == nullptr) {
        logDebug("%s (%s) failed\n", format, path);
    }
    return file;
}

bool contains(const char* line, const char* text) {
    return std::strstr(line, text) != nullptr;
}

// Lines without one of the four tags are skipped with true; false ends the reading.
bool readAseLine(TextMesh& mesh, const char* line) {
    if (contains(line, "*MESH_NUMVERTEX")) {
        return mesh.setVertexCount(lastWord(line));
    }
    if (contains(line, "*MESH_NUMFACES")) {
        return mesh.setTriangleCount(lastWord(line));
    }
    // The blank after the tag matters: without it "*MESH_VERTEX_LIST" would match and be refused
    // for having no numbers. The same holds for "*MESH_FACE ".
    if (mesh.wantsVertex() && contains(line, "*MESH_VERTEX ")) {
        float xyz[3];
        if (!lastThreeNumbers(line, xyz)) {
            return mesh.fail("vertex line without three numbers");
        }
        mesh.addVertex(xyz, kTextWhite, 0.0f, 0.0f);
        return true;
    }
    if (mesh.wantsTriangle() && contains(line, "*MESH_FACE ")) {
        // In "*MESH_FACE 0: A: 5 B: 6 C: 7" words 4, 6 and 8 are 5, 6 and 7, the three vertex
        // indices.
        return mesh.addTriangle(wordOf(line, 4), wordOf(line, 6), wordOf(line, 8));
    }
    return true;
}

bool readAscLine(TextMesh& mesh, char* line) {
    // With colons made blanks, "X:1.0" and "X: 1.0" split into the same two words, so the fixed
    // word numbers below fit both spellings.
    for (char* colon = std::strchr(line, ':'); colon != nullptr; colon = std::strchr(colon, ':')) {
        *colon = ' ';
    }
    if (contains(line, "Tri-mesh")) {
        // "Tri-mesh, Vertices: 8 Faces: 12" has 8 as word 3 and 12 as word 5.
        return mesh.setVertexCount(wordOf(line, 3)) && mesh.setTriangleCount(wordOf(line, 5));
    }
    // The test for "list" keeps headings such as "Vertex list:" from being read as a vertex.
    if (contains(line, "Vertex") && !contains(line, "list")) {
        if (!mesh.wantsVertex()) {
            return true;
        }
        float xyz[3];
        for (int i = 0; i < 3; ++i) {
            // "Vertex 0: X:1 Y:2 Z:3 U:0.5 V:0.25" gives x, y and z as words 4, 6 and 8, then u as
            // word 10 and v as word 12.
            if (!parseFloat(wordOf(line, 4 + 2 * i), &xyz[i])) {
                return mesh.fail("vertex line without three numbers");
            }
        }
        // Mapping coordinates are optional in the format.
        const float u = std::strtof(wordOf(line, 10).c_str(), nullptr);
        const float v = std::strtof(wordOf(line, 12).c_str(), nullptr);
        mesh.addVertex(xyz, kAscColour, u, v);
        return true;
    }
    if (contains(line, "Face") && !contains(line, "list") && mesh.wantsTriangle()) {
        return mesh.addTriangle(wordOf(line, 4), wordOf(line, 6), wordOf(line, 8));
    }
    return true;
}

// Every axis centred on the middle of its range; v turned upside down.
void centreVtf(FxVertex* vertices, int count) {
    // An empty range turned inside out, so the first vertex sets both ends. This works for
    // coordinates within 10000 of zero.
    float low[3] = {10000.0f, 10000.0f, 10000.0f};
    float high[3] = {-10000.0f, -10000.0f, -10000.0f};
    for (int i = 0; i < count; ++i) {
        const float p[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::fmin(low[axis], p[axis]);
            high[axis] = std::fmax(high[axis], p[axis]);
        }
    }
    float middle[3];
    for (int axis = 0; axis < 3; ++axis) {
        // A range of 2 to 6 has its middle at 2 + 4 * 0.5 = 4 and runs from -2 to 2 once that is
        // subtracted.
        middle[axis] = low[axis] + (high[axis] - low[axis]) * 0.5f;
    }
    for (int i = 0; i < count; ++i) {
        vertices[i].x -= middle[0];
        vertices[i].y -= middle[1];
        vertices[i].z -= middle[2];
        vertices[i].v = 1.0f - vertices[i].v;
    }
}

// The null result lets a reader log and give up in a single statement.
FxMeshVertices refuseVtf(const char* name, const char* what) {
    logDebug("VTF mesh %s: %s, file refused\n", name, what);
    return nullptr;
}

// The texture name after a "TXR" tag: at most 255 bytes, all present.
bool readVtfTextureName(CMemFile& file, const char* name) {
    int32_t length = 0;
    // The length is checked before the read, since it comes from the file and decides how much
    // goes into the fixed buffer.
    if (!file.ReadInt32(length) || length < 0 || length >= FX_MESH_NAME_SIZE ||
        length > file.GetRemaining()) {
        refuseVtf(name, "texture name length out of range");
        return false;
    }
    // Zeroed and one byte longer than the longest name accepted, so the text is terminated after
    // the read.
    char texture[FX_MESH_NAME_SIZE] = {};
    file.Read(texture, length);
    reportTexture(texture);
    return true;
}

using TextReader = FxMeshVertices (*)(FILE*, const char*, int*, int*);

// A loose text mesh read by the reader; a file that does not open is logged under the format's name.
FxMeshVertices importText(const char* path, const char* format, TextReader read, int* vertexCount,
                          int* triangleCount) {
    // Cleared before opening, so a file that does not open leaves no name from an earlier import.
    reportTexture("");
    FILE* file = openText(path, format);
    if (file == nullptr) {
        return nullptr;
    }
    FxMeshVertices vertices = read(file, path, vertexCount, triangleCount);
    // The readers leave the file open, so it is closed here whether they gave a mesh or null.
    std::fclose(file);
    return vertices;
}

} // namespace

FxMeshVertices readMeshASE(FILE* file, const char* name, int* vertexCount, int* triangleCount) {
    reportTexture("");
    TextMesh mesh("importMeshASE", name);
    forEachLine(file, [&](char* line) { return readAseLine(mesh, line); });
    return mesh.finish(vertexCount, triangleCount);
}

FxMeshVertices readMeshASC(FILE* file, const char* name, int* vertexCount, int* triangleCount) {
    reportTexture("");
    TextMesh mesh("importMeshASC", name);
    // The handler may change the line in place, because the buffer is refilled for the next one.
    forEachLine(file, [&](char* line) { return readAscLine(mesh, line); });
    return mesh.finish(vertexCount, triangleCount);
}

FxMeshVertices importMeshASE(const char* path, int* vertexCount, int* triangleCount) {
    return importText(path, "importMeshASE", readMeshASE, vertexCount, triangleCount);
}

FxMeshVertices importMeshASC(const char* path, int* vertexCount, int* triangleCount) {
    return importText(path, "importMeshASC", readMeshASC, vertexCount, triangleCount);
}

FxMeshVertices readMeshVTF(CMemFile& file, const char* name, bool fromArchive, int* vertexCount,
                           int* triangleCount) {
    // The signature in the file is spelled V, F, T, unlike the format's name. This reader does not
    // clear the texture name before checking it; both VTF importers do so first.
    char header[6] = {};
    if (file.Read(header, 3) < 3 || std::memcmp(header, "VFT", 3) != 0) {
        // A loose file's wrong magic was once shown in a message box; the log says it now.
        if (fromArchive) {
            logDebug("Not VTFMesh file format - %s\n", name);
        } else {
            logDebug("importMeshVTF (%s) non VTF???", name);
        }
        return nullptr;
    }
    if (file.Read(header + 3, 3) < 3) {
        return refuseVtf(name, "cut short in its header");
    }
    if (std::memcmp(header + 3, "TXR", 3) == 0) {
        if (!readVtfTextureName(file, name)) {
            return nullptr;
        }
    } else {
        // The three bytes stay consumed even though they are no tag, so the triangle count is read
        // from right behind them.
        reportTexture(kDefaultTexture);
    }
    int32_t triangles = 0;
    // The upper limit also keeps the byte count below within an int: 65536 * 3 * 24 = 4,718,592.
    if (!file.ReadInt32(triangles) || triangles <= 0 || triangles > FX_MESH_MAX_TRIANGLES) {
        return refuseVtf(name, "triangle count out of range");
    }
    const int count = triangles * 3;
    // Checked before allocating, so the reads in the loop need no test of their own.
    if (file.GetRemaining() < count * static_cast<int>(sizeof(FxVertex))) {
        return refuseVtf(name, "fewer vertex bytes than its triangle count");
    }
    FxMeshVertices vertices(new FxVertex[static_cast<size_t>(count)]);
    for (int i = 0; i < count; ++i) {
        FxVertex& v = vertices[static_cast<size_t>(i)];
        file.ReadFloat32(v.x);
        file.ReadFloat32(v.y);
        file.ReadFloat32(v.z);
        file.ReadUInt32(v.colour);
        file.ReadFloat32(v.u);
        file.ReadFloat32(v.v);
    }
    centreVtf(vertices.get(), count);
    *vertexCount = count;
    *triangleCount = triangles;
    return vertices;
}

FxMeshVertices importMeshVTF(const char* path, int* vertexCount, int* triangleCount) {
    reportTexture("");
    CMemFile file;
    if (!file.LoadFile(path)) {
        logDebug("importMeshVTF (%s) failed fileopen", path);
        return nullptr;
    }
    return readMeshVTF(file, path, false, vertexCount, triangleCount);
}

FxMeshVertices importMeshVTFFromArchive(const char* entryName, int* vertexCount, int* triangleCount) {
    reportTexture("");
    CMemFile file;
    // A missing archive is treated like a missing entry.
    if (g_pGameArchive == nullptr || !g_pGameArchive->LoadMemFile(file, entryName)) {
        logDebug("Cannot find VTFMesh %s in archive\n", entryName);
        return nullptr;
    }
    return readMeshVTF(file, entryName, true, vertexCount, triangleCount);
}

// The text may stand anywhere in the path, and ".asc" is tried first. Mixed case such as ".Asc"
// finds no reader.
FxMeshVertices importMeshByExtension(const char* path, int* vertexCount, int* triangleCount) {
    if (contains(path, ".asc") || contains(path, ".ASC")) {
        return importMeshASC(path, vertexCount, triangleCount);
    }
    if (contains(path, ".ase") || contains(path, ".ASE")) {
        return importMeshASE(path, vertexCount, triangleCount);
    }
    if (contains(path, ".vtf") || contains(path, ".VTF")) {
        return importMeshVTF(path, vertexCount, triangleCount);
    }
    // Nothing is logged here, and the texture name of the last import stays.
    return nullptr;
}

std::unique_ptr<FxSplinePoints> readSpline(FILE* file, const char* name) {
    auto spline = std::make_unique<FxSplinePoints>();
    // -1 means the count line has not come yet; lines before it are skipped. After it, the next
    // lines must be the points without a gap.
    int count = -1;
    bool refused = false;
    forEachLine(file, [&](char* line) {
        if (count < 0) {
            if (contains(line, "*SHAPE_VERTEXCOUNT ") && !readCount(lastWord(line), kMaxVertices, &count)) {
                refused = true;
            }
            // A count of 0 stops here and gives an empty spline, not null.
            return !refused && count != 0;
        }
        float xyz[3];
        if (!lastThreeNumbers(line, xyz)) {
            refused = true;
            return false;
        }
        spline->points.emplace_back(xyz[0], xyz[2], xyz[1]);
        // False after the last point, so the lines behind it are not taken for points: with a
        // count of 2 the second point ends the loop.
        return static_cast<int>(spline->points.size()) < count;
    });
    if (refused || count < 0 || static_cast<int>(spline->points.size()) < count) {
        logDebug("importSpline (%s): point count or point lines out of order, file refused\n", name);
        return nullptr;
    }
    // The list holds pointers into the vector, so it is filled only once the vector has stopped
    // growing; growth could move the points and leave the list dangling.
    for (D3DXVECTOR3& point : spline->points) {
        spline->list.Append(&point);
    }
    return spline;
}

std::unique_ptr<FxSplinePoints> importSpline(const char* path) {
    FILE* file = sysFopen(path, "r");
    if (file == nullptr) {
        logDebug("importSpline (%s) failed\n", path);
        return nullptr;
    }
    std::unique_ptr<FxSplinePoints> spline = readSpline(file, path);
    std::fclose(file);
    return spline;
}
