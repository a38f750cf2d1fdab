/*
 * Draws a flat button or arrow and turns mouse input into press and click calls to its owner. The
 * mouse handlers keep m_iTextureState, where 0 is rest and 1 is pressed or latched, and Draw picks
 * its colours from that state alone. The press flags shared with the base class decide whether a
 * release counts as a click. Colours come from the panel globals at each draw, so a scheme change
 * shows on the next frame.
 */
#include "ui/TextButton.h"

#include "ui/PanelColors.h"
#include "ui/UIModule.h"

namespace {

constexpr D3DCOLOR kTextButtonColor = 0xFF121B12;
constexpr D3DCOLOR kNormalBackground = 0xFF5F8055;
constexpr D3DCOLOR kPressedBackground = 0xFF323129;

} // namespace

CTextButton::CTextButton(const char* name, float x, float y, float width, float height,
                         IDirect3DDevice8* device, const char* fontName, int fontSize, int, CinWnd* parent,
                         CUIModule* owner)
    : CButton(name, x, y, width, height, parent, owner) {
    Construct(device, fontName, fontSize);
}

CTextButton::CTextButton(const char* name, const FRect* rect, IDirect3DDevice8* device, const char* fontName,
                         int fontSize, int, CinWnd* parent, CUIModule* owner)
    : CButton(name, rect, parent, owner) {
    Construct(device, fontName, fontSize);
}

void CTextButton::Construct(IDirect3DDevice8* device, const char* fontName, int fontSize) {
    // The qualified call runs this class's own Reset, and it must come before SetFont, which
    // passes on the m_dwColor set there.
    CTextButton::Reset();
    m_pDevice = device;
    SetFont(fontName, fontSize);
}

void CTextButton::Reset() {
    m_iType = kWndTextButton;
    m_bArrow = false;
    m_bPointsRight = false;
    m_dwColor = kTextButtonColor;
    m_dwNormalBackground = kNormalBackground;
    m_dwPressedBackground = kPressedBackground;
    m_iTextureState = 0;
    m_iMode = kPushButton;
}

void CTextButton::SetText(const char* text) {
    m_Caption.SetText(text, m_dwColor);
}

void CTextButton::SetFont(const char* name, int size) {
    m_Caption.SetFont(name, size, m_dwColor);
}

void CTextButton::SetColor(D3DCOLOR color) {
    m_dwColor = color;
    m_Caption.SetColor(color);
}

void CTextButton::SetStyleFlags(bool arrow, bool pointsRight) {
    m_bArrow = arrow;
    m_bPointsRight = pointsRight;
}

bool CTextButton::OnMouseMove(const FPoint& point) {
    // A toggle keeps its latched state wherever the pointer goes, so moves must not touch it.
    if (m_iMode == kToggleButton) {
        return false;
    }
    if (HitTest(point)) {
        m_iTextureState = m_bLeftPressed ? 1 : 0;
        return true;
    }
    // Leaving the button cancels the press: coming back with the mouse button still held shows the
    // rest state.
    m_iTextureState = 0;
    m_bLeftPressed = false;
    m_bLeftClicked = false;
    return false;
}

bool CTextButton::OnLButtonDown(const FPoint& point) {
    if (m_iMode == kInactive) {
        return false;
    }
    if (!CinWnd::OnLButtonDown(point)) {
        return false;
    }
    if (m_iMode == kPushButton) {
        m_iTextureState = 1;
    } else if (m_iMode == kToggleButton) {
        // A toggle flips on the press, not the release, and before OnPress, so the owner already
        // reads the new state.
        m_iTextureState = m_iTextureState == 1 ? 0 : 1;
    }
    if (m_pOwner) {
        m_pOwner->OnPress(this);
    }
    return true;
}

bool CTextButton::OnLButtonUp(const FPoint& point) {
    const bool inside = CinWnd::OnLButtonUp(point);
    if (m_iMode != kToggleButton) {
        m_iTextureState = 0;
    }
    // The state is settled before this call, so the owner sees a push button at rest again.
    if (inside && m_bLeftClicked && m_pOwner) {
        m_pOwner->OnClick(this);
    }
    return inside;
}

void CTextButton::Draw() {
    FRect r;
    GetScreenRect(r);
    BeginUntextured(D3DFILL_SOLID);
    if (m_bArrow) {
        DrawArrow(r);
        return;
    }
    const bool rest = m_iTextureState == 0;
    UIVertex quad[4];
    setQuadVertices(quad, r, m_fDepth, WithFadeAlpha(rest ? g_dwPanelLightColor : g_dwPanelLineColor));
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
    if (!m_Caption.Font()) {
        return;
    }
    // Set at each draw because the fade alpha and the state can change between frames; it replaces
    // the entry's earlier colour.
    m_Caption.SetColor(WithFadeAlpha(rest ? g_dwPanelTextColor : g_dwPanelHighlightColor));
    float w = 0.0f;
    float h = 0.0f;
    m_Caption.Extent(&w, &h);
    // Half the spare room goes on each side: a 60 wide caption in a 100 wide button starts 20 from
    // the left.
    m_Caption.Draw(r.left + (r.Width() - w) * 0.5f, r.top + (r.Height() - h) * 0.5f, m_fDepth);
}

void CTextButton::DrawArrow(const FRect& r) {
    const D3DCOLOR color = WithFadeAlpha(m_iTextureState == 0 ? g_dwPanelTextColor : g_dwPanelLightColor);
    const float middle = r.top + r.Height() * 0.5f;
    const float z = m_fDepth;
    // Both triangles list their corners in the same winding, so a cull mode treats the two
    // directions alike.
    const UIVertex right[3] = {{r.left, r.top, z, color, 0, 0},
                               {r.left, r.bottom, z, color, 0, 0},
                               {r.right, middle, z, color, 0, 0}};
    const UIVertex left[3] = {{r.right, r.top, z, color, 0, 0},
                              {r.left, middle, z, color, 0, 0},
                              {r.right, r.bottom, z, color, 0, 0}};
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, m_bPointsRight ? right : left, sizeof(UIVertex));
}
