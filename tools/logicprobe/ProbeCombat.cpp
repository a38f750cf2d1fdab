#include "tools/logicprobe/ProbeCombat.h"

#include "logic/CreatureEffect.h"
#include "logic/EffectPresets.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/Shoot.h"
#include "logic/Thing.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <vector>

// The drawing side of a stand-in mesh: it draws nothing and has no device objects.
template <class Base> class SilentMesh : public Base {
public:
    void ReleaseDeviceObjects() override {}
    void RestoreDeviceObjects(int) override {}
    void CopyFxPresets(PtrArray<CreatureEffect>&) override {}
    void SetTransform(const D3DXMATRIX&, float) override {}
    void SetDrawOptions(uint8_t, uint8_t) override {}
    void LoadPartTextures(const char (*)[256], int, const int32_t*, int) override {}
    void Render() override {}
};

// A creature mesh that only knows its scripted animations: their lengths and release events.
class ProbeCreatureMesh : public SilentMesh<CreatureMesh> {
public:
    struct Animation {
        int length = 0;
        std::vector<int32_t> events;
    };

    void PlayAnimation(int, int) override {}
    void SetBlendTime(int) override {}
    void SetFrameStep(int milliseconds) override { m_iFrameStep = milliseconds; }
    int GetAnimationLength(int animation) override {
        const auto found = animations.find(animation);
        return found != animations.end() ? found->second.length : 0;
    }
    FxCreatureView* EffectsView() override { return nullptr; }
    const char* GetMeshName() override { return ""; }
    std::vector<int32_t> GetPartBones() override { return {}; }
    int GetAnimationEventTimes(int animation, int32_t* times, int capacity) override {
        const auto found = animations.find(animation);
        int count = 0;
        if (found != animations.end()) {
            for (int32_t time : found->second.events) {
                if (count < capacity) {
                    times[count++] = time;
                }
            }
        }
        return count;
    }
    int PoseAndGetMarkerPoints(int, int, float*, int) override { return 0; }
    void GetPoseBounds(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override {
        minimum = D3DXVECTOR3(-0.5f, 0.0f, -0.5f);
        maximum = D3DXVECTOR3(0.5f, 2.0f, 0.5f);
    }
    bool IsLoaded() override { return true; }
    void SetPartMask(uint32_t) override {}
    void SetPartInjury(int, int, int) override {}
    void NullCurrentMesh() override {}
    void SetCurrentMesh(CCreatureParams*) override {}
    void SetCurrentFrame(int) override {}
    int AdvanceAnimation(uint8_t* blending, int32_t* frame, CSoundItemOwner*, uint8_t) override {
        *blending = 0;
        *frame += m_iFrameStep;
        return *frame;
    }
    void ClearSlotPointers() override {}
    void AttachToWeaponBone(int, MeshObject*) override {}
    void DetachFromWeaponBone(int) override {}
    bool GetWeaponBoneMatrix(int, D3DXMATRIX& matrix) override {
        D3DXMatrixIdentity(&matrix);
        return true;
    }
    void FreeGeometry() override {}
    void FreeMaterials() override {}
    void SetPartMeshes(const PtrArray<CreatureMesh>&) override {}

    std::map<int, Animation> animations;

private:
    int m_iFrameStep = 0;
};

// A held blade: only its presence counts.
class ProbeHeldMesh : public SilentMesh<MeshObject> {};

namespace {

// The blade's trail: prints the colour each blow gives it.
class ProbeTrail : public CreatureEffect {
public:
    ProbeTrail(FILE* out, int32_t owner) : m_pOut(out), m_iOwner(owner) {}
    int Category() const override { return kTrail; }
    int BoneId() const override { return 0; }
    void Start(unsigned int) override {}
    void Stop() override {}
    void Reset() override {}
    int State() const override { return 0; }
    void Restart() override {}
    void SetTrailColor(uint32_t colour) override {
        std::fprintf(m_pOut, "trail of %d colour %08X\n", m_iOwner, colour);
    }
    void Update(const D3DXMATRIX*, int) override {}

private:
    FILE* m_pOut;
    int32_t m_iOwner;
};

class ProbeCompoundEffects : public CompoundEffects {
public:
    ProbeCompoundEffects(FILE* out, int32_t owner) : m_pOut(out), m_iOwner(owner) {}
    void StartEffect(int id) override { std::fprintf(m_pOut, "compound effect %d on %d\n", id, m_iOwner); }
    void SetWorldMatrix(const D3DXMATRIX&) override {}
    void UpdateEffects(int) override {}

private:
    FILE* m_pOut;
    int32_t m_iOwner;
};

} // namespace

class ProbeEffectPresets : public EffectPresets {
public:
    explicit ProbeEffectPresets(FILE* out) : m_pOut(out) {}
    void StartOnModel(int32_t presetId, int32_t modelId, int32_t mode, float seconds) override {
        std::fprintf(m_pOut, "preset %d on creature %d mode %d for %.2f s\n", presetId, modelId, mode,
                     seconds);
    }
    void StartOnShoot(int32_t presetId, const Shoot& shot, float seconds) override {
        std::fprintf(m_pOut, "preset %d on the shot of %d for %.2f s\n", presetId, shot.m_iOwnerValue,
                     seconds);
    }

private:
    FILE* m_pOut;
};

ProbeCombat::ProbeCombat(OfflineWorld& world, FILE* out) : m_World(world), m_pOut(out) {}

ProbeCombat::~ProbeCombat() {
    for (const auto& [id, mesh] : m_Meshes) {
        Model* model = m_World.Find(id);
        if (model != nullptr && model->m_pMesh == mesh.get()) {
            model->m_pMesh = nullptr;
        }
    }
    for (Model* model : {static_cast<Model*>(m_World.Local()), static_cast<Model*>(m_World.Shadow())}) {
        if (model->m_apHeldMesh[Model::kHeldBoneI] == m_pBlade.get()) {
            model->m_apHeldMesh[Model::kHeldBoneI] = nullptr;
        }
    }
    if (m_World.m_pEffectPresets == m_pPresets.get()) {
        m_World.m_pEffectPresets = nullptr;
    }
}

bool ProbeCombat::Run(const std::string& command, std::istream& words) {
    if (command == "presets") {
        m_pPresets = std::make_unique<ProbeEffectPresets>(m_pOut);
        m_World.m_pEffectPresets = m_pPresets.get();
        return true;
    }
    if (command == "shots") {
        PrintShots();
        return true;
    }
    if (command != "mesh" && command != "blade" && command != "cfx" && command != "hits" &&
        command != "condition") {
        return false;
    }
    int id = 0;
    return words >> id && RunOnCreature(command, id, words);
}

bool ProbeCombat::RunOnCreature(const std::string& command, int id, std::istream& words) {
    Model* model = m_World.Find(id);
    if (model == nullptr) {
        return false;
    }
    if (command == "mesh") {
        int animation = 0;
        ProbeCreatureMesh::Animation script;
        if (!(words >> animation >> script.length)) {
            return false;
        }
        for (int32_t time = 0; words >> time;) {
            script.events.push_back(time);
        }
        std::unique_ptr<ProbeCreatureMesh>& mesh = m_Meshes[id];
        if (mesh == nullptr) {
            mesh = std::make_unique<ProbeCreatureMesh>();
        }
        mesh->animations[animation] = script;
        model->m_pMesh = mesh.get();
        return true;
    }
    if (command == "blade") {
        if (m_pBlade == nullptr) {
            m_pBlade = std::make_unique<ProbeHeldMesh>();
        }
        HeldItem& held = model->m_aHeldItems[Model::kHeldBoneI];
        deleteCreatureEffects(held.pEffects);
        held.pEffects = new PtrArray<CreatureEffect>;
        held.pEffects->Append(new ProbeTrail(m_pOut, id));
        model->m_apHeldMesh[Model::kHeldBoneI] = m_pBlade.get();
        return true;
    }
    if (command == "cfx") {
        delete model->m_pCfxManager;
        model->m_pCfxManager = new ProbeCompoundEffects(m_pOut, id);
        return true;
    }
    if (command == "hits") {
        for (int i = 0; i < Model::kHitRecords; ++i) {
            const WeaponHitRecord& record = model->m_aHitRecords[i];
            std::fprintf(m_pOut, "hit record %d of %d: %s step %d counter %d values %.2f %.2f\n", i + 1, id,
                         record.Armed() ? "armed" : "disarmed", record.hit.m_iStepId, record.iCounter,
                         record.afWeaponValues[0], record.afWeaponValues[1]);
        }
        return true;
    }
    int32_t thingId = 0;
    float value = 0.0f;
    if (!(words >> thingId >> value)) {
        return false;
    }
    Thing* thing = findThing(model->m_Worn, thingId);
    if (thing == nullptr) {
        thing = findThing(model->m_Backpack, thingId);
    }
    if (thing == nullptr) {
        return false;
    }
    thing->m_fCondition = value;
    return true;
}

void ProbeCombat::PrintShots() const {
    std::fprintf(m_pOut, "shots: %d\n", m_World.m_Shoots.Count());
    int index = 0;
    for (const Shoot* shot : m_World.m_Shoots) {
        std::fprintf(m_pOut,
                     "shot %d of %d: pos (%.2f, %.2f, %.2f) velocity (%.2f, %.2f, %.2f) life %.2f hits %d "
                     "launched %d\n",
                     ++index, shot->m_iOwnerValue, shot->m_vPos.x, shot->m_vPos.y, shot->m_vPos.z,
                     shot->m_vVelocity.x, shot->m_vVelocity.y, shot->m_vVelocity.z, shot->m_dLifeTime,
                     shot->m_iHitsLeft, shot->m_bLaunched);
    }
}
