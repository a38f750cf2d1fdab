#pragma once
// The inventory's and the trade page's tests on the screen fixture: the modules the game rows loaded,
// things of presets made by a test (or of the demo's presets) carried by the local player or lying in its
// own holder, the icons of a list in page and cell order, and the inventory slid onto the screen.

#include "tests/screens/ListIcons.h"
#include "tests/screens/ScreenFixture.h"

#include "engine/MemFile.h"
#include "logic/ItemHolder.h"
#include "logic/Model.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "net/PlayerLogic.h"
#include "screens/ComputerModule.h"
#include "screens/InventoryModule.h"
#include "screens/MainPanelModule.h"
#include "tools/gamedata/PresetFileWriter.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/SlideWindow.h"

#include <deque>
#include <string>
#include <vector>

// The thing ids the list shows, in order.
inline std::vector<int32_t> listIds(const CListView* list) {
    std::vector<int32_t> ids;
    for (const CItemIcon* icon : listIcons(list)) {
        ids.push_back(static_cast<int32_t>(icon->GetData()));
    }
    return ids;
}

template <typename Base> class ItemsFixtureOf : public Base {
protected:
    CInventoryModule* inventory() const {
        return this->template module<CInventoryModule>(UIModuleKind::Inventory);
    }
    CComputerModule* computer() const {
        return this->template module<CComputerModule>(UIModuleKind::Computer);
    }
    CMainPanelModule* mainPanel() const {
        return this->template module<CMainPanelModule>(UIModuleKind::MainPanel);
    }
    CSlideWindow* inventoryPanel() const { return inventory()->GetSlideWindow(); }

    // Frames until the inventory's slide is over.
    void slideEnds() {
        ASSERT_TRUE(this->frameUntil([&] { return !inventoryPanel()->IsMoving(); }, 100));
        this->frameFor(300);
    }
    // The inventory shown and slid onto the screen, its slide and fades over.
    void inventoryOnScreen() {
        ASSERT_TRUE(this->frameUntil([&] { return !inventoryPanel()->IsMoving(); }, 100));
        inventory()->Show(true);
        ASSERT_NO_FATAL_FAILURE(slideEnds());
        ASSERT_TRUE(inventoryPanel()->IsInFirstPosition());
    }

    // The computer panel slid into its first position (the start-up's hiding slid it out).
    void computerOnScreen() {
        CSlideWindow* panel = computer()->GetSlideWindow();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(this->frameUntil([&] { return !panel->IsMoving(); }, 100));
        if (!panel->IsInFirstPosition()) {
            panel->Transit();
            ASSERT_TRUE(this->frameUntil([&] { return !panel->IsMoving(); }, 100));
        }
        this->frameFor(300);
    }
    // The icon pressed and released in its list, as the mouse does (a multi-select list flips its mark).
    static void pressIcon(CListView* list, const CItemIcon* icon) {
        FRect rect;
        icon->GetScreenRect(rect);
        const FPoint centre{(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
        list->OnLButtonDown(centre);
        list->OnLButtonUp(centre);
    }

    // A preset of the test's own (id 9000 and up), read from the file the demo's writer makes of it.
    ThingPreset& preset(PresetFile file) {
        file.id = 9000 + static_cast<int32_t>(m_Presets.size());
        std::vector<uint8_t> bytes = presetFileBytes(file);
        CMemFile memory;
        memory.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
        ThingPreset& made = m_Presets.emplace_back(file.id);
        made.LoadFrom(memory, "test.eqp");
        return made;
    }
    // Of the type, with the text (none when empty), the ordering values, icon record, weight and price.
    ThingPreset& preset(int32_t type, const char* text = "", int8_t order = 0, int32_t orderValue = 0,
                        uint16_t icon = 0, uint8_t weight = 0, float price = 0.0f) {
        PresetFile file;
        file.category = type;
        file.text = text;
        file.order = order;
        file.orderValue = orderValue;
        file.icon = icon;
        file.weight = weight;
        file.price = price;
        file.slot = -1;
        file.altSlot = -1;
        return preset(file);
    }
    ThingPreset& demoPreset(int32_t id) { return *g_pPlayerLogic->m_pThingPresetCache->Get(id); }
    // A thing of the preset in the local player's backpack (or its own holder); the player owns it.
    Thing* carry(ThingPreset& of, int32_t id, float condition = 1.0f) {
        Thing* thing = make(of, id, condition);
        g_pPlayer->m_Backpack.Insert(thing);
        return thing;
    }
    Thing* lay(ThingPreset& of, int32_t id, float condition = 1.0f) {
        Thing* thing = make(of, id, condition);
        g_pPlayer->m_pHolder->m_Things.Insert(thing);
        return thing;
    }
    // The local player's backpack and holder emptied (their things released to the player).
    void emptyPlayer() {
        std::vector<Thing*> things(g_pPlayer->m_Backpack.begin(), g_pPlayer->m_Backpack.end());
        for (Thing* thing : things) {
            eraseThing(g_pPlayer->m_Backpack, thing);
            g_pPlayer->ReleaseThing(thing);
        }
        g_pPlayer->m_pHolder->Clear();
    }

private:
    Thing* make(ThingPreset& of, int32_t id, float condition) {
        auto* thing = new Thing(of, id);
        thing->m_fCondition = condition;
        thing->m_iPresetId = of.m_iId;
        return thing;
    }
    // They outlive the player, whose things point at them.
    std::deque<ThingPreset> m_Presets;
};

using ItemsTest = ItemsFixtureOf<ScreenTest>;
using ItemsGLTest = ItemsFixtureOf<ScreenGLTest>;
