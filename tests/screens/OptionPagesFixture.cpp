/*
 * Puts the option pages into a known state for each test and gives the process-wide settings back
 * afterwards. The constructors snapshot the globals, SetUp overwrites them with fixed values
 * before the base fixture starts the client, and TearDown writes the snapshot back once the base
 * has shut down. Between these, the helpers drive the pages with mouse input and read back
 * captions and the text of "config.ini". The settings are globals that outlive the fixture, so a
 * setting left out of the snapshot would leak into later tests.
 */
#include "tests/screens/OptionPagesFixture.h"

#include "emf_tools/EMFSettings.h"
#include "engine/Frame.h"
#include "engine/InputStep.h"
#include "engine/MainWindow.h"
#include "engine/shadows/ModelShadow.h"
#include "fx/FxManager.h"
#include "fx/FxSettings.h"
#include "platform/d3d8/Direct3D8.h"
#include "screens/OptionsModule.h"
#include "sound/SoundItem.h"
#include "sound/SoundSettings.h"
#include "ui/ConfigIni.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "world/Atmospherics.h"

#include <SDL2/SDL_mouse.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

// A setting that a test may change needs three entries here: a member, its copy in the constructor
// and its write in restore().
struct OptionPagesTest::Saved {
    std::array<GfxOption, GFX_OPTION_COUNT> gfx;
    std::array<int32_t, SOUND_SETTING_COUNT> sound;
    std::array<int32_t, 4> volumes;
    std::array<KeyBindingGroup, KEY_GROUP_COUNT> keys;
    int mouseInvert;
    int width;
    int height;
    int bpp;
    std::array<D3DModeEntry, D3DWrapper::kMaxModes> modes;
    int modeCount;
    int currentMode;
    D3DPRESENT_PARAMETERS present;
    std::array<D3DCOLOR, 5> panel;
    int shadowQuality;
    BOOL old3dfx;
    BOOL kyro;
    bool gammaCapability;
    WeatherDetail weather;
    int textureDetail;
    double waterInterval;
    IDirect3DTexture8* cloudTexture;

    Saved() {
        std::copy(std::begin(g_aGfxOptions), std::end(g_aGfxOptions), gfx.begin());
        std::copy(std::begin(g_aSoundSettings), std::end(g_aSoundSettings), sound.begin());
        std::copy(std::begin(g_aSoundVolumes), std::end(g_aSoundVolumes), volumes.begin());
        std::copy(std::begin(g_aKeyBindings), std::end(g_aKeyBindings), keys.begin());
        mouseInvert = g_bMouseInvert;
        width = g_iGfxWidth;
        height = g_iGfxHeight;
        bpp = g_iGfxBpp;
        // The whole table is copied, entries past m_nModes included, because setModes overwrites
        // it from the start.
        std::copy(std::begin(g_D3DWrapper.m_Modes), std::end(g_D3DWrapper.m_Modes), modes.begin());
        modeCount = g_D3DWrapper.m_nModes;
        currentMode = g_D3DWrapper.m_iCurrentMode;
        present = g_D3DWrapper.m_PresentParams;
        // restore() reads these by index, so the order here and there must agree.
        panel = {g_dwPanelColor, g_dwPanelTextColor, g_dwPanelLightColor, g_dwPanelLineColor,
                 g_dwPanelHighlightColor};
        shadowQuality = g_iShadowQuality;
        old3dfx = g_bOld3dfxCard;
        kyro = g_bKyroCard;
        gammaCapability = d3d8AdapterSettings().fullScreenGamma;
        weather = g_WeatherDetail;
        textureDetail = g_iEMFTextureDetail;
        waterInterval = g_dEMFWaterInterval;
        // Only the pointer is kept; no reference is added to the texture.
        cloudTexture = g_Atmospherics.skyNoise.cloudTexture;
    }

    void restore() const {
        std::copy(gfx.begin(), gfx.end(), std::begin(g_aGfxOptions));
        std::copy(sound.begin(), sound.end(), std::begin(g_aSoundSettings));
        std::copy(volumes.begin(), volumes.end(), std::begin(g_aSoundVolumes));
        std::copy(keys.begin(), keys.end(), std::begin(g_aKeyBindings));
        g_bMouseInvert = mouseInvert;
        g_iGfxWidth = width;
        g_iGfxHeight = height;
        g_iGfxBpp = bpp;
        std::copy(modes.begin(), modes.end(), std::begin(g_D3DWrapper.m_Modes));
        g_D3DWrapper.m_nModes = modeCount;
        g_D3DWrapper.m_iCurrentMode = currentMode;
        g_D3DWrapper.m_PresentParams = present;
        g_dwPanelColor = panel[0];
        g_dwPanelTextColor = panel[1];
        g_dwPanelLightColor = panel[2];
        g_dwPanelLineColor = panel[3];
        g_dwPanelHighlightColor = panel[4];
        g_iShadowQuality = shadowQuality;
        g_bOld3dfxCard = old3dfx;
        g_bKyroCard = kyro;
        d3d8AdapterSettings().fullScreenGamma = gammaCapability;
        g_WeatherDetail = weather;
        g_iEMFTextureDetail = textureDetail;
        g_dEMFWaterInterval = waterInterval;
        g_Atmospherics.skyNoise.cloudTexture = cloudTexture;
        // The detail level is not part of the snapshot; it goes back to the fixed level 4.
        g_FxManager.SetDetailLevel(4);
    }
};

// Saved before a derived constructor may change a setting (to write its "config.ini").
OptionPagesTest::OptionPagesTest() : m_pSaved(std::make_unique<Saved>()) {}

// The base constructor runs before m_pSaved is filled, so the snapshot shows the globals as that
// constructor left them.
OptionPagesTest::OptionPagesTest(bool gl) : ScreenTest(gl), m_pSaved(std::make_unique<Saved>()) {}

// Defined here because destroying m_pSaved needs the complete Saved type.
OptionPagesTest::~OptionPagesTest() = default;

D3DModeEntry OptionPagesTest::mode(DWORD width, DWORD height, D3DFORMAT format) {
    D3DModeEntry entry{};
    entry.width = width;
    entry.height = height;
    entry.format = format;
    return entry;
}

// The order matters to SetUp, which picks a mode by index: five sizes in 32 bits at 0 to 4, then
// the same sizes in 16 bits at 5 to 9.
std::vector<D3DModeEntry> OptionPagesTest::standardModes() {
    std::vector<D3DModeEntry> modes;
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const auto& [width, height] :
             {std::pair<DWORD, DWORD>{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}}) {
            modes.push_back(mode(width, height, format));
        }
    }
    return modes;
}

// A null button gives an empty string.
std::string OptionPagesTest::captionOf(const CTextButton* button) {
    char text[64] = {};
    if (button) {
        button->GetText(text, sizeof text);
    }
    return text;
}

// A null label or null text becomes "", since a std::string cannot be built from a null pointer.
std::string OptionPagesTest::textOf(const CStaticText* label) {
    return label && label->GetText() ? label->GetText() : "";
}

// Modes beyond kMaxModes are dropped. The current mode index is left alone, so the caller must
// keep it within the new list.
void OptionPagesTest::setModes(const std::vector<D3DModeEntry>& modes) {
    const size_t count = std::min(modes.size(), static_cast<size_t>(D3DWrapper::kMaxModes));
    std::copy(modes.begin(), modes.begin() + static_cast<std::ptrdiff_t>(count), g_D3DWrapper.m_Modes);
    g_D3DWrapper.m_nModes = static_cast<int>(count);
}

// The defaults a fresh installation has, the standard modes with 800 x 600 in 16 bits current, full
// screen; the test's "config.ini" where the client finds it.
void OptionPagesTest::SetUp() {
    restoreConfigDefaults();
    g_aGfxOptions[GFX_OPTION_PANEL_COLORS].current = 0;
    g_aGfxOptions[GFX_OPTION_GAMMA].current = 0;
    setPanelColors(0);
    g_iGfxWidth = 800;
    g_iGfxHeight = 600;
    g_iGfxBpp = 16;
    std::copy(std::begin(g_aDefaultKeyBindings), std::end(g_aDefaultKeyBindings), std::begin(g_aKeyBindings));
    g_bMouseInvert = 0;
    for (int32_t& volume : g_aSoundVolumes) {
        volume = 100;
    }
    setModes(standardModes());
    // Index 6 is 5 + 1: past the five 32-bit modes, the second 16-bit one, 800 x 600.
    g_D3DWrapper.m_iCurrentMode = 6;
    g_D3DWrapper.m_PresentParams = D3DPRESENT_PARAMETERS{};
    g_bOld3dfxCard = FALSE;
    g_bKyroCard = FALSE;
    d3d8AdapterSettings().fullScreenGamma = m_bGammaCapability;
    // Must be written before the base SetUp, during which the client reads it. Binary mode keeps
    // the CR LF line ends as given; an empty text writes no file.
    if (!m_InitialConfig.empty()) {
        std::ofstream(dir.path("config.ini"), std::ios::binary) << m_InitialConfig;
    }
    ScreenTest::SetUp();
    options = module<COptionsModule>(UIModuleKind::Options);
    // A failed assertion leaves SetUp here, before the pointer is used.
    ASSERT_NE(options, nullptr);
    video = options->GetVideoModule();
    audio = options->GetAudioModule();
    control = options->GetControlModule();
    ASSERT_TRUE(video && audio && control);
    settle();
}

// The snapshot goes back last, so it also overwrites whatever the base's shutdown changes in these
// globals.
void OptionPagesTest::TearDown() {
    ScreenTest::TearDown();
    m_pSaved->restore();
}

// When the page's button is not found, as with another page open, "Options" is clicked first to
// reach the list of pages.
void OptionPagesTest::openPage(const char* pageButton) {
    if (!findWindow(pageButton)) {
        click("Options");
        settle();
    }
    click(pageButton);
    settle();
}

// Returns the device reset state that the press alone leaves. It is cleared beforehand so an older
// request does not count, and again before the release so that the frame does not act on the
// request.
int OptionPagesTest::clickAskingForAMode(const CinWnd* button) {
    g_iDeviceResetState = 0;
    moveTo(button);
    press(SDL_BUTTON_LEFT, true);
    const int asked = g_iDeviceResetState;
    g_iDeviceResetState = 0;
    press(SDL_BUTTON_LEFT, false);
    return asked;
}

// Grips the slider at its centre, then moves to the fraction of its width plus one pixel: left
// 100, width 200 and fraction 0.25 give x = 151. A null slider fails the test but returns only
// from this helper.
void OptionPagesTest::drag(const CinWnd* slider, float fraction) {
    ASSERT_NE(slider, nullptr);
    const FRect rect = screenRect(slider);
    const int y = static_cast<int>((rect.top + rect.bottom) * 0.5f);
    moveTo(static_cast<int>((rect.left + rect.right) * 0.5f), y);
    press(SDL_BUTTON_LEFT, true);
    moveTo(static_cast<int>(rect.left + rect.Width() * fraction) + 1, y);
    press(SDL_BUTTON_LEFT, false);
}

// Read in binary so that tests can check the CR LF ends; a missing file gives "".
std::string OptionPagesTest::configText() const {
    std::ifstream in(dir.path("config.ini"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Removing a file that does not exist is no error.
void OptionPagesTest::removeConfig() const {
    std::filesystem::remove(dir.path("config.ini"));
}
