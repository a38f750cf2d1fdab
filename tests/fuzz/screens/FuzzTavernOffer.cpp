// The tavern's offer from the server: any bytes as the payload of message 89 through the game model's
// reader (OnTavernInsertResult) into the tavern page (SetOffer with kind 0 and then a kind 0 to 4), for a
// player whose room has any quality and any number of lost things, laid out and drawn on the null back
// end. The offer text is read within its field, the title keeps 255 characters, the rows and the room's
// level stay within four, and the texts are never read as a format.
#include "engine/FontCache.h"
#include "engine/InputStep.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/Tavern.h"
#include "logic/TavernActions.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "platform/d3d8/d3d8.h"
#include "screens/TavernModule.h"
#include "tests/fuzz/screens/FuzzPlayer.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/Frame.h"
#include "ui/ListView.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr size_t kHeader = 4;
constexpr size_t kMostInput = 8192;
constexpr int kKinds = 5;
constexpr int kMostLost = 40;

struct Page {
    CTavernModule tavern;
    FuzzPlayer player;
    ThingPreset preset{4242};
};

// The tavern page bound to windows made here as its layout gives them: a root with four spare buttons,
// the description frame, the stored list and Leave, all among the UI manager's windows.
Page& page() {
    static Page* made = [] {
        IDirect3DDevice8* device = sharedNullDevice();
        device->BeginScene();
        g_pFontCache = new CFontCache(device);
        g_pUI = new CUI(device, nullptr);
        auto* result = new Page;
        auto* root = new CinWnd("Tavern", 10, 100, 360, 362, nullptr, &result->tavern);
        root->SetDevice(device);
        root->SetDepth(0.5f);
        g_pUI->AddWindow(root);
        std::vector<CinWnd*> table(CTavernModule::kSlots, nullptr);
        table[CTavernModule::kRootSlot] = root;
        for (int slot = CTavernModule::kFirstSpareSlot; slot < CTavernModule::kDescriptionFrameSlot; ++slot) {
            auto* spare = new CTextButton("Spare", 6.0f * slot, 340, 20, 16, device, "Arial", -9, 0, root,
                                          &result->tavern);
            root->AddChild(spare);
            table[slot] = spare;
        }
        auto* frame = new CFrame("TavernFrame", 5, 6, 350, 98, device, "Arial", -9, 0, root, &result->tavern);
        root->AddChild(frame);
        table[CTavernModule::kDescriptionFrameSlot] = frame;
        auto* list = new CListView("TavernStore", 4, 150, 352, 7, root, &result->tavern);
        list->SetDevice(device);
        list->SetElementSpace(7);
        root->AddChild(list);
        table[CTavernModule::kStoredSlot] = list;
        auto* leave =
            new CTextButton("Leave", 280, 336, 70, 20, device, "Arial", -11, 0, root, &result->tavern);
        root->AddChild(leave);
        table[CTavernModule::kLeaveSlot] = leave;
        result->tavern.Bind(table.data());
        result->player.m_pTavern = new Tavern(&result->player);
        g_pPlayer = &result->player;
        return result;
    }();
    return *made;
}

void check(const CTavernModule& tavern) {
    if (tavern.GetOfferCount() < 0 || tavern.GetOfferCount() > CTavernModule::kRows ||
        tavern.GetRoomLevel() < 0 || tavern.GetRoomLevel() > CTavernModule::kHighestRoomLevel ||
        tavern.GetTitle().size() > 255) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader || size > kMostInput) {
        return 0;
    }
    Page& p = page();
    // The room's quality, whether the player has a room, the count of lost things, the kind that
    // follows the offer; then the payload after the type byte, copied so that a read past it is caught.
    Tavern& room = *p.player.m_pTavern;
    room.m_uRoomQuality = data[0];
    const int lost = data[2] % (kMostLost + 1);
    for (int i = 0; i < lost; ++i) {
        room.m_aLost[i % Tavern::kLists].Append(new Thing(p.preset, 9000 + i));
    }
    Tavern* kept = (data[1] & 1) ? p.player.m_pTavern : nullptr;
    p.player.m_pTavern = kept;
    const int kind = data[3] % kKinds;
    const size_t length = size - kHeader;
    auto payload = std::make_unique<uint8_t[]>(length);
    std::copy(data + kHeader, data + size, payload.get());
    RecordReader reader(payload.get(), length);
    TavernOffer offer;
    p.tavern.Show(true);
    if (OnTavernInsertResult(p.player, reader, offer) == 0) {
        p.tavern.SetOffer(&offer, CTavernModule::kOfferKind);
        check(p.tavern);
    }
    p.tavern.SetOffer(kind == CTavernModule::kOfferKind ? &offer : nullptr, kind);
    check(p.tavern);
    p.tavern.OnPress(p.tavern.GetTab(data[3] % CTavernModule::kTabs));
    for (int row = 0; row < CTavernModule::kRows; ++row) {
        p.tavern.OnClick(p.tavern.GetRowButton(row));
    }
    g_iPendingAction = 0;
    g_pUI->BuildDrawList();
    g_pUI->DrawWindows();
    p.tavern.Quit();
    p.tavern.Show(false);
    g_iPendingAction = 0;
    g_bShopOrTavernOpen = false;
    p.player.m_pTavern = &room;
    // The lists forget the lost things' icons before the things go.
    p.tavern.GetStoredList()->Clear();
    p.tavern.GetLostList()->Clear();
    room.ClearLostItems();
    return 0;
}
