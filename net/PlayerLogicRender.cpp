// The creature passes of the frame: the own player and every creature in view, far to near, fading out
// near the camera (drawn blended, and without depth writes once mostly gone), flashing red when hit,
// the creature under the pointer blinking white and drawn a little wider; every creature's frame sounds;
// the piles, opaque; the selection marker under the selected creature; then the held things of the drawn
// ones.

#include "net/PlayerLogic.h"

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/Frustum.h"
#include "engine/Log.h"
#include "logic/CreatureEffect.h"
#include "logic/MeshCache.h"
#include "logic/MeshObject.h"
#include "logic/PlayerClient.h"
#include "models/CreatureObject.h"
#include "net/NetScreens.h"
#include "world/PlayerSelection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Steps of dying and of lying dead.
constexpr int32_t kDyingStep = 448;
constexpr int32_t kDeadStep = 432;
constexpr float kOwnClosenessFactor = 1.5f;
constexpr float kOwnDyingRate = 0.065f;
// Other creatures: f = 2.5 - 0.8 x distance to the eye; dying ones fade by their motion time.
constexpr float kNearFade = 2.5f;
constexpr float kFadePerUnit = 0.8f;
constexpr float kDyingRate = 0.09f;
constexpr float kBlendedAbove = 0.1f;
constexpr float kCloseCamera = 0.9f;
constexpr float kDepthWritesFrom = 0.6f;
constexpr DWORD kOpaqueWhite = 0xFFFFFFFF; // the texture factor the piles are drawn with
constexpr float kBlendAlpha = 0.7f;
constexpr float kHitFlashTime = 0.3f;
constexpr float kHitFlashRate = 3.3333333f;
constexpr float kHitTimerEnd = 1.0f;
constexpr D3DCOLOR kHitFlashColour = 0xFF6F0000;
constexpr D3DCOLOR kPickedColour = 0xFFFFFFFF;
constexpr float kPickedInflation = 0.1f;
constexpr float kViewRadius = 1.0f;

// The game model's own test of a creature's armed blows against the target's body parts.
void testModelCollisions(Model& creature, Model& target) {
    creature.TestCollisions(&target);
}

CollisionTest g_CollisionTest = testModelCollisions;

// The alpha of a blended draw at see-through factor f: trunc((0.7 - 0.7 f) x 255).
DWORD blendedAlpha(float f) {
    return static_cast<DWORD>((kBlendAlpha - kBlendAlpha * f) * 255.0f);
}

// The creature object sets its own texture factor from its transparency when it draws, so a blended
// creature is given the transparency that leaves the blended alpha; an opaque one none.
float transparencyOf(bool blended, float f) {
    return blended ? 1.0f - static_cast<float>(blendedAlpha(f)) / 255.0f : 0.0f;
}

// The states a blended draw changes, as the pass found them; each creature in view gets them back.
class BlendStates {
public:
    explicit BlendStates(IDirect3DDevice8* device) : m_pDevice(device) {
        if (m_pDevice == nullptr) {
            return;
        }
        for (RenderState& state : m_Render) {
            m_pDevice->GetRenderState(state.type, &state.value);
        }
        for (StageState& state : m_Stage) {
            m_pDevice->GetTextureStageState(state.stage, state.type, &state.value);
        }
    }

    // Source alpha over the inverse, stage 0's alpha the current alpha times the texture factor's
    // trunc((0.7 - 0.7 f) x 255), stage 1's alpha off; depth writes off below 0.6.
    void Apply(float f) const {
        if (m_pDevice == nullptr) {
            return;
        }
        const DWORD alpha = blendedAlpha(f);
        m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(alpha, 255, 255, 255));
        m_pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        if (f < kDepthWritesFrom) {
            m_pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        }
    }

    void Restore() const {
        if (m_pDevice == nullptr) {
            return;
        }
        for (const RenderState& state : m_Render) {
            m_pDevice->SetRenderState(state.type, state.value);
        }
        for (const StageState& state : m_Stage) {
            m_pDevice->SetTextureStageState(state.stage, state.type, state.value);
        }
    }

private:
    struct RenderState {
        D3DRENDERSTATETYPE type;
        DWORD value;
    };
    struct StageState {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    };
    IDirect3DDevice8* m_pDevice;
    RenderState m_Render[5] = {{D3DRS_SRCBLEND, 0},
                               {D3DRS_DESTBLEND, 0},
                               {D3DRS_ALPHABLENDENABLE, 0},
                               {D3DRS_TEXTUREFACTOR, 0},
                               {D3DRS_ZWRITEENABLE, 0}};
    StageState m_Stage[4] = {
        {0, D3DTSS_ALPHAOP, 0}, {0, D3DTSS_ALPHAARG1, 0}, {0, D3DTSS_ALPHAARG2, 0}, {1, D3DTSS_ALPHAOP, 0}};
};

// The red flash of a creature hit within the last 0.3 s, else no blink.
void flashIfHit(Model& model, CreatureMesh& mesh) {
    if (model.m_fHitTimer >= 0.0f && model.m_fHitTimer <= kHitFlashTime) {
        mesh.SetBlink(kHitFlashColour, model.m_fHitTimer * kHitFlashRate, 1);
    } else {
        mesh.SetBlink(0, 0.0f, 0);
    }
}

// The hit timer counts the seconds after a hit up to the end of the flash's span (past which nothing
// reads it).
void advanceHitTimer(Model& model, float elapsed) {
    model.m_fHitTimer = std::min(model.m_fHitTimer + elapsed, kHitTimerEnd);
}

void setEffectsHidden(Model& model, bool hidden) {
    if (model.m_pCfxManager != nullptr) {
        model.m_pCfxManager->UpdateEffects(hidden ? 1 : 0);
    }
}

void playFrameSounds(Model& model) {
    if (model.m_pMesh == nullptr) {
        return;
    }
    const auto frame = static_cast<int>(model.m_fAnimTime);
    model.m_pMesh->PlayFrameSounds(model.m_iAnim, frame, model.m_bBlending, model.m_iNextAnim, frame,
                                   model.m_pSoundOwner, model.m_vPos);
}

float distanceToEye(const Model& model) {
    const D3DXVECTOR3 d = model.m_vPos - g_vEyePosition;
    return D3DXVec3Length(&d);
}

bool inView(const Model& model) {
    return g_Frustum.SphereDistanceVec(model.m_vPos, kViewRadius) > 0.0f;
}

float creatureSeeThrough(const Model& model, float distance) {
    if (!model.m_bActive && model.m_iCurrentStep == kDyingStep) {
        return 1.0f - model.m_fStepTimer * kDyingRate;
    }
    if (!model.m_bActive && model.m_iCurrentStep == kDeadStep) {
        return 0.0f;
    }
    return kNearFade - kFadePerUnit * distance;
}

float ownSeeThrough(const Model& player) {
    float f = kOwnClosenessFactor * g_Camera.m_fCloseUpBlend;
    if (player.m_iCurrentStep == kDyingStep) {
        f = 1.0f - player.m_fStepTimer * kOwnDyingRate;
    } else if (player.m_iCurrentStep == kDeadStep) {
        f = 0.0f;
    }
    return std::clamp(f, 0.0f, 1.0f);
}

// The own player below f 1: its see-through factor, the hit flash, the draw (blended above f 0.1) and
// its effects shown. Its frame sounds play in any case. True when it was drawn.
bool renderOwnPlayer(Model& player, float elapsed, const BlendStates& states) {
    const float f = ownSeeThrough(player);
    bool drawn = false;
    if (f < 1.0f) {
        const bool blended = f > kBlendedAbove;
        if (player.m_pMesh != nullptr) {
            player.m_pMesh->SetTransparency(transparencyOf(blended, f));
            flashIfHit(player, *player.m_pMesh);
        }
        if (blended) {
            states.Apply(f);
        }
        player.Render(elapsed);
        states.Restore();
        setEffectsHidden(player, false);
        drawn = true;
    }
    playFrameSounds(player);
    advanceHitTimer(player, elapsed);
    return drawn;
}

struct CreaturePass {
    Model& player;
    Model* picked;
    float elapsed;
    const BlendStates& states;
    PtrArray<Model>& drawn;
};

// One creature of the pass: hidden effects outside the view; in the view its see-through factor, the
// blended states, the blink, the inflation of the picked one, the draw and its effects shown (f below
// 1), then the collision test against the own player and the states back.
void renderCreature(Model& model, float distance, const CreaturePass& pass) {
    if (!inView(model)) {
        setEffectsHidden(model, true);
        return;
    }
    const float f = creatureSeeThrough(model, distance);
    if (f < 1.0f) {
        const float shown = std::max(f, 0.0f);
        const bool blended =
            shown > kBlendedAbove && (g_Camera.m_fCloseUpBlend < kCloseCamera || !model.m_bActive);
        if (blended) {
            logDebug("Death Blend\n");
            pass.states.Apply(shown);
        }
        const bool picked = &model == pass.picked;
        g_fSkinInflation = picked ? kPickedInflation : 0.0f;
        if (CreatureMesh* mesh = model.m_pMesh; mesh != nullptr) {
            mesh->SetTransparency(transparencyOf(blended, shown));
            flashIfHit(model, *mesh);
            if (picked) {
                mesh->SetBlink(kPickedColour, 1.0f, 1);
            }
        }
        model.Render(pass.elapsed);
        pass.drawn.Append(&model);
        setEffectsHidden(model, false);
    }
    g_CollisionTest(model, pass.player);
    pass.states.Restore();
}

// The piles' marker objects take their alpha from their texture times the texture factor, as a
// creature's held things do inside the creature's draw, which sets the factor to its opacity. Outside
// it the factor is what the frame left (the default state's 0: every pile was drawn fully see-through),
// so the piles are drawn with an opaque white factor, which is given back afterwards.
void renderPiles(ItemHolderMap& piles) {
    IDirect3DDevice8* device = g_pD3DDevice;
    DWORD factor = 0;
    if (device != nullptr) {
        device->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, kOpaqueWhite);
    }
    for (auto* node = piles.First(); node != piles.Nil(); node = node->Next()) {
        node->Value()->Render(ItemHolder::kSpinning);
    }
    if (device != nullptr) {
        device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    }
}

} // namespace

void setCreatureCollisionTest(CollisionTest test) {
    g_CollisionTest = test != nullptr ? test : testModelCollisions;
}

void PlayerLogic::Render(float elapsed) {
    const BlendStates states(g_pD3DDevice);
    g_fSkinInflation = 0.0f;
    const bool ownDrawn = renderOwnPlayer(*m_pPlayer, elapsed, states);
    // Far to near; creatures at one distance keep their order of arrival.
    std::vector<std::pair<float, Model*>> order;
    order.reserve(static_cast<size_t>(m_Models.Count()));
    for (auto* node = m_Models.Head(); node != nullptr; node = node->next) {
        order.emplace_back(distanceToEye(*node->value), node->value);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    m_DrawnModels.Clear();
    const NetScreenCalls& screens = netScreenCalls();
    const CreaturePass pass{*m_pPlayer,
                            screens.pickedCreature != nullptr ? screens.pickedCreature() : nullptr, elapsed,
                            states, m_DrawnModels};
    for (const auto& [distance, model] : order) {
        renderCreature(*model, distance, pass);
        playFrameSounds(*model);
        advanceHitTimer(*model, elapsed);
    }
    g_fSkinInflation = 0.0f;
    if (ownDrawn) {
        m_DrawnModels.Append(m_pPlayer);
    }
    renderPiles(m_ItemHolders);
    UpdateSelection();
    RenderAttachments();
}

// The marker under the own player's target when that creature is one of the map's, with the bounds of
// its pose.
void PlayerLogic::UpdateSelection() {
    const int32_t target = m_pPlayer->m_iTargetId;
    Model* selected = target != 0 ? m_Mobs.Find(target) : nullptr;
    if (selected == nullptr || selected == m_Mobs.Sentinel()) {
        return;
    }
    D3DXVECTOR3 minimum(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 maximum(0.0f, 0.0f, 0.0f);
    if (selected->m_pMesh != nullptr) {
        selected->m_pMesh->GetPoseBounds(minimum, maximum);
    }
    g_PlayerSelection.Update(selected->m_vPos, minimum, maximum);
}

int PlayerLogic::RenderAttachments() {
    for (Model* model : m_DrawnModels) {
        model->RenderAttachments();
    }
    return m_DrawnModels.Count();
}

void PlayerLogic::ReleaseDeviceObjects() {
    if (m_pMeshCache != nullptr) {
        m_pMeshCache->ReleaseDeviceObjects();
    }
    for (MeshObject* marker : m_Markers) {
        marker->ReleaseDeviceObjects();
    }
}

void PlayerLogic::RestoreDeviceObjects() {
    if (m_pMeshCache != nullptr) {
        m_pMeshCache->RestoreDeviceObjects();
    }
    for (MeshObject* marker : m_Markers) {
        marker->RestoreDeviceObjects(0);
    }
}
