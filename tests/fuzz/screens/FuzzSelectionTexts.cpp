// Server data in the computer screen's popups: any bytes as name records (a trade request's and an
// invitation's texts, a target's description with classes from arbitrary pools and levels) and as the
// sector grid's structure records (a shop view's title), set on selection views laid out and drawn on
// the null back end. Every text a view keeps stays within its 255 characters, the classes within
// their tables, and nothing of the data is read as a format.
#include "engine/FontCache.h"
#include "logic/RecordReader.h"
#include "logic/Structure.h"
#include "net/CharacterNames.h"
#include "platform/d3d8/d3d8.h"
#include "screens/SelView.h"
#include "screens/TargetStatsView.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "ui/EditBox.h"
#include "ui/UI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kMostInput = 16 * 1024;
constexpr int kMostRecords = 64;

struct Views {
    CSelView* request = nullptr;
    CSelView* shop = nullptr;
    CTargetStatsView* target = nullptr;
};

Views& views() {
    static Views* made = [] {
        IDirect3DDevice8* device = sharedNullDevice();
        device->BeginScene();
        g_pFontCache = new CFontCache(device);
        g_pUI = new CUI(device, nullptr);
        auto* result = new Views;
        const FRect place{5, 10, 300, 115};
        result->request = new CSelView("TradeOfferView", place, device, nullptr, nullptr);
        result->shop = new CShopView("ShopView", place, device, nullptr, nullptr);
        result->target = new CTargetStatsView("TargetStatsView", place, device, nullptr, nullptr);
        for (CSelView* view : {result->request, result->shop, static_cast<CSelView*>(result->target)}) {
            view->Show(true, false, CinWnd::kNow);
            g_pUI->AddWindow(view);
        }
        return result;
    }();
    return *made;
}

void check(const CSelView* view) {
    if (strnlen(view->GetTitle(), CSelView::kTextSize) >= static_cast<size_t>(CSelView::kTextSize) ||
        strnlen(view->GetDescription(), CSelView::kTextSize) >= static_cast<size_t>(CSelView::kTextSize) ||
        std::strcmp(view->GetDescriptionBox()->Text(), view->GetDescription()) != 0) {
        std::abort();
    }
}

float floatOf(RecordReader& reader) {
    const uint32_t bits = reader.U32();
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A name record, then two pools and two levels: the request's and the target's texts.
void nameRecord(Views& v, RecordReader& reader) {
    NameRecord record;
    if (!readNameRecord(reader, record)) {
        return;
    }
    v.request->SetDescription(tradeRequestText(record.name, record.title).c_str());
    const std::string invitation = invitationText(record.name);
    const float current = floatOf(reader);
    const float maximum = floatOf(reader);
    const int health = healthClass(current, maximum);
    const int strength = strengthClass(floatOf(reader), floatOf(reader));
    if (health < 0 || health >= kHealthClasses || strength < 0 || strength >= kStrengthClasses ||
        invitation.size() >= static_cast<size_t>(CSelView::kTextSize)) {
        std::abort();
    }
    v.target->SetDescription(targetDescription(record.name, health, strength).c_str());
    v.target->Setup(record.title, invitation.c_str(), true, record.name, health % 2 == 0, record.title);
}

// A structure record of the sector grid: the shop view titled with its name.
void structureRecord(Views& v, RecordReader& reader) {
    std::unique_ptr<Structure> structure(Structure::FromRecord(nullptr, reader));
    if (!structure) {
        return;
    }
    const std::string name = structureName(*structure);
    if (name.size() > Structure::kNameSize) {
        std::abort();
    }
    v.shop->SetTitle(name.c_str());
    v.shop->SetDescription("");
    v.shop->SetTargetId(structure->m_iId);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMostInput) {
        return 0;
    }
    Views& v = views();
    // Each record starts with a byte that tells its kind; the reader's cut ends the input.
    RecordReader reader(data, size);
    for (int records = 0; records < kMostRecords && !reader.Failed() && reader.Remaining() > 0; ++records) {
        if (reader.U8() % 2 == 0) {
            nameRecord(v, reader);
        } else {
            structureRecord(v, reader);
        }
    }
    check(v.request);
    check(v.shop);
    check(v.target);
    g_pUI->BuildDrawList();
    g_pUI->DrawWindows();
    return 0;
}
