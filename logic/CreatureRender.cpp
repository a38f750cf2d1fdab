#include "logic/CreatureRender.h"

#include "logic/CreatureEffect.h"
#include "logic/LogicServices.h"
#include "logic/MeshCache.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/ModelPreset.h"
#include "logic/WorldLogic.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

constexpr int kCreatureTypes = 16;
// The held-item records in the order they are drawn: weapon bone I, weapon bone II, two-handed bone.
constexpr int kDrawOrder[Model::kHeldItems] = {Model::kHeldBoneI, Model::kHeldBoneII, Model::kHeldTwoHanded};
// A held item's part block: the texture names built from its four texture ids.
constexpr int kHeldTextureNames = static_cast<int>(std::extent_v<decltype(Model::m_aszHeldTextureNames), 1>);

bool drawsHeldItems(const Model& model, CreatureKind kind) {
    return kind == CreatureKind::kPlayer || model.m_bCombat;
}

// The held item's model of a record, from the owner's mesh cache; null without one.
MeshObject* heldMesh(Model& model, int record) {
    const int32_t id = model.m_aHeldItems[record].iMeshId;
    MeshCache* cache = model.m_pOwner != nullptr ? model.m_pOwner->m_pMeshCache : nullptr;
    return id != 0 && cache != nullptr ? cache->Get(id, MeshFactory::kRigid) : nullptr;
}

void playAnimation(Model& model, CreatureMesh& mesh) {
    if (!model.m_bBlend && !model.m_bBlending) {
        mesh.PlayAnimation(model.m_iAnim, CreatureMesh::kPlayNow);
        return;
    }
    mesh.PlayAnimation(model.m_iPrevAnim, CreatureMesh::kPlayNow);
    mesh.PlayAnimation(model.m_iNextAnim, CreatureMesh::kQueueBlendTarget);
    model.m_bBlend = 0;
    model.m_bBlending = 0;
}

// A creature's parts take the textures of its model preset's first texture record.
void bindPresetTextures(Model& model, CreatureMesh& mesh) {
    const ModelPreset& preset = modelPresetOf(model);
    if (preset.m_Textures.empty()) {
        return;
    }
    mesh.LoadPartTextures(preset.TextureNames(), ModelPreset::kTextures, preset.m_Textures[0].aiTextures,
                          ModelPreset::kTextures);
}

// Where the creature's draw places a held item: the model's scale, the bone's matrix (in the model's
// space) and the model's world matrix.
D3DXMATRIX heldItemWorld(const Model& model, const D3DXMATRIX& bone, const D3DXMATRIX& world) {
    D3DXMATRIX placement;
    D3DXMatrixScaling(&placement, model.m_fScale, model.m_fScale, model.m_fScale);
    D3DXMatrixMultiply(&placement, &placement, &bone);
    D3DXMatrixMultiply(&placement, &placement, &world);
    return placement;
}

// Hangs every held item on its bone, keeps the item's world matrix (where the attachment pass draws it
// again) and moves the item's effects with it.
void attachHeldItems(Model& model, CreatureMesh& mesh, CreatureKind kind, const D3DXMATRIX& world, int time) {
    for (int record : kDrawOrder) {
        mesh.DetachFromWeaponBone(record);
    }
    if (!drawsHeldItems(model, kind)) {
        return;
    }
    for (int record : kDrawOrder) {
        MeshObject* item = heldMesh(model, record);
        if (item == nullptr) {
            continue;
        }
        HeldItem& held = model.m_aHeldItems[record];
        item->LoadPartTextures(model.m_aszHeldTextureNames[record], kHeldTextureNames, held.aiValues, 4);
        item->SetDrawOptions(0, 0);
        mesh.AttachToWeaponBone(record, item);
        D3DXMATRIX bone;
        if (mesh.GetWeaponBoneMatrix(record, bone)) {
            model.m_amHeldWorld[record] = heldItemWorld(model, bone, world);
        }
        if (held.pEffects == nullptr) {
            continue;
        }
        for (CreatureEffect* effect : *held.pEffects) {
            effect->Update(&model.m_amHeldWorld[record], time);
            if (held.bRestart && effect->State() == 2) {
                effect->Restart();
            }
        }
        held.bRestart = 0;
    }
}

} // namespace

bool creatureTilt(const Model& model, D3DXMATRIX& tilt) {
    const D3DXVECTOR3 normal(model.m_vGroundNormal.x, model.m_vGroundNormal.y, model.m_vGroundNormal.z);
    D3DXVECTOR3 up = normal;
    if (model.m_uTilt == 1) {
        const int length = model.m_pMesh != nullptr ? model.m_pMesh->GetAnimationLength(model.m_iAnim) : 0;
        const float seconds = static_cast<float>(length / 100) * 0.1f;
        if (!(seconds > 0.0f)) {
            return false;
        }
        const float f = std::clamp((seconds - model.m_fStepTimer) / seconds, 0.0f, 1.0f);
        up = D3DXVECTOR3(f * normal.x, 1.0f - f + f * normal.y, f * normal.z);
    } else if (model.m_uTilt != 2) {
        return false;
    }
    // The axis is (0, 1, 0) x up; the angle the arc cosine of their dot product.
    const D3DXVECTOR3 axis(up.z, 0.0f, -up.x);
    if (D3DXVec3LengthSq(&axis) == 0.0f) {
        return false;
    }
    D3DXMatrixRotationAxis(&tilt, &axis, std::acos(std::clamp(up.y, -1.0f, 1.0f)));
    return true;
}

D3DXMATRIX creatureWorldMatrix(const Model& model) {
    D3DXMATRIX world;
    D3DXMatrixRotationY(&world, model.m_fHeading);
    D3DXMATRIX tilt;
    if (creatureTilt(model, tilt)) {
        D3DXMatrixMultiply(&world, &world, &tilt);
    }
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, model.m_vPos.x, model.m_vPos.y, model.m_vPos.z);
    D3DXMatrixMultiply(&world, &world, &translation);
    return world;
}

void renderCreature(Model& model, float elapsed, CreatureKind kind) {
    CreatureMesh* mesh = model.m_pMesh;
    if (mesh == nullptr) {
        return;
    }
    mesh->SetFrameStep(static_cast<int>(elapsed * 1000.0f));
    playAnimation(model, *mesh);
    if (kind == CreatureKind::kMob && model.m_iCurrentStep == 0 && model.m_iQueuedStep == 0 &&
        model.m_fAnimTime > static_cast<float>(mesh->GetAnimationLength(model.m_iAnim))) {
        model.RunStep(0);
    }
    mesh->SetCurrentFrame(static_cast<int>(model.m_fAnimTime));
    const D3DXMATRIX world = creatureWorldMatrix(model);
    mesh->SetTransform(world, model.m_fScale);
    if (kind == CreatureKind::kMob && model.m_iType >= kCreatureTypes) {
        bindPresetTextures(model, *mesh);
    }
    // A mob of a race and the local player draw their composite body; without one, the base mesh.
    if ((kind == CreatureKind::kPlayer || model.m_iType < kCreatureTypes) && model.m_pBody != nullptr) {
        mesh->SetCurrentMesh(model.m_pBody);
    }
    mesh->SetPartMask(model.m_uPartMask);
    int32_t frame = static_cast<int32_t>(model.m_fAnimTime);
    uint8_t blending = model.m_bBlending;
    model.m_fAnimTime = static_cast<float>(
        mesh->AdvanceAnimation(&blending, &frame, model.m_pSoundOwner, model.m_iAnimMode != 1));
    model.m_bBlending = blending;
    const int time = static_cast<int>(model.m_fAnimTime);
    attachHeldItems(model, *mesh, kind, world, time);
    if (model.m_pFxList != nullptr) {
        for (CreatureEffect* effect : *model.m_pFxList) {
            effect->Update(nullptr, time);
        }
    }
    mesh->ClearSlotPointers();
    model.m_BodyParts.Apply(mesh);
    mesh->Render();
    if (model.m_pCfxManager != nullptr) {
        model.m_pCfxManager->SetWorldMatrix(world);
    }
    if (mesh->IsLoaded() && logicServices().renderProjectiveShadow != nullptr) {
        logicServices().renderProjectiveShadow(&model);
    }
}

void renderHeldItems(Model& model, CreatureKind kind) {
    if (!drawsHeldItems(model, kind)) {
        return;
    }
    for (int record : kDrawOrder) {
        MeshObject* item = heldMesh(model, record);
        if (item == nullptr) {
            continue;
        }
        item->LoadPartTextures(model.m_aszHeldTextureNames[record], kHeldTextureNames,
                               model.m_aHeldItems[record].aiValues, 4);
        item->SetDrawOptions(1, 1);
        item->SetTransform(model.m_amHeldWorld[record], 1.0f);
        item->Render();
    }
}
