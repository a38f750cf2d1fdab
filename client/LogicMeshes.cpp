/*
 * Adapts the models' static and creature objects to the mesh interfaces that the game logic works
 * with. The factory creates a model object, gives it the device, loads it and returns it inside a
 * wrapper that owns it; the wrapper's methods then mostly forward to that object. Where the two
 * sides differ, the code here translates: bone numbers, point layouts, part lists, and wrapper
 * pointers into model pointers. A failed load still gives a wrapper, so callers get an empty
 * object and not null.
 */
#include "client/LogicMeshes.h"

#include "client/ModelBoneEffect.h"

#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "fx/FxManager.h"
#include "logic/CreatureEffect.h"
#include "models/CreatureAnimation.h"
#include "models/CreatureEffect.h"
#include "models/CreatureObject.h"
#include "models/MeshFile.h"
#include "models/PointBody.h"
#include "models/StaticObject.h"

#include <algorithm>
#include <vector>

namespace {

// The models' number of a held-item bone (0 weapon bone I, 1 weapon bone II, 2 two-handed) from the
// game model's (0 weapon bone II, 1 weapon bone I, 2 two-handed).
int modelsBone(int bone) {
    // Swaps 0 and 1 and keeps 2. Any other number becomes -1, which the attach and detach switches
    // ignore.
    constexpr int kBones[] = {1, 0, 2};
    return bone >= 0 && bone < 3 ? kBones[bone] : -1;
}

// Binds the textures unless every material already shows the texture of its id (the texture manager
// counts a reference at every bind).
void bindPartTextures(CMeshObject& object, const char (*names)[256], int nameCount, const int32_t* ids,
                      int idCount) {
    const MeshMaterial* materials = object.GetMaterials();
    // Only the materials that have an id in the list are compared, so neither array is read past
    // its end.
    const int count = std::min(object.GetMaterialCount(), idCount);
    bool bound = true;
    for (int j = 0; j < count && bound; ++j) {
        // An id of 0 asks for no particular texture and counts as bound. With ids 0, 7, 9 and
        // materials showing 4, 7, 8, the third differs, the loop stops and the whole set is loaded
        // again.
        bound = ids[j] == 0 || materials[j].iTextureId == ids[j];
    }
    if (!bound) {
        object.LoadPartTextures(names, nameCount, ids, idCount);
    }
}

void setTransform(CMeshObject& object, const D3DXMATRIX& world, float scale) {
    object.SetTransform(world, scale);
}

std::vector<std::vector<D3DXVECTOR3>> pointListsOf(const CMeshObject& object) {
    std::vector<std::vector<D3DXVECTOR3>> lists;
    for (const MeshPointList& list : object.GetMeshPointLists()) {
        std::vector<D3DXVECTOR3>& points = lists.emplace_back();
        for (int i = 0; i < list.GetPointCount(); ++i) {
            // The points lie as flat floats, three to a point: point 2 is read from indexes 6, 7
            // and 8.
            const size_t at = 3 * static_cast<size_t>(i);
            points.emplace_back(list.Points[at], list.Points[at + 1], list.Points[at + 2]);
        }
    }
    return lists;
}

// The models' creature objects behind game-model creature meshes; other objects are left out.
std::vector<CCreatureObject*> creatureObjectsOf(const PtrArray<CreatureMesh>& meshes) {
    std::vector<CCreatureObject*> objects;
    objects.reserve(static_cast<size_t>(meshes.Count()));
    for (CreatureMesh* mesh : meshes) {
        // A null entry fails the cast as well and is left out. The result can therefore be shorter
        // than the input, and its indexes need not match.
        if (auto* model = dynamic_cast<ModelCreatureMesh*>(mesh)) {
            objects.push_back(model->Object());
        }
    }
    return objects;
}

// Gives a fresh creature object the device; the object is wrapped even when the load fails.
std::unique_ptr<CCreatureObject> newCreatureObject() {
    auto creature = std::make_unique<CCreatureObject>(0);
    creature->SetDevice(g_pD3DDevice);
    return creature;
}

} // namespace

// Gets the model object out of either wrapper. The wrapper keeps the ownership, so the pointer
// must not be deleted and is good only as long as the wrapper lives. Null, or an object of another
// class, gives null.
CMeshObject* modelObjectOf(MeshObject* object) {
    if (auto* creature = dynamic_cast<ModelCreatureMesh*>(object)) {
        return creature->Object();
    }
    if (auto* rigid = dynamic_cast<ModelMeshObject*>(object)) {
        return rigid->Object();
    }
    return nullptr;
}

// ---- rigid objects ----

ModelMeshObject::ModelMeshObject(std::unique_ptr<CStaticObject> object) : m_pObject(std::move(object)) {}

// Defaulted here, where the full type of the model object is included, because unique_ptr needs
// the complete type to delete it.
ModelMeshObject::~ModelMeshObject() = default;

void ModelMeshObject::ReleaseDeviceObjects() {
    m_pObject->ReleaseVertexBuffers();
}

void ModelMeshObject::RestoreDeviceObjects(int composite) {
    m_pObject->RecreateVertexBuffers(composite);
}

void ModelMeshObject::CopyFxPresets(PtrArray<CreatureEffect>& list) {
    copyBoneEffects(*m_pObject, list);
}

void ModelMeshObject::SetTransform(const D3DXMATRIX& world, float scale) {
    setTransform(*m_pObject, world, scale);
}

void ModelMeshObject::SetDrawOptions(uint8_t a, uint8_t b) {
    m_pObject->SetDrawOptions(a, b);
}

void ModelMeshObject::LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids,
                                       int idCount) {
    // Goes through the check for textures already shown, so repeating the call with the same ids
    // binds nothing again.
    bindPartTextures(*m_pObject, names, nameCount, ids, idCount);
}

void ModelMeshObject::LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                                           int idCount) {
    // Unlike LoadPartTextures, this hands the request straight on, without first comparing the ids
    // with the materials.
    m_pObject->LoadPartTexturesById(names, nameCount, ids, idCount);
}

void ModelMeshObject::Render() {
    m_pObject->Render();
}

std::vector<std::vector<D3DXVECTOR3>> ModelMeshObject::GetPointLists() {
    return pointListsOf(*m_pObject);
}

void ModelMeshObject::GetBoundingBox(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) {
    m_pObject->GetBoundingBox(&minimum, &maximum);
}

// ---- creatures ----

ModelCreatureMesh::ModelCreatureMesh(std::unique_ptr<CCreatureObject> object)
    : m_pObject(std::move(object)) {}

ModelCreatureMesh::~ModelCreatureMesh() = default;

void ModelCreatureMesh::ReleaseDeviceObjects() {
    m_pObject->ReleaseVertexBuffers();
}

void ModelCreatureMesh::RestoreDeviceObjects(int composite) {
    m_pObject->RecreateVertexBuffers(composite);
}

void ModelCreatureMesh::CopyFxPresets(PtrArray<CreatureEffect>& list) {
    copyBoneEffects(*m_pObject, list);
}

void ModelCreatureMesh::SetTransform(const D3DXMATRIX& world, float scale) {
    setTransform(*m_pObject, world, scale);
}

void ModelCreatureMesh::SetDrawOptions(uint8_t a, uint8_t b) {
    m_pObject->SetDrawOptions(a, b);
}

void ModelCreatureMesh::LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids,
                                         int idCount) {
    // Shares the check with the rigid objects: unchanged ids leave the texture reference counts
    // alone.
    bindPartTextures(*m_pObject, names, nameCount, ids, idCount);
}

void ModelCreatureMesh::LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                                             int idCount) {
    m_pObject->LoadPartTexturesById(names, nameCount, ids, idCount);
}

// Describes the creature's parts by position: parts[i] belongs to point set i, and subParts holds
// indexes into the same list. The output is cleared first, so a failure leaves it empty and
// returns 0. The count returned includes the entries without a body.
int ModelCreatureMesh::GetParts(std::vector<CreaturePart>& parts) {
    parts.clear();
    MeshPointSet** sets = nullptr;
    int count = 0;
    if (!m_pObject->GetPartPoints(&sets, &count) || sets == nullptr) {
        return 0;
    }
    // The bodies are collected before any part is filled, because a link may point to a body
    // further on in the list.
    std::vector<const CPointBody*> bodies(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        bodies[i] = sets[i] != nullptr ? sets[i]->pBody : nullptr;
    }
    parts.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        const CPointBody* body = bodies[i];
        // The part keeps its default values but stays in the list; leaving it out would shift the
        // indexes of all later parts.
        if (body == nullptr) {
            continue;
        }
        CreaturePart& part = parts[i];
        part.bone = body->getBoneIndex();
        part.meshPartMask = static_cast<uint32_t>(body->getValueA());
        part.canBreak = body->getValueB() != 0;
        part.slots = body->getIds();
        // A sub-part is a linked body of the same list; a link outside it names no part.
        for (const CPointBody* link : body->getLinks()) {
            const auto found = std::find(bodies.begin(), bodies.end(), link);
            if (found != bodies.end()) {
                // The distance from the start is the part's index: with bodies A, B, C, a link
                // from A to C adds 2 to A's subParts.
                part.subParts.push_back(static_cast<int>(found - bodies.begin()));
            }
        }
    }
    return count;
}

void ModelCreatureMesh::Render() {
    m_pObject->Render();
}

std::vector<std::vector<D3DXVECTOR3>> ModelCreatureMesh::GetPointLists() {
    return pointListsOf(*m_pObject);
}

void ModelCreatureMesh::PlayAnimation(int animation, int mode) {
    m_pObject->PlayAnimation(animation, mode);
}

void ModelCreatureMesh::SetBlendTime(int milliseconds) {
    m_pObject->SetBlendTime(milliseconds);
}

void ModelCreatureMesh::SetFrameStep(int milliseconds) {
    m_pObject->SetFrameStep(milliseconds);
}

int ModelCreatureMesh::GetAnimationLength(int animation) {
    return m_pObject->GetAnimationLength(animation);
}

int ModelCreatureMesh::GetAnimationEventTimes(int animation, int32_t* times, int capacity) {
    return m_pObject->EffectEventFrames(animation, times, capacity);
}

FxCreatureView* ModelCreatureMesh::EffectsView() {
    // The creature object is itself the view. It stays owned by this wrapper, so the pointer ends
    // with it.
    return m_pObject.get();
}

const char* ModelCreatureMesh::GetMeshName() {
    return m_pObject->GetMeshName();
}

std::vector<int32_t> ModelCreatureMesh::GetPartBones() {
    std::vector<CreaturePart> parts;
    // The returned count is not needed: after a failure parts is empty and so is the result. A
    // part without a body still gives an entry, which keeps the positions equal to those of
    // GetParts.
    GetParts(parts);
    std::vector<int32_t> bones;
    for (const CreaturePart& part : parts) {
        bones.push_back(part.bone);
    }
    return bones;
}

// Poses the creature and writes its marker points one after another as x, y, z. Both capacity and
// the return value count points and not floats, so xyz needs room for 3 * capacity floats. A
// failed pose returns 0 and writes nothing.
int ModelCreatureMesh::PoseAndGetMarkerPoints(int animation, int frame, float* xyz, int capacity) {
    MeshPointSet** sets = nullptr;
    int count = 0;
    if (!m_pObject->PoseAndGetMarkerPoints(animation, frame, &sets, &count)) {
        return 0;
    }
    int written = 0;
    for (int i = 0; i < count; ++i) {
        if (sets[i] == nullptr) {
            continue;
        }
        for (const D3DXVECTOR3& point : sets[i]->Points) {
            // Tested before each write, so a full buffer ends the copying. With a capacity of 2,
            // indexes 0 to 5 are filled and a third point is dropped; the caller cannot tell this
            // from an exact fit.
            if (written == capacity) {
                return written;
            }
            xyz[3 * written] = point.x;
            xyz[3 * written + 1] = point.y;
            xyz[3 * written + 2] = point.z;
            ++written;
        }
    }
    return written;
}

int ModelCreatureMesh::GetPartPoints(MeshPointSet*** sets) {
    int count = 0;
    // A failure gives 0 whatever the call left in count, so the caller can use the result alone as
    // the bound for reading sets.
    return m_pObject->GetPartPoints(sets, &count) ? count : 0;
}

int ModelCreatureMesh::PoseAndGetPartPoints(int animation, int frame, MeshPointSet*** sets) {
    int count = 0;
    // As in GetPartPoints, 0 stands for a failed call as well as for an empty list.
    return m_pObject->PoseAndGetPartPoints(animation, frame, sets, &count) ? count : 0;
}

void ModelCreatureMesh::GetBoundingBox(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) {
    m_pObject->GetBoundingBox(&minimum, &maximum);
}

void ModelCreatureMesh::GetPoseBounds(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) {
    m_pObject->GetPoseBounds(&minimum, &maximum);
}

bool ModelCreatureMesh::IsLoaded() {
    return m_pObject->IsLoaded();
}

void ModelCreatureMesh::SetPartMask(uint32_t mask) {
    m_pObject->SetPartMask(mask);
}

void ModelCreatureMesh::SetPartInjury(int partSlot, int kind, int level) {
    m_pObject->SetPartInjury(partSlot, kind, level);
}

void ModelCreatureMesh::NullCurrentMesh() {
    m_pObject->NullCurrentMesh();
}

// A body never composed leaves the creature drawing what it drew before.
void ModelCreatureMesh::SetCurrentMesh(CCreatureParams* body) {
    m_pObject->SetCurrentMesh(body);
}

void ModelCreatureMesh::FreeGeometry() {
    m_pObject->FreeGeometry();
}

void ModelCreatureMesh::FreeMaterials() {
    m_pObject->FreeMaterials();
}

// Parts that are not models' creatures are left out.
void ModelCreatureMesh::SetPartMeshes(const PtrArray<CreatureMesh>& parts) {
    // The object receives raw pointers taken out of the wrappers; the wrappers in parts go on
    // owning those creatures.
    m_pObject->SetPartMeshes(creatureObjectsOf(parts));
}

bool ModelCreatureMesh::ComposeAppearance(const PtrArray<CreatureMesh>& parts, CCreatureParams* body,
                                          CreatureMesh* head, const int32_t* appearance, int32_t race) {
    // The cast gives null both for a null head and for one of another class, so in either case the
    // composition is asked for without a head.
    auto* headModel = dynamic_cast<ModelCreatureMesh*>(head);
    return m_pObject->ComposeAppearance(creatureObjectsOf(parts), body,
                                        headModel != nullptr ? headModel->Object() : nullptr, appearance,
                                        race);
}

void ModelCreatureMesh::SetCurrentFrame(int frame) {
    m_pObject->SetCurrentFrame(frame);
}

// The sound owner is not the models' business: the player logic plays the frame sounds.
int ModelCreatureMesh::AdvanceAnimation(uint8_t* blending, int32_t* frame, CSoundItemOwner*, uint8_t wrap) {
    // The unnamed owner argument is dropped and 0 goes in its place; the sounds have their own
    // call, PlayFrameSounds, which does pass an owner on.
    return m_pObject->AdvanceAnimation(blending, frame, 0, wrap);
}

void ModelCreatureMesh::SetBlink(D3DCOLOR colour, float intensity, uint8_t on) {
    m_pObject->SetBlink(colour, intensity, on);
}

void ModelCreatureMesh::SetTransparency(float transparency) {
    m_pObject->SetTransparency(transparency);
}

void ModelCreatureMesh::PlayFrameSounds(int animation, int frame, uint8_t blending, int queuedAnimation,
                                        int queuedFrame, CSoundItemOwner* owner, const D3DXVECTOR3& at) {
    m_pObject->PlayFrameSounds(animation, frame, blending, queuedAnimation, queuedFrame, owner, at.x, at.y,
                               at.z);
}

void ModelCreatureMesh::ClearSlotPointers() {
    m_pObject->ClearSlotPointers();
}

// Hangs an object on one of the three held-item bones, with the number translated first: bone 0
// becomes 1 and so reaches AttachToWeaponBoneII. The object is attached without a change of owner
// on this side, so its wrapper has to outlive the attachment. For null or an object of an unknown
// class, null is passed to the attach call.
void ModelCreatureMesh::AttachToWeaponBone(int bone, MeshObject* object) {
    CMeshObject* held = modelObjectOf(object);
    switch (modelsBone(bone)) {
    case 0:
        m_pObject->AttachToWeaponBoneI(held);
        break;
    case 1:
        m_pObject->AttachToWeaponBoneII(held);
        break;
    case 2:
        m_pObject->AttachToTwoHandedBone(held);
        break;
    default:
        break;
    }
}

void ModelCreatureMesh::DetachFromWeaponBone(int bone) {
    // Uses the same translation as the attaching, so the number that attached an object also
    // detaches it. Changing one switch without the other would free the wrong hand.
    switch (modelsBone(bone)) {
    case 0:
        m_pObject->DetachFromWeaponBoneI();
        break;
    case 1:
        m_pObject->DetachFromWeaponBoneII();
        break;
    case 2:
        m_pObject->DetachFromTwoHandedBone();
        break;
    default:
        break;
    }
}

bool ModelCreatureMesh::GetWeaponBoneMatrix(int bone, D3DXMATRIX& matrix) {
    // There is no range check here: an unknown bone is passed on as -1, and the object's answer is
    // returned as it is.
    return m_pObject->GetWeaponBoneMatrix(modelsBone(bone), &matrix);
}

// ---- the factory ----

MeshObject* ModelMeshFactory::LoadMesh(const char* path, int kind) {
    MeshObject* object = nullptr;
    CMeshObject* model = nullptr;
    // Every kind other than kAnimated is loaded as a rigid object.
    if (kind != MeshFactory::kAnimated) {
        auto rigid = std::make_unique<CStaticObject>(0);
        // The plain pointer is kept because the unique_ptr is moved into the wrapper next. The
        // object itself does not move, so model stays usable for the load below.
        model = rigid.get();
        object = new ModelMeshObject(std::move(rigid));
    } else {
        auto creature = std::make_unique<CCreatureObject>(0);
        model = creature.get();
        object = new ModelCreatureMesh(std::move(creature));
    }
    model->SetDevice(g_pD3DDevice);
    // A failed load returns early with the wrapper, skipping the part points and the effect
    // presets, which belong to a loaded mesh.
    if (!model->LoadFromArchive(path, 0, -1, -1)) {
        logDebug("Mesh cache: \"%s\" did not load; its object stays empty\n", path);
        return object;
    }
    // Runs after the load, since both this and the presets work on what was read from the path.
    model->ReloadPartPoints();
    loadMeshFxPresets(path, model, &g_FxManager);
    return object;
}

CreatureMesh* ModelMeshFactory::LoadCreatureProject(const char* path) {
    std::unique_ptr<CCreatureObject> creature = newCreatureObject();
    // A failure is only logged. The caller gets a wrapper either way and has to ask IsLoaded, not
    // compare with null.
    if (!creature->LoadProject(path, 1)) {
        logDebug("Mesh cache: the creature project \"%s\" did not load; its object stays empty\n", path);
    }
    return new ModelCreatureMesh(std::move(creature));
}

CreatureMesh* ModelMeshFactory::LoadRacePart(const char* path, int meshId) {
    // Loads one mesh of the archive, chosen by meshId where LoadMesh passes -1. No part points are
    // reloaded and no effect presets are read here, unlike in LoadMesh.
    std::unique_ptr<CCreatureObject> creature = newCreatureObject();
    // Value 1: a part feeds compositions only and gets no buffers of its own.
    if (!creature->LoadFromArchive(path, 1, meshId, -1)) {
        logDebug("Mesh cache: the race part \"%s\" did not load; its object stays empty\n", path);
    }
    return new ModelCreatureMesh(std::move(creature));
}
