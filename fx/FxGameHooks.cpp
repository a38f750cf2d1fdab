/*
 * Keeps one shared set of hooks, replaced whole at each call.
 */
#include "fx/FxGameHooks.h"

namespace {

FxGameHooks g_GameHooks;

} // namespace

void setFxGameHooks(const FxGameHooks& hooks) {
    g_GameHooks = hooks;
}

const FxGameHooks& fxGameHooks() {
    return g_GameHooks;
}
