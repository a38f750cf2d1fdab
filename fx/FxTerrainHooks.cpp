/*
 * One shared hook table, copied in whole and read by reference.
 */
#include "fx/FxTerrainHooks.h"

namespace {

FxTerrainHooks g_Hooks;

} // namespace

void setFxTerrainHooks(const FxTerrainHooks& hooks) {
    g_Hooks = hooks;
}

const FxTerrainHooks& fxTerrainHooks() {
    return g_Hooks;
}
