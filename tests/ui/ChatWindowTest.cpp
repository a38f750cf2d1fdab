// The chat window: its eleven pieces and their layout for a size, the size limits and the clamp of
// its edges, resizing by the right corner's collision picture, highlighting, pieces replaced by a
// layout, and the way texts reach its text area.

#include "ui/ChatWindow.h"
#include "tests/ui/UITestDevice.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

constexpr int kCornerColour = 0x00FF00;

class ChatWindowTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        parent = new CinWnd("root", 0.0f, 400.0f, 800.0f, 200.0f, nullptr, nullptr);
        ui->AddWindow(parent);
        chat = new CChatWindow("chat", 0.0f, -183.0f, 400.0f, 200.0f, parent, 2, nullptr);
        chat->SetDevice(device);
        parent->AddChild(chat);
    }

    // The collision colour over the corner's area of a 400-wide window (half resolution of the chat
    // window), with a hole of another colour at x 390 to 399.
    void giveCornerItsPicture() {
        useArchive({{"Textures\\chatcorner.tga", makePatternTga(256, 16, 24, [](int x, int) -> uint32_t {
                         if (x >= 195 && x < 200) {
                             return 0x0000FF;
                         }
                         return x >= 150 ? 0x00FF00 : 0x000000;
                     })}});
        const uint8_t* handle = textures().addImageFromArchive("chatcorner.tga");
        ASSERT_NE(handle, nullptr);
        TgaImage image{};
        ASSERT_TRUE(textures().getImage(handle, &image));
        CinWnd* corner = chat->GetComponent(CChatWindow::kRightCorner);
        corner->SetCollisionImage(image, "chatcorner.tga", 0);
        corner->SetCollisionColor(kCornerColour);
    }

    static std::string rectOf(const CinWnd* window) {
        FRect r;
        window->GetRect(r);
        char text[96];
        std::snprintf(text, sizeof text, "%g,%g %gx%g", r.left, r.top, r.Width(), r.Height());
        return text;
    }

    CinWnd* parent = nullptr;
    CChatWindow* chat = nullptr;
};

} // namespace

TEST_F(ChatWindowTest, PublishesItselfAndMakesItsElevenNamedPieces) {
    EXPECT_EQ(g_pChatWindow, chat);
    EXPECT_EQ(chat->GetType(), kWndChat);
    const char* names[] = {"LeftCorner", "LeftSizable", "LeftStill",   "TopLeftSize",
                           "TopStill",   "TopStill",    "RightCorner", "RightSizable",
                           "RightStill", "TextArea",    "Background"};
    for (int i = 0; i < CChatWindow::kComponentCount; ++i) {
        ASSERT_NE(chat->GetComponent(i), nullptr) << i;
        EXPECT_STREQ(chat->GetComponent(i)->GetName(), names[i]);
        EXPECT_EQ(chat->GetComponent(i)->GetParent(), chat);
        EXPECT_EQ(chat->GetComponent(i)->GetDevice(), device);
    }
    EXPECT_EQ(chat->GetComponent(CChatWindow::kTextArea), chat->GetTextArea());
    EXPECT_EQ(chat->GetComponent(CChatWindow::kBackground)->GetColor(), 0x80000000u);
    EXPECT_FLOAT_EQ(chat->GetComponent(CChatWindow::kBackground)->GetDepth(), chat->GetDepth() + 0.01f);
    // Layout children are not kept.
    EXPECT_EQ(chat->GetChildCount(), 0);
    EXPECT_EQ(chat->GetComponent(42), nullptr);
    delete chat;
    EXPECT_EQ(g_pChatWindow, nullptr);
}

TEST_F(ChatWindowTest, PiecesAreLaidOutForTheWindowsSize) {
    struct Case {
        float width;
        float height;
        const char* rects[CChatWindow::kComponentCount];
    };
    const Case cases[] = {
        {400,
         200,
         {"0,0 30x30", "0,30 10x130", "0,160 10x40", "30,0 155x10", "185,0 30x10", "215,0 155x10",
          "370,0 30x30", "390,30 10x130", "390,160 10x40", "20,10 360x178", "10,10 380x190"}},
        {300,
         100,
         {"0,0 30x30", "0,30 10x30", "0,60 10x40", "30,0 105x10", "135,0 30x10", "165,0 105x10",
          "270,0 30x30", "290,30 10x30", "290,60 10x40", "20,10 260x78", "10,10 280x90"}},
    };
    for (const Case& c : cases) {
        chat->SetRect(0.0f, 17.0f - c.height, c.width, c.height, 2);
        EXPECT_FLOAT_EQ(chat->GetLaidOutWidth(), c.width);
        EXPECT_FLOAT_EQ(chat->GetLaidOutHeight(), c.height);
        for (int i = 0; i < CChatWindow::kComponentCount; ++i) {
            EXPECT_EQ(rectOf(chat->GetComponent(i)), c.rects[i]) << c.width << " piece " << i;
        }
        // The side pieces keep their rectangle as their home.
        FRect home = chat->GetComponent(CChatWindow::kRightSizable)->GetHomeRect();
        EXPECT_FLOAT_EQ(home.left, c.width - 10.0f);
    }
}

TEST_F(ChatWindowTest, LayoutClampsTheEdgesAndTheSize) {
    struct Case {
        FRect in;
        const char* out;
        float laidOutHeight;
    };
    const Case cases[] = {
        {{0, 0, 400, 100}, "0,-17 400x34", 100},     // top pulled up to -17, bottom down to 17
        {{0, -200, 800, 10}, "0,-200 510x210", 210}, // too wide: the right edge moves
        {{0, -20, 100, 10}, "0,-40 293x50", 50},     // too narrow and too low: minimums, bottom kept
        {{0, -700, 300, 17}, "0,-533 300x550", 550}, // too high: the top edge moves
    };
    for (const Case& c : cases) {
        chat->SetRect(c.in.left, c.in.top, c.in.right, c.in.bottom, 3);
        EXPECT_EQ(rectOf(chat), c.out);
        EXPECT_FLOAT_EQ(chat->GetLaidOutHeight(), c.laidOutHeight);
    }
    chat->SetSizeLimits(100, 20, 600, 300);
    int limits[4] = {};
    chat->GetSizeLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
    EXPECT_EQ(limits[0], 100);
    EXPECT_EQ(limits[3], 300);
    chat->SetRect(0, -100, 580, 17, 3);
    EXPECT_EQ(rectOf(chat), "0,-100 580x117");
}

TEST_F(ChatWindowTest, ResetSizeLaysOutForFiftySixAndPullsTheBottomTo17) {
    chat->ResetSize();
    EXPECT_EQ(rectOf(chat), "0,-38 400x55");
    EXPECT_FLOAT_EQ(chat->GetLaidOutHeight(), 56.0f);
    EXPECT_EQ(rectOf(chat->GetComponent(CChatWindow::kLeftStill)), "0,16 10x40");
}

TEST_F(ChatWindowTest, TheCodesConstructorUsesABottomMarginOf18AndRaisesTheTop) {
    auto* own = new CChatWindow("own", 0.0f, -183.0f, 400.0f, 200.0f, parent, nullptr);
    EXPECT_EQ(g_pChatWindow, own);
    EXPECT_EQ(rectOf(own->GetComponent(CChatWindow::kTextArea)), "20,10 360x172");
    FRect r;
    own->GetRect(r);
    EXPECT_FLOAT_EQ(r.top, r.bottom - 198.0f);
    delete own;
    EXPECT_EQ(g_pChatWindow, nullptr);
}

TEST_F(ChatWindowTest, DraggingTheCornerResizesWithinTheLimitsAndKeepsTheBottom) {
    giveCornerItsPicture();
    // Screen: the window spans x 0..400 and y 217..417; the corner 370..400 x 217..247.
    ASSERT_TRUE(chat->HitCorner(380.0f, 227.0f));
    EXPECT_EQ(chat->GetCornerPixel(380.0f, 227.0f), kCornerColour);
    ASSERT_TRUE(chat->OnLButtonDown(FPoint{380.0f, 227.0f}));
    EXPECT_TRUE(chat->IsResizing());
    // The knob was taken 20 pixels left of the window's right edge and 10 below its top: the pointer
    // at 780 asks for 800 pixels (510 at most), at 127 for a top edge at 117 (300 high).
    EXPECT_TRUE(chat->OnMouseMove(FPoint{780.0f, 127.0f}));
    EXPECT_EQ(rectOf(chat), "0,-283 510x300");
    // 450 wide and 20 high: the height stops at 50 and the bottom stays.
    EXPECT_TRUE(chat->OnMouseMove(FPoint{430.0f, 407.0f}));
    EXPECT_EQ(rectOf(chat), "0,-33 450x50");
    EXPECT_FALSE(chat->OnLButtonUp(FPoint{430.0f, 407.0f}));
    EXPECT_FALSE(chat->IsResizing());
}

// The knob stays under the pointer where it was taken: a drag moves the window's corner by the
// pointer's travel, wherever on the knob the press fell.
TEST_F(ChatWindowTest, DragsByTheKnobKeepTheWidthAndMoveTheTopByThePointersTravel) {
    giveCornerItsPicture();
    struct Drag {
        float grabX;    // on the knob, which spans x 370..400
        float grabDown; // below the window's top edge
        float travel;   // up is negative
    };
    const Drag drags[] = {{380.0f, 10.0f, -40.0f},
                          {386.0f, 4.0f, 60.0f},
                          {372.0f, 25.0f, -90.0f},
                          {388.0f, 15.0f, 30.0f},
                          {375.0f, 20.0f, -6.0f}};
    float height = 200.0f;
    for (const Drag& drag : drags) {
        FRect screen;
        chat->GetScreenRect(screen);
        const FPoint grab{drag.grabX, screen.top + drag.grabDown};
        SCOPED_TRACE(::testing::Message() << "grab " << grab.x << "," << grab.y << " travel " << drag.travel);
        ASSERT_TRUE(chat->OnLButtonDown(grab));
        // Half the way first: every move keeps the press's offset, not only the last.
        EXPECT_TRUE(chat->OnMouseMove(FPoint{grab.x, grab.y + drag.travel / 2.0f}));
        EXPECT_EQ(rectOf(chat), "0," + std::to_string(static_cast<int>(17.0f - height + drag.travel / 2.0f)) +
                                    " 400x" + std::to_string(static_cast<int>(height - drag.travel / 2.0f)));
        EXPECT_TRUE(chat->OnMouseMove(FPoint{grab.x, grab.y + drag.travel}));
        EXPECT_FALSE(chat->OnLButtonUp(FPoint{grab.x, grab.y + drag.travel}));
        height -= drag.travel;
        EXPECT_EQ(rectOf(chat), "0," + std::to_string(static_cast<int>(17.0f - height)) + " 400x" +
                                    std::to_string(static_cast<int>(height)));
    }
}

TEST_F(ChatWindowTest, APressOutsideTheCornersCollisionColourStartsNothing) {
    // Without a picture the corner never starts a resize.
    EXPECT_FALSE(chat->HitCorner(380.0f, 227.0f));
    EXPECT_FALSE(chat->OnLButtonDown(FPoint{380.0f, 227.0f}));
    giveCornerItsPicture();
    EXPECT_FALSE(chat->OnLButtonDown(FPoint{395.0f, 227.0f}));
    EXPECT_FALSE(chat->IsResizing());
    // Inside the colour but away from the corner piece.
    EXPECT_FALSE(chat->OnLButtonDown(FPoint{330.0f, 227.0f}));
    EXPECT_TRUE(chat->OnMouseMove(FPoint{330.0f, 300.0f}));
    EXPECT_EQ(rectOf(chat), "0,-183 400x200");
}

TEST_F(ChatWindowTest, TheCornerShowsItsTooltipThroughTheComputerScreen) {
    auto* computer = new RecordingModule();
    ui->SetModule(UIModuleKind::Computer, computer);
    chat->GetComponent(CChatWindow::kRightCorner)->SetTooltip("Com Display Size");
    EXPECT_TRUE(chat->OnMouseMove(FPoint{385.0f, 230.0f}));
    ASSERT_EQ(computer->own.size(), 1u);
    EXPECT_EQ(computer->own[0], "module tooltip Com Display Size RightCorner");
    EXPECT_FALSE(chat->OnMouseMove(FPoint{500.0f, 230.0f}));
    EXPECT_EQ(computer->own.size(), 1u);
}

TEST_F(ChatWindowTest, HitTestTakesTheBorderPiecesToo) {
    chat->GetComponent(CChatWindow::kLeftCorner)->SetRect(-40.0f, -20.0f, 30.0f, 30.0f, 2);
    EXPECT_TRUE(chat->HitTest(FPoint{100.0f, 300.0f}));
    EXPECT_TRUE(chat->HitTest(FPoint{-30.0f, 200.0f}));
    EXPECT_FALSE(chat->HitTest(FPoint{-30.0f, 100.0f}));
}

TEST_F(ChatWindowTest, HighlightingPaintsOnePieceRedAndGivesTheLastItsColourBack) {
    chat->HighlightComponent(CChatWindow::kBackground);
    EXPECT_EQ(chat->GetComponent(CChatWindow::kBackground)->GetColor(), CChatWindow::kHighlightColor);
    EXPECT_EQ(chat->GetHighlightedIndex(), CChatWindow::kBackground);
    chat->HighlightComponent(CChatWindow::kTopStill);
    EXPECT_EQ(chat->GetComponent(CChatWindow::kBackground)->GetColor(), 0x80000000u);
    EXPECT_EQ(chat->GetHighlightedComponent(), chat->GetComponent(CChatWindow::kTopStill));
    chat->HighlightComponent(CChatWindow::kTextArea);
    EXPECT_EQ(chat->GetComponent(CChatWindow::kTopStill)->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(chat->GetHighlightedIndex(), -1);
    chat->HighlightComponent(11);
    chat->HighlightComponent(-1);
    EXPECT_EQ(chat->GetHighlightedComponent(), chat->GetTextArea());
}

TEST_F(ChatWindowTest, PiecesFromALayoutTakeTheirPlacesAndTheTextAreaIsAlwaysATextBox) {
    chat->HighlightComponent(CChatWindow::kLeftCorner);
    chat->SetComponent(CChatWindow::kLeftCorner, new CinWnd("fileCorner", 0, 0, 40, 40, nullptr, nullptr));
    EXPECT_EQ(chat->GetHighlightedComponent(), nullptr);
    const FRect rect{0, 0, 100, 50};
    auto* fileText = new CTextBoxScrollBar("fileText", &rect, device, chat, nullptr);
    chat->SetComponent(CChatWindow::kTextArea, fileText);
    EXPECT_EQ(chat->GetTextArea(), fileText);
    // Another kind of window is no text area: the default one is made instead.
    chat->SetComponent(CChatWindow::kTextArea, new CinWnd("notText", 0, 0, 10, 10, chat, nullptr));
    ASSERT_NE(chat->GetTextArea(), nullptr);
    EXPECT_STREQ(chat->GetTextArea()->GetName(), "TextArea");
    chat->AdoptComponents(2);
    chat->CreateComponents(2);
    EXPECT_STREQ(chat->GetComponent(0)->GetName(), "fileCorner");
    EXPECT_EQ(chat->GetComponent(0)->GetParent(), chat);
    for (int i = 0; i < CChatWindow::kComponentCount; ++i) {
        ASSERT_NE(chat->GetComponent(i), nullptr);
    }
    chat->AdoptComponents(CChatWindow::kComponentCount);
    for (int i = 0; i < CChatWindow::kComponentCount; ++i) {
        EXPECT_TRUE(chat->GetComponent(i)->HasNoActionId()) << i;
        EXPECT_EQ(chat->GetComponent(i)->GetColor(),
                  i == CChatWindow::kBackground ? 0x80000000u : 0xFFFFFFFFu);
    }
    chat->SetComponent(99, new CinWnd("stray", 0, 0, 10, 10, nullptr, nullptr));
}

TEST_F(ChatWindowTest, TextsGoToTheTextAreaWhichTheChatScreenMakesAChild) {
    EXPECT_EQ(chat->AddText("You say: ", 2, 0), 1);
    EXPECT_EQ(chat->AddText("hello\n", 0, 0), 1);
    const TextLine* line = chat->GetTextArea()->GetNewestLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pieces.size(), 2u);

    // What the chat screen does: the text area joins the child list, everything shown.
    chat->CinWnd::AddChild(chat->GetTextArea());
    chat->ShowAll(false);
    EXPECT_FALSE(chat->GetComponent(CChatWindow::kBackground)->IsVisible());
    ui->BuildDrawList();
    EXPECT_EQ(ui->GetDrawList().Count(), 1); // only the root
    chat->ShowAll(true);
    ui->BuildDrawList();
    // Root, chat window, text area and background; the border pieces draw inside the chat window.
    ASSERT_EQ(ui->GetDrawList().Count(), 4);
    bool background = false;
    bool text = false;
    for (CinWnd* window : ui->GetDrawList()) {
        background = background || window == chat->GetComponent(CChatWindow::kBackground);
        text = text || window == chat->GetTextArea();
    }
    EXPECT_TRUE(background);
    EXPECT_TRUE(text);
    draws().clear();
    chat->Render();
    EXPECT_EQ(draws().size(), 9u);
    // Deleting the window deletes the text area once, although it is also a child.
    parent->DetachChild(chat);
    delete chat;
    EXPECT_EQ(g_pChatWindow, nullptr);
}
