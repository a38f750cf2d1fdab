// The option pages drawn on OpenGL and read back: the graphics page in the next panel colour scheme
// after "Next" (over the news area it covers), and the sound page's sliders filled to their values.

#include "tests/screens/OptionPagesFixture.h"

#include "screens/AudioOptionsModule.h"
#include "screens/VideoOptionsModule.h"
#include "sound/SoundSettings.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/TextButton.h"

namespace {

TEST_F(OptionPagesGLTest, TheGraphicsPageTakesTheNextSchemesPanelColour) {
    openPage("Video");
    const FRect page = screenRect(video->GetRootWindow());
    // Left of the frame, below the menu's panel: the page's own colour.
    const FRect margin{page.left + 4, page.top + 30, page.left + 26, page.bottom - 4};
    EXPECT_EQ(countPixelsUnlike(margin, kPanelColorScheme[0][0], 2), 0);
    click(video->GetValueButton(GFX_OPTION_PANEL_COLORS, CVideoOptionsModule::kNextButton));
    frame();
    EXPECT_EQ(countPixelsUnlike(margin, kPanelColorScheme[1][0], 2), 0);
    EXPECT_TRUE(colorNear(pixel(static_cast<int>(page.right) - 10, static_cast<int>(page.bottom) - 10),
                          kPanelColorScheme[1][0], 2));
    // The "Next" button itself in the scheme's light colour, its caption in the text colour.
    const FRect next =
        screenRect(video->GetValueButton(GFX_OPTION_PANEL_COLORS, CVideoOptionsModule::kNextButton));
    EXPECT_GT(countPixels(next, [](D3DCOLOR c) { return colorNear(c, kPanelColorScheme[1][2], 2); }), 300);
    EXPECT_GT(countPixels(next, [](D3DCOLOR c) { return colorNear(c, kPanelColorScheme[1][1], 40); }), 10);
}

TEST_F(OptionPagesGLTest, TheSoundSlidersShowTheirValues) {
    g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME] = 25;
    g_aSoundSettings[SOUND_SETTING_SOUND_VOLUME] = 50;
    g_aSoundSettings[SOUND_SETTING_FX_VOLUME] = 100;
    openPage("Audio");
    for (int option : {CAudioOptionsModule::kMusicVolume, CAudioOptionsModule::kSoundVolume,
                       CAudioOptionsModule::kEffectsVolume}) {
        SCOPED_TRACE(option);
        const FRect bar = screenRect(audio->GetSlider(option));
        const float end = bar.left + bar.Width() * static_cast<float>(g_aSoundSettings[option]) / 100.0f;
        const float middle = (bar.top + bar.bottom) * 0.5f;
        const FRect filled{bar.left + 2, middle - 3, end - 2, middle + 3};
        const FRect empty{end + 2, middle - 3, bar.right - 2, middle + 3};
        EXPECT_EQ(countPixelsUnlike(filled, g_dwPanelLineColor, 2), 0);
        EXPECT_EQ(countPixelsUnlike(empty, g_dwPanelColor, 2), 0);
    }
}

} // namespace
