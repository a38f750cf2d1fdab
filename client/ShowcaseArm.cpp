/*
 * Loads a skeleton arm with a fire and a trail effect on its hand bone, and swings it in a loop
 * beside the camera's look target. The first stepShowcaseArm loads it and starts the effects; each
 * later step places it, poses it and updates the effects, and renderShowcaseArm draws the bones.
 * Everything lives in g_Arm, where a null skeleton means there is nothing to step or draw.
 */
#include "client/ShowcaseArm.h"

#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/Log.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxManager.h"
#include "models/EmitterEffect.h"
#include "models/SegmentEffect.h"
#include "models/Skeleton.h"
#include "platform/sys/SysClock.h"
#include "tools/gamedata/DemoContent.h"

#include <cmath>
#include <memory>

namespace {

// The shoulder stands this far to the left of the look target and this high above it.
constexpr float kAside = 2.2f;
constexpr float kAbove = 1.0f;
constexpr DWORD kSwingMilliseconds = demo::kArmSwingFrames - 1;

struct ShowcaseArm {
    bool tried = false;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<CEmitterEffect> fire;
    std::unique_ptr<CSegmentEffect> trail;
    // Both effects keep this matrix's address, so placeArm rewrites it in place and they follow
    // the arm.
    D3DXMATRIX world;
    DWORD start = 0;
};

ShowcaseArm g_Arm;

D3DXVECTOR3 blade(int end) {
    return D3DXVECTOR3(demo::kArmBlade[end][0], demo::kArmBlade[end][1], demo::kArmBlade[end][2]);
}

void loadArm() {
    // Set before loading, so a failed load is not tried again each frame; releaseShowcaseArm
    // clears it.
    g_Arm.tried = true;
    auto skeleton = std::make_unique<Skeleton>();
    if (!skeleton->LoadFromArchive(demo::kArmSkeleton, -1)) {
        logDebug("Showcase: the arm %s does not load\n", demo::kArmSkeleton);
        return;
    }
    const int hand = skeleton->FindBone(demo::kArmHandBone);
    skeleton->setDevice(g_pD3DDevice);
    g_Arm.fire = std::make_unique<CEmitterEffect>(&g_FxManager, FxFireEmitter::kTypeId, &g_Arm.world);
    g_Arm.fire->SetEffectFile(demo::kArmFire);
    g_Arm.trail = std::make_unique<CSegmentEffect>(&g_FxManager);
    g_Arm.trail->AddSegment(blade(0), blade(1));
    g_Arm.trail->LoadTrails(demo::kArmTrail);
    g_Arm.trail->SetReferenceMatrix(&g_Arm.world);
    for (CCreatureEffect* effect : {static_cast<CCreatureEffect*>(g_Arm.fire.get()),
                                    static_cast<CCreatureEffect*>(g_Arm.trail.get())}) {
        effect->SetBone(hand, skeleton->getBone(hand));
    }
    // Handed over last, so a skeleton in g_Arm implies that both effects exist. The move leaves
    // the object where it is, and the bone pointers given to the effects stay good.
    g_Arm.skeleton = std::move(skeleton);
    g_Arm.start = timeGetTime();
}

// The shoulder beside the look target, the arm's plane facing the camera.
void placeArm() {
    D3DXVECTOR3 away(g_vLookTarget.x - g_vEyePosition.x, 0.0f, g_vLookTarget.z - g_vEyePosition.z);
    // Looking straight up or down leaves no horizontal direction to normalize, so +z is taken.
    if (D3DXVec3Length(&away) < 1e-3f) {
        away = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    }
    D3DXVec3Normalize(&away, &away);
    // A quarter turn of the view direction: looking along +z (0, 0, 1) gives left (-1, 0, 0).
    const D3DXVECTOR3 left(-away.z, 0.0f, away.x);
    const D3DXVECTOR3 shoulder = g_vLookTarget + left * kAside + D3DXVECTOR3(0.0f, kAbove, 0.0f);
    D3DXMATRIX turn, move;
    D3DXMatrixRotationY(&turn, std::atan2(away.x, away.z));
    D3DXMatrixTranslation(&move, shoulder.x, shoulder.y, shoulder.z);
    // Turn first, then move; the other order would swing the shoulder around the world's origin.
    D3DXMatrixMultiply(&g_Arm.world, &turn, &move);
}

} // namespace

void stepShowcaseArm() {
    if (!g_Arm.tried) {
        loadArm();
        if (g_Arm.skeleton != nullptr) {
            placeArm();
            g_Arm.fire->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
            g_Arm.trail->Start(kFxUnlimitedLifetime, 1, nullptr, 0.0f);
        }
    }
    if (g_Arm.skeleton == nullptr) {
        return;
    }
    placeArm();
    // The unsigned difference stays right when timeGetTime wraps. Posing comes before the updates
    // so that the effects see this frame's hand.
    g_Arm.skeleton->Pose(static_cast<int>((timeGetTime() - g_Arm.start) % kSwingMilliseconds));
    g_Arm.fire->Update(g_pD3DDevice, 0);
    g_Arm.trail->Update(g_pD3DDevice, 0);
}

void renderShowcaseArm() {
    if (g_Arm.skeleton == nullptr || g_pD3DDevice == nullptr) {
        return;
    }
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &g_Arm.world);
    g_pD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_Arm.skeleton->drawBones();
    g_pD3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void releaseShowcaseArm() {
    // The effects go before the skeleton because they hold its bone; the assignment alone would
    // free the skeleton first, by member order.
    g_Arm.fire.reset();
    g_Arm.trail.reset();
    g_Arm = ShowcaseArm{};
}
