// The demo's layouts of the main menu and the log-in window, read from the packed archive by the real
// loader: every slot of their tables names a window of the type the module takes, nothing fails, and
// both modules bind without a missing entry.

#include "tests/screens/ScreenFixture.h"

#include "screens/LoginModule.h"
#include "screens/OptionsModule.h"
#include "ui/UIModule.h"

#include <string>
#include <vector>

namespace {

class MenuLayoutsTest : public ScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MenuLayoutsTest, EverySlotHoldsAWindowOfItsType) {
    expectLayoutTypes(GetParam().file, GetParam().types);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, MenuLayoutsTest,
    ::testing::Values(
        LayoutCase{"ui\\options.ui",
                   {kWndPlain,      kWndButton,     kWndButton,     kWndButton, kWndSlide,  kWndButton,
                    kWndButton,     kWndButton,     kWndSlide,      kWndButton, kWndButton, kWndButton,
                    kWndPlain,      kWndPlain,      kWndButton,     kWndButton, kWndButton, kWndTextButton,
                    kWndTextButton, kWndTextButton, kWndTextButton, kWndButton, kWndPlain,  kWndButton,
                    kWndButton,     kWndButton}},
        LayoutCase{"ui\\loginwindow.ui", {kWndPlain, kWndEditBox, kWndEditBox, kWndTextButton}}));

TEST_F(ScreenTest, TheMenuModulesBindEveryEntry) {
    const std::string log = debugLog();
    EXPECT_EQ(log.find("Options module: layout entry"), std::string::npos) << log;
    EXPECT_EQ(log.find("Login module: layout entry"), std::string::npos) << log;
    EXPECT_EQ(log.find("(ui\\options.ui) is not built yet"), std::string::npos);
    EXPECT_EQ(log.find("(ui\\loginwindow.ui) is not built yet"), std::string::npos);
    EXPECT_NE(module<COptionsModule>(UIModuleKind::Options), nullptr);
    EXPECT_NE(module<CLoginModule>(UIModuleKind::Login), nullptr);
}

} // namespace
