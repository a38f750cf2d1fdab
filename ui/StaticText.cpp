/*
 * Draws a text label through an entry, a laid-out text kept by a cached font and known here by its
 * index. SetText, SetColor and a size change seen in Draw replace the entry, while SetTextColor
 * recolours it in place. An index means something only to the font that made it, so the entry goes
 * back before the font does. An index of -1 stands for no entry.
 */
#include "ui/StaticText.h"

#include "engine/FontCache.h"
#include "ui/PanelColors.h"
#include "ui/UIModule.h"

#include <cmath>
#include <cstring>

CStaticText::CStaticText(const char* name, float x, float y, float width, float height,
                         IDirect3DDevice8* device, const char* fontName, int fontSize, int, CinWnd* parent,
                         CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    Construct(device, fontName, fontSize);
}

CStaticText::CStaticText(const char* name, const FRect* rect, IDirect3DDevice8* device, const char* fontName,
                         int fontSize, int, CinWnd* parent, CUIModule* owner)
    : CinWnd(name, rect, parent, owner) {
    Construct(device, fontName, fontSize);
}

void CStaticText::Construct(IDirect3DDevice8* device, const char* fontName, int fontSize) {
    // Must come first: SetFont releases the old font and entry, and until Reset has run those
    // members hold no defined value.
    CStaticText::Reset();
    m_pDevice = device;
    m_dwColor = g_dwPanelTextColor;
    SetFont(fontName, fontSize);
}

CStaticText::~CStaticText() {
    ReleaseFont();
}

// Forgets the font and the entry without giving them back, which suits the constructor, where
// neither exists yet.
void CStaticText::Reset() {
    m_iType = kWndStaticText;
    m_pFont = nullptr;
    m_Text.clear();
    m_bHasText = false;
    m_iEntry = -1;
}

void CStaticText::RemoveEntry() {
    if (m_pFont && m_iEntry >= 0) {
        m_pFont->removeText(m_iEntry);
    }
    m_iEntry = -1;
}

// Without a font or a text the old entry is still removed and the index stays -1.
void CStaticText::MakeEntry() {
    RemoveEntry();
    if (m_pFont && m_bHasText) {
        m_iEntry = m_pFont->addText(m_Text.c_str(), m_Rect.Width(), m_Rect.Height(), m_dwColor, 0);
    }
}

void CStaticText::ReleaseFont() {
    RemoveEntry();
    if (m_pFont && g_pFontCache) {
        g_pFontCache->releaseFont(m_pFont);
    }
    m_pFont = nullptr;
}

void CStaticText::SetFont(const char* name, int size) {
    // Leaves the index at -1, so even setting the same text again makes an entry in the new font.
    ReleaseFont();
    m_pFont = g_pFontCache && name ? g_pFontCache->getFont(name, size) : nullptr;
}

bool CStaticText::EntryHolds(const char* text, D3DCOLOR color) const {
    // m_bHasText tells a removed text from an empty one, as m_Text is empty for both. A null text
    // fails here, so SetText goes on to remove the entry.
    return text && m_bHasText && m_pFont && m_iEntry >= 0 && m_dwColor == color && m_Text == text &&
           m_pFont->getTextColor(m_iEntry) == color && m_pFont->getTextWidth(m_iEntry) == m_Rect.Width() &&
           m_pFont->getTextHeight(m_iEntry) == m_Rect.Height();
}

// Setting the text it holds keeps the entry (an item icon sets its count every frame; a new entry is a
// new vertex buffer).
void CStaticText::SetText(const char* text, D3DCOLOR color) {
    if (EntryHolds(text, color)) {
        return;
    }
    m_bHasText = text != nullptr;
    m_Text = text ? text : "";
    m_dwColor = color;
    MakeEntry();
}

void CStaticText::SetColor(D3DCOLOR) {
    m_dwColor = g_dwPanelTextColor;
    MakeEntry();
}

void CStaticText::SetTextColor(D3DCOLOR color) {
    // Kept even when there is no entry to recolour, so the next MakeEntry uses it.
    m_dwColor = color;
    if (m_pFont && m_iEntry >= 0 && m_pFont->getTextColor(m_iEntry) != color) {
        m_pFont->setTextColor(m_iEntry, color);
    }
}

bool CStaticText::OnLButtonDown(const FPoint& point) {
    if (!CinWnd::OnLButtonDown(point)) {
        return false;
    }
    if (m_pOwner) {
        m_pOwner->OnPress(this);
    }
    return true;
}

const char* CStaticText::GetFontName() const {
    return m_pFont ? m_pFont->getName() : "";
}

int CStaticText::GetFontSize() const {
    return m_pFont ? m_pFont->getSize() : 0;
}

int CStaticText::GetFontHeight() const {
    return m_pFont ? m_pFont->getLogicalHeight() : 0;
}

void CStaticText::GetTextExtent(float* width, float* height) const {
    *width = 0.0f;
    *height = 0.0f;
    if (!m_pFont || m_Text.empty()) {
        return;
    }
    // The index just past the last character gives the end of the text. If that lies at 40, 12 and
    // a line is 12 high, the result is 40, 24; for a wrapped text the width is that of its end,
    // not of its widest line.
    m_pFont->getCharPosition(m_iEntry, static_cast<int>(m_Text.size()), width, height);
    *height += static_cast<float>(m_pFont->getLineHeight());
}

std::string CStaticText::FirstLine(const char* text) const {
    std::string line = text ? text : "";
    // Measured at the whole pixels of width that the font lays the entry out at: a text that fits
    // 130.5 pixels but not 130 wraps.
    const float width = std::trunc(m_Rect.Width());
    if (!m_pFont || m_pFont->fitText(line.c_str(), width, 0.0f, 1, 0) == nullptr) {
        return line;
    }
    // Wrapped: a character less at a time, so that as much shows as the line holds.
    do {
        // Cuts by character, not by word, so "Iron Sword" may become "Iron Swo"; a cut to "Iron "
        // loses its blank below. When not even one character fits, the result is empty.
        line.pop_back();
    } while (!line.empty() && m_pFont->fitText(line.c_str(), width, 0.0f, 1, 0) != nullptr);
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

void CStaticText::Draw() {
    if (!m_pFont) {
        return;
    }
    // Only a change of size needs a new layout; a moved window just draws the same entry at its
    // new screen position.
    if (m_pFont->getTextWidth(m_iEntry) != m_Rect.Width() ||
        m_pFont->getTextHeight(m_iEntry) != m_Rect.Height()) {
        MakeEntry();
    }
    FRect screen;
    GetScreenRect(screen);
    m_pFont->drawText(screen.left, screen.top, m_fDepth, m_iEntry, 0);
}
