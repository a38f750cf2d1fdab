#pragma once
// CCustomizeStartTextModule (module id 25): the creation text screen (6) of the creation container, a
// root built in code on the main menu's root; next selects the character choice. No control of the
// creation chain leads here.

#include "ui/UIModule.h"

class CCustomizeModule;

class CCustomizeStartTextModule : public CUIModule {
public:
    static constexpr int kModuleId = 25;

    CCustomizeStartTextModule(CCustomizeModule* container, CinWnd* menuRoot, float depth);

    // The root with a fade.
    void Show(bool show) override;
    // The menu's next button, handed on by the container.
    void OnClick(CinWnd* widget) override;

private:
    CCustomizeModule* m_pContainer = nullptr;
};
