/*
 * Keeps one file-local hook table, replaced whole and read by reference.
 */
#include "ui/UIHooks.h"

namespace {

UIHooks g_UIHooks;

} // namespace

void setUIHooks(const UIHooks& hooks) {
    g_UIHooks = hooks;
}

const UIHooks& uiHooks() {
    return g_UIHooks;
}
