// Nothing is lost between "config.ini" and the option pages: a file of settings other than the defaults
// is read at start-up and written back unchanged; a change on each page alters exactly its own line,
// every line ending in CR LF; and the file read again gives every value the pages hold.

#include "tests/screens/OptionPagesFixture.h"

#include "engine/Frame.h"
#include "engine/InputStep.h"
#include "engine/MainWindow.h"
#include "screens/AudioOptionsModule.h"
#include "screens/GameControlOptionsModule.h"
#include "screens/VideoOptionsModule.h"
#include "sound/SoundSettings.h"
#include "ui/ConfigIni.h"
#include "ui/TextButton.h"

#include <array>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        result.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) {
        result.push_back(text.substr(start));
    }
    return result;
}

// Every line, the last included, ends in CR LF, and no line feed stands alone.
bool endsEveryLineWithCrLf(const std::string& text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r') {
            return false;
        }
    }
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

// The one line that differs between two files of the same lines, as "old -> new"; "" when none or more.
std::string changedLine(const std::string& before, const std::string& after) {
    const std::vector<std::string> a = lines(before);
    const std::vector<std::string> b = lines(after);
    if (a.size() != b.size()) {
        return "";
    }
    std::string change;
    int changes = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            change = a[i] + " -> " + b[i];
            ++changes;
        }
    }
    return changes == 1 ? change : "";
}

// What the pages and the input step hold, to be compared after the file is read again.
struct Settings {
    std::array<int, GFX_OPTION_TEXEL> gfx;
    int width;
    int height;
    int bpp;
    std::array<int32_t, SOUND_SETTING_COUNT> sound;
    std::vector<int32_t> keys;
    int mouseInvert;

    static Settings now() {
        Settings s{};
        for (int i = 0; i < GFX_OPTION_TEXEL; ++i) {
            s.gfx[i] = g_aGfxOptions[i].current;
        }
        s.width = g_iGfxWidth;
        s.height = g_iGfxHeight;
        s.bpp = g_iGfxBpp;
        std::copy(std::begin(g_aSoundSettings), std::end(g_aSoundSettings), s.sound.begin());
        for (const KeyBindingGroup& group : g_aKeyBindings) {
            for (int entry = 0; entry < group.count; ++entry) {
                s.keys.push_back(group.entries[entry].virtualKey);
            }
        }
        s.mouseInvert = g_bMouseInvert;
        return s;
    }
    bool operator==(const Settings&) const = default;
};

// Settings other than the defaults in the writer's own form: 1024 x 768 in 32 bits, every detail and
// colour scheme changed, the gamma, the volumes, "3D sound" off, Jump on J, Gear on a key without a name,
// the mouse inverted.
std::string changedSettingsFile() {
    const std::array<int, GFX_OPTION_TEXEL> gfx = {3, 2, 3, 1, 2, 3, 4, -20};
    for (int i = 0; i < GFX_OPTION_TEXEL; ++i) {
        g_aGfxOptions[i].current = gfx[i];
    }
    g_iGfxWidth = 1024;
    g_iGfxHeight = 768;
    g_iGfxBpp = 32;
    const int32_t sound[] = {80, 70, 60, 0, 1};
    std::copy(std::begin(sound), std::end(sound), std::begin(g_aSoundSettings));
    g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyJump].virtualKey = 'J';
    g_aKeyBindings[KEY_GROUP_INTERFACE].entries[0].virtualKey = 300;
    g_bMouseInvert = 1;
    return configIniText();
}

class OptionPagesConfigTest : public OptionPagesTest {
protected:
    OptionPagesConfigTest() { m_InitialConfig = changedSettingsFile(); }
};

TEST_F(OptionPagesConfigTest, EachPageChangesItsOwnLineAndTheFileReadsBackTheSame) {
    // Read at start-up and written back by the screen loading's Apply.
    std::string before = configText();
    EXPECT_EQ(before, m_InitialConfig);
    EXPECT_EQ(g_iGfxWidth, 1024);
    EXPECT_EQ(g_iGfxBpp, 32);
    EXPECT_EQ(g_aGfxOptions[GFX_OPTION_PANEL_COLORS].current, 4);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_3D_SOUND], 0);
    EXPECT_EQ(g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyJump].virtualKey, 'J');
    EXPECT_EQ(g_bMouseInvert, 1);
    // The frame changes the display mode before it takes input again.
    EXPECT_EQ(g_iDeviceResetState, 1);
    g_iDeviceResetState = 0;

    openPage("Video");
    click(video->GetValueButton(GFX_OPTION_FX_DETAILS, 0));
    std::string after = configText();
    EXPECT_EQ(changedLine(before, after), "FXDetails= 2 -> FXDetails= 0");
    EXPECT_TRUE(endsEveryLineWithCrLf(after));

    before = after;
    openPage("Audio");
    click(audio->GetSensitiveButton());
    click("Options");
    settle();
    after = configText();
    EXPECT_EQ(changedLine(before, after), "Sensitive= 1 -> Sensitive= 0");
    EXPECT_TRUE(endsEveryLineWithCrLf(after));

    before = after;
    openPage("Controls");
    click(control->GetKeyButton(kKeyJump));
    tap(SDL_SCANCODE_K);
    after = configText();
    EXPECT_EQ(changedLine(before, after), "Jump= 74 -> Jump= 75");
    EXPECT_TRUE(endsEveryLineWithCrLf(after));

    // Started again: the file gives back what the pages hold.
    const Settings held = Settings::now();
    restoreConfigDefaults();
    resetKeyBindings();
    g_aGfxOptions[GFX_OPTION_PANEL_COLORS].current = 0;
    g_aGfxOptions[GFX_OPTION_GAMMA].current = 0;
    g_iGfxWidth = 800;
    g_iGfxHeight = 600;
    g_iGfxBpp = 16;
    ASSERT_FALSE(Settings::now() == held);
    ASSERT_TRUE(readConfigIni());
    EXPECT_TRUE(Settings::now() == held);
}

} // namespace
