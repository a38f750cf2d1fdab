#pragma once
// CArenaModule (module id 13): the arena panel of "ui\arena.ui", a page the main panel adopts: a
// two-level menu of text buttons. A first-level button opens the second level; the back button returns
// to the first. What the second level's buttons lead to is not settled: they do nothing yet.

#include "platform/d3d8/d3d8.h"
#include "ui/UIModule.h"

class CFrame;
class CTextButton;

class CArenaModule : public CUIModule {
public:
    static constexpr int kModuleId = 13;
    // The layout's translation table (component type 13).
    enum Slot {
        kRootSlot,
        kFirstLevelSlot,                        // three buttons
        kSecondLevelSlot = kFirstLevelSlot + 3, // three buttons
        kSpareSlot = kSecondLevelSlot + 3,      // bound and not used
        kFrameSlot,
        kBackSlot,
        kSlots
    };
    static constexpr int kLevelButtons = 3;
    static constexpr D3DCOLOR kRootColor = 0xFF7CA070;
    static constexpr D3DCOLOR kFrameColor = 0xFF324129;

    CArenaModule();

    // The windows by type; the root and the frame coloured; the second level and the root hidden; the
    // first level chosen.
    void Bind(CinWnd* const* table) override;
    void OnPress(CinWnd*) override {}
    // A first-level button opens the second level; the back button goes back to the first.
    void OnClick(CinWnd* widget) override;
    // Stores the flag; the root shown or hidden at once, showing only the chosen level's buttons.
    void Show(bool show) override;

    // 0 the first level, 1 the second.
    int GetLevel() const { return m_iMode; }
    CTextButton* GetFirstLevelButton(int i) const;
    CTextButton* GetSecondLevelButton(int i) const;
    CTextButton* GetBackButton() const { return m_pBack; }
    CFrame* GetFrame() const { return m_pFrame; }

private:
    void ShowLevel(int level);

    int m_iMode = 0;
    CTextButton* m_apFirst[kLevelButtons] = {};
    CTextButton* m_apSecond[kLevelButtons] = {};
    CTextButton* m_pSpare = nullptr;
    CFrame* m_pFrame = nullptr;
    CTextButton* m_pBack = nullptr;
};
