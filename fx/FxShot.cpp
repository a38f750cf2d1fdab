/*
 * Runs one emitter for a limited time while it follows a creature, a projectile or a fixed point.
 * Update is the driver: state 1 goes to fireBolt; otherwise the shot is placed by its model id,
 * its projectile id or its own position, then emits and counts down, and a result of 1 means it
 * has finished. Creatures and projectiles are looked up by id through the game hooks at each
 * update, so no pointer to them is kept. The destructor doesn't touch the emitter, so LetGo has to
 * be called to give it up.
 */
#include "fx/FxShot.h"

#include "engine/Log.h"
#include "fx/FxEmitter.h"
#include "fx/FxEmitter17.h"
#include "fx/FxEmitter18.h"
#include "fx/FxManager.h"

#include <cmath>

namespace {

// The bolt's end and a projectile's mode-2 emitter are raised this far above the path.
constexpr float kPathLift = 1.2f;
// Marker points asked of a creature.
constexpr int kMarkerPoints = 10;

// What a follow step tells Update: go on to emit, end the shot now, or skip emission while time
// still runs.
enum FollowResult { kEmit = 0, kFinished = 1, kCountOnly = 2 };

} // namespace

D3DXVECTOR3 fxFirstMarkerPoint(const FxModelView& model) {
    D3DXVECTOR3 points[kMarkerPoints];
    return model.MarkerPoints(points, kMarkerPoints) > 0 ? points[0] : model.ModelPosition();
}

FxShot::FxShot(const FxPreset& preset, FxManager& manager)
    : m_iId(preset.id), m_pEmitter(manager.loadEmitterFile(preset.path.c_str())) {}

FxShot* FxShot::OnModel(const FxPreset& preset, int32_t modelId, int32_t mode, FxManager& manager) {
    auto* shot = new FxShot(preset, manager);
    // With a rate of 0 emit() returns at once, so Update only moves the emitter and counts the
    // time.
    shot->m_fRate = 0.0f;
    shot->m_iModelId = modelId;
    shot->m_iMode = mode;
    // A shot whose emitter failed to load is still returned; its first Update reports it finished.
    if (shot->m_pEmitter == nullptr) {
        return shot;
    }
    shot->m_pEmitter->Start();
    const auto find = fxGameHooks().creatureById;
    if (const FxModelView* model = find != nullptr ? find(modelId) : nullptr) {
        // Mode 2 has no path on a creature: it is placed as the other modes.
        shot->placeTwice(mode == 1 ? fxFirstMarkerPoint(*model) : model->ModelPosition());
    }
    return shot;
}

FxShot* FxShot::OnShoot(int32_t projectileId, const FxPreset& preset, FxManager& manager) {
    auto* shot = new FxShot(preset, manager);
    shot->m_fRate = 0.0f;
    // The emitter is neither placed nor started yet; followProjectile does both once the
    // projectile can be looked up.
    shot->m_iShootId = projectileId;
    return shot;
}

void FxShot::LetGo(FxManager& manager) {
    FxEmitter* emitter = m_pEmitter;
    // Cleared first, so a second LetGo does nothing and a later Update returns 1.
    m_pEmitter = nullptr;
    if (emitter == nullptr) {
        return;
    }
    emitter->stop();
    emitter->m_bSelfOwned = 1;
    // A registered emitter is known to the manager and has to be released through it; one that
    // isn't registered is deleted directly.
    if (emitter->m_bRegistered) {
        manager.ReleaseEmitter(emitter, 1);
    } else {
        delete emitter;
    }
}

void FxShot::placeTwice(const D3DXVECTOR3& at) {
    // The second call makes the previous position equal to the current one, so the emitter doesn't
    // appear to have travelled from its old place.
    m_pEmitter->setPosition(at.x, at.y, at.z);
    m_pEmitter->setPosition(at.x, at.y, at.z);
}

int FxShot::followModel() {
    const auto find = fxGameHooks().creatureById;
    const FxModelView* model = find != nullptr ? find(m_iModelId) : nullptr;
    // A creature that can't be found doesn't end the shot, it only stops the emission; an object
    // that answers with another id does end it.
    if (model == nullptr) {
        return kCountOnly;
    }
    if (model->ModelId() != m_iModelId) {
        return kFinished;
    }
    if (m_iMode == 1) {
        placeTwice(fxFirstMarkerPoint(*model));
        logDebug("FX Shoot %.2f \n", static_cast<double>(model->ActionDelay()));
    } else {
        const D3DXVECTOR3 at = model->ModelPosition();
        m_pEmitter->setPosition(at.x, at.y, at.z);
    }
    return kEmit;
}

int FxShot::followProjectile() {
    const auto find = fxGameHooks().projectileById;
    const FxProjectileView* projectile = find != nullptr ? find(m_iShootId) : nullptr;
    // Unlike a creature, a projectile that is gone ends the shot at once.
    if (projectile == nullptr || projectile->id != m_iShootId) {
        return kFinished;
    }
    // The projectile's own position stands unless a mode below replaces it, as in mode 1 without
    // an owner.
    D3DXVECTOR3 at = projectile->position;
    if (m_iMode == 1 && projectile->owner != nullptr) {
        at = fxFirstMarkerPoint(*projectile->owner);
    } else if (m_iMode == 2) {
        const D3DXVECTOR3& p0 = projectile->pathPoints[0];
        const D3DXVECTOR3& p1 = projectile->pathPoints[1];
        D3DXVECTOR3 back = p1 - p0;
        D3DXVec3Normalize(&back, &back);
        // One unit short of the path's end, then raised: from (0, 0, 0) to (10, 0, 0) the emitter
        // goes to (9, 1.2, 0).
        at = p1 - back;
        at.y += kPathLift;
    }
    m_pEmitter->setPosition(at.x, at.y, at.z);
    if (projectile->started) {
        m_pEmitter->Start();
    }
    return kEmit;
}

void FxShot::emit(float dt) {
    if (m_fRate <= 0.0f) {
        return;
    }
    // One emission comes first, then the rate times dt rounded up: rate 10 and dt 0.25 give 2.5,
    // so 3 more and 4 in all.
    m_pEmitter->EmitParticle();
    const float more = m_fRate * dt;
    if (more > 0.0f) {
        int count = 0;
        do {
            m_pEmitter->EmitParticle();
            ++count;
        } while (static_cast<float>(count) < more);
    }
}

int FxShot::countDown(float dt) {
    // From the initial 5 s, steps of 0.25 s finish the shot at the 20th call.
    m_fTimeLeft -= dt;
    return m_fTimeLeft <= 0.0f ? 1 : 0;
}

int FxShot::fireBolt(float dt) {
    const auto find = fxGameHooks().projectileById;
    const FxProjectileView* projectile = find != nullptr ? find(m_iShootId) : nullptr;
    if (projectile == nullptr) {
        return 1;
    }
    // Until the projectile is under way the shot just counts down, so it can run out without
    // firing.
    if (projectile->started && !m_bFired) {
        m_bFired = 1;
        D3DXVECTOR3 b = projectile->pathPoints[1];
        b.y += kPathLift;
        // Only the bolt's end is lifted; its start stays at the marker point or the path's first
        // point.
        const D3DXVECTOR3 a = m_iMode == 1 && projectile->owner != nullptr
                                  ? fxFirstMarkerPoint(*projectile->owner)
                                  : projectile->pathPoints[0];
        if (auto* bolt = dynamic_cast<FxEmitter17*>(m_pEmitter)) {
            const float step = bolt->m_pRingChild != nullptr ? bolt->m_pRingChild->m_fTimeStep : 0.0f;
            bolt->FireAt(a, b, 1, step);
        }
        // Clearing the flag before the return keeps this preset's shot alive, so it ends when its
        // time is up or the projectile is gone.
        if (m_iId == kRepeatingBoltPreset) {
            m_bFired = 0;
        }
    }
    return m_bFired ? 1 : countDown(dt);
}

int FxShot::Update(float dt) {
    if (m_pEmitter == nullptr) {
        return 1;
    }
    if (m_iState == 1) {
        return fireBolt(dt);
    }
    int follow = kEmit;
    // An id of 0 means no target, and a model id takes precedence over a projectile id.
    if (m_iModelId != 0) {
        follow = followModel();
    } else if (m_iShootId != 0) {
        follow = followProjectile();
    } else {
        if (m_iMode != 2) {
            m_pEmitter->setPosition(m_vPosition.x, m_vPosition.y, m_vPosition.z);
        }
        // A fixed shot emits here even at rate 0. With a positive rate emit() adds its own: rate
        // 10 and dt 0.05 make 3 emissions in this update.
        m_pEmitter->EmitParticle();
        if (m_fRate * dt <= 0.0f) {
            return countDown(dt);
        }
    }
    if (follow == kFinished) {
        return 1;
    }
    if (follow == kEmit) {
        emit(dt);
    }
    return countDown(dt);
}
