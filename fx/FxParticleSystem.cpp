/*
 * Keeps emitters in an active and an inactive list and particles in an unsorted and a sorted one,
 * and moves, ends, clears and sorts the particles. StepParticles first moves a whole list, then
 * EndParticle asks the emitter's callbacks which particles go. Deletion here runs through
 * DestroyParticle, which unlinks the particle and drops the emitter's pointer to it. Clearing
 * takes two calls: MarkClear notes the target and ClearParticles carries it out.
 */
#include "fx/FxParticleSystem.h"

#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "fx/FxEmitter.h"
#include "fx/FxMesh.h"
#include "fx/FxParticle.h"
#include "fx/FxSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

FxParticleSystem::FxParticleSystem() = default;

void FxParticleSystem::AddEmitter(FxEmitter* emitter) {
    // An emitter already registered is left alone, so it cannot be listed twice.
    if (!g_bFxRegistration || emitter->m_bRegistered) {
        return;
    }
    emitter->m_bRegistered = 1;
    emitter->m_bStarted = 0;
    emitter->m_pLastParticle = nullptr;
    emitter->m_bDying = 0;
    // While the system has no device, the emitter keeps the one it has.
    if (Device() != nullptr) {
        emitter->m_pDevice = Device();
    }
    emitter->m_fGroundHeight = 0.0f;
    emitter->m_pEye = m_pEye;
    m_InactiveEmitters.Append(emitter);
    // An emitter that joins late is brought to the current mesh frame.
    if (m_iMeshFrame != emitter->m_iMeshFrame) {
        emitter->SetMeshFrame(m_iMeshFrame);
    }
}

// Null stands for the particles of every emitter. There is room for one target, so a second call
// before ClearParticles replaces the first.
void FxParticleSystem::MarkClear(FxEmitter* emitter) {
    m_bClearPending = 1;
    m_pClearTarget = emitter;
}

void FxParticleSystem::ClearParticles() {
    DeleteParticlesOf(m_pClearTarget);
    if (m_pClearTarget == nullptr) {
        for (FxList<FxEmitter>* list : {&m_ActiveEmitters, &m_InactiveEmitters}) {
            for (auto* node = list->Head(); node != nullptr; node = node->next) {
                node->value->m_pLastParticle = nullptr;
            }
        }
    }
    m_pClearTarget = nullptr;
    m_bClearPending = 0;
}

void FxParticleSystem::DeleteParticlesOf(FxEmitter* emitter) {
    DeleteParticlesIn(m_UnsortedParticles, emitter);
    DeleteParticlesIn(m_SortedParticles, emitter);
}

void FxParticleSystem::DeleteParticlesIn(FxList<FxParticle>& list, FxEmitter* emitter) {
    // A Walk instead of node->next, because DestroyParticle removes the node the loop stands on.
    FxList<FxParticle>::Walk walk(list);
    while (auto* node = walk.Next()) {
        FxParticle* particle = node->value;
        if (emitter != nullptr && particle->m_pEmitter != emitter) {
            continue;
        }
        // The emitter is told while the particle still exists; this is the cleared callback, not
        // the died one.
        if (particle->m_pEmitter != nullptr) {
            particle->m_pEmitter->OnParticleCleared(particle);
        }
        DestroyParticle(list, node);
    }
}

void FxParticleSystem::DestroyParticle(FxList<FxParticle>& list, typename FxList<FxParticle>::Node* node) {
    // Taken out first, because the node is gone after Remove.
    FxParticle* particle = node->value;
    list.Remove(node);
    // The emitter's latest particle must not outlive it.
    if (particle->m_pEmitter != nullptr && particle->m_pEmitter->m_pLastParticle == particle) {
        particle->m_pEmitter->m_pLastParticle = nullptr;
    }
    delete particle;
}

void FxParticleSystem::SetWindStrength(float strength) {
    m_fWindStrength = strength;
    m_fWindHalfStrength = strength * 0.5f;
}

void FxParticleSystem::SetWind(float x, float y, float z) {
    m_vWind = D3DXVECTOR3(x, y, z);
}

void FxParticleSystem::SetDevice(IDirect3DDevice8** device) {
    if (Device() != nullptr) {
        for (auto* node = m_ActiveEmitters.Head(); node != nullptr; node = node->next) {
            FxEmitter* emitter = node->value;
            if (emitter->m_pTexture != nullptr) {
                g_TextureManager.releaseTexture(emitter->m_pTexture);
                emitter->m_pTexture = nullptr;
            }
            emitter->m_pDevice = nullptr;
        }
    }
    // The address of the caller's device pointer is kept, so that pointer must stay in place while
    // the system uses it.
    m_ppDevice = device;
    for (FxList<FxEmitter>* list : {&m_ActiveEmitters, &m_InactiveEmitters}) {
        for (auto* node = list->Head(); node != nullptr; node = node->next) {
            FxEmitter* emitter = node->value;
            emitter->m_pDevice = Device();
            emitter->setTexture(emitter->m_szTextureName);
        }
    }
}

void FxParticleSystem::AdvanceMeshFrame() {
    // Emitters receive the new frame number itself, while meshes owned by particles are just moved
    // on by one frame.
    ++m_iMeshFrame;
    for (FxList<FxEmitter>* list : {&m_ActiveEmitters, &m_InactiveEmitters}) {
        for (auto* node = list->Head(); node != nullptr; node = node->next) {
            node->value->SetMeshFrame(m_iMeshFrame);
        }
    }
    for (FxList<FxParticle>* list : {&m_UnsortedParticles, &m_SortedParticles}) {
        for (auto* node = list->Head(); node != nullptr; node = node->next) {
            if (node->value->m_pMesh != nullptr) {
                node->value->m_pMesh->AdvanceFrame();
            }
        }
    }
}

void FxParticleSystem::MoveEmitter(FxEmitter* emitter, FxList<FxEmitter>& from, FxList<FxEmitter>& to) {
    auto* node = from.Find(emitter);
    // An emitter not in the first list is not added to the second, so a repeated move makes no
    // duplicate.
    if (node == nullptr) {
        return;
    }
    from.Remove(node);
    to.Append(emitter);
}

void FxParticleSystem::MoveParticle(FxParticle* p, FxEmitter* e, float frameFactor) {
    const float s = frameFactor * e->m_fTimeStep;
    if (e->m_bAging) {
        p->m_fLife -= frameFactor * s;
    }
    if (e->m_bMove) {
        // Position moves with the old velocity, before acceleration changes it: with s 0.5,
        // velocity 2 and acceleration 4 the particle moves 1 and then has velocity 4, if damping
        // is 1.
        p->m_vPosition += s * p->m_vVelocity;
    }
    // Comes after the move, so x and z are overwritten and only the height stays free.
    if (e->m_bPinColumn) {
        p->m_vPosition.x = e->m_vPosition.x;
        p->m_vPosition.z = e->m_vPosition.z;
    }
    if (e->m_bAccelerate) {
        p->m_vVelocity += s * p->m_vAcceleration;
    }
    if (e->m_bWind && g_bFxWind) {
        p->m_vVelocity += s * m_vWind;
    }
    if (e->m_bPinPosition) {
        p->m_vPosition = e->m_vPosition;
    }
    // Damping is a factor per step and does not depend on s: 0.5 leaves a quarter of the velocity
    // after two steps.
    p->m_vVelocity.x *= e->m_vVelocityDamping.x;
    p->m_vVelocity.y *= e->m_vVelocityDamping.y;
    p->m_vVelocity.z *= e->m_vVelocityDamping.z;
    p->m_vAcceleration.x *= e->m_vAccelerationDamping.x;
    p->m_vAcceleration.y *= e->m_vAccelerationDamping.y;
    p->m_vAcceleration.z *= e->m_vAccelerationDamping.z;
    p->m_vRotation += s * p->m_vRotationSpeed;
    p->m_vRotationSpeed += s * p->m_vRotationAcceleration;
    if (p->m_pfnStepHook != nullptr) {
        p->m_pfnStepHook(p);
    }
    if (e->m_bForcePointsOn) {
        D3DXVECTOR3 pull(0.0f, 0.0f, 0.0f);
        for (auto* node = e->m_ForcePoints.Head(); node != nullptr; node = node->next) {
            const D3DXVECTOR3 toPoint = node->value->position - p->m_vPosition;
            const float distance = D3DXVec3Length(&toPoint);
            // A particle on the point itself has no direction to be pulled in.
            if (distance > 0.0f) {
                // The strength times the direction, not weakened by distance: strength 2 and a
                // point at (3, 4, 0) from the particle, 5 away, add (1.2, 1.6, 0).
                pull += node->value->strength * toPoint / distance;
            }
        }
        // Replaces the acceleration, including what the step hook set, and takes effect in the
        // next step because velocity was updated above.
        p->m_vAcceleration = pull;
    }
}

// At most one ending is tried in a step: expiry, then the ground, then the kill flag. A callback
// result of 0 lets the particle die, and another value keeps it. An immortal particle can still
// end at the ground or by the flag.
void FxParticleSystem::EndParticle(FxList<FxParticle>& list, typename FxList<FxParticle>::Node* node) {
    FxParticle* p = node->value;
    FxEmitter* e = p->m_pEmitter;
    if (e == nullptr) {
        logDebug("Bad e\n");
        return;
    }
    if (p->m_fLife <= 0.0f && p->m_bMortal && p->m_bAlive) {
        if (e->OnParticleExpired(p) == 0) {
            // The slot is emptied before OnParticleDied here, but after it on the ground path.
            if (p->m_ppBackReference != nullptr) {
                *p->m_ppBackReference = nullptr;
            }
            e->OnParticleDied(p);
            DestroyParticle(list, node);
        }
    } else if (p->m_bAlive && e->m_bGroundTest && p->m_vPosition.y < p->m_fGroundHeight) {
        if (e->OnParticleBelowGround(p) == 0) {
            e->OnParticleDied(p);
            if (p->m_ppBackReference != nullptr) {
                *p->m_ppBackReference = nullptr;
            }
            DestroyParticle(list, node);
        }
    } else if (p->m_bAlive && p->m_bKill) {
        // No death of the type (no smoke, splash or puddle), but the emitter stops counting it.
        e->OnParticleCleared(p);
        DestroyParticle(list, node);
    }
}

void FxParticleSystem::StepParticles(FxList<FxParticle>& list, float frameFactor) {
    for (auto* node = list.Head(); node != nullptr; node = node->next) {
        FxParticle* p = node->value;
        FxEmitter* e = p->m_pEmitter;
        if (e == nullptr) {
            continue;
        }
        // A stuck particle skips MoveParticle and so does not age, yet it still goes through
        // EndParticle below.
        if (p->m_bStickToEmitter) {
            p->m_vPosition = e->m_vPosition;
            continue;
        }
        MoveParticle(p, e, frameFactor);
    }
    FxList<FxParticle>::Walk walk(list);
    // The count is fixed before callbacks run, so particles they add behind the present ones wait
    // for the next step.
    for (int remaining = list.Count(); remaining > 0; --remaining) {
        auto* node = walk.Next();
        if (node == nullptr) {
            break;
        }
        EndParticle(list, node);
    }
}

void FxParticleSystem::SortParticles() {
    m_SortScratch.clear();
    for (auto* node = m_SortedParticles.Head(); node != nullptr; node = node->next) {
        // A key that is not a number would break the ordering: such a particle goes first.
        const float key = node->value->m_fDepthKey;
        // key == key is false only for a value that is not a number.
        m_SortScratch.emplace_back(key == key ? key : -std::numeric_limits<float>::infinity(), node->value);
    }
    auto byKey = [](const std::pair<float, FxParticle*>& a, const std::pair<float, FxParticle*>& b) {
        return a.first < b.first;
    };
    // A list already in order is left untouched. Otherwise keys rise from head to tail, and the
    // stable sort keeps equal keys in their present order, so such particles do not change places.
    if (!std::is_sorted(m_SortScratch.begin(), m_SortScratch.end(), byKey)) {
        std::stable_sort(m_SortScratch.begin(), m_SortScratch.end(), byKey);
        auto* node = m_SortedParticles.Head();
        for (const auto& entry : m_SortScratch) {
            // The nodes stay linked as they are and just receive new values, so a node kept from
            // before may now hold another particle.
            node->value = entry.second;
            node = node->next;
        }
    }
}
