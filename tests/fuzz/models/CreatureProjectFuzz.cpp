// Feeds arbitrary bytes, as the creature project "wolf.prj", to the project reader over a game archive
// that holds the generated wolf's skeleton, animations and mesh; a project that loads is then posed,
// advanced and asked for its part and marker points, and its bone effects are copied, started and placed.

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"
#include "fx/FxManager.h"
#include "models/BoneEffects.h"
#include "models/CreatureEffect.h"
#include "models/CreatureObject.h"
#include "models/CreatureProject.h"
#include "models/ModelArchive.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/models/ProjectGen.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The wolf's files without its project, once per process.
bool openArchive() {
    static CArchiveFile archive;
    static const bool open = [] {
        char pattern[] = "/tmp/vr_fuzz_prj_XXXXXX";
        const char* made = mkdtemp(pattern);
        const std::string path = std::string(made != nullptr ? made : "/tmp") + "/archive.dat";
        CArchiveFile writer;
        if (!writer.Create(path.c_str(), 0)) {
            return false;
        }
        for (const GeneratedFile& f : makeWolfProject(wolfVariantParams(demo::kCreatureWolf))) {
            if (f.name != "wolf.prj") {
                writer.Append(f.name.c_str(), f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
            }
        }
        return writer.Finish() && archive.Open(path.c_str()) >= 0;
    }();
    setModelArchive(&archive);
    static FxManager effects;
    effects.m_bDefaultTextures = 0;
    setModelFxManager(&effects);
    return open;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!openArchive()) {
        return 0;
    }
    auto* buffer = new uint8_t[size + 1];
    std::memcpy(buffer, data, size);
    CMemFile file;
    file.Attach(buffer, static_cast<int>(size), true);
    CCreatureObject creature(0);
    if (!readCreatureProject(&creature, file, "wolf.prj")) {
        return 0;
    }
    MeshPointSet** points = nullptr;
    int count = 0;
    creature.PoseAndGetPartPoints(demo::kAnimWalk, 250, &points, &count);
    creature.PoseAndGetMarkerPoints(demo::kAnimIdle, 40, &points, &count);
    creature.SetFrameStep(33);
    creature.PlayAnimation(demo::kAnimRun, 1);
    uint8_t blending = 0;
    int32_t counter = 0;
    for (int i = 0; i < 3; ++i) {
        creature.AdvanceAnimation(&blending, &counter, 0, 1);
    }
    // The bone effects' copies, started and placed on the posed bones.
    std::vector<CCreatureEffect*> copies;
    creature.CopyFxPresets(copies);
    for (CCreatureEffect* copy : copies) {
        copy->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
        copy->Update(nullptr, 0);
        delete copy;
    }
    return 0;
}
