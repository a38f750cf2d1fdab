#pragma once
// CPartyModule (module id 24): the party panel of "ui\party.ui", a sliding row of party member slots
// (portrait, bar, background) built from the layout's template windows, between a right and a left
// column with their icons, a frame and a text line. Start-up builds it with one slot and leaves it
// hidden; no game code fills or shows it (the main panel's party page shows the party).
//
// The module owns what leaves the window tree: the middle template (taken off the panel to be copied),
// the item icons (an icon is never in its parent's child list) and their selection frames.

#include "ui/UIModule.h"

#include <cstddef>
#include <vector>

class CFrame;
class CItemIcon;
class CProgressBar;
class CSlideWindow;
class CStaticText;

class CPartyModule : public CUIModule {
public:
    static constexpr int kModuleId = 24;
    static constexpr const char* kTitle = "Tescik";
    static constexpr const char* kText = "Tescik tekstu.";
    enum Slot {
        kRootSlot,
        kRightColumnSlot,
        kTemplateSlot,
        kLeftColumnSlot,
        kRightBarSlot,
        kMiddleBarSlot,
        kLeftBarSlot,
        kRightIconSlot,
        kMiddleIconSlot,
        kLeftIconSlot,
        kRightColourSlot,
        kMiddleColourSlot,
        kLeftColourSlot,
        kFrameSlot,
        kTextSlot,
        kSpareTextSlot1,
        kSpareTextSlot2,
        kSlots
    };
    // The three columns' parts in the order right, middle (the template), left.
    enum Column { kRight, kMiddle, kLeft, kColumns };
    // One party member's slot in the row; its windows are children of the root, the portrait and its
    // selection frame the module's.
    struct MemberSlot {
        CinWnd* window = nullptr;
        CProgressBar* bar = nullptr;
        CinWnd* barBackground = nullptr;
        CItemIcon* portrait = nullptr;
        CinWnd* selection = nullptr;
        CinWnd* background = nullptr;
    };

    CPartyModule();
    ~CPartyModule() override;

    // Builds the row from the templates with one member slot; the panel hidden, no icon marked.
    void Bind(CinWnd* const* table) override;
    // The flag, and the panel slides.
    void Show(bool show) override;
    // An item icon pressed: it becomes the marked one, or (pressed again) none is.
    void OnPress(CinWnd* window) override;
    void Update() override {}

    // One more member slot, the row laid out again.
    void AddMemberSlot();
    int GetMemberCount() const { return static_cast<int>(m_Members.size()); }
    const MemberSlot& GetMember(int i) const { return m_Members[static_cast<std::size_t>(i)]; }
    float GetSpacing() const { return m_fSpacing; }
    float GetAnchor() const { return m_fAnchor; }
    CItemIcon* GetIcon(Column column) const { return m_apIcons[column]; }
    CItemIcon* GetMarkedIcon() const { return m_pMarked; }
    CinWnd* GetColumn(Column column) const { return m_apColumns[column]; }
    CFrame* GetFrame() const { return m_pFrame; }
    CStaticText* GetTextLine() const { return m_pText; }
    CinWnd* GetSelection(int i) const { return i == 0 || i == 1 ? m_apSelections[i] : nullptr; }

private:
    void TakeWindows(CinWnd* const* table);
    void AddBarBackgrounds();
    void ReplaceIconPlaceholders(CinWnd* const* placeholders);
    void PlaceTextsAndLeftColumn(CinWnd* const* table);
    void LayOutRow();
    // The frame and the text line for the member count.
    void LayOutFrame();
    CinWnd* MakeSelection();

    CinWnd* m_apSelections[2] = {};
    CSlideWindow* m_pRoot = nullptr;
    CinWnd* m_apColumns[kColumns] = {};
    CProgressBar* m_apBars[kColumns] = {};
    CinWnd* m_apColours[kColumns] = {};
    CItemIcon* m_apIcons[kColumns] = {};
    CFrame* m_pFrame = nullptr;
    CStaticText* m_pText = nullptr;
    std::vector<MemberSlot> m_Members;
    float m_fSpacing = 0.0f;
    float m_fAnchor = 0.0f;
    CItemIcon* m_pMarked = nullptr;
};
