// Texts from the server (news, log-in results, disconnect reasons) in the main menu: any bytes, up to
// 64 KB, as the news, as the game-news message and as a message box's text, in every button mode,
// laid out and drawn on the null back end. The boxes never hold more than they may, the message keeps
// its time of day in front, and nothing of the text is read as a format.
#include "engine/FontCache.h"
#include "platform/d3d8/d3d8.h"
#include "screens/MessageBox.h"
#include "screens/OptionsModule.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/EditBox.h"
#include "ui/UI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kMostInput = 64 * 1024;

struct Menu {
    COptionsModule options;
    CinWnd* root = nullptr;
    CMessageBox* box = nullptr;
};

// The menu with only its root and news area from a layout; the rest of its table is empty.
Menu& menu() {
    static Menu* made = [] {
        IDirect3DDevice8* device = sharedNullDevice();
        device->BeginScene();
        g_pFontCache = new CFontCache(device);
        g_pUI = new CUI(device, nullptr);
        auto* result = new Menu;
        result->root = new CinWnd("OptionsRoot", 0, 0, 800, 600, nullptr, nullptr);
        result->root->SetDevice(device);
        result->root->SetDepth(0.9f);
        auto* area = new CinWnd("NewsArea", 78, 100, 442, 260, result->root, nullptr);
        area->SetDevice(device);
        area->SetDepth(0.85f);
        result->root->AddChild(area);
        g_pUI->AddWindow(result->root);
        std::vector<CinWnd*> table(COptionsModule::kSlots, nullptr);
        table[COptionsModule::kRootSlot] = result->root;
        table[COptionsModule::kNewsAreaSlot] = area;
        result->options.Bind(table.data());
        result->options.Show(true);
        result->box = result->options.GetMessageBox();
        result->box->Show(true, false, CinWnd::kNow);
        return result;
    }();
    return *made;
}

void check(const CEditBox* box, int most) {
    if (strnlen(box->Text(), CEditBox::kTextSize) > static_cast<size_t>(most)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMostInput) {
        return 0;
    }
    Menu& m = menu();
    // The first byte picks the box's button mode; the rest is the texts, split where a zero ends one.
    const int mode = data[0] % 3;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t start = 0;
    while (start <= bytes.size()) {
        const size_t end = std::min(bytes.find('\0', start), bytes.size());
        const std::string text = bytes.substr(start, end - start);
        m.options.AddNews(text.c_str());
        m.options.ShowMessage(text.c_str());
        m.box->SetTextAndButtons(text.c_str(), mode);
        start = end + 1;
    }
    check(m.options.GetNewsBox(), CEditBox::kMaxLength);
    check(m.options.GetGameNewsBox(), CEditBox::kMaxLength);
    check(m.box->GetTextBox(), CMessageBox::kMaxText);
    const char* message = m.options.GetGameNewsBox()->Text();
    if (std::strlen(message) < 9 || message[2] != ':' || message[5] != ':' || message[8] != '\n') {
        std::abort();
    }
    if (m.options.GetNewsCount() > COptionsModule::kMostNews) {
        std::abort();
    }
    g_pUI->BuildDrawList();
    g_pUI->DrawWindows();
    return 0;
}
