/*
 * Turns an integer position within a range into a fill length in pixels and draws it from one of
 * four edges. The setters keep the position inside the range and end in Recompute, which alone
 * writes the fill length and the pixel fraction that the drawing code uses. For a slider, a press
 * starts the drag, each move inside the bar turns the pointer into a position and informs the
 * owner, and the release ends it.
 */
#include "ui/ProgressBar.h"

#include "ui/PanelColors.h"
#include "ui/UIModule.h"

#include <algorithm>

namespace {

// The arrow's base stands this far from its tip.
constexpr float kArrowSize = 5.0f;

} // namespace

CProgressBar::CProgressBar(const char* name, float x, float y, float width, float height, CinWnd* parent,
                           CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    // The number and flag members have no initialisers in the class, so this call gives them their
    // first values.
    CProgressBar::Reset();
}

void CProgressBar::Reset() {
    m_iStart = 0;
    m_iEnd = 100;
    m_iPosition = 0;
    m_iShowArrow = 1;
    m_iOrientation = kFromLeft;
    m_iType = kWndProgressBar;
    // Reads the range, the position and the orientation, so these are set above it.
    Recompute();
    m_bSlider = false;
    m_bDragging = false;
}

float CProgressBar::FullLength() const {
    return AlongWidth() ? m_Rect.Width() : m_Rect.Height();
}

// A range whose end equals its start has no fraction: the fill stays empty.
void CProgressBar::Recompute() {
    // Computed in 64 bits, since a range such as -2000000000 to 2000000000 does not fit in 32.
    const int64_t range = static_cast<int64_t>(m_iEnd) - m_iStart;
    const float fraction = range > 0 ? static_cast<float>(static_cast<int64_t>(m_iPosition) - m_iStart) /
                                           static_cast<float>(range)
                                     : 0.0f;
    const float full = FullLength();
    m_iFillLength = static_cast<int32_t>(fraction * full);
    // Taken from the truncated length, not from the exact fraction, so that the texture is cut
    // where the drawn fill ends. Position 25 of 0 to 100 on a bar 150 long gives 37 pixels and a
    // fraction of 37/150.
    m_fPixelFraction = full > 0.0f ? static_cast<float>(m_iFillLength) / full : 0.0f;
}

void CProgressBar::SetRange(int start, int end) {
    if (end < start) {
        return;
    }
    m_iStart = start;
    m_iEnd = end;
    // std::clamp needs its lower bound not to exceed the upper one, which the test above ensures.
    m_iPosition = std::clamp(m_iPosition, m_iStart, m_iEnd);
    Recompute();
}

void CProgressBar::SetStart(int start) {
    if (start > m_iEnd) {
        return;
    }
    m_iStart = start;
    m_iPosition = std::max(m_iPosition, m_iStart);
    Recompute();
}

void CProgressBar::SetEnd(int end) {
    if (end < m_iStart) {
        return;
    }
    m_iEnd = end;
    m_iPosition = std::min(m_iPosition, m_iEnd);
    Recompute();
}

void CProgressBar::SetPosition(int position) {
    m_iPosition = std::clamp(position, m_iStart, m_iEnd);
    Recompute();
}

void CProgressBar::SetOrientation(int orientation) {
    if (orientation == m_iOrientation || orientation < kFromLeft || orientation > kFromTop) {
        return;
    }
    m_iOrientation = orientation;
    // The full length may switch between width and height, so the same position can need another
    // fill length.
    Recompute();
}

// The edge the fill grows from stays fixed and the opposite one moves. For a bar from 100 to 200
// with a fill of 25, kFromLeft gives 100 to 125 and kFromRight 175 to 200.
FRect CProgressBar::FillRect(const FRect& s) const {
    const auto fill = static_cast<float>(m_iFillLength);
    switch (m_iOrientation) {
    case kFromRight:
        return FRect{s.right - fill, s.top, s.right, s.bottom};
    case kFromBottom:
        return FRect{s.left, s.bottom - fill, s.right, s.bottom};
    case kFromTop:
        return FRect{s.left, s.top, s.right, s.top + fill};
    default:
        return FRect{s.left, s.top, s.left + fill, s.bottom};
    }
}

// Mirrors FillRect in texture space, and the two must cut the same side. With coordinates 0 to 1
// and a fraction of 0.25, kFromRight shows 0.75 to 1.
FRect CProgressBar::FillTexCoords(const FRect& c) const {
    const float f = m_fPixelFraction;
    switch (m_iOrientation) {
    case kFromRight:
        return FRect{c.right - (c.right - c.left) * f, c.top, c.right, c.bottom};
    case kFromBottom:
        return FRect{c.left, c.bottom - (c.bottom - c.top) * f, c.right, c.bottom};
    case kFromTop:
        return FRect{c.left, c.top, c.right, c.top + (c.bottom - c.top) * f};
    default:
        return FRect{c.left, c.top, c.left + (c.right - c.left) * f, c.bottom};
    }
}

void CProgressBar::Draw() {
    FRect s;
    GetScreenRect(s);
    // The state is checked before it indexes the array; an invalid one is drawn like a missing
    // texture.
    IDirect3DTexture8* texture = StateValid(m_iTextureState) ? m_pTextures[m_iTextureState] : nullptr;
    D3DCOLOR color = WithFadeAlpha(m_dwColor);
    UIVertex quad[4];
    if (texture) {
        setQuadVertices(quad, FillRect(s), m_fDepth, color);
        setQuadTexCoords(quad, FillTexCoords(m_TexCoords[m_iTextureState]));
    } else {
        color = WithFadeAlpha(g_dwPanelLineColor);
        BeginUntextured(D3DFILL_SOLID);
        // The left and top lines lie one pixel outside the rectangle and the other two on its
        // right and bottom edges, so the frame surrounds the fill.
        DrawLine(s.left - 1.0f, s.top - 1.0f, s.right, s.top - 1.0f, color);
        DrawLine(s.left - 1.0f, s.top - 1.0f, s.left - 1.0f, s.bottom + 1.0f, color);
        DrawLine(s.left - 1.0f, s.bottom, s.right, s.bottom, color);
        DrawLine(s.right, s.top - 1.0f, s.right, s.bottom + 1.0f, color);
        setQuadVertices(quad, FillRect(s), m_fDepth, color);
    }
    DrawQuad(quad, texture);
    // The fill from the left is drawn twice, which doubles the weight of a translucent fill.
    if (m_iOrientation == kFromLeft) {
        DrawQuad(quad, texture);
    }
}

void CProgressBar::DrawOutline() {
    CinWnd::DrawOutline();
    if (!m_bVisible || !m_pDevice) {
        return;
    }
    FRect s;
    GetScreenRect(s);
    BeginUntextured(D3DFILL_WIREFRAME);
    DrawMarker(s);
}

// The marker line across the bar at the fill and, with the arrow shown, a triangle whose tip is at the
// line's top or left end.
void CProgressBar::DrawMarker(const FRect& s) {
    const auto fill = static_cast<float>(m_iFillLength);
    const D3DCOLOR color = m_dwColor;
    float tipX = 0.0f;
    float tipY = 0.0f;
    float baseX = 0.0f;
    float baseY = 0.0f;
    if (AlongWidth()) {
        tipX = m_iOrientation == kFromLeft ? s.left + fill : s.right - fill;
        tipY = s.top;
        DrawLine(tipX, s.top, tipX, s.bottom, color);
        // The base lies on the filled side of the tip, so the arrow points the way the fill grows.
        // Filling from the left with 25 pixels in a bar at 100, 50 puts the tip at 125, 50 and the
        // base from 120, 45 to 120, 55.
        baseX = m_iOrientation == kFromLeft ? tipX - kArrowSize : tipX + kArrowSize;
        baseY = tipY;
    } else {
        tipX = s.left;
        tipY = m_iOrientation == kFromBottom ? s.bottom - fill : s.top + fill;
        DrawLine(s.left, tipY, s.right, tipY, color);
        baseX = tipX;
        baseY = m_iOrientation == kFromBottom ? tipY + kArrowSize : tipY - kArrowSize;
    }
    if (!m_iShowArrow) {
        return;
    }
    // The base runs across the line's direction, 5 pixels to each side.
    const float acrossX = AlongWidth() ? 0.0f : kArrowSize;
    const float acrossY = AlongWidth() ? kArrowSize : 0.0f;
    DrawLine(tipX, tipY, baseX - acrossX, baseY - acrossY, color);
    DrawLine(tipX, tipY, baseX + acrossX, baseY + acrossY, color);
    DrawLine(baseX - acrossX, baseY - acrossY, baseX + acrossX, baseY + acrossY, color);
}

// The flag is cleared first, so a press elsewhere also ends a drag still marked as running. The
// press alone leaves the position as it is; the first move sets it.
bool CProgressBar::OnLButtonDown(const FPoint& point) {
    m_bDragging = false;
    if (!m_bSlider || !HitTest(point)) {
        return false;
    }
    m_bDragging = true;
    return true;
}

bool CProgressBar::OnMouseMove(const FPoint& point) {
    if (!m_bSlider || !m_bDragging) {
        return false;
    }
    if (!HitTest(point)) {
        // Leaving the bar ends the drag, and coming back with the button held does not resume it.
        m_bDragging = false;
        return false;
    }
    FRect s;
    GetScreenRect(s);
    // Measured from the left or top edge in every orientation; a bar of no length changes nothing.
    const float offset = AlongWidth() ? point.x - s.left : point.y - s.top;
    const float full = FullLength();
    if (full <= 0.0f) {
        return true;
    }
    const float range = static_cast<float>(static_cast<int64_t>(m_iEnd) - m_iStart);
    // An offset of 30 on a bar 120 long with a range of 10 to 210 gives 0.25 * 200 + 10 = 60. The
    // owner is called for each such move, even when the position stays the same.
    SetPosition(static_cast<int>(offset / full * range + static_cast<float>(m_iStart)));
    if (m_pOwner) {
        m_pOwner->OnValueChanged(this);
    }
    return true;
}

bool CProgressBar::OnLButtonUp(const FPoint&) {
    if (m_bDragging && m_pOwner) {
        // Called before the flag is cleared, so the owner still sees IsDragging() as true during
        // Update.
        m_pOwner->Update();
    }
    m_bDragging = false;
    return false;
}
