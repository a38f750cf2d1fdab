// Menu files and the menu tree: the reader's checks on files from our writer and on broken ones, the
// tree's layout, opening and closing, clicks, right-drag scrolling and its draw (null back end).

#include "UITestDevice.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "tools/uilayout/MenuWriter.h"
#include "ui/MenuFile.h"
#include "ui/MenuTree.h"
#include "ui/StaticText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Each two spaces of indent are one level down, and the number that ends a line is the item's
// value, not part of its text. The records lie depth first: Wounds 0, Cuts 1, Burns 2, Deep burns
// 3, Poisons 4, Fevers 5. The tests that break a file find a record by this number, at
// kMenuHeaderSize + number * kMenuRecordSize, so a line added or moved here shifts their targets.
constexpr const char* kOutline = "# a small medic menu\n"
                                 "Wounds 1\n"
                                 "  Cuts 11\n"
                                 "  Burns 12\n"
                                 "    Deep burns 121\n"
                                 "Poisons 2\n"
                                 "Fevers 3\n";

// Turns an outline into the bytes of a menu file. A refused outline fails the test but still
// returns bytes: the ASSERT macros return without a value and cannot be used in a function like
// this one.
std::vector<uint8_t> menuBytes(const std::string& outline) {
    std::vector<uilayout::MenuItem> items;
    std::string error;
    EXPECT_TRUE(uilayout::parseMenuOutline(outline, items, error)) << error;
    return uilayout::writeMenuFile(items);
}

// The debug log goes to a file while the object lives.
class LogFile {
public:
    // A file left by an earlier run is removed first, since the tests compare the whole text or
    // count its lines.
    LogFile() : m_path((std::filesystem::temp_directory_path() / "vr_menu_tree_test.log").string()) {
        std::filesystem::remove(m_path);
        setDebugLogPath(m_path.c_str());
    }
    // The log is pointed elsewhere before the file goes, so a line logged between the two steps is
    // not aimed at a file just deleted.
    ~LogFile() {
        setDebugLogPath("");
        std::filesystem::remove(m_path);
    }
    // Gives an empty string when nothing was logged and the file does not exist. Binary mode keeps
    // the line ends as they were written, which the exact comparisons depend on.
    std::string text() const {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string m_path;
};

// Counts line ends, so a last line without one would not be counted.
int countLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// ---------------------------------------------------------------------------------------------
// The file

TEST(MenuFileTest, TheWriterPutsEveryItemBeforeItsDescendants) {
    const std::vector<uint8_t> bytes = menuBytes(kOutline);
    ASSERT_EQ(bytes.size(), kMenuHeaderSize + 6 * kMenuRecordSize);
    EXPECT_EQ(readLeU32(bytes.data()), kMenuFingerprint);
    // The header counts the top level only: 3, although the file holds six records.
    EXPECT_EQ(readLeI32(bytes.data() + 4), 3);
    EXPECT_EQ(readLeI32(bytes.data() + 8), 12);
    // Wounds: two children just behind its record.
    EXPECT_EQ(readLeI32(bytes.data() + 12 + 268), 2);
    // The offset of a child list is measured from the start of the file, not from the record that
    // holds it.
    EXPECT_EQ(readLeI32(bytes.data() + 12 + 272), static_cast<int32_t>(12 + kMenuRecordSize));
    const MenuFileContent content = readMenuFile(bytes.data(), bytes.size());
    EXPECT_EQ(content.status, MenuFileStatus::kRead);
    ASSERT_EQ(content.items.size(), 3u);
    EXPECT_EQ(content.items[0].text, "Wounds");
    EXPECT_EQ(content.items[0].value, 1);
    ASSERT_EQ(content.items[0].children.size(), 2u);
    EXPECT_EQ(content.items[0].children[1].text, "Burns");
    ASSERT_EQ(content.items[0].children[1].children.size(), 1u);
    EXPECT_EQ(content.items[0].children[1].children[0].text, "Deep burns");
    EXPECT_EQ(content.items[0].children[1].children[0].value, 121);
    EXPECT_EQ(content.items[2].text, "Fevers");
}

TEST(MenuFileTest, TheOutlineParserRefusesWhatItCannotWrite) {
    std::vector<uilayout::MenuItem> items;
    std::string error;
    // In turn: no value, a value that is no number, a step of two levels at once, an indent of a
    // single space, and a text of 300 characters, more than the 256 bytes a record has for it.
    const std::string bad[] = {"Wounds\n", "Wounds x\n", "Wounds 1\n    Too deep 2\n", " Odd indent 1\n",
                               std::string(300, 'a') + " 1\n"};
    for (const std::string& outline : bad) {
        EXPECT_FALSE(uilayout::parseMenuOutline(outline, items, error)) << outline;
        EXPECT_FALSE(error.empty());
    }
    // An outline without items is valid; the test of the empty tree builds its file this way.
    EXPECT_TRUE(uilayout::parseMenuOutline("", items, error));
    EXPECT_TRUE(items.empty());
}

struct BrokenCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> breakIt;
    // Counts top-level items only. An item whose child list is bad is itself kept, but reading
    // ends there: a fault below Wounds gives 1, because Poisons and Fevers are never reached.
    size_t topLevelKept;
};

TEST(MenuFileTest, BrokenFilesKeepTheItemsBeforeTheFault) {
    const size_t first = kMenuHeaderSize;
    const BrokenCase cases[] = {
        {"a child offset past the end",
         [&](std::vector<uint8_t>& b) { writeLeI32(b.data() + first + 272, 100000); }, 1},
        {"a child list pointing back at its parent (a loop)",
         [&](std::vector<uint8_t>& b) { writeLeI32(b.data() + first + 272, static_cast<int32_t>(first)); },
         1},
        {"an unterminated text",
         [&](std::vector<uint8_t>& b) {
             // Record 4 is Poisons. Its text field, bytes 8 to 263 of the record, is filled to the
             // end so that no terminating zero is left; Wounds, read before it, is all that stays.
             std::fill(b.begin() + static_cast<long>(first + kMenuRecordSize * 4 + 8),
                       b.begin() + static_cast<long>(first + kMenuRecordSize * 4 + 264), 'x');
         },
         1},
        {"100,000 declared items", [&](std::vector<uint8_t>& b) { writeLeI32(b.data() + 4, 100000); }, 3},
        {"a truncated file", [&](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }, 2},
        {"a header offset outside the file", [&](std::vector<uint8_t>& b) { writeLeI32(b.data() + 8, -4); },
         0},
    };
    for (const BrokenCase& c : cases) {
        // Built anew for each case, so that one case's damage does not reach the next.
        std::vector<uint8_t> bytes = menuBytes(kOutline);
        c.breakIt(bytes);
        const MenuFileContent content = readMenuFile(bytes.data(), bytes.size());
        EXPECT_EQ(content.status, MenuFileStatus::kDamaged) << c.what;
        EXPECT_FALSE(content.fault.empty()) << c.what;
        EXPECT_EQ(content.items.size(), c.topLevelKept) << c.what;
    }
}

TEST(MenuFileTest, NestingAndItemCountsAreLimited) {
    std::string deep;
    for (int level = 0; level < 40; ++level) {
        // Every level has one item, indented two spaces more than its parent, which makes a single
        // chain of 40 levels.
        deep += std::string(static_cast<size_t>(level) * 2, ' ') + "Level " + std::to_string(level) + "\n";
    }
    std::vector<uint8_t> bytes = menuBytes(deep);
    MenuFileContent content = readMenuFile(bytes.data(), bytes.size());
    EXPECT_EQ(content.status, MenuFileStatus::kDamaged);
    int depth = 0;
    // Following the first child is enough to measure the depth, as no level of the chain has a
    // second item.
    for (const std::vector<MenuFileItem>* items = &content.items; !items->empty();
         items = &(*items)[0].children) {
        ++depth;
    }
    EXPECT_EQ(depth, kMenuMaxDepth);

    std::string many;
    // Five items over the limit, all at the top level, so that only the item count can stop the
    // reader and not the depth.
    for (int i = 0; i < kMenuMaxItems + 5; ++i) {
        many += "Item " + std::to_string(i) + "\n";
    }
    bytes = menuBytes(many);
    content = readMenuFile(bytes.data(), bytes.size());
    EXPECT_EQ(content.status, MenuFileStatus::kDamaged);
    EXPECT_EQ(content.items.size(), static_cast<size_t>(kMenuMaxItems));
}

TEST(MenuFileTest, OnlyTheFirstFingerprintIsRead) {
    std::vector<uint8_t> bytes = menuBytes(kOutline);
    // The fingerprint is stored little-endian, so byte 3 is its highest byte; the other three
    // still match.
    bytes[3] = 0x02;
    EXPECT_EQ(readMenuFile(bytes.data(), bytes.size()).status, MenuFileStatus::kBadFingerprint);
    // Two bytes cannot hold the four of the fingerprint. Too short a buffer, or none at all, is
    // reported as a bad fingerprint and not as damage.
    EXPECT_EQ(readMenuFile(bytes.data(), 2).status, MenuFileStatus::kBadFingerprint);
    EXPECT_EQ(readMenuFile(nullptr, 0).status, MenuFileStatus::kBadFingerprint);
}

// ---------------------------------------------------------------------------------------------
// The tree

class MenuTreeTest : public UITest {
protected:
    // The tree lies at (50, 40) and is 200 wide, and the fixed mouse points of the tests depend on
    // that: with the default height it covers y 40 to 240, so (100, 230) is inside and (10, 10)
    // outside. The scrolling tests pass a height of 60 to make their lines overflow.
    CMenuTree* tree(const std::vector<uint8_t>& file, float height = 200.0f) {
        useArchive({{"ui\\medic.uim", file}});
        auto* created =
            new CMenuTree("ui\\computer.uim", "tree", 50, 40, 200, height, device, nullptr, nullptr);
        created->SetDepth(0.5f);
        ui->AddWindow(created);
        return created;
    }
    // Measured from the top of the tree, not of the screen; it turns negative once the line is
    // scrolled out above.
    static float top(const CMenuNode* node) { return node->LineTop(); }
    static float left(const CMenuNode* node) {
        FRect rect;
        node->Line()->GetRect(rect);
        return rect.left;
    }
    // One frame of the interface. A drag scrolls here, a step per call, and not in the mouse
    // handler.
    void frame() {
        ui->BuildDrawList();
        ui->DrawWindows();
    }
    // A point on a node's line, in screen pixels.
    FPoint on(const CMenuTree* t, const CMenuNode* node) {
        // The point is 30 pixels in from the tree's left edge and one below the line's top. Burns
        // starts at 36, so a press on it lands left of its text and still counts: a line is found
        // by its height alone. Ask for the point again before each press, because opening and
        // scrolling move the lines.
        FRect screen;
        t->GetScreenRect(screen);
        return FPoint{screen.left + 30.0f, screen.top + top(node) + 1.0f};
    }
};

TEST_F(MenuTreeTest, LinesStepEighteenPixelsInPerLevelAndChildrenLieBelowTheirParent) {
    CMenuTree* t = tree(menuBytes(kOutline));
    EXPECT_EQ(t->GetType(), kWndMenuTree);
    EXPECT_STREQ(t->GetFileName(), "ui\\computer.uim");
    CMenuNode* root = t->GetRootNode();
    EXPECT_EQ(root->Text(), "~");
    EXPECT_TRUE(root->IsExpanded());
    ASSERT_EQ(root->ChildCount(), 3);
    CMenuNode* wounds = root->Child(0);
    // The line height is read from the node, and the expected positions are multiples of it, so
    // the test does not depend on the size of the font.
    const int h = wounds->LineHeight();
    EXPECT_GT(h, 0);
    EXPECT_EQ(wounds->Height(), h);
    EXPECT_FALSE(wounds->IsExpanded());
    EXPECT_EQ(wounds->Line()->GetText(), std::string("Wounds"));
    EXPECT_EQ(std::string(wounds->Line()->GetFontName()), "Arial");
    EXPECT_EQ(left(wounds), 18.0f);
    EXPECT_EQ(left(wounds->Child(0)), 36.0f);
    EXPECT_EQ(left(wounds->Child(1)->Child(0)), 54.0f);
    EXPECT_EQ(top(wounds), 0.0f);
    // The children of a closed branch already have their places, as if it were open. Cuts
    // therefore has the same top as Poisons, and Burns the same as Fevers, so a search for the
    // line under the mouse must pass over closed branches.
    EXPECT_EQ(top(wounds->Child(0)), static_cast<float>(h));
    EXPECT_EQ(top(wounds->Child(1)), static_cast<float>(2 * h));
    EXPECT_EQ(top(wounds->Child(1)->Child(0)), static_cast<float>(3 * h));
    EXPECT_EQ(top(root->Child(1)), static_cast<float>(h)) << "branches start closed";
    EXPECT_EQ(top(root->Child(2)), static_cast<float>(2 * h));
    EXPECT_EQ(t->GetLastVisibleNode(), root->Child(2));
}

TEST_F(MenuTreeTest, ClicksSelectThenOpenThenClose) {
    CMenuTree* t = tree(menuBytes(kOutline));
    CMenuNode* root = t->GetRootNode();
    CMenuNode* wounds = root->Child(0);
    const int h = wounds->LineHeight();
    // The first press on a line only selects it; a press on the line already selected opens or
    // closes it.
    EXPECT_TRUE(t->OnLButtonDown(on(t, wounds)));
    EXPECT_EQ(t->GetSelectedNode(), wounds);
    EXPECT_FALSE(wounds->IsExpanded());
    EXPECT_TRUE(t->OnLButtonDown(on(t, wounds)));
    EXPECT_TRUE(wounds->IsExpanded());
    // A node's height covers its own line and the open lines below it: Wounds, Cuts and Burns make
    // three.
    EXPECT_EQ(wounds->Height(), 3 * h);
    EXPECT_EQ(top(root->Child(1)), static_cast<float>(3 * h)) << "moved down by its two children";
    EXPECT_EQ(top(root->Child(2)), static_cast<float>(4 * h));
    EXPECT_EQ(t->GetLastVisibleNode(), root->Child(2));
    // A child line is found inside the open branch; opening it moves its parent's later siblings too.
    CMenuNode* burns = wounds->Child(1);
    t->OnLButtonDown(on(t, burns));
    EXPECT_EQ(t->GetSelectedNode(), burns);
    t->OnLButtonDown(on(t, burns));
    EXPECT_TRUE(burns->IsExpanded());
    EXPECT_EQ(wounds->Height(), 4 * h);
    EXPECT_EQ(top(root->Child(1)), static_cast<float>(4 * h));
    // Burns is the selected line by now, so the first press only moves the selection to Wounds and
    // the second closes it. The height falls back to one line although nothing closed Burns
    // inside.
    t->OnLButtonDown(on(t, wounds));
    t->OnLButtonDown(on(t, wounds));
    EXPECT_FALSE(wounds->IsExpanded());
    EXPECT_EQ(wounds->Height(), h);
    EXPECT_EQ(top(root->Child(1)), static_cast<float>(h));
    // A line without children is only selected; a press inside on no line is taken all the same.
    t->OnLButtonDown(on(t, root->Child(2)));
    t->OnLButtonDown(on(t, root->Child(2)));
    EXPECT_FALSE(root->Child(2)->IsExpanded());
    EXPECT_TRUE(t->OnLButtonDown(FPoint{100, 230}));
    EXPECT_EQ(t->GetSelectedNode(), root->Child(2));
    EXPECT_FALSE(t->OnLButtonDown(FPoint{10, 10}));
}

TEST_F(MenuTreeTest, AnEmptyFileLeavesTheRootAsTheLastVisibleNode) {
    CMenuTree* t = tree(menuBytes(""));
    EXPECT_EQ(t->GetRootNode()->ChildCount(), 0);
    // With no line to show, the root itself is returned rather than null.
    EXPECT_EQ(t->GetLastVisibleNode(), t->GetRootNode());
    t->ScrollDown(5);
    t->ScrollUp(5);
    EXPECT_TRUE(t->OnLButtonDown(FPoint{100, 50}));
    EXPECT_EQ(t->GetSelectedNode(), nullptr);
    // Nothing is checked after this: drawing without lines or a selection just has to come to its
    // end.
    frame();
}

TEST_F(MenuTreeTest, ARightDragScrollsATenthOfTheDragEachFrameUntilTheLastLineIsInside) {
    std::string outline;
    for (int i = 0; i < 12; ++i) {
        outline += "Line " + std::to_string(i) + "\n";
    }
    CMenuTree* t = tree(menuBytes(outline), 60.0f);
    CMenuNode* first = t->GetRootNode()->Child(0);
    CMenuNode* last = t->GetRootNode()->Child(11);
    EXPECT_TRUE(t->OnRButtonDown(FPoint{100, 50}));
    EXPECT_FALSE(t->OnMouseMove(FPoint{100, 100}));
    // The pointer is 50 pixels below the point of the press, and a tenth of that is 5 pixels a
    // frame. Dragging down moves the lines up.
    EXPECT_FLOAT_EQ(t->GetScrollSpeed(), 5.0f);
    frame();
    EXPECT_EQ(top(first), -5.0f);
    int frames = 1;
    // Runs until a frame leaves the first line where it was. The cap ends the loop if the
    // scrolling never stops; the last line would then be far above the tree and fail the lower
    // bound below.
    for (; frames < 100; ++frames) {
        const float before = top(first);
        frame();
        if (top(first) == before) {
            break;
        }
        EXPECT_EQ(top(first), before - 5.0f);
    }
    FRect line;
    last->Line()->GetRect(line);
    EXPECT_LT(line.bottom, 60.0f) << "stops once the last line ends inside the tree";
    EXPECT_GE(line.bottom, 55.0f) << "one step may pass the limit by up to its amount";
    // Dragging up scrolls back until the first line's top is inside again.
    EXPECT_FALSE(t->OnMouseMove(FPoint{100, 0}));
    // The pointer is now 50 pixels above the point of the press, so the lines come back at the
    // same pace. A hundred frames are more than the way down took, and the surplus ones show that
    // the scrolling stops by itself.
    for (int i = 0; i < 100; ++i) {
        frame();
    }
    EXPECT_GE(top(first), 0.0f);
    EXPECT_LT(top(first), 5.0f);
    EXPECT_FALSE(t->OnRButtonUp(FPoint{100, 0}));
    EXPECT_FALSE(t->IsDragging());
    EXPECT_FALSE(t->OnRButtonDown(FPoint{10, 10})) << "outside";
}

TEST_F(MenuTreeTest, OpeningABranchBelowTheBottomScrollsItIntoView) {
    std::string outline;
    for (int i = 0; i < 4; ++i) {
        outline += "Line " + std::to_string(i) + " " + std::to_string(i) + "\n";
    }
    outline += "Branch 9\n  One 1\n  Two 2\n";
    CMenuTree* t = tree(menuBytes(outline), 60.0f);
    CMenuNode* branch = t->GetRootNode()->Child(4);
    const int h = branch->LineHeight();
    // Four lines, the branch and its two children must not fit into 60 pixels, or nothing would
    // scroll. The branch's own line must still be inside to be pressed, so the line height has to
    // be from 9 to 14. With 10, the branch starts at 40 and ends at 70 once open, and is scrolled
    // up by 10 to start at 30.
    ASSERT_GT(static_cast<float>(4 * h + 3 * h), 60.0f);
    t->OnLButtonDown(on(t, branch));
    t->OnLButtonDown(on(t, branch));
    ASSERT_TRUE(branch->IsExpanded());
    // Scrolled up by the overflow: the branch's last child ends at the tree's bottom.
    EXPECT_EQ(top(branch) + static_cast<float>(branch->Height()), 60.0f);
    EXPECT_EQ(t->GetLastVisibleNode(), branch->Child(1));
}

TEST_F(MenuTreeTest, TheDrawShowsOpenLinesWithTheMarkerAndTheBarOverTheSelection) {
    CMenuTree* t = tree(menuBytes(kOutline));
    auto* marker = new CinWnd("marker", 0, 0, 8, 8, t, nullptr);
    marker->SetDevice(device);
    t->SetExpandMarker(marker);
    draws().clear();
    frame();
    // Three top-level lines and one marker (only Wounds has children).
    const size_t closed = draws().size();
    // One marker window serves all the lines and is moved to each line that has children, so its
    // rectangle tells of the last one drawn. Here that is Wounds, at left 18 and top 0, which
    // gives 6 and -0.5.
    FRect markerRect;
    marker->GetRect(markerRect);
    EXPECT_EQ(markerRect.left, 18.0f - 12.0f);
    EXPECT_EQ(markerRect.top, 0.0f + 7.5f - 8.0f);
    CMenuNode* wounds = t->GetRootNode()->Child(0);
    t->OnLButtonDown(on(t, wounds));
    t->OnLButtonDown(on(t, wounds));
    draws().clear();
    frame();
    EXPECT_GT(draws().size(), closed) << "the children, Burns' marker and the bar";
    EXPECT_EQ(marker->GetTextureState(), 0) << "the last marker drawn is Burns', closed";
    FRect bar;
    t->GetHighlightBar()->GetRect(bar);
    // In the tree's own coordinates: the bar starts three pixels left of the line's 18 and runs to
    // the tree's right edge.
    EXPECT_EQ(bar.left, 15.0f);
    EXPECT_EQ(bar.right, 200.0f);
    EXPECT_EQ(bar.top, 0.0f);
    // The highest byte is the alpha, 0x33 of 0xFF or one fifth, so the text stays readable under
    // the bar drawn over it.
    EXPECT_EQ(t->GetHighlightBar()->GetColor(), 0x33111100u);
    // The last draw is the bar's quad at the selected line.
    const RecordedDraw& last = draws().back();
    // Vertex 1 is the quad's top left corner, in screen pixels: 64.5 and 39.5, with the half-pixel
    // shift that lines texels up with pixels in Direct3D 8.
    ASSERT_EQ(last.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(last.vertices[1].x, 50.0f + 15.0f - 0.5f);
    EXPECT_FLOAT_EQ(last.vertices[1].y, 40.0f - 0.5f);
}

TEST_F(MenuTreeTest, AWrongFingerprintLogsOneLineAndShowsNothing) {
    std::vector<uint8_t> bytes = menuBytes(kOutline);
    bytes[3] = 0x02;
    // Has to exist before the tree is made, since the file is read, and its fault logged, while
    // tree() runs.
    LogFile log;
    CMenuTree* t = tree(bytes);
    EXPECT_EQ(log.text(), "File ui\\computer.uim has invalid fingerprint\n");
    EXPECT_EQ(t->GetRootNode()->ChildCount(), 0);
    EXPECT_EQ(t->GetLastVisibleNode(), t->GetRootNode());
}

TEST_F(MenuTreeTest, ABrokenFileGivesAPartialTreeAndOneLogLine) {
    std::vector<uint8_t> bytes = menuBytes(kOutline);
    // Burns' child list points back at Wounds.
    writeLeI32(bytes.data() + kMenuHeaderSize + 2 * kMenuRecordSize + 272,
               static_cast<int32_t>(kMenuHeaderSize));
    LogFile log;
    CMenuTree* t = tree(bytes);
    // However much of the tree is lost, a damaged file may log one line only, and that line has to
    // name the file.
    EXPECT_EQ(countLines(log.text()), 1) << log.text();
    EXPECT_NE(log.text().find("ui\\computer.uim"), std::string::npos);
    // Reading ends at Burns' child list: Wounds stays with both Cuts and Burns, while Poisons and
    // Fevers, which come later in the file, are missing.
    ASSERT_EQ(t->GetRootNode()->ChildCount(), 1);
    EXPECT_EQ(t->GetRootNode()->Child(0)->ChildCount(), 2);
}

TEST_F(MenuTreeTest, AMissingEntryLeavesTheTreeEmpty) {
    // The archive holds a valid menu, but under another name, so an empty tree can only come from
    // the failed lookup.
    useArchive({{"ui\\other.uim", menuBytes(kOutline)}});
    auto* t = new CMenuTree("ui\\medic.uim", "tree", 0, 0, 100, 100, device, nullptr, nullptr);
    ui->AddWindow(t);
    EXPECT_EQ(t->GetRootNode()->ChildCount(), 0);
    EXPECT_EQ(t->GetLastVisibleNode(), t->GetRootNode());
}

} // namespace
