#pragma once
// CMedicModule (module id 2): the medic panel of "ui\medic.ui", a swinging panel with six buttons. The
// start-up reads it and lets it go again at once, so it is never shown; its layout must still load.

#include "ui/UIModule.h"

class CArcSlideWindow;
class CButton;

class CMedicModule : public CUIModule {
public:
    static constexpr int kModuleId = 2;
    static constexpr int kButtons = 6;
    enum Slot { kRootSlot, kFirstButtonSlot, kSlots = kFirstButtonSlot + kButtons };

    CMedicModule() { m_iModuleId = kModuleId; }
    // The root with its buttons (taken out of the UI manager's list, the module holds it alone).
    ~CMedicModule() override;

    // The windows by their types; the root hidden at once.
    void Bind(CinWnd* const* table) override;
    void OnPress(CinWnd*) override {}
    void OnClick(CinWnd*) override {}
    // Whatever is asked, the root is hidden at once.
    void Show(bool show) override;

    CButton* GetButton(int i) const { return i >= 0 && i < kButtons ? m_apButtons[i] : nullptr; }

private:
    CArcSlideWindow* m_pRoot = nullptr;
    CButton* m_apButtons[kButtons] = {};
};
