// The marker's colour transition: the mixed colour at 0, 500 and 1000 ms, held at the start colour
// while the dead player's death fade is dark, the running flag cleared exactly at the end, nothing
// while the flag is clear or the target is reached.

#include "engine/SelectionColorFade.h"
#include "engine/D3DUtil.h"
#include "engine/Frame.h"
#include "platform/sys/SysClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<D3DCOLOR> g_Colours;
bool g_Dead = false;

class SelectionFade : public ::testing::Test {
protected:
    void SetUp() override {
        g_Colours.clear();
        g_Dead = false;
        g_SelectionColorFade = SelectionColorFade{};
        g_SelectionColorFade.start = timeGetTime();
        g_DeathFade = DeathFade{};
        SelectionFadeHooks hooks;
        hooks.setMarkerColour = [](D3DCOLOR c) { g_Colours.push_back(c); };
        hooks.localPlayerDead = [] { return g_Dead; };
        setSelectionFadeHooks(hooks);
    }
    void TearDown() override {
        setSelectionFadeHooks({});
        g_SelectionColorFade = SelectionColorFade{};
        g_DeathFade = DeathFade{};
    }
    ManualClock clock;
    bool running = true;
};

TEST_F(SelectionFade, GreenToRedOverASecond) {
    struct Step {
        uint64_t after; // ms since the previous step
        D3DCOLOR colour;
        bool running;
    };
    const Step steps[] = {{0, 0xFF00FF00, true},
                          {500, lerpColor(0xFF00FF00, 0xFFFF0000, 0.5f), true},
                          {499, lerpColor(0xFF00FF00, 0xFFFF0000, 0.001f), true},
                          {1, 0xFFFF0000, false}};
    for (const Step& step : steps) {
        clock.advance(step.after);
        updateSelectionColorFade(&running);
        ASSERT_FALSE(g_Colours.empty());
        EXPECT_EQ(g_Colours.back(), step.colour) << step.after;
        EXPECT_EQ(running, step.running) << step.after;
    }
    EXPECT_EQ(g_Colours[1], 0xFF7F7F00u);
    EXPECT_EQ(g_SelectionColorFade.current, 0xFFFF0000u);
    // Done: the target is the current colour, nothing more happens even with the flag set again.
    running = true;
    updateSelectionColorFade(&running);
    EXPECT_EQ(g_Colours.size(), 4u);
    EXPECT_TRUE(running);
}

TEST_F(SelectionFade, NothingWhileTheFlagIsClear) {
    running = false;
    clock.advance(2000);
    updateSelectionColorFade(&running);
    updateSelectionColorFade(nullptr);
    EXPECT_TRUE(g_Colours.empty());
    EXPECT_EQ(g_SelectionColorFade.current, 0xFF00FF00u);
}

TEST_F(SelectionFade, ADeadPlayerInTheDarkKeepsTheStartColour) {
    g_Dead = true;
    g_DeathFade.brightness = 0.0f;
    clock.advance(3000);
    updateSelectionColorFade(&running);
    EXPECT_EQ(g_Colours.back(), 0xFF00FF00u);
    EXPECT_TRUE(running);
    // Half bright: the full time counts half.
    g_DeathFade.brightness = 0.5f;
    updateSelectionColorFade(&running);
    EXPECT_EQ(g_Colours.back(), lerpColor(0xFF00FF00, 0xFFFF0000, 0.5f));
    EXPECT_TRUE(running);
    // Alive again: the end is reached and the flag cleared.
    g_Dead = false;
    updateSelectionColorFade(&running);
    EXPECT_EQ(g_Colours.back(), 0xFFFF0000u);
    EXPECT_FALSE(running);
}

} // namespace
