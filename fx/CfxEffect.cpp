/*
 * Runs a loaded script against its emitters and sounds, frame by frame. Start resets the slots and
 * the script state; Update then runs steps until one ends the frame and places the emitters
 * afterwards, so a slot field set by a command already counts in the same frame. The slots are the
 * shared state: commands write their fields and Place turns them into positions, directions and
 * sizes. Stop only releases the emitters to run out, so a later Start can take them back, while
 * Clear deletes them.
 */
#include "fx/CfxEffect.h"

#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "fx/CfxManager.h"
#include "fx/FxBoidEmitter.h"
#include "fx/FxEmitter.h"
#include "fx/FxEmitter19.h"
#include "fx/FxGameHooks.h"
#include "fx/FxManager.h"
#include "fx/FxRandom.h"
#include "platform/sys/SysClock.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"

#include <cstring>
#include <numbers>

namespace {

D3DXVECTOR3 translationOf(const D3DXMATRIX& m) {
    return D3DXVECTOR3(m._41, m._42, m._43);
}

D3DXVECTOR3 transformed(const D3DXVECTOR3& point, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &point, &m);
    return out;
}

// "Action", "Run" and "RunOnce": the commands whose work counts against the frame's budget.
bool cfxWorksEmitter(int32_t id) {
    // ExecuteEmitterCommand calls AddEmitterWork for these same ids. A further command that counts
    // work there must be listed here too, or it would use up the budget without ever being held
    // back by it.
    return id == 15 || id == 30 || id == 31;
}

} // namespace

void CfxSlot::Reset() {
    targetMode = 0;
    bone1 = bone2 = CFX_NO_BONE;
    bone1Offset = bone2Offset = 0.0f;
    qBone1 = qBone2 = CFX_NO_BONE;
    vBone1 = vBone2 = offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    normal = bones = creature = between = wing = 0;
}

CfxEffect::CfxEffect(FxManager* fxManager) : m_pFxManager(fxManager) {
    D3DXMatrixIdentity(&m_mWorld);
}

CfxEffect::~CfxEffect() {
    Clear();
}

int CfxEffect::SlotCount() const {
    int count = 0;
    for (const CfxSlot& slot : m_aSlots) {
        count += slot.emitter != nullptr ? 1 : 0;
    }
    return count;
}

void CfxEffect::Clear() {
    for (CfxSlot& slot : m_aSlots) {
        if (slot.emitter != nullptr) {
            slot.emitter->m_bSelfOwned = 0;
            // A registered emitter has to leave the particle manager before the delete, or the
            // manager would keep a pointer to freed memory.
            if (slot.emitter->m_bRegistered && m_pFxManager != nullptr) {
                m_pFxManager->RemoveEmitter(slot.emitter);
            }
            delete slot.emitter;
        }
        // The fresh slot also forgets the deleted emitter, so Clear can run again, as it does from
        // the destructor, without a second delete.
        slot = CfxSlot{};
    }
    for (int i = 0; i < CFX_SOUNDS; ++i) {
        DropSound(i);
    }
    m_iSoundCount = 0;
    m_Commands.clear();
    m_iCommand = 0;
    m_bRunning = 0;
}

void CfxEffect::StartSlot(CfxSlot& slot) {
    FxEmitter* e = slot.emitter;
    if (!e->m_bRegistered && m_pFxManager != nullptr) {
        m_pFxManager->RegisterEmitter(e);
    }
    // The script was loaded while registration was off: the children its emitters made join now.
    e->RegisterChildren();
    e->m_bSelfOwned = 0;
    // A restart before the particle manager let the released emitter go takes it back.
    e->m_bDying = 0;
    e->m_bReleaseWhenEmpty = 1;
    // This also undoes a "ParticlesPerFrame" command of the previous run.
    e->m_iParticlesPerEmission = slot.loadedParticles;
    e->Start();
    e->SetEnabled(m_iEnabled);
    // Place copies the ramp's value into the emitter every frame, so both ends begin at the
    // emitter's own size; otherwise the first placement would overwrite it before any "Size"
    // command ran.
    slot.sizeRamp.target = slot.sizeRamp.start = e->m_fParticleSize;
    slot.sizeRamp.startTime = 0;
}

void CfxEffect::Start(int delay, const int32_t* ints, int intCount, const int32_t* floats, int floatCount) {
    // A running script is stopped first, so its emitters are released before StartSlot takes them
    // back.
    if (m_bRunning) {
        Stop();
    }
    m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_bRunning = 1;
    for (CfxSlot& slot : m_aSlots) {
        slot.Reset();
        if (slot.emitter != nullptr) {
            StartSlot(slot);
        }
    }
    // A count outside 1 to 64 copies nothing at all. The copy disregards the parameter locks,
    // which hold off only the script's own "SetiParam" and "SetfParam".
    if (ints != nullptr && intCount >= 1 && intCount <= CFX_PARAMETERS) {
        std::memcpy(m_aiParams, ints, sizeof(int32_t) * static_cast<size_t>(intCount));
    }
    if (floats != nullptr && floatCount >= 1 && floatCount <= CFX_PARAMETERS) {
        // The bits are copied, not converted: the integer 1065353216 (0x3F800000) arrives as 1.0f.
        std::memcpy(m_afParams, floats, sizeof(float) * static_cast<size_t>(floatCount));
    }
    m_iWait = delay;
    m_iWaitStart = static_cast<int32_t>(timeGetTime());
    m_iCommand = 0;
    m_iAnchorKind = 0;
    m_iEventIndex = 0;
    m_iEventBase = m_iWaitStart;
    m_iLoopStart = -1;
    m_iForPosition = -1;
    m_iLoopCounter = 0;
    m_pAnchorSource = nullptr;
    m_bFetched = 0;
    // The script's "LoadSnd" commands run again and find their places filled.
    m_iSoundCount = 0;
}

void CfxEffect::Stop() {
    m_bRunning = 0;
    for (CfxSlot& slot : m_aSlots) {
        FxEmitter* e = slot.emitter;
        // An emitter that is not registered has nothing to run out in the particle manager and is
        // passed over. The others stay in their slots after the release, so Clear still finds
        // them.
        if (e == nullptr || !e->m_bRegistered) {
            continue;
        }
        e->m_bSelfOwned = 0;
        e->stop();
        if (m_pFxManager != nullptr) {
            m_pFxManager->ReleaseEmitter(e, 1);
        }
    }
}

void CfxEffect::End() {
    Stop();
    if (m_pManager != nullptr) {
        m_pManager->Finished(this);
    }
}

void CfxEffect::SetEnabled(int enabled) {
    if (m_iEnabled == enabled) {
        return;
    }
    m_iEnabled = enabled;
    for (CfxSlot& slot : m_aSlots) {
        if (slot.emitter != nullptr) {
            slot.emitter->SetEnabled(enabled);
        }
    }
}

// The lock keeps later "SetiParam" commands from changing this value. Start does not lift it.
void CfxEffect::SetIntParam(int index, int32_t value) {
    if (index >= 0 && index < CFX_PARAMETERS) {
        m_aiParams[index] = value;
        m_abIntLocks[index] = 1;
    }
}

void CfxEffect::SetFloatParam(int index, float value) {
    if (index >= 0 && index < CFX_PARAMETERS) {
        m_afParams[index] = value;
        m_abFloatLocks[index] = 1;
    }
}

// ---- one frame ----

bool CfxEffect::Step() {
    // Inside a "For" loop the index counts down to zero: "For 3" gives 2, 1 and 0 over its three
    // runs.
    if (m_iForPosition >= 0) {
        m_iLoopIndex = cfxOneLess(m_iLoopCounter);
    }
    if (!m_bRunning) {
        return true;
    }
    if (m_iCommand >= static_cast<int>(m_Commands.size())) {
        End();
        return true;
    }
    // The position is refreshed before the wait test, so it follows the creature during a wait as
    // well.
    m_vPosition = Anchor(0);
    // A wait of 500 begun at 10000 holds until the clock reads 10500. Zero or a negative wait lets
    // the step through at once.
    if (static_cast<int32_t>(timeGetTime()) - m_iWaitStart < m_iWait) {
        return true;
    }
    const CfxCommand& command = m_Commands[static_cast<size_t>(m_iCommand)];
    // The return comes before the position moves on, so the same command is tried again next
    // frame, when Update has set the count back to 0. The test looks only at work already done: at
    // 39999 one more command still runs, whatever it costs.
    if (m_iFrameWork >= CFX_WORK_PER_FRAME && cfxWorksEmitter(command.id)) {
        return true;
    }
    // The position moves on before the command runs. "LoopStart" and "For" therefore store the
    // command after themselves, and a jump by "LoopEnd" or "Next" is not shifted by one
    // afterwards.
    ++m_iCommand;
    return Execute(command);
}

void CfxEffect::Update(int hide) {
    if (!m_bRunning) {
        return;
    }
    m_iFrameWork = 0;
    int steps = 0;
    // The limit matters for a "For" loop with a large count and no wait in its body, since "Next"
    // does not end the frame.
    while (steps++ < CFX_STEPS_PER_FRAME && !Step()) {
    }
    for (CfxSlot& slot : m_aSlots) {
        if (slot.emitter != nullptr) {
            slot.emitter->SetEnabled(hide ? 0 : 1);
            Place(slot);
        }
    }
    if (m_pCreature != nullptr) {
        MoveSounds();
    }
}

// ---- placement ----

D3DXVECTOR3 CfxEffect::WorldTranslation() const {
    return translationOf(m_mWorld);
}

D3DXVECTOR3 CfxEffect::Anchor(int kind) {
    // The target's anchor lies 1.5 above its model position, or above the effect's own world
    // position when no target is found. Without a model the last anchor is returned unchanged.
    if (kind == 1) {
        if (m_pModel != nullptr) {
            const FxGameHooks& hooks = fxGameHooks();
            const FxModelView* target =
                hooks.creatureById != nullptr ? hooks.creatureById(m_pModel->CurrentTargetId()) : nullptr;
            m_vAnchor = (target != nullptr ? target->ModelPosition() : WorldTranslation()) +
                        D3DXVECTOR3(0.0f, 1.5f, 0.0f);
        }
        return m_vAnchor;
    }
    // The effect's own anchor is the first of these that exists: the source vector, the creature's
    // world position, the manager's position, the origin. The source is read through its pointer
    // on every call, so it can move but must stay alive while it is set; Start clears it.
    if (m_pAnchorSource != nullptr) {
        return *m_pAnchorSource;
    }
    if (m_pCreature != nullptr) {
        return WorldTranslation();
    }
    return m_pManager != nullptr ? m_pManager->m_vPosition : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

int CfxEffect::ResolveBone(int32_t bone) const {
    const int count = m_pCreature != nullptr ? m_pCreature->BoneCount() : 0;
    if (bone < CFX_RANDOM_BONE || count <= 0) {
        return -1;
    }
    // Bone 0 is replaced by bone 1. With 20 bones, a random pick thus gives 1 to 19, a fixed 20
    // gives -1, and a creature with a single bone gives -1 for any request.
    int index = bone == CFX_RANDOM_BONE ? crtRand() % count : bone;
    if (index == 0) {
        index = 1;
    }
    return index < count ? index : -1;
}

bool CfxEffect::BonePoint(int index, D3DXVECTOR3& point, D3DXVECTOR3& attach) const {
    D3DXMATRIX bone;
    if (index < 0 || m_pCreature == nullptr || !m_pCreature->BoneMatrix(index, bone)) {
        return false;
    }
    point = transformed(translationOf(bone), m_mWorld);
    D3DXMATRIX hung;
    // Without a parent node the attach point equals the bone's point, so their difference is zero
    // and the bone offsets in Place have no effect.
    attach = m_pCreature->AttachBoneMatrix(index, hung) ? transformed(translationOf(hung), m_mWorld) : point;
    return true;
}

void CfxEffect::Place(CfxSlot& slot) {
    FxEmitter* e = slot.emitter;
    if (slot.normal && m_pModel != nullptr) {
        e->SetOrientation(m_pModel->FacingVector(), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    }
    const D3DXVECTOR3 anchor = Anchor(slot.targetMode);
    // This is the starting position, which a valid bone1 replaces further down. In between mode
    // without wing it is left out, so the emitter keeps its last position when the bone pair
    // cannot be resolved.
    if (slot.wing || !slot.between) {
        e->m_vPosition = anchor + slot.offset;
    }
    e->m_fGroundHeight = anchor.y - 5.0f;
    e->m_fParticleSize = slot.sizeRamp.value(timeGetTime());
    D3DXVECTOR3 p1, q1, p2, q2;
    // Both bones must resolve, or the between and bones modes do nothing this frame.
    const bool pair = slot.bone1 >= 0 && slot.bone2 >= 0 && BonePoint(ResolveBone(slot.bone1), p1, q1) &&
                      BonePoint(ResolveBone(slot.bone2), p2, q2);
    if (slot.between && pair) {
        const D3DXVECTOR3 middle = (p1 + p2) * 0.5f;
        if (slot.wing) {
            // The type test is what makes the cast valid. The target pointer refers to the
            // emitter's own member, so it lives as long as the emitter.
            if (e->m_iTypeId == FxBoidEmitter::kTypeId) {
                auto* boids = static_cast<FxBoidEmitter*>(e);
                boids->m_vTargetPoint = middle;
                boids->m_pTarget = &boids->m_vTargetPoint;
            }
            return;
        }
        e->setPosition(middle.x, middle.y, middle.z);
    }
    if (slot.bones && pair) {
        // The direction runs from bone 2 to bone 1. It is normalized first, so the velocity has
        // exactly the emitter's speed however far apart the bones are.
        D3DXVECTOR3 d = p1 - p2;
        D3DXVec3Normalize(&d, &d);
        e->SetOrientation(d, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        e->m_vVelocity = d * e->m_fSpeed;
    }
    if (slot.creature && e->m_iTypeId == FxEmitter19::kSectorTypeId) {
        static_cast<FxEmitter19*>(e)->m_fRoll =
            (m_pModel != nullptr ? m_pModel->ModelHeading() : 0.0f) + std::numbers::pi_v<float>;
    }
    if (slot.between) {
        return;
    }
    D3DXVECTOR3 point, attach;
    if (BonePoint(ResolveBone(slot.bone1), point, attach)) {
        // The offset is measured in lengths of the line from the attach point to the bone: with
        // the attach point at 8 and the bone at 10 on one axis, 0 gives 10, 0.5 gives 11 and -1
        // gives 8. The second bone sets the target point by the same rule.
        e->m_vPosition = point + slot.bone1Offset * (point - attach);
    }
    if (BonePoint(ResolveBone(slot.bone2), point, attach)) {
        e->m_vTargetPoint = point + slot.bone2Offset * (point - attach);
    }
}

// ---- sounds ----

CSoundItem* CfxEffect::Sound(int index) const {
    if (index < 0 || index >= CFX_SOUNDS || !g_SoundManager.holdsSound(m_apSounds[index])) {
        return nullptr;
    }
    return m_apSounds[index];
}

// The index must be 0 to 63: Sound checks it, but the last two lines write to the arrays even when
// Sound returned null.
void CfxEffect::DropSound(int index) {
    if (CSoundItem* sound = Sound(index)) {
        if (sound->m_pSound != nullptr) {
            sound->m_pSound->Stop();
        }
        g_SoundManager.removeSound(sound, true);
    }
    m_apSounds[index] = nullptr;
    m_asSoundNames[index].clear();
}

void CfxEffect::LoadSound(const char* name) {
    if (m_iSoundCount >= CFX_SOUNDS) {
        return;
    }
    // The place is used up even when the load fails, so the sound numbers of the script stay
    // fixed: its first "LoadSnd" is always 0, the second 1.
    const int place = m_iSoundCount++;
    if (Sound(place) != nullptr && m_asSoundNames[place] == name) {
        return;
    }
    DropSound(place);
    CSoundItem* sound =
        g_SoundManager.addSoundArchive(g_pSoundArchive, name, 0, FX_SOUND_FLAGS, DS3DALG_DEFAULT);
    if (sound != nullptr) {
        sound->m_iVolumeCategory = SOUND_CATEGORY_EFFECTS;
        m_apSounds[place] = sound;
        m_asSoundNames[place] = name;
    }
}

void CfxEffect::MoveSounds() {
    const D3DXVECTOR3 at = WorldTranslation();
    for (int i = 0; i < m_iSoundCount; ++i) {
        CSoundItem* sound = Sound(i);
        if (sound == nullptr) {
            continue;
        }
        if (sound->m_pSound == nullptr) {
            traceMessage(5, "sound->m_pSound==NULL???");
        } else if (sound->m_p3DSound != nullptr) {
            // Deferred positions take effect together at DirectSound's next commit of deferred
            // settings, not one by one.
            sound->m_p3DSound->SetPosition(at.x, at.y, at.z, DS3D_DEFERRED);
        }
    }
}
