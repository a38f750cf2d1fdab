// The list view: pages of icons, the page buttons, the three ways of marking, the module events of the
// mouse, re-flowing on a resize, icons from the icon index (a picture of the element size, or none,
// or the stand-in), a list too small for one cell, and what it draws (null back end).

#include "UITestDevice.h"

#include "tests/logic/LogicFiles.h"
#include "tools/gamedata/IndexFileWriter.h"
#include "ui/Button.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/PanelColors.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Notes every item event with the icon's title ("-" for none) and whether the list came with it.
class ListModule : public CUIModule {
public:
    void OnItemSelect(CinWnd* icon, CinWnd* list) override { note("select", icon, list ? " list" : " none"); }
    void OnItemDeselect(CinWnd*) override { events.push_back("deselect"); }
    void OnItemActivate(CinWnd* icon) override { note("activate", icon); }
    void OnItemHit(CinWnd* icon) override { note("hit", icon); }
    void OnPress(CinWnd* icon) override { note("press", icon); }
    bool OnValueChanged(CinWnd* icon) override {
        note("value", icon);
        return valueAnswer;
    }

    std::vector<std::string> events;
    bool valueAnswer = true;

private:
    void note(const char* what, CinWnd* icon, const char* suffix = "") {
        const char* title =
            icon && icon->GetType() == kWndItemIcon ? static_cast<CItemIcon*>(icon)->GetTitle() : "-";
        events.push_back(std::string(what) + " " + title + suffix);
    }
};

class ListViewTest : public UITest {
protected:
    // A list of that size at (100, 100) with the test's module.
    CListView* list(float width, float height) {
        auto* created = new CListView("list", 100, 100, width, height, nullptr, &module);
        created->SetDevice(device);
        created->SetDepth(0.5f);
        return place(created, 0.5f, nullptr);
    }
    // n icons titled "i1", "i2" ..., with item indexes 1, 2 ...
    std::vector<CItemIcon*> fill(CListView* target, int n) {
        std::vector<CItemIcon*> icons;
        for (int i = 1; i <= n; ++i) {
            auto* icon = new CItemIcon("icon", 0, 0, 32, 32, target, &module);
            icon->SetTitle(("i" + std::to_string(i)).c_str());
            icon->SetItemIndex(i);
            icon->SetDevice(device);
            EXPECT_TRUE(target->AddIcon(icon));
            icons.push_back(icon);
        }
        return icons;
    }
    static FPoint centre(const CinWnd* window) {
        FRect r;
        window->GetScreenRect(r);
        return FPoint{(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f};
    }

    ListModule module;
};

// Scripted input finds the icons of the current page by name (the pages hold them, not the list's
// children; they stay hidden as windows), in cell order, and none of another page or of a hidden list.
TEST_F(ListViewTest, FindShownWindowFindsTheIconsOfTheCurrentPage) {
    CListView* l = list(150, 100);
    const std::vector<CItemIcon*> icons = fill(l, 9);
    ASSERT_EQ(l->GetPageCount(), 2);
    EXPECT_EQ(ui->FindShownWindow("icon", 1), icons[0]);
    EXPECT_EQ(ui->FindShownWindow("icon", 8), icons[7]);
    EXPECT_EQ(ui->FindShownWindow("icon", 9), nullptr);
    l->NextPage();
    EXPECT_EQ(ui->FindShownWindow("icon", 1), icons[8]);
    EXPECT_EQ(ui->FindShownWindow("icon", 2), nullptr);
    l->Show(false, false, CinWnd::kNow);
    EXPECT_EQ(ui->FindShownWindow("icon", 1), nullptr);
}

TEST_F(ListViewTest, PagesHoldTheGridAndTurnAround) {
    CListView* l = list(150, 100);
    EXPECT_EQ(l->GetType(), kWndListView);
    EXPECT_EQ(l->NextPage(), -1) << "no pages";
    EXPECT_EQ(l->PrevPage(), -1);
    l->SetPage(0);
    EXPECT_EQ(l->GetCurrentPage(), -1);
    std::vector<CItemIcon*> icons = fill(l, 9);
    ASSERT_EQ(l->GetPageCount(), 2);
    EXPECT_EQ(l->GetPage(0)->GetColumns(), 4);
    EXPECT_EQ(l->GetPage(0)->GetRows(), 2);
    EXPECT_EQ(l->GetCurrentPage(), 0) << "the ninth icon opens a page but does not show it";
    EXPECT_EQ(l->GetPage(1)->GetCell(0), icons[8]);
    // Cell 5 of the first page: column 1, row 1.
    FRect r;
    icons[5]->GetRect(r);
    EXPECT_EQ(r, (FRect{40, 40, 72, 72}));
    EXPECT_FALSE(icons[5]->IsVisible()) << "placed icons are hidden with a fade; the list draws them";
    EXPECT_EQ(l->GetChildCount(), 0);
    EXPECT_EQ(l->GetChild(0), nullptr);
    fill(l, 8);
    ASSERT_EQ(l->GetPageCount(), 3);
    const struct {
        const char* what;
        std::function<int(CListView&)> turn;
        int result;
        int page;
    } cases[] = {
        {"next from 0", [](CListView& v) { return v.NextPage(); }, 1, 1},
        {"next from 1", [](CListView& v) { return v.NextPage(); }, 2, 2},
        {"next wraps", [](CListView& v) { return v.NextPage(); }, 0, 0},
        {"previous from 0 goes to the last", [](CListView& v) { return v.PrevPage(); }, 2, 2},
        {"set 7 of three",
         [](CListView& v) {
             v.SetPage(7);
             return 0;
         },
         0, 2},
        {"set -1",
         [](CListView& v) {
             v.SetPage(-1);
             return 0;
         },
         0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.turn(*l), c.result) << c.what;
        EXPECT_EQ(l->GetCurrentPage(), c.page) << c.what;
    }
    l->SetPage(1);
    EXPECT_EQ(l->GetPageIconCount(), 8);
    l->Clear();
    EXPECT_EQ(l->GetPageCount(), 0);
    EXPECT_EQ(l->GetCurrentPage(), -1);
    EXPECT_EQ(l->GetPageIconCount(), 0);
}

TEST_F(ListViewTest, ToggleSelectionMarksAndUnmarks) {
    CListView* l = list(150, 100);
    l->SetToggleSelection(true);
    std::vector<CItemIcon*> icons = fill(l, 3);
    EXPECT_TRUE(l->OnLButtonDown(centre(icons[1])));
    EXPECT_TRUE(icons[1]->IsMarked());
    EXPECT_EQ(l->GetSelectedIcon(), icons[1]);
    EXPECT_TRUE(l->OnLButtonDown(centre(icons[1])));
    EXPECT_FALSE(icons[1]->IsMarked());
    EXPECT_EQ(l->GetSelectedIcon(), nullptr);
    EXPECT_EQ(module.events, (std::vector<std::string>{"select i2 list", "deselect", "select i2 list"}));
    // Without toggling a second press keeps the mark.
    l->SetToggleSelection(false);
    l->OnLButtonDown(centre(icons[0]));
    l->OnLButtonDown(centre(icons[0]));
    EXPECT_TRUE(icons[0]->IsMarked());
    // A press on the empty part of the list is taken and sends nothing.
    module.events.clear();
    EXPECT_TRUE(l->OnLButtonDown(FPoint{240, 190}));
    EXPECT_TRUE(module.events.empty());
}

TEST_F(ListViewTest, MultiSelectKeepsTheOrderOfMarking) {
    CListView* l = list(150, 100);
    std::vector<CItemIcon*> icons = fill(l, 4);
    l->OnLButtonDown(centre(icons[3]));
    l->SetMultiSelect(true);
    EXPECT_FALSE(icons[3]->IsMarked()) << "turning multi-select on unmarks the single mark";
    for (int i : {0, 1, 2, 1}) {
        l->OnLButtonDown(centre(icons[static_cast<size_t>(i)]));
    }
    PtrArray<CItemIcon> selection;
    selection.Append(icons[2]);
    l->GetSelection(&selection);
    ASSERT_EQ(selection.Count(), 2) << "the third was in the array already";
    EXPECT_EQ(selection[0], icons[2]);
    EXPECT_EQ(selection[1], icons[0]);
    PtrArray<CItemIcon> fresh;
    l->GetSelection(&fresh);
    ASSERT_EQ(fresh.Count(), 2);
    EXPECT_EQ(fresh[0], icons[0]);
    EXPECT_EQ(fresh[1], icons[2]);
    EXPECT_FALSE(icons[1]->IsMarked());
    l->ClearSelection();
    EXPECT_FALSE(icons[0]->IsMarked());
    EXPECT_FALSE(icons[2]->IsMarked());
    PtrArray<CItemIcon> none;
    l->GetSelection(&none);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(ListViewTest, TheMouseSendsItsModuleEvents) {
    CListView* l = list(150, 100);
    // The page buttons out of the way, below the list, as the layouts place them.
    l->GetNextButton()->SetRect(0, 110, 30, 30, 2);
    l->GetPrevButton()->SetRect(60, 110, 30, 30, 2);
    std::vector<CItemIcon*> icons = fill(l, 2);
    EXPECT_TRUE(l->OnLButtonDblClk(centre(icons[1])));
    EXPECT_TRUE(icons[1]->IsMarked());
    EXPECT_TRUE(l->OnRButtonDown(centre(icons[0])));
    module.valueAnswer = true;
    EXPECT_TRUE(l->OnMouseMove(centre(icons[0])));
    module.valueAnswer = false;
    EXPECT_FALSE(l->OnMouseMove(centre(icons[1])));
    EXPECT_FALSE(l->OnMouseMove(FPoint{240, 190})) << "no icon";
    EXPECT_FALSE(l->OnRButtonDown(FPoint{10, 10})) << "outside";
    EXPECT_FALSE(l->OnLButtonDblClk(FPoint{10, 10}));
    l->SelectByIndex(1);
    EXPECT_TRUE(icons[0]->IsMarked());
    EXPECT_FALSE(icons[1]->IsMarked());
    l->SelectByIndex(99);
    EXPECT_EQ(module.events, (std::vector<std::string>{"select i2 list", "activate i2", "hit i1", "value i1",
                                                       "value i2", "select i1 none"}));
}

TEST_F(ListViewTest, APageButtonTurnsOnlyWhenReleasedOverIt) {
    CListView* l = list(150, 100);
    fill(l, 9);
    // The buttons lie outside the list, as the layouts place them.
    l->GetNextButton()->SetRect(0, 110, 30, 30, 2);
    l->GetPrevButton()->SetRect(60, 110, 30, 30, 2);
    const FPoint next{115, 225};
    EXPECT_TRUE(l->OnLButtonDown(next));
    EXPECT_FALSE(l->OnLButtonUp(FPoint{400, 400}));
    EXPECT_EQ(l->GetCurrentPage(), 0);
    EXPECT_TRUE(l->OnLButtonDown(next));
    EXPECT_TRUE(l->OnLButtonUp(next));
    EXPECT_EQ(l->GetCurrentPage(), 1);
    const FPoint prev{175, 225};
    EXPECT_TRUE(l->OnLButtonDown(prev));
    EXPECT_TRUE(l->OnLButtonUp(prev));
    EXPECT_EQ(l->GetCurrentPage(), 0);
    EXPECT_FALSE(l->OnLButtonDown(FPoint{400, 400}));
}

// A page button handed over is the caller's: the list neither turns by it, nor draws or deletes it.
TEST_F(ListViewTest, APageButtonHandedOverIsNoLongerTheLists) {
    CListView* l = list(150, 100);
    fill(l, 9);
    l->GetNextButton()->SetRect(0, 110, 30, 30, 2);
    const FPoint next{115, 225};
    // A press begun on the button before the hand-over does not turn the page at the release.
    EXPECT_TRUE(l->OnLButtonDown(next));
    std::unique_ptr<CButton> taken(l->TakeNextButton());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(l->GetNextButton(), nullptr);
    EXPECT_EQ(l->TakeNextButton(), nullptr);
    EXPECT_FALSE(l->OnLButtonUp(next));
    EXPECT_EQ(l->GetCurrentPage(), 0);
    EXPECT_FALSE(l->OnLButtonDown(next));
    std::unique_ptr<CButton> prev(l->TakePrevButton());
    ASSERT_NE(prev, nullptr);
    EXPECT_EQ(l->GetPrevButton(), nullptr);
    // Without its buttons the list still turns its pages when asked.
    EXPECT_EQ(l->NextPage(), 1);
    EXPECT_EQ(l->PrevPage(), 0);
}
TEST_F(ListViewTest, ResizingReflowsEveryIconFromTheFirstCell) {
    CListView* l = list(150, 100);
    std::vector<CItemIcon*> icons = fill(l, 20);
    l->SetPage(2);
    l->SetRect(0, 0, 300, 100, 0);
    ASSERT_EQ(l->GetPageCount(), 2);
    EXPECT_EQ(l->GetPage(0)->GetColumns(), 8);
    EXPECT_EQ(l->GetCurrentPage(), 0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(l->GetPage(i / 16)->GetCell(i % 16), icons[static_cast<size_t>(i)]) << i;
    }
    FRect r;
    icons[9]->GetRect(r);
    EXPECT_EQ(r, (FRect{40, 40, 72, 72}));
    // Moving keeps the pages.
    CItemGrid* page = l->GetPage(0);
    l->SetRect(50, 60, 0, 0, 1);
    EXPECT_EQ(l->GetPage(0), page);
}

TEST_F(ListViewTest, AListSmallerThanOneCellHoldsNothingAndSaysSoOnce) {
    CListView* l = list(30, 100);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        auto* icon = new CItemIcon("icon", 0, 0, 32, 32, l, &module);
        EXPECT_FALSE(l->AddIcon(icon)) << "the list deleted it";
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(l->GetPageCount(), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("CListView list"), std::string::npos);
}

TEST_F(ListViewTest, ARemovedIconLeavesNoMarkBehind) {
    CListView* l = list(150, 100);
    std::vector<CItemIcon*> icons = fill(l, 3);
    l->OnLButtonDown(centre(icons[0]));
    l->RemoveIcon(icons[0]);
    EXPECT_EQ(l->GetSelectedIcon(), nullptr);
    EXPECT_EQ(l->GetMarkedIcon(), nullptr);
    l->OnLButtonDown(centre(icons[1]));
    EXPECT_TRUE(icons[1]->IsMarked());
    l->SetMultiSelect(true);
    l->OnLButtonDown(centre(icons[2]));
    l->DetachChild(icons[2]);
    PtrArray<CItemIcon> selection;
    l->GetSelection(&selection);
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_EQ(l->GetPage(0)->GetIconCount(), 1);
    l->RemoveIcon(nullptr);
}

// An icon goes to the first free cell of the pages: after the full pages, or into the cell an icon
// removed from an earlier page left; taken out and given back, the icons fill the pages from the first.
TEST_F(ListViewTest, AnIconTakesTheFirstFreeCellAndTakenIconsComeBackInOrder) {
    CListView* l = list(150, 100);
    std::vector<CItemIcon*> icons = fill(l, 20);
    ASSERT_EQ(l->GetPageCount(), 3);
    EXPECT_EQ(l->GetPage(2)->GetCell(3), icons[19]);
    l->RemoveIcon(icons[10]);
    l->RemoveIcon(icons[2]);
    const std::vector<CItemIcon*> more = fill(l, 3);
    EXPECT_EQ(l->GetPage(0)->GetCell(2), more[0]);
    EXPECT_EQ(l->GetPage(1)->GetCell(2), more[1]);
    EXPECT_EQ(l->GetPage(2)->GetCell(4), more[2]);
    l->OnLButtonDown(centre(icons[0]));
    ASSERT_TRUE(icons[0]->IsMarked());
    const std::vector<CItemIcon*> taken = l->TakeIcons();
    ASSERT_EQ(taken.size(), 21u);
    EXPECT_EQ(taken[2], more[0]);
    EXPECT_EQ(l->GetPageCount(), 0);
    EXPECT_EQ(l->GetSelectedIcon(), nullptr);
    EXPECT_FALSE(icons[0]->IsMarked());
    for (CItemIcon* icon : taken) {
        EXPECT_TRUE(l->AddIcon(icon));
    }
    ASSERT_EQ(l->GetPageCount(), 3);
    EXPECT_EQ(l->GetPage(0)->GetCell(2), more[0]);
    EXPECT_EQ(l->GetPage(2)->GetCell(4), more[2]);
    EXPECT_EQ(l->GetPage(2)->GetCell(5), nullptr);
}

TEST_F(ListViewTest, MarkFromCellAndTheSelectionWindowReachEveryIcon) {
    CListView* l = list(150, 100);
    std::vector<CItemIcon*> icons = fill(l, 3);
    auto* frame = new CinWnd("frame", 0, 0, 40, 40, nullptr, nullptr);
    l->SetSelectionWnd(frame);
    for (CItemIcon* icon : icons) {
        EXPECT_EQ(icon->GetSelectionFrame(), frame);
    }
    l->RemoveIcon(icons[0]);
    l->MarkFromCell(0, true);
    EXPECT_TRUE(icons[1]->IsMarked()) << "the first icon at or after the cell";
    EXPECT_EQ(l->GetSelectedIcon(), icons[1]);
    l->MarkFromCell(5, true);
    EXPECT_EQ(l->GetSelectedIcon(), icons[1]) << "no icon from cell 5 on";
    // A later icon gets the frame too; a new frame replaces (and deletes) the old one.
    std::vector<CItemIcon*> more = fill(l, 1);
    EXPECT_EQ(more[0]->GetSelectionFrame(), frame);
    l->SetSelectionWnd(new CinWnd("frame2", 0, 0, 40, 40, nullptr, nullptr));
    EXPECT_STREQ(icons[1]->GetSelectionFrame()->GetName(), "frame2");
    l->SetFadeDelay(123);
    l->SetHighlightColor(0xFF123456);
    fill(l, 1);
    EXPECT_EQ(l->GetHighlightColor(), CListView::kDefaultHighlightColor);
}

TEST_F(ListViewTest, ItDrawsItsQuadTheCurrentPageAndTheDim) {
    CListView* l = list(150, 100);
    fill(l, 9);
    WindowList visible;
    l->CollectVisible(&visible);
    ASSERT_EQ(visible.Count(), 1) << "page buttons without a pressed picture are drawn by the list";
    draws().clear();
    l->Render();
    // The list, the eight icons of page 0; the buttons have no picture and draw nothing.
    ASSERT_EQ(draws().size(), 9u);
    EXPECT_EQ(draws()[0].vertices[1].x, 100.0f) << "no half-pixel shift";
    EXPECT_EQ(draws()[0].vertices[0].diffuse, g_dwPanelColor);
    EXPECT_EQ(draws()[0].state.textures[0].texture, 0u);
    EXPECT_EQ(draws()[1].vertices[1].x, 103.5f);
    l->SetDimmed(true);
    draws().clear();
    l->Render();
    ASSERT_EQ(draws().size(), 10u);
    EXPECT_EQ(draws().back().vertices[0].diffuse, CListView::kDimmedColor);
    EXPECT_FLOAT_EQ(draws().back().vertices[0].z, 0.5f - 0.015f);
    // A page button with a pressed picture goes into the draw list instead.
    useArchive({{"Textures\\down.tga", makeTga(8, 8, 0xFF00FF00)}});
    l->GetNextButton()->LoadStateTexture("down.tga", 1);
    WindowList again;
    l->CollectVisible(&again);
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again[1], l->GetNextButton());
}

// Icon pictures from the icon index: "icons\" + name + ".tga" (the texture manager reads them under
// "Textures\"), or the stand-in.
class ListViewIconFileTest : public ListViewTest {
protected:
    void SetUp() override {
        ListViewTest::SetUp();
        useArchive({{"Textures\\sword.tga", makeTga(32, 32, 0xFFFF0000)},
                    {"Textures\\shield.tga", makeTga(40, 40, 0xFF0000FF)},
                    {"Textures\\dummy.tga", makeTga(32, 32, 0xFF808080)}});
        const IndexFilePair icons = iconIndexFiles({"sword", "shield", "missing"});
        game.writeText("logicinfo2.txt",
                       "MainDirectory data\\ IconsDirectory icons\\ OrselDataDirectory orsel\\ end");
        game.writeArchive("data/profiles.dat",
                          {{"orsel\\iconno.dat", icons.count}, {"orsel\\icon.idx", icons.index}});
        game.openTables();
    }
    const char* textureOf(const CItemIcon* icon) const {
        return g_pTextureManager->getTextureName(icon->GetStateTexture(0));
    }

    ScratchGameDir game{"listview"};
};

TEST_F(ListViewIconFileTest, AnIconOfTheElementSizeOrNone) {
    CListView* l = list(150, 100);
    testing::internal::CaptureStderr();
    CItemIcon* sword = l->AddItemIcon(1, "Sword", "A blade", 77, 5);
    ASSERT_NE(sword, nullptr);
    EXPECT_STREQ(textureOf(sword), "sword.tga");
    EXPECT_STREQ(sword->GetName(), "itemicon");
    EXPECT_STREQ(sword->GetTitle(), "Sword");
    EXPECT_STREQ(sword->GetDescription(), "A blade");
    EXPECT_EQ(sword->GetData(), 77);
    EXPECT_EQ(sword->GetTag(), 5);
    EXPECT_EQ(sword->GetItemIndex(), 1);
    EXPECT_EQ(sword->GetOwner(), &module);
    EXPECT_FLOAT_EQ(sword->GetDepth(), 0.49f);
    EXPECT_EQ(l->GetPage(0)->GetCell(0), sword);

    EXPECT_EQ(l->AddItemIcon(2, "Shield", "", 0, 0), nullptr) << "40 x 40 against 32 x 32";
    IDirect3DTexture8* shield = g_pTextureManager->getTexture("shield.tga", device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->AddRef(), 3u) << "the manager's, this test's and the one just added: none left over";
    shield->Release();
    g_pTextureManager->releaseTexture(shield);

    for (int index : {3, 9}) {
        CItemIcon* standIn = l->AddItemIcon(index, "Stand-in", "", 0, 0);
        ASSERT_NE(standIn, nullptr) << index;
        EXPECT_STREQ(textureOf(standIn), "dummy.tga") << index;
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(ListViewIconFileTest, WithoutTheDirectoryKeyEveryIconIsTheStandIn) {
    game.writeText("logicinfo2.txt", "MainDirectory data\\ OrselDataDirectory orsel\\ end");
    game.openTables();
    CListView* l = list(150, 100);
    CItemIcon* icon = l->AddItemIcon(1, "Sword", "", 0, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(textureOf(icon), "dummy.tga");
}

} // namespace
