/*
 * Keeps a caption's text, face name and size in its own buffers, and mirrors the text as one entry
 * in a font borrowed from the font cache. Changing text or font drops the old entry and adds a new
 * one from the buffers, so the text survives a font change. The entry index means something only
 * to the font that issued it, so removal has to come before that font is released or the index
 * overwritten.
 */
#include "ui/WindowCaption.h"

#include "engine/FontCache.h"
#include "ui/InWnd.h"

namespace {

// The layout size the widgets give their caption entries.
constexpr float kCaptionLayoutWidth = 1000.0f;
constexpr float kCaptionLayoutHeight = 30.0f;

// A length of 10 passes a size of 11, the extra byte being for the terminator; a null buffer or
// negative length writes nothing.
void copyAtMost(char* buffer, int length, const char* text) {
    if (buffer && length >= 0) {
        copyBounded(buffer, text, length + 1);
    }
}

} // namespace

WindowCaption::~WindowCaption() {
    RemoveEntry();
    if (m_pFont && g_pFontCache) {
        g_pFontCache->releaseFont(m_pFont);
    }
    m_pFont = nullptr;
}

void WindowCaption::RemoveEntry() {
    if (m_pFont && m_iEntry >= 0) {
        m_pFont->removeText(m_iEntry);
    }
    // With -1 here, a repeated call removes nothing.
    m_iEntry = -1;
}

void WindowCaption::AddEntry(D3DCOLOR color) {
    m_iEntry = m_pFont ? m_pFont->addText(m_szText, kCaptionLayoutWidth, kCaptionLayoutHeight, color, 0) : -1;
}

void WindowCaption::SetText(const char* text, D3DCOLOR color) {
    copyBounded(m_szText, text, kTextSize);
    if (m_pFont) {
        RemoveEntry();
    } else if (g_pFontCache) {
        m_pFont = g_pFontCache->getFont(m_szFontName, m_iFontSize);
    }
    AddEntry(color);
}

void WindowCaption::GetText(char* buffer, int length) const {
    copyAtMost(buffer, length, m_szText);
}

void WindowCaption::SetFont(const char* name, int size, D3DCOLOR color) {
    copyBounded(m_szFontName, name, kFontNameSize);
    m_iFontSize = size;
    if (m_pFont) {
        RemoveEntry();
        if (g_pFontCache) {
            g_pFontCache->releaseFont(m_pFont);
        }
        m_pFont = nullptr;
    }
    // Without a cache the font stays null and the entry -1, but name and size are kept, so a later
    // SetText can still fetch the font.
    if (g_pFontCache) {
        m_pFont = g_pFontCache->getFont(m_szFontName, m_iFontSize);
    }
    AddEntry(color);
}

void WindowCaption::GetFontName(char* buffer, int length) const {
    copyAtMost(buffer, length, m_szFontName);
}

void WindowCaption::SetColor(D3DCOLOR color) {
    if (m_pFont) {
        m_pFont->setTextColor(m_iEntry, color);
    }
}

void WindowCaption::Extent(float* width, float* height) const {
    *width = 0.0f;
    *height = 0.0f;
    if (m_pFont) {
        m_pFont->getTextExtent(m_iEntry, width, height);
    }
}

int WindowCaption::LineHeight() const {
    return m_pFont ? m_pFont->getLineHeight() : 0;
}

void WindowCaption::Draw(float x, float y, float z) const {
    if (m_pFont) {
        m_pFont->drawText(x, y, z, m_iEntry, 0);
    }
}
