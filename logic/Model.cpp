/*
 * Builds a creature with its stats, steps, skills, slots and effects, takes it apart again, and
 * makes the smaller state changes in between, such as type, skill level, combat stance, animation
 * and place. The sentinel of m_Steps is the default instance, whose step the combat methods swap.
 * Instances in that map may also be named by m_NewSteps, so a removal has to touch both. Things
 * are spread over several lists, which DeleteThings gathers at the end, including those
 * ReleaseThing kept. The hooks of logicServices are optional and tested for null before each call.
 */
#include "logic/Model.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "logic/Action.h"
#include "logic/BallManager.h"
#include "logic/CreatureEffect.h"
#include "logic/ItemHolder.h"
#include "logic/LogicServices.h"
#include "logic/MeshObject.h"
#include "logic/ModelSkill.h"
#include "logic/OptimizationPoints.h"
#include "logic/Race.h"
#include "logic/RecordReader.h"
#include "logic/Skill.h"
#include "logic/SnapshotWindow.h"
#include "logic/Tavern.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "logic/TradeActions.h"
#include "logic/WorldLogic.h"
#include "platform/sys/SysClock.h"
#include "sound/SoundItemOwner.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

Model* g_pPlayer = nullptr;

namespace {

constexpr char kConstructionPoint[] = "Model::Model";

} // namespace

ModelIdKey::Key ModelIdKey::KeyOf(const Model& model) {
    return model.m_iId;
}

void ModelIdKey::ClearKey(Model& model) {
    model.m_iId = 0;
}

Model::Model(WorldLogic* owner, int32_t type) {
    for (D3DXMATRIX& matrix : m_amHeldWorld) {
        D3DXMatrixIdentity(&matrix);
    }
    // These are the values before ApplyAttributeLevels further down, which raises whatever has no
    // experience left, as is the case for every attribute of a new model.
    for (StatValue* value : {&m_Level, &m_aAttributes[0], &m_aAttributes[1], &m_aAttributes[2],
                             &m_aAttributes[3], &m_aAttributes[4], &m_aAttributes[5], &m_aAttributes[6]}) {
        value->fBase = 9.0f;
    }
    m_TimedEffects.SetSentinel(new TimedEffect);
    const LogicServices& services = logicServices();
    if (services.createIntroductions != nullptr) {
        m_pIntroductions = services.createIntroductions(this);
    }
    m_pSnapshots = new SnapshotWindow(this);
    if (g_pOptimizationPoints != nullptr) {
        g_pOptimizationPoints->Begin(kConstructionPoint, static_cast<int32_t>(timeGetTime()));
    }
    // Owner and type are set early because later steps read them: SetThingSentinels takes the
    // preset cache from the owner, and the slots are filled from the race.
    m_pOwner = owner;
    SetType(type);
    // The default instance stands for step 0 of action 0. A search of m_Steps that fails ends on
    // it, so it must exist before steps are looked up.
    m_Steps.SetSentinel(new ActionInstance(this, findStep(stepId(0, 0))));
    if (Skill* basic = skillAt(0)) {
        auto* skill = new ModelSkill(basic, this);
        m_Skills.Append(skill);
        skill->GrantLevelSteps(0);
    }
    FillPosRing();
    ApplyAttributeLevels();
    // The pools are filled after ApplyAttributeLevels has recomputed the derived values, so the
    // creature starts at the maxima that call leaves.
    for (StatPool* pool : {&m_Health, &m_PhysicalFatigue, &m_MentalFatigue}) {
        pool->fCurrent = pool->Maximum();
    }
    m_Effects.SetSentinel(new EffectEntry);
    m_pFxList = new PtrArray<CreatureEffect>;
    SetThingSentinels();
    m_BodyParts.Reset();
    m_Slots.FillFromRace(*this);
    m_pHolder = new ItemHolder(this);
    m_pSoundOwner = createSoundOwner();
    AddStartingInstances();
    m_bCombat = 0;
    if (services.createEnemies != nullptr) {
        m_pEnemies = services.createEnemies(this);
    }
    if (services.initModelShadow != nullptr) {
        services.initModelShadow(this);
    }
    if (g_pOptimizationPoints != nullptr) {
        g_pOptimizationPoints->End(kConstructionPoint);
    }
}

Model::~Model() {
    const LogicServices& services = logicServices();
    if (services.releaseModelShadow != nullptr) {
        services.releaseModelShadow(this);
    }
    // No structure keeps a visitor that is gone.
    if (m_pOwner != nullptr && m_pOwner->m_pBallManager != nullptr) {
        m_pOwner->m_pBallManager->ForgetVisitor(this);
    }
    // An open trade gives its offer back to the backpack before the things go.
    DestroyTransaction(*this);
    delete m_pTavern;
    m_pTavern = nullptr;
    // Cleared so that code working through g_pPlayer finds null and not a deleted model.
    if (g_pPlayer == this) {
        g_pPlayer = nullptr;
    }
    m_Steps.ClearAndDelete();
    // The entries point at the instances just deleted.
    m_NewSteps.clear();
    // The model skills are the model's own; their definitions stay with the skill tables.
    for (auto* node = m_Skills.Head(); node != nullptr; node = node->next) {
        delete node->value;
    }
    m_Skills.Clear();
    m_Effects.ClearAndDelete();
    // Has to run while m_pHolder still exists, because it also collects and empties the holder's
    // map.
    DeleteThings();
    if (m_iType >= 0 && m_iType < Race::kPlayerRaces && m_pMesh != nullptr) {
        m_pMesh->NullCurrentMesh();
    }
    deleteCreatureEffects(m_pFxList);
    // The part lists only name effects that m_pFxList owned, so they are dropped without deleting
    // anything.
    m_PartFxLists.clear();
    ClearSegments();
    for (HeldItem& held : m_aHeldItems) {
        deleteCreatureEffects(held.pEffects);
    }
    delete m_pHolder;
    m_pHolder = nullptr;
    deleteSoundOwner(&m_pSoundOwner);
    delete m_pCfxManager;
    m_pCfxManager = nullptr;
    if (m_pEnemies != nullptr && services.deleteEnemies != nullptr) {
        services.deleteEnemies(m_pEnemies);
    }
    m_pEnemies = nullptr;
    if (m_pIntroductions != nullptr && services.deleteIntroductions != nullptr) {
        services.deleteIntroductions(m_pIntroductions);
    }
    m_pIntroductions = nullptr;
    if (m_pParty != nullptr && services.deleteParty != nullptr) {
        services.deleteParty(m_pParty);
    }
    m_pParty = nullptr;
    delete m_pSnapshots;
    m_pSnapshots = nullptr;
    // The timed effects belong to the creature; nothing else frees them.
    m_TimedEffects.ClearAndDelete();
}

void Model::ClearHitRecords() {
    for (WeaponHitRecord& record : m_aHitRecords) {
        record.Clear();
    }
}

void Model::SetType(int32_t type) {
    m_iType = type;
    m_pRace = raceOfType(type);
    // Type 3 gives 8 and type 33 gives 2, while type 10 gives 1024, which the cut to 8 bits turns
    // into 0.
    m_uClassBit = static_cast<uint8_t>(1u << (static_cast<uint32_t>(type) & 31));
}

int Model::OnUpdateSector(RecordReader& reader) {
    if (m_pOwner != nullptr && m_pOwner->m_pBallManager != nullptr) {
        return m_pOwner->m_pBallManager->UpdateSector(reader);
    }
    size_t length = 0;
    // Without a grid the packet still has to be measured and passed over, or whatever follows it
    // in the reader would be read from the wrong place. A length that cannot be determined fails
    // the reader and gives -1.
    if (!BallManager::PacketLength(reader, length)) {
        reader.Fail();
        return -1;
    }
    reader.Skip(length);
    return 0;
}

// The sentinels of the thing maps: things of preset 16, the empty item. Without a preset cache the maps
// keep no sentinel and a failed find gives null.
void Model::SetThingSentinels() {
    ThingPresetCache* cache = m_pOwner != nullptr ? m_pOwner->m_pThingPresetCache : nullptr;
    if (cache == nullptr) {
        return;
    }
    ThingPreset* nothing = cache->Get(kNothingPresetId);
    for (ThingMap* map : {&m_Worn, &m_Backpack, &m_NewThings}) {
        map->SetSentinel(new Thing(*nothing, 0));
    }
}

// Every thing the creature holds (worn, carried, in its own holder, equipped from the backpack or
// released) is deleted once, also when two of its lists name it.
void Model::DeleteThings() {
    // The pointers are gathered and the lists emptied before the first delete, so none of these
    // lists holds a deleted thing. One named by both m_Worn and m_ReleasedThings is a single entry
    // of the set.
    std::unordered_set<Thing*> things;
    ThingMap* held = m_pHolder != nullptr ? &m_pHolder->m_Things : nullptr;
    for (ThingMap* map : {&m_Worn, &m_Backpack, held}) {
        if (map == nullptr) {
            continue;
        }
        for (Thing* thing : *map) {
            things.insert(thing);
        }
        map->Clear();
    }
    for (auto* node = m_CarriedEquipped.Head(); node != nullptr; node = node->next) {
        things.insert(node->value);
    }
    m_CarriedEquipped.Clear();
    things.insert(m_ReleasedThings.begin(), m_ReleasedThings.end());
    m_ReleasedThings.clear();
    for (Thing* thing : things) {
        delete thing;
    }
}

void Model::ReleaseThing(Thing* thing) {
    // The list holds a thing once, however often it is released.
    if (std::find(m_ReleasedThings.begin(), m_ReleasedThings.end(), thing) == m_ReleasedThings.end()) {
        m_ReleasedThings.push_back(thing);
    }
}

bool Model::RemoveStepInstance(int32_t stepId) {
    ActionInstance* instance = m_Steps.Find(stepId);
    // The cursor decides, not the pointer: a failed Find answers with the default instance, which
    // must not be deleted. EraseFound then works on the entry this Find left, so no other search
    // of m_Steps may come between them.
    if (m_Steps.IsNil(m_Steps.Cursor())) {
        return false;
    }
    m_Steps.EraseFound();
    // Comes before the delete, or m_NewSteps would keep a pointer to a freed instance.
    ForgetNewStep(instance);
    delete instance;
    return true;
}

// The instances of the first steps of actions 183 to 186; a step the data lacks gets none.
void Model::AddStartingInstances() {
    for (int action = 183; action <= 186; ++action) {
        ActionStep* step = findStep(stepId(action, 0));
        if (step == nullptr) {
            logDebug("Model: action %d has no first step, the creature gets no instance of it\n", action);
            continue;
        }
        m_Steps.Insert(new ActionInstance(this, step));
    }
}

void Model::EnterCombatMode() {
    m_bCombat = 1;
    ActionStep* stance = findStep(stepId(476, 0));
    if (stance != nullptr) {
        // The id is changed on the step itself, through the pointer findStep gave, so everyone who
        // holds that pointer sees step 0 from now on.
        stance->m_iStepId = 0;
    }
    // Only the step is swapped; the default instance stays the same object, and pointers to it
    // remain valid.
    m_Steps.Sentinel()->m_pStep = stance;
    // The vertical speed is left alone, so a creature in the air goes on falling.
    m_vVelocity.x = 0.0f;
    m_vVelocity.z = 0.0f;
}

void Model::LeaveCombatMode() {
    m_bCombat = 0;
    m_Steps.Sentinel()->m_pStep = findStep(stepId(0, 0));
    m_vVelocity.x = 0.0f;
    m_vVelocity.z = 0.0f;
}

ModelSkill* Model::FindSkill(int32_t skillId) const {
    // The first match in list order wins.
    for (auto* node = m_Skills.Head(); node != nullptr; node = node->next) {
        if (node->value->m_iSkillId == skillId) {
            return node->value;
        }
    }
    return nullptr;
}

void Model::ForgetNewStep(const ActionInstance* instance) {
    std::erase_if(m_NewSteps, [instance](const NewStep& step) { return step.instance == instance; });
}

void Model::ApplySkillLevel(int32_t skillId, int32_t level) {
    static const char* const kTexts[] = {
        "You feel more competent in fighting. Your Hand To Hand combat skills grow.\n",
        "You realize that fighting has become much easier. Your Light Weapon skills improve.\n",
        "Your blows are more sure and strong. Your have improved your Heavy Weapon skills.\n",
        "You have become more deadly in combat. Your Dual Weapon combat skills get better.\n",
        "Your eye-hand coordination improves so do your Ranged Weapon skills.\n",
    };
    ModelSkill* skill = FindSkill(skillId);
    if (skill == nullptr) {
        return;
    }
    // Both step lists go before the level changes and new grants follow, so nothing granted for
    // the old level stays beside the new steps.
    skill->RevokeLevelSteps();
    skill->RevokeBonusSteps();
    skill->m_fLevel = static_cast<float>(level);
    // The range keeps the index inside the five texts: skill 3 takes text 0 and skill 7 takes text
    // 4.
    if (skillId >= 3 && skillId <= 7) {
        chatAddText(kTexts[skillId - 3], 2, 0);
    }
    skill->GrantLevelSteps(0);
    for (int slot = 0; slot < Skill::kSubSkills; ++slot) {
        uint8_t category = 0;
        uint8_t kind = 0;
        if (!skill->GovernedKind(slot, category, kind)) {
            continue;
        }
        // Either hand is enough. The break leaves only the loop over the hands, so two things of
        // the same category and kind still grant the row once, and the next sub-skill is examined
        // as usual.
        for (int hand : {CSlots::kFirstHand, CSlots::kSecondHand}) {
            const Thing* thing = m_Slots.At(hand);
            if (thing != nullptr && thing->m_pPreset != nullptr &&
                thing->m_pPreset->m_iCategory == category && thing->m_pPreset->m_iKind == kind) {
                skill->GrantRow(slot, 0);
                break;
            }
        }
    }
}

void Model::FillPosRing() {
    // With all entries equal, a read of the ring before the first sub-step gives the current
    // place.
    for (D3DXVECTOR3& position : m_avPosRing) {
        position = m_vPos;
    }
}

void Model::PlayAnimation(float seconds, int32_t animation) {
    if (m_pMesh == nullptr) {
        return;
    }
    if (animation < 0 || animation > 240) {
        animation = 0;
    }
    // A blend leaves m_fAnimTime running and starts its own clock at 0; the mesh is told the
    // length in whole milliseconds, 250 for 0.25 s. m_iPrevAnim has to be taken before m_iAnim is
    // overwritten below.
    if (seconds > 0.0f) {
        m_bBlend = 1;
        m_iPrevAnim = m_iAnim;
        m_iNextAnim = animation;
        m_fBlendTime = 0.0f;
        m_pMesh->SetBlendTime(static_cast<int>(seconds * 1000.0f));
    } else {
        m_fAnimTime = 0.0f;
    }
    m_iAnim = animation;
}

bool Model::InsideWorld(const D3DXVECTOR3& position) {
    // The tests ask for being inside because every comparison with NaN is false: a NaN coordinate
    // fails here, whereas tests for being outside would let it pass.
    return position.x >= kWorldMin && position.x <= kWorldMax && position.z >= kWorldMin &&
           position.z <= kWorldMax && position.y >= kWorldBottom && position.y <= kWorldTop;
}

bool Model::AcceptServerPlace(const D3DXVECTOR3& place, const char* message) {
    if (InsideWorld(place)) {
        return true;
    }
    logDebug("%s: the place (%g, %g, %g) lies off the map: refused\n", message, static_cast<double>(place.x),
             static_cast<double>(place.y), static_cast<double>(place.z));
    return false;
}

void Model::ClampToStart() {
    // A position with a NaN coordinate also counts as outside and is replaced.
    if (InsideWorld(m_vPos)) {
        return;
    }
    m_vPos = m_vStartPos;
    m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

bool Model::WritePositionRecord(uint8_t*& cursor, const uint8_t* end) const {
    // Compares the bytes left, which avoids forming a pointer beyond the end. On failure the
    // cursor has not moved.
    if (end - cursor < kPositionRecordSize) {
        return false;
    }
    writeLeI32(cursor, m_iId);
    const float fields[6] = {m_vPos.x, m_vPos.y, m_vPos.z, m_vVelocity.x, m_vVelocity.y, m_vVelocity.z};
    for (int i = 0; i < 6; ++i) {
        // The six floats fill bytes 4 to 27, between the id and the heading byte at 28.
        writeLeF32(cursor + 4 + 4 * i, fields[i]);
    }
    // The inverse of the heading in MobClient::ProcessRecord: pi / 2 is written as 64, and -pi / 2
    // becomes -64, stored as 192 and read back as a signed -64. A heading of pi gives 128, which
    // reads back as -pi, the same direction. The cast goes through int32_t because converting a
    // negative float straight to an unsigned byte is undefined.
    cursor[28] = static_cast<uint8_t>(static_cast<int32_t>(m_fHeading * 128.0f / std::numbers::pi_v<float>));
    cursor += kPositionRecordSize;
    return true;
}
