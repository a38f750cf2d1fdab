#pragma once
// CTopBarModule (module id 7): the strip at the top of the screen of "ui\toppierdolnik.ui" with two
// module-slot buttons that stay disabled. The party panel is attached to it (kept only). The UI manager
// shows its root in game and centres it on wider screens.

#include "ui/UIModule.h"

class CButton;
class CPartyModule;

class CTopBarModule : public CUIModule {
public:
    static constexpr int kModuleId = 7;
    static constexpr const char* kSlotTooltip = "Module not activated";
    enum Slot { kRootSlot, kFirstSlot, kSecondSlot, kSlots };

    CTopBarModule() { m_iModuleId = kModuleId; }

    // The root and the two buttons by their types; both buttons disabled with their tooltip.
    void Bind(CinWnd* const* table) override;
    void OnPress(CinWnd*) override {}
    void OnClick(CinWnd*) override {}
    // The root shown or hidden at once.
    void Show(bool show) override;

    void SetPartyModule(CPartyModule* party) { m_pParty = party; }
    CPartyModule* GetPartyModule() const { return m_pParty; }
    CButton* GetSlotButton(int i) const { return i == 0 || i == 1 ? m_apSlots[i] : nullptr; }

private:
    CButton* m_apSlots[2] = {};
    CPartyModule* m_pParty = nullptr;
};
