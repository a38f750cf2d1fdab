#include "tools/logicprobe/ProbeCombat.h"

#include "logic/CreatureEffect.h"
#include "logic/EffectPresets.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/Shoot.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeSilentMesh.h"

#include <string>
#include <utility>
#include <vector>

// A creature mesh that only knows its scripted animations: their lengths and release events.
class ProbeCreatureMesh : public SilentCreatureMesh {
public:
    // One scripted animation as the "mesh" command enters it; events keeps the order in which the
    // times were typed.
    struct Animation {
        int length = 0;
        std::vector<int32_t> events;
    };

    int GetAnimationLength(int animation) override {
        const auto found = animations.find(animation);
        // An animation without a script has length 0; find is used so that asking does not add an
        // entry.
        return found != animations.end() ? found->second.length : 0;
    }
    std::vector<int32_t> GetPartBones() override {
        std::vector<int32_t> bones;
        for (const CreaturePart& part : parts) {
            bones.push_back(part.bone);
        }
        return bones;
    }
    // Fresh copies of the bone effects, which print to out for the owner when they start.
    void CopyFxPresets(PtrArray<CreatureEffect>& list) override;
    // Writes at most capacity times and returns how many were written, not how many exist: events
    // 100, 250 and 400 with capacity 2 give 100 and 250 and return 2.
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
    int GetParts(std::vector<CreaturePart>& out) override {
        out = parts;
        return static_cast<int>(parts.size());
    }

    // The recipe for one effect, from which CopyFxPresets makes a new object on each call.
    struct BoneEffect {
        std::string name;
        int category = 0;
        int32_t bone = -1;
    };

    std::map<int, Animation> animations;
    std::vector<CreaturePart> parts;
    std::vector<BoneEffect> boneEffects;
    // Null until GiveBody sets it. Copied effects print to it without a check, so it must be set
    // before CopyFxPresets hands any out.
    FILE* out = nullptr;
    int32_t owner = 0;
};

// A held blade: only its presence counts.
class ProbeHeldMesh : public SilentMesh<MeshObject> {};

namespace {

// The blade's trail: prints the colour each blow gives it.
class ProbeTrail : public SilentEffect {
public:
    ProbeTrail(FILE* out, int32_t owner) : m_pOut(out), m_iOwner(owner) {}
    int Category() const override { return kTrail; }
    int BoneId() const override { return 0; }
    void SetTrailColor(uint32_t colour) override {
        std::fprintf(m_pOut, "trail of %d colour %08X\n", m_iOwner, colour);
    }

private:
    FILE* m_pOut;
    int32_t m_iOwner;
};

// Reports only the start of an effect; matrix and update calls are accepted and ignored, which
// keeps the output free of lines for every frame.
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

// A body part's effect: prints when it starts.
class ProbePartEffect : public SilentEffect {
public:
    ProbePartEffect(FILE* out, int32_t owner, const ProbeCreatureMesh::BoneEffect& effect)
        : m_pOut(out), m_iOwner(owner), m_Name(effect.name), m_iCategory(effect.category),
          m_iBone(effect.bone) {}
    int Category() const override { return m_iCategory; }
    int BoneId() const override { return m_iBone; }
    void Start(unsigned int milliseconds) override {
        std::fprintf(m_pOut, "%s of %d for %u ms\n", m_Name.c_str(), m_iOwner, milliseconds);
    }

private:
    FILE* m_pOut;
    int32_t m_iOwner;
    std::string m_Name;
    int m_iCategory;
    int32_t m_iBone;
};

} // namespace

void ProbeCreatureMesh::CopyFxPresets(PtrArray<CreatureEffect>& list) {
    for (const BoneEffect& effect : boneEffects) {
        // The mesh keeps no pointer to the new effect; releasing it is up to whoever holds the
        // list.
        list.Append(new ProbePartEffect(out, owner, effect));
    }
}

// Replaces the world's effect presets with lines of text. A shot is named by its owner value, so
// two shots of one creature print alike.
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

// Creatures are looked up by id once more, so the world must still exist here; an id that finds
// nothing is passed over.
ProbeCombat::~ProbeCombat() {
    for (const auto& [id, mesh] : m_Meshes) {
        Model* model = m_World.Find(id);
        // The pointer is cleared only while it is still the mesh from here, so one that was
        // installed later by other code stays.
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

// Returns false for an unknown command, a missing or unreadable id, an unknown creature and bad
// arguments alike; the caller cannot tell these apart.
bool ProbeCombat::Run(const std::string& command, std::istream& words) {
    if (command == "presets") {
        // A repeated "presets" frees the previous object, so the world's pointer has to be renewed
        // straight away.
        m_pPresets = std::make_unique<ProbeEffectPresets>(m_pOut);
        m_World.m_pEffectPresets = m_pPresets.get();
        return true;
    }
    if (command == "shots") {
        PrintShots();
        return true;
    }
    // This list must match the branches of RunOnCreature. A name added only here would run as
    // "condition", which is the case left over at its end.
    if (command != "mesh" && command != "blade" && command != "cfx" && command != "hits" &&
        command != "condition" && command != "body" && command != "partstate" && command != "ownpart" &&
        command != "spurt") {
        return false;
    }
    int id = 0;
    return words >> id && RunOnCreature(command, id, words);
}

// Each id has one mesh, made on first use and then reused, so "mesh" and "body" add to the same
// object in either order. The mesh is on the heap, so its address stays good while the map grows,
// and it is attached to the model again on every call.
ProbeCreatureMesh& ProbeCombat::MeshOf(Model& model) {
    std::unique_ptr<ProbeCreatureMesh>& mesh = m_Meshes[model.m_iId];
    if (mesh == nullptr) {
        mesh = std::make_unique<ProbeCreatureMesh>();
    }
    model.m_pMesh = mesh.get();
    return *mesh;
}

void ProbeCombat::GiveBody(Model& model) {
    ProbeCreatureMesh& mesh = MeshOf(model);
    // The first numbers match the bones in the effect table below, and the second is 1 shifted
    // left by the first: 1 << 4 is 0x10. The numbers 2, 10 and 11 come back as the slots
    // PrintParts shows, so change both together.
    mesh.parts = {
        {0, 0x1, false, {1}, {}},
        {4, 0x10, true, {2, 10}, {2}},
        {5, 0x20, true, {11}, {}},
    };
    // Cleared so that a second "body" does not double the effects; scripted animations are kept.
    mesh.boneEffects.clear();
    // Every bone gets two effects, a spurt and a break, which makes six in all.
    for (const auto& [name, bone] : {std::pair{"torso", 0}, {"right arm", 4}, {"right hand", 5}}) {
        mesh.boneEffects.push_back({std::string("spurt on the ") + name, CreatureEffect::kSpurt, bone});
        mesh.boneEffects.push_back({std::string("the ") + name + " breaks", CreatureEffect::kMesh, bone});
    }
    mesh.out = m_pOut;
    mesh.owner = model.m_iId;
    // Comes last, once the parts, recipes, stream and owner that the mesh can be asked for are all
    // filled in.
    model.CreateFXLists();
}

void ProbeCombat::PrintParts(const Model& model) const {
    std::fprintf(m_pOut, "parts of %d: state %08X hidden %08X regeneration %.1f slots", model.m_iId,
                 static_cast<uint32_t>(model.m_iPartState), model.m_uPartMask,
                 model.m_Health.regeneration.fBase);
    // A slot shows the name of its thing if it has one; only without a thing does the raw value
    // decide between "blocked" and "free".
    for (int slot : {2, 10, 11}) {
        const uintptr_t value = model.m_Slots.m_aSlots[slot];
        const Thing* thing = model.m_Slots.At(slot);
        std::fprintf(m_pOut, " %d %s", slot,
                     thing != nullptr            ? thing->m_pPreset->m_szName
                     : value == CSlots::kBlocked ? "blocked"
                                                 : "free");
    }
    std::fprintf(m_pOut, "\n");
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
        // Reads times until the words end or one is not a number. After the id, "3 900 250 600"
        // gives animation 3 a length of 900 and events at 250 and 600; no times at all is valid
        // too.
        for (int32_t time = 0; words >> time;) {
            script.events.push_back(time);
        }
        // Replaces the whole earlier script of that animation.
        MeshOf(*model).animations[animation] = script;
        return true;
    }
    if (command == "body") {
        GiveBody(*model);
        return true;
    }
    if (command == "partstate" || command == "ownpart" || command == "spurt") {
        int32_t value = 0;
        // Read as decimal with the stream's default flags, although PrintParts shows the state in
        // hexadecimal: 0x10 is typed as 16.
        if (!(words >> value)) {
            return false;
        }
        if (command == "partstate") {
            model->SetPartState(value);
        } else if (command == "ownpart") {
            model->PlayOwnPartEffect(value);
        } else {
            model->PlayPartSpurt(value);
        }
        // The parts are printed after each of the three commands, so the effect lines come before
        // the state they led to.
        PrintParts(*model);
        return true;
    }
    if (command == "blade") {
        // All creatures share one blade mesh; the trail made below is separate for each.
        if (m_pBlade == nullptr) {
            m_pBlade = std::make_unique<ProbeHeldMesh>();
        }
        HeldItem& held = model->m_aHeldItems[Model::kHeldBoneI];
        // The old effects go first, so a repeated "blade" leaves one trail and not two.
        deleteCreatureEffects(held.pEffects);
        held.pEffects = new PtrArray<CreatureEffect>;
        held.pEffects->Append(new ProbeTrail(m_pOut, id));
        model->m_apHeldMesh[Model::kHeldBoneI] = m_pBlade.get();
        return true;
    }
    if (command == "cfx") {
        // Deleting a null manager does nothing, so the first "cfx" needs no test of its own.
        delete model->m_pCfxManager;
        model->m_pCfxManager = new ProbeCompoundEffects(m_pOut, id);
        return true;
    }
    if (command == "hits") {
        for (int i = 0; i < Model::kHitRecords; ++i) {
            const WeaponHitRecord& record = model->m_aHitRecords[i];
            // Records are numbered from 1 in the output, and disarmed ones are printed as well.
            std::fprintf(m_pOut, "hit record %d of %d: %s step %d counter %d values %.2f %.2f\n", i + 1, id,
                         record.Armed() ? "armed" : "disarmed", record.hit.m_iStepId, record.iCounter,
                         record.afWeaponValues[0], record.afWeaponValues[1]);
        }
        return true;
    }
    // Only "condition" gets this far: it takes a thing id and the new value, which is stored as
    // read, with no range check.
    int32_t thingId = 0;
    float value = 0.0f;
    if (!(words >> thingId >> value)) {
        return false;
    }
    // Worn things are searched before the backpack, so an id present in both changes the worn one.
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

// Only reads the world's shots; the numbers follow the list order and start at 1, so a shot's
// number can change once an earlier one is gone.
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
