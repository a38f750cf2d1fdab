// The arena panel's two levels and the missions page's form view, whose entries have windows only
// while they are in view.

#include "tests/screens/PagesFixture.h"

#include "screens/MissionsWindow.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/ScrollBar.h"
#include "ui/TextButton.h"

#include <string>

namespace {

class ArenaTest : public PagesTest {
protected:
    bool levelShown(int level) const {
        for (int i = 0; i < CArenaModule::kLevelButtons; ++i) {
            const CTextButton* button =
                level == 0 ? arena()->GetFirstLevelButton(i) : arena()->GetSecondLevelButton(i);
            if (!button->IsVisible()) {
                return false;
            }
        }
        return true;
    }
    bool levelHidden(int level) const {
        for (int i = 0; i < CArenaModule::kLevelButtons; ++i) {
            const CTextButton* button =
                level == 0 ? arena()->GetFirstLevelButton(i) : arena()->GetSecondLevelButton(i);
            if (button->IsVisible()) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(ArenaTest, TheArenaStartsHiddenAtTheFirstLevelInItsColours) {
    ASSERT_NE(arena(), nullptr);
    EXPECT_EQ(arena()->GetModuleId(), 13);
    ASSERT_NE(arena()->GetRootWindow(), nullptr);
    EXPECT_FALSE(arena()->GetRootWindow()->IsVisible());
    EXPECT_EQ(arena()->GetRootWindow()->GetColor(), 0xFF7CA070u);
    ASSERT_NE(arena()->GetFrame(), nullptr);
    EXPECT_EQ(arena()->GetFrame()->GetColor(), 0xFF324129u);
    EXPECT_EQ(arena()->GetLevel(), 0);
    EXPECT_TRUE(levelHidden(1));
}

TEST_F(ArenaTest, AFirstLevelClickOpensTheSecondLevelAndBackReturns) {
    ASSERT_NO_FATAL_FAILURE(mainPanelOut());
    arena()->Show(true);
    EXPECT_TRUE(levelShown(0));
    EXPECT_TRUE(levelHidden(1)) << "showing the root shows only the chosen level";
    frameFor(100);
    click("ArenaTeams");
    EXPECT_EQ(arena()->GetLevel(), 1);
    EXPECT_TRUE(levelShown(1));
    EXPECT_TRUE(levelHidden(0));
    // A first-level button clicked again (it is hidden now; its owner hears of it all the same).
    arena()->OnClick(arena()->GetFirstLevelButton(0));
    EXPECT_EQ(arena()->GetLevel(), 1);
    EXPECT_TRUE(levelShown(1));
    arena()->Show(false);
    arena()->Show(true);
    EXPECT_TRUE(levelShown(1));
    EXPECT_TRUE(levelHidden(0));
    frameFor(100);
    click("ArenaBack");
    EXPECT_EQ(arena()->GetLevel(), 0);
    EXPECT_TRUE(levelShown(0));
    EXPECT_TRUE(levelHidden(1));
}

TEST_F(ArenaTest, BackAtTheFirstLevelChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(mainPanelOut());
    arena()->Show(true);
    frameFor(100);
    click("ArenaBack");
    click("ArenaRules");
    arena()->OnClick(nullptr);
    EXPECT_EQ(arena()->GetLevel(), 0);
    EXPECT_TRUE(levelShown(0));
    EXPECT_TRUE(levelHidden(1));
}

class MissionsTest : public PagesTest {
protected:
    // The view made on a stand-in slide window and shown.
    CMissionsWindow* shownView() {
        missions()->CreateView(standInSlide());
        CMissionsWindow* view = missions()->GetView();
        EXPECT_NE(view, nullptr);
        missions()->Show(true);
        frameFor(400);
        return view;
    }

    // Every entry has its windows exactly while it is in view at the position.
    static void expectBuiltInView(CMissionsWindow* view, int position) {
        FRect rect;
        view->GetRect(rect);
        for (int i = 0; i < view->GetEntryCount(); ++i) {
            const CMissionEntry* entry = view->GetEntry(i);
            const bool inView = entry->GetTop() < position + static_cast<int>(rect.Height()) &&
                                position < entry->GetTop() + entry->GetHeight();
            EXPECT_EQ(entry->IsBuilt(), inView) << "entry " << i << " at " << position;
            EXPECT_EQ(entry->GetTextBox() != nullptr, inView) << "entry " << i;
            EXPECT_EQ(entry->GetFirstButton() != nullptr, inView) << "entry " << i;
        }
    }
};

TEST_F(MissionsTest, ThePageDoesNothingBeforeItsView) {
    ASSERT_NE(missions(), nullptr);
    EXPECT_EQ(missions()->GetView(), nullptr);
    const bool visible = missions()->IsVisible();
    missions()->Show(true);
    missions()->Show(false);
    EXPECT_EQ(missions()->IsVisible(), visible);
    missions()->CreateView(nullptr);
    EXPECT_EQ(missions()->GetView(), nullptr);
}

// Made while no UI manager was up, the view is its parent's child and goes with it. The page going later,
// with a UI manager up again, leaves the deleted view alone (the sanitizer build sees any touch).
TEST_F(MissionsTest, ThePageLeavesAViewItsParentDeletedAlone) {
    g_pUI = nullptr;
    auto* parent = new CinWnd("OwnParent", 10.0f, 40.0f, 380.0f, 470.0f, nullptr, nullptr);
    parent->SetDevice(device);
    missions()->CreateView(parent);
    g_pUI = ui.get();
    CMissionsWindow* view = missions()->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParent(), parent);
    EXPECT_EQ(parent->GetChildCount(), 1);
    delete parent;
    ui->SetModule(UIModuleKind::Missions, nullptr);
    EXPECT_EQ(ui->GetMissionsModule(), nullptr);
}

// Made while the UI manager is up, the view is in its list; the page forgets the parent for it when it
// goes, even after g_pUI let go of the UI manager (as the client's shut-down does).
TEST_F(MissionsTest, ThePageTakesAListedViewOffItsParentWhenItGoes) {
    missions()->CreateView(standInSlide());
    CMissionsWindow* view = missions()->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParent(), standInSlide());
    g_pUI = nullptr;
    ui->SetModule(UIModuleKind::Missions, nullptr);
    g_pUI = ui.get();
    EXPECT_EQ(view->GetParent(), nullptr);
}

TEST_F(MissionsTest, TheViewHoldsFiveTestEntriesOneBelowTheOther) {
    missions()->CreateView(standInSlide());
    CMissionsWindow* view = missions()->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetName(), "MissionsFormView");
    EXPECT_EQ(view->GetParent(), standInSlide());
    EXPECT_FALSE(view->IsVisible());
    expectRect(view, 21.0f, 103.0f, 376.0f, 470.0f);
    FRect rect;
    view->GetRect(rect);
    FRect bar;
    view->GetScrollBar()->GetRect(bar);
    EXPECT_EQ(bar.left, rect.Width() - 16.0f);
    EXPECT_EQ(bar.right, rect.Width() - 1.0f);
    char title[32] = {};
    view->GetFrame()->GetTitle(title, sizeof title);
    EXPECT_STREQ(title, "MissionsWindow");
    ASSERT_EQ(view->GetEntryCount(), CMissionsWindow::kTestEntries);
    int top = 0;
    for (int i = 0; i < view->GetEntryCount(); ++i) {
        const CMissionEntry* entry = view->GetEntry(i);
        EXPECT_EQ(entry->GetTop(), top);
        EXPECT_GT(entry->GetTextHeight(), 0);
        EXPECT_EQ(entry->GetHeight(), entry->GetTextHeight() + 30);
        EXPECT_LT(entry->GetText().size(), 50u);
        for (char c : entry->GetText()) {
            EXPECT_GE(c, '0');
            EXPECT_LE(c, '0' + 28);
        }
        EXPECT_FALSE(entry->IsBuilt());
        top += entry->GetHeight();
    }
    EXPECT_EQ(view->GetScrollBar()->GetMaximum(), top);
    // Once only.
    missions()->CreateView(standInSlide());
    EXPECT_EQ(missions()->GetView(), view);
}

TEST_F(MissionsTest, OnlyEntriesInViewHaveWindowsAndScrollingBuildsAndDeletesThem) {
    CMissionsWindow* view = shownView();
    ASSERT_NE(view, nullptr);
    // A longer text wraps onto more lines: a higher entry.
    const std::string longText(400, 'w');
    for (int i = 0; i < 12; ++i) {
        view->AddEntry(i % 3 == 0 ? longText.c_str() : "A mission");
    }
    const CMissionEntry* last = view->GetEntry(view->GetEntryCount() - 1);
    EXPECT_EQ(view->GetScrollBar()->GetMaximum(), last->GetTop() + last->GetHeight());
    EXPECT_GT(view->GetEntry(5)->GetTextHeight(), view->GetEntry(6)->GetTextHeight());
    frame();
    expectBuiltInView(view, 0);
    EXPECT_FALSE(last->IsBuilt());
    const CMissionEntry* first = view->GetEntry(0);
    EXPECT_TRUE(first->IsBuilt());
    EXPECT_STREQ(first->GetTextBox()->GetName(), "MissionText");
    EXPECT_STREQ(first->GetTextBox()->Text(), first->GetText().c_str());
    char caption[16] = {};
    first->GetSecondButton()->GetText(caption, sizeof caption);
    EXPECT_STREQ(caption, "Button_2");
    // To the end: the first entries go, the last come.
    view->GetScrollBar()->SetPosition(view->GetScrollBar()->GetMaximum());
    const int end = view->GetScrollBar()->GetPosition();
    ASSERT_GT(end, 0);
    frame();
    expectBuiltInView(view, end);
    EXPECT_FALSE(first->IsBuilt());
    EXPECT_TRUE(last->IsBuilt());
    // The last entry's windows lie moved up by the position.
    FRect text;
    last->GetTextBox()->GetRect(text);
    EXPECT_EQ(text.top, 10.0f + static_cast<float>(last->GetTop() - end));
    // And back: the first entries are built again.
    view->GetScrollBar()->SetPosition(0);
    frame();
    expectBuiltInView(view, 0);
    EXPECT_TRUE(first->IsBuilt());
    // A hidden view keeps what it built.
    missions()->Show(false);
    frameFor(400);
    EXPECT_TRUE(first->IsBuilt());
}

} // namespace
