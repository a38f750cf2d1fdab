/*
 * Turns effect records into live effect objects and clones those objects for creatures.
 * makeBoneEffect picks a trail or an emitter from the record's kind, and copyBoneEffect recovers
 * that choice from the object's dynamic type. Both return a raw pointer from new that is not kept
 * here, or null when nothing fits, so callers must check.
 */
#include "models/BoneEffects.h"

#include "engine/Log.h"
#include "fx/FxManager.h"
#include "models/EmitterEffect.h"
#include "models/SegmentEffect.h"

namespace {

FxManager* g_pModelFxManager = nullptr;

// The kinds whose emitter effects a game creature gets copies of.
bool copiedType(int32_t type) {
    // Going through emitterTypeOfKind keeps the numbers in one table: types 16, 7, 1 and 24 are
    // accepted, while 20, 18 and 19 are refused.
    for (const int32_t kind : {1, 3, 4, 5}) {
        if (emitterTypeOfKind(kind) == type) {
            return true;
        }
    }
    return false;
}

void copyCommon(const CCreatureEffect& source, CCreatureEffect& copy) {
    copy.SetPlacement(source.GetPosition(), source.GetRotation());
    copy.SetBone(source.GetBoneId(), source.GetBone());
    copy.SetAttachment(source.GetAttachment());
    copy.SetReferenceMatrix(source.GetReferenceMatrix());
    copy.SetEffectFile(source.GetEffectFile());
}

} // namespace

int32_t emitterTypeOfKind(int32_t kind) {
    constexpr int32_t kTypes[] = {0, 16, 0, 7, 1, 24, 20, 18, 19};
    // Kind 2 is in range but its entry is 0, the same answer as for kind 9, which does not reach
    // the table.
    return kind >= 1 && kind <= 8 ? kTypes[kind] : 0;
}

CCreatureEffect* makeBoneEffect(const BoneFxRecord& record, FxManager* manager, const D3DXMATRIX* reference) {
    CCreatureEffect* effect = nullptr;
    if (record.iKind == kBoneFxTrailKind) {
        auto* trail = new CSegmentEffect(manager);
        // Ends are taken in pairs: five ends give two segments and the last is dropped. Adding 1
        // to i, not subtracting it from the unsigned size, keeps an empty list from wrapping.
        for (size_t i = 0; i + 1 < record.SegmentEnds.size(); i += 2) {
            trail->AddSegment(record.SegmentEnds[i], record.SegmentEnds[i + 1]);
        }
        trail->LoadTrails(record.szEffectFile);
        effect = trail;
    } else if (const int32_t type = emitterTypeOfKind(record.iKind); type != 0) {
        effect = new CEmitterEffect(manager, type, reference);
        const float* p = record.afPosition;
        const float* r = record.afRotation;
        effect->SetPlacement(D3DXVECTOR3(p[0], p[1], p[2]), D3DXVECTOR3(r[0], r[1], r[2]));
    } else {
        return nullptr;
    }
    effect->SetName(record.szName);
    effect->SetEffectFile(record.szEffectFile);
    effect->SetBone(record.iBoneId, nullptr);
    return effect;
}

CCreatureEffect* copyBoneEffect(const CCreatureEffect& source, FxManager* manager) {
    CCreatureEffect* copy = nullptr;
    if (const auto* trail = dynamic_cast<const CSegmentEffect*>(&source)) {
        auto* fresh = new CSegmentEffect(manager);
        for (int i = 0; i < trail->GetSegmentCount(); ++i) {
            fresh->AddSegment(trail->GetSegment(i)->vA, trail->GetSegment(i)->vB);
        }
        if (!fresh->LoadTrails(source.GetEffectFile())) {
            logDebug("FXPreset %s not found\n", source.GetEffectFile());
        }
        copy = fresh;
    } else if (const auto* emitter = dynamic_cast<const CEmitterEffect*>(&source);
               emitter != nullptr && copiedType(emitter->GetEmitterType())) {
        // The null reference is only a start: copyCommon below sets the source's matrix.
        copy = new CEmitterEffect(manager, emitter->GetEmitterType(), nullptr);
    } else {
        return nullptr;
    }
    copyCommon(source, *copy);
    copy->Stop();
    return copy;
}

void setModelFxManager(FxManager* manager) {
    g_pModelFxManager = manager;
}

FxManager* modelFxManager() {
    return g_pModelFxManager != nullptr ? g_pModelFxManager : &g_FxManager;
}
