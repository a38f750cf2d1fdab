// Loading .msh models from the game archive (inflate, read and check every block, build the parts)
// against inflating the same entries alone, in the same run: a 2,000-face creature part (1,066 vertices in
// six body slots, two skin groups a vertex over 20 bones, coordinates, normals and injury coordinates)
// and a small two-material static model. The ratio is our load time over the inflate time.

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"
#include "models/MeshFile.h"
#include "models/ModelArchive.h"
#include "models/StaticObject.h"
#include "tools/models/MshWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Builds two models in memory, writes them to a temporary archive and times reading them back in
// two ways. Both timed loops go through the same two entries of the same open archive, so dividing
// one by the other leaves the cost of parsing and building on top of decompression. The archive
// has to be finished, reopened and registered with setModelArchive before any model can load, and
// it is unregistered before it is closed.
constexpr int kLoads = 300;
constexpr int kRounds = 5;
// 41 * 26 gives the 1,066 vertices, and 40 * 25 cells of two triangles give 2,000 faces. main
// compares against a literal 2000, so it must change along with these sizes.
constexpr int kColumns = 41;
constexpr int kRows = 26;
constexpr int kBones = 20;

// A grid bent into a tube, faces in six bands of body slots.
MshFile creatureModel() {
    MshPart part;
    part.name = "body";
    part.colours = {{1, 1, 1}};
    part.skinGroups.resize(kBones);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Dividing by kColumns - 1 brings the last column round to the angle of the first. The
            // two columns remain separate vertices, each with its own texture coordinate.
            const float angle = 6.2831853f * static_cast<float>(c) / static_cast<float>(kColumns - 1);
            const int v = r * kColumns + c;
            part.positions.push_back({std::cos(angle), static_cast<float>(r) * 0.1f, std::sin(angle)});
            part.normals.push_back({std::cos(angle), 0.0f, std::sin(angle)});
            part.texCoords.push_back({static_cast<float>(c) / kColumns, static_cast<float>(r) / kRows});
            // Spreads the rows over the bones: row 13 gets 260 / 26 = 10 and row 25 gets 500 / 26
            // = 19. The second bone is the next one, wrapping from 19 to 0, and the two weights
            // add up to 1.
            const int bone = r * kBones / kRows;
            part.skinGroups[static_cast<size_t>(bone)].push_back({v, 0.7f});
            part.skinGroups[static_cast<size_t>((bone + 1) % kBones)].push_back({v, 0.3f});
        }
    }
    const int slots[6] = {0, 5, 6, 7, 14, 18};
    for (int s : slots) {
        // Every slot the faces use needs its own list, because the injury indices written below
        // point into it.
        part.injuryCoords[static_cast<size_t>(s)] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    }
    for (int r = 0; r + 1 < kRows; ++r) {
        for (int c = 0; c + 1 < kColumns; ++c) {
            const int a = r * kColumns + c;
            // Both triangles share the diagonal: cell 0 gives 0, 41, 42 and 0, 42, 1.
            const int quad[2][3] = {{a, a + kColumns, a + kColumns + 1}, {a, a + kColumns + 1, a + 1}};
            for (const auto& tri : quad) {
                MshFace face;
                for (size_t i = 0; i < 3; ++i) {
                    face.vertex[i] = static_cast<int16_t>(tri[i]);
                    // One index serves position, texture coordinate and normal, since each grid
                    // point added one of each. The highest is 1065, well within int16_t.
                    face.texCoord[i] = static_cast<int16_t>(tri[i]);
                    face.normal[i] = static_cast<int16_t>(tri[i]);
                    face.injuryCoord[i] = static_cast<int16_t>(i);
                }
                // There are kRows - 1 = 25 rows of faces, so the index stays in 0..5: row 4 gives
                // 24 / 25 = 0, row 5 gives 1 and row 24 gives 144 / 25 = 5.
                face.slotMask = mshSlotBit(slots[r * 6 / (kRows - 1)]);
                face.injuryMapped = 1;
                part.faces.push_back(face);
            }
        }
    }
    return makeMshModel({part}, 1);
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Keeps the fastest round, the one least disturbed by other work on the machine. The result covers
// all kLoads repeats in work, so the printouts divide by kLoads.
template <typename Work> double bestOf(Work work) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, seconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

} // namespace

int main() {
    // The process id keeps runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vr_bench_mesh_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "archive.dat").string();
    const MshFile creature = creatureModel();
    MshFile item = makeMshModel({makeMshCube("!tassel", 0.5f), makeMshCube("blade", 2.0f, {1})}, 2);
    // Gives one face of the second part the other material, so that both materials are in use.
    item.parts[1].faces[3].material = 1;
    {
        // The block ends the writer's life before the same file is opened for reading.
        CArchiveFile writer;
        const std::vector<uint8_t> a = encodeMshFile(creature);
        const std::vector<uint8_t> b = encodeMshFile(item);
        if (!writer.Create(path.c_str(), 0) ||
            writer.Append("creature.msh", a.data(), static_cast<uint32_t>(a.size())) < 0 ||
            writer.Append("item.msh", b.data(), static_cast<uint32_t>(b.size())) < 0 || !writer.Finish()) {
            std::fprintf(stderr, "cannot write the archive\n");
            return 1;
        }
    }
    CArchiveFile archive;
    if (archive.Open(path.c_str()) < 0) {
        return 1;
    }
    // loadMeshFromArchive is given no archive, so this has to be set before the first load.
    setModelArchive(&archive);
    {
        CStaticObject check(0);
        // The timed loop ignores its return values; a creature that failed to load would otherwise
        // pass for a quick one.
        if (!loadMeshFromArchive(&check, "creature.msh", 1, -1) || check.GetTotalFaceCount() != 2000) {
            std::fprintf(stderr, "the creature does not load\n");
            return 1;
        }
    }
    const double load = bestOf([] {
        for (int i = 0; i < kLoads; ++i) {
            // Fresh objects in each pass make construction and destruction part of the load time.
            CStaticObject creatureModel(0);
            CStaticObject itemModel(0);
            loadMeshFromArchive(&creatureModel, "creature.msh", 1, -1);
            loadMeshFromArchive(&itemModel, "item.msh", 1, -1);
        }
    });
    // The baseline also starts from empty objects each time, so its buffers are set up and
    // released within the measured span.
    const double inflate = bestOf([&archive] {
        for (int i = 0; i < kLoads; ++i) {
            CMemFile a;
            CMemFile b;
            archive.LoadMemFile(a, "creature.msh");
            archive.LoadMemFile(b, "item.msh");
        }
    });
    // Cleared first, so that the registered pointer doesn't refer to a closed archive.
    setModelArchive(nullptr);
    archive.Close();
    std::filesystem::remove_all(folder);
    std::printf("load of a 2,000-face creature and a small model: %.3f ms\n", load * 1000.0 / kLoads);
    std::printf("inflating the same entries:                      %.3f ms\n", inflate * 1000.0 / kLoads);
    // A ratio of 2.0 means that everything beyond inflating takes as long as the inflating itself.
    // Both totals cover kLoads passes, so no scaling is needed.
    std::printf("RATIO mesh_load_vs_inflate %.2f target <= 2.0\n", load / inflate);
    return 0;
}
