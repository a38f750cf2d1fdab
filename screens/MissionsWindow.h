#pragma once
// CMissionsWindow: a scrolling form view of mission entries: a frame titled "MissionsWindow", a vertical
// scroll bar on its right edge and a column of entries, each a text with two buttons below it. An
// entry's windows exist only while the entry is in view: the view builds them when it scrolls into
// view and deletes them when it leaves. The view holds five test entries of random characters until
// missions come from the game; what an entry's buttons do is not settled (the view reports nothing of
// them).

#include "ui/InWnd.h"

#include <memory>
#include <string>
#include <vector>

class CEditBox;
class CFrame;
class CMissionsWindow;
class CScrollBar;
class CTextButton;

// One entry of the form view (not a window): its text, its place in the column and, while it is in
// view, its text box "MissionText" and its buttons "MissionButton_1" and "MissionButton_2".
class CMissionEntry {
public:
    // Extra height of an entry below its text: the buttons' row and a gap.
    static constexpr int kButtonsHeight = 30;

    CMissionEntry(const char* text, int textHeight, int top, CMissionsWindow* view, CUIModule* owner);
    ~CMissionEntry();
    CMissionEntry(const CMissionEntry&) = delete;
    CMissionEntry& operator=(const CMissionEntry&) = delete;

    // For the scroll position and the view height: in view, built when needed and drawn moved up by the
    // position; out of view, its windows deleted.
    void Place(int position, int viewHeight);
    bool IsInView(int position, int viewHeight) const;

    const std::string& GetText() const { return m_Text; }
    int GetTextHeight() const { return m_iTextHeight; }
    int GetHeight() const { return m_iHeight; }
    int GetTop() const { return m_iTop; }
    bool IsBuilt() const { return m_bBuilt; }
    CEditBox* GetTextBox() const { return m_pTextBox.get(); }
    CTextButton* GetFirstButton() const { return m_pFirstButton.get(); }
    CTextButton* GetSecondButton() const { return m_pSecondButton.get(); }

private:
    void Build();
    void Delete();
    void Draw(CinWnd* window, float left, float top, float shift);

    std::string m_Text;
    int m_iTextHeight;
    int m_iHeight;
    int m_iTop;
    CMissionsWindow* m_pView;
    CUIModule* m_pOwner;
    bool m_bBuilt = false;
    std::unique_ptr<CEditBox> m_pTextBox;
    std::unique_ptr<CTextButton> m_pFirstButton;
    std::unique_ptr<CTextButton> m_pSecondButton;
};

class CMissionsWindow : public CinWnd {
public:
    static constexpr int kTestEntries = 5;

    // The scroll bar (owned by the module) along the right edge, the frame over the whole view, then the
    // five test entries, each of rand() % 50 characters from '0' on (rand() % 29 + 48).
    CMissionsWindow(const char* name, const FRect& rect, IDirect3DDevice8* device, CinWnd* parent,
                    CUIModule* owner);
    ~CMissionsWindow() override;

    // The entry goes below the last one, its height the text's height laid out in the view's width
    // less 10, plus 30; the scroll range grows to the column's end.
    void AddEntry(const char* text);

    // The view's quad, the scroll bar and the frame; then every entry placed for the scroll position.
    void Draw() override;
    // Only the view joins the draw list; its parts build their quads and are drawn by the view.
    void CollectVisible(WindowList* list) override;
    // The scroll bar takes the mouse.
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;

    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
    CMissionEntry* GetEntry(int i) const;
    CScrollBar* GetScrollBar() const { return m_pScrollBar; }
    CFrame* GetFrame() const { return m_pFrame; }

private:
    // The laid-out height of the text in the view's width less 10 ("Arial" -9), 0 without fonts.
    int MeasureText(const char* text) const;

    CScrollBar* m_pScrollBar = nullptr;
    CFrame* m_pFrame = nullptr;
    std::vector<std::unique_ptr<CMissionEntry>> m_Entries;
};
