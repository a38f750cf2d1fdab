#pragma once
// CStatsSwitchModule: the statistics page of the main panel (its "Statistics" tab). It has no layout:
// it makes two toggle buttons on the main panel's slide window, "Base" and "Protection", which choose
// between the base statistics page and the protection statistics page, and adopts both pages' roots
// so that they move with the sliding panel. One button is always the selected one; pressing it again
// keeps it pressed. Showing the switch fills both pages with the player's values.

#include "ui/UIModule.h"

class CTextButton;

class CStatsSwitchModule : public CUIModule {
public:
    static constexpr int kFadeDelay = 250;

    ~CStatsSwitchModule() override;

    // "BaseStats" (selected, pressed) and "ProtectionStats" as hidden toggle buttons on the slide window;
    // nothing without one.
    void CreateButtons(CinWnd* slideWindow);
    // The page is kept; its root leaves its parent's children and takes the slide window as its parent
    // (without joining its children: the UI manager draws it on its own), the page is hidden and its root
    // fades in 250 ms.
    void SetBaseModule(CUIModule* page);
    void SetProtectionModule(CUIModule* page);

    // Either button becomes the selected one and stays pressed; its page shows.
    void OnPress(CinWnd* widget) override;
    // Showing: both buttons and the selected button's page (the other page hidden), both pages updated;
    // hiding: the buttons and both pages.
    void Show(bool show) override;
    // The base page, then the protection page.
    void Update() override;

    CTextButton* GetBaseButton() const { return m_pBaseButton; }
    CTextButton* GetProtectionButton() const { return m_pProtectionButton; }
    CTextButton* GetSelectedButton() const { return m_pSelected; }
    CUIModule* GetBasePage() const { return m_pBasePage; }
    CUIModule* GetProtectionPage() const { return m_pProtectionPage; }

private:
    CTextButton* MakeButton(const char* name, float x, const char* caption, int state);
    // Adopts the page's root; the root it adopted.
    CinWnd* Adopt(CUIModule* page);
    // The buttons shown and the selected button's page, the other hidden.
    void ShowSelected();
    CUIModule* SelectedPage() const;
    CUIModule* OtherPage() const;

    CinWnd* m_pSlide = nullptr;
    CTextButton* m_pBaseButton = nullptr;
    CTextButton* m_pProtectionButton = nullptr;
    CTextButton* m_pSelected = nullptr;
    CUIModule* m_pBasePage = nullptr;
    CUIModule* m_pProtectionPage = nullptr;
    // The adopted roots, which forget the slide window when the switch goes.
    CinWnd* m_apAdopted[2] = {};
};
