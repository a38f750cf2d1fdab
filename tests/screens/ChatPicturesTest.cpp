// The chat panel drawn for real: in the game the chat window stands at the bottom, its newest lines at
// its bottom, each piece of text in its style's colour (the text tiles keep the top four bits of each
// channel), on 800 x 600 and anchored to the bottom edge of 1024 x 768.

#include "tests/screens/ChatFixture.h"

#include <algorithm>
#include <functional>

namespace {

class ScreenGL1024Test : public ScreenGLTest {
protected:
    ScreenGL1024Test() : ScreenGLTest(1024, 768) {}
};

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
    // In the game with the three lines added; the text area's rectangle on screen.
    FRect ShowLines() {
        FRect area{};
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

    // The pixels of each run's colour inside the area, and the mean row of each.
    void ExpectRunsInTheirColours(const FRect& area) {
        float previousRow = -1.0f;
        for (const StyleRun& run : kRuns) {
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
    // 38 above the panel at 540 to 17 into it, inside the 4-pixel frame and the margins.
    EXPECT_EQ(area.top, 506.0f);
    EXPECT_EQ(area.bottom, 545.0f);
    EXPECT_EQ(area.left, 14.0f);
    ExpectRunsInTheirColours(area);
}

TEST_F(ChatPictures1024, TheChatIsAnchoredToTheBottomEdge) {
    ui->RescaleWindows();
    const FRect area = ShowLines();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(area.top, 506.0f + 168.0f);
    EXPECT_EQ(area.bottom, 545.0f + 168.0f);
    EXPECT_EQ(area.left, 14.0f);
    ExpectRunsInTheirColours(area);
}

} // namespace
