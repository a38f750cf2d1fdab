// The chat panel drawn for real: in the game the chat window stands at the bottom, its newest lines at
// its bottom, each piece of text in its style's colour (the text tiles keep the top four bits of each
// channel), on 800 x 600 and anchored to the bottom edge of 1024 x 768; at every display size the newest
// line lies wholly above the panel's top edge.

#include "tests/screens/ChatFixture.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

template <int Width, int Height> class ScreenGLSized : public ScreenGLTest {
protected:
    ScreenGLSized() : ScreenGLTest(Width, Height) {}
};
using ScreenGL1024Test = ScreenGLSized<1024, 768>;

// A style's colour as the tiles keep it: the top four bits of each channel, repeated.
D3DCOLOR tileColor(D3DCOLOR color) {
    D3DCOLOR out = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        const D3DCOLOR nibble = (color >> (shift + 4)) & 0xF;
        out |= (nibble * 0x11) << shift;
    }
    return out;
}

struct StyleRun {
    int style;
    D3DCOLOR color;
    const char* text;
};
// Plain, a say and a server warning, in the colours data/ui/chat.uilayout gives them.
constexpr StyleRun kRuns[] = {
    {0, 0xFFE8E8E8, "Plain words of the game\n"},
    {10, 0xFF60FF60, "Somebody says: HELLO THERE\n"},
    {9, 0xFFFF3030, "Warning: the server goes down\n"},
};

template <typename Fixture> class ChatPictures : public Fixture {
protected:
    // In the game (the windows placed for the display mode) with the three lines added; the text area's
    // rectangle on screen.
    FRect ShowLines() {
        FRect area{};
        this->ui->RescaleWindows();
        this->enterWorld();
        if (testing::Test::HasFatalFailure() || !g_pChatWindow) {
            ADD_FAILURE() << "not in the game";
            return area;
        }
        for (const StyleRun& run : kRuns) {
            showGameText(run.text, run.style, 0);
        }
        this->frame();
        this->frame();
        g_pChatWindow->GetTextArea()->GetScreenRect(area);
        return area;
    }

    // The pixels of each run's colour inside the area, and the mean row of each, for the newest runs as
    // many as the area holds whole lines of (two at the chat's first size).
    void ExpectRunsInTheirColours(const FRect& area) {
        const int lineHeight = g_pChatWindow->GetTextArea()->GetLineHeight();
        ASSERT_GT(lineHeight, 0);
        const size_t shown = std::min(std::size(kRuns), static_cast<size_t>(area.Height()) / lineHeight);
        EXPECT_GE(shown, 2u);
        float previousRow = -1.0f;
        for (size_t i = std::size(kRuns) - shown; i < std::size(kRuns); ++i) {
            const StyleRun& run = kRuns[i];
            SCOPED_TRACE(run.text);
            const D3DCOLOR color = tileColor(run.color);
            long rows = 0;
            int count = 0;
            for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y) {
                const FRect row{area.left, static_cast<float>(y), area.right, static_cast<float>(y + 1)};
                const int inRow =
                    this->countPixels(row, [&](D3DCOLOR pixel) { return this->colorNear(pixel, color, 20); });
                rows += static_cast<long>(inRow) * y;
                count += inRow;
            }
            ASSERT_GT(count, 20) << "no text in the colour";
            // The newer a line, the lower it stands.
            const float meanRow = static_cast<float>(rows) / static_cast<float>(count);
            EXPECT_GT(meanRow, previousRow);
            previousRow = meanRow;
        }
        // Nothing of the text outside the window (above it as far as the attack skills' column, whose
        // pictures stand above the window's right end).
        FRect above = area;
        above.bottom = area.top - 8.0f;
        above.top = 0.0f;
        above.right = std::min(above.right, 400.0f);
        for (const StyleRun& run : kRuns) {
            const D3DCOLOR color = tileColor(run.color);
            EXPECT_EQ(
                this->countPixels(above, [&](D3DCOLOR pixel) { return this->colorNear(pixel, color, 4); }), 0)
                << run.text;
        }
    }
};

using ChatPictures800 = ChatPictures<ChatFixtureOf<ScreenGLTest>>;
using ChatPictures1024 = ChatPictures<ChatFixtureOf<ScreenGL1024Test>>;

TEST_F(ChatPictures800, TheChatStandsAtTheBottomWithItsLinesInTheirColours) {
    const FRect area = ShowLines();
    ASSERT_FALSE(HasFailure());
    // The chat window from 38 above the panel at 540 to 17 into it, the text area inside the 4-pixel
    // frame and the margins, ending above the panel.
    EXPECT_EQ(area.top, 506.0f);
    EXPECT_EQ(area.bottom, 539.0f);
    EXPECT_EQ(area.left, 14.0f);
    ExpectRunsInTheirColours(area);
}

TEST_F(ChatPictures1024, TheChatIsAnchoredToTheBottomEdge) {
    const FRect area = ShowLines();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(area.top, 506.0f + 168.0f);
    EXPECT_EQ(area.bottom, 539.0f + 168.0f);
    EXPECT_EQ(area.left, 14.0f);
    ExpectRunsInTheirColours(area);
}

// The newest line, a server warning in its red, where the text area lays it out: at the area's bottom,
// one line high. It ends at or above the panel's top edge, and none of its red lies on the panel (the
// edge crossed the line there, seen through the chat's half-transparent background).
template <typename Fixture> class ChatNewestLine : public ChatPictures<Fixture> {};
using DisplayModes = ::testing::Types<ChatFixtureOf<ScreenGLSized<800, 600>>, ChatFixtureOf<ScreenGL1024Test>,
                                      ChatFixtureOf<ScreenGLSized<1280, 1024>>>;
TYPED_TEST_SUITE(ChatNewestLine, DisplayModes);

TYPED_TEST(ChatNewestLine, LiesWhollyAboveThePanelsTopEdge) {
    const FRect area = this->ShowLines();
    ASSERT_FALSE(this->HasFailure());
    CTextBoxScrollBar* text = g_pChatWindow->GetTextArea();
    const TextLine* newest = text->GetNewestLine();
    ASSERT_NE(newest, nullptr);
    ASSERT_EQ(newest->pieces.front().text, kRuns[2].text);
    const FRect panel = this->screenRect(this->chat()->GetRootWindow());
    // One row: the warning is far narrower than the area.
    const float lineTop = area.bottom - static_cast<float>(text->GetLineHeight());
    EXPECT_LE(area.bottom, panel.top);
    EXPECT_GE(lineTop, area.top);
    const D3DCOLOR red = tileColor(kRuns[2].color);
    const auto isRed = [&](D3DCOLOR pixel) { return this->colorNear(pixel, red, 20); };
    EXPECT_GT(this->countPixels(FRect{area.left, lineTop, area.right, panel.top}, isRed), 20);
    EXPECT_EQ(this->countPixels(FRect{area.left, panel.top, area.right, panel.top + 20.0f}, isRed), 0);
}

} // namespace
