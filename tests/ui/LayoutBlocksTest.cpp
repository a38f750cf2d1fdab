// Layout type blocks: one row per window type whose widget's getters must return the file's values,
// and the blocks' special words and nested records.

#include "LayoutFixtures.h"

#include "ui/ArcProgressBar.h"
#include "ui/ArcSlideWindow.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/Cursor.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/LayoutBuilder.h"
#include "ui/Led.h"
#include "ui/ListView.h"
#include "ui/MenuTree.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/TextButton.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The pixels are left, top, right and bottom inside a texture of the given size. The layout turns
// them into texture coordinates by dividing by width and height.
LayoutPicture texturedState(const char* name, int width, int height, LayoutPixels pixels, int value = 0) {
    LayoutPicture state;
    state.hasTexture = true;
    state.textureName = name;
    state.width = width;
    state.height = height;
    state.pixels = pixels;
    state.value = value;
    return state;
}

// The window must be a CFrame, as the cast does not check it. The buffer starts zeroed and its
// last byte is held back, so the title stays terminated even when it fills the rest.
std::string frameTitle(const CinWnd* window) {
    char title[256] = {};
    static_cast<const CFrame*>(window)->GetTitle(title, sizeof(title) - 1);
    return title;
}

// One row of the type table: fill puts the type's own values into a fresh record before it is
// written out as text, and check reads them back from the finished widget.
struct TypeRow {
    const char* what;
    int type;
    std::function<void(LayoutRecord&)> fill;
    // Null for a type that yields no window.
    std::function<void(CinWnd*)> check;
};

const std::vector<TypeRow>& typeRows() {
    // Built once and shared by later calls. An ASSERT inside a check leaves only that lambda, so
    // the test carries on with its next steps and rows after a failure.
    static const std::vector<TypeRow> rows = {
        {"plain window", kWndPlain,
         [](LayoutRecord& r) {
             r.picture = texturedState("plain.tga", 64, 64, {0, 0, 32, 32});
         },
         [](CinWnd* w) { EXPECT_STREQ(w->GetStateTextureName(0), "plain.tga"); }},
        {"button", kWndButton,
         [](LayoutRecord& r) {
             r.buttonMode = CButton::kToggleButton;
             // The record's state 0 becomes the widget's state 1, and its state 1 the widget's
             // state 2. With a height of 96, the rows 32 to 64 give the coordinates 1/3 and 2/3.
             r.buttonStates[0] = texturedState("pressed.tga", 32, 96, {0, 32, 32, 64}, 7);
             // This state has no texture. Its pixel rectangle and value must survive all the same:
             // right is 3 and the value 9, under an empty texture name.
             r.buttonStates[1].pixels = {1, 2, 3, 4};
             r.buttonStates[1].value = 9;
         },
         [](CinWnd* w) {
             auto* button = dynamic_cast<CButton*>(w);
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->GetMode(), CButton::kToggleButton);
             EXPECT_STREQ(button->GetStateTextureName(1), "pressed.tga");
             FRect coords;
             button->GetStateTexCoords(coords, 1);
             EXPECT_FLOAT_EQ(coords.top, 1.0f / 3.0f);
             EXPECT_FLOAT_EQ(coords.bottom, 2.0f / 3.0f);
             EXPECT_EQ(button->GetStateValue(1), 7);
             EXPECT_STREQ(button->GetStateTextureName(2), "");
             EXPECT_EQ(button->GetPixelTexCoords(2).right, 3.0f);
             EXPECT_EQ(button->GetStateValue(2), 9);
         }},
        {"button without window", kWndButtonToggle3, [](LayoutRecord&) {}, nullptr},
        {"list view", kWndListView,
         [](LayoutRecord& r) {
             r.elementWidth = 40;
             r.elementHeight = 36;
             r.elementSpace = 2;
             // Order decides the role: the first nested button turns to the next page, the second
             // to the previous one. No selection is announced, so the selection window stays null.
             r.nested.push_back(layoutRecord(kWndButton, "next"));
             r.nested.push_back(layoutRecord(kWndButton, "prev"));
         },
         [](CinWnd* w) {
             auto* list = dynamic_cast<CListView*>(w);
             ASSERT_NE(list, nullptr);
             float width = 0.0f;
             float height = 0.0f;
             list->GetElementSize(&width, &height);
             EXPECT_EQ(width, 40.0f);
             EXPECT_EQ(height, 36.0f);
             EXPECT_EQ(list->GetElementSpace(), 2.0f);
             ASSERT_NE(list->GetNextButton(), nullptr);
             EXPECT_STREQ(list->GetNextButton()->GetName(), "next");
             EXPECT_STREQ(list->GetPrevButton()->GetName(), "prev");
             EXPECT_EQ(list->GetSelectionWnd(), nullptr);
         }},
        {"progress bar", kWndProgressBar,
         [](LayoutRecord& r) {
             // The position lies between the two ends, and the five values differ enough that a
             // swapped pair would show.
             r.start = 10;
             r.end = 90;
             r.position = 40;
             r.orientation = 3;
             r.showArrow = 0;
         },
         [](CinWnd* w) {
             auto* bar = dynamic_cast<CProgressBar*>(w);
             ASSERT_NE(bar, nullptr);
             EXPECT_EQ(bar->GetStart(), 10);
             EXPECT_EQ(bar->GetEnd(), 90);
             EXPECT_EQ(bar->GetPosition(), 40);
             EXPECT_EQ(bar->GetOrientation(), 3);
             EXPECT_EQ(bar->GetShowArrow(), 0);
         }},
        {"item icon", kWndItemIcon, [](LayoutRecord&) {}, nullptr},
        {"static text", kWndStaticText,
         [](LayoutRecord& r) {
             r.fontSize = 10;
             r.hasText = true;
             // An underscore in the file stands for a blank, since words there are split at
             // blanks. The row sets no colour, so the panel's text colour must come out.
             r.text = "Hello_world";
         },
         [](CinWnd* w) {
             auto* label = dynamic_cast<CStaticText*>(w);
             ASSERT_NE(label, nullptr);
             EXPECT_STREQ(label->GetText(), "Hello world");
             EXPECT_STREQ(label->GetFontName(), "Arial");
             EXPECT_EQ(label->GetFontSize(), 10);
             EXPECT_EQ(label->GetColor(), g_dwPanelTextColor);
         }},
        {"arc progress bar", kWndArcProgressBar,
         [](LayoutRecord& r) {
             r.start = 1;
             r.end = 60;
             r.position = 30;
             // The start angle is larger than the end angle on purpose: the gauge must keep the
             // order and not sort them.
             r.startAngle = 180;
             r.endAngle = 0;
             r.showStats = 1;
             r.statsId = 4;
         },
         [](CinWnd* w) {
             auto* gauge = dynamic_cast<CArcProgressBar*>(w);
             ASSERT_NE(gauge, nullptr);
             EXPECT_EQ(gauge->getStart(), 1);
             EXPECT_EQ(gauge->getEnd(), 60);
             EXPECT_EQ(gauge->getPosition(), 30);
             EXPECT_EQ(gauge->getStartAngle(), 180);
             EXPECT_EQ(gauge->getEndAngle(), 0);
             EXPECT_TRUE(gauge->getShowStats());
             EXPECT_EQ(gauge->getStatsId(), 4);
         }},
        {"chat window", kWndChat,
         [](LayoutRecord& r) {
             r.minWidth = 300;
             r.minHeight = 60;
             r.maxWidth = 500;
             r.maxHeight = 400;
         },
         [](CinWnd* w) {
             auto* chat = dynamic_cast<CChatWindow*>(w);
             ASSERT_NE(chat, nullptr);
             int limits[4] = {};
             // The limits come back as minimum width, minimum height, maximum width and maximum
             // height, so the checks on 0 and 3 cover both ends of the list.
             chat->GetSizeLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
             EXPECT_EQ(limits[0], 300);
             EXPECT_EQ(limits[3], 400);
             // The row nests no components, so the chat window has to make each of them itself,
             // and none may carry an action id.
             for (int i = 0; i < CChatWindow::kComponentCount; ++i) {
                 ASSERT_NE(chat->GetComponent(i), nullptr);
                 EXPECT_TRUE(chat->GetComponent(i)->HasNoActionId());
             }
         }},
        {"edit box", kWndEditBox,
         [](LayoutRecord& r) {
             r.showHints = 1;
             r.antialias = 1;
             r.password = 1;
             r.maxLength = 12;
             r.sender = 1;
             r.cursorCycle = 0.5f;
             r.text = "secret";
         },
         [](CinWnd* w) {
             auto* box = dynamic_cast<CEditBox*>(w);
             ASSERT_NE(box, nullptr);
             EXPECT_TRUE(box->GetShowHints());
             // Antialiasing has no getter of its own here; it shows up as one bit of the font
             // flags.
             EXPECT_NE(box->GetFontFlags() & CEditBox::kAntialiasFontFlag, 0);
             EXPECT_TRUE(box->IsPassword());
             EXPECT_EQ(box->GetMaxLength(), 12);
             EXPECT_TRUE(box->IsSender());
             EXPECT_FLOAT_EQ(box->GetCursorCycleTime(), 0.5f);
             EXPECT_STREQ(box->Text(), "secret");
             char font[64] = {};
             int size = 0;
             // The last argument is the size of the face buffer. The row sets no font, so the face
             // and the size 8 are defaults.
             box->GetFont(font, &size, sizeof(font));
             EXPECT_STREQ(font, "Arial");
             EXPECT_EQ(size, 8);
         }},
        {"text box", kWndTextBox,
         [](LayoutRecord& r) {
             r.wrapIndent = 12;
             // Zeroed first, so the copied names are followed by zeros and no field reaches the
             // file with a random value.
             TextBoxStyle style{};
             std::strcpy(style.name, "Whisper");
             std::strcpy(style.fontFace, "Times_New_Roman");
             style.size = 11;
             style.color = 0xFF00FF00;
             style.flags = 2;
             // The number beside the style is its slot. Slot 3 is filled alone, which shows that
             // the slot is taken from the file and not counted up from 0.
             r.styles.emplace_back(3, style);
         },
         [](CinWnd* w) {
             auto* box = dynamic_cast<CTextBoxScrollBar*>(w);
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(box->GetWrapIndent(), 12);
             TextBoxStyle style{};
             box->GetStyle(3, &style);
             EXPECT_STREQ(style.name, "Whisper");
             EXPECT_STREQ(style.fontFace, "Times New Roman");
             EXPECT_EQ(style.size, 11);
             EXPECT_EQ(style.color, 0xFF00FF00u);
             EXPECT_EQ(style.flags, 2);
             // Not under a chat window: no first line.
             EXPECT_EQ(box->GetNewestLine(), nullptr);
         }},
        {"cursor", kWndCursor,
         [](LayoutRecord& r) {
             r.states.push_back(texturedState("arrow.tga", 32, 32, {0, 0, 16, 16}));
             r.states.back().stateName = "Arrow";
             // A state with a name but no texture, so the reader must cope with a group that
             // carries no picture.
             r.states.emplace_back();
             r.states.back().stateName = "Hand";
         },
         [](CinWnd* w) {
             auto* cursor = dynamic_cast<CCursor*>(w);
             ASSERT_NE(cursor, nullptr);
             EXPECT_EQ(w->GetType(), kWndCursor);
             EXPECT_STREQ(cursor->GetStateNameAt(0), "Arrow");
             EXPECT_STREQ(cursor->GetStateNameAt(1), "Hand");
             // The file gives two states; a state it leaves out answers with a name made from its
             // index.
             EXPECT_STREQ(cursor->GetStateNameAt(2), "Cursor_2");
             EXPECT_STREQ(cursor->GetStateTextureName(0), "arrow.tga");
             FRect coords;
             cursor->GetStateTexCoords(coords, 0);
             // The right edge is pixel 16 of a texture 32 wide, hence 0.5.
             EXPECT_FLOAT_EQ(coords.right, 0.5f);
             EXPECT_EQ(cursor->GetTextureState(), 0);
         }},
        {"slide window", kWndSlide,
         [](LayoutRecord& r) {
             r.shown = 0;
             // The second position becomes the slide's target. It may be negative, which puts the
             // target to the left of its parent's origin.
             r.secondX = -200;
             r.secondY = 35;
             r.transitionTime = 12.5f;
         },
         [](CinWnd* w) {
             auto* slide = dynamic_cast<CSlideWindow*>(w);
             ASSERT_NE(slide, nullptr);
             EXPECT_FALSE(slide->IsShown());
             EXPECT_EQ(slide->GetTargetX(), -200);
             EXPECT_EQ(slide->GetTargetY(), 35);
             EXPECT_FLOAT_EQ(slide->GetTransitionTime(), 12.5f);
         }},
        {"arc slide window", kWndArcSlide,
         [](LayoutRecord& r) {
             r.angle1 = 15.0f;
             r.angle2 = 90.0f;
             r.rotationX = 4.0f;
             r.rotationY = 8.0f;
         },
         [](CinWnd* w) {
             auto* swing = dynamic_cast<CArcSlideWindow*>(w);
             ASSERT_NE(swing, nullptr);
             EXPECT_EQ(swing->GetAngle1(), 15.0f);
             // The window starts at its first angle, so the current angle equals angle 1 before
             // any movement.
             EXPECT_EQ(swing->GetCurrentAngle(), 15.0f);
             EXPECT_EQ(swing->GetAngle2(), 90.0f);
             float x = 0.0f;
             float y = 0.0f;
             swing->GetRotationPoint(&x, &y);
             EXPECT_EQ(x, 4.0f);
             EXPECT_EQ(y, 8.0f);
         }},
        {"menu tree", kWndMenuTree,
         [](LayoutRecord& r) {
             r.menuFile = "ui\\medic.uim";
             // The nested window becomes the marker for expandable entries. It is held apart from
             // the children, so the child count stays 0, and it gets its own colour and no action
             // id.
             r.nested.push_back(layoutRecord(kWndPlain, "marker"));
         },
         [](CinWnd* w) {
             auto* tree = dynamic_cast<CMenuTree*>(w);
             ASSERT_NE(tree, nullptr);
             EXPECT_STREQ(tree->GetFileName(), "ui\\medic.uim");
             ASSERT_NE(tree->GetExpandMarker(), nullptr);
             EXPECT_STREQ(tree->GetExpandMarker()->GetName(), "marker");
             EXPECT_EQ(tree->GetExpandMarker()->GetColor(), 0xFF8BD0E4u);
             EXPECT_TRUE(tree->GetExpandMarker()->HasNoActionId());
             EXPECT_EQ(tree->GetChildCount(), 0);
         }},
        {"LED", kWndLed,
         [](LayoutRecord& r) {
             // An LED reads its states in the same form as a cursor, starting with index 0.
             r.states.push_back(texturedState("led.tga", 16, 16, {0, 0, 16, 16}));
             r.states.back().stateName = "Lit";
         },
         [](CinWnd* w) {
             auto* led = dynamic_cast<CLed*>(w);
             ASSERT_NE(led, nullptr);
             EXPECT_STREQ(led->GetStateNameAt(0), "Lit");
             EXPECT_STREQ(led->GetStateTextureName(0), "led.tga");
         }},
        {"frame", kWndFrame,
         [](LayoutRecord& r) {
             r.text = "Options_page";
             r.fontSize = 9;
         },
         [](CinWnd* w) {
             auto* frame = dynamic_cast<CFrame*>(w);
             ASSERT_NE(frame, nullptr);
             // A frame's title turns underscores into blanks just as a static text does.
             EXPECT_EQ(frameTitle(frame), "Options page");
             EXPECT_EQ(frame->GetFontSize(), 9);
         }},
        {"text button", kWndTextButton,
         [](LayoutRecord& r) {
             r.buttonMode = 1;
             r.text = "Log_in";
             r.fontSize = 9;
             r.color = 0xFF223344;
         },
         [](CinWnd* w) {
             auto* button = dynamic_cast<CTextButton*>(w);
             ASSERT_NE(button, nullptr);
             char caption[64] = {};
             button->GetText(caption, sizeof(caption) - 1);
             EXPECT_STREQ(caption, "Log in");
             EXPECT_EQ(button->GetFontSize(), 9);
             EXPECT_EQ(button->GetMode(), 1);
             EXPECT_EQ(button->GetColor(), 0xFF223344u);
             // The row sets only the text colour; the two background colours are defaults, and the
             // pressed one differs from the normal one.
             EXPECT_EQ(button->GetNormalBackgroundColor(), 0xFF5F8055u);
             EXPECT_EQ(button->GetPressedBackgroundColor(), 0xFF324129u);
         }},
    };
    return rows;
}

TEST_F(LayoutTest, EachTypeBuildsItsWidgetWithTheFilesValues) {
    // A new row must raise this number too, which guards against a row being lost unnoticed.
    ASSERT_EQ(typeRows().size(), 18u);
    for (const TypeRow& row : typeRows()) {
        SCOPED_TRACE(row.what);
        auto root = layoutRecord(kWndPlain, "root");
        // The reference stays valid while the root owns the record, so the row can still fill it
        // in. Once the root has been moved into the text, it must not be used.
        LayoutRecord& record = addChild(*root, withId(layoutRecord(row.type, "widget"), 1));
        row.fill(record);
        // A plain sibling behind the widget shows that the reader stopped exactly at the end of
        // the widget's block. One value too many or too few would garble this record.
        addChild(*root, layoutRecord(kWndPlain, "after"));
        ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(root)))));
        // Each read appends to the same list, so the newest window is the last one.
        CinWnd* parent = windows[windows.Count() - 1];
        // For a type without a window the parent ends up with no children: neither the widget nor
        // the record after it is attached.
        if (!row.check) {
            EXPECT_EQ(parent->GetChildCount(), 0);
            continue;
        }
        ASSERT_EQ(parent->GetChildCount(), 2);
        CinWnd* widget = parent->GetChild(0);
        EXPECT_EQ(widget->GetType(), row.type);
        EXPECT_STREQ(widget->GetName(), "widget");
        EXPECT_EQ(widget->GetParent(), parent);
        EXPECT_EQ(widget->GetActionId(), 1);
        // The widget must have been given the test's device, without which it could not load or
        // draw its pictures.
        EXPECT_EQ(widget->GetDevice(), device);
        row.check(widget);
        EXPECT_STREQ(parent->GetChild(1)->GetName(), "after");
    }
}

TEST_F(LayoutTest, FrameTitlesNoneAndUnderscores) {
    // Only the whole word NONE means no title. NONE_1 is an ordinary title with its underscore
    // replaced, and a tilde stays as it is, unlike in a static text.
    const std::pair<const char*, const char*> cases[] = {{"NONE", ""}, {"NONE_1", "NONE 1"}, {"~", "~"}};
    for (const auto& [word, title] : cases) {
        auto frame = layoutRecord(kWndFrame, "frame");
        frame->text = word;
        ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(frame)))));
        EXPECT_EQ(frameTitle(windows[windows.Count() - 1]), title) << word;
    }
}

TEST_F(LayoutTest, StaticTextWordsTildeAndUnderscores) {
    // A leading tilde gives an empty text and whatever follows it is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"~", ""}, {"~anything", ""}, {"Hello_world", "Hello world"}};
    for (const auto& [word, text] : cases) {
        auto label = layoutRecord(kWndStaticText, "label");
        label->hasText = true;
        label->text = word;
        ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(label)))));
        auto* got = static_cast<CStaticText*>(windows[windows.Count() - 1]);
        // The tilde yields an empty string, not null. Null is kept for a label whose record has no
        // text at all, as the last part of the test checks.
        ASSERT_NE(got->GetText(), nullptr);
        EXPECT_STREQ(got->GetText(), text) << word;
    }
    // hasText is left unset, so the file carries no text for this label.
    auto silent = layoutRecord(kWndStaticText, "label");
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(silent)))));
    EXPECT_EQ(static_cast<CStaticText*>(windows[windows.Count() - 1])->GetText(), nullptr);
}

TEST_F(LayoutTest, AnEditBoxTextCarriesLineFeedsAsByteOne) {
    auto box = layoutRecord(kWndEditBox, "box");
    // The text has five characters, so the limit must leave room for them or the check would see a
    // cut text.
    box->maxLength = 100;
    box->cursorCycle = 1.0f;
    // The literal is split because b is a hex digit: written in one piece, the escape would read
    // as the single character 0x1B.
    box->text = "a\x01"
                "b_c";
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(box)))));
    auto* got = static_cast<CEditBox*>(windows[0]);
    // Byte 1 comes back as a line feed, which makes two lines. The underscore stays, because an
    // edit box does not turn it into a blank.
    EXPECT_STREQ(got->Text(), "a\nb_c");
    EXPECT_EQ(got->GetLineCount(), 2);
}

TEST_F(LayoutTest, APictureStatesCountOfTwoReadsTwoGroups) {
    auto led = layoutRecord(kWndLed, "led");
    // The two states have names only. The child record follows directly, so it is found only if
    // exactly two groups were read.
    for (const char* name : {"Off", "On"}) {
        led->states.emplace_back();
        led->states.back().stateName = name;
    }
    addChild(*led, layoutRecord(kWndPlain, "child"));
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(led), layoutRecord(kWndPlain, "next")))));
    ASSERT_EQ(windows.Count(), 2);
    auto* got = static_cast<CLed*>(windows[0]);
    EXPECT_STREQ(got->GetStateNameAt(1), "On");
    // Index 2 lies past the two states of the file. An LED gives the same made-up name as a
    // cursor, not one of its own.
    EXPECT_STREQ(got->GetStateNameAt(2), "Cursor_2");
    ASSERT_EQ(got->GetChildCount(), 1);
    EXPECT_STREQ(got->GetChild(0)->GetName(), "child");
    EXPECT_STREQ(windows[1]->GetName(), "next");
}

TEST_F(LayoutTest, PictureStatesBeyondFourAreReadAndDropped) {
    auto cursor = layoutRecord(kWndCursor, "cursor");
    // Six states, named S0 to S5, of which a cursor keeps the first four. The other two must still
    // be read, or their words would be taken for the next window.
    for (int i = 0; i < 6; ++i) {
        cursor->states.emplace_back();
        cursor->states.back().stateName = "S" + std::to_string(i);
    }
    LayoutLog log;
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(cursor), layoutRecord(kWndPlain, "next")))));
    ASSERT_EQ(windows.Count(), 2);
    EXPECT_STREQ(static_cast<CCursor*>(windows[0])->GetStateNameAt(3), "S3");
    EXPECT_STREQ(windows[1]->GetName(), "next");
    // The log names the count found in the file, so a reader of the log can see that states were
    // dropped.
    EXPECT_NE(log.Text().find("6 picture states"), std::string::npos);
}

TEST_F(LayoutTest, AButtonUnderAListViewIsAPageButtonAndNoChild) {
    auto list = layoutRecord(kWndListView, "list");
    list->nested.push_back(layoutRecord(kWndButton, "next"));
    // It stands where the previous-page button belongs. Being no button it is refused with a log
    // line, and that place stays empty.
    list->nested.push_back(layoutRecord(kWndPlain, "notAButton"));
    // Announces one more nested record after the two page buttons; the third nested window is
    // therefore the selection.
    list->hasSelection = true;
    list->nested.push_back(layoutRecord(kWndPlain, "selection"));
    // A button among the list's children is no page button: the list owns it as a child.
    addChild(*list, layoutRecord(kWndButton, "childButton"));
    auto plain = layoutRecord(kWndPlain, "plain");
    addChild(*plain, layoutRecord(kWndButton, "button"));
    LayoutLog log;
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(list), std::move(plain)))));
    auto* got = static_cast<CListView*>(windows[0]);
    // The list view has its own idea of its children: its own GetChildCount gives 0 below. The
    // calls qualified with CinWnd bypass that and show what the base class really holds.
    const CinWnd& listWindow = *got;
    std::vector<std::string> held;
    for (int i = 0; i < listWindow.CinWnd::GetChildCount(); ++i) {
        held.emplace_back(listWindow.CinWnd::GetChild(i)->GetName());
    }
    EXPECT_EQ(held, (std::vector<std::string>{"selection", "childButton"}));
    ASSERT_NE(got->GetNextButton(), nullptr);
    EXPECT_STREQ(got->GetNextButton()->GetName(), "next");
    // The page button has the list as its parent although it is missing from the child list.
    EXPECT_EQ(got->GetNextButton()->GetParent(), got);
    EXPECT_EQ(got->GetPrevButton(), nullptr);
    ASSERT_NE(got->GetSelectionWnd(), nullptr);
    EXPECT_STREQ(got->GetSelectionWnd()->GetName(), "selection");
    EXPECT_EQ(got->GetChildCount(), 0);
    EXPECT_NE(log.Text().find("page button notAButton of list view list is no button"), std::string::npos);
    // The list works without its previous-page button.
    got->OnLButtonDown(FPoint{500.0f, 500.0f});
    // The point lies away from the list's buttons. Press and release both have to get by with the
    // null previous button.
    got->OnLButtonUp(FPoint{500.0f, 500.0f});
    // The same kind of record under a plain window is an ordinary child, so the special treatment
    // depends on the list view.
    ASSERT_EQ(windows[1]->GetChildCount(), 1);
    EXPECT_STREQ(windows[1]->GetChild(0)->GetName(), "button");
}

TEST_F(LayoutTest, AChatWindowTakesItsComponentsAndMakesTheRest) {
    auto chat = layoutRecord(kWndChat, "chat");
    for (int i = 0; i < 5; ++i) {
        chat->nested.push_back(layoutRecord(kWndPlain, ("piece" + std::to_string(i)).c_str()));
    }
    // Five of the eleven components come from the file, and they fill the places 0 to 4 in order.
    chat->components = 5;
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(chat)))));
    auto* got = static_cast<CChatWindow*>(windows[0]);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::string(got->GetComponent(i)->GetName()), "piece" + std::to_string(i));
    }
    for (int i = 5; i < CChatWindow::kComponentCount; ++i) {
        ASSERT_NE(got->GetComponent(i), nullptr);
        // rfind with position 0 tests only the start of the name and returns 0 just when it begins
        // with piece. The filled-in components must not carry such a name.
        EXPECT_NE(std::string(got->GetComponent(i)->GetName()).rfind("piece", 0), 0u);
    }
    ASSERT_NE(got->GetTextArea(), nullptr);
}

TEST_F(LayoutTest, AChatTextBoxComponentGreetsAndAnotherWindowThereIsReplaced) {
    auto chat = layoutRecord(kWndChat, "chat");
    // Plain windows fill the places before the text area, so that the text box nested next lands
    // exactly on it.
    for (int i = 0; i < CChatWindow::kTextArea; ++i) {
        chat->nested.push_back(layoutRecord(kWndPlain, ("piece" + std::to_string(i)).c_str()));
    }
    chat->nested.push_back(layoutRecord(kWndTextBox, "text"));
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(chat)))));
    auto* got = static_cast<CChatWindow*>(windows[0]);
    ASSERT_NE(got->GetTextArea(), nullptr);
    EXPECT_STREQ(got->GetTextArea()->GetName(), "text");
    // A text box that becomes a chat's text area gets a first line; the text box row above, which
    // has no chat around it, has none.
    const TextLine* line = got->GetTextArea()->GetNewestLine();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->pieces.size(), 1u);
    EXPECT_EQ(line->pieces[0].text, "Welcome to VELKARI Reruva v1.22\n");
    EXPECT_EQ(line->pieces[0].style, 0);

    auto other = layoutRecord(kWndChat, "chat2");
    // One step further than above, so the text area's place now gets a plain window, the last
    // piece. It cannot serve as a text box, and the chat puts one of its own there.
    for (int i = 0; i <= CChatWindow::kTextArea; ++i) {
        other->nested.push_back(layoutRecord(kWndPlain, ("piece" + std::to_string(i)).c_str()));
    }
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(other)))));
    // Index 1, because the first chat from the earlier read is still in the list.
    auto* second = static_cast<CChatWindow*>(windows[1]);
    ASSERT_NE(second->GetTextArea(), nullptr);
    EXPECT_STRNE(second->GetTextArea()->GetName(), "piece9");
}

TEST_F(LayoutTest, ChatComponentsBeyondElevenAreReadAndDropped) {
    auto chat = layoutRecord(kWndChat, "chat");
    // Thirteen pieces for eleven places: piece10 is the last one kept. The two left over are read
    // to their end, so the window after the chat still comes out whole.
    for (int i = 0; i < 13; ++i) {
        chat->nested.push_back(layoutRecord(kWndPlain, ("piece" + std::to_string(i)).c_str()));
    }
    LayoutLog log;
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(chat), layoutRecord(kWndPlain, "next")))));
    ASSERT_EQ(windows.Count(), 2);
    EXPECT_STREQ(static_cast<CChatWindow*>(windows[0])->GetComponent(10)->GetName(), "piece10");
    EXPECT_STREQ(windows[1]->GetName(), "next");
    EXPECT_NE(log.Text().find("has 13 components"), std::string::npos);
}

// An absurd font size is held at the bound, one log line each; sizes within it are kept.
TEST_F(LayoutTest, FontSizesBeyondTheBoundAreHeldAtIt) {
    auto root = layoutRecord(kWndPlain, "root");
    addChild(*root, layoutRecord(kWndStaticText, "label")).fontSize = 1000000;
    // One below the lower bound, -129, must come back as -128: the limit applies to both signs.
    addChild(*root, layoutRecord(kWndFrame, "frame")).fontSize = -kLayoutFontSizeBound - 1;
    // Exactly at the bound, which is still allowed, so it leaves no line in the log.
    addChild(*root, layoutRecord(kWndTextButton, "button")).fontSize = kLayoutFontSizeBound;
    // The lowest 32-bit value has no positive counterpart, so a check that first took the absolute
    // value would overflow.
    addChild(*root, layoutRecord(kWndEditBox, "edit")).fontSize = INT32_MIN;
    LayoutRecord& box = addChild(*root, layoutRecord(kWndTextBox, "box"));
    TextBoxStyle style{};
    std::strcpy(style.name, "style");
    std::strcpy(style.fontFace, "Arial");
    style.size = 5000;
    box.styles.emplace_back(0, style);
    // The same style is used again for slot 1; its negative size is within the bound and is kept.
    style.size = -12;
    box.styles.emplace_back(1, style);
    LayoutLog log;
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(root)))));
    CinWnd* parent = windows[0];
    ASSERT_EQ(parent->GetChildCount(), 5);
    EXPECT_EQ(static_cast<CStaticText*>(parent->GetChild(0))->GetFontSize(), kLayoutFontSizeBound);
    EXPECT_EQ(static_cast<CFrame*>(parent->GetChild(1))->GetFontSize(), -kLayoutFontSizeBound);
    EXPECT_EQ(static_cast<CTextButton*>(parent->GetChild(2))->GetFontSize(), kLayoutFontSizeBound);
    char face[32] = {};
    int size = 0;
    // An edit box hands out its size together with the face, so both need a place to go.
    static_cast<CEditBox*>(parent->GetChild(3))->GetFont(face, &size, sizeof(face));
    EXPECT_EQ(size, -kLayoutFontSizeBound);
    TextBoxStyle got{};
    static_cast<CTextBoxScrollBar*>(parent->GetChild(4))->GetStyle(0, &got);
    EXPECT_EQ(got.size, kLayoutFontSizeBound);
    static_cast<CTextBoxScrollBar*>(parent->GetChild(4))->GetStyle(1, &got);
    EXPECT_EQ(got.size, -12);
    // The whole log is compared, not searched: four lines in the order of the records, and none
    // for the text button or the second style.
    EXPECT_EQ(log.Text(), "Layout: window label has the font size 1000000, held at 128\n"
                          "Layout: window frame has the font size -129, held at -128\n"
                          "Layout: window edit has the font size -2147483648, held at -128\n"
                          "Layout: window box has the font size 5000, held at 128\n");
}

TEST_F(LayoutTest, StylesBeyondTwentyAreReadAndDropped) {
    auto box = layoutRecord(kWndTextBox, "box");
    // Slots 0 to 21, each style named after its slot. Slot 19 is the last one kept, so s19 must be
    // found there, while the two beyond it are read and let go.
    for (int i = 0; i < 22; ++i) {
        TextBoxStyle style{};
        std::snprintf(style.name, sizeof(style.name), "s%d", i);
        std::strcpy(style.fontFace, "Arial");
        box->styles.emplace_back(i, style);
    }
    ASSERT_TRUE(read(layoutText(99, {}, layoutWindows(std::move(box), layoutRecord(kWndPlain, "next")))));
    ASSERT_EQ(windows.Count(), 2);
    TextBoxStyle style{};
    static_cast<CTextBoxScrollBar*>(windows[0])->GetStyle(19, &style);
    // The name proves that the dropped styles did not overwrite the last slot.
    EXPECT_STREQ(style.name, "s19");
    EXPECT_STREQ(windows[1]->GetName(), "next");
}

} // namespace
