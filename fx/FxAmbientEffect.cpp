/*
 * Starts a preset's shot at a fixed point and lets go of it when it ends or is stopped.
 */
#include "fx/FxAmbientEffect.h"

#include "fx/FxEmitter.h"

FxAmbientEffect::FxAmbientEffect(const FxPreset& preset, const D3DXVECTOR3& point, FxManager& manager)
    : m_Shot(preset, manager), m_Manager(manager) {
    m_Shot.m_vPosition = point;
    if (m_Shot.m_pEmitter != nullptr) {
        m_Shot.m_pEmitter->Start();
        m_Shot.m_pEmitter->setPosition(point.x, point.y, point.z);
        m_Shot.m_pEmitter->setPosition(point.x, point.y, point.z);
    }
}

FxAmbientEffect::~FxAmbientEffect() {
    // This also runs after Update has already let go, so LetGo has to bear a second call.
    m_Shot.LetGo(m_Manager);
}

void FxAmbientEffect::Update(float dt) {
    if (m_bFinished) {
        return;
    }
    if (m_bStop || m_Shot.Update(dt) != 0) {
        m_bFinished = 1;
        m_Shot.LetGo(m_Manager);
    }
}
