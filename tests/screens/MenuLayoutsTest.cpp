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

// Keeps the table it is bound with.
class TableModule : public CUIModule {
public:
    explicit TableModule(int slots) : m_iSlots(slots) {}
    void Bind(CinWnd* const* table) override { windows.assign(table, table + m_iSlots); }
    std::vector<CinWnd*> windows;

private:
    int m_iSlots;
};

struct LayoutCase {
    const char* file;
    std::vector<int> types;
};

class MenuLayoutsTest : public ScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MenuLayoutsTest, EverySlotHoldsAWindowOfItsType) {
    const LayoutCase& layout = GetParam();
    const size_t logBefore = debugLog().size();
    TableModule module(static_cast<int>(layout.types.size()));
    ui->LoadModuleLayout(&module, layout.file, static_cast<int>(layout.types.size()));
    ASSERT_EQ(module.windows.size(), layout.types.size());
    for (size_t slot = 0; slot < layout.types.size(); ++slot) {
        ASSERT_NE(module.windows[slot], nullptr) << "slot " << slot;
        EXPECT_EQ(module.windows[slot]->GetType(), layout.types[slot]) << "slot " << slot;
    }
    const std::string log = debugLog().substr(logBefore);
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Layout"), std::string::npos) << log;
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
