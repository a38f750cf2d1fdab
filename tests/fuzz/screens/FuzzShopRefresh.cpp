// The shop's lists and description from the server: any bytes cut into messages 80 (a list of the shop)
// and 73 (the answer to entering, with the shop's description), each through the player logic's
// dispatch and the screens' calls into the shop page's Refresh; then things of a preset file made of the
// same bytes, with any id, condition and list, in the shop's lists, each chosen on the page (its
// statistics and buy price), with the page drawn on the null back end. Nothing reads past a message, the
// description reaches the shop view within 255 characters, and no text is read as a format.
#include "engine/FontCache.h"
#include "engine/InputStep.h"
#include "logic/Model.h"
#include "logic/PlayerClient.h"
#include "logic/Structure.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "net/NetScreens.h"
#include "net/PlayerLogic.h"
#include "platform/d3d8/d3d8.h"
#include "screens/ComputerModule.h"
#include "screens/ScreenCalls.h"
#include "screens/SelView.h"
#include "screens/ShopModule.h"
#include "tests/fuzz/logic/FuzzEntry.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/Frame.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kMostInput = 16 * 1024;
constexpr size_t kThingHeader = 10;
constexpr int kMessages = 4;
constexpr uint8_t kTypes[2] = {80, 73};

struct Setup {
    CShopModule* shop = nullptr;
    PlayerLogic* logic = nullptr;
};

// The shop page bound to windows made here as its layout gives them, held by the UI manager as the
// client holds it, with the screens' calls of the player logic; a player logic without game client or
// game data, in the game.
Setup& setup() {
    static Setup* made = [] {
        IDirect3DDevice8* device = sharedNullDevice();
        device->BeginScene();
        g_pFontCache = new CFontCache(device);
        g_pUI = new CUI(device, nullptr);
        auto* result = new Setup;
        result->shop = new CShopModule;
        g_pUI->SetModule(UIModuleKind::Shop, result->shop);
        CShopModule* shop = result->shop;
        auto* root = new CinWnd("ShopWindow", 10, 100, 360, 362, nullptr, shop);
        root->SetDevice(device);
        root->SetDepth(0.5f);
        g_pUI->AddWindow(root);
        std::vector<CinWnd*> table(CShopModule::kSlots, nullptr);
        table[CShopModule::kRootSlot] = root;
        for (int slot = CShopModule::kBuySlot; slot < CShopModule::kSlots; ++slot) {
            CinWnd* window = nullptr;
            const float y = 6.0f + 20.0f * static_cast<float>(slot);
            if (slot == CShopModule::kBuyPriceSlot || slot == CShopModule::kSellPriceSlot ||
                slot == CShopModule::kRepairPriceSlot) {
                window = new CStaticText("Price", 90, y, 90, 16, device, "Arial", -11, 0, root, shop);
            } else if (slot == CShopModule::kGoodsSlot) {
                auto* list = new CListView("Goods", 10, 36, 340, 72, root, shop);
                list->SetDevice(device);
                window = list;
            } else if (slot == CShopModule::kStatsFrameSlot) {
                window = new CFrame("StatsFrame", 5, 246, 350, 86, device, "Arial", -9, 0, root, shop);
            } else {
                window = new CTextButton("Button", 10, y, 70, 20, device, "Arial", -11, 0, root, shop);
            }
            root->AddChild(window);
            table[slot] = window;
        }
        shop->Bind(table.data());
        NetScreenCalls calls;
        addScreenNetCalls(calls);
        setNetScreenCalls(calls);
        result->logic = new PlayerLogic;
        g_pPlayerLogic = result->logic;
        g_pPlayer = result->logic->Player();
        return result;
    }();
    return *made;
}

// Message `type` with the body, a copy of exactly the message (four bytes the client does not read,
// the type byte, the body), so that a read past its end is caught.
void dispatch(PlayerLogic& logic, uint8_t type, const uint8_t* body, size_t size) {
    const size_t length = 5 + size;
    auto message = std::make_unique<uint8_t[]>(length);
    std::memset(message.get(), 0, 4);
    message[4] = type;
    if (size > 0) {
        std::memcpy(message.get() + 5, body, size);
    }
    logic.Dispatch(message.get(), static_cast<int>(length));
}

int32_t readI32(const uint8_t* data) {
    int32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMostInput) {
        return 0;
    }
    Setup& s = setup();
    g_iStartInforamtionsStatus = 0;
    s.shop->Show(true);
    // Up to four messages, each a selector byte (its low bit the type), a length byte and that much body.
    size_t at = 0;
    for (int i = 0; i < kMessages && at + 2 <= size; ++i) {
        const uint8_t type = kTypes[data[at] & 1];
        const size_t length = std::min<size_t>(data[at + 1] * 16u + (data[at] >> 1), size - at - 2);
        dispatch(*s.logic, type, data + at + 2, length);
        at += 2 + length;
        g_iPendingAction = 0;
    }
    if (CComputerModule* computer = dynamic_cast<CComputerModule*>(g_pUI->GetComputerModule())) {
        if (std::strlen(computer->GetShopView()->GetDescription()) > 255) {
            std::abort();
        }
    }
    // A thing of a preset made of the rest: id (not 0), condition, list, fame, then the preset file.
    ItemListStructure& goods = *s.logic->m_pShop;
    if (size - at >= kThingHeader) {
        const uint8_t* thingBytes = data + at;
        FuzzEntry entry(thingBytes + kThingHeader, size - at - kThingHeader);
        ThingPreset preset(4242);
        preset.LoadFrom(entry.File(), "fuzz.eqp");
        const int32_t id = readI32(thingBytes) == 0 ? 1 : readI32(thingBytes);
        float condition = 0.0f;
        std::memcpy(&condition, thingBytes + 4, sizeof(condition));
        auto* thing = new Thing(preset, id);
        thing->m_fCondition = condition;
        const int list = thingBytes[8] % ItemListStructure::kLists;
        g_pPlayer->m_iFame = static_cast<int8_t>(thingBytes[9]) * 10;
        goods.List(list)->Insert(thing);
        for (int tab = 0; tab < CShopModule::kTabs; ++tab) {
            s.shop->OnPress(s.shop->GetTab(tab));
            s.shop->Refresh(false, nullptr);
            const CListView* shown = s.shop->GetGoodsList();
            for (int page = 0; page < shown->GetPageCount(); ++page) {
                const CItemGrid* grid = shown->GetPage(page);
                for (int cell = 0; cell < grid->GetCellCount(); ++cell) {
                    if (CItemIcon* icon = grid->GetCell(cell)) {
                        s.shop->OnItemSelect(icon, s.shop->GetGoodsList());
                    }
                }
            }
            g_pUI->BuildDrawList();
            g_pUI->DrawWindows();
        }
        // The thing goes before its preset.
        s.shop->GetGoodsList()->Clear();
        goods.ClearAll();
    }
    g_iPendingAction = 0;
    g_pUI->BuildDrawList();
    g_pUI->DrawWindows();
    // The next input starts from an empty shop; the list forgets its icons first.
    s.shop->GetGoodsList()->Clear();
    goods.ClearAll();
    s.shop->Quit();
    s.shop->Show(false);
    g_iPendingAction = 0;
    g_bShopOrTavernOpen = false;
    return 0;
}
