#pragma once
// CMessageBox (window type 19, made in code only): the box of the menus: a titled frame, a read-only text
// and one or two text buttons. A click on the first button tells the owner module OnMessageOk, on the
// second OnMessageCancel, and the box fades out. The box draws its parts itself, as one window at its
// own depth, and hands the mouse to its buttons. The text keeps a few pixels clear of its scroll bar.

#include "ui/UIModuleBases.h"

class CEditBox;
class CFrame;
class CTextButton;

class CMessageBox : public CMessageBoxBase {
public:
    // Button modes: two buttons; the first button alone, centred; the first alone where SetBounds put it.
    static constexpr int kTwoButtons = 0;
    static constexpr int kOneButtonCentred = 1;
    static constexpr int kOneButtonPlaced = 2;
    // The text box keeps at most this many characters.
    static constexpr int kMaxText = 128;

    CMessageBox(const char* name, float x, float y, float width, float height, IDirect3DDevice8* device,
                CinWnd* parent, CUIModule* owner);

    // The quad in the mode's colour, then the frame, the text and the mode's buttons.
    void Draw() override;
    // The frame and the text a thousandth nearer, the buttons three thousandths.
    void SetDepth(float depth) override;
    // The buttons get the move too; never taken.
    bool OnMouseMove(const FPoint& point) override;
    // A press the box takes goes to the first button, else (with two buttons) to the second.
    bool OnLButtonDown(const FPoint& point) override;
    // A button pressed and released over itself answers the owner and the box fades out; always taken.
    bool OnLButtonUp(const FPoint& point) override;
    // Only the box joins the list; its parts make their quads, the buttons placed by the mode.
    void CollectVisible(WindowList* list) override;

    void SetTextAndButtons(const char* text, int mode) override;
    int GetButtonMode() const override { return m_iButtonMode; }
    void SetFirstButtonCaption(const char* caption) override;
    void SetSecondButtonCaption(const char* caption);
    // The box at (x, y) of that size; the frame fills it, the first button and the text sit for mode 2
    // (the text box left of the button and inside the box, its scroll bar along its new right edge, the
    // text laid out at its new width).
    void SetBounds(float x, float width, float y, float height);
    // The menus' Yes/No question "UIMessageBox": 300 x 110, centred on a parent of that size, at depth
    // 0.05, fading after 250 ms, hidden, without a parent yet.
    static CMessageBox* MakeQuestion(const FRect& parent, IDirect3DDevice8* device, CUIModule* owner);

    CFrame* GetFrame() const { return m_pFrame; }
    CEditBox* GetTextBox() const { return m_pTextBox; }
    CTextButton* GetFirstButton() const { return m_pFirstButton; }
    CTextButton* GetSecondButton() const { return m_pSecondButton; }

private:
    void PlaceButtons();
    void ClearPresses();
    // Shown or fading in (not hidden, not fading out): only then does the box take a click.
    bool TakesClicks() const;

    // The press of the click under way began in the box.
    bool m_bPressInBox = false;
    bool m_bFirstPressed = false;
    bool m_bFirstReleased = false;
    bool m_bSecondPressed = false;
    bool m_bSecondReleased = false;
    int32_t m_iButtonMode = kTwoButtons;
    // Children of the box, deleted with it.
    CFrame* m_pFrame = nullptr;
    CEditBox* m_pTextBox = nullptr;
    CTextButton* m_pFirstButton = nullptr;
    CTextButton* m_pSecondButton = nullptr;
};
