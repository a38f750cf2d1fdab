// Feeds arbitrary bytes to the .msh effect record reader with a particle manager of its own: every
// effect that is read is copied as a game creature copies it, the copies are started, updated, given a
// trail colour, stopped and deleted, and the model's effects are deleted with it.

#include "engine/MemFile.h"
#include "fx/FxManager.h"
#include "models/BoneEffects.h"
#include "models/CreatureEffect.h"
#include "models/MeshFile.h"
#include "models/SegmentEffect.h"
#include "models/StaticObject.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

FxManager& manager() {
    static FxManager* effects = [] {
        auto* made = new FxManager;
        made->m_bDefaultTextures = 0;
        setModelFxManager(made);
        return made;
    }();
    return *effects;
}

void run(std::vector<CCreatureEffect*>& copies) {
    const D3DXVECTOR3 direction(0.0f, 0.0f, 1.0f);
    for (CCreatureEffect* copy : copies) {
        copy->Start(600, 1, &direction, 0.5f);
        copy->Update(nullptr, 0);
        if (auto* trail = dynamic_cast<CSegmentEffect*>(copy)) {
            trail->SetTrailColor(0xFF00FF00);
        }
        copy->Stop();
        copy->Update(nullptr, 0);
    }
    for (CCreatureEffect* copy : copies) {
        delete copy;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    FxManager& effects = manager();
    auto* buffer = new uint8_t[size + 1];
    std::memcpy(buffer, data, size);
    CMemFile file;
    file.Attach(buffer, static_cast<int>(size), true);
    {
        CStaticObject model(0);
        if (readMeshFxRecords(file, "fuzz", &model, &effects, false)) {
            std::vector<CCreatureEffect*> copies;
            model.CopyFxPresets(copies);
            run(copies);
        }
    }
    effects.Update(1.0);
    return 0;
}
