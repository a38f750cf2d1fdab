#include "client/ModelBoneEffect.h"

#include "models/CreatureEffect.h"
#include "models/MeshObject.h"
#include "models/SegmentEffect.h"

#include <vector>

ModelBoneEffect::ModelBoneEffect(std::unique_ptr<CCreatureEffect> effect) : m_pEffect(std::move(effect)) {}

ModelBoneEffect::~ModelBoneEffect() = default;

int ModelBoneEffect::Category() const {
    return m_pEffect->GetCategory();
}

int ModelBoneEffect::BoneId() const {
    return m_pEffect->GetBoneId();
}

void ModelBoneEffect::Start(unsigned int lifetimeMilliseconds) {
    m_pEffect->Start(lifetimeMilliseconds, 1, nullptr, 0.0f);
}

void ModelBoneEffect::Stop() {
    m_pEffect->Stop();
}

// A fresh copy is set back to its start: stopped, its lifetime unlimited, its emitter settings kept
// (the development rebind would make a trail's emitters anew without its archive settings).
void ModelBoneEffect::Reset() {
    m_pEffect->Stop();
}

// The restart rule asks for state 2: the weapon trails, whose category is 2.
int ModelBoneEffect::State() const {
    return m_pEffect->GetCategory();
}

void ModelBoneEffect::Restart() {
    m_pEffect->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
}

void ModelBoneEffect::SetTrailColor(uint32_t colour) {
    if (auto* segments = dynamic_cast<CSegmentEffect*>(m_pEffect.get())) {
        segments->SetTrailColor(colour);
    }
}

// The matrix given (a held item's bone in the world) becomes the reference matrix; without one the
// effect keeps the reference its copy took (the creature's world matrix) and its own bone.
void ModelBoneEffect::Update(const D3DXMATRIX* placement, int) {
    if (placement != nullptr) {
        m_pEffect->SetReferenceMatrix(placement);
    }
    m_pEffect->Update(nullptr, 0);
}

void copyBoneEffects(CMeshObject& object, PtrArray<CreatureEffect>& list) {
    std::vector<CCreatureEffect*> copies;
    object.CopyFxPresets(copies);
    for (CCreatureEffect* copy : copies) {
        list.Append(new ModelBoneEffect(std::unique_ptr<CCreatureEffect>(copy)));
    }
}
