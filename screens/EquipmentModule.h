#pragma once
// CEquipmentModule (module id 12, "ui\equipment.ui"): the main panel's Gear page. What the local player
// wears, as 28 item icons on the race's body outline (the root window, the portrait): one per body
// slot, six symbiont slots and six quick slots, each icon shaded by the thing's wear and showing its
// uses left. Clicking an icon shows the thing's statistics in the information window "StatsView";
// double-clicking asks to take the thing off. The game model's equip and unequip refresh it.

#include "ui/UIModuleBases.h"

#include <cstdint>
#include <memory>

class CFrame;
class CItemIcon;
class CItemInfoWnd;
class Thing;

class CEquipmentModule : public CEquipmentModuleBase {
public:
    static constexpr int kModuleId = 12;
    // The slots of its layout table ("ui\equipment.ui", component type 14).
    enum Slot {
        kRootSlot = 0,
        kSpareSlot = 1,
        kFirstPlaceholderSlot = 2, // to 29, one per icon
        kStatsFrameSlot = 30,
        kSlots = 31,
    };
    static constexpr int kIcons = 28;
    // The step that takes a thing off (action 39), its parameter the thing's id.
    static constexpr int32_t kTakeOffStep = 0x270;

    // Where an icon sits and what it shows, in list order.
    struct IconPlace {
        int placeholder; // the layout slot of its placeholder
        const char* name;
        const char* tooltip;
        int slot; // the body slot whose thing it shows
    };
    static const IconPlace kIconPlaces[kIcons];

    CEquipmentModule();
    // The information window has the root as its parent without being its child: it gets no parent
    // again, so that the UI manager may delete the windows in any order.
    ~CEquipmentModule() override;

    void Bind(CinWnd* const* table) override;
    // An icon becomes the selected one: its thing's statistics are shown.
    void OnPress(CinWnd* widget) override;
    void OnClick(CinWnd*) override {}
    // The page and the information window fade in or out; the selection is forgotten; showing updates.
    void Show(bool show) override;
    // The icon's thing is asked to come off.
    void OnItemActivate(CinWnd* icon) override;
    // The icons rebuilt from what the local player wears; an icon marked before is selected again.
    void Update() override;
    CinWnd* GetPortraitWindow() override { return m_pRootWnd; }

    // The 32 x 32 picture of an icon record, or null (a picture of another size is given back).
    IDirect3DTexture8* loadIconTexture32(int iconIndex) const;

    // By list order; null for a missing placeholder.
    CItemIcon* GetIcon(int i) const;
    // The icon that shows a body slot's thing; null for a slot without one.
    CItemIcon* IconOfSlot(int slot) const;
    CItemIcon* GetSelectedIcon() const { return m_pSelected; }
    CItemInfoWnd* GetStatsView() const { return m_pStatsView; }
    CinWnd* GetPlaceholder(int i) const;
    CinWnd* GetSelectionFrame() const { return m_pSelectionFrame.get(); }

private:
    void BindWindows(CinWnd* const* table);
    void CreateIcon(int i);
    void CreateSelectionFrame();
    void CreateStatsView(CFrame* frame);
    int IconIndex(const CinWnd* widget) const;
    // The body slot whose icon shows a worn thing (the local player's); -1 for none.
    static int SlotOfThing(const Thing& thing);
    void ShowThing(const Thing& thing);
    void SelectIcon(CItemIcon* icon);

    CinWnd* m_pSpare = nullptr;
    CinWnd* m_apPlaceholders[kIcons] = {};
    // Children of their placeholders.
    CItemIcon* m_apIcons[kIcons] = {};
    CItemIcon* m_pSelected = nullptr;
    CItemInfoWnd* m_pStatsView = nullptr;
    // Without a UI manager the module keeps the information window itself.
    std::unique_ptr<CItemInfoWnd> m_pOwnStatsView;
    // The frame drawn around the marked icon, "selicon.tga" with 4 pixels on every side.
    std::unique_ptr<CinWnd> m_pSelectionFrame;
    IDirect3DDevice8* m_pDevice = nullptr;
};
