/*
 * Turns mouse events into a button's texture state and its notices to the owner module. A press
 * accepted by the base class and by the collision colour sets m_bPressed, and a later release
 * reports a click only if that flag still stands. A push button loses the flag when the pointer
 * leaves it, while a toggle button moves to its next state on the press and keeps it on release.
 */
#include "ui/Button.h"

#include "ui/UIModule.h"

namespace {

constexpr D3DCOLOR kButtonSelectedDiffuse = 0xFF0000FF;

} // namespace

CButton::CButton(const char* name, float x, float y, float width, float height, CinWnd* parent,
                 CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    CButton::Reset();
}

CButton::CButton(const char* name, const FRect* rect, CinWnd* parent, CUIModule* owner)
    : CinWnd(name, rect, parent, owner) {
    CButton::Reset();
}

void CButton::Reset() {
    m_iType = kWndButton;
    m_iMode = kPushButton;
    m_bEnabled = true;
    m_bPressed = false;
}

void CButton::SetMode(int mode) {
    m_iMode = mode;
}

int CButton::GetMode() const {
    return m_iMode;
}

int CButton::NextToggleState() const {
    switch (m_iTextureState) {
    case 0:
        return 1;
    case 1:
        return StateHasPicture(2) ? 2 : 0;
    default:
        return 0;
    }
}

bool CButton::OnMouseMove(const FPoint& point) {
    const bool inside = HitTest(point);
    // Toggle buttons skip this block, so pointer movement leaves their state alone.
    if (m_bEnabled && m_iMode == kPushButton) {
        if (!inside) {
            m_iTextureState = 0;
            m_bLeftPressed = false;
            m_bLeftClicked = false;
            m_bPressed = false;
            return false;
        }
        m_iTextureState = m_bLeftPressed && m_bPressed && HitCollisionColor(point.x, point.y) ? 1 : 0;
    }
    // A disabled button changes no state above, but still shows its tooltip while the pointer is
    // inside.
    if (!inside) {
        return false;
    }
    ShowTooltip();
    return true;
}

bool CButton::OnLButtonDown(const FPoint& point) {
    if (!m_bEnabled) {
        return false;
    }
    if (!CinWnd::OnLButtonDown(point)) {
        m_bPressed = false;
        return false;
    }
    const bool onShape = HitCollisionColor(point.x, point.y);
    if (!onShape || (m_iMode != kPushButton && m_iMode != kToggleButton)) {
        return false;
    }
    m_iTextureState = m_iMode == kPushButton ? 1 : NextToggleState();
    m_bPressed = true;
    if (m_pOwner) {
        m_pOwner->OnPress(this);
    }
    return true;
}

bool CButton::OnLButtonUp(const FPoint& point) {
    if (!m_bEnabled) {
        return false;
    }
    if (!CinWnd::OnLButtonUp(point)) {
        m_bPressed = false;
        return false;
    }
    if (m_iMode == kPushButton) {
        m_iTextureState = 0;
    }
    // The click is reported before the flag is cleared, so IsPressed is still true inside OnClick.
    // The button must outlive that call, because m_bPressed is written after it.
    if (m_bPressed && m_pOwner) {
        m_pOwner->OnClick(this);
    }
    m_bPressed = false;
    return true;
}

bool CButton::OnRButtonDown(const FPoint&) {
    return false;
}

bool CButton::OnRButtonUp(const FPoint&) {
    return false;
}

void CButton::Draw() {
    if (!StateHasPicture(m_iTextureState)) {
        return;
    }
    if (CurrentStateTiled()) {
        DrawTiles(FRect{-1.0f, -1.0f, -1.0f, -1.0f});
        return;
    }
    const D3DCOLOR diffuse = m_bSelected ? kButtonSelectedDiffuse : m_dwColor;
    UIVertex vertices[4];
    // Works on a copy, because lowering y in m_Vertices itself would lift the button by another
    // pixel on every draw.
    for (int i = 0; i < 4; ++i) {
        vertices[i] = m_Vertices[i];
        vertices[i].y -= 1.0f;
        vertices[i].diffuse = diffuse;
    }
    setQuadTexCoords(vertices, m_TexCoords[m_iTextureState]);
    // Solid fill of its own: a frame drawn before the button in the same pass leaves wireframe set.
    DrawQuad(vertices, m_pTextures[m_iTextureState]);
}
