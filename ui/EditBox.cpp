/*
 * Keeps one zero-padded text buffer and derives what is shown from it: a text entry in the font, a
 * line count and a scroll range. Changes to the text go through Relayout, which rebuilds these and
 * raises flags that the next Draw turns into a text origin and a scroll bar position. A font must
 * be set before anything is laid out; without one the text is still stored. CollectVisible runs
 * the word completion and the hint fade, while Draw paints the text, the caret and the scroll bar
 * itself.
 */
#include "ui/EditBox.h"

#include "engine/FontCache.h"
#include "engine/FrameTimer.h"
#include "ui/ChatWindow.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/UI.h"
#include "ui/ViewportClip.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The bar is built 10 wide in any case; 15 is only the strip kept free of text once the text is
// higher than the box.
constexpr float kEditScrollBarWidth = 10.0f;
constexpr float kWideScrollStrip = 15.0f;
// The caret glyph.
constexpr const char* kCaretText = "|";
// Multiplied by the frame factor, so a half cycle of 1 passes when the frame factors add up to 10.
constexpr float kCaretTimerStep = 0.1f;

} // namespace

CEditBox::CEditBox(const char* name, float x, float y, float width, float height, CinWnd* parent, int value,
                   CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner), m_iValue(value) {
    // Qualified because virtual dispatch in a constructor would not reach a derived Reset anyway.
    // It also creates the scroll bar, which many methods use without a null check.
    CEditBox::Reset();
    // These fields are set here and not in Reset, so a later Reset leaves editability, the line
    // limit and the next box as they were.
    m_bEditable = true;
    m_iLineLimit = 10;
    m_bLineLimitOn = false;
    m_pNextEditBox = nullptr;
}

// The focus goes first, while the box is still whole. The entries must be removed before the font
// is released, since ReleaseEntries works through m_pFont. The hints have no parent window, so the
// box deletes them itself.
CEditBox::~CEditBox() {
    if (g_pUI) {
        g_pUI->ReleaseFocus(this);
    }
    ReleaseEntries();
    if (m_pFont && g_pFontCache) {
        g_pFontCache->releaseFont(m_pFont);
    }
    m_pFont = nullptr;
    DeleteHints();
    m_pScrollBar.reset();
    // An ordinary memset on storage about to die may be dropped by the compiler; explicit_bzero is
    // not.
    explicit_bzero(m_szText, sizeof(m_szText));
}

// The font and its entries survive a Reset. The new scroll bar must exist before the final
// Relayout, which sets its range.
void CEditBox::Reset() {
    m_iType = kWndEditBox;
    EmptyText();
    m_iCaret = 0;
    m_iHintCount = 0;
    m_iSelectedHint = 0;
    m_bHintsShown = m_bHintsFadingIn = m_bHintsFadingOut = m_bTextTyped = m_bHintSelectionChanged = false;
    m_szCurrentWord[0] = '\0';
    m_fHintFade = 0.0f;
    m_iFontFlags = kDefaultFontFlags;
    m_fHalfCycle = 1.0f;
    m_iMaxLength = kMaxLength;
    const float width = m_Rect.Width();
    const FRect bar{width - kEditScrollBarWidth, 0.0f, width, m_Rect.Height()};
    m_pScrollBar = std::make_unique<CScrollBar>("ScrollBar", &bar, m_pDevice, this, m_pOwner);
    if (m_pFont) {
        Relayout();
    }
}

void CEditBox::SetDevice(IDirect3DDevice8* device) {
    CinWnd::SetDevice(device);
    m_pScrollBar->SetDevice(device);
    for (HintPair& hint : m_Hints) {
        // MakeHint creates background and text together, so testing the background covers both.
        if (hint.background) {
            hint.background->SetDevice(device);
            hint.text->SetDevice(device);
        }
    }
}

void CEditBox::Show(bool show, bool fade, DWORD time) {
    CinWnd::Show(show, fade, time);
    m_pScrollBar->Show(show, fade, time);
}

void CEditBox::SetFadeDelay(int milliseconds) {
    CinWnd::SetFadeDelay(milliseconds);
    m_pScrollBar->SetFadeDelay(milliseconds);
}

void CEditBox::SetDepth(float depth) {
    CinWnd::SetDepth(depth);
    m_pScrollBar->SetDepth(depth);
}

// The given colour goes to the base window only; text and caret take the panel text colour.
void CEditBox::SetColor(D3DCOLOR color) {
    CinWnd::SetColor(color);
    if (m_pFont) {
        m_pFont->setTextColor(m_iTextEntry, g_dwPanelTextColor);
        m_pFont->setTextColor(m_iCaretEntry, g_dwPanelTextColor);
        Relayout();
    }
}

// A text already held is not shortened; the new maximum counts from the next SetText or inserted
// hint.
void CEditBox::SetMaxLength(int length) {
    m_iMaxLength = std::clamp(length, 0, kMaxLength);
}

// Takes effect at the next SetText. A limit below 1 never cuts, because CutToLineLimit returns
// early.
void CEditBox::SetLineLimit(bool on, int lines) {
    m_bLineLimitOn = on;
    m_iLineLimit = lines;
}

int CEditBox::GetTextLength() const {
    return static_cast<int>(strnlen(m_szText, kTextSize));
}

// ---------------------------------------------------------------------------------------------
// Text and layout

float CEditBox::WrapWidth(const char* text) const {
    // The text is measured at the narrow strip first, and the wider strip is taken only if it
    // overflows. The font's measure is taken as leaving out the last line, so one line height is
    // added. A box 200 wide with no gap wraps at 190, or at 185 once the text is too high.
    const float narrow = m_Rect.Width() - kEditScrollBarWidth - m_fBarGap;
    if (!m_pFont || !text || !*text) {
        return narrow;
    }
    const float height = m_pFont->measureText(text, static_cast<int>(narrow), m_iFontFlags) +
                         static_cast<float>(m_pFont->getLineHeight());
    return height > m_Rect.Height() - 1.0f ? m_Rect.Width() - kWideScrollStrip - m_fBarGap : narrow;
}

float CEditBox::ScrollStrip() const {
    // Works from the line count of the last layout, so it is valid only after Relayout; Draw uses
    // it to clip the text short of the bar.
    const float height = m_pFont ? static_cast<float>(m_pFont->getLineHeight() * m_iLineCount) : 0.0f;
    return (height > m_Rect.Height() ? kWideScrollStrip : kEditScrollBarWidth) + m_fBarGap;
}

void CEditBox::SetBarGap(float gap) {
    m_fBarGap = std::max(gap, 0.0f);
    Relayout();
}

void CEditBox::FitToRect() {
    const float width = m_Rect.Width();
    m_pScrollBar->SetRect(width - kEditScrollBarWidth, 0.0f, width, m_Rect.Height(), 3);
    Relayout();
}

void CEditBox::ReleaseEntries() {
    // Entry numbers belong to the current font, so this must run before m_pFont is released or
    // replaced.
    if (m_pFont) {
        m_pFont->removeText(m_iTextEntry);
        m_pFont->removeText(m_iCaretEntry);
    }
    m_iTextEntry = -1;
    m_iCaretEntry = -1;
}

void CEditBox::EmptyText() {
    // Clearing the whole array, not just the first byte, lets later copies leave out the
    // terminator as long as they bring at most 4095 characters.
    explicit_bzero(m_szText, sizeof(m_szText));
}

void CEditBox::Relayout() {
    // Both flags are set: Draw first goes back to the top, then scrolls down as far as the caret
    // needs.
    m_bChanged = true;
    m_bCaretMoved = true;
    if (m_pFont) {
        m_pFont->removeText(m_iTextEntry);
        m_iTextEntry = -1;
        // A password is laid out as one '*' per character: the font never holds it.
        const std::string shown =
            m_bPassword ? std::string(static_cast<size_t>(GetTextLength()), '*') : std::string(m_szText);
        m_iTextEntry = m_pFont->addText(shown.c_str(), WrapWidth(shown.c_str()), m_Rect.Height(),
                                        g_dwPanelTextColor, static_cast<DWORD>(m_iFontFlags));
    }
    // Without a font or an entry the count is 0, which also switches off paging and line
    // scrolling.
    m_iLineCount = m_pFont && m_iTextEntry >= 0 ? m_pFont->getLineCount(m_iTextEntry) : 0;
    const int lineHeight = LineHeight();
    // The range is in pixels and never shorter than the box, so a short text has nothing to
    // scroll.
    m_pScrollBar->SetRange(0, std::max(lineHeight * m_iLineCount, static_cast<int>(m_Rect.Height())));
}

// The longest prefix that keeps within the line limit at the wrap width.
bool CEditBox::CutToLineLimit() {
    if (!m_pFont || m_iLineLimit < 1 || m_pFont->getLineHeight() <= 0) {
        return false;
    }
    // Lines are the measured height divided by the line height, plus the last line. With 16 pixel
    // lines and a limit of 10, a measure of 144 gives 10 and stays, while 160 gives 11 and is cut.
    const float lineHeight = static_cast<float>(m_pFont->getLineHeight());
    const float wrap = WrapWidth(m_szText);
    const std::string text(m_szText);
    const auto linesOf = [&](size_t length) {
        const std::string prefix = text.substr(0, length);
        return static_cast<int>(m_pFont->measureText(prefix.c_str(), static_cast<int>(wrap), m_iFontFlags) /
                                lineHeight) +
               1;
    };
    if (linesOf(text.size()) <= m_iLineLimit) {
        return false;
    }
    // Binary search: high is a length known to be too long, low one that fits (or 0, which is not
    // measured). It relies on a longer prefix never taking fewer lines.
    size_t low = 0;
    size_t high = text.size();
    while (low + 1 < high) {
        const size_t middle = (low + high) / 2;
        (linesOf(middle) <= m_iLineLimit ? low : high) = middle;
    }
    // Zeroing the tail ends the text at low and keeps the buffer padded with zeros.
    std::memset(m_szText + low, 0, kTextSize - low);
    return true;
}

void CEditBox::SetEditable(bool editable) {
    if (editable && !m_bEditable) {
        m_iCaret = GetTextLength();
        Relayout();
    }
    m_bEditable = editable;
}

// The buffer is emptied before the copy, so the argument must not point into this box's own text.
bool CEditBox::SetText(const char* text) {
    m_bChanged = true;
    EmptyText();
    bool cut = false;
    if (text && *text) {
        const size_t length = std::min(strnlen(text, kTextSize), static_cast<size_t>(m_iMaxLength));
        std::memcpy(m_szText, text, length);
        // A password is not cut by lines, since measuring it would hand its plain characters to
        // the font.
        if (m_bLineLimitOn && !m_bPassword) {
            cut = CutToLineLimit();
        }
    }
    // Typing goes on at the end; a read-only display opens at its first line.
    m_iCaret = m_bEditable ? GetTextLength() : 0;
    Relayout();
    return cut;
}

void CEditBox::GetText(char* buffer, int length) const {
    copyBounded(buffer, m_szText, length);
}

// Without a device or font cache nothing changes. Otherwise the old entries go before the old
// font, and if no new font is found the text stays stored but is not laid out.
void CEditBox::SetFont(const char* name, int size) {
    if (!m_pDevice || !g_pFontCache) {
        return;
    }
    ReleaseEntries();
    if (m_pFont) {
        g_pFontCache->releaseFont(m_pFont);
    }
    m_pFont = g_pFontCache->getFont(name, size);
    if (!m_pFont) {
        return;
    }
    Relayout();
    m_iCaretEntry = m_pFont->addText(kCaretText, 1000.0f, 30.0f, g_dwPanelTextColor, 0);
    float caretWidth = 0.0f;
    float caretHeight = 0.0f;
    m_pFont->getTextExtent(m_iCaretEntry, &caretWidth, &caretHeight);
    // Half the glyph's width is subtracted when drawing, which centres the caret on the gap
    // between two characters.
    m_fCaretHalfWidth = caretWidth * 0.5f;
    m_fHintHeight = static_cast<float>(m_pFont->getLineHeight());
    if (m_bShowHints) {
        PlaceHints();
    }
}

void CEditBox::GetFont(char* name, int* size, int length) const {
    copyBounded(name, m_pFont ? m_pFont->getName() : "", length);
    if (size) {
        *size = m_pFont ? m_pFont->getSize() : 0;
    }
}

// The position is in pixels, not lines; Draw rounds it to a whole line when it sees
// m_bScrollMoved.
void CEditBox::ScrollUp(int n) {
    m_pScrollBar->SetPosition(m_pScrollBar->GetPosition() - n);
    m_bScrollMoved = true;
}

void CEditBox::ScrollDown(int n) {
    m_pScrollBar->SetPosition(m_pScrollBar->GetPosition() + n);
    m_bScrollMoved = true;
}

int CEditBox::LineHeight() const {
    return m_pFont ? m_pFont->getLineHeight() : 0;
}

int CEditBox::LastFirstLine() const {
    const int lineHeight = LineHeight();
    if (lineHeight <= 0) {
        return 0;
    }
    const int hidden = lineHeight * m_iLineCount - static_cast<int>(m_Rect.Height());
    return hidden > 0 ? (hidden + lineHeight - 1) / lineHeight : 0;
}

int CEditBox::GetFirstShownLine() const {
    const int lineHeight = LineHeight();
    if (lineHeight <= 0) {
        return 0;
    }
    const int last = LastFirstLine();
    // The end of the bar is tested first, because rounding the position to the nearest line could
    // stop one line short.
    if (m_pScrollBar->IsAtEnd()) {
        return last;
    }
    const int position = std::max(m_pScrollBar->GetPosition(), 0);
    return std::min((position + lineHeight / 2) / lineHeight, last);
}

bool CEditBox::PageInTrack(const FPoint& point) {
    const int lineHeight = LineHeight();
    if (lineHeight <= 0 || !m_pScrollBar->IsNeeded() || !m_pScrollBar->HitTest(point) ||
        m_pScrollBar->GetThumb()->HitTest(point)) {
        return false;
    }
    FRect thumb;
    m_pScrollBar->GetThumb()->GetScreenRect(thumb);
    const int page = std::max(static_cast<int>(m_Rect.Height()) / lineHeight, 1);
    const int turned = GetFirstShownLine() + (point.y < thumb.top ? -page : page);
    m_pScrollBar->SetPosition(std::clamp(turned, 0, LastFirstLine()) * lineHeight);
    m_bScrollMoved = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Focus and mouse

void CEditBox::Activate() {
    if (g_pUI) {
        g_pUI->SetFocus(this);
    }
}

void CEditBox::Deactivate() {
    if (g_pUI) {
        g_pUI->ReleaseFocus(this);
    }
}

void CEditBox::OnSetFocus() {
    m_bFocused = true;
    // The timer starts at 0, in the hidden half of the blink.
    m_fCaretTimer = 0.0f;
}

void CEditBox::OnKillFocus() {
    m_bFocused = false;
    StartHintFade(false);
}

bool CEditBox::OnMouseMove(const FPoint& point) {
    m_bScrollMoved = m_pScrollBar->OnMouseMove(point);
    return false;
}

bool CEditBox::OnLButtonDown(const FPoint& point) {
    // Tested before the editable check, so read-only displays scroll too.
    if (m_pScrollBar->OnLButtonDown(point) || PageInTrack(point)) {
        return true;
    }
    if (!m_bEditable) {
        return false;
    }
    if (HitTest(point)) {
        Activate();
        return true;
    }
    if (!g_pChatWindow) {
        Deactivate();
    } else if (!g_pChatWindow->HitTest(point)) {
        Deactivate();
        DrainBoundKeys();
    }
    return false;
}

bool CEditBox::OnLButtonUp(const FPoint& point) {
    return m_pScrollBar->OnLButtonUp(point);
}

bool CEditBox::OnRButtonDown(const FPoint&) {
    return false;
}

bool CEditBox::OnRButtonUp(const FPoint&) {
    return false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CEditBox::CollectVisible(WindowList* list) {
    if (!m_bVisible && !m_bFading) {
        return;
    }
    CinWnd::CollectVisible(list);
    // The bar is given no list; Draw draws it directly.
    m_pScrollBar->CollectVisible(nullptr);
    // CompleteWord clears m_bTextTyped, so this branch runs once per typed change; the hints are
    // listed and faded again from the next call on.
    if (m_bFocused && m_bShowHints && m_bTextTyped) {
        CompleteWord();
        return;
    }
    if (!m_bShowHints) {
        return;
    }
    for (HintPair& hint : m_Hints) {
        if (hint.background) {
            hint.background->CollectVisible(list);
        }
    }
    AdvanceHintFade();
}

bool CEditBox::CaretShown() const {
    // The odd half cycles show the caret: with a half cycle of 1, timer values from 1 up to 2 show
    // it and those below 1 do not. A half cycle of 0 hides it and avoids the division.
    return m_bFocused && m_fHalfCycle > 0.0f && static_cast<int>(m_fCaretTimer / m_fHalfCycle) % 2 == 1;
}

void CEditBox::Draw() {
    const FRect parent = ParentScreenRect();
    if (m_pFont) {
        const float lineHeight = static_cast<float>(m_pFont->getLineHeight());
        // The order of the three flags matters: a change resets to the top, the caret then pulls
        // its line into view, and a scroll by the user comes last and overrides both.
        if (m_bChanged) {
            m_fTextOriginX = m_Rect.left;
            m_fTextOriginY = m_Rect.top;
            m_pScrollBar->SetPosition(0);
            m_bChanged = false;
        }
        if (m_bCaretMoved) {
            // The caret's line is brought into view as the last visible line.
            m_fTextOriginX = m_Rect.left;
            m_fTextOriginY = m_Rect.top;
            float x = 0.0f;
            float y = 0.0f;
            m_pFont->getCharPosition(m_iTextEntry, m_iCaret, &x, &y);
            // With the box from 100 to 200, 16 pixel lines and the caret at y 112, the line would
            // end at 228. The origin becomes 200 - 112 - 16 = 72 and the bar goes to 100 - 72 =
            // 28.
            if (m_fTextOriginY + y + lineHeight > m_Rect.bottom) {
                m_fTextOriginY = m_Rect.bottom - y - lineHeight;
            }
            m_pScrollBar->SetPosition(static_cast<int>(m_Rect.top - m_fTextOriginY));
            m_bCaretMoved = false;
        }
        if (m_bScrollMoved) {
            m_fTextOriginY = m_Rect.top - static_cast<float>(GetFirstShownLine()) * lineHeight;
            m_bScrollMoved = false;
        }
        FRect screen;
        GetScreenRect(screen);
        if (clipViewportToWindow(m_pDevice, screen.left, screen.top, screen.Width() - ScrollStrip(),
                                 screen.Height())) {
            m_pFont->drawText(parent.left + m_fTextOriginX, parent.top + m_fTextOriginY, m_fDepth,
                              m_iTextEntry, static_cast<DWORD>(m_iFontFlags));
            // Restored before the caret is drawn, so the text's clip does not cut off the half of
            // the glyph that lies left of the first character.
            restoreViewport(m_pDevice);
        }
        if (m_bFocused) {
            m_fCaretTimer += static_cast<float>(g_FrameTimer.GetFrameFactor()) * kCaretTimerStep;
            DrawCaret(parent);
        }
    }
    m_pScrollBar->Draw();
}

void CEditBox::DrawCaret(const FRect& parent) {
    if (!CaretShown()) {
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    m_pFont->getCharPosition(m_iTextEntry, m_iCaret, &x, &y);
    m_pFont->drawText(parent.left + m_fTextOriginX + x - m_fCaretHalfWidth, parent.top + m_fTextOriginY + y,
                      m_fDepth, m_iCaretEntry, static_cast<DWORD>(m_iFontFlags));
}
