#pragma once
// The main panel's and the equipment page's tests on the screen fixture: the modules the game rows
// loaded, the panel slid out and back on the test's clock, things of presets made by a test worn by the
// local player in the slot a case names, and page modules that stand in for the pages not built yet.

#include "tests/screens/ScreenFixture.h"

#include "logic/Model.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "screens/EquipmentModule.h"
#include "screens/MainPanelModule.h"
#include "ui/ItemIcon.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"

#include <deque>
#include <string>
#include <vector>

// A page module that records how it was shown and updated; its root joins the UI manager's list.
class RecordingPage : public CUIModule {
public:
    RecordingPage(CUI& ui, const char* name) {
        m_pRootWnd = new CinWnd(name, 0.0f, 0.0f, 40.0f, 40.0f, nullptr, nullptr);
        m_pRootWnd->SetDevice(ui.GetDevice());
        ui.AddWindow(m_pRootWnd);
    }
    void Show(bool show) override {
        shows.push_back(show);
        m_bVisible = show;
        showAtOnce(m_pRootWnd, show);
    }
    void Update() override { ++updates; }

    std::vector<bool> shows;
    int updates = 0;
};

template <typename Base> class GearFixtureOf : public Base {
protected:
    CMainPanelModule* mainPanel() const {
        return this->template module<CMainPanelModule>(UIModuleKind::MainPanel);
    }
    CEquipmentModule* equipment() const {
        return this->template module<CEquipmentModule>(UIModuleKind::Equipment);
    }
    CSlideWindow* slide() const { return mainPanel()->GetSlideWindow(); }

    // Frames until the panel's slide is over.
    void slideEnds() {
        ASSERT_TRUE(this->frameUntil([&] { return !slide()->IsMoving(); }, 100));
        this->frameFor(300);
    }
    // The panel out on the page of its selected tab (the Gear page at first), its slide and fades over.
    void panelOut() {
        mainPanel()->ShowLastPage(true);
        ASSERT_NO_FATAL_FAILURE(slideEnds());
        ASSERT_FALSE(slide()->IsInFirstPosition());
    }

    // A preset of the test's own: an item of the slot (its alternative -1), icon 0, with the use cost.
    ThingPreset& preset(int slot, float useCost = 0.0f, int32_t icon = 0) {
        ThingPreset& made = m_Presets.emplace_back(9000 + static_cast<int32_t>(m_Presets.size()));
        made.m_cSlot = static_cast<int8_t>(slot);
        made.m_cAltSlot = -1;
        made.m_fUseCost = useCost;
        made.m_uIcon = static_cast<uint16_t>(icon);
        return made;
    }
    // A thing of the preset worn by the local player; a slot of 0 or more holds it there. The player
    // deletes it when it goes.
    Thing* wear(ThingPreset& of, int32_t id, int slot, float condition = 1.0f, bool equipped = true) {
        auto* thing = new Thing(of, id);
        thing->m_fCondition = condition;
        thing->m_bEquipped = equipped ? 1 : 0;
        g_pPlayer->m_Worn.Insert(thing);
        if (slot >= 0) {
            g_pPlayer->m_Slots.m_aSlots[slot] = reinterpret_cast<uintptr_t>(thing);
        }
        return thing;
    }
    // The worn thing leaves the player and its slots, deleted.
    void takeOff(Thing* thing) {
        for (uintptr_t& slot : g_pPlayer->m_Slots.m_aSlots) {
            if (slot == reinterpret_cast<uintptr_t>(thing)) {
                slot = CSlots::kEmpty;
            }
        }
        eraseThing(g_pPlayer->m_Worn, thing);
        delete thing;
    }
    // The icon that shows the thing of that id, or null.
    CItemIcon* iconShowing(int32_t id) const {
        for (int i = 0; i < CEquipmentModule::kIcons; ++i) {
            CItemIcon* icon = equipment()->GetIcon(i);
            if (icon && icon->GetData() == id) {
                return icon;
            }
        }
        return nullptr;
    }

private:
    // They outlive the player, whose things point at them.
    std::deque<ThingPreset> m_Presets;
};

using GearTest = GearFixtureOf<ScreenTest>;
using GearGLTest = GearFixtureOf<ScreenGLTest>;
