#pragma once
// CViewCharacterModule (module id 23): the character view of the creation container (screen -1), built
// in code on the main menu's root: the name, the statistics and the description in three frames, filled
// with fixed sample texts; back selects the character choice. No control of the creation chain leads
// here.

#include "ui/UIModule.h"

class CCustomizeModule;

class CViewCharacterModule : public CUIModule {
public:
    static constexpr int kModuleId = 23;

    CViewCharacterModule(CCustomizeModule* container, CinWnd* menuRoot, float depth);

    // The root with a fade.
    void Show(bool show) override;
    // The menu's back button, handed on by the container.
    void OnClick(CinWnd* widget) override;

private:
    CCustomizeModule* m_pContainer = nullptr;
};
