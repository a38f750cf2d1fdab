// Labels and frames: text entries wrapped and remade, colours against the panel scheme, the frame's
// lines around its caption, and presses handed to the frame's children (null back end).

#include "UITestDevice.h"

#include "platform/sys/SysClock.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/UI.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TextWidgetsTest : public UITest {
protected:
    // The panel colours are global and one test selects scheme 6, so scheme 0 is put back for the
    // tests that follow.
    void TearDown() override {
        setPanelColors(0);
        UITest::TearDown();
    }

    std::vector<std::string> events;
    // Writes the presses it receives into events, which is declared first and therefore outlives
    // it.
    RecordingModule owner{&events, "owner"};
};

TEST_F(TextWidgetsTest, ALongTextWrapsInsideTheLabel) {
    CStaticText label("label", 10, 10, 60, 100, device, "Arial", -11, 0, nullptr, nullptr);
    EXPECT_EQ(label.GetType(), kWndStaticText);
    EXPECT_EQ(label.GetColor(), g_dwPanelTextColor);
    EXPECT_STREQ(label.GetFontName(), "Arial");
    EXPECT_EQ(label.GetFontSize(), -11);
    EXPECT_GT(label.GetFontHeight(), 0);
    label.SetText("several words that cannot fit on one line", 0xFFFFFFFF);
    EXPECT_STREQ(label.GetText(), "several words that cannot fit on one line");
    EXPECT_EQ(label.GetColor(), 0xFFFFFFFFu);
    // An entry number means something only in the font that made it. Asking the cache for the same
    // name and size gives the font the label itself uses, and each such request is paired with a
    // releaseFont.
    CD3DFont2* font = g_pFontCache->getFont("Arial", -11);
    EXPECT_GT(font->getLineCount(label.GetEntry()), 2);
    float right = 0;
    float bottom = 0;
    font->getTextExtent(label.GetEntry(), &right, &bottom);
    EXPECT_LE(right, 60.0f);
    float width = 0;
    float height = 0;
    label.GetTextExtent(&width, &height);
    EXPECT_GT(height, static_cast<float>(2 * font->getLineHeight()));
    g_pFontCache->releaseFont(font);
}

TEST_F(TextWidgetsTest, AResizedLabelMakesItsEntryAgainAtTheNextDraw) {
    auto* label = new CStaticText("label", 10, 10, 60, 20, device, "Arial", -9, 0, nullptr, nullptr);
    ui->AddWindow(label);
    label->SetText("Hello", g_dwPanelTextColor);
    CD3DFont2* font = g_pFontCache->getFont("Arial", -9);
    EXPECT_FLOAT_EQ(font->getTextWidth(label->GetEntry()), 60.0f);
    // With 0 as the last argument the size changes and the place does not: the width goes from 60
    // to 120, yet the label is still drawn at (10, 10) below. The entry keeps its old width of 60
    // until the next pass of the windows.
    label->SetRect(0, 0, 120, 30, 0);
    EXPECT_FLOAT_EQ(font->getTextWidth(label->GetEntry()), 60.0f);
    draws().clear();
    ui->DoUI();
    EXPECT_FLOAT_EQ(font->getTextWidth(label->GetEntry()), 120.0f);
    EXPECT_FLOAT_EQ(font->getTextHeight(label->GetEntry()), 30.0f);
    // Only the text is drawn, at the label's place.
    ASSERT_EQ(draws().size(), 1u);
    // Row 3 of the world matrix holds the translation, so these two elements are the x and y at
    // which the text is drawn.
    EXPECT_FLOAT_EQ(draws()[0].state.transforms[D3DTS_WORLD].m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(draws()[0].state.transforms[D3DTS_WORLD].m[3][1], 10.0f);
    g_pFontCache->releaseFont(font);
}

// The text it holds set again (an item icon's count, every frame) keeps the entry and its vertex buffer;
// another text, another colour or a new size makes the entry again.
TEST_F(TextWidgetsTest, SettingTheTextItHoldsKeepsTheEntry) {
    CStaticText label("label", 10, 10, 60, 20, device, "Arial", -9, 0, nullptr, nullptr);
    label.SetText("12", 0xFFFFFFFF);
    // Runs one change with the back end's log emptied and tells whether it created a vertex
    // buffer. Equal numbers of created and destroyed buffers show that the old entry's buffer is
    // given back whenever a new one is made, so repeated changes do not pile up buffers.
    const auto remade = [&](auto change) {
        backend().setLogging(true);
        backend().clearLog();
        change();
        const size_t made = backend().callsOf(D3D8NullCall::Kind::CreateBuffer).size();
        const size_t destroyed = backend().callsOf(D3D8NullCall::Kind::DestroyBuffer).size();
        EXPECT_EQ(made, destroyed);
        return made > 0;
    };
    EXPECT_FALSE(remade([&] { label.SetText("12", 0xFFFFFFFF); }));
    EXPECT_STREQ(label.GetText(), "12");
    EXPECT_TRUE(remade([&] { label.SetText("13", 0xFFFFFFFF); }));
    EXPECT_TRUE(remade([&] { label.SetText("13", 0xFF00FF00); }));
    EXPECT_EQ(label.GetColor(), 0xFF00FF00u);
    // The resize stays outside the measured change. It leaves the entry out of date, so setting
    // the very same text and colour afterwards still makes it again, now 120 wide.
    label.SetRect(0, 0, 120, 30, 0);
    EXPECT_TRUE(remade([&] { label.SetText("13", 0xFF00FF00); }));
    CD3DFont2* font = g_pFontCache->getFont("Arial", -9);
    EXPECT_FLOAT_EQ(font->getTextWidth(label.GetEntry()), 120.0f);
    g_pFontCache->releaseFont(font);
}

TEST_F(TextWidgetsTest, WindowColoursGiveLabelsThePanelTextColourTheirOwnChangesIt) {
    CStaticText label("label", 10, 10, 60, 20, device, "Arial", -9, 0, nullptr, nullptr);
    label.SetText("Hello", 0xFF00FF00);
    CD3DFont2* font = g_pFontCache->getFont("Arial", -9);
    // Called through the base class, SetColor does not take over the red it is given: the label
    // falls back to the panel text colour. Only SetTextColor gives a label a colour of its own,
    // and both calls recolour the existing entry too.
    CinWnd& window = label;
    window.SetColor(0xFFFF0000);
    EXPECT_EQ(label.GetColor(), g_dwPanelTextColor);
    EXPECT_EQ(font->getTextColor(label.GetEntry()), g_dwPanelTextColor);
    label.SetTextColor(0xFFFF0000);
    EXPECT_EQ(label.GetColor(), 0xFFFF0000u);
    EXPECT_EQ(font->getTextColor(label.GetEntry()), 0xFFFF0000u);
    g_pFontCache->releaseFont(font);
}

TEST_F(TextWidgetsTest, EmptyLabelsHaveNoExtentAndPressesReachTheOwner) {
    CStaticText label("label", 10, 10, 60, 20, device, "Arial", -9, 0, nullptr, &owner);
    // Starting at 1 makes sure that the zeros checked below were really written by the call.
    float width = 1;
    float height = 1;
    label.GetTextExtent(&width, &height);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(label.GetText(), nullptr);
    label.SetText("", g_dwPanelTextColor);
    label.GetTextExtent(&width, &height);
    EXPECT_EQ(height, 0.0f);
    // The label covers x from 10 to 70 and y from 10 to 30, so the first press lies inside and the
    // second to the right of it. Only the first may reach the owner.
    EXPECT_TRUE(label.OnLButtonDown(FPoint{20, 20}));
    EXPECT_FALSE(label.OnLButtonDown(FPoint{200, 20}));
    EXPECT_EQ(events, (std::vector<std::string>{"owner press label"}));
    // A null font name gives a label without a font, which still accepts a text but reports no
    // width for it.
    CStaticText fontless("none", 0, 0, 10, 10, device, nullptr, 0, 0, nullptr, nullptr);
    fontless.SetText("text", 0xFFFFFFFF);
    fontless.GetTextExtent(&width, &height);
    EXPECT_EQ(width, 0.0f);
}

TEST_F(TextWidgetsTest, FrameLinesLeaveAGapAroundTheCaptionCentredOnTheTopLine) {
    auto* frame = new CFrame("frame", 100, 50, 200, 120, device, "Arial", 7, 0, nullptr, nullptr);
    frame->SetTitle("Graphics settings");
    ui->AddWindow(frame);
    draws().clear();
    ui->DoUI();
    CD3DFont2* font = frame->GetCaption().Font();
    ASSERT_NE(font, nullptr);
    const int h = font->getLineHeight();
    float w = 0;
    float th = 0;
    frame->GetCaption().Extent(&w, &th);
    ASSERT_GT(w, 0.0f);
    const float L = 100;
    const float T = 50;
    const float R = 300;
    const float B = 170;
    // The frame's edges in drawing order: left, bottom, right, then the top line in two pieces.
    // The caption starts 10 to the right of the left edge, with a quarter of the line height free
    // on both sides. With a line height of 16 and a caption 90 wide, the pieces would run from 106
    // to 100 and from 300 to 204.
    const struct {
        float x0, y0, x1, y1;
    } lines[] = {{L, T, L, B},
                 {L, B, R, B},
                 {R, B, R, T},
                 {L + 10 - static_cast<float>(h >> 2), T, L, T},
                 {R, T, L + 10 + w + static_cast<float>(h >> 2), T}};
    std::vector<const RecordedDraw*> lineDraws;
    const RecordedDraw* caption = nullptr;
    // Lines and caption are told apart by primitive type, since text is drawn as triangles.
    for (const RecordedDraw& draw : draws()) {
        if (draw.type == D3DPT_LINELIST) {
            lineDraws.push_back(&draw);
        } else if (draw.type == D3DPT_TRIANGLELIST) {
            caption = &draw;
        }
    }
    ASSERT_EQ(lineDraws.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const std::vector<UIVertex>& v = lineDraws[i]->vertices;
        ASSERT_EQ(v.size(), 2u);
        EXPECT_FLOAT_EQ(v[0].x, lines[i].x0) << i;
        EXPECT_FLOAT_EQ(v[0].y, lines[i].y0) << i;
        EXPECT_FLOAT_EQ(v[1].x, lines[i].x1) << i;
        EXPECT_FLOAT_EQ(v[1].y, lines[i].y1) << i;
        EXPECT_EQ(v[0].diffuse, g_dwPanelLineColor) << i;
        EXPECT_EQ(lineDraws[i]->state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_WIREFRAME));
        EXPECT_EQ(lineDraws[i]->state.textures[0].texture, 0u);
    }
    ASSERT_NE(caption, nullptr);
    const float captionTop = caption->state.transforms[D3DTS_WORLD].m[3][1];
    EXPECT_FLOAT_EQ(caption->state.transforms[D3DTS_WORLD].m[3][0], L + 10);
    EXPECT_NEAR(captionTop + static_cast<float>(h) * 0.5f, T, 0.5f) << "the caption's centre on the top line";
    EXPECT_EQ(font->getTextColor(frame->GetCaption().Entry()), g_dwPanelLineColor);

    // Without a title the top line is whole.
    frame->SetTitle("");
    draws().clear();
    ui->DoUI();
    // Three sides and one unbroken top line from right to left; an empty title adds no draw for a
    // caption.
    ASSERT_EQ(draws().size(), 4u);
    EXPECT_FLOAT_EQ(draws()[3].vertices[0].x, R);
    EXPECT_FLOAT_EQ(draws()[3].vertices[1].x, L);
}

TEST_F(TextWidgetsTest, FrameColoursFollowTheSchemeAndTheCaptionStaysInTheLineColour) {
    auto* frame = new CFrame("frame", 100, 50, 200, 120, device, "Arial", 7, 0, nullptr, nullptr);
    EXPECT_EQ(frame->GetType(), kWndFrame);
    EXPECT_EQ(frame->GetColor(), 0xFF324129u);
    frame->SetTitle("Sound");
    ui->AddWindow(frame);
    frame->SetColor(0xFFFF00FF);
    EXPECT_EQ(frame->GetColor(), 0xFFFF00FFu);
    const WindowCaption& caption = frame->GetCaption();
    EXPECT_EQ(caption.Font()->getTextColor(caption.Entry()), g_dwPanelLineColor);

    // The fade is measured on the fixture's clock, which stands still between the show and the pass.
    setPanelColors(6);
    // Hiding first lets the following show start a fade. Its start is set 125 ms back, which gives
    // an alpha of 0x7F, or 127 of 255, in the pass below. The masks in the expected value keep the
    // scheme's red, green and blue and replace only the alpha. The colour set on the frame earlier
    // does not show in its lines.
    frame->Show(false, false, CinWnd::kNow);
    frame->Show(true, true, timeGetTime() - 125);
    draws().clear();
    ui->DoUI();
    ASSERT_FALSE(draws().empty());
    EXPECT_EQ(draws()[0].vertices[0].diffuse, (kPanelColorScheme[6][3] & 0x00FFFFFF) | 0x7F000000)
        << "the line colour of the new scheme with the fade alpha";
    EXPECT_EQ(caption.Font()->getTextColor(caption.Entry()),
              (kPanelColorScheme[6][3] & 0x00FFFFFF) | 0x7F000000);
}

TEST_F(TextWidgetsTest, APressReachesEveryChildOfAFrameAndIsNotTaken) {
    CFrame frame("frame", 0, 0, 200, 200, device, "Arial", 7, 0, nullptr, nullptr);
    auto* first = new CStaticText("first", 10, 10, 50, 20, device, "Arial", -9, 0, &frame, &owner);
    frame.AddChild(first);
    auto* second = new CStaticText("second", 10, 10, 80, 80, device, "Arial", -9, 0, &frame, &owner);
    frame.AddChild(second);
    // The point lies in both labels, which overlap. The frame does not stop at the first child
    // that takes the press: both report it, in the order they were added, and the frame itself
    // still returns false.
    EXPECT_FALSE(frame.OnLButtonDown(FPoint{20, 20}));
    EXPECT_EQ(events, (std::vector<std::string>{"owner press first", "owner press second"}));
    EXPECT_FALSE(frame.OnLButtonUp(FPoint{20, 20}));
    EXPECT_FALSE(frame.OnMouseMove(FPoint{20, 20}));
}

TEST_F(TextWidgetsTest, FrameTitlesAndFontNamesAreCutAndCopiedSafely) {
    CFrame frame("frame", 0, 0, 200, 200, device, "Arial", 7, 0, nullptr, nullptr);
    // Titles hold 255 characters at most, so the last 45 of these 300 are dropped.
    frame.SetTitle(std::string(300, 't').c_str());
    char buffer[300];
    frame.GetTitle(buffer, 299);
    EXPECT_EQ(std::string(buffer), std::string(255, 't'));
    std::memset(buffer, 'x', sizeof buffer);
    // A length of 0 still writes the terminator, so even then the buffer needs room for one
    // character. The untouched 'x' behind it shows that nothing more is written.
    frame.GetTitle(buffer, 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
    frame.SetFont("Arial", -12);
    EXPECT_EQ(frame.GetFontSize(), -12);
    frame.GetFontName(buffer, 10);
    EXPECT_STREQ(buffer, "Arial");
    EXPECT_EQ(std::string(buffer), "Arial");
    // The caption comes back with the new font.
    EXPECT_EQ(frame.GetCaption().Font()->getSize(), -12);
    // Entry numbers start at 0, so 0 counts as a valid entry here.
    EXPECT_GE(frame.GetCaption().Entry(), 0);
}

TEST_F(TextWidgetsTest, FontsGoBackToTheCacheWithTheirWidgets) {
    {
        CFrame frame("frame", 0, 0, 200, 200, device, "Arial", 7, 0, nullptr, nullptr);
        frame.SetTitle("Title");
        CStaticText label("label", 0, 0, 20, 20, device, "Arial", 7, 0, nullptr, nullptr);
        label.SetText("Text", 0xFFFFFFFF);
        // The cache counts different fonts, not their users: frame and label share Arial 7. Once
        // the frame changes to size 9 the label still holds size 7, which makes two.
        EXPECT_EQ(g_pFontCache->count(), 1);
        frame.SetFont("Arial", 9);
        EXPECT_EQ(g_pFontCache->count(), 2);
    }
    EXPECT_EQ(g_pFontCache->count(), 0);
}

} // namespace
