#pragma once
// Taking a screen's windows out of its layout's translation table: a slot's window is kept only when it
// has the window type the screen expects; otherwise the screen goes without it (the feature that needs
// it does nothing) and one debug-log line names the module and the slot.

#include "engine/Log.h"
#include "ui/InWnd.h"

template <typename Window> Window* bindSlot(CinWnd* const* table, int slot, int type, const char* module) {
    CinWnd* window = table ? table[slot] : nullptr;
    auto* typed = window && window->GetType() == type ? dynamic_cast<Window*>(window) : nullptr;
    if (!typed) {
        logDebug("%s: layout entry %d is missing or not of window type %d\n", module, slot, type);
    }
    return typed;
}
