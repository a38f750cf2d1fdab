#pragma once
// CMissionsModule: the missions page. It has no layout; it can hold one form view of mission entries
// (CMissionsWindow), which CreateView makes. Nothing in the game makes the view or shows the page yet;
// without the view the page does nothing.

#include "ui/UIModule.h"

class CMissionsWindow;

class CMissionsModule : public CUIModule {
public:
    static constexpr int kFadeDelay = 250;

    ~CMissionsModule() override;

    // The form view "MissionsFormView" on the parent (left 21, top 103, right 376, bottom 470), owned by
    // the UI manager's list, hidden; once only.
    virtual void CreateView(CinWnd* parent);
    // The form view fades in or out (the visible flag is not changed); nothing before CreateView.
    void Show(bool show) override;

    CMissionsWindow* GetView() const { return m_pView; }

private:
    CMissionsWindow* m_pView = nullptr;
    // The view is in the UI manager's list (made while one was up), not among its parent's children:
    // the page outlives it then. Otherwise the parent owns it and may delete it first.
    bool m_bListed = false;
};
