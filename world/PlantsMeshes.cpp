/*
 * Reads the list of plant meshes, hands its figures to g_pPlants for growing, and draws the
 * visible plants. Parse gives every kind its meshes in line order, so that the kind and variant
 * packed into a plant record index straight into them. Render asks GetVisible for the list,
 * Collect sorts it into instance lists per mesh, loading a model at first sight, and DrawMesh
 * draws the instances of one mesh together. g_pPlants must exist before Load, or the variant
 * counts that growing needs are not passed on.
 */
#include "world/PlantsMeshes.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "models/ModelArchive.h"
#include "models/StaticObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

PlantsMeshes* g_pPlantsMeshes = nullptr;

namespace {

constexpr const char* kSectionEnd = "END_KIND";
constexpr float kFadeStart = 0.8f;
constexpr int kNameLength = 255;

// The line from at to its end (without the line end) and the start of the next line.
std::string lineAt(const std::string& text, size_t at, size_t& next) {
    // A last line without a line end sets next to the size of the text, which ends the loop in
    // ReadSection.
    const size_t end = text.find('\n', at);
    next = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, (end == std::string::npos ? text.size() : end) - at);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// Opaque white before the last fifth of the distance, then white fading out.
D3DCOLOR fadeFactor(float r) {
    if (r < kFadeStart) {
        return 0xFFFFFFFF;
    }
    // r must be below 1, as a negative result has no defined conversion to DWORD. For r = 0.9, (1
    // - 0.1 * 5) * 255 = 127.5 is cut to alpha 127.
    const auto alpha = static_cast<DWORD>((1.0f - (r - kFadeStart) * 5.0f) * 255.0f);
    return alpha << 24 | 0x00FFFFFF;
}

} // namespace

PlantMesh::PlantMesh() = default;
PlantMesh::~PlantMesh() = default;

PlantsMeshes::PlantsMeshes() = default;
PlantsMeshes::~PlantsMeshes() = default;

bool PlantsMeshes::Load() {
    CArchiveFile* archive = getModelArchive();
    CMemFile file;
    if (archive == nullptr || !archive->LoadMemFile(file, m_szFileName)) {
        logDebug("Failed to open file %s\n", m_szFileName);
        return false;
    }
    Parse(std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetSize())));
    return true;
}

void PlantsMeshes::Parse(const std::string& text) {
    m_Kinds.clear();
    for (int section = 1; section <= kKindSections; ++section) {
        auto kind = std::make_unique<PlantKind>();
        kind->kindIndex = section - 1;
        // The first occurrence of the name: "KIND_1" also finds "KIND_10" when its own section is missing.
        const size_t at = text.find("KIND_" + std::to_string(section));
        if (at != std::string::npos) {
            ReadSection(text, at, *kind);
        } else if (g_pPlants != nullptr) {
            // A count of 0 makes GrowCell skip the kind.
            g_pPlants->variantCount[kind->kindIndex] = 0;
        }
        // Added even when the section is missing, so that the index in m_Kinds stays equal to
        // kindIndex.
        m_Kinds.push_back(std::move(kind));
    }
}

void PlantsMeshes::ReadSection(const std::string& text, size_t at, PlantKind& kind) {
    CArchiveFile* archive = getModelArchive();
    size_t next = 0;
    lineAt(text, at, next); // the rest of the name line
    while (next < text.size()) {
        const std::string line = lineAt(text, next, next);
        if (line.compare(0, std::strlen(kSectionEnd), kSectionEnd) == 0) {
            break;
        }
        auto mesh = std::make_unique<PlantMesh>();
        // Without a third field the variant is tilted to the ground.
        int flag = 1;
        const int read =
            std::sscanf(line.c_str(), "%255s %f %d", mesh->entryName, &mesh->viewDistance, &flag);
        // A blank line reads nothing and takes no variant number.
        if (read < 1) {
            continue;
        }
        const size_t word = line.find_first_not_of(" \t");
        const size_t wordEnd = std::min(line.find_first_of(" \t", word), line.size());
        if (wordEnd - word > kNameLength) {
            logDebug("Plants: the mesh name of \"%s\" is cut to %d characters\n", line.c_str(), kNameLength);
        }
        mesh->entryIndex = archive != nullptr ? archive->Find(mesh->entryName) : -1;
        // A mesh missing from the archive still takes its variant number, so that later lines keep
        // theirs; Collect passes its plants over.
        mesh->present = mesh->entryIndex >= 0;
        const int variant = static_cast<int>(kind.meshes.size());
        // The arrays hold 16 variants, so the figures of further lines are not passed on.
        if (g_pPlants != nullptr && variant < CPlants::kVariants) {
            g_pPlants->viewDistance[kind.kindIndex][variant] = mesh->viewDistance;
            g_pPlants->alignToGround[kind.kindIndex][variant] = static_cast<uint8_t>(flag & 0xFF);
        }
        kind.meshes.push_back(std::move(mesh));
    }
    if (g_pPlants != nullptr) {
        const int lines = static_cast<int>(kind.meshes.size());
        // Too many lines switch the whole kind off instead of cutting the list.
        g_pPlants->variantCount[kind.kindIndex] = lines > kMostVariants ? 0 : lines;
    }
}

void PlantsMeshes::Collect(PlantRecord* const* plants, int count) {
    for (int i = 0; i < count; ++i) {
        const PlantRecord& plant = *plants[i];
        const size_t kind = plant.kind >> 4;
        const size_t variant = plant.kind & 0x0F;
        if (kind >= m_Kinds.size() || variant >= m_Kinds[kind]->meshes.size()) {
            continue;
        }
        PlantMesh& mesh = *m_Kinds[kind]->meshes[variant];
        if (!mesh.present) {
            continue;
        }
        // Pushed as a pair: DrawMesh matches the two lists by index.
        mesh.instances.push_back(plant.world);
        mesh.distances.push_back(plant.distance);
        if (mesh.model == nullptr) {
            mesh.model = std::make_unique<CStaticObject>(0);
            mesh.model->SetDevice(g_pD3DDevice);
            mesh.model->LoadFromArchive(mesh.entryName, 0, -1, mesh.entryIndex);
            mesh.model->SetDrawOptions(0, 0);
        }
    }
}

void PlantsMeshes::DrawMesh(int kind, int variant, PlantMesh& mesh) {
    // The current distance from g_pPlants, as scaled by SetDensity, and not the one in the mesh,
    // so that the fade ends where ListRange stops listing.
    const float distance = g_pPlants->viewDistance[std::clamp(kind, 0, CPlants::kKinds - 1)]
                                                  [std::clamp(variant, 0, CPlants::kVariants - 1)];
    mesh.model->SetVertexBuffer();
    for (size_t i = 0; i < mesh.instances.size(); ++i) {
        const float r = mesh.distances[i] / distance;
        // The negated test also passes over NaN, and it keeps r in the range fadeFactor needs.
        if (!(r < 1.0f)) {
            continue;
        }
        g_pD3DDevice->SetRenderState(D3DRS_TEXTUREFACTOR, fadeFactor(r));
        g_pD3DDevice->SetTransform(D3DTS_WORLD, &mesh.instances[i]);
        mesh.model->DrawMeshes();
        g_iDrawnFaces += mesh.model->GetTotalFaceCount();
    }
    mesh.model->EndDrawMeshes();
}

void PlantsMeshes::Render() {
    if (m_Kinds.empty() || g_pPlants == nullptr || g_pD3DDevice == nullptr) {
        return;
    }
    int count = 0;
    PlantRecord* const* plants = g_pPlants->GetVisible(g_vEyePosition, &count);
    if (count == 0) {
        return;
    }
    for (const auto& kind : m_Kinds) {
        for (const auto& mesh : kind->meshes) {
            mesh->instances.clear();
            mesh->distances.clear();
        }
    }
    Collect(plants, count);
    // Without culling both sides of the faces are drawn; the counter-clockwise mode is set again
    // at the end.
    g_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    g_pD3DDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    for (const auto& kind : m_Kinds) {
        for (size_t v = 0; v < kind->meshes.size(); ++v) {
            PlantMesh& mesh = *kind->meshes[v];
            if (!mesh.instances.empty()) {
                DrawMesh(kind->kindIndex, static_cast<int>(v), mesh);
            }
        }
    }
    g_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

// The factor scales view distances, while densityFactor is left alone. It applies to the distances
// read from the file, so calls do not compound: 0.5 given twice still halves them.
void PlantsMeshes::SetDensity(float factor) {
    if (g_pPlants == nullptr) {
        return;
    }
    for (const auto& kind : m_Kinds) {
        for (size_t v = 0; v < kind->meshes.size() && v < CPlants::kVariants; ++v) {
            g_pPlants->viewDistance[kind->kindIndex][v] = factor * kind->meshes[v]->viewDistance;
        }
    }
    // With the ring empty, the next GetVisible takes the jump path of Move and grows the sectors
    // anew.
    g_pPlants->FreeSectors();
}

void PlantsMeshes::InvalidateDeviceObjects() {
    for (const auto& kind : m_Kinds) {
        for (const auto& mesh : kind->meshes) {
            // A mesh not yet seen has no model; Collect loads it when its first plant is listed.
            if (mesh->model != nullptr) {
                mesh->model->ReleaseVertexBuffers();
            }
        }
    }
}

void PlantsMeshes::RestoreDeviceObjects() {
    for (const auto& kind : m_Kinds) {
        for (const auto& mesh : kind->meshes) {
            if (mesh->model != nullptr) {
                mesh->model->RecreateVertexBuffers(0);
            }
        }
    }
}
