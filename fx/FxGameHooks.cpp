#include "fx/FxGameHooks.h"

namespace {

FxGameHooks g_Hooks;

} // namespace

void setFxGameHooks(const FxGameHooks& hooks) {
    g_Hooks = hooks;
}

const FxGameHooks& fxGameHooks() {
    return g_Hooks;
}
