// A worn thing of a preset file made of any bytes, with any id, slot, condition and quick slot, through
// the item statistics, the item information window and the equipment page (its update, a selection,
// a double click), laid out and drawn on the null back end. The statistics hold their int32 ranges,
// the title stays within 256 characters, and the preset's texts are never read as a format.
#include "engine/FontCache.h"
#include "engine/InputStep.h"
#include "logic/Model.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "platform/d3d8/d3d8.h"
#include "screens/EquipmentModule.h"
#include "screens/ItemInfoWnd.h"
#include "screens/ItemStats.h"
#include "tests/fuzz/logic/FuzzEntry.h"
#include "tests/fuzz/screens/FuzzPlayer.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/DescriptionTexts.h"
#include "ui/Frame.h"
#include "ui/ItemIcon.h"
#include "ui/StaticText.h"
#include "ui/UI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kHeader = 12;
constexpr size_t kMostInput = 64 * 1024;

struct Page {
    CEquipmentModule equipment;
    FuzzPlayer player;
};

// The equipment page bound to windows made here: a root, a spare, 28 placeholders and the frame of the
// information window, all among the UI manager's windows.
Page& page() {
    static Page* made = [] {
        IDirect3DDevice8* device = sharedNullDevice();
        device->BeginScene();
        g_pFontCache = new CFontCache(device);
        g_pUI = new CUI(device, nullptr);
        auto* result = new Page;
        auto* root = new CinWnd("Equipment", 10, 100, 360, 260, nullptr, nullptr);
        root->SetDevice(device);
        root->SetDepth(0.5f);
        g_pUI->AddWindow(root);
        std::vector<CinWnd*> table(CEquipmentModule::kSlots, nullptr);
        table[CEquipmentModule::kRootSlot] = root;
        for (int slot = CEquipmentModule::kSpareSlot; slot < CEquipmentModule::kStatsFrameSlot; ++slot) {
            auto* window = new CinWnd("Place", 4.0f * slot, 6, 32, 32, root, nullptr);
            window->SetDevice(device);
            window->SetDepth(0.46f);
            root->AddChild(window);
            table[slot] = window;
        }
        auto* frame = new CFrame("StatsFrame", 0, 262, 360, 98, device, "Arial", -9, 0, root, nullptr);
        frame->SetDepth(0.48f);
        root->AddChild(frame);
        table[CEquipmentModule::kStatsFrameSlot] = frame;
        result->equipment.Bind(table.data());
        g_pPlayer = &result->player;
        result->equipment.Show(true);
        return result;
    }();
    return *made;
}

int32_t readI32(const uint8_t* data) {
    int32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

void checkStats(const ItemStats& stats, const ThingPreset& preset) {
    if (stats.weight != preset.m_uWeight) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader || size > kMostInput) {
        return 0;
    }
    Page& p = page();
    // Id (not 0, the thing maps' sentinel key), condition, slot, quick-slot position, then the preset
    // file.
    const int32_t id = readI32(data) == 0 ? 1 : readI32(data);
    float condition = 0.0f;
    std::memcpy(&condition, data + 4, sizeof(condition));
    const int slot = static_cast<int8_t>(data[8]);
    const int quick = data[9] % 13 - 1;
    const bool equipped = (data[10] & 1) != 0;
    FuzzEntry entry(data + kHeader, size - kHeader);
    ThingPreset preset(4242);
    preset.LoadFrom(entry.File(), "fuzz.eqp");

    auto* thing = new Thing(preset, id);
    thing->m_fCondition = condition;
    thing->m_bEquipped = equipped ? 1 : 0;
    p.player.m_Worn.Insert(thing);
    if (slot >= 0 && slot < CSlots::kCount) {
        p.player.m_Slots.m_aSlots[slot] = reinterpret_cast<uintptr_t>(thing);
    }
    if (quick >= 0) {
        p.player.m_apQuickSlots[quick] = thing;
    }

    checkStats(itemStats(thing), preset);
    CItemInfoWnd* view = p.equipment.GetStatsView();
    view->setTitle(thingTitle(preset.Text(), "#$").c_str());
    const char* title = view->GetTitle()->GetText();
    if (title && std::strlen(title) > static_cast<size_t>(CItemInfoWnd::kTitleLimit)) {
        std::abort();
    }
    p.equipment.Update();
    for (int i = 0; i < CEquipmentModule::kIcons; ++i) {
        CItemIcon* icon = p.equipment.GetIcon(i);
        if (icon->GetData() == id) {
            p.equipment.OnPress(icon);
            p.equipment.OnItemActivate(icon);
        }
    }
    g_iPendingAction = 0;
    g_pUI->BuildDrawList();
    g_pUI->DrawWindows();

    for (uintptr_t& held : p.player.m_Slots.m_aSlots) {
        if (held == reinterpret_cast<uintptr_t>(thing)) {
            held = CSlots::kEmpty;
        }
    }
    for (Thing*& held : p.player.m_apQuickSlots) {
        held = held == thing ? nullptr : held;
    }
    eraseThing(p.player.m_Worn, thing);
    delete thing;
    p.equipment.Update();
    return 0;
}
