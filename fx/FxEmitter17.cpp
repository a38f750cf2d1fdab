/*
 * Runs a bolt by steering two optional child emitters: the ring child is carried along the path
 * and told to emit, and the spark child emits once at the start and later around the end point.
 * FireAt sets up the path, the step and the number of rings, and EmitParticle then uses these up
 * one ring per call. The integer part of the size growth decides what happens after the last ring:
 * at zero emission stops, otherwise it goes on and supplies sparks. The children are released
 * together with this emitter.
 */
#include "fx/FxEmitter17.h"

#include "fx/FxEmitter15.h"
#include "fx/FxEmitter18.h"
#include "fx/FxManager.h"
#include "fx/FxRandom.h"
#include "sound/SoundItem.h"

#include <cmath>

namespace {

// A child goes with its parent: taken out of the manager at once, or deleted when it never registered.
void dropChild(FxManager* manager, FxEmitter* child) {
    if (child == nullptr) {
        return;
    }
    child->m_bSelfOwned = 1;
    if (child->m_bRegistered && manager != nullptr) {
        manager->RemoveEmitter(child);
    } else {
        delete child;
    }
}

} // namespace

FxEmitter17::FxEmitter17(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_iParticlesPerEmission = 0;
    m_bWind = 0;
}

FxEmitter17::~FxEmitter17() {
    dropChild(m_pManager, m_pRingChild);
    dropChild(m_pManager, m_pSparkChild);
}

void FxEmitter17::RegisterChildren() {
    RegisterChild(m_pRingChild);
    RegisterChild(m_pSparkChild);
}

int FxEmitter17::growth() const {
    // The cast drops the fraction, so a growth of 0.9 still counts as 0.
    return static_cast<int>(m_fSizeGrowth);
}

void FxEmitter17::moveRingChild(const D3DXVECTOR3& by) {
    const D3DXVECTOR3 at = m_pRingChild->m_vPosition + by;
    m_pRingChild->setPosition(at.x, at.y, at.z);
}

void FxEmitter17::FireAt(const D3DXVECTOR3& a, const D3DXVECTOR3& b, int allAtOnce, float step) {
    const D3DXVECTOR3 path = b - a;
    // A path shorter than one step, or no step, still gets one: never a step of infinite length.
    const int n = step > 0.0f ? std::max(1, static_cast<int>(std::floor(D3DXVec3Length(&path) / step))) : 1;
    if (m_pRingChild != nullptr) {
        m_pRingChild->setPosition(a.x, a.y, a.z);
        // Rings copy this velocity when they are made, so they drift slowly towards b: 0.1 for a
        // path of length 100.
        m_pRingChild->m_vVelocity = path * 0.001f;
    }
    // Dividing by the whole number of steps stretches the step to fit the path: length 10 with
    // step 3 gives 3 steps of about 3.33.
    m_vStep = path / static_cast<float>(n);
    if (allAtOnce) {
        // Has to be set before the loop, because EmitParticle places no ring once the count is
        // down to zero.
        m_iRingsLeft = n + 1;
        m_iParticlesPerEmission = 0;
        for (int i = 0; i <= n; ++i) {
            EmitParticle();
        }
    } else {
        m_iRingsLeft = n;
        m_iParticlesPerEmission = 1;
    }
    if (m_pSparkChild != nullptr) {
        FxEmitter15* spark = m_pSparkChild;
        spark->m_dwOrientationFlags = 0;
        spark->m_fTimeStep = m_fTimeStep;
        const float scale = m_fParticleSize * m_fTimeStep;
        // FxEmitter15 multiplies the velocity by size and time step when its streak follows the
        // speed; dividing by them here cancels that for an equal size. A zero product gives a zero
        // velocity instead of a division by zero.
        spark->m_vVelocity = scale != 0.0f ? path / scale : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        spark->m_fParticleSize = m_fParticleSize;
        spark->setPosition(a.x, a.y, a.z);
        spark->m_bMove = 0;
        spark->m_bAccelerate = 0;
        spark->EmitParticle();
    }
    m_vEndPoint = b;
    if (growth() == 0) {
        if (soundAlive()) {
            m_pSound->play();
            if (m_pSound->m_p3DSound != nullptr) {
                m_pSound->m_p3DSound->SetPosition(a.x, a.y, a.z, DS3D_IMMEDIATE);
            }
        }
    } else {
        // Overrides the count chosen above, so an all-at-once bolt also goes on emitting for its
        // sparks.
        m_iParticlesPerEmission = 1;
        m_bSparks = 1;
        Start();
    }
    if (soundAlive()) {
        m_pSound->setVolume(100);
    }
}

void FxEmitter17::EmitParticle() {
    if (m_iRingsLeft > 0 && m_pRingChild != nullptr) {
        // The factor lies between 0.75 and 1.25, and the second move makes the total one step
        // again. With e = 1.2 the child goes 1.2 steps on, emits, then 0.2 back, so the jitter
        // does not add up along the path.
        const float e = 0.75f + 0.5f * fxUniform();
        moveRingChild(e * m_vStep);
        m_pRingChild->EmitParticle();
        moveRingChild((1.0f - e) * m_vStep);
        --m_iRingsLeft;
    }
    if (m_iRingsLeft <= 0 && growth() == 0) {
        m_iParticlesPerEmission = 0;
    }
    if (m_bSparks && growth() != 0 && m_pSparkChild != nullptr) {
        const float range = m_fRangeMaximum;
        D3DXVECTOR3 at = m_vEndPoint;
        // Subtracting half the range centres the scatter: a range of 4 moves the spark by -2 to 2
        // on each axis.
        at.x += fxUniform() * range - range / 2.0f;
        at.y += fxUniform() * range - range / 2.0f;
        at.z += fxUniform() * range - range / 2.0f;
        m_pSparkChild->setPosition(at.x, at.y, at.z);
        m_pSparkChild->EmitParticle();
    }
}

int FxEmitter17::LoadTypeSettings(FxStream& in) {
    // Ring first, then spark, as SaveTypeSettings writes them. A null child takes nothing from the
    // stream, so the same children must exist when loading as when saving.
    for (FxEmitter* child : {static_cast<FxEmitter*>(m_pRingChild), static_cast<FxEmitter*>(m_pSparkChild)}) {
        if (child != nullptr && !child->LoadFromStream(in, 0)) {
            return 0;
        }
    }
    return 1;
}

int FxEmitter17::SaveTypeSettings(FxStream& out) {
    for (FxEmitter* child : {static_cast<FxEmitter*>(m_pRingChild), static_cast<FxEmitter*>(m_pSparkChild)}) {
        if (child != nullptr) {
            child->SaveToStream(out);
        }
    }
    return 1;
}
