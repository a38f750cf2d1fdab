// Feeds arbitrary bytes to the .msh readers (model in both reader forms, point lists, point bodies,
// effect records). A model that loads is walked face by face through every index the draw code uses,
// and its small parts are built into progressive meshes and mapped at a few levels.

#include "engine/MemFile.h"
#include "models/MeshFile.h"
#include "models/MeshObject.h"
#include "models/PointBody.h"
#include "models/StaticObject.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void attach(CMemFile& file, const uint8_t* data, size_t size) {
    auto* buffer = new uint8_t[size + 1];
    std::memcpy(buffer, data, size);
    file.Attach(buffer, static_cast<int>(size), true);
}

// Reads through every index a face holds and adds the values up, so that a bad index shows as a
// bad read. The sum has no meaning of its own; returning it gives the reads a use.
float touch(const CMeshObject& model) {
    float sum = 0.0f;
    for (int p = 0; p < model.GetPartCount(); ++p) {
        ProgressiveMesh* part = model.GetPart(p);
        for (const MeshFace& face : part->Faces) {
            // Has to come before the injury lookup below, which uses the body slot as an index.
            if (face.iMaterial >= model.GetMaterialCount() || face.iBodySlot >= kBodySlotCount) {
                __builtin_trap();
            }
            for (int i = 0; i < 3; ++i) {
                sum += part->Position(face.aiVertex[i]).x + part->TexCoord(face.aiTexCoord[i]).x +
                       part->Normal(face.aiNormal[i]).x +
                       static_cast<float>(part->Colours[static_cast<size_t>(face.aiColour[i])]);
                // Injury coordinates are looked up only for faces marked as having them.
                if (face.bInjuryMapped != 0) {
                    sum += part->InjuryCoord(face.iBodySlot, face.aiInjuryCoord[i]).y;
                }
            }
        }
        // Bounds the time spent on one part: three levels over at most 512 faces make 1536
        // mappings.
        if (part->GetVertexCount() <= 256 && part->GetFaceCount() <= 512) {
            // Odd parts use discrete levels and even ones do not, so a model with two small parts
            // covers both settings.
            part->setDiscreteLevels((p & 1) != 0);
            part->setMinimumVertexCount(part->GetVertexCount() / 3);
            part->reset();
            int32_t corners[3];
            // A part of 256 vertices is mapped at 256, 128 and 1, with its minimum set to 85, so
            // the last level asks for fewer than the minimum.
            for (int level : {part->GetVertexCount(), part->GetVertexCount() / 2, 1}) {
                for (int k = 0; k < part->GetFaceCount(); ++k) {
                    part->mapKeptFace(k, level, corners);
                }
            }
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    for (const bool archive : {true, false}) {
        CMemFile file;
        attach(file, data, size);
        CStaticObject model(0);
        if (loadMeshFromMemFile(&model, file, "fuzz", 1, archive)) {
            // The volatile store keeps the compiler from dropping the sum and the reads behind it.
            volatile float sink = touch(model);
            (void)sink;
        }
    }
    {
        CMemFile file;
        attach(file, data, size);
        std::vector<MeshPointList> lists;
        readMeshPointLists(file, "fuzz", lists);
    }
    for (const bool archive : {true, false}) {
        CMemFile file;
        attach(file, data, size);
        // A new list for each form, so the second pass never sees bodies the first has deleted.
        std::vector<CPointBody*> bodies;
        readMeshPointBodies(file, "fuzz", bodies, archive);
        // The reader's result is not checked: whatever bodies it put in the list are used and
        // deleted here.
        for (CPointBody* body : bodies) {
            body->GetWorldPoints();
            delete body;
        }
    }
    {
        CMemFile file;
        attach(file, data, size);
        CStaticObject model(0);
        // Runs without an effects manager.
        readMeshFxRecords(file, "fuzz", &model, nullptr, false);
    }
    return 0;
}
