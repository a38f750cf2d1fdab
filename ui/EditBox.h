#pragma once
// CEditBox (window type 9): the text field of the interface: the chat input line, the log-in and
// password fields and, read only, every multi-line text display. It keeps a text of up to 4095
// characters, lays it out with a font of the font cache wrapped at the box width, draws it clipped to
// the box with a vertical scroll bar, shows a blinking caret while it has the keyboard focus, edits
// the text with the keyboard and can show up to four word-completion hints from the chat system.
// Enter in a sender box hands the line to the chat system; in a log-in field it presses the log-in
// button; Tab moves to the next field. A password box lays out, logs and remembers only '*'s, and
// wipes its text when the text is emptied or the box goes.

#include "engine/D3DFont2.h"
#include "ui/InWnd.h"
#include "ui/ScrollBar.h"

#include <memory>

class CStaticText;

class CEditBox : public CinWnd {
public:
    static constexpr int kTextSize = 4096;
    // The longest text: one byte of the field stays for the terminator.
    static constexpr int kMaxLength = kTextSize - 1;
    static constexpr int kHints = 4;
    static constexpr int kWordSize = 20;
    // Font flags: the default, and the layout's antialiasing.
    static constexpr int kDefaultFontFlags = 8;
    static constexpr int kAntialiasFontFlag = 4;

    // The int is the layout reader's value, stored and not used.
    CEditBox(const char* name, float x, float y, float width, float height, CinWnd* parent, int value,
             CUIModule* owner);
    ~CEditBox() override;

    // Empty text, no hints, font flags 8, half cycle 1, the maximum length, a new scroll bar.
    void Reset() override;
    void Draw() override;
    void SetDevice(IDirect3DDevice8* device) override;
    void Show(bool show, bool fade, DWORD time) override;
    void SetFadeDelay(int milliseconds) override;
    void SetDepth(float depth) override;
    // Also recolours the text and caret entries with the panel text colour.
    void SetColor(D3DCOLOR color) override;
    // The scroll bar gets the move; never taken.
    bool OnMouseMove(const FPoint& point) override;
    // The scroll bar first (its thumb, then its track, which turns a page); an editable box activates on
    // a press inside it. A press elsewhere keeps the focus inside the chat window and drops it anywhere
    // else (the bound keys' pressed bits read).
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;
    bool OnRButtonDown(const FPoint& point) override;
    bool OnRButtonUp(const FPoint& point) override;
    // The box, the scroll bar's quad; while focused and typed, the completions; the hints.
    void CollectVisible(WindowList* list) override;
    // WM_CHAR inserts; WM_KEYDOWN moves the caret, deletes, sends, completes.
    void OnKeyMessage(UINT message, int wParam, int lParam) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    // Takes and gives up the keyboard focus through the UI manager.
    void Activate() override;
    void Deactivate() override;

    // The text (cut to the maximum length and, with the line limit, to its lines); true when the line
    // limit cut it. Null or empty empties the box. The caret goes to the end of an editable box's text and
    // to the start of a read-only one's, which then shows its first lines.
    virtual bool SetText(const char* text);
    // At most length - 1 characters and the terminator.
    virtual void GetText(char* buffer, int length) const;
    virtual void SetFont(const char* name, int size);
    virtual void GetFont(char* name, int* size, int length) const;
    virtual void SetCursorCycleTime(float seconds) { m_fHalfCycle = seconds * 0.5f; }
    virtual float GetCursorCycleTime() const { return m_fHalfCycle * 2.0f; }

    void setShowHints(bool show) { m_bShowHints = show; }
    bool GetShowHints() const { return m_bShowHints; }
    void SetPassword(bool password) { m_bPassword = password; }
    bool IsPassword() const { return m_bPassword; }
    // Clamped to 0..4095.
    void SetMaxLength(int length);
    int GetMaxLength() const { return m_iMaxLength; }
    void SetNextEditBox(CEditBox* next) { m_pNextEditBox = next; }
    // A box made editable takes its caret to the end of its text, where typing goes on.
    void SetEditable(bool editable);
    bool IsEditable() const { return m_bEditable; }
    void SetDigitsOnly(bool digits) { m_bDigitsOnly = digits; }
    void SetLineLimit(bool on, int lines);
    void SetKeepCase(bool keep) { m_bKeepCase = keep; }
    void SetSender(bool sender) { m_bSender = sender; }
    bool IsSender() const { return m_bSender; }
    void SetFontFlags(int flags) { m_iFontFlags = flags; }
    int GetFontFlags() const { return m_iFontFlags; }
    void MarkChanged() { m_bChanged = true; }
    // Space kept free between the text and the scroll bar's strip (0, the default: the text wraps up
    // to the strip); the text is laid out again.
    void SetBarGap(float gap);
    float GetBarGap() const { return m_fBarGap; }
    // For a box placed anew with SetRect: the scroll bar along its right edge at its height, and the
    // text laid out again at its width.
    void FitToRect();
    // The scroll bar's position moved by n.
    void ScrollUp(int n);
    void ScrollDown(int n);
    // The first line shown for the scroll bar's position: the nearest whole line, so that a scrolled
    // text begins with a whole line; the thumb at the bar's end shows the last line whole.
    int GetFirstShownLine() const;
    int GetLineCount() const { return m_iLineCount; }

    const char* Text() const { return m_szText; }
    int GetTextLength() const;
    int GetCaret() const { return m_iCaret; }
    bool IsFocused() const { return m_bFocused; }
    int GetTextEntry() const { return m_iTextEntry; }
    CD3DFont2* GetFontObject() const { return m_pFont; }
    CScrollBar* GetScrollBar() const { return m_pScrollBar.get(); }
    // Where the text entry is drawn, relative to the parent.
    FPoint GetTextOrigin() const { return FPoint{m_fTextOriginX, m_fTextOriginY}; }
    // The caret glyph is drawn in this frame's blink phase.
    bool CaretShown() const;
    // Hints: the i-th background (its text is its child), the count and selection, the fade (0..10).
    CinWnd* GetHintBackground(int i) const;
    CStaticText* GetHintText(int i) const;
    int GetHintCount() const { return m_iHintCount; }
    int GetSelectedHint() const { return m_iSelectedHint; }
    float GetHintFade() const { return m_fHintFade; }
    // The hint lines for the current display height: hint i at top 600 - 4 x height + i x height +
    // (display height - 600), left 278, 134 wide, one line high.
    void PlaceHints();

private:
    struct HintPair {
        CinWnd* background = nullptr;
        CStaticText* text = nullptr;
    };

    // The wrap width: the box width less the scroll strip (10, or 15 when the text is higher than
    // the box) and the gap before it.
    float WrapWidth(const char* text) const;
    float ScrollStrip() const;
    // The font's line height in pixels, 0 without a font.
    int LineHeight() const;
    // The first line of the last page: from it on the text's last line is shown whole.
    int LastFirstLine() const;
    // A press on the scroll bar's track above or below its thumb: the text turns a page up or down, as
    // many lines as the box shows whole. False for a press elsewhere or a bar not needed.
    bool PageInTrack(const FPoint& point);
    // The text entry made again from the text ('*' for a password) at the wrap width; line count and
    // scroll range follow. The text must be laid out again at the next draw.
    void Relayout();
    void ReleaseEntries();
    void EmptyText();
    // Cuts the text after the line limit's number of lines; true when it cut.
    bool CutToLineLimit();
    void InsertCharacter(int character);
    void RemoveBeforeCaret();
    void MoveCaret(int caret);
    void OnKeyDown(int key);
    void OnReturn();
    void SendLine();
    // The text goes: emptied, and what was typed taken again.
    void ClearSentText();
    // The pressed-since bits of every key bound in the Movement, Interface and Camera groups.
    static void DrainBoundKeys();
    // Hints.
    void MakeHint(int i, float top);
    void CompleteWord();
    void SelectHint(int index);
    void StartHintFade(bool in);
    void AdvanceHintFade();
    void PaintHints();
    void InsertSelectedHint();
    void DeleteHints();
    void DrawCaret(const FRect& parent);

    bool m_bKeepCase = false;
    int32_t m_iFontFlags = kDefaultFontFlags;
    bool m_bSender = false;
    char m_szText[kTextSize] = {};
    std::unique_ptr<CScrollBar> m_pScrollBar;
    float m_fBarGap = 0.0f;
    bool m_bScrollMoved = false;
    bool m_bDigitsOnly = false;
    int32_t m_iLineLimit = 10;
    bool m_bLineLimitOn = false;
    bool m_bChanged = false;
    bool m_bEditable = true;
    CEditBox* m_pNextEditBox = nullptr;
    CD3DFont2* m_pFont = nullptr;
    int32_t m_iTextEntry = -1;
    int32_t m_iCaretEntry = -1;
    int32_t m_iLineCount = 0;
    float m_fHalfCycle = 1.0f;
    float m_fCaretTimer = 0.0f;
    float m_fCaretHalfWidth = 0.0f;
    float m_fTextOriginX = 0.0f;
    float m_fTextOriginY = 0.0f;
    bool m_bFocused = false;
    bool m_bCaretMoved = false;
    int32_t m_iCaret = 0;
    bool m_bShowHints = false;
    bool m_bPassword = false;
    int32_t m_iMaxLength = kMaxLength;
    HintPair m_Hints[kHints];
    float m_fHintLeft = 278.0f;
    float m_fHintBaseLine = 600.0f;
    float m_fHintWidth = 134.0f;
    float m_fHintHeight = 0.0f;
    int32_t m_iSelectedHint = 0;
    bool m_bHintsShown = false;
    bool m_bHintsFadingIn = false;
    bool m_bHintsFadingOut = false;
    bool m_bTextTyped = false;
    bool m_bHintSelectionChanged = false;
    char m_szCurrentWord[kWordSize] = {};
    char m_aszCandidates[kHints][kWordSize] = {};
    int32_t m_iHintCount = 0;
    float m_fHintFade = 0.0f;
    int32_t m_iValue = 0;
};

// The last line a sender box sent, which "!" sends again.
const char* lastLineSent();
