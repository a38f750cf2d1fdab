/*
 * Moves a panel between two rest positions over time and opens or closes nested panels in order.
 * No timer runs here: CollectVisible carries pending shows and hides forward and takes the slide
 * step, so a slide progresses only while the window is being collected. The two rest positions
 * live in the from and to pair, which Arrive swaps, so the next Transit goes back the other way.
 * The pending flags and the cascade flag carry a recursive show or hide over to the later
 * CollectVisible calls that finish it.
 */
#include "ui/SlideWindow.h"

#include "platform/sys/SysClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr float kDefaultTransitionTime = 300.0f;
// Not the default transition time converted, which would be 300 x 20 = 6000 ms; these 200 ms hold
// until SetTransitionTime is called.
constexpr int32_t kDefaultDuration = 200;
// A slide lasts the transition time x 20 ms.
constexpr float kMillisecondsPerTransitionUnit = 20.0f;

} // namespace

CSlideWindow::CSlideWindow(const char* name, float x, float y, float width, float height, CinWnd* parent,
                           CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    CSlideWindow::Reset();
}

// Reads the rect, so the CinWnd constructor must have run. All three positions fall on the
// window's present place: a slide goes nowhere until a second position is set, and one set before
// a Reset is lost.
void CSlideWindow::Reset() {
    m_iType = kWndSlide;
    m_fFromX = m_fToX = m_fFirstX = m_Rect.left;
    m_fFromY = m_fToY = m_fFirstY = m_Rect.top;
    m_fTransitionTime = kDefaultTransitionTime;
    m_iDuration = kDefaultDuration;
    m_fDirection = 1.0f;
    m_dwSlideStart = 0;
    m_fSlideWidth = m_Rect.Width();
    m_fSlideHeight = m_Rect.Height();
    m_bMoving = false;
    m_bCascade = false;
    m_bShown = true;
    SetShowPending(false);
    SetHidePending(false);
}

void CSlideWindow::SetTransitionTime(float time) {
    m_fTransitionTime = time;
    // A layout can give any float: a duration beyond the count's range is held at its end, and one
    // that is not a number is none.
    const double milliseconds = static_cast<double>(time) * kMillisecondsPerTransitionUnit;
    if (std::isnan(milliseconds)) {
        m_iDuration = 0;
        return;
    }
    // Both bounds are exact in a double, so the cast cannot overflow; a time of 15 gives 300 ms.
    m_iDuration = static_cast<int32_t>(std::clamp<double>(milliseconds, INT32_MIN, INT32_MAX));
}

// The exact comparison relies on a slide ending at the stored coordinates and not at an
// interpolated point.
bool CSlideWindow::IsInFirstPosition() const {
    return m_Rect.left == m_fFirstX && m_Rect.top == m_fFirstY;
}

void CSlideWindow::ShiftPositions(float shiftX, float shiftY) {
    m_fFirstX += shiftX;
    m_fFromX += shiftX;
    m_fToX += shiftX;
    m_fFirstY += shiftY;
    m_fFromY += shiftY;
    m_fToY += shiftY;
    MoveTo(m_Rect.left + shiftX, m_Rect.top + shiftY);
}

// From and to hold the two rest positions, the one the window left or rests at first.
void CSlideWindow::ShiftSecondPosition(float shiftX, float shiftY) {
    // At rest in the second position, from holds it: with first 0 and second 100, from is 100 and
    // to is 0, and a shift of 10 makes from 110 and takes the window along. During a slide only
    // the stored value changes, and the next step picks it up. When both positions coincide, to
    // counts as the second.
    const bool fromIsFirst = m_fFromX == m_fFirstX && m_fFromY == m_fFirstY;
    float& x = fromIsFirst ? m_fToX : m_fFromX;
    float& y = fromIsFirst ? m_fToY : m_fFromY;
    x += shiftX;
    y += shiftY;
    if (!m_bMoving && !IsInFirstPosition()) {
        MoveTo(m_Rect.left + shiftX, m_Rect.top + shiftY);
    }
}

// Call it while to holds the second position, as after Reset or once the window has slid back;
// only then does the swap exchange the two.
void CSlideWindow::ExchangePositions() {
    std::swap(m_fFirstX, m_fToX);
    std::swap(m_fFirstY, m_fToY);
    m_fFromX = m_fFirstX;
    m_fFromY = m_fFirstY;
}

void CSlideWindow::SetShown(bool shown) {
    m_bShown = shown;
}

bool CSlideWindow::IsShown() const {
    return m_bShown;
}

bool CSlideWindow::OnMouseMove(const FPoint& point) {
    if (m_bMoving || !IsInFirstPosition()) {
        return false;
    }
    return CinWnd::OnMouseMove(point);
}

bool CSlideWindow::AnyChildHidePending() const {
    for (CinWnd* child : m_Children) {
        if (child->IsHidePending()) {
            return true;
        }
    }
    return false;
}

void CSlideWindow::MoveTo(float x, float y) {
    SetRect(x, y, 0.0f, 0.0f, 1);
}

void CSlideWindow::BeginMoving() {
    m_bMoving = true;
    m_fSlideWidth = m_Rect.Width();
    m_fSlideHeight = m_Rect.Height();
}

void CSlideWindow::SlideTo(float x, float y) {
    SetRect(x, y, m_fSlideWidth, m_fSlideHeight, 2);
}

void CSlideWindow::ShowWithSlideChildren(bool show) {
    const DWORD now = timeGetTime();
    bool slideChild = false;
    for (CinWnd* child : m_Children) {
        if (child->GetType() == kWndSlide) {
            child->Show(show, false, now);
            slideChild = true;
        }
    }
    if (slideChild) {
        CinWnd::Show(show, false, now);
    }
}

void CSlideWindow::Transit() {
    if (IsShowPending()) {
        SetHidePending(true);
        SetShowPending(false);
        if (m_bCascade) {
            for (CinWnd* child : m_Children) {
                child->RecursiveHide();
            }
        }
    }
    if (IsHidePending()) {
        SetShowPending(true);
        SetHidePending(false);
        if (m_bCascade) {
            for (CinWnd* child : m_Children) {
                child->RecursiveShow();
            }
        }
    }
    if (m_bMoving) {
        // The start time stays, so a reversed slide runs out when the forward one would have.
        m_fDirection = -m_fDirection;
    } else {
        m_dwSlideStart = timeGetTime();
        BeginMoving();
        m_fDirection = 1.0f;
    }
    // Counterpart of the hiding at the end of Arrive: leaving the second position shows the
    // slide-window children again, leaving the first shows a nested window.
    if (!IsInFirstPosition()) {
        ShowWithSlideChildren(true);
    } else if (ParentIsSlideWindow()) {
        CinWnd::Show(true, false, timeGetTime());
    }
}

// At the end of a forward slide from and to change places; the pending hide takes the window off the
// screen, the pending show shows the children.
void CSlideWindow::Arrive() {
    std::swap(m_fFromX, m_fToX);
    std::swap(m_fFromY, m_fToY);
    SlideTo(m_fFromX, m_fFromY);
    m_bMoving = false;
    if (IsHidePending()) {
        m_bShown = !m_bShown;
    }
    SetHidePending(false);
    if (IsShowPending()) {
        for (CinWnd* child : m_Children) {
            child->RecursiveShow();
        }
        m_bCascade = true;
    }
    if (!IsInFirstPosition()) {
        ShowWithSlideChildren(false);
    } else if (ParentIsSlideWindow()) {
        CinWnd::Show(false, false, timeGetTime());
    }
}

// The elapsed time is an unsigned 32-bit difference, so a slide across the wrap of the clock ends
// normally.
void CSlideWindow::SlideStep() {
    const DWORD elapsed = timeGetTime() - m_dwSlideStart;
    // Compared in 64 bits, since a negative duration would otherwise turn into a huge unsigned
    // one. A duration of zero or less is over at once, so the division below never sees zero.
    const bool over = static_cast<int64_t>(elapsed) >= static_cast<int64_t>(m_iDuration);
    if (m_fDirection > 0.0f && over) {
        Arrive();
        return;
    }
    if (m_fDirection < 0.0f && over) {
        // A reversed slide is put back at its start.
        SlideTo(m_fFromX, m_fFromY);
        m_bMoving = false;
        SetHidePending(false);
        return;
    }
    const double t = static_cast<double>(elapsed) / m_iDuration;
    const double s = std::sin(t * kHalfPi);
    // Eases in and out: after 50 of 200 ms t is 0.25 and e about 0.146, at half time e is 0.5, and
    // it reaches 1 at the end.
    const double e = s * s;
    SlideTo(static_cast<float>(m_fFromX * (1.0 - e) + m_fToX * e),
            static_cast<float>(m_fFromY * (1.0 - e) + m_fToY * e));
}

void CSlideWindow::CollectVisible(WindowList* list) {
    if (IsHidePending() && !m_bMoving && m_bCascade) {
        // The hide waits until no child still hides; then one step from the stored slide start.
        if (!AnyChildHidePending()) {
            BeginMoving();
            m_bCascade = false;
        }
    } else if (IsShowPending() && !m_bMoving) {
        // Arrive set the cascade flag. It drops once no child has a hide pending, and the call
        // after that completes the show.
        if (m_bCascade) {
            m_bCascade = AnyChildHidePending();
        } else {
            SetShowPending(false);
            m_bShown = !m_bShown;
        }
    }
    // Stepped before the test of m_bShown, so that a hidden window can slide too and a hide that
    // ends in this call already keeps the window out of the list.
    if (m_bMoving) {
        SlideStep();
    }
    if (m_bShown && !RestsUnderParent()) {
        CinWnd::CollectVisible(list);
    }
}

void CSlideWindow::RecursiveShow() {
    // Only a hidden window with nothing pending gets through, because the end of the request
    // toggles m_bShown instead of setting it.
    if (m_bShown || IsShowPending() || IsHidePending()) {
        return;
    }
    SetShowPending(true);
    // No new start time is taken: the slide is timed from the last one Transit stored, or from 0
    // after Reset.
    BeginMoving();
}

void CSlideWindow::RequestHide() {
    if (!m_bShown || IsShowPending() || IsHidePending()) {
        return;
    }
    SetHidePending(true);
    m_bCascade = true;
}

void CSlideWindow::RecursiveHide() {
    if (!m_bShown || IsShowPending() || IsHidePending()) {
        return;
    }
    // Sets the cascade flag, so this window holds its own slide back in CollectVisible until the
    // children asked below have no hide pending.
    RequestHide();
    for (CinWnd* child : m_Children) {
        child->RecursiveHide();
    }
}
