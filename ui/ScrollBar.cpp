/*
 * Shows a position in a range as a thumb button inside a bar. The thumb's rectangle, relative to
 * the bar, carries the position: SetPosition places the thumb, dragging moves it, and GetPosition
 * reads the value back from it. Device, visibility, fade and depth are passed on to the thumb
 * explicitly. While the range fits into the bar, nothing is drawn and no drag starts.
 */
#include "ui/ScrollBar.h"

#include "ui/PanelColors.h"

#include <algorithm>

CScrollBar::CScrollBar(const char* name, const FRect* rect, IDirect3DDevice8* device, CinWnd* parent,
                       CUIModule* owner)
    : CinWnd(name, rect, parent, owner) {
    m_iType = kWndScrollBar;
    m_pDevice = device;
    const float width = m_Rect.Width();
    const float height = m_Rect.Height();
    const FRect thumb{1.0f, 1.0f, width - 1.0f, (height - 2.0f) * 0.5f + 1.0f};
    m_pThumb = std::make_unique<CTextButton>("ScrollBar", &thumb, device, "Arial", -9, 0, this, owner);
    // With a minimum of 0 the range equals the bar's height, so IsNeeded is false until SetRange
    // gives a longer one.
    m_iMaximum = static_cast<int32_t>(height);
}

CScrollBar::~CScrollBar() = default;

void CScrollBar::SetDevice(IDirect3DDevice8* device) {
    CinWnd::SetDevice(device);
    m_pThumb->SetDevice(device);
}

void CScrollBar::Show(bool show, bool fade, DWORD time) {
    CinWnd::Show(show, fade, time);
    m_pThumb->Show(show, fade, time);
}

void CScrollBar::SetFadeDelay(int milliseconds) {
    CinWnd::SetFadeDelay(milliseconds);
    m_pThumb->SetFadeDelay(milliseconds);
}

void CScrollBar::SetDepth(float depth) {
    CinWnd::SetDepth(depth);
    m_pThumb->SetDepth(depth);
}

bool CScrollBar::IsNeeded() const {
    return static_cast<float>(m_iMaximum) - static_cast<float>(m_iMinimum) > m_Rect.Height();
}

bool CScrollBar::IsAtEnd() const {
    return IsNeeded() && ThumbRect().bottom >= m_Rect.Height() - 1.0f;
}

FRect CScrollBar::ThumbRect() const {
    FRect thumb;
    m_pThumb->GetRect(thumb);
    return thumb;
}

// Sizes the thumb by the share of the range that the bar covers and puts it back at the top, so
// SetPosition has to come afterwards.
void CScrollBar::SetRange(int minimum, int maximum) {
    m_iMinimum = minimum;
    m_iMaximum = maximum;
    const float width = m_Rect.Width();
    const float height = m_Rect.Height();
    const float range = static_cast<float>(maximum) - static_cast<float>(minimum);
    // A range that does not exceed the bar gives a thumb as long as the bar.
    const float share = range > 0.0f ? std::min(1.0f, height / range) : 1.0f;
    // The thumb is at least as high as it is wide, so a long range still leaves something to grab.
    // A bar 16 wide and 200 high with a range of 800 gets 199 * 0.25 = 49.75 as the bottom.
    const float bottom = std::max((height - 1.0f) * share, 1.0f + (width - 2.0f));
    m_pThumb->SetRect(1.0f, 1.0f, width - 2.0f, bottom - 1.0f, 2);
}

// Pixels of thumb travel per unit of the range, at most 1. A height of 200 and a range of 802 give
// 0.25. The result is 0 for a range of 2 or less, so callers test it before dividing.
float CScrollBar::PositionScale() const {
    const float units = static_cast<float>(m_iMaximum) - static_cast<float>(m_iMinimum) - 2.0f;
    return units > 0.0f ? std::min(1.0f, m_Rect.Height() / units) : 0.0f;
}

void CScrollBar::SetPosition(int position) {
    // The inner max keeps the bounds in order for std::clamp when the maximum lies below the
    // minimum.
    position = std::clamp(position, m_iMinimum, std::max(m_iMinimum, m_iMaximum));
    const float scale = PositionScale();
    if (scale <= 0.0f) {
        position = m_iMinimum;
    } else {
        // The thumb stays inside the bar: no position beyond the one that puts it at the bottom.
        const float lastTop = m_Rect.Height() - ThumbRect().Height();
        // With a bar of 200, a thumb of 50 and a scale of 0.25, the last position is 150 / 0.25 =
        // 600 above the minimum.
        const int last = m_iMinimum + static_cast<int>(std::max(lastTop, 0.0f) / scale);
        position = std::min(position, last);
    }
    m_iPosition = position;
    m_pThumb->SetRect(ThumbRect().left, scale * static_cast<float>(position - m_iMinimum), 0.0f, 0.0f, 1);
}

int CScrollBar::GetPosition() {
    const float scale = PositionScale();
    m_iPosition = scale > 0.0f
                      ? static_cast<int32_t>(ThumbRect().top / scale + static_cast<float>(m_iMinimum))
                      : m_iMinimum;
    return m_iPosition;
}

void CScrollBar::CollectVisible(WindowList* list) {
    if (!IsNeeded()) {
        return;
    }
    m_pThumb->CollectVisible(nullptr);
    CinWnd::CollectVisible(list);
}

void CScrollBar::Draw() {
    if (!IsNeeded()) {
        return;
    }
    FRect r;
    GetScreenRect(r);
    UIVertex quad[4];
    setQuadVertices(quad, r, m_fDepth, WithFadeAlpha(g_dwPanelLineColor));
    BeginUntextured(D3DFILL_SOLID);
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));

    const FRect thumb = ThumbRect();
    // The thumb is drawn one pixel shorter at both ends and then restored. Its rectangle is what
    // GetPosition reads, so leaving it shortened would shift the position.
    m_pThumb->SetRect(thumb.left, thumb.top + 1.0f, thumb.right, thumb.bottom - 1.0f, 3);
    m_pThumb->Render();
    m_pThumb->SetRect(thumb.left, thumb.top, thumb.right, thumb.bottom, 3);
}

bool CScrollBar::OnLButtonDown(const FPoint& point) {
    if (!IsNeeded() || !m_pThumb->HitTest(point) || m_bDragging) {
        return false;
    }
    m_bDragging = true;
    m_fLastY = point.y;
    return true;
}

bool CScrollBar::OnMouseMove(const FPoint& point) {
    if (!IsNeeded() || !m_bDragging) {
        return false;
    }
    const float dy = m_fLastY - point.y;
    m_fLastY = point.y;
    const FRect thumb = ThumbRect();
    // dy is negative when the pointer moves down, so subtracting it lowers the thumb. The outer
    // max keeps the upper bound from falling below 0 when the thumb is longer than the bar.
    const float top = std::clamp(thumb.top - dy, 0.0f, std::max(0.0f, m_Rect.Height() - thumb.Height()));
    m_pThumb->SetRect(thumb.left, top, 0.0f, 0.0f, 1);
    // Called for its side effect: it stores the position that matches the moved thumb.
    GetPosition();
    return true;
}

bool CScrollBar::OnLButtonUp(const FPoint&) {
    m_bDragging = false;
    return false;
}
