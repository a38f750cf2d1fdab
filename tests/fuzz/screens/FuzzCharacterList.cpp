// The character list from the server: any bytes as the body of message 93, through the player logic's
// dispatch and the screens' slot service into the real choose-character screen, which is then drawn on
// the null back end. The names arrive cut to their 16-character field and shown as they are; nothing
// reads past the message, and a name is never read as a format.
#include "engine/FontCache.h"
#include "logic/LogicServices.h"
#include "logic/PlayerClient.h"
#include "net/NetLogicServices.h"
#include "net/PlayerLogic.h"
#include "platform/d3d8/d3d8.h"
#include "screens/ChooseCharacterModule.h"
#include "screens/CustomizeModule.h"
#include "screens/OptionsModule.h"
#include "screens/ScreenCalls.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/EditBox.h"
#include "ui/UI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kMostInput = 4096;
constexpr int kStageCharacterList = 5;
constexpr uint8_t kCharacterListType = 93;
constexpr size_t kNameField = 16;

struct Setup {
    COptionsModule* options = nullptr;
    PlayerLogic* logic = nullptr;
};

// The menu with only its root and news area (the rest of its table empty) and its creation container,
// held by the UI manager as the client holds it; a player logic without game client or game data.
Setup& setup() {
    static Setup* made = [] {
        IDirect3DDevice8* device = sharedNullDevice();
        device->BeginScene();
        g_pFontCache = new CFontCache(device);
        g_pUI = new CUI(device, nullptr);
        auto* result = new Setup;
        auto* root = new CinWnd("OptionsRoot", 0, 0, 800, 600, nullptr, nullptr);
        root->SetDevice(device);
        root->SetDepth(0.9f);
        auto* area = new CinWnd("NewsArea", 78, 100, 442, 260, root, nullptr);
        area->SetDevice(device);
        area->SetDepth(0.85f);
        root->AddChild(area);
        g_pUI->AddWindow(root);
        result->options = new COptionsModule;
        g_pUI->SetModule(UIModuleKind::Options, result->options);
        std::vector<CinWnd*> table(COptionsModule::kSlots, nullptr);
        table[COptionsModule::kRootSlot] = root;
        table[COptionsModule::kNewsAreaSlot] = area;
        result->options->Bind(table.data());
        result->options->CreateCustomizeModule();
        result->options->Show(true);
        LogicServices services;
        addNetLogicServices(services);
        addScreenLogicServices(services);
        setLogicServices(services);
        result->logic = new PlayerLogic;
        g_pPlayerLogic = result->logic;
        g_pPlayer = result->logic->Player();
        CCustomizeModule* customize = result->options->GetCustomize();
        customize->SetScreen(CCustomizeModule::kChoiceScreen);
        customize->Show(true);
        return result;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMostInput) {
        return 0;
    }
    Setup& s = setup();
    g_iStartInforamtionsStatus = kStageCharacterList;
    // Four bytes the client does not read, the type byte, the body: a copy of exactly the message, so
    // that a read past its end is caught.
    const size_t length = 5 + size;
    auto message = std::make_unique<uint8_t[]>(length);
    std::memset(message.get(), 0, 4);
    message[4] = kCharacterListType;
    if (size > 0) {
        std::memcpy(message.get() + 5, data, size);
    }
    s.logic->Dispatch(message.get(), static_cast<int>(length));
    const CChooseCharacterModule* choice = s.options->GetCustomize()->GetChoice();
    for (int slot = 0; slot < CChooseCharacterModule::kSlots; ++slot) {
        if (strnlen(choice->GetNameBox(slot)->Text(), CEditBox::kTextSize) > kNameField) {
            std::abort();
        }
    }
    g_pUI->BuildDrawList();
    g_pUI->DrawWindows();
    return 0;
}
