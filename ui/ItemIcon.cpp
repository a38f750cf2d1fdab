/*
 * Draws an item's picture as a tinted quad, with an optional selection frame and count label
 * placed slightly nearer in depth. Render advances a running fade, calls Draw and then resets the
 * fade colour to opaque white; a direct call to Draw uses the fade colour as it was last set. That
 * colour reaches the device as the texture factor, with the fixed alpha as its ceiling. The mouse
 * handlers report finished clicks and double clicks to the owning module.
 */
#include "ui/ItemIcon.h"

#include "platform/gdi/WinGdi.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/UIModule.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr D3DCOLOR kIconWhite = 0xFFFFFFFF;
constexpr float kIconPixelCentre = 0.5f;
constexpr float kFrontOffset = 0.001f;
constexpr float kCountMargin = 2.0f;
constexpr int kIconPointsPerInch = 72;

// Puts an alpha of 0 to 1 into the top byte and leaves the colour bits zero. The fraction is cut
// off, so 0.5 gives 127, that is 0x7F000000. Both callers clamp first, which keeps the value
// within one byte.
D3DCOLOR alphaColor(float alpha) {
    return static_cast<D3DCOLOR>(static_cast<int>(alpha * 255.0f)) << 24;
}

} // namespace

CItemIcon::CItemIcon(const char* name, float x, float y, float width, float height, CinWnd* parent,
                     CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    // A virtual call in a constructor stops at this class; the qualified name makes that plain.
    CItemIcon::Reset();
}

CItemIcon::CItemIcon(const char* name, const FRect* rect, CinWnd* parent, CUIModule* owner)
    : CinWnd(name, rect, parent, owner) {
    CItemIcon::Reset();
}

CItemIcon::~CItemIcon() {
    if (m_bOwnsCountText) {
        delete m_pCountTextWindow;
    }
    m_pCountTextWindow = nullptr;
    m_pSelectionFrame = nullptr;
}

// The count label and its ownership flag are left alone, so a label made earlier survives a reset.
void CItemIcon::Reset() {
    m_iType = kWndItemIcon;
    m_bDrawFixedAlpha = false;
    m_dwFixedAlphaColor = 0xFF000000;
    m_iTag = 0;
    m_dwHighlightColor = kDefaultHighlightColor;
    m_Data = -1;
    m_szDescription[0] = '\0';
    m_szTitle[0] = '\0';
    m_bMarked = false;
    m_szCountText[0] = '\0';
    m_pSelectionFrame = nullptr;
    m_iItemIndex = 0;
    m_bFading = true;
    m_dwFadeColor = 0xFF000000;
}

void CItemIcon::SetTitle(const char* text) {
    copyBounded(m_szTitle, text, kTextSize);
}

void CItemIcon::SetDescription(const char* text) {
    copyBounded(m_szDescription, text, kTextSize);
}

void CItemIcon::SetCountText(const char* text) {
    copyBounded(m_szCountText, text, kCountTextSize);
}

void CItemIcon::SetFixedAlpha(bool on, D3DCOLOR color) {
    m_bDrawFixedAlpha = on;
    m_dwFixedAlphaColor = color;
}

void CItemIcon::CreateCountText(const char* fontName, int size) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Points become pixels by the vertical resolution: at 96 pixels per inch, size 9 gives 9 * 96
    // / 72 = 12. A negative size counts by its absolute value here, while the label receives it
    // with its sign.
    const float pixels =
        static_cast<float>(std::abs(MulDiv(size, GetDeviceCaps(dc, LOGPIXELSY), kIconPointsPerInch)));
    DeleteDC(dc);
    // Frees a label made by an earlier call before the new one takes its place.
    SetCountTextWindow(nullptr);
    // The icon is its parent, but it is not in the icon's child list.
    m_pCountTextWindow =
        new CStaticText("icontext", 0.0f, 0.0f, pixels, pixels, m_pDevice, fontName, size, 0, this, nullptr);
    m_bOwnsCountText = true;
}

void CItemIcon::SetCountTextWindow(CStaticText* text) {
    // Passing the label already held skips the delete, because the pointer stays in use.
    if (m_bOwnsCountText && m_pCountTextWindow != text) {
        delete m_pCountTextWindow;
    }
    m_bOwnsCountText = false;
    m_pCountTextWindow = text;
}

void CItemIcon::SetAlpha(float alpha) {
    m_fAlpha = std::clamp(alpha, 0.0f, 1.0f);
    m_dwFadeColor = alphaColor(m_fAlpha);
}

// An empty span (end equal to start) would divide by zero: it counts as over, fully opaque.
void CItemIcon::SetAlphaByProgress(uint32_t now, uint32_t start, uint32_t end) {
    // The unsigned difference is read as signed, so a tick counter that wraps still gives the
    // right span: start 0xFFFFFFF0 and now 0x10 give 32. A time before the start of a positive
    // span comes out negative and is clamped to 0.
    const auto span = static_cast<double>(static_cast<int32_t>(end - start));
    const auto elapsed = static_cast<double>(static_cast<int32_t>(now - start));
    const double progress = span == 0.0 ? 1.0 : std::clamp(elapsed / span, 0.0, 1.0);
    m_dwFadeColor = alphaColor(static_cast<float>(progress));
}

// ---------------------------------------------------------------------------------------------
// Drawing

D3DCOLOR CItemIcon::WithFixedAlpha(D3DCOLOR color) const {
    // With a fixed alpha of 0x80, 0xFFFFFFFF becomes 0x80FFFFFF, while 0x40FFFFFF is already lower
    // and comes back unchanged.
    const D3DCOLOR fixedAlpha = m_dwFixedAlphaColor & 0xFF000000;
    return m_bDrawFixedAlpha && fixedAlpha < (color & 0xFF000000) ? fixedAlpha | (color & 0x00FFFFFF) : color;
}

void CItemIcon::Render() {
    // A hidden icon is still drawn while it fades, otherwise a fade-out would vanish at once.
    if ((!m_bVisible && !m_bFading) || !m_pDevice) {
        return;
    }
    if (m_bFading) {
        if (!AdvanceFade()) {
            return;
        }
        m_dwFadeColor = WithFixedAlpha(m_dwFadeColor);
    } else if (m_bDrawFixedAlpha) {
        // Outside a fade the fixed alpha replaces the old alpha outright; during one the lower of
        // the two wins.
        m_dwFadeColor = (m_dwFixedAlphaColor & 0xFF000000) | (m_dwFadeColor & 0x00FFFFFF);
    }
    m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, m_dwFadeColor);
    Draw();
    // Neither the next draw of this icon nor the next user of the device may inherit this frame's
    // alpha.
    m_dwFadeColor = kIconWhite;
    m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, kIconWhite);
}

// A list view draws its icons without Render: the fixed alpha (the wear) is mixed in here too.
void CItemIcon::Draw() {
    if (!m_pDevice) {
        return;
    }
    // After Render this second mixing changes nothing, since the alpha is already no higher than
    // the fixed one.
    m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, WithFixedAlpha(m_dwFadeColor));
    const FRect parent = ParentScreenRect();
    // Direct3D up to version 9 has pixel centres at whole coordinates, so the quad moves half a
    // pixel up and left to line texels up with pixels.
    const FRect quad{parent.left + m_Rect.left - kIconPixelCentre, parent.top + m_Rect.top - kIconPixelCentre,
                     parent.left + m_Rect.right - kIconPixelCentre,
                     parent.top + m_Rect.bottom - kIconPixelCentre};
    setQuadVertices(m_Vertices, quad, m_fDepth, WithFadeAlpha(g_dwPanelColor));
    const int state = StateValid(m_iTextureState) ? m_iTextureState : 0;
    setQuadTexCoords(m_Vertices, m_TexCoords[state]);
    DrawQuad(m_Vertices, m_pTextures[state]);
    if (m_bMarked && m_pSelectionFrame) {
        DrawSelectionFrame();
    }
    if (m_pCountTextWindow) {
        DrawCount();
    }
}

// The frame is centred on the icon, in screen pixels, in front of it.
void CItemIcon::DrawSelectionFrame() {
    // White keeps the icon's fade and fixed alpha from shading the frame.
    m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, kIconWhite);
    FRect icon;
    GetScreenRect(icon);
    FRect frame;
    m_pSelectionFrame->GetRect(frame);
    // For an icon 32 wide at x = 100 and a frame 40 wide, the left edge is 100 - 8 * 0.5 = 96,
    // four pixels out on either side. The frame window itself is moved, so its rectangle is read
    // again below.
    m_pSelectionFrame->SetRect(icon.left - (frame.Width() - icon.Width()) * 0.5f,
                               icon.top - (frame.Height() - icon.Height()) * 0.5f, 0.0f, 0.0f, 1);
    m_pSelectionFrame->GetRect(frame);
    frame.Offset(FPoint{-kIconPixelCentre, -kIconPixelCentre});
    UIVertex vertices[4];
    setQuadVertices(vertices, frame, m_fDepth - kFrontOffset, m_dwHighlightColor);
    FRect coords;
    m_pSelectionFrame->GetStateTexCoords(coords, 0);
    setQuadTexCoords(vertices, coords);
    DrawQuad(vertices, m_pSelectionFrame->GetStateTexture(0));
}

// The count in the lower right corner over an untextured background; an empty count draws nothing.
void CItemIcon::DrawCount() {
    // Drawing the selection frame leaves the factor white, so it is set again for the count.
    m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, WithFixedAlpha(m_dwFadeColor));
    CStaticText* text = m_pCountTextWindow;
    // The text is set at each draw because a label may be shared between icons, and the extent
    // below must be that of this icon's count.
    text->SetText(m_szCountText, g_dwPanelTextColor);
    float width = 0.0f;
    float height = 0.0f;
    text->GetTextExtent(&width, &height);
    FRect icon;
    GetScreenRect(icon);
    const float left = icon.right - width;
    const float top = icon.bottom - height;
    // With the icon's right edge at 132 and a text 14 wide, the text starts at 118 and the
    // background at 116.
    if (width != 0.0f) {
        UIVertex vertices[4];
        setQuadVertices(vertices, FRect{left - kCountMargin, top, icon.right, icon.bottom},
                        m_fDepth - kFrontOffset, g_dwPanelColor);
        DrawQuad(vertices, nullptr);
    }
    // Drawn as a window without parent, half a pixel up and left.
    CinWnd* parent = text->ExchangeParent(nullptr);
    text->SetRect(left - kIconPixelCentre, top - kIconPixelCentre, 0.0f, 0.0f, 1);
    text->Draw();
    // The half pixel serves the drawing only; the label ends with its unshifted rectangle and its
    // former parent.
    text->SetRect(left, top, 0.0f, 0.0f, 1);
    text->ExchangeParent(parent);
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool CItemIcon::OnMouseMove(const FPoint& point) {
    if (!HitTest(point)) {
        return false;
    }
    ShowTooltip();
    return true;
}

bool CItemIcon::OnLButtonDown(const FPoint& point) {
    m_bLeftPressed = HitTest(point);
    return m_bLeftPressed;
}

bool CItemIcon::OnLButtonUp(const FPoint& point) {
    if (!m_bLeftPressed) {
        return false;
    }
    // Cleared before the hit test, so a release outside the icon also ends the press.
    m_bLeftPressed = false;
    if (!HitTest(point) || !m_pOwner) {
        return false;
    }
    m_pOwner->OnPress(this);
    return true;
}

bool CItemIcon::OnLButtonDblClk(const FPoint& point) {
    if (!HitTest(point) || !m_pOwner) {
        return false;
    }
    m_pOwner->OnItemActivate(this);
    return true;
}
