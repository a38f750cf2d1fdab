// The exact writer: a tree of every window type a layout can create, built in code, written, read and
// written again byte for byte; its key texts and numbering; what it refuses.

#include "LayoutFixtures.h"

#include "ui/ArcProgressBar.h"
#include "ui/ArcSlideWindow.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/Cursor.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/Led.h"
#include "ui/ListView.h"
#include "ui/MenuTree.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/TextButton.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds widget trees in code, sends them through CUI::writeLayoutFile and judges the text that
// comes out. buildEveryType makes the shared tree and put hangs widgets in it. One test passes the
// text through the fixture's read and writes the result again, another looks for single lines in
// it, and a third hands the writer windows it must refuse. The windows made here are deleted by
// the test, those read back by the fixture's TearDown. The expected lines depend on the order and
// values in buildEveryType.
class LayoutWriterTest : public LayoutTest {
protected:
    // A root slide window holding one widget of every type (a chat window among them, the list view
    // with its own page buttons and a selection window, a menu tree with its marker).
    CinWnd* buildEveryType() {
        // The root has no parent, so it belongs to the caller; the tests delete this window and
        // nothing else of the tree.
        auto* root = new CSlideWindow("root", 0, 0, 800, 600, nullptr, nullptr);
        root->SetDevice(device);
        root->LoadStateTexture("panel.tga", 0);
        root->SetTextureSize(512, 512, 0);
        root->SetPixelTexCoords(FRect{0, 0, 400, 300}, 0);
        root->SetSecondPositionX(-780);
        root->SetTransitionTime(15.0f);
        root->DeclareCollision("panel_hit.tga");
        root->SetCollisionColor(0x00FF00);
        // The order of the first two children counts: the round-trip test takes plain as child 0
        // and button as child 1 for its table, and the numbering test expects plain to have id 1.
        put(root, new CinWnd("plain", 5, 5, 20, 20, root, nullptr), 0.4f);
        auto* button = new CButton("button", 30, 5, 64, 24, root, nullptr);
        put(root, button, 0.4f);
        button->LoadStateTexture("button.tga", 1);
        button->SetTextureSize(64, 72, 1);
        // The picture is 64 x 72, three rows of 24 pixels; the rows 24 to 48 are the middle one
        // and match the button's own 64 x 24.
        button->SetPixelTexCoords(FRect{0, 24, 64, 48}, 1);
        button->SetStateValue(2, 3);
        button->SetMode(CButton::kToggleButton);
        auto* list = new CListView("list", 100, 5, 200, 100, root, nullptr);
        put(root, list, 0.4f);
        list->SetElementSize(40, 40);
        list->SetSelectionWnd(new CinWnd("selection", 0, 0, 40, 40, list, nullptr));
        auto* bar = new CProgressBar("bar", 5, 120, 100, 10, root, nullptr);
        put(root, bar, 0.4f);
        bar->SetRange(0, 200);
        bar->SetPosition(150);
        auto* label = new CStaticText("label", 5, 140, 100, 14, device, "Arial", 9, 0, root, nullptr);
        put(root, label, 0.4f);
        // A label read from a file always has the panel text colour.
        label->SetText("Health points", g_dwPanelTextColor);
        auto* gauge = new CArcProgressBar("gauge", 120, 120, 64, 64, root, nullptr);
        put(root, gauge, 0.4f);
        gauge->setStatsBinding(true, 3);
        auto* chat = new CChatWindow("chat", 0, -33, 300, 50, root, 2, nullptr);
        put(root, chat, 0.4f);
        chat->SetSizeLimits(200, 60, 500, 300);
        auto* edit = new CEditBox("edit", 5, 200, 150, 40, root, 0, nullptr);
        put(root, edit, 0.4f);
        edit->SetFont("Arial", 9);
        edit->SetMaxLength(40);
        edit->SetText("two\nlines");
        auto* text = new CTextBoxScrollBar("text", nullptr, device, root, nullptr);
        put(root, text, 0.4f);
        text->SetWrapIndent(8);
        auto* cursor = new CCursor("cursor", 0, 0, 1, 1, root, nullptr);
        put(root, cursor, 0.3f);
        // SetStateName takes no index and names the selected state, so state 1 is selected first
        // and state 0 is selected again afterwards.
        cursor->SetTextureState(1);
        cursor->SetStateName("Hand");
        cursor->SetTextureState(0);
        cursor->LoadStateTexture("hand.tga", 1);
        cursor->SetStatePixels(1, 32, 32, FRect{0, 0, 32, 32});
        auto* swing = new CArcSlideWindow("swing", 400, 0, 100, 100, root, nullptr);
        put(root, swing, 0.4f);
        swing->SetRotationPoint(10, 90);
        swing->SetAngle1(30);
        auto* menu = new CMenuTree("ui\\medic.uim", "menu", 500, 200, 150, 200, device, root, nullptr);
        put(root, menu, 0.4f);
        // The reader gives the menu's inner window this colour.
        menu->GetExpandMarker()->SetColor(0xFF8BD0E4);
        auto* led = new CLed("led", 700, 10, 16, 16, root, nullptr);
        put(root, led, 0.4f);
        led->LoadStateTexture("led.tga", 0);
        led->SetStatePixels(0, 16, 16, FRect{0, 0, 16, 16});
        auto* frame = new CFrame("frame", 300, 300, 200, 100, device, "Arial", 8, 0, root, nullptr);
        put(root, frame, 0.45f);
        frame->SetTitle("Sound settings");
        auto* textButton = new CTextButton("ok", 10, 70, 60, 20, device, "Arial", 8, 0, frame, nullptr);
        put(frame, textButton, 0.35f);
        textButton->SetText("OK");
        // The writer must leave this child out because its name begins with "~"; the numbering
        // test looks for the name in the text and must not find it.
        put(frame, new CinWnd("~runtime", 0, 0, 5, 5, frame, nullptr), 0.35f);
        return root;
    }

    CinWnd* labelWith(const char* text) {
        auto* label = new CStaticText("label", 0, 0, 50, 10, device, "Arial", 8, 0, nullptr, nullptr);
        label->SetText(text, 0xFFFFFFFF);
        return label;
    }

    // Gives the window its device and depth before it joins the parent. The callers load textures
    // and set texts after this call, when the device is there.
    void put(CinWnd* parent, CinWnd* window, float depth) {
        window->SetDevice(device);
        window->SetDepth(depth);
        parent->AddChild(window);
    }

    // Expects success without ending the test, since an ASSERT cannot stand in a function that
    // returns a value; after a failure the caller gets whatever text there is. A null slot stands
    // for a table entry without a window.
    std::string write(int componentType, std::vector<CinWnd*> slots, const WindowList& list) {
        std::string text;
        std::string error;
        EXPECT_TRUE(CUI::writeLayoutFile(&text, componentType, slots.data(), static_cast<int>(slots.size()),
                                         list, &error))
            << error;
        return text;
    }
};

TEST_F(LayoutWriterTest, ATreeOfEveryTypeWritesReadsAndWritesAgainByteForByte) {
    WindowList built;
    built.Append(buildEveryType());
    CinWnd* root = built[0];
    // The slots run against the tree order and have a gap, so a table rebuilt in child order, or
    // without its empty entry, would not pass.
    const std::vector<CinWnd*> slots = {root->GetChild(1), nullptr, root->GetChild(0)};
    const std::string first = write(8, slots, built);
    ASSERT_TRUE(read(first));
    ASSERT_EQ(windows.Count(), 1);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_STREQ(table[0]->GetName(), "button");
    EXPECT_EQ(table[1], nullptr);
    EXPECT_STREQ(table[2]->GetName(), "plain");
    // The table points into the tree held by `windows`, so the second text is written from the
    // windows read and not from those built above.
    const std::string second = write(8, table, windows);
    EXPECT_EQ(firstDifference(second, first), "");
    delete root;
}

TEST_F(LayoutWriterTest, TheWriterNumbersInPreOrderAndMarksWhatTakesNoPart) {
    WindowList built;
    built.Append(buildEveryType());
    const std::string text = write(99, {}, built);
    // root is 0, plain 1, button 2; the list's page buttons and selection take no part.
    EXPECT_NE(text.find("INWND_NAME= plain\r\nINWND_TYPE= 0"), std::string::npos);
    // A "~" name alone does not keep a window out: the list's page button is written as part of
    // the list, while the frame's ~runtime child is dropped.
    EXPECT_NE(text.find("INWND_NAME= ~ButtonNext\r\n"), std::string::npos);
    EXPECT_EQ(text.find("~runtime"), std::string::npos);
    EXPECT_NE(text.find("MSG2_WINDOW_ID= 1\r\nMSG2_WINDOW_ACTIONS= 0\r\n"), std::string::npos);
    // No component was added to the chat window; the 11 are those it has from its construction.
    EXPECT_NE(text.find("CHAT_COMPONENTS= 11\r\n"), std::string::npos);
    // This block belongs to the led, as led.tga and 16 x 16 show, although its count has the key
    // CURSOR_STATES. Four states are written where only state 0 was given a picture, and that
    // state has the name Cursor_0 without having been named.
    EXPECT_NE(text.find("CURSOR_STATES= 4\r\nLED_HASTEXTURE= 1\r\nLED_STATE_NAME= Cursor_0\r\n"
                        "LED_TEXTURENAME= led.tga\r\nINWND_TEXTURESIZE= 16 16\r\n"),
              std::string::npos);
    // The line feed in the edit text is written as the byte 1, so the value stays on one line of
    // the file.
    EXPECT_NE(text.find("EDITBOX_TEXT= two\x01lines\r\n"), std::string::npos);
    // Blanks in a label or a title are written as underscores, which is why a text with an
    // underscore of its own is refused in the next test.
    EXPECT_NE(text.find("EDIT_TEXT= Health_points\r\n"), std::string::npos);
    EXPECT_NE(text.find("FRAME_TITLE= Sound_settings\r\n"), std::string::npos);
    EXPECT_NE(text.find("INWND_COLLISIONTEXTURENAME= panel_hit.tga\r\nINWND_COLLISIONCOLOR= 0000FF00\r\n"),
              std::string::npos);
    // rfind from position 0 finds the text only at the very start, so this pins the head of the
    // file. The block number of the root is 1, although its action id is 0.
    EXPECT_EQ(text.rfind("VERSION= 9\r\n\r\nUI_COMPONENTTYPE= 99\r\nTRANSLATION_TABLE:COMPONENTS= 0\r\n"
                         "INWND_CONT= 1\r\n\r\n[INWNDPARAMS::WINDOW_NUMBER 1]\r\nINWND_NAME= root\r\n",
                         0),
              0u);
    delete built[0];
}

TEST_F(LayoutWriterTest, TheWriterRefusesWhatTheFormatCannotCarry) {
    // `make` gives a new window that the loop deletes, and `error` is a part of the expected
    // message, looked for at any place in it.
    struct Case {
        const char* what;
        std::function<CinWnd*()> make;
        const char* error;
    };
    // Had "a_b" been written, it would read back as "a b", because the underscore stands for a
    // blank.
    const Case cases[] = {
        {"underscore", [this] { return labelWith("a_b"); }, "the text \"a_b\" cannot be written"},
        {"tilde", [this] { return labelWith("~x"); }, "cannot be written"},
        {"line break", [this] { return labelWith("a\nb"); }, "cannot be written"},
        {"blank in a name", [] { return new CinWnd("two words", 0, 0, 1, 1, nullptr, nullptr); },
         "is not one word"},
        {"blank in an edit text",
         [this] {
             // The same blank that a label can carry is refused here: the edit text has no
             // underscore in its place.
             auto* box = new CEditBox("box", 0, 0, 10, 10, nullptr, 0, nullptr);
             box->SetDevice(device);
             box->SetText("a b");
             return box;
         },
         "the edit text"},
        {"NONE title",
         [this] {
             auto* frame = new CFrame("frame", 0, 0, 10, 10, device, "Arial", 8, 0, nullptr, nullptr);
             frame->SetTitle("NONE");
             return frame;
         },
         "the title \"NONE\""},
    };
    for (const Case& c : cases) {
        WindowList list;
        list.Append(c.make());
        std::string text;
        std::string error;
        // With a count of 0 the table may be null. The refusal must then come from the window
        // itself.
        EXPECT_FALSE(CUI::writeLayoutFile(&text, 99, nullptr, 0, list, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        delete list[0];
    }
    // A table entry must name a window that takes part in the translation.
    WindowList list;
    auto* owner = new CinWnd("owner", 0, 0, 10, 10, nullptr, nullptr);
    list.Append(owner);
    auto* hidden = new CinWnd("~hidden", 0, 0, 10, 10, owner, nullptr);
    owner->AddChild(hidden);
    // The hidden window is in the tree that is written, so the refusal comes from its "~" name and
    // not from a window the writer cannot find.
    CinWnd* slots[] = {hidden};
    std::string text;
    std::string error;
    EXPECT_FALSE(CUI::writeLayoutFile(&text, 7, slots, 1, list, &error));
    EXPECT_NE(error.find("takes no part in the translation"), std::string::npos);
    delete owner;
}

} // namespace
