/*
 * Answers the effects' questions about data directories and projectiles from the game's own
 * tables. Once a world logic is reachable through the local player, it alone decides about
 * projectiles, and the fallback is asked only while there is none.
 */
#include "client/EffectsGameHooks.h"

#include "logic/DirectoryTable.h"
#include "logic/Model.h"
#include "logic/Shoot.h"
#include "logic/WorldLogic.h"

#include <cstring>
#include <string>

namespace {

const FxProjectileView* (*g_pfnProjectileFallback)(int32_t) = nullptr;
// The record the projectile hook hands out: valid until its next call.
FxProjectileView g_ProjectileView;

} // namespace

const FxProjectileView* gameProjectileById(int32_t id) {
    WorldLogic* world = g_pPlayer != nullptr ? g_pPlayer->m_pOwner : nullptr;
    if (world == nullptr) {
        return g_pfnProjectileFallback != nullptr ? g_pfnProjectileFallback(id) : nullptr;
    }
    const Shoot* shot = world->m_Shoots.Find(id);
    // Id 0 and an entry whose own id differs from the one asked for count as unknown.
    if (shot == nullptr || shot->m_iId != id || id == 0) {
        return nullptr;
    }
    g_ProjectileView = shot->View();
    return &g_ProjectileView;
}

void setProjectileFallback(const FxProjectileView* (*fallback)(int32_t id)) {
    g_pfnProjectileFallback = fallback;
}

bool effectsDataDirectory(const char* key, char* out, size_t size) {
    std::string path;
    // The >= keeps room for the closing zero: with a size of 260, a path of 259 characters fits
    // and one of 260 does not. On failure out is left untouched.
    if (g_pDirectoryTable == nullptr || !g_pDirectoryTable->GetPath(key, path) || path.size() >= size) {
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

void wireEffectsGameHooks() {
    FxGameHooks hooks = fxGameHooks();
    hooks.dataDirectory = effectsDataDirectory;
    // On a second wiring the hook is already this function; as its own fallback it would call
    // itself without end while there is no world logic.
    if (hooks.projectileById != nullptr && hooks.projectileById != gameProjectileById) {
        g_pfnProjectileFallback = hooks.projectileById;
    }
    hooks.projectileById = gameProjectileById;
    setFxGameHooks(hooks);
}
