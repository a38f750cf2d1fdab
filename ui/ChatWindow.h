#pragma once
// CChatWindow (window type 8): the message window at the bottom of the game screen. Nine border pieces
// frame a text area with a scroll bar (CTextBoxScrollBar) over a half-transparent background; the
// player resizes it by dragging the right corner piece. There is one chat window: it publishes itself
// as g_pChatWindow, and every part of the game shows its texts through AddText on that pointer.

#include "ui/TextBoxScrollBar.h"

class CChatWindow : public CinWnd {
public:
    // The pieces by index, in the order in which a layout supplies them.
    enum Component {
        kLeftCorner,
        kLeftSizable,
        kLeftStill,
        kTopLeftSize,
        kTopStill,
        kTopRight,
        kRightCorner,
        kRightSizable,
        kRightStill,
        kTextArea,
        kBackground,
        kComponentCount
    };
    static constexpr D3DCOLOR kBackgroundColor = 0x80000000;
    static constexpr D3DCOLOR kHighlightColor = 0xFFFF0000;

    // The layout reader's constructor; the int is not used.
    CChatWindow(const char* name, float x, float y, float width, float height, CinWnd* parent, int unused,
                CUIModule* owner);
    // The code's constructor: a bottom text margin of 18, and the top edge moved to bottom - 198.
    CChatWindow(const char* name, float x, float y, float width, float height, CinWnd* parent,
                CUIModule* owner);
    ~CChatWindow() override;

    // Makes all pieces, type 8, no drags, then the layout.
    void Reset() override;
    // The nine border pieces, last index first; the text area and the background come through the draw
    // list.
    void Draw() override;
    void SetDevice(IDirect3DDevice8* device) override;
    // Layout children are not kept (the chat screen adds the text area itself through CinWnd).
    void AddChild(CinWnd* child) override;
    void SetRect(float a, float b, float c, float d, int mode) override;
    // The window's own rectangle or any border piece.
    bool HitTest(const FPoint& point) const override;
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;
    bool OnRButtonDown(const FPoint& point) override;
    bool OnRButtonUp(const FPoint& point) override;
    // Only while visible: the window and its children, the pieces' quads, the background into the list.
    void CollectVisible(WindowList* list) override;

    // The piece at the index drawn in red; the one before gets its colour back.
    virtual void HighlightComponent(int index);
    virtual CinWnd* GetHighlightedComponent() const { return m_pHighlighted; }
    // -1 when none or the text area.
    virtual int GetHighlightedIndex() const;
    // Makes the pieces from the index up to the last with their default rectangles; a piece already
    // at an index is deleted first.
    virtual void CreateComponents(int first);
    // The first `count` pieces came from a layout; every piece then gets white, no action id, and the
    // background its half-transparent black.
    virtual void AdoptComponents(int count);
    // The right corner piece's collision picture under a point; without a picture the hit is false.
    virtual int GetCornerPixel(float x, float y) const;
    virtual bool HitCorner(float x, float y) const;
    // Shows or hides the window and every piece at once, when the visibility changes.
    virtual void ShowAll(bool show);

    // Puts a layout's window at the index, deleting the piece there. The text area must be a text box
    // with scroll bar: any other window there is deleted and the default text area made instead.
    void SetComponent(int index, CinWnd* window);
    CinWnd* GetComponent(int index) const;
    CTextBoxScrollBar* GetTextArea() const { return m_pTextArea; }

    void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
    void GetSizeLimits(int* minWidth, int* minHeight, int* maxWidth, int* maxHeight) const;
    bool IsResizing() const { return m_bResizing; }
    float GetLaidOutWidth() const { return m_fLaidOutWidth; }
    float GetLaidOutHeight() const { return m_fLaidOutHeight; }
    // Keeps the top at most -17 and the bottom at most 17, the size inside its limits, and places the
    // pieces for the size.
    void Layout();
    // Left 0, top -38, bottom 18, then the layout.
    void ResetSize();
    // The space between the text area and the window's bottom edge (12 from a layout, 18 from the code's
    // constructor); the next layout places the text area by it.
    void SetBottomMargin(float margin) { m_fMarginBottom = margin; }
    float GetBottomMargin() const { return m_fMarginBottom; }
    // The one way to show a game text: to the text area (0 without one).
    int AddText(const char* text, int style, int id);

private:
    void Construct(float bottomMargin);
    CinWnd* CreateDefaultComponent(int index);
    void DeleteComponent(int index);
    CinWnd* Piece(int index) const { return m_pComponents[index]; }

    bool m_bResizing = false;
    // Where the press took the corner: its distance left of the right edge and below the top edge.
    float m_fGrabLeftOfRight = 0.0f;
    float m_fGrabBelowTop = 0.0f;
    bool m_bDragFlags[2] = {};
    float m_fMinWidth = 293.0f;
    float m_fMinHeight = 50.0f;
    float m_fMaxWidth = 510.0f;
    float m_fMaxHeight = 550.0f;
    float m_fLaidOutWidth = 0.0f;
    float m_fLaidOutHeight = 0.0f;
    float m_fMarginLeft = 10.0f;
    float m_fMarginTop = 0.0f;
    float m_fMarginBottom = 12.0f;
    float m_fMarginRight = 10.0f;
    CTextBoxScrollBar* m_pTextArea = nullptr;
    CinWnd* m_pComponents[kComponentCount] = {};
    CinWnd* m_pHighlighted = nullptr;
};

// The one chat window, null until the chat screen's layout creates it and after it is deleted.
extern CChatWindow* g_pChatWindow;
