/*
 * Draws a box outline from single lines and a caption set into the top one. Both constructors end
 * in Construct, which sets type and colour before the font, because SetFont passes m_dwColor on to
 * the caption. Draw measures the caption first and then splits the top line around it.
 */
#include "ui/Frame.h"

#include "ui/PanelColors.h"

namespace {

constexpr D3DCOLOR kFrameColor = 0xFF324129;
// The caption starts this far right of the left edge.
constexpr float kCaptionIndent = 10.0f;

} // namespace

CFrame::CFrame(const char* name, float x, float y, float width, float height, IDirect3DDevice8* device,
               const char* fontName, int fontSize, int, CinWnd* parent, CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    Construct(device, fontName, fontSize);
}

CFrame::CFrame(const char* name, const FRect* rect, IDirect3DDevice8* device, const char* fontName,
               int fontSize, int, CinWnd* parent, CUIModule* owner)
    : CinWnd(name, rect, parent, owner) {
    Construct(device, fontName, fontSize);
}

void CFrame::Construct(IDirect3DDevice8* device, const char* fontName, int fontSize) {
    // The base constructor has already stored name, rectangle and parent; this override touches
    // only type and colour, so they survive. CinWnd::Reset would wipe them here.
    CFrame::Reset();
    m_pDevice = device;
    SetFont(fontName, fontSize);
}

void CFrame::Reset() {
    m_iType = kWndFrame;
    m_dwColor = kFrameColor;
}

void CFrame::SetTitle(const char* text) {
    m_Caption.SetText(text, m_dwColor);
}

void CFrame::SetFont(const char* name, int size) {
    m_Caption.SetFont(name, size, m_dwColor);
}

void CFrame::SetColor(D3DCOLOR color) {
    CinWnd::SetColor(color);
    m_Caption.SetColor(g_dwPanelLineColor);
}

bool CFrame::OnLButtonDown(const FPoint& point) {
    for (CinWnd* child : m_Children) {
        child->OnLButtonDown(point);
    }
    return false;
}

void CFrame::Draw() {
    FRect r;
    GetScreenRect(r);
    const D3DCOLOR line = WithFadeAlpha(g_dwPanelLineColor);
    BeginUntextured(D3DFILL_WIREFRAME);
    DrawLine(r.left, r.top, r.left, r.bottom, line);
    DrawLine(r.left, r.bottom, r.right, r.bottom, line);
    DrawLine(r.right, r.bottom, r.right, r.top, line);

    const int h = m_Caption.LineHeight();
    float w = 0.0f;
    float textHeight = 0.0f;
    m_Caption.Extent(&w, &textHeight);
    if (m_Caption.Font()) {
        // Set again on each draw so that the caption has the same fade alpha as the lines.
        m_Caption.SetColor(line);
        // Raised by half a line height, so the top line runs through the caption's middle: 7
        // pixels up for a height of 14.
        m_Caption.Draw(r.left + kCaptionIndent, r.top - static_cast<float>(h >> 1), m_fDepth);
    }
    // The top line leaves a gap of a quarter line height on each side of the caption.
    BeginUntextured(D3DFILL_WIREFRAME);
    if (m_Caption.Text()[0] != '\0') {
        // For a line height of 14 the gap is 3: the left piece ends at left + 7 and the right
        // piece starts at left + 13 + w.
        const float gap = static_cast<float>(h >> 2);
        DrawLine(r.left + kCaptionIndent - gap, r.top, r.left, r.top, line);
        DrawLine(r.right, r.top, r.left + kCaptionIndent + w + gap, r.top, line);
    } else {
        DrawLine(r.right, r.top, r.left, r.top, line);
    }
}
