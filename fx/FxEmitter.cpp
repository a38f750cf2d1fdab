/*
 * Holds what the emitter types share: start and stop, per-tick emission, filing of new particles
 * and direction handling. Tick calls the virtual EmitParticle while EmitsAnother allows it, and
 * the types hand their particle to AddParticle, which files it in a manager list or deletes it.
 * Start and stop move the emitter between the manager's inactive and active lists, and after a
 * stop no particle is accepted until the next Start. The live count rises in AddParticle, falls in
 * the death and clear callbacks, and limits further emission.
 */
#include "fx/FxEmitter.h"

#include "engine/FrameTimer.h"
#include "engine/TextureManager.h"
#include "fx/FxManager.h"
#include "fx/FxMesh.h"
#include "fx/FxRandom.h"
#include "fx/FxSettings.h"
#include "platform/sys/SysClock.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// atan(a / b), 0 when b is 0.
float atanRatioOrZero(float a, float b) {
    return b != 0.0f ? std::atan(a / b) : 0.0f;
}

float horizontalLength(const D3DXVECTOR3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

} // namespace

void fxCopyName(char (&destination)[FX_NAME_SIZE], const char* source) {
    // A caller may pass the field itself, for example m_szTextureName to setTexture, and strncpy
    // is undefined for overlapping buffers.
    if (source == destination) {
        return;
    }
    std::strncpy(destination, source, FX_NAME_SIZE - 1);
    destination[FX_NAME_SIZE - 1] = 0;
}

FxEmitter::FxEmitter(FxManager* manager) : m_pManager(manager) {
    SetOrientation(D3DXVECTOR3(0.0f, 1.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    D3DXMatrixIdentity(&m_matFacing);
    D3DXMatrixIdentity(&m_matEmission);
    ++g_iFxEmitterCount;
    g_iFxEmitterBytes += static_cast<int32_t>(sizeof(FxEmitter));
}

FxEmitter::~FxEmitter() {
    delete m_pMesh;
    releaseTexture();
    // The sound manager may have dropped the item already, so it is asked before the pointer is
    // used.
    if (soundAlive()) {
        m_pSound->release();
    }
    for (auto* node = m_ForcePoints.Head(); node != nullptr; node = node->next) {
        delete node->value;
    }
    --g_iFxEmitterCount;
    g_iFxEmitterBytes -= static_cast<int32_t>(sizeof(FxEmitter));
}

bool FxEmitter::soundAlive() const {
    return m_pSound != nullptr && g_SoundManager.holdsSound(m_pSound);
}

void FxEmitter::releaseTexture() {
    if (m_pTexture != nullptr) {
        g_TextureManager.releaseTexture(m_pTexture);
        m_pTexture = nullptr;
    }
}

// With loading switched off nothing changes, not even the name; without a device the name is
// stored and no texture is fetched. A failed load replaces the name with a marker.
void FxEmitter::setTexture(const char* name) {
    if (!g_bFxTextureLoad) {
        return;
    }
    fxCopyName(m_szTextureName, name);
    if (m_pDevice == nullptr) {
        return;
    }
    releaseTexture();
    m_pTexture = g_TextureManager.getTexture(m_szTextureName, m_pDevice, -1, 1, static_cast<D3DFORMAT>(0));
    if (m_pTexture == nullptr) {
        fxCopyName(m_szTextureName, "<failed>");
    }
}

void FxEmitter::DrawExtra(IDirect3DDevice8*, FxParticle*, float, float, float, D3DCOLOR) {}

void FxEmitter::EmitParticle() {}

int FxEmitter::Start() {
    m_bEmitting = 1;
    m_bEnabled = 1;
    if (!m_bRegistered) {
        if (m_pManager != nullptr) {
            m_pManager->RegisterEmitter(this);
        }
        if (!m_bRegistered) {
            return 0;
        }
    }
    // A second Start while running refreshes the start time without moving the emitter or
    // replaying its sound.
    if (!m_bStarted) {
        m_pManager->MoveEmitter(this, m_pManager->m_InactiveEmitters, m_pManager->m_ActiveEmitters);
        playSound();
    }
    m_dwStartTime = timeGetTime();
    m_bStarted = 1;
    // The cast turns negative once the millisecond clock passes 2^31, about 24.9 days, so compare
    // the result with 0 instead of testing for a positive value.
    return static_cast<int>(m_dwStartTime);
}

void FxEmitter::playSound() {
    if (!soundAlive()) {
        return;
    }
    const D3DVECTOR at{m_vPosition.x, m_vPosition.y, m_vPosition.z};
    if (m_bSoundLooped) {
        m_pSound->play3DLooped(at, 100, nullptr);
    } else {
        m_pSound->play3D(at, 100, nullptr);
    }
}

void FxEmitter::Restart() {
    // A zero counter makes the base tick emit at once, as 0 % interval is 0. Start must come
    // before Tick because AddParticle refuses particles while m_bEmitting is 0; the stop that
    // follows does not remove the new ones.
    m_iTickCounter = 0;
    Start();
    Tick();
    stop();
}

void FxEmitter::stop() {
    m_bEmitting = 0;
    m_bStopPending = 0;
    // With m_bReleaseWhenEmpty set and particles alive, the emitter stays in the active list and
    // m_bStopPending is raised instead of moving it.
    const bool done = !m_bReleaseWhenEmpty || m_iLiveParticles == 0;
    if (m_bStarted && done) {
        if (m_pManager != nullptr) {
            m_pManager->MoveEmitter(this, m_pManager->m_ActiveEmitters, m_pManager->m_InactiveEmitters);
        }
        m_bStarted = 0;
        return;
    }
    m_bStarted = 0;
    m_bStopPending = 1;
}

void FxEmitter::OnParticleDied(FxParticle*) {
    // Balances the increment in AddParticle; an override that left it out would use up
    // ParticleRoom for good.
    --m_iLiveParticles;
}

int FxEmitter::OnParticleBelowGround(FxParticle*) {
    return 0;
}

int FxEmitter::OnParticleExpired(FxParticle*) {
    return 0;
}

int FxEmitter::OnRemoved() {
    return 1;
}

void FxEmitter::OnParticleCleared(FxParticle*) {
    --m_iLiveParticles;
}

void FxEmitter::RegisterChildren() {}

void FxEmitter::RegisterChild(FxEmitter* child) {
    if (child == nullptr || m_pManager == nullptr) {
        return;
    }
    // Registration may change the height, so it is saved here and put back.
    const float ground = child->m_fGroundHeight;
    m_pManager->RegisterEmitter(child);
    child->m_fGroundHeight = ground;
    child->RegisterChildren();
}

void FxEmitter::Tick() {
    const DWORD now = timeGetTime();
    m_fAge += m_fTimeStep;
    const int32_t interval = m_iEmissionInterval;
    if (m_iParticlesPerEmission != 0 && interval != 0) {
        // The counter rises after this test, so interval 3 emits on ticks 0, 3 and 6.
        if (m_iTickCounter % interval == 0) {
            for (int i = 0; EmitsAnother(i); ++i) {
                EmitParticle();
            }
        }
    } else {
        for (int i = 0; EmitsAnother(i); ++i) {
            EmitParticle();
        }
        // Interval 0 is a one-shot: after one emission m_bEmitting goes off and AddParticle
        // refuses more until the next Start.
        if (interval == 0) {
            m_bEmitting = 0;
        }
    }
    m_dwLastTickTime = now;
    ++m_iTickCounter;
}

void FxEmitter::ResetTransform() {
    D3DXMatrixIdentity(&m_matFacing);
}

void FxEmitter::PrepareDraw() {}

void FxEmitter::CopyTypeSettings(FxEmitter*) {}

int FxEmitter::LoadTypeSettings(FxStream&) {
    return 1;
}

int FxEmitter::SaveTypeSettings(FxStream&) {
    return 1;
}

void FxEmitter::setPosition(float x, float y, float z) {
    m_vPreviousPosition = m_vPosition;
    m_vPosition = D3DXVECTOR3(x, y, z);
    // Without 3D sound, or after the idle sweep freed the buffers, the item has no 3D buffer.
    if (soundAlive() && m_pSound->m_p3DSound != nullptr) {
        m_pSound->m_p3DSound->SetPosition(x, y, z, DS3D_DEFERRED);
    }
}

void FxEmitter::Action(int) {}

void FxEmitter::SetMeshFrame(int frame) {
    m_iMeshFrame = frame;
    if (m_pMesh != nullptr) {
        m_pMesh->AdvanceFrame();
    }
}

// Takes ownership: a refused particle is deleted, so callers must use the returned pointer
// afterwards and not their own.
FxParticle* FxEmitter::AddParticle(FxParticle* particle) {
    // At half rate the odd counts pass: the first particle is refused, the second kept. The
    // counter rises for refused ones too, otherwise the alternation would stick.
    const bool accepted = !g_bFxHalfRate || (m_iEmissionCounter % 2) != 0;
    ++m_iEmissionCounter;
    m_pLastParticle = nullptr;
    // Beyond its own limit, an emitter never holds more than kFxMaxLiveParticles: a script that
    // restarts an emitter in a loop cannot grow the particles without end.
    const bool full = ParticleRoom() <= 0;
    if (!m_bEnabled || !m_bEmitting || !accepted || full || m_pManager == nullptr) {
        delete particle;
        return nullptr;
    }
    particle->m_iTypeId = m_iTypeId;
    FxList<FxParticle>& list =
        g_bFxSorting && m_bSortable ? m_pManager->m_SortedParticles : m_pManager->m_UnsortedParticles;
    // Without sweep the position is read as an offset from the emitter and turned into the
    // emission frame. With sweep it stays as given, which suits the world points of GetSpawnPoint.
    if (!m_bSweep) {
        const D3DXVECTOR3 r = particle->m_vPosition - m_vPosition;
        particle->m_vPosition = m_vPosition + r.x * m_vAxisC + r.y * m_vAxisA + r.z * m_vAxisB;
    }
    if (!particle->m_bKeepMatrix) {
        particle->m_matTransform = m_matEmission;
    }
    particle->m_pEmitter = this;
    particle->m_fSize = m_fParticleSize;
    particle->m_dwColor = m_dwColor;
    particle->m_fGroundHeight = m_fGroundHeight;
    // Runs after the emitter's defaults are copied, so the hook can override them, and before the
    // division below, so a lifetime it sets counts.
    if (m_pfnParticleInit != nullptr) {
        m_pfnParticleInit(particle);
    }
    particle->m_fInverseLifetime = 1.0f / particle->m_fLifetime;
    list.Append(particle);
    m_pLastParticle = particle;
    ++m_iLiveParticles;
    return particle;
}

int32_t FxEmitter::ParticleRoom() const {
    // A limit of 200 with 195 alive leaves 5; a limit of 0 means 20000. The result can be negative
    // if the limit was lowered meanwhile, so callers compare it with 0.
    const int32_t cap =
        m_iParticleLimit > 0 ? std::min(m_iParticleLimit, kFxMaxLiveParticles) : kFxMaxLiveParticles;
    return cap - m_iLiveParticles;
}

int32_t FxEmitter::EmissionCount() const {
    return std::clamp(m_iParticlesPerEmission, 0, kFxMaxLiveParticles);
}

void FxEmitter::EmitBurst(int32_t count) {
    const int32_t bounded = std::min(count, kFxMaxLiveParticles);
    // Refused particles count too, so the loop ends even when the emitter is disabled.
    for (int i = 0; i < bounded && ParticleRoom() > 0; ++i) {
        EmitParticle();
    }
}

void FxEmitter::GetSpawnPoint(D3DXVECTOR3* out) {
    if (m_bSweep) {
        // A random point on the last move spreads particles along the path of a fast emitter
        // instead of bunching them where it stops.
        const float u = fxUniform();
        *out = (1.0f - u) * m_vPreviousPosition + u * m_vPosition;
    } else {
        *out = m_vPosition;
    }
}

void FxEmitter::SetOrientation(const D3DXVECTOR3& primary, const D3DXVECTOR3& second) {
    D3DXVec3Normalize(&m_vAxisA, &primary);
    D3DXVec3Normalize(&m_vAxisB, &second);
    // C is at right angles to both inputs, which must not be parallel; B is then rebuilt as A x C,
    // so the three axes are perpendicular even if the inputs are not. With the constructor's (0,
    // 1, 0) and (0, 0, 1), C is (1, 0, 0) and B ends as (0, 0, -1).
    D3DXVec3Cross(&m_vAxisC, &m_vAxisA, &m_vAxisB);
    D3DXVECTOR3 b;
    D3DXVec3Cross(&b, &m_vAxisA, &m_vAxisC);
    D3DXVec3Normalize(&m_vAxisB, &b);
}

void FxEmitter::SetVelocity(const D3DXVECTOR3& velocity) {
    m_vVelocity = velocity;
    m_fSpeed = D3DXVec3Length(&velocity);
    UpdateDirection(1);
}

void FxEmitter::SetDirection(const D3DXVECTOR3& direction) {
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &direction);
    // With a speed of 0 the velocity becomes zero and the direction is not kept, so set the speed
    // first.
    m_vVelocity = unit * m_fSpeed;
    UpdateDirection(1);
}

void FxEmitter::SetDirectionAngles(float azimuth, float elevation) {
    m_afVelocityAngles[0] = azimuth;
    m_afVelocityAngles[1] = elevation;
    UpdateDirection(0);
}

void FxEmitter::SetSpeed(float speed) {
    m_fSpeed = speed;
    UpdateDirection(0);
}

void FxEmitter::UpdateDirection(int toAngles) {
    if (toAngles) {
        const D3DXVECTOR3& v = m_vVelocity;
        const D3DXVECTOR3& a = m_vAcceleration;
        m_afVelocityAngles[0] = atanRatioOrZero(v.x, v.z);
        m_afVelocityAngles[1] = atanRatioOrZero(v.y, horizontalLength(v));
        m_afAccelerationAngles[0] = atanRatioOrZero(a.x, a.z);
        m_afAccelerationAngles[1] = atanRatioOrZero(a.y, horizontalLength(a));
        m_fSpeed = D3DXVec3Length(&v);
        m_fAccelerationMagnitude = D3DXVec3Length(&a);
        return;
    }
    auto fromAngles = [](const float(&angles)[2], float length, D3DXVECTOR3& out) {
        const float c = std::cos(angles[0]);
        const float h = length * std::sqrt(1.0f - c * c);
        out = D3DXVECTOR3(std::sin(angles[1]) * h, length * c, h * std::cos(angles[1]));
    };
    fromAngles(m_afVelocityAngles, m_fSpeed, m_vVelocity);
    // The acceleration is rebuilt along with the velocity, so SetSpeed and SetDirectionAngles also
    // replace a vector assigned directly to m_vAcceleration.
    fromAngles(m_afAccelerationAngles, m_fAccelerationMagnitude, m_vAcceleration);
}

int FxEmitter::AddForcePoint(float x, float y, float z, float strength) {
    m_ForcePoints.Append(new FxForcePoint{strength, D3DXVECTOR3(x, y, z)});
    return m_ForcePoints.Count();
}

int FxEmitter::GetPointOnPath(D3DXVECTOR3* out) {
    // The draw below takes a modulus of the count minus 2: it needs three points.
    if (m_pPointList == nullptr || m_pPointList->Count() < 3) {
        return 0;
    }
    int k = crtRand() % (m_pPointList->Count() - 2);
    if (k == 0) {
        k = 1;
    }
    auto* node = m_pPointList->Head();
    // k counts from 1 and is at most the count minus 3, or 1 in a list of three, so the node after
    // it exists.
    for (int i = 1; i < k; ++i) {
        node = node->next;
    }
    const D3DXVECTOR3& from = *node->value;
    const D3DXVECTOR3& to = *node->next->value;
    const float u = fxUniform();
    *out = from + u * (to - from);
    m_pPointList->SetCursor(nullptr);
    return 1;
}

void FxEmitter::RotateByDirection(D3DXVECTOR3* vector) {
    D3DXMATRIX aboutX, aboutY, rotation;
    D3DXMatrixRotationX(&aboutX, m_afVelocityAngles[0]);
    D3DXMatrixRotationY(&aboutY, m_afVelocityAngles[1]);
    D3DXMatrixMultiply(&rotation, &aboutX, &aboutY);
    D3DXVec3TransformCoord(vector, vector, &rotation);
}

void FxEmitter::ReleaseAfter(float milliseconds, int releaseMode) {
    m_fTimedRelease = milliseconds;
    m_iTimedReleaseStart = static_cast<int64_t>(g_FrameTimer.GetSeconds() * 1000.0);
    // A mode of -1 leaves m_bReleaseWhenEmpty as it was. The start is kept in milliseconds to
    // match the delay, so 3.5 seconds is stored as 3500.
    if (releaseMode != -1) {
        m_bReleaseWhenEmpty = releaseMode;
    }
}
