#include "client/ShowcaseEffects.h"

#include "client/Showcase.h"
#include "client/ShowcaseCreatures.h"
#include "engine/Camera.h"
#include "engine/Frame.h"
#include "engine/FrameHooks.h"
#include "engine/Log.h"
#include "fx/CfxManager.h"
#include "fx/FxEmitter12.h"
#include "fx/FxEmitter23.h"
#include "fx/FxManager.h"
#include "platform/sys/SysClock.h"
#include "tools/gamedata/DemoContent.h"

#include <iterator>
#include <memory>

namespace {

// The compound effects begin once the world has been seen alone for a while.
constexpr DWORD kEffectsStart = 8000;
constexpr DWORD kEffectTurn = 5000;
// Strikes and ropes have no bone to aim at here: lightning strikes the ground beside the spot, a rope
// reaches up and aside.
const D3DXVECTOR3 kStrikeAim(1.0f, 0.0f, 0.5f);
const D3DXVECTOR3 kRopeAim(3.0f, 2.5f, 0.0f);

struct ShowcaseState {
    bool started = false;
    DWORD start = 0;
    std::unique_ptr<CfxManager> effects;
    int current = -1;
    unsigned views = 0;
};

ShowcaseState g_State;

void aimEffect(CfxEffect& effect, const D3DXVECTOR3& at) {
    for (CfxSlot& slot : effect.m_aSlots) {
        if (slot.emitter == nullptr) {
            continue;
        }
        if (slot.emitter->m_iTypeId == FxEmitter12::kTypeId) {
            slot.emitter->m_vTargetPoint = at + kStrikeAim;
        } else if (slot.emitter->m_iTypeId == FxEmitter23::kTypeId) {
            slot.emitter->m_vTargetPoint = at + kRopeAim;
        }
    }
}

// The compound effect of this turn starts at the camera's subject (the stand-in until the player logic
// has its own); every running effect plays its frame.
void turnEffects(DWORD elapsed) {
    CfxManager& effects = *g_State.effects;
    const FrameHooks& hooks = frameHooks();
    CameraSubject* subject = hooks.localPlayer != nullptr ? hooks.localPlayer() : nullptr;
    effects.m_vPosition = subject != nullptr ? subject->GetPosition() : g_vLookTarget;
    if (elapsed >= kEffectsStart) {
        const int next =
            static_cast<int>(((elapsed - kEffectsStart) / kEffectTurn) % std::size(demo::kCfxShowcaseOrder));
        if (next != g_State.current) {
            g_State.current = next;
            logDebug("Showcase: compound effect %d\n", demo::kCfxShowcaseOrder[next]);
            effects.StartEffect(demo::kCfxShowcaseOrder[next]);
        }
    }
    for (auto* node = effects.m_Running.Head(); node != nullptr; node = node->next) {
        aimEffect(*node->value, effects.m_vPosition);
    }
    effects.UpdateEffects(0);
}

// The running effects stop and the turns start over from now.
void startTurnsOver(DWORD now) {
    stopRunningEffects(*g_State.effects);
    g_State.start = now;
    g_State.current = -1;
    g_State.views = showcaseViews();
}

} // namespace

void stepShowcaseEffects() {
    const DWORD now = GetTickCount();
    if (!g_State.started) {
        g_State.started = true;
        g_State.start = now;
        g_State.effects = std::make_unique<CfxManager>();
        g_State.effects->SetContext(&g_FxManager, nullptr);
        g_State.effects->LoadList(demo::kCfxShowcaseList, 1);
        g_State.views = showcaseViews();
    }
    if (g_State.views != showcaseViews()) {
        startTurnsOver(now);
    }
    const DWORD elapsed = now - g_State.start;
    turnEffects(elapsed);
}

void releaseShowcaseEffects() {
    g_State = ShowcaseState{};
}
