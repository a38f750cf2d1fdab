// The gallery's list view: four things made in code (their preset texts give the title and the
// level's variant, their wear the alpha, their uses left the count) and forty generated icons, on
// pages of ten in the sliding panel, turned by its two page buttons, some with a count; M switches between
// single, multi and toggle selection, D dims the list. Resting on an icon shows its title in the status line,
// a double click says it in the chat.

#include "tools/uiview/Gallery.h"

#include "engine/MemFile.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "tools/gamedata/PresetFileWriter.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/DescriptionTexts.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/PanelColors.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/UI.h"
#include "ui/UIModule.h"
#include "ui/UIModuleBases.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kIcons = 40;
const char* const kModes[] = {"single selection", "multi selection", "toggle selection"};

// An icon picture: a disc in one of eight hues on a darker square, its size growing with the number.
D3DCOLOR iconTexel(int n, int x, int y) {
    static const D3DCOLOR hues[] = {0xFFE05050, 0xFF50C050, 0xFF5070E0, 0xFFE0C040,
                                    0xFFC050D0, 0xFF40C0C0, 0xFFE08030, 0xFFD0D0D0};
    const D3DCOLOR hue = hues[n % 8];
    const int dx = x - 16;
    const int dy = y - 16;
    const int radius = 6 + (n / 8) * 2;
    if (x == 0 || y == 0 || x == 31 || y == 31) {
        return 0xFF101010;
    }
    return dx * dx + dy * dy < radius * radius ? hue : ((hue >> 2) & 0x3F3F3F) | 0xFF000000;
}

// A page button: an arrow, left or right, lighter when pressed.
template <bool kRight, D3DCOLOR kColor> D3DCOLOR arrowTexel(int x, int y) {
    const int along = kRight ? 29 - x : x;
    const int half = along / 2;
    const bool inside = along >= 6 && along <= 24 && y >= 15 - half + 3 && y <= 15 + half - 3;
    return inside ? kColor : 0xFF202020;
}

// The selection frame, 36 x 36: a light rim two texels wide around a clear middle.
D3DCOLOR selectionTexel(int x, int y) {
    return x < 2 || y < 2 || x > 33 || y > 33 ? 0xFFFFFFFF : 0x00000000;
}

// Things with the texts of their presets: a title after "@", variants by skill level after "#n".
struct SampleThing {
    const char* text;
    float condition;
    float useCost;
};
const SampleThing kThings[] = {
    {"@Sword#0A notched blade, heavy in an untrained hand.#1A balanced blade for a trained arm.$", 1.0f,
     0.0f},
    {"@Old shield#0Cracked boards bound with rusty iron.$", 0.3f, 0.0f},
    {"@Healing potion#0Restores some health. Each sip is one use.$", 1.0f, 0.2f},
    {"@Arrows#0A quiver of arrows; the count shows how many are left.$", 0.6f, 0.05f},
};

// Tells the status line the title under the pointer and the chat window what was picked.
class GalleryListModule : public CUIModule {
public:
    bool OnValueChanged(CinWnd* icon) override {
        const auto* item = static_cast<CItemIcon*>(icon);
        if (CComputerModuleBase* computer = g_pUI ? g_pUI->GetComputerModule() : nullptr) {
            computer->SetTooltip((std::string(item->GetTitle()) + item->GetDescription()).c_str(), icon);
        }
        return true;
    }
    void OnItemActivate(CinWnd* icon) override {
        say("Activated", static_cast<CItemIcon*>(icon)->GetTitle());
    }
    void OnItemDeselect(CinWnd*) override { say("Deselected", "the icon"); }

private:
    static void say(const char* what, const char* title) {
        if (g_pChatWindow) {
            g_pChatWindow->AddText((std::string(what) + " " + title + ".\n").c_str(), 1, 0);
        }
    }
};

} // namespace

void Gallery::buildList(CinWnd* panel) {
    m_pListModule = std::make_unique<GalleryListModule>();
    m_pList = new CListView("icons", 4, 4, 192, 76, panel, m_pListModule.get());
    m_pList->SetDevice(m_pDevice);
    m_pList->SetDepth(0.8f);
    panel->AddChild(m_pList);
    CButton* buttons[] = {m_pList->GetPrevButton(), m_pList->GetNextButton()};
    using Texel = D3DCOLOR (*)(int, int);
    const Texel faces[2][2] = {{arrowTexel<false, 0xFFA0A0A0>, arrowTexel<false, 0xFFFFFFFF>},
                               {arrowTexel<true, 0xFFA0A0A0>, arrowTexel<true, 0xFFFFFFFF>}};
    for (int side = 0; side < 2; ++side) {
        buttons[side]->SetRect(side == 0 ? 0.0f : 162.0f, 78.0f, 30.0f, 30.0f, 2);
        buttons[side]->SetDepth(0.78f);
        buttons[side]->SetTooltip(side == 0 ? "The previous page" : "The next page");
        for (int state = 0; state < 2; ++state) {
            buttons[side]->SetStateTexture(picture(30, 30, faces[side][state]), state);
            buttons[side]->SetStateTexCoords(FRect{0, 0, 1, 1}, state);
        }
    }
    auto* selection = new CinWnd("selection", 0, 0, 36, 36, nullptr, nullptr);
    selection->SetStateTexture(picture(36, 36, selectionTexel), 0);
    selection->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    m_pList->SetSelectionWnd(selection);
    addThings();
    CStaticText* count = nullptr;
    for (int n = 0; n < kIcons; ++n) {
        auto* icon = new CItemIcon("itemicon", 0, 0, 32, 32, m_pList, m_pListModule.get());
        icon->SetDevice(m_pDevice);
        icon->SetDepth(0.79f);
        icon->SetStateTexture(picture(32, 32, [n](int x, int y) { return iconTexel(n, x, y); }), 0);
        icon->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
        char title[32];
        std::snprintf(title, sizeof title, "Icon %d of %d", n + 1, kIcons);
        icon->SetTitle(title);
        icon->SetItemIndex(n + 1);
        // The default highlight is the first scheme's panel colour, the list's own: a gold frame shows.
        icon->SetHighlightColor(0xFFFFD040);
        if (n % 3 == 0) {
            // The first icon makes the count label and owns it (the list deletes it first); the others
            // share it.
            if (!count) {
                icon->CreateCountText("Arial", 7);
                count = icon->GetCountTextWindow();
            } else {
                icon->SetCountTextWindow(count);
            }
            icon->SetCountText(std::to_string(n + 1).c_str());
        }
        m_pList->AddIcon(icon);
    }
    m_pList->SelectByIndex(1);
}

// Each thing's icon falls back on "dummy.tga": the gallery has no icon index.
void Gallery::addThings() {
    int32_t id = 1000;
    for (const SampleThing& sample : kThings) {
        PresetFile file;
        file.text = sample.text;
        file.useCost = sample.useCost;
        std::vector<uint8_t> bytes = presetFileBytes(file);
        CMemFile memory;
        memory.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
        ThingPreset preset(id);
        preset.LoadFrom(memory, "gallery.eqp");
        Thing thing(preset, id++);
        thing.m_fCondition = sample.condition;
        if (CItemIcon* icon = addThingIcon(&thing, m_pList)) {
            icon->SetHighlightColor(0xFFFFD040);
        }
    }
}

void Gallery::nextSelectionMode() {
    if (!m_pList) {
        return;
    }
    m_iSelectionMode = (m_iSelectionMode + 1) % static_cast<int>(std::size(kModes));
    m_pList->ClearSelection();
    m_pList->SetMultiSelect(m_iSelectionMode == 1);
    m_pList->SetToggleSelection(m_iSelectionMode == 2);
    if (g_pChatWindow) {
        g_pChatWindow->AddText(
            (std::string("The icon list now uses ") + kModes[m_iSelectionMode] + ".\n").c_str(), 3, 0);
    }
}

void Gallery::toggleDim() {
    if (m_pList) {
        m_pList->SetDimmed(!m_pList->IsDimmed());
    }
}
