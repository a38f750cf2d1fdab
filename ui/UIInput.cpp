// CUI's input routing: the mouse over the draw list, the keyboard focus, and the clamp of the mouse
// position. The hot keys are in UIHotKeys.cpp.

#include "engine/D3DWrapper.h"
#include "platform/sys/SysClock.h"
#include "platform/win/WinCursor.h"
#include "ui/Cursor.h"
#include "ui/EditBox.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/UI.h"

namespace {

bool isInteractive(int type) {
    switch (type) {
    case kWndButton:
    case kWndListView:
    case kWndItemIcon:
    case kWndArcProgressBar:
    case kWndEditBox:
    case kWndTextBox:
    case kWndScrollBar:
        return true;
    default:
        return false;
    }
}

bool anyWindow(const CinWnd*) {
    return true;
}

bool takesDoubleClicks(const CinWnd* window) {
    return window->GetType() == kWndListView || window->GetType() == kWndItemIcon;
}

FPoint mousePoint() {
    return FPoint{g_fMouseX, g_fMouseY};
}

CCursor* mousePointer() {
    return dynamic_cast<CCursor*>(g_pMousePointerWnd);
}

// The animated text cursor over an edit box that takes input (a frame every 256 ms), the drag cursor
// over a text box that scrolls by a right drag: true when the window chose one.
bool chooseSpecialCursor(CinWnd* window, const FPoint& point) {
    if (window->GetType() == kWndEditBox) {
        const auto* edit = dynamic_cast<const CEditBox*>(window);
        if (!edit || !edit->IsEditable() || !edit->HitTest(point)) {
            return false;
        }
        g_hCursor = g_hCursors[kCursorTextFirst + ((timeGetTime() >> 8) & 3)];
        return true;
    }
    if (window->GetType() != kWndTextBox) {
        return false;
    }
    const auto* text = static_cast<const CTextBoxScrollBar*>(window);
    if (!text->IsRightDragAllowed() || !text->IsInteractive() || !text->HitTest(point)) {
        return false;
    }
    g_hCursor = g_hCursors[kCursorDrag];
    return true;
}

// Stores a button report: every report but a repeated press is an event.
bool buttonReport(bool* isDown, bool* event, bool down) {
    *event = !(*isDown && down);
    *isDown = down;
    return *event;
}

} // namespace

void clampMousePosition() {
    const auto width = static_cast<float>(g_D3DWrapper.m_DisplayMode.Width);
    const auto height = static_cast<float>(g_D3DWrapper.m_DisplayMode.Height);
    // Without a display mode there is nothing to clamp to.
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    if (g_fMouseX >= width) {
        g_fMouseX = width - 1.0f;
    } else if (g_fMouseX < 0.0f) {
        g_fMouseX = 0.0f;
    }
    if (g_fMouseY >= height) {
        g_fMouseY = height - 1.0f;
    } else if (g_fMouseY < 0.0f) {
        g_fMouseY = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Focus

void CUI::SetFocus(CinWnd* window) {
    if (m_pFocusWnd) {
        ReleaseFocus(m_pFocusWnd);
    }
    m_pFocusWnd = window;
    if (window) {
        window->OnSetFocus();
    }
}

bool CUI::ReleaseFocus(CinWnd* window) {
    if (!window || window != m_pFocusWnd) {
        return false;
    }
    window->OnKillFocus();
    m_pFocusWnd = nullptr;
    return true;
}

void CUI::ForgetWindow(const CinWnd* window) {
    if (m_pFocusWnd == window) {
        m_pFocusWnd = nullptr;
    }
    if (g_pCaptureWnd == window) {
        g_pCaptureWnd = nullptr;
    }
    if (g_pMousePointerWnd == window) {
        g_pMousePointerWnd = nullptr;
    }
}

void CUI::OnFocusKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pFocusWnd) {
        m_pFocusWnd->OnKeyMessage(message, static_cast<int>(wParam), static_cast<int>(lParam));
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

// Interactive windows are offered the move until one takes it, choosing the cursor as they go; every
// window that did not take it gets it too, and any window that contains the point ends the world hover.
bool CUI::MoveOverWindows(const FPoint& point, bool* taken, bool* special) {
    bool worldHover = true;
    for (int i = m_DrawList.Count() - 1; i >= 0; --i) {
        CinWnd* window = m_DrawList[i];
        bool tookIt = false;
        if (isInteractive(window->GetType()) && !*taken) {
            *special = false;
            tookIt = window->OnMouseMove(point);
            *taken = tookIt;
            *special = chooseSpecialCursor(window, point);
        }
        if (!tookIt) {
            window->OnMouseMove(point);
        }
        // The window that took the move lies under the pointer too: the world is not hovered then.
        if (worldHover && window->HitTest(point)) {
            worldHover = false;
        }
    }
    return worldHover;
}

void CUI::OnMouseMove() {
    if (m_bMenuSlidePending) {
        return;
    }
    const FPoint point = mousePoint();
    g_hCursor = g_hCursors[kCursorNormal];
    bool taken = false;
    bool special = false;
    bool worldHover = true;
    if (g_pCaptureWnd) {
        g_pCaptureWnd->OnMouseMove(point);
    } else {
        worldHover = MoveOverWindows(point, &taken, &special);
    }
    CCursor* cursor = mousePointer();
    if (cursor && !special) {
        if (cursor->IsArmed()) {
            g_hCursor = g_hArmedCursor;
        } else {
            g_hTargetCursor = g_hCursors[kCursorTarget];
        }
    }
    if (g_pMousePointerWnd) {
        g_pMousePointerWnd->OnMouseMove(point);
    }
    if (!taken) {
        if (CComputerModuleBase* computer = GetComputerModule()) {
            computer->SetTooltip("", nullptr);
        }
    }
    if (worldHover) {
        // Without the mouse-pointer window nothing hovers over the world.
        if (cursor) {
            cursor->PickWorld(point);
        }
    } else if (!g_bCursorLock) {
        SetCursor(g_hCursor);
    }
    g_bWorldHover = worldHover;
}

bool CUI::AnyWindowContains(const FPoint& point) const {
    for (int i = m_DrawList.Count() - 1; i >= 0; --i) {
        if (m_DrawList[i]->HitTest(point)) {
            return true;
        }
    }
    return false;
}

void CUI::RouteMouse(MouseHandler handler, bool offer, bool (*accepts)(const CinWnd*)) {
    const FPoint point = mousePoint();
    if (g_pCaptureWnd) {
        (g_pCaptureWnd->*handler)(point);
        return;
    }
    for (int i = m_DrawList.Count() - 1; offer && i >= 0; --i) {
        CinWnd* window = m_DrawList[i];
        if (accepts(window) && (window->*handler)(point)) {
            return;
        }
    }
}

void CUI::PointerGets(MouseHandler handler) {
    if (g_pMousePointerWnd) {
        (g_pMousePointerWnd->*handler)(mousePoint());
    }
}

void CUI::OnLButton(bool down) {
    if (!buttonReport(&m_bLeftDown, &m_bLeftEvent, down)) {
        return;
    }
    if (down) {
        OnLButtonDown();
    } else {
        OnLButtonUp();
    }
}

void CUI::OnRButton(bool down) {
    if (!buttonReport(&m_bRightDown, &m_bRightEvent, down)) {
        return;
    }
    if (down) {
        OnRButtonDown();
    } else {
        OnRButtonUp();
    }
}

// A press where no window lies goes to the world, also beside a capture window.
void CUI::OnLButtonDown() {
    RouteMouse(&CinWnd::OnLButtonDown, m_bLeftEvent && m_bLeftDown, anyWindow);
    PointerGets(&CinWnd::OnLButtonDown);
    const FPoint point = mousePoint();
    CCursor* cursor = mousePointer();
    if (cursor && !AnyWindowContains(point)) {
        cursor->ClickWorld(point);
    }
}

void CUI::OnLButtonUp() {
    RouteMouse(&CinWnd::OnLButtonUp, m_bLeftEvent && !m_bLeftDown, anyWindow);
    if (CInventoryModuleBase* inventory = GetInventoryModule()) {
        inventory->StopDescriptionScroll();
    }
    PointerGets(&CinWnd::OnLButtonUp);
}

void CUI::OnRButtonDown() {
    RouteMouse(&CinWnd::OnRButtonDown, m_bRightEvent && m_bRightDown, anyWindow);
    PointerGets(&CinWnd::OnRButtonDown);
}

void CUI::OnRButtonUp() {
    RouteMouse(&CinWnd::OnRButtonUp, m_bRightEvent && !m_bRightDown, anyWindow);
    PointerGets(&CinWnd::OnRButtonUp);
}

void CUI::OnLButtonDblClk() {
    RouteMouse(&CinWnd::OnLButtonDblClk, true, takesDoubleClicks);
    PointerGets(&CinWnd::OnLButtonDblClk);
}
