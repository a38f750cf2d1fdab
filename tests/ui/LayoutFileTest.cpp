// Layout files: the file frame, the common record, the translation table and the module's layout, on
// small files from the layout writer (and by hand where the writer never writes something), read from
// the game archive onto the null back end.

#include "LayoutFixtures.h"

#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/ProgressBar.h"
#include "ui/UIModule.h"

#include <gtest/gtest.h>

namespace {

// Keeps the table its Bind receives.
class TableModule : public CUIModule {
public:
    // The incoming array must hold at least kLayoutTableSlots entries, since that many pointers
    // are copied. The copy lets a test inspect the table after the load has returned; the windows
    // behind it are not owned here, so a test deletes those that nothing else holds.
    void Bind(CinWnd* const* table) override { slots.assign(table, table + kLayoutTableSlots); }
    std::vector<CinWnd*> slots;
};

// A plain root (id 0) with two children (ids 1 and 2).
std::vector<std::unique_ptr<LayoutRecord>> threeWindows() {
    // The children hang under the root, so the returned list has one top-level record: callers
    // expect a window count of 1 and a child count of 2.
    auto root = withId(layoutRecord(kWndPlain, "root"), 0);
    addChild(*root, withId(layoutRecord(kWndPlain, "first"), 1));
    addChild(*root, withId(layoutRecord(kWndPlain, "second"), 2));
    return layoutWindows(std::move(root));
}

TEST_F(LayoutTest, OnlyVersionNineIsReadAndOtherVersionsLogNothing) {
    // The versions on either side of 9 are tried, on text that differs from a readable file in the
    // version alone.
    for (const char* version : {"VERSION= 8", "VERSION= 10"}) {
        LayoutLog log;
        const std::string text = replaced(layoutText(4, {0}, threeWindows()), "VERSION= 9", version);
        EXPECT_FALSE(read(text)) << version;
        EXPECT_EQ(windows.Count(), 0);
        EXPECT_EQ(log.Text(), "");
    }
    // The same text with its version left alone reads, so the refusals above come from the version
    // and not from the rest of the file.
    EXPECT_TRUE(read(layoutText(4, {0}, threeWindows())));
    EXPECT_EQ(windows.Count(), 1);
}

TEST_F(LayoutTest, AMissingEntryIsLoggedAndCreatesNothing) {
    LayoutLog log;
    // An archive without entries makes the open itself fail. Unlike a wrong version, this failure
    // leaves a log line with the file's name.
    useFiles({});
    EXPECT_FALSE(ui->ReadLayoutFile("ui\\nothing.ui", &windows, &table, &componentType, nullptr));
    EXPECT_EQ(windows.Count(), 0);
    EXPECT_NE(log.Text().find("Failed while opening file ui\\nothing.ui\n"), std::string::npos);
}

TEST_F(LayoutTest, TableEntriesNameWindowsByActionIdAndTheRestStaysNone) {
    // Type 15 has five slots; the file gives three, one of them negative.
    ASSERT_TRUE(read(layoutText(15, {2, -1, 0}, threeWindows())));
    EXPECT_EQ(componentType, 15);
    // The table's size follows from the component type, not from the number of entries in the
    // file: three entries still give five slots.
    ASSERT_EQ(table.size(), 5u);
    // Entries are action ids and slots are their positions: entry 0 holds id 2 and so finds
    // "second", entry 1 holds -1 and stays empty, entry 2 holds id 0 and finds "root".
    ASSERT_NE(table[0], nullptr);
    EXPECT_STREQ(table[0]->GetName(), "second");
    EXPECT_EQ(table[1], nullptr);
    EXPECT_STREQ(table[2]->GetName(), "root");
    EXPECT_EQ(table[3], nullptr);
    EXPECT_EQ(table[4], nullptr);
}

TEST_F(LayoutTest, AFileOfNoModuleGivesNoTableAndTypeMinusOne) {
    // Type 99 belongs to no module, so ids 5 and 6 are read past without being resolved. The
    // windows behind them still arrive, which is why other tests use 99 when they need no table.
    ASSERT_TRUE(read(layoutText(99, {5, 6}, threeWindows())));
    EXPECT_EQ(componentType, -1);
    EXPECT_TRUE(table.empty());
    ASSERT_EQ(windows.Count(), 1);
    EXPECT_EQ(windows[0]->GetChildCount(), 2);
}

TEST_F(LayoutTest, RunTimeWindowsAndTheirChildrenCannotBeNamed) {
    auto root = withId(layoutRecord(kWndPlain, "root"), 0);
    // The leading tilde in the name takes this window and its subtree out of the numbering. Its id
    // 1 therefore does not clash with the id 1 of "last", and entry 1 resolves to "last".
    LayoutRecord& hidden = addChild(*root, withId(layoutRecord(kWndPlain, "~hidden"), 1));
    addChild(hidden, withId(layoutRecord(kWndPlain, "inner"), 2));
    addChild(*root, withId(layoutRecord(kWndPlain, "last"), 1));
    ASSERT_TRUE(read(layoutText(7, {1, 2}, layoutWindows(std::move(root)))));
    // Two windows take part: root (slot 0) and last (slot 1); id 2 lies outside them.
    ASSERT_EQ(table.size(), 2u);
    ASSERT_NE(table[0], nullptr);
    EXPECT_STREQ(table[0]->GetName(), "last");
    EXPECT_EQ(table[1], nullptr);
}

TEST_F(LayoutTest, WindowActionsAreSkippedAndTheBlockAfterThemReadsRight) {
    auto bar = withId(layoutRecord(kWndProgressBar, "bar"), 0);
    // Four different values, so that a reader out of step after the action lines could not match
    // them by chance.
    bar->start = 5;
    bar->end = 50;
    bar->position = 20;
    bar->orientation = 2;
    // The count must equal the number of ACTION_ID lines that follow, because the reader has to
    // pass over exactly those before the progress bar's own values.
    const std::string actions = "MSG2_WINDOW_ACTIONS= 2\r\n"
                                "ACTION_ID= 1 ACTION_A= 2 ACTION_B= 3 ACTION_C= 4 ACTION_TIME= 0.5\r\n"
                                "ACTION_ID= 5 ACTION_A= 6 ACTION_B= 7 ACTION_C= 8 ACTION_TIME= 1.5\r\n";
    const std::string text =
        replaced(layoutText(7, {0}, layoutWindows(std::move(bar))), "MSG2_WINDOW_ACTIONS= 0\r\n", actions);
    ASSERT_TRUE(read(text));
    // The cast gives null for a window of another class, so the assertion below also proves that
    // the type was read properly before the bar's getters are used.
    auto* got = dynamic_cast<CProgressBar*>(windows[0]);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetStart(), 5);
    EXPECT_EQ(got->GetEnd(), 50);
    EXPECT_EQ(got->GetPosition(), 20);
    EXPECT_EQ(got->GetOrientation(), 2);
    EXPECT_EQ(table[0], got);
}

TEST_F(LayoutTest, NonZeroProcessKeysAndInsertAfterCarryOneMoreValue) {
    std::string text = layoutText(7, {1}, threeWindows());
    // A flag of 1 brings a further value that a flag of 0 does not have. If the reader left it
    // unread, later values would be taken from the wrong place.
    text = replaced(text, "INWND_ISINSERTAFTER= 0", "INWND_ISINSERTAFTER= 1 INWND_INSERTAFTER= other");
    text = replaced(text, "INWND_MOUSEMOVE_PROCESS= 0", "INWND_MOUSEMOVE_PROCESS= 1 PROC= 7");
    // The flag is 2 here, so the extra value must be read for a non-zero flag and not just for 1.
    text = replaced(text, "INWND_MSG_MOUSERCLICKDOWN_PROCESS= 0",
                    "INWND_MSG_MOUSERCLICKDOWN_PROCESS= 2 PROC= 9");
    ASSERT_TRUE(read(text));
    ASSERT_EQ(windows.Count(), 1);
    // Both children and the name behind entry 1 are intact, which shows that reading stayed in
    // step past the added values.
    EXPECT_EQ(windows[0]->GetChildCount(), 2);
    EXPECT_STREQ(table[0]->GetName(), "first");
}

TEST_F(LayoutTest, TheStateZeroTextureRectangleIsNormalised) {
    struct Case {
        int width, height;
        LayoutPixels pixels;
        FRect expected;
    };
    // Pixels are left, top, right, bottom, divided by the picture's size: 16/64 = 0.25 and 48/64 =
    // 0.75 across, 8/32 = 0.25 and 24/32 = 0.75 down. An axis whose size is 0 cannot be divided
    // and spans 0 to 1 instead; the last case shows that the two axes are treated apart.
    const Case cases[] = {
        {0, 0, {3, 4, 5, 6}, {0.0f, 0.0f, 1.0f, 1.0f}},
        {64, 32, {16, 8, 48, 24}, {0.25f, 0.25f, 0.75f, 0.75f}},
        {0, 32, {16, 8, 48, 24}, {0.0f, 0.25f, 1.0f, 0.75f}},
    };
    for (const Case& c : cases) {
        auto plain = layoutRecord(kWndPlain, "pic");
        plain->picture.hasTexture = true;
        plain->picture.textureName = "none.tga";
        plain->picture.width = c.width;
        plain->picture.height = c.height;
        plain->picture.pixels = c.pixels;
        ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(plain)))));
        FRect coords;
        // The window just read is the last in the list, whatever the earlier cases have left
        // there.
        windows[windows.Count() - 1]->GetStateTexCoords(coords, 0);
        EXPECT_FLOAT_EQ(coords.left, c.expected.left);
        EXPECT_FLOAT_EQ(coords.top, c.expected.top);
        EXPECT_FLOAT_EQ(coords.right, c.expected.right);
        EXPECT_FLOAT_EQ(coords.bottom, c.expected.bottom);
    }
}

TEST_F(LayoutTest, TheCommonValuesReachTheWindow) {
    auto plain = withId(layoutRecord(kWndPlain, "pic"), 0);
    plain->depth = 0.25f;
    // This value lies above the signed 32-bit maximum, so the check below also covers a color with
    // its top bit set.
    plain->color = 0x80112233;
    plain->picture.hasTexture = true;
    plain->picture.textureName = "panel.tga";
    plain->picture.width = 64;
    plain->picture.height = 32;
    plain->picture.pixels = {1, 2, 3, 4};
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(plain)))));
    CinWnd* window = windows[0];
    FRect rect;
    window->GetRect(rect);
    // The test sets no rectangle, so these are the values layoutRecord gives: 30 wide and 40 high.
    EXPECT_EQ(rect.left, 10.0f);
    EXPECT_EQ(rect.top, 20.0f);
    EXPECT_EQ(rect.right, 40.0f);
    EXPECT_EQ(rect.bottom, 60.0f);
    EXPECT_FLOAT_EQ(window->GetDepth(), 0.25f);
    EXPECT_EQ(window->GetColor(), 0x80112233u);
    EXPECT_EQ(window->GetDevice(), device);
    EXPECT_STREQ(window->GetStateTextureName(0), "panel.tga");
    float width = 0.0f;
    float height = 0.0f;
    window->GetTextureSize(&width, &height, 0);
    EXPECT_EQ(width, 64.0f);
    EXPECT_EQ(height, 32.0f);
    // The pixel rectangle is kept next to the normalised one: right is still 3, the third of the
    // four pixel values, and not 3/64.
    EXPECT_EQ(window->GetPixelTexCoords(0).right, 3.0f);
    EXPECT_EQ(window->GetActionId(), 0);
}

TEST_F(LayoutTest, ACollisionPictureIsLoadedOrItsNameKept) {
    auto button = layoutRecord(kWndButton, "round");
    button->hasCollision = true;
    button->collisionName = "round_hit.tga";
    button->collisionColor = 0x0000FF;
    auto missing = layoutRecord(kWndButton, "lost");
    missing->hasCollision = true;
    missing->collisionName = "lost_hit.tga";
    // Just one of the two pictures is in the archive. It is stored under Textures\, while the
    // record gives the bare file name, so the folder is added during loading.
    useFiles({{"ui\\test.ui", layoutText(99, {}, layoutWindows(std::move(button), std::move(missing)))}},
             {{"Textures\\round_hit.tga", makeTga(4, 4, 0xFF0000FF, 2, 24)}});
    ASSERT_TRUE(ui->ReadLayoutFile("ui\\test.ui", &windows, &table, &componentType, nullptr));
    ASSERT_EQ(windows.Count(), 2);
    TgaImage image{};
    EXPECT_TRUE(windows[0]->GetCollisionImage(image, nullptr, 0, nullptr));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(windows[0]->GetCollisionColor(), 0x0000FF);
    // A picture that cannot be found does not fail the file: the window exists, has no collision
    // image and still reports the name from its record.
    EXPECT_FALSE(windows[1]->GetCollisionImage(image, nullptr, 0, nullptr));
    EXPECT_STREQ(windows[1]->GetCollisionName(), "lost_hit.tga");
}

TEST_F(LayoutTest, AModuleKeepsOnlyItsFirstTopLevelWindowInTheList) {
    auto first = withId(layoutRecord(kWndPlain, "first"), 0);
    auto second = withId(layoutRecord(kWndPlain, "second"), 1);
    // The table {1, 0} runs against the file's order, so slot 0 gets the second top-level window
    // and slot 1 the first. This separates the order of the slots from that of the window list.
    useFiles({{"ui\\module.ui", layoutText(7, {1, 0}, layoutWindows(std::move(first), std::move(second)))}});
    TableModule module;
    ui->LoadModuleLayout(&module, "ui\\module.ui");
    ASSERT_EQ(ui->GetWindowCount(), 1);
    EXPECT_STREQ(ui->GetWindow(0)->GetName(), "first");
    // Bind gets the full kLayoutTableSlots entries, although type 7 itself has two; the slots
    // beyond those are null.
    ASSERT_EQ(module.slots.size(), static_cast<size_t>(kLayoutTableSlots));
    ASSERT_NE(module.slots[0], nullptr);
    EXPECT_STREQ(module.slots[0]->GetName(), "second");
    EXPECT_EQ(module.slots[1], ui->GetWindow(0));
    EXPECT_EQ(module.slots[2], nullptr);
    EXPECT_EQ(ui->GetWindow(0)->GetOwner(), &module);
    // Only the module's table reaches the second window.
    delete module.slots[0];
}

// A further top-level window that no slot of the table reaches would belong to nobody: it is deleted
// with its children (the sanitizer build's leak check sees it otherwise). One the table reaches through
// a child stays the module's.
TEST_F(LayoutTest, AModuleFilesTopLevelWindowsOutsideTheTableAreDeleted) {
    auto first = withId(layoutRecord(kWndPlain, "first"), 0);
    auto held = withId(layoutRecord(kWndPlain, "held"), 1);
    addChild(*held, withId(layoutRecord(kWndPlain, "heldChild"), 2));
    auto lost = withId(layoutRecord(kWndPlain, "lost"), 3);
    addChild(*lost, withId(layoutRecord(kWndPlain, "lostChild"), 4));
    std::vector<std::unique_ptr<LayoutRecord>> records = layoutWindows(std::move(first), std::move(held));
    // The third top-level record is appended by hand to the list made from the first two.
    records.push_back(std::move(lost));
    // Id 0 reaches "first" and id 2 reaches "heldChild", which keeps its parent "held" although id
    // 1 is not in the table. Neither id 3 nor id 4 is listed, so nothing reaches "lost".
    useFiles({{"ui\\module.ui", layoutText(7, {0, 2}, std::move(records))}});
    LayoutLog log;
    TableModule module;
    ui->LoadModuleLayout(&module, "ui\\module.ui");
    ASSERT_EQ(ui->GetWindowCount(), 1);
    ASSERT_NE(module.slots[1], nullptr);
    EXPECT_STREQ(module.slots[1]->GetName(), "heldChild");
    ASSERT_NE(module.slots[1]->GetParent(), nullptr);
    EXPECT_STREQ(module.slots[1]->GetParent()->GetName(), "held");
    // The whole log is compared, so "held" must not be reported as well.
    EXPECT_EQ(log.Text(),
              "Layout ui\\module.ui: top-level window lost is in none of the module's slots: deleted\n");
    // The slot points at the child, so the deletion goes through its parent, the top of that tree,
    // which is not in the module's window list.
    delete module.slots[1]->GetParent();
}

TEST_F(LayoutTest, AModuleWhoseFileIsMissingIsBoundWithAnEmptyTable) {
    useFiles({});
    TableModule module;
    ui->LoadModuleLayout(&module, "ui\\missing.ui");
    // The vector starts empty, so its size shows that Bind was called even though the file could
    // not be opened.
    ASSERT_EQ(module.slots.size(), static_cast<size_t>(kLayoutTableSlots));
    for (CinWnd* slot : module.slots) {
        EXPECT_EQ(slot, nullptr);
    }
    EXPECT_EQ(ui->GetWindowCount(), 0);
}

TEST_F(LayoutTest, AFileWithoutWindowsSucceeds) {
    ASSERT_TRUE(read(layoutText(3, {}, {})));
    EXPECT_EQ(windows.Count(), 0);
    // Type 3 has seven slots, and they are there although the file has neither entries nor
    // windows.
    EXPECT_EQ(table.size(), 7u);
}

// ---------------------------------------------------------------------------------------------
// Broken files

TEST_F(LayoutTest, MoreTableEntriesThanTheTypeHoldsAreDropped) {
    LayoutLog log;
    // Type 7 has two slots, so ids 1 and 2 are kept and the two trailing zeros are dropped. The
    // dropped entries must still be read, or the windows would start at the wrong place.
    ASSERT_TRUE(read(layoutText(7, {1, 2, 0, 0}, threeWindows())));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_STREQ(table[0]->GetName(), "first");
    EXPECT_STREQ(table[1]->GetName(), "second");
    // The windows after the table are read in step.
    EXPECT_EQ(windows[0]->GetChildCount(), 2);
    EXPECT_NE(log.Text().find("4 table entries for a table of 2"), std::string::npos);
}

TEST_F(LayoutTest, BadActionIdsAndEntriesLeaveTheSlotNone) {
    auto root = withId(layoutRecord(kWndPlain, "root"), 0);
    addChild(*root, withId(layoutRecord(kWndPlain, "again"), 0));
    addChild(*root, withId(layoutRecord(kWndPlain, "far"), 9));
    LayoutLog log;
    // Three windows make 0 to 2 the usable ids. "root" takes id 0 first, so "again" cannot have
    // it, and "far" with 9 is out of range. Entry 0 finds "root", while entry 1 (id 2) and entry 2
    // (id 9) find no window.
    ASSERT_TRUE(read(layoutText(8, {0, 2, 9}, layoutWindows(std::move(root)))));
    ASSERT_EQ(table.size(), 3u);
    EXPECT_STREQ(table[0]->GetName(), "root");
    EXPECT_EQ(table[1], nullptr);
    EXPECT_EQ(table[2], nullptr);
    const std::string text = log.Text();
    EXPECT_NE(text.find("window again repeats the action id 0"), std::string::npos);
    EXPECT_NE(text.find("window far has the action id 9"), std::string::npos);
    EXPECT_NE(text.find("table entry 1 names no window"), std::string::npos);
}

TEST_F(LayoutTest, ARecordThatYieldsNoWindowEndsItsListAfterItsChildren) {
    for (int type : {kWndButtonToggle3, kWndItemIcon}) {
        auto root = layoutRecord(kWndPlain, "root");
        addChild(*root, layoutRecord(kWndPlain, "before"));
        LayoutRecord& none = addChild(*root, layoutRecord(type, "none"));
        // The child sits inside the record that gives no window, so its text has to be read even
        // though there is nothing to attach it to.
        addChild(none, layoutRecord(kWndPlain, "inside"));
        addChild(*root, layoutRecord(kWndPlain, "after"));
        auto sibling = layoutRecord(kWndPlain, "sibling");
        ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(root), std::move(sibling)))));
        // The root's list ends at the record; the root's sibling is read in step.
        ASSERT_EQ(windows.Count(), 2) << type;
        CinWnd* root0 = windows[windows.Count() - 2];
        // "before" stays, while "after" is neither attached to the root nor mistaken for the next
        // top-level window.
        ASSERT_EQ(root0->GetChildCount(), 1);
        EXPECT_STREQ(root0->GetChild(0)->GetName(), "before");
        EXPECT_STREQ(windows[windows.Count() - 1]->GetName(), "sibling");
        // The windows are deleted before the list is emptied, and the next type starts from an
        // empty list; otherwise the count of 2 above would not hold for it.
        for (int i = windows.Count() - 1; i >= 0; --i) {
            delete windows[i];
        }
        windows.Free();
    }
}

TEST_F(LayoutTest, AnUnknownTypeEndsTheReadingWithALogLine) {
    auto root = layoutRecord(kWndPlain, "root");
    addChild(*root, layoutRecord(kWndPlain, "kept"));
    addChild(*root, layoutRecord(42, "strange"));
    auto sibling = layoutRecord(kWndPlain, "sibling");
    LayoutLog log;
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(root), std::move(sibling)))));
    // Unlike a known type that yields no window, an unknown one stops the whole reading: "sibling"
    // is missing too. What was read before it is kept, and the call still succeeds.
    ASSERT_EQ(windows.Count(), 1);
    EXPECT_EQ(windows[0]->GetChildCount(), 1);
    EXPECT_NE(log.Text().find("unknown window type at window strange"), std::string::npos);
}

TEST_F(LayoutTest, NestingBeyondItsLimitEndsTheReading) {
    auto root = layoutRecord(kWndPlain, "level0");
    LayoutRecord* deepest = root.get();
    // The chain goes five levels past the limit, each record being the single child of the one
    // before.
    for (int level = 1; level <= kLayoutMaxDepth + 5; ++level) {
        deepest = &addChild(*deepest, layoutRecord(kWndPlain, ("level" + std::to_string(level)).c_str()));
    }
    LayoutLog log;
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(root)))));
    int depth = 0;
    // Following the first child counts the steps below the root. The root is level 0, so
    // kLayoutMaxDepth levels remain beneath it and the deeper ones are gone.
    for (CinWnd* window = windows[0]; window->GetChildCount() > 0; window = window->GetChild(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, kLayoutMaxDepth);
    EXPECT_NE(log.Text().find("records nested too deep"), std::string::npos);
}

// A file cut short: the record the cut falls into is read whole, its missing values as zeros (a plain
// window without children, action id 0), and the reading ends there.
TEST_F(LayoutTest, ATruncatedFileReadsAsZerosAndEnds) {
    const std::string text = layoutText(7, {1}, threeWindows());
    // Gives the offset just past the first occurrence of the part. The part must occur in the
    // text: for a missing one, npos plus its size would wrap round to a small, wrong offset.
    const auto after = [&](const std::string& part) { return text.find(part) + part.size(); };
    struct Cut {
        const char* what;
        size_t at;
        std::vector<std::string> names; // the root's name, then its children's
    };
    // The cuts move forward through the file. A window count with no record behind it creates
    // nothing, and a name cut in the middle is kept as far as it goes ("sec").
    const Cut cuts[] = {
        {"inside the header", after("TRANSLATION_TABLE:COMPONENTS="), {}},
        {"after the window count", after("INWND_CONT= 1"), {}},
        {"after the root's name", after("INWND_NAME= root"), {"root"}},
        {"after the first child's name", after("INWND_NAME= first"), {"root", "first"}},
        {"inside the last child's name", after("INWND_NAME= sec"), {"root", "first", "sec"}},
        {"before the last child's last value", text.size() - 10, {"root", "first", "second"}},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        // The windows of the previous cut are deleted and the list emptied, so the counts below
        // belong to this cut alone.
        for (int i = windows.Count() - 1; i >= 0; --i) {
            delete windows[i];
        }
        windows.Free();
        ASSERT_TRUE(read(text.substr(0, cut.at)));
        // Even the earliest cut comes after the component type, so type 7 and its two slots are
        // expected for every cut.
        EXPECT_EQ(componentType, 7);
        ASSERT_EQ(table.size(), 2u);
        if (cut.names.empty()) {
            EXPECT_EQ(windows.Count(), 0);
            continue;
        }
        ASSERT_EQ(windows.Count(), 1);
        CinWnd* root = windows[0];
        EXPECT_EQ(root->GetName(), cut.names[0]);
        ASSERT_EQ(root->GetChildCount(), static_cast<int>(cut.names.size()) - 1);
        for (int i = 0; i < root->GetChildCount(); ++i) {
            EXPECT_EQ(root->GetChild(i)->GetName(), cut.names[static_cast<size_t>(i) + 1]);
        }
        // The last record read: what the file lacks reads as zeros.
        CinWnd* last = root->GetChildCount() > 0 ? root->GetChild(root->GetChildCount() - 1) : root;
        FRect rect;
        last->GetRect(rect);
        // The final cut takes just ten characters off the end, so "second" still has its width of
        // 30, its color and its id 2. In the other cuts the record breaks off right after or
        // within the name, and these values read as 0.
        const bool whole = cut.names.back() == "second";
        EXPECT_EQ(last->GetType(), kWndPlain);
        EXPECT_EQ(rect.right - rect.left, whole ? 30.0f : 0.0f);
        EXPECT_EQ(last->GetColor(), whole ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(last->GetActionId(), whole ? 2 : 0);
        EXPECT_EQ(last->GetChildCount(), 0);
    }
}

TEST_F(LayoutTest, AChatWindowsOwnChildrenAreDeleted) {
    auto chat = layoutRecord(kWndChat, "chat");
    chat->components = 0;
    addChild(*chat, layoutRecord(kWndPlain, "stray"));
    LayoutLog log;
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(chat)))));
    ASSERT_EQ(windows.Count(), 1);
    // The child record is read and then deleted instead of attached. The file still succeeds, and
    // the log line names both the chat window and the child.
    EXPECT_EQ(windows[0]->GetChildCount(), 0);
    EXPECT_NE(log.Text().find("chat window chat cannot hold the child stray: deleted"), std::string::npos);
}

} // namespace
