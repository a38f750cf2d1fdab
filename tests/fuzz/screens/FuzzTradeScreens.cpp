// Arbitrary bytes through the player logic's dispatch into the real inventory and trade page (null back
// end): the first byte picks the message, the rest is its body: the holder's things (answer 70), the
// trade answers 101 to 106, or the report's trade records 97, 98 and 100 (after a sequence number). Then
// both screens are updated, every icon chosen and activated, and the page's buttons clicked, as a player
// would. Nothing may read outside the message, and the pages show only what the model holds. The fuzz
// has no icon pictures, so the lists stay empty: the icons' choosing is the screens' tests' business.
#include "engine/FontCache.h"
#include "engine/InputStep.h"
#include "logic/ItemHolder.h"
#include "logic/RecordReader.h"
#include "logic/Transaction.h"
#include "net/NetScreens.h"
#include "platform/d3d8/d3d8.h"
#include "screens/InventoryModule.h"
#include "screens/ScreenCalls.h"
#include "screens/TradeModule.h"
#include "tests/fuzz/net/FuzzPlayerLogic.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t kMessages[] = {70, 101, 102, 103, 104, 105, 106};
constexpr uint8_t kRecords[] = {97, 98, 100};
constexpr size_t kUnreadBytes = 4;
constexpr int kRunsPerLogic = 256;

template <typename Window> Window* placed(Window* window, CinWnd* parent, float depth) {
    window->SetDevice(sharedNullDevice());
    window->SetDepth(depth);
    if (parent) {
        parent->AddChild(window);
    } else {
        g_pUI->AddWindow(window);
    }
    return window;
}

CListView* makeList(const char* name, float x, float y, CinWnd* parent, CUIModule* owner) {
    auto* list = placed(new CListView(name, x, y, 180, 72, parent, owner), parent, 0.45f);
    list->SetElementSize(32, 32);
    return list;
}

// The inventory bound to windows made here, in the order of its table.
CInventoryModule* makeInventory() {
    auto* inventory = new CInventoryModule;
    std::vector<CinWnd*> table(CInventoryModule::kSlots, nullptr);
    auto* root = placed(new CSlideWindow("Inventory", 452, 36, 300, 350, nullptr, inventory), nullptr, 0.66f);
    table[CInventoryModule::kRootSlot] = root;
    table[CInventoryModule::kBackgroundSlot] =
        placed(new CinWnd("DescriptionArea", 8, 240, 264, 84, root, inventory), root, 0.65f);
    for (int slot :
         {CInventoryModule::kScrollUpSlot, CInventoryModule::kScrollDownSlot, CInventoryModule::kMedicalSlot,
          CInventoryModule::kWeaponsSlot, CInventoryModule::kArmourSlot, CInventoryModule::kOtherSlot,
          CInventoryModule::kTakeAndCloseSlot, CInventoryModule::kTakeSlot}) {
        table[slot] = placed(new CButton("Button", 10.0f * slot, 6, 20, 20, root, inventory), root, 0.63f);
    }
    table[CInventoryModule::kBackpackSlot] = makeList("Backpack", 8, 40, root, inventory);
    table[CInventoryModule::kFoundSlot] = makeList("FoundItems", 8, 164, root, inventory);
    table[CInventoryModule::kStatusSlot] = placed(
        new CStaticText("StatusLine", 8, 330, 284, 14, sharedNullDevice(), "Arial", -9, 0, root, inventory),
        root, 0.63f);
    inventory->Bind(table.data());
    return inventory;
}

// The trade page bound to windows made here, in the order of its table.
CTradeModule* makeTrade() {
    auto* trade = new CTradeModule;
    std::vector<CinWnd*> table(CTradeModule::kSlots, nullptr);
    auto* root = placed(new CinWnd("Trade", 20, 140, 360, 360, nullptr, trade), nullptr, 0.5f);
    table[CTradeModule::kRootSlot] = root;
    table[CTradeModule::kFrameSlot] =
        placed(new CFrame("TradeInfoFrame", 5, 286, 350, 68, sharedNullDevice(), "Arial", -9, 0, root, trade),
               root, 0.45f);
    table[CTradeModule::kPartnerListSlot] = makeList("PartnerItems", 10, 18, root, trade);
    table[CTradeModule::kOwnListSlot] = makeList("OwnItems", 10, 138, root, trade);
    table[CTradeModule::kPartnerCashSlot] =
        placed(new CEditBox("PartnerCashBox", 280, 18, 70, 18, root, 0, trade), root, 0.44f);
    table[CTradeModule::kOwnCashSlot] =
        placed(new CEditBox("OwnCashBox", 280, 138, 70, 18, root, 0, trade), root, 0.44f);
    const int buttons[] = {CTradeModule::kProposeSlot, CTradeModule::kWithdrawSlot, CTradeModule::kLeaveSlot};
    for (int i = 0; i < 3; ++i) {
        table[buttons[i]] = placed(new CTextButton("Button", 10.0f + 120.0f * static_cast<float>(i), 248, 100,
                                                   20, sharedNullDevice(), "Arial", -9, 0, root, trade),
                                   root, 0.4f);
    }
    trade->Bind(table.data());
    return trade;
}

struct Screens {
    CInventoryModule* inventory;
    CTradeModule* trade;
};

Screens& screens() {
    static Screens* made = [] {
        IDirect3DDevice8* device = sharedNullDevice();
        device->BeginScene();
        g_pFontCache = new CFontCache(device);
        g_pUI = new CUI(device, nullptr);
        auto* result = new Screens{makeInventory(), makeTrade()};
        g_pUI->SetModule(UIModuleKind::Inventory, result->inventory);
        g_pUI->SetModule(UIModuleKind::Trade, result->trade);
        NetScreenCalls calls;
        addScreenNetCalls(calls);
        setNetScreenCalls(calls);
        return result;
    }();
    return *made;
}

std::vector<CItemIcon*> iconsOf(const CListView* list) {
    std::vector<CItemIcon*> icons;
    for (int page = 0; list && page < list->GetPageCount(); ++page) {
        const CItemGrid* grid = list->GetPage(page);
        for (int cell = 0; grid && cell < grid->GetCellCount(); ++cell) {
            if (CItemIcon* icon = grid->GetCell(cell)) {
                icons.push_back(icon);
            }
        }
    }
    return icons;
}

// A list shows only things its source holds, each at most once.
void checkShown(const CListView* list, ThingMap* source) {
    const std::vector<CItemIcon*> icons = iconsOf(list);
    if (icons.size() > static_cast<size_t>(source ? source->Count() : 0)) {
        __builtin_trap();
    }
    for (const CItemIcon* icon : icons) {
        if (!findThing(*source, static_cast<int32_t>(icon->GetData()))) {
            __builtin_trap();
        }
    }
}

void checkShown(const Screens& s) {
    Transaction* trade = g_pPlayer->m_pTransaction;
    checkShown(s.trade->GetOwnList(), trade ? &trade->m_OwnOffer : nullptr);
    checkShown(s.trade->GetPartnerList(), trade ? &trade->m_PartnerOffer : nullptr);
    checkShown(s.inventory->GetFoundList(), &g_pPlayer->m_pHolder->m_Things);
}

// What a player does with the pages: the first icon of each list chosen and activated, the cash typed,
// the buttons clicked. The requests are only recorded.
void play(Screens& s) {
    for (CListView* list : {s.trade->GetPartnerList(), s.trade->GetOwnList()}) {
        const std::vector<CItemIcon*> icons = iconsOf(list);
        if (!icons.empty()) {
            s.trade->OnItemSelect(icons[0], list);
            s.trade->OnItemActivate(icons[0]);
        }
    }
    for (CListView* list : {s.inventory->GetBackpackList(), s.inventory->GetFoundList()}) {
        const std::vector<CItemIcon*> icons = iconsOf(list);
        if (!icons.empty()) {
            s.inventory->OnItemSelect(icons[0], list);
        }
    }
    s.trade->GetOwnCashBox()->SetText("4294967296");
    s.trade->OnTextChanged(s.trade->GetOwnCashBox());
    for (CinWnd* button : {static_cast<CinWnd*>(s.trade->GetProposeButton()),
                           static_cast<CinWnd*>(s.trade->GetWithdrawButton())}) {
        s.trade->OnClick(button);
    }
    g_iPendingAction = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept (not destroyed at exit, after the chat system's statics) and made again now and then, so the
    // things the messages add do not pile up without end.
    static PlayerLogic* logic = nullptr;
    static int runs = 0;
    if (size < 1) {
        return 0;
    }
    Screens& s = screens();
    if (logic == nullptr || ++runs % kRunsPerLogic == 0) {
        delete logic;
        logic = makeFuzzPlayerLogic(true);
    }
    g_iStartInforamtionsStatus = 0;
    s.trade->PrepareTrade(4102, true);
    const uint8_t pick = data[0] % (std::size(kMessages) + std::size(kRecords));
    if (pick < std::size(kMessages)) {
        // A copy of exactly the message, so that a read past its end is caught.
        const size_t length = kUnreadBytes + 1 + (size - 1);
        auto message = std::make_unique<uint8_t[]>(length);
        std::memset(message.get(), 0, kUnreadBytes);
        message[kUnreadBytes] = kMessages[pick];
        std::memcpy(message.get() + kUnreadBytes + 1, data + 1, size - 1);
        logic->Dispatch(message.get(), static_cast<int>(length));
    } else {
        // The report: a sequence number, the record's type byte, its body.
        const size_t length = 4 + 1 + (size - 1);
        auto report = std::make_unique<uint8_t[]>(length);
        std::memset(report.get(), 0, 4);
        report[4] = kRecords[pick - std::size(kMessages)];
        std::memcpy(report.get() + 5, data + 1, size - 1);
        RecordReader reader(report.get(), length);
        logic->HandleExtendedReport(reader);
    }
    s.inventory->Update();
    s.trade->Update();
    checkShown(s);
    play(s);
    checkShown(s);
    return 0;
}
