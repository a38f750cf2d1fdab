// The game's screens as a player sees them together: with the computer panel, the inventory (a thing
// chosen, its description shown), the skills lists with their steps, the attack skills, the top bar, the
// chat and each page of the main panel up, and each of the computer screen's popups in turn, no window of
// one screen lies over a window of another, at 800 x 600 and at every display mode the video page offers.
// The popups (and the world map, which shows in their place while none is up) alone may lie over another
// screen's window, in front of it (nearer), where they take the mouse first, but never over a window of
// text (a static text, an edit box, a text box): at the shop or with a target chosen the player must
// still read the chosen thing's description and the cash.

#include "tests/screens/ComputerFixture.h"
#include "tests/screens/ListIcons.h"

#include "engine/D3DWrapper.h"
#include "engine/Frame.h"
#include "screens/DingsModule.h"
#include "screens/InventoryModule.h"
#include "screens/ItemInfoWnd.h"
#include "screens/MainPanelModule.h"
#include "screens/OptionsModule.h"
#include "screens/SkillsListsModule.h"
#include "screens/VideoOptionsModule.h"
#include "ui/Button.h"
#include "ui/InWnd.h"
#include "ui/ScreenSteps.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Placed {
    const CinWnd* window;
    const CinWnd* screen; // the top of its parents: the screen it belongs to
    FRect rect;
    bool popup;
};

bool overlap(const FRect& a, const FRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const CinWnd* topOf(const CinWnd* window) {
    while (window->GetParent()) {
        window = window->GetParent();
    }
    return window;
}

// A window of the computer screen outside its panel's own rectangle: in the place above the panel that
// the popups and, while none is up, the world map share.
bool inPopupsPlace(const CinWnd* window, const CinWnd* screen, const CinWnd* computerPanel) {
    if (screen != computerPanel) {
        return false;
    }
    FRect rect;
    FRect panel;
    window->GetScreenRect(rect);
    computerPanel->GetScreenRect(panel);
    return rect.top < panel.top;
}

// A window a player reads: a static text, an edit box or a text box.
bool showsText(const CinWnd* window) {
    const int type = window->GetType();
    return type == kWndStaticText || type == kWndEditBox || type == kWndTextBox;
}

// A window that draws something of its own over what lies behind it: any but the windows of text, a
// frame's thin lines and the cursor.
bool drawsGround(const CinWnd* window) {
    const int type = window->GetType();
    return !showsText(window) && type != kWndFrame && type != kWndCursor;
}

std::string describe(const Placed& placed) {
    std::ostringstream text;
    text << placed.window->GetName() << " of " << placed.screen->GetName() << " (" << placed.rect.left << ", "
         << placed.rect.top << ", " << placed.rect.right << ", " << placed.rect.bottom << ")";
    return text.str();
}

class GameScreensLayoutTest : public ComputerTest {
protected:
    CInventoryModule* inventory() const { return module<CInventoryModule>(UIModuleKind::Inventory); }
    CMainPanelModule* mainPanel() const { return module<CMainPanelModule>(UIModuleKind::MainPanel); }
    CDingsModule* dings() const { return module<CDingsModule>(UIModuleKind::Dings); }

    // Everything but the popups and the main panel's pages up, the slides over.
    void screensUp() {
        ASSERT_NO_FATAL_FAILURE(enterWorld());
        ASSERT_NO_FATAL_FAILURE(panelOnScreen());
        inventory()->Show(true);
        frameFor(700);
        // A thing of the backpack chosen: the information window shows its description over the
        // inventory's description area.
        const std::vector<CItemIcon*> things = listIcons(inventory()->GetBackpackList());
        ASSERT_FALSE(things.empty());
        click(things.front());
        frame();
        ASSERT_TRUE(inventory()->GetStatsView()->IsVisible());
        CSkillsListsModule* skills = dings()->GetSkillsListsModule();
        ASSERT_NE(skills, nullptr);
        frameFor(700);
        // The skills lists closed, resting beyond the edge with their steps.
        expectNoOverlap("the skills lists closed");
        click("SkillList1");
        frameFor(700);
        const std::vector<CItemIcon*> icons = listIcons(skills->GetSkillList());
        ASSERT_FALSE(icons.empty());
        click(icons.front());
        computer()->ShowEffectValue(1.5f, true);
        computer()->SetTooltip("Inventory Display", computer()->GetButton(CComputerModule::kInventoryButton));
        frameFor(700);
        ASSERT_TRUE(inventory()->GetSlideWindow()->IsInFirstPosition());
        ASSERT_FALSE(dings()->GetSkillsListsModule()->GetInner()->IsInFirstPosition());
    }

    // The windows the UI pass would draw that lie on the screen, with their screens.
    std::vector<Placed> placedWindows() {
        ui->BuildDrawList();
        std::vector<Placed> placed;
        const FRect screen{0.0f, 0.0f, displayWidth(), displayHeight()};
        for (const CinWnd* window : ui->GetDrawList()) {
            const FRect rect = screenRect(window);
            if (window == g_pMousePointerWnd || !overlap(rect, screen)) {
                continue;
            }
            const CinWnd* top = topOf(window);
            placed.push_back({window, top, rect, inPopupsPlace(window, top, computer()->GetSlideWindow())});
        }
        return placed;
    }

    // Every pair of windows of two screens that share pixels, but a window in the popups' place in front
    // of the other, unless it draws over a window of text.
    void expectNoOverlap(const std::string& what) {
        const std::vector<Placed> placed = placedWindows();
        int failures = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const Placed& a = placed[i];
                const Placed& b = placed[j];
                if (a.screen == b.screen || !overlap(a.rect, b.rect)) {
                    continue;
                }
                const bool aInFront = a.popup && !b.popup && a.window->GetDepth() < b.window->GetDepth();
                const bool bInFront = b.popup && !a.popup && b.window->GetDepth() < a.window->GetDepth();
                const bool coversText = (aInFront && drawsGround(a.window) && showsText(b.window)) ||
                                        (bInFront && drawsGround(b.window) && showsText(a.window));
                if (coversText && failures++ < 10) {
                    const Placed& front = aInFront ? a : b;
                    ADD_FAILURE() << what << ": " << describe(front) << " covers the text of "
                                  << describe(aInFront ? b : a);
                } else if (!aInFront && !bInFront && failures++ < 10) {
                    ADD_FAILURE() << what << ": " << describe(a) << " overlaps " << describe(b);
                }
            }
        }
        EXPECT_EQ(failures, 0) << what;
    }

    // Each popup in turn, with the page of the main panel shown.
    void expectNoOverlapWithEachPopup(const std::string& what) {
        CComputerModule* screen = computer();
        const std::vector<CSelView*> popups = {screen->GetTargetView(), screen->GetBackPackView(),
                                               screen->GetShopView(),   screen->GetPartyView(),
                                               screen->GetTavernView(), screen->GetTradeOfferView()};
        for (CSelView* popup : popups) {
            popup->Show(true, false, CinWnd::kNow);
            expectNoOverlap(what + ", " + popup->GetName());
            popup->Show(false, false, CinWnd::kNow);
        }
    }

    void showPage(int page) {
        mainPanel()->ShowPage(page);
        frameFor(700);
    }
};

TEST_F(GameScreensLayoutTest, NoTwoScreensShownTogetherOverlapAt800x600) {
    ASSERT_NO_FATAL_FAILURE(screensUp());
    ASSERT_EQ(displayWidth(), 800.0f);
    // Every page a tab or the computer screen opens (no path of the game shows the tactic map's page).
    for (int page :
         {CMainPanelModule::kEquipmentPage, CMainPanelModule::kStatsPage, CMainPanelModule::kShopPage,
          CMainPanelModule::kTradePage, CMainPanelModule::kPartyPage, CMainPanelModule::kTavernPage}) {
        showPage(page);
        expectNoOverlapWithEachPopup("page " + std::to_string(page));
    }
    // The computer panel slid down to its top row.
    computer()->GetSlideWindow()->Transit();
    frameFor(700);
    expectNoOverlapWithEachPopup("computer panel slid down");
}

// Each display mode of the video page (the adapter offering the client's sizes in both depths), the
// screens placed for it as the device's reset places them. The screens are laid out for 800 x 600; a
// smaller mode, which a device in a window may list, cannot hold them and is not checked.
TEST_F(GameScreensLayoutTest, NoTwoScreensShownTogetherOverlapAtEveryOfferedMode) {
    ASSERT_NO_FATAL_FAILURE(screensUp());
    auto* options = module<COptionsModule>(UIModuleKind::Options);
    ASSERT_NE(options, nullptr);
    CVideoOptionsModule* video = options->GetVideoModule();
    ASSERT_NE(video, nullptr);
    const D3DDISPLAYMODE savedMode = g_D3DWrapper.m_DisplayMode;
    const int savedCount = g_D3DWrapper.m_nModes;
    std::vector<D3DModeEntry> savedModes(std::begin(g_D3DWrapper.m_Modes), std::end(g_D3DWrapper.m_Modes));
    const int savedBpp = g_iGfxBpp;
    g_D3DWrapper.m_nModes = 0;
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const auto& [width, height] :
             {std::pair<DWORD, DWORD>{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}}) {
            g_D3DWrapper.m_Modes[g_D3DWrapper.m_nModes++] =
                D3DModeEntry{width, height, format, 0, D3DFMT_D16};
        }
    }
    g_iGfxBpp = 32;
    video->FillResolutions();
    ASSERT_GT(video->GetListedModes(), 1);
    showPage(CMainPanelModule::kTradePage);
    int checked = 0;
    for (int button = 0; button < video->GetListedModes(); ++button) {
        const D3DModeEntry& mode = g_D3DWrapper.m_Modes[video->GetListedMode(button)];
        if (mode.width < 800 || mode.height < 600) {
            continue;
        }
        g_D3DWrapper.m_DisplayMode.Width = mode.width;
        g_D3DWrapper.m_DisplayMode.Height = mode.height;
        ui->RescaleWindows();
        expectNoOverlapWithEachPopup(std::to_string(mode.width) + " x " + std::to_string(mode.height));
        ++checked;
    }
    EXPECT_GE(checked, 3);
    g_D3DWrapper.m_DisplayMode = savedMode;
    g_D3DWrapper.m_nModes = savedCount;
    std::copy(savedModes.begin(), savedModes.end(), std::begin(g_D3DWrapper.m_Modes));
    g_iGfxBpp = savedBpp;
    ui->RescaleWindows();
}

} // namespace
