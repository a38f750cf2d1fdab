#include "client/ShowcaseShots.h"

#include "client/EffectsGameHooks.h"
#include "client/Showcase.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "fx/FxGameHooks.h"
#include "fx/FxManager.h"
#include "fx/FxPresets.h"
#include "logic/DirectoryTable.h"
#include "platform/sys/SysClock.h"
#include "tools/gamedata/DemoContent.h"

#include <memory>

namespace {

constexpr DWORD kShotInterval = 4000;
// The stand-in projectile's id: the only one there is.
constexpr int32_t kProjectileId = 1;

struct ShotsState {
    bool started = false;
    DWORD lastFrame = 0;
    DWORD lastShot = 0;
    unsigned views = 0;
    // The directory table and projectile hook the showcase filled, given back at the end.
    std::unique_ptr<DirectoryTable> table;
    bool projectileHook = false;
    FxProjectileView projectile;
    std::unique_ptr<FxPresets> presets;
};

ShotsState g_Shots;

const FxProjectileView* standInProjectile(int32_t id) {
    return id == g_Shots.projectile.id ? &g_Shots.projectile : nullptr;
}

void start(DWORD now) {
    g_Shots.started = true;
    g_Shots.lastFrame = now;
    g_Shots.lastShot = now;
    g_Shots.views = showcaseViews();
    if (g_pDirectoryTable == nullptr) {
        g_Shots.table = std::make_unique<DirectoryTable>();
        g_pDirectoryTable = g_Shots.table.get();
    }
    // The stand-in is found through the projectile hook: directly when nothing filled it, else as the
    // game model's fallback while it has no world logic.
    FxGameHooks hooks = fxGameHooks();
    if (hooks.projectileById == nullptr) {
        hooks.projectileById = standInProjectile;
        setFxGameHooks(hooks);
    } else {
        setProjectileFallback(standInProjectile);
    }
    g_Shots.projectileHook = true;
    g_Shots.presets = std::make_unique<FxPresets>(g_FxManager);
}

// The projectile crosses the view at the camera's look target, under way from the start.
void fire() {
    FxProjectileView& p = g_Shots.projectile;
    p.id = kProjectileId;
    p.pathPoints[0] = g_vLookTarget + D3DXVECTOR3(-4.0f, 0.5f, 0.0f);
    p.pathPoints[1] = g_vLookTarget + D3DXVECTOR3(4.0f, 0.5f, 0.0f);
    p.position = p.pathPoints[0];
    p.started = 1;
    if (FxShot* shot = g_Shots.presets->StartOnShoot(demo::kFxPresetBoltShot, p)) {
        shot->m_iState = 1;
    }
}

} // namespace

void stepShowcaseShots() {
    const DWORD now = GetTickCount();
    if (!g_Shots.started) {
        start(now);
    }
    if (g_Shots.views != showcaseViews()) {
        g_Shots.views = showcaseViews();
        g_Shots.lastShot = now;
    }
    if (now - g_Shots.lastShot >= kShotInterval) {
        g_Shots.lastShot = now;
        fire();
    }
    g_Shots.presets->Update(static_cast<float>(now - g_Shots.lastFrame) * 0.001f);
    g_Shots.lastFrame = now;
}

void releaseShowcaseShots() {
    g_Shots.presets.reset();
    if (g_Shots.projectileHook) {
        FxGameHooks hooks = fxGameHooks();
        if (hooks.projectileById == standInProjectile) {
            hooks.projectileById = nullptr;
            setFxGameHooks(hooks);
        } else {
            setProjectileFallback(nullptr);
        }
    }
    if (g_Shots.table != nullptr && g_pDirectoryTable == g_Shots.table.get()) {
        g_pDirectoryTable = nullptr;
    }
    g_Shots = ShotsState{};
}
