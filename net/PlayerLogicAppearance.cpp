// Appearance changes: an appearance record sets a creature's flag; once a frame the own player's look,
// when flagged, and that of the first flagged creature of m_Models are rebuilt. A body is given back,
// the held-thing texture names are built, the appearance parts' meshes are collected with their
// textures, and a body is taken again for the mesh to be composed into. A monster goes back to the plain
// mesh of its type without a body.

#include "engine/Log.h"
#include "logic/EffectEntry.h"
#include "logic/IndexFiles.h"
#include "logic/MeshCache.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/PlayerClient.h"
#include "net/PlayerLogic.h"
#include "net/ProfilingPoint.h"

#include <algorithm>
#include <string>

namespace {

constexpr char kMobsPoint[] = "PL::ChPl MobsToWeld";
constexpr char kTextureNamesPoint[] = "PL::ChPl LoadTextureName";
// The mesh cache's kind of an appearance part's object: animated, as the body it is worn on.
constexpr int kPartMeshKind = MeshFactory::kAnimated;
constexpr int kSetTextures = 4;

using TextureNames = char[kSetTextures][256];

void buildNames(TextureNames& names, const int32_t (&ids)[kSetTextures], const std::string& directory) {
    for (int i = 0; i < kSetTextures; ++i) {
        BuildTextureFileName(ids[i], directory, names[i], sizeof(names[i]));
    }
}

// Every name of the three sets holds the textures directory (cut to fit, with a log line).
void fillHeldNamesWithDirectory(Model& creature, const std::string& directory) {
    constexpr size_t kSize = sizeof(creature.m_aszHeldTextureNames[0][0]);
    if (directory.size() >= kSize) {
        logDebug("PL::ChPl: the textures directory \"%s\" is longer than %zu characters and is cut\n",
                 directory.c_str(), kSize - 1);
    }
    const size_t kept = std::min(directory.size(), kSize - 1);
    for (TextureNames& names : creature.m_aszHeldTextureNames) {
        for (char(&name)[kSize] : names) {
            directory.copy(name, kept);
            name[kept] = 0;
        }
    }
}

// The appearance parts in list order: each part's mesh (its own object, animated) appended to the
// part-mesh list, its textures bound by id under the names built from its texture ids.
void collectPartMeshes(Model& creature, MeshCache* cache, const std::string& directory) {
    for (EffectEntry* part : creature.m_Effects) {
        MeshObject* mesh = cache != nullptr ? cache->Get(part->m_iId, kPartMeshKind) : nullptr;
        if (mesh == nullptr) {
            continue;
        }
        creature.m_PartMeshes.Append(mesh);
        TextureNames names = {};
        buildNames(names, part->m_aiValues, directory);
        mesh->LoadPartTexturesById(names, kSetTextures, part->m_aiValues, kSetTextures);
    }
}

// The look before a body is taken: the part-mesh list emptied, the held-thing sets' texture names (and,
// for another creature, their shared held meshes and attachment lists), the appearance parts.
void buildAppearance(Model& creature, MeshCache* cache, bool withHeldMeshes) {
    creature.m_PartMeshes.Clear();
    const std::string directory = TexturesDirectory();
    fillHeldNamesWithDirectory(creature, directory);
    for (int set = 0; set < Model::kHeldItems; ++set) {
        const HeldItem& held = creature.m_aHeldItems[set];
        if (held.iMeshId == 0) {
            continue;
        }
        if (GetMeshRecord(held.iMeshId) == nullptr) {
            logDebug("PL::ChPl: creature %d holds mesh %d, which has no mesh record\n", creature.m_iId,
                     held.iMeshId);
        }
        if (withHeldMeshes) {
            creature.LoadHeldMesh(set);
        }
        buildNames(creature.m_aszHeldTextureNames[set], held.aiValues, directory);
    }
    collectPartMeshes(creature, cache, directory);
}

} // namespace

void PlayerLogic::ChPl() {
    if (m_pPlayer->m_bAppearanceChanged) {
        RebuildOwnAppearance();
    }
    ScopedPoint point(kMobsPoint);
    for (auto* node = m_Models.Head(); node != nullptr; node = node->next) {
        if (node->value->m_bAppearanceChanged) {
            RebuildCreatureAppearance(*node->value);
            return;
        }
    }
}

void PlayerLogic::RebuildOwnAppearance() {
    PlayerClient& player = *m_pPlayer;
    GiveBackBody(player);
    buildAppearance(player, m_pMeshCache, false);
    player.m_bAppearanceChanged = 0;
    player.AttachMesh(TakeBody());
    player.CreateFXLists();
}

void PlayerLogic::RebuildCreatureAppearance(Model& creature) {
    GiveBackBody(creature);
    if (creature.m_iType < 0 || creature.m_iType >= kPlayerRaceTypes) {
        creature.m_bAppearanceChanged = 0;
        creature.ResetMesh();
        creature.CreateFXLists();
        return;
    }
    ScopedPoint point(kTextureNamesPoint);
    buildAppearance(creature, m_pMeshCache, true);
    creature.m_bAppearanceChanged = 0;
    if (FreeBodies() == 0) {
        logDebug("kkk\n");
    }
    creature.AttachMesh(TakeBody());
    creature.CreateFXLists();
}
