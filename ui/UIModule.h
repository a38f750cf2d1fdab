#pragma once
// CUIModule: the base of every screen controller. A module owns one screen's layout, keeps pointers
// to that screen's widgets (taken in Bind), reacts to their events and fills them from the game
// state. Every operation's base behaviour does nothing.

class CinWnd;

class CUIModule {
public:
    CUIModule() = default;
    CUIModule(const CUIModule&) = delete;
    CUIModule& operator=(const CUIModule&) = delete;
    virtual ~CUIModule() = default;

    // Takes the module's windows out of the layout's translation table (one entry per component
    // slot, each may be null). A module keeps an entry only when it has the window type it expects.
    virtual void Bind(CinWnd* const* table);
    // A widget of the module was pressed.
    virtual void OnPress(CinWnd* widget);
    // A button of the module was released over itself after a press on it.
    virtual void OnClick(CinWnd* widget);
    virtual void Show(bool show);
    // A slider is being moved, or the pointer rests on an icon of a list view; the answer becomes
    // the widget's answer.
    virtual bool OnValueChanged(CinWnd* widget);
    // Flips the module's visible flag and shows or hides the screen accordingly.
    virtual void ToggleShow();
    virtual void OnItemSelect(CinWnd* icon, CinWnd* listView);
    virtual void OnItemHit(CinWnd* icon);
    virtual void OnItemActivate(CinWnd* icon);
    virtual void OnItemDeselect(CinWnd* listView);
    // Fills the screen from the game state; also sent when a slider's drag ends.
    virtual void Update();
    virtual void OnMessageOk(CinWnd* messageBox);
    virtual void OnMessageCancel(CinWnd* messageBox);
    virtual void OnTextChanged(CinWnd* editBox);

    int GetModuleId() const { return m_iModuleId; }
    bool IsVisible() const { return m_bVisible; }
    // Only the visible flag, nothing shown or hidden.
    void SetVisibleFlag(bool visible) { m_bVisible = visible; }
    CinWnd* GetRootWindow() const { return m_pRootWnd; }

protected:
    int m_iModuleId = -1;
    bool m_bVisible = true;
    CinWnd* m_pRootWnd = nullptr;
};
