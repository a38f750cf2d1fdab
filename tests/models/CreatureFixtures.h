#pragma once
// Creatures for the tests, assembled as the project loader assembles them: the generated model's mesh
// (a mesh-only load), its skeleton without tracks of its own, one animation record per generated
// animation from the creature's cache, the animations marked loaded and animation 0 playing. The model
// set lives in a game archive that the models and the texture manager read.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/TextureManager.h"
#include "models/CreatureObject.h"
#include "models/ModelArchive.h"
#include "models/Skeleton.h"
#include "tools/models/ModelGen.h"
#include "tools/models/ProjectGen.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// The generated model set (and, when asked, the creature projects) as the game archive (and the models'
// archive) while it lives.
class ModelSetArchive {
public:
    explicit ModelSetArchive(bool projects = false) {
        static int serial = 0;
        m_Folder = std::filesystem::temp_directory_path() /
                   ("vr_creatures_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(m_Folder);
        const std::string path = (m_Folder / "archive.dat").string();
        {
            CArchiveFile writer;
            m_bOk = writer.Create(path.c_str(), 0);
            std::vector<GeneratedFile> files = makeModelSet();
            if (projects) {
                for (GeneratedFile& f : makeProjectSet()) {
                    files.push_back(std::move(f));
                }
            }
            for (const GeneratedFile& f : files) {
                m_bOk = m_bOk && writer.Append(f.name.c_str(), f.bytes.data(),
                                               static_cast<uint32_t>(f.bytes.size())) >= 0;
            }
            m_bOk = m_bOk && writer.Finish();
        }
        m_bOk = m_bOk && m_Archive.Open(path.c_str()) >= 0;
        setModelArchive(&m_Archive);
        g_pGameArchive = &m_Archive;
        g_pTextureManager = &g_TextureManager;
    }
    ~ModelSetArchive() {
        g_TextureManager.releaseAll();
        g_pTextureManager = nullptr;
        setModelArchive(nullptr);
        g_pGameArchive = nullptr;
        m_Archive.Close();
        std::filesystem::remove_all(m_Folder);
    }
    bool ok() const { return m_bOk; }

private:
    std::filesystem::path m_Folder;
    CArchiveFile m_Archive;
    bool m_bOk = false;
};

// The part textures of a generated creature: material 0 "<name>_skin.tga" or "<name>.tga", material 1
// "<name>_cloth.tga" or "<name>_belly.tga".
inline void bindGeneratedTextures(CCreatureObject& creature, const std::string& first,
                                  const std::string& second) {
    char names[2][256] = {};
    std::snprintf(names[0], sizeof(names[0]), "%s", first.c_str());
    std::snprintf(names[1], sizeof(names[1]), "%s", second.c_str());
    const int32_t ids[2] = {-1, -1}; // by name
    creature.LoadPartTextures(names, 2, ids, 2);
}

// A generated creature ("humanoid", "wolf" ...) with the given animations, on the device.
inline std::unique_ptr<CCreatureObject> assembleCreature(IDirect3DDevice8* device, const std::string& name,
                                                         const std::vector<GeneratedAnimation>& animations) {
    auto creature = std::make_unique<CCreatureObject>(0);
    creature->SetDevice(device);
    if (!creature->LoadFromArchive(("models\\" + name + ".msh").c_str(), 0, 1, -1)) {
        return nullptr;
    }
    Skeleton* skeleton = loadSkeletonFromArchive(("models\\" + name + ".bns").c_str());
    if (skeleton == nullptr) {
        return nullptr;
    }
    skeleton->deleteBoneTracks();
    skeleton->setDevice(device);
    creature->SetSkeleton(skeleton);
    for (const GeneratedAnimation& a : animations) {
        AnimationCacheEntry* entry = nullptr;
        const std::string file = "models\\" + name + "_" + a.suffix + ".bns";
        if (!creature->GetAnimationCache().FindOrLoad(file.c_str(), &entry, true)) {
            return nullptr;
        }
        int first = 0;
        int last = 0;
        entry->getFrameRange(&first, &last);
        creature->AddAnimation(new CreatureAnimation(a.id, first, last, entry, 0));
    }
    creature->SetAnimationsLoaded(true);
    creature->PlayAnimation(0, 0);
    creature->SetCurrentFrame(0);
    return creature;
}

inline std::unique_ptr<CCreatureObject> assembleHumanoid(IDirect3DDevice8* device) {
    auto creature = assembleCreature(device, "humanoid", humanoidAnimations());
    if (creature != nullptr) {
        bindGeneratedTextures(*creature, "humanoid_skin.tga", "humanoid_cloth.tga");
    }
    return creature;
}
