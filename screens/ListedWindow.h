#pragma once
// A window that lies on a parent without being among its children, so that showing the parent does not
// show it: the UI manager's list keeps it with the other screens; without a UI manager the parent owns it.

#include "ui/InWnd.h"
#include "ui/UI.h"

// True when the UI manager's list took the window: whoever made it lets it forget the parent before the
// windows go, as the UI manager deletes them in any order. Otherwise the parent deletes it with its
// children, perhaps first.
inline bool listBesideParent(CinWnd* window, CinWnd* parent) {
    if (g_pUI) {
        g_pUI->AddWindow(window);
        return true;
    }
    parent->AddChild(window);
    return false;
}
