// CEditBox's word-completion hints: four lines above the chat input, filled from the chat system's
// completions of the word before the caret, fading in and out with the frame factor, one of them
// selected (Page Up, Page Down) and inserted with Insert.

#include "engine/FrameTimer.h"
#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/StaticText.h"
#include "ui/UIHooks.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr float kBackgroundDepth = 0.12f;
constexpr float kTextDepth = 0.11f;
constexpr float kTextInset = 3.0f;
// m_fHintFade runs from 0 to this value; PaintHints scales it by 0.1 to a level of 0 to 1.
constexpr float kFullFade = 10.0f;
// A plain alpha value that withAlpha shifts into place, not a finished colour.
constexpr D3DCOLOR kBackgroundAlpha = 0xF5;
// The longest text an inserted completion may leave.
constexpr size_t kMaxCompletedText = 255;

// Used for the characters before the caret. Digits, spaces and punctuation end the word.
bool isWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#';
}

// Used for the characters after the caret, where "#" is left out: it begins a new word and must
// survive an insertion.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

D3DCOLOR withAlpha(D3DCOLOR colour, float alpha) {
    // The alpha must lie in 0 to 255. Its fraction is dropped, so 122.5 becomes 122, while 256
    // would be shifted out entirely and leave 0.
    return (static_cast<D3DCOLOR>(alpha) << 24) | (colour & 0x00FFFFFF);
}

} // namespace

CinWnd* CEditBox::GetHintBackground(int i) const {
    return i >= 0 && i < kHints ? m_Hints[i].background : nullptr;
}

CStaticText* CEditBox::GetHintText(int i) const {
    return i >= 0 && i < kHints ? m_Hints[i].text : nullptr;
}

void CEditBox::DeleteHints() {
    for (HintPair& hint : m_Hints) {
        // The text is the background's child and goes with it.
        delete hint.background;
        hint = HintPair{};
    }
}

// Needs a font, which PlaceHints checks. An existing pair is moved and given the current font, so
// the call can be repeated after a change of font or display height.
void CEditBox::MakeHint(int i, float top) {
    HintPair& hint = m_Hints[i];
    if (hint.background) {
        hint.background->SetRect(m_fHintLeft, top, m_fHintWidth, m_fHintHeight, 2);
        hint.text->SetFont(m_pFont->getName(), m_pFont->getSize());
    } else {
        hint.background =
            new CinWnd("~HintBackground", m_fHintLeft, top, m_fHintWidth, m_fHintHeight, nullptr, nullptr);
        hint.background->SetDevice(m_pDevice);
        hint.background->SetDepth(kBackgroundDepth);
        hint.background->SetColor(withAlpha(g_dwPanelColor, kBackgroundAlpha));
        hint.text = new CStaticText("~HintText", kTextInset, 0.0f, m_fHintWidth, m_fHintHeight, m_pDevice,
                                    m_pFont->getName(), m_pFont->getSize(), 0, hint.background, nullptr);
        hint.text->SetDepth(kTextDepth);
        hint.background->AddChild(hint.text);
        // A new line stays hidden until StartHintFade finds a completion for it.
        hint.background->Show(false, false, kNow);
    }
    hint.text->SetText(":)", withAlpha(g_dwPanelTextColor, 255.0f));
}

void CEditBox::PlaceHints() {
    if (!m_pFont) {
        return;
    }
    // With 16 pixel lines and a display 768 high, hint 0 is at 600 - 64 + 0 + 168 = 704 and hint 3
    // at 752, ending at the bottom edge.
    m_fHintHeight = static_cast<float>(m_pFont->getLineHeight());
    for (int i = 0; i < kHints; ++i) {
        MakeHint(i, m_fHintBaseLine - 4.0f * m_fHintHeight + static_cast<float>(i) * m_fHintHeight +
                        (displayHeight() - kDesignHeight));
    }
}

// The word before the caret (letters and '#', at most 19) and its completions, at most four.
void CEditBox::CompleteWord() {
    // For "go #hel" with the caret at 7 the walk stops at the space: start is 3, and 5 bytes are
    // asked for, four characters and the terminator. Of a longer word only the last 19 characters
    // are looked up.
    int start = std::clamp(m_iCaret, 0, GetTextLength());
    const int caret = start;
    while (start > 0 && caret - start < kWordSize - 1 && isWordCharacter(m_szText[start - 1])) {
        --start;
    }
    copyBounded(m_szCurrentWord, m_szText + start, caret - start + 1);
    m_iHintCount = 0;
    if (m_szCurrentWord[0] && uiHooks().chatComplete) {
        const char(*results)[kWordSize] = nullptr;
        int count = 0;
        uiHooks().chatComplete(m_szCurrentWord, &results, &count);
        m_iHintCount = results ? std::clamp(count, 0, kHints) : 0;
        for (int i = 0; i < m_iHintCount; ++i) {
            // Copied at once, so selecting and inserting later does not depend on the hook's
            // array. Each candidate is held to 19 characters.
            copyBounded(m_aszCandidates[i], results[i], kWordSize);
        }
    }
    for (int i = 0; i < kHints; ++i) {
        if (m_Hints[i].text) {
            // Lines beyond the count lose their text, so no completion of an earlier word stays
            // behind.
            m_Hints[i].text->SetText(i < m_iHintCount ? m_aszCandidates[i] : nullptr, g_dwPanelTextColor);
        }
    }
    StartHintFade(m_iHintCount > 0);
    // Marks this input as handled; otherwise CollectVisible would ask again each time and never
    // reach the fade.
    m_bTextTyped = false;
    SelectHint(0);
}

void CEditBox::SelectHint(int index) {
    // The index is not checked here: 0 is passed even when there are no hints, and
    // InsertSelectedHint tests it against the count.
    m_iSelectedHint = index;
    m_bHintSelectionChanged = true;
    PaintHints();
}

// Fading in shows the lines that hold a completion; fading out hides them all at the end.
void CEditBox::StartHintFade(bool in) {
    // The fade level is left alone, so a fade reversed halfway goes on from where it stands
    // instead of jumping.
    m_bHintsFadingIn = in;
    m_bHintsFadingOut = !in;
    if (!in) {
        return;
    }
    for (int i = 0; i < kHints; ++i) {
        if (m_Hints[i].background) {
            m_Hints[i].background->Show(i < m_iHintCount, false, kNow);
        }
    }
}

void CEditBox::AdvanceHintFade() {
    const auto step = static_cast<float>(g_FrameTimer.GetFrameFactor());
    if (m_bHintsFadingIn) {
        // Held at the full value, at which the flag drops and the level rests until a fade out is
        // started.
        m_fHintFade = std::min(kFullFade, m_fHintFade + step);
        m_bHintsFadingIn = m_fHintFade < kFullFade;
        m_bHintsShown = true;
    } else if (m_bHintsFadingOut) {
        m_fHintFade = std::max(0.0f, m_fHintFade - step);
        // The windows are hidden only once the level reaches 0, so they remain visible while they
        // fade.
        if (m_fHintFade <= 0.0f) {
            m_bHintsFadingOut = false;
            m_bHintsShown = false;
            for (HintPair& hint : m_Hints) {
                if (hint.background) {
                    hint.background->Show(false, false, kNow);
                }
            }
        }
    }
    PaintHints();
}

void CEditBox::PaintHints() {
    // At a fade of 5 the level is 0.5: the background gets alpha 122 and the text 127.
    const float level = m_fHintFade * 0.1f;
    for (int i = 0; i < kHints; ++i) {
        const HintPair& hint = m_Hints[i];
        if (!hint.background) {
            continue;
        }
        const bool selected = i == m_iSelectedHint;
        hint.background->SetColor(withAlpha(selected ? g_dwPanelLineColor : g_dwPanelColor,
                                            level * static_cast<float>(kBackgroundAlpha)));
        hint.text->SetTextColor(
            withAlpha(selected ? g_dwPanelHighlightColor : g_dwPanelTextColor, level * 255.0f));
    }
}

// The selected completion replaces the word at the caret (the letters and '#' before it, the letters
// after it); refused when the text would pass 255 characters or the box's maximum.
void CEditBox::InsertSelectedHint() {
    if (!m_bShowHints || m_iHintCount <= 0 || m_iSelectedHint < 0 || m_iSelectedHint >= m_iHintCount) {
        return;
    }
    // In "say hello you" with the caret at 7, start walks back to 4 and end on to 9. Inserting
    // "help" gives "say help you" with the caret at 8. Unlike in CompleteWord the walk back has no
    // limit of 19, so a long word is replaced whole.
    const std::string text(m_szText);
    size_t start = static_cast<size_t>(std::clamp(m_iCaret, 0, static_cast<int>(text.size())));
    size_t end = start;
    while (start > 0 && isWordCharacter(text[start - 1])) {
        --start;
    }
    while (end < text.size() && isLetter(text[end])) {
        ++end;
    }
    const std::string hint(m_aszCandidates[m_iSelectedHint]);
    const std::string result = text.substr(0, start) + hint + text.substr(end);
    if (result.size() > kMaxCompletedText || result.size() > static_cast<size_t>(m_iMaxLength)) {
        // A refusal comes before any change, so text, caret and hints stay as they were.
        return;
    }
    // The zeros written here supply the terminator, since the copy brings none.
    EmptyText();
    std::memcpy(m_szText, result.data(), result.size());
    m_iCaret = static_cast<int>(start + hint.size());
    Relayout();
    for (HintPair& pair : m_Hints) {
        if (pair.text) {
            pair.text->SetText(nullptr, g_dwPanelTextColor);
        }
    }
    // With the count at 0 a second insertion does nothing until CompleteWord finds new
    // completions. The emptied lines then fade out.
    m_iHintCount = 0;
    SelectHint(0);
    StartHintFade(false);
}
