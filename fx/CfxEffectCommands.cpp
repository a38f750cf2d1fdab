// The commands of a compound-effect script as one step runs them.

#include "fx/CfxEffect.h"
#include "fx/FxEmitter.h"
#include "fx/FxGameHooks.h"
#include "fx/FxManager.h"
#include "fx/FxRandom.h"
#include "platform/sys/CrtRand.h"
#include "platform/sys/SysClock.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.28318531f;

// Offset x and z on a circle of radius r at the angle.
void setCircleOffset(D3DXVECTOR3& offset, float angle, float r) {
    // The height is left alone, so a y set by an earlier "Poz" survives. Angle 0 points along
    // positive z.
    offset.x = std::sin(angle) * r;
    offset.z = std::cos(angle) * r;
}

} // namespace

// A fetched parameter stands in for the first argument only. After "GetiParam 5", a "Fade" takes
// its time from integer parameter 5 and the number on its own line is not used.
int32_t CfxEffect::IntArgument(const CfxCommand& command) const {
    return m_bFetched ? m_iFetched : command.i[0];
}

float CfxEffect::FloatArgument(const CfxCommand& command) const {
    return m_bFetched ? m_fFetched : command.f[0];
}

// Returning true ends the frame. A case that breaks goes to the bottom instead, where the fetched
// value is used up and the next command may run in the same frame. Step has already moved the
// position on, so jumps made in here stand.
bool CfxEffect::Execute(const CfxCommand& command) {
    bool endsFrame = false;
    switch (command.id) {
    case CFX_END_MARK:
    case 3:  // Emit
    case 26: // AddQBone
        return true;
    case 2: // Wait
        m_iWaitStart = static_cast<int32_t>(timeGetTime());
        m_iWait = IntArgument(command);
        return true;
    case 35: // WaitRandom
        m_iWaitStart = static_cast<int32_t>(timeGetTime());
        // The first argument is the random span in milliseconds and the second the least wait:
        // 1000 and 500 give 500 for a random value of 0 and 1500 for 32767. The fraction is cut
        // off.
        m_iWait =
            static_cast<int32_t>(static_cast<float>(command.i[0]) * static_cast<float>(crtRand()) / 32767.0f +
                                 static_cast<float>(command.i[1]));
        return true;
    case 27: // Wait4NextKey
        // When there is no key left to wait for, or its time has passed, the script goes straight
        // on.
        if (WaitForNextKey()) {
            return true;
        }
        break;
    case 12: // Fade
        // Nothing fades yet. The time is kept and becomes the duration of the "Range" and "Size"
        // commands that follow, in whichever slot they work.
        m_iFadeTime = IntArgument(command);
        break;
    case 45: // SetfParam
    case 46: // SetiParam
    case 47: // GetiParam
    case 48: // GetfParam
    case 28: // LoopStart
    case 29: // LoopEnd
    case 32: // For
    case 33: // Next
        endsFrame = ExecuteFlowCommand(command);
        // The two "Get" commands leave before the reset at the bottom, or the value they fetched
        // would be gone before the next command could use it.
        if (endsFrame || command.id == 47 || command.id == 48) {
            return endsFrame;
        }
        break;
    case 36: // LoadSnd
    case 37: // PlaySnd
    case 38: // PlaySndL
    case 39: // StopSnd
        ExecuteSoundCommand(command);
        break;
    case 17: // Poz
        if (command.slot < 0 || command.slot >= CFX_SLOTS || m_aSlots[command.slot].emitter == nullptr) {
            m_vPosition = D3DXVECTOR3(command.f[0], command.f[1], command.f[2]);
            break;
        }
        ExecuteSlotCommand(command, m_aSlots[command.slot]);
        break;
    case CFX_DECLARATION:
        break;
    default:
        // An unknown id costs the script one frame and is then passed, because the position is
        // already behind it.
        if (cfxCommandInfo(command.id) == nullptr) {
            return true;
        }
        if (command.slot >= 0 && command.slot < CFX_SLOTS) {
            CfxSlot& slot = m_aSlots[command.slot];
            // The slot's own fields are tried first and can be set while the slot is empty; only
            // the remaining commands need an emitter.
            if (!ExecuteSlotCommand(command, slot) && slot.emitter != nullptr) {
                ExecuteEmitterCommand(command, slot.emitter);
            }
        }
        break;
    }
    m_bFetched = 0;
    return false;
}

bool CfxEffect::ExecuteFlowCommand(const CfxCommand& command) {
    // The parameter number arrives as a float: 5.9 names parameter 5, while 64 or a negative
    // number gives -1 and the setting is dropped.
    const int32_t parameter = cfxFloatIndex(command.f[0]);
    switch (command.id) {
    case 45:
        if (cfxValidIndex(parameter) && !m_abFloatLocks[parameter]) {
            m_afParams[parameter] = command.f[1];
        }
        return false;
    case 46:
        if (cfxValidIndex(parameter) && !m_abIntLocks[parameter]) {
            // The conversion cuts toward zero, so 2.7 stores 2 and -2.7 stores -2.
            m_aiParams[parameter] = static_cast<int32_t>(command.f[1]);
        }
        return false;
    case 47:
        if (cfxValidIndex(command.i[0])) {
            m_iFetched = m_aiParams[command.i[0]];
            m_bFetched = 1;
        }
        return false;
    case 48:
        if (cfxValidIndex(command.i[0])) {
            m_fFetched = m_afParams[command.i[0]];
            m_bFetched = 1;
        }
        return false;
    case 28:
        // The position already points behind "LoopStart", so every later round begins with the
        // first command of the body.
        m_iLoopStart = m_iCommand;
        return false;
    case 29:
        // Without a loop start the position leaves the commands and the script ends.
        m_iCommand = m_iLoopStart >= 0 ? m_iLoopStart : static_cast<int>(m_Commands.size());
        // Ending the frame here keeps an endless loop without a wait to one round per frame.
        return true;
    case 32:
        // There is one counter and one position for the whole effect, so a "For" inside the body
        // of another takes both over. The count is not tested here, which is why the body runs at
        // least once.
        m_iLoopCounter = IntArgument(command);
        m_iForPosition = m_iCommand;
        return false;
    default: // Next: a count of 0 or less has run its body once.
        m_iLoopCounter = cfxOneLess(m_iLoopCounter);
        // With "For 3" the counter falls to 2 and 1, each time jumping back, and then to 0, which
        // leaves the loop after three runs.
        if (m_iLoopCounter > 0 && m_iForPosition >= 0) {
            m_iCommand = m_iForPosition;
        } else {
            // Clearing the position stops Step from updating the loop index and lets a "Next"
            // without a "For" simply pass.
            m_iForPosition = -1;
        }
        return false;
    }
}

void CfxEffect::ExecuteSoundCommand(const CfxCommand& command) {
    if (command.id == 36) {
        LoadSound(command.text.c_str());
        return;
    }
    // "PlaySnd" takes its sound number from its own line, while "PlaySndL" and "StopSnd" also
    // accept a fetched parameter. A number outside 0 to 63, or a sound no longer held, does
    // nothing.
    const int32_t index = command.id == 37 ? command.i[0] : IntArgument(command);
    CSoundItem* sound = Sound(index);
    if (sound == nullptr) {
        return;
    }
    const D3DXVECTOR3 at = m_vPosition;
    const D3DVECTOR position{at.x, at.y, at.z};
    if (command.id == 37) {
        sound->play3D(position, 100, nullptr);
        sound->setVolume(100);
    } else if (command.id == 38) {
        sound->play3DLooped(position, 100, nullptr);
        sound->setVolume(100);
    } else if (sound->m_pSound != nullptr) {
        sound->m_pSound->Stop();
    }
}

// A result of true means the command is done, even if the slot has no emitter; false passes it to
// ExecuteEmitterCommand. Most of these commands only store a value, which takes effect when Place
// next runs.
bool CfxEffect::ExecuteSlotCommand(const CfxCommand& command, CfxSlot& slot) {
    switch (command.id) {
    case 11: // Range
        // The arguments cross over: the first goes to ramp2 and the second to ramp1. Both take the
        // duration of the last "Fade".
        slot.ramp2.fadeTo(command.f[0]);
        slot.ramp2.duration = m_iFadeTime;
        slot.ramp1.fadeTo(command.f[1]);
        slot.ramp1.duration = m_iFadeTime;
        return true;
    case 16: // Size
        slot.sizeRamp.fadeTo(FloatArgument(command));
        slot.sizeRamp.duration = m_iFadeTime;
        return true;
    case 17: // Poz
        slot.offset = D3DXVECTOR3(command.f[0], command.f[1], command.f[2]);
        return true;
    case 18:
        slot.bone1 = IntArgument(command);
        return true;
    case 19:
        slot.bone2 = IntArgument(command);
        return true;
    case 20:
        slot.bone1Offset = FloatArgument(command);
        return true;
    case 21:
        slot.bone2Offset = FloatArgument(command);
        return true;
    case 22:
        slot.vBone1 = D3DXVECTOR3(command.f[0], command.f[1], command.f[2]);
        return true;
    case 23:
        slot.vBone2 = D3DXVECTOR3(command.f[0], command.f[1], command.f[2]);
        return true;
    case 24:
        slot.qBone1 = IntArgument(command);
        return true;
    case 25:
        slot.qBone2 = IntArgument(command);
        return true;
    case 41:
        slot.normal = 1;
        return true;
    case 42:
        slot.bones = 1;
        return true;
    case 43:
        slot.creature = 1;
        return true;
    case 44:
        slot.between = 1;
        return true;
    case 49:
        slot.targetMode = 1;
        return true;
    case 50:
        slot.wing = 1;
        return true;
    case 56: { // RandomPoz
        // The radius lies between the two arguments: for 2 and 5, a draw of 0.5 gives 3.5. The
        // angle is a separate draw.
        const float r = command.f[0] + fxUniform() * (command.f[1] - command.f[0]);
        setCircleOffset(slot.offset, fxUniform() * kTwoPi, r);
        return true;
    }
    default:
        return false;
    }
}

// Execute calls this only with an existing emitter and a slot of 0 to 63, so neither is tested
// again here.
void CfxEffect::ExecuteEmitterCommand(const CfxCommand& command, FxEmitter* e) {
    switch (command.id) {
    case 4:
        e->m_iParticlesPerEmission = IntArgument(command);
        break;
    case 5:
        e->m_iEmissionInterval = IntArgument(command);
        break;
    case 6:
        if (m_pFxManager != nullptr) {
            m_pFxManager->MarkClear(e);
        }
        break;
    case 7:
        e->m_vVelocity = D3DXVECTOR3(command.f[0], command.f[1], command.f[2]);
        break;
    case 8:
        e->m_vAcceleration = D3DXVECTOR3(command.f[0], command.f[1], command.f[2]);
        break;
    case 9:
        e->m_fRangeMaximum = command.f[0];
        break;
    case 10:
        e->m_fRangeMinimum = command.f[0];
        break;
    case 14:
        e->m_fParticleLifetime = FloatArgument(command);
        break;
    case 15:
        // The work is counted before the call, so it reflects the particles the emitter holds as
        // the action begins.
        AddEmitterWork(e, false);
        e->Action(1);
        break;
    case 30:
        AddEmitterWork(e, false);
        e->Start();
        break;
    case 31:
        AddEmitterWork(e, true);
        e->Restart();
        break;
    case 34:
        e->stop();
        break;
    case 51:
        e->m_fGroundHeight = FloatArgument(command);
        break;
    case 52:
        e->m_fWidthFactor = FloatArgument(command);
        break;
    case 53:
        e->m_fHeightFactor = FloatArgument(command);
        break;
    case 54:
        // The cast keeps the bits, so a colour with high alpha may be given as a negative integer:
        // -1 becomes 0xFFFFFFFF, opaque white.
        e->m_dwColor = static_cast<D3DCOLOR>(IntArgument(command));
        break;
    case 55:
        e->m_bPinColumn = 1;
        break;
    case 57:
    case 59:
        RandomPlacement(command, e);
        break;
    case 58:
        e->m_fTimeStep = FloatArgument(command);
        break;
    default: // Off
        break;
    }
}

void CfxEffect::AddEmitterWork(const FxEmitter* e, bool emits) {
    // With 200 live particles and an emission of 50, "Run" counts 201 and "RunOnce" 251. Negative
    // numbers count as 0, so the sum cannot be lowered by them.
    m_iFrameWork += 1 + std::max(0, e->m_iLiveParticles) + (emits ? std::max(0, e->EmissionCount()) : 0);
}

void CfxEffect::RandomPlacement(const CfxCommand& command, FxEmitter* e) {
    CfxSlot& slot = m_aSlots[command.slot];
    // One angle serves both the velocity and the offset. With a positive third argument the
    // emitter's velocity therefore points straight away from the centre, and with a negative one
    // back toward it.
    const float angle = fxUniform() * kTwoPi;
    e->m_vVelocity.x = std::sin(angle) * command.f[2];
    e->m_vVelocity.z = std::cos(angle) * command.f[2];
    if (command.id == 57) {
        e->m_vVelocity.y = 1.0f;
    }
    const float r = command.f[0] + fxUniform() * (command.f[1] - command.f[0]);
    if (command.id == 59) {
        // Id 59 draws its upward speed, from -0.5 at a draw of 0 toward 1.0 at a draw of 1, where
        // id 57 has a fixed 1.0.
        e->m_vVelocity.y = fxUniform() * 1.5f - 0.5f;
    }
    setCircleOffset(slot.offset, angle, r);
}

bool CfxEffect::WaitForNextKey() {
    if (m_pModel == nullptr || m_pCreature == nullptr) {
        return false;
    }
    int32_t frames[256];
    const int count = m_pCreature->EffectEventFrames(m_pModel->CurrentAnimationId(), frames, 256);
    // Once the animation's keys are used up, or if it has none, the command no longer waits.
    if (m_iEventIndex >= count) {
        return false;
    }
    const int32_t now = static_cast<int32_t>(timeGetTime());
    // Key times count in milliseconds from the event base that Start set, not from the previous
    // key. A key at 800 reached after 300 leaves a wait of 500; reached after 900 it gives -100
    // and the script goes on at once. The key is used up either way.
    m_iWait = frames[m_iEventIndex++] - (now - m_iEventBase);
    if (m_iWait > 0) {
        m_iWaitStart = now;
        return true;
    }
    return false;
}
