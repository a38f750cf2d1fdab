// The option pages drawn on OpenGL and read back: the graphics page in the next panel colour scheme
// after "Next" (over the news area it covers), and the sound page's sliders filled to their values.

#include "tests/screens/OptionPagesFixture.h"

#include "screens/AudioOptionsModule.h"
#include "screens/GameControlOptionsModule.h"
#include "screens/VideoOptionsModule.h"
#include "sound/SoundSettings.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <string>
#include <vector>

namespace {

// Room left between a button's edge and its caption.
constexpr float kCaptionMargin = 2.0f;

// What is wrong with the captions and labels shown on a page: a caption wider than its button, a label
// that wraps onto a second line or runs into the window right of it on its row. Empty when every text
// reads whole.
class CaptionCheck {
public:
    explicit CaptionCheck(const CinWnd* root) {
        for (int i = 0; i < root->GetChildCount(); ++i) {
            const CinWnd* child = root->GetChild(i);
            if (child->IsVisible()) {
                m_Shown.push_back(child);
            }
        }
    }
    std::vector<std::string> Faults() const {
        std::vector<std::string> faults;
        for (const CinWnd* window : m_Shown) {
            if (const auto* button = dynamic_cast<const CTextButton*>(window)) {
                CheckButton(*button, faults);
            } else if (const auto* label = dynamic_cast<const CStaticText*>(window)) {
                CheckLabel(*label, faults);
            }
        }
        return faults;
    }

private:
    static FRect rectOf(const CinWnd* window) {
        FRect r;
        window->GetRect(r);
        return r;
    }
    static void CheckButton(const CTextButton& button, std::vector<std::string>& faults) {
        float width = 0.0f;
        float height = 0.0f;
        button.GetCaption().Extent(&width, &height);
        if (width > rectOf(&button).Width() - 2.0f * kCaptionMargin) {
            faults.push_back(std::string("button \"") + button.GetCaption().Text() + "\" is cut");
        }
    }
    void CheckLabel(const CStaticText& label, std::vector<std::string>& faults) const {
        if (!label.GetText() || !*label.GetText()) {
            return;
        }
        float width = 0.0f;
        float height = 0.0f;
        label.GetTextExtent(&width, &height);
        const FRect r = rectOf(&label);
        const std::string text = label.GetText();
        if (height > static_cast<float>(label.GetFontHeight()) * 1.5f) {
            faults.push_back("label \"" + text + "\" wraps");
        }
        // The window that starts next to it on its row.
        for (const CinWnd* other : m_Shown) {
            const FRect o = rectOf(other);
            const bool sameRow = o.top < r.top + height && o.bottom > r.top;
            if (other != &label && sameRow && o.left > r.left && o.left < r.left + width + kCaptionMargin) {
                faults.push_back("label \"" + text + "\" runs into " + other->GetName());
                break;
            }
        }
    }

    std::vector<const CinWnd*> m_Shown;
};

TEST_F(OptionPagesGLTest, TheGraphicsPageTakesTheNextSchemesPanelColour) {
    openPage("Video");
    const FRect page = screenRect(video->GetRootWindow());
    // Left of the frame, below the menu's panel: the page's own colour.
    const FRect margin{page.left + 4, page.top + 30, page.left + 12, page.bottom - 4};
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

// Every caption and label of the graphics page reads whole at our font.
TEST_F(OptionPagesGLTest, TheGraphicsPageShowsEveryTextWhole) {
    openPage("Video");
    frame();
    EXPECT_EQ(CaptionCheck(video->GetRootWindow()).Faults(), std::vector<std::string>{});
}

// Every caption and label of the control page reads whole at our font, in each category.
TEST_F(OptionPagesGLTest, TheControlPageShowsEveryTextWholeInEachCategory) {
    openPage("Controls");
    for (int category = 0; category < CGameControlOptionsModule::kCategories; ++category) {
        SCOPED_TRACE(category);
        click(control->GetCategoryButton(category));
        frameFor(600);
        EXPECT_EQ(CaptionCheck(control->GetRootWindow()).Faults(), std::vector<std::string>{});
    }
    // The longest hint, while a key is awaited.
    click(control->GetKeyButton(0));
    frameFor(600);
    EXPECT_EQ(CaptionCheck(control->GetRootWindow()).Faults(), std::vector<std::string>{});
}

// Every caption and label of the sound page reads whole at our font.
TEST_F(OptionPagesGLTest, TheSoundPageShowsEveryTextWhole) {
    openPage("Audio");
    frame();
    EXPECT_EQ(CaptionCheck(audio->GetRootWindow()).Faults(), std::vector<std::string>{});
}

} // namespace
