// The start-up's screen loading: the rows' modules created, loaded and bound in order with their
// steps, modules not built yet skipped, the medic and log-in roots out of the list, the mouse-pointer
// layout (and the default cursor when it holds none), the resolution option's bounds and the steps
// around "config.ini".

#include "LayoutFixtures.h"

#include "engine/D3DWrapper.h"
#include "ui/ConfigIni.h"
#include "ui/Cursor.h"
#include "ui/UIModule.h"
#include "ui/UIScreenRows.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> g_LoadLog;

// Notes its binding: how many slots and which are set.
class NotingModule : public CUIModule {
public:
    explicit NotingModule(const char* name) : m_name(name) {}
    void Bind(CinWnd* const* table) override {
        std::string line = m_name + " bind";
        for (int i = 0; i < 4; ++i) {
            line += table[i] ? std::string(" ") + table[i]->GetName() : " -";
        }
        g_LoadLog.push_back(line);
        m_pRootWnd = table[0];
    }

private:
    std::string m_name;
};

CUIModule* makeShop() {
    g_LoadLog.push_back("create shop");
    return new NotingModule("shop");
}
// Owns its root window once the loading took it out of the list, as the screens' medic module does.
class OwningModule : public NotingModule {
public:
    using NotingModule::NotingModule;
    ~OwningModule() override { delete m_pRootWnd; }
};

CUIModule* makeMedic() {
    g_LoadLog.push_back("create medic");
    return new OwningModule("medic");
}
void thenNote(CUI&, CUIModule* module) {
    g_LoadLog.push_back(std::string("then ") + (module ? "module" : "none"));
}

std::string moduleFile(const char* root) {
    auto window = withId(layoutRecord(kWndPlain, root), 0);
    return layoutText(4, {0}, layoutWindows(std::move(window)));
}

class LoadScreensTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        g_LoadLog.clear();
    }
    void TearDown() override {
        setUIScreenRows(UIScreenRows{});
        LayoutTest::TearDown();
    }
    static UIScreenRows rows() {
        UIScreenRows rows;
        rows.rows.push_back({"ui\\shopwindow.ui", UIModuleKind::Shop, 16, makeShop, false, thenNote});
        rows.rows.push_back({"ui\\medic.ui", UIModuleKind::Medic, 7, makeMedic, true, thenNote});
        rows.rows.push_back({"ui\\computer.ui", UIModuleKind::Computer, 18, nullptr, false, thenNote});
        rows.beforeConfig = [](CUI&) { g_LoadLog.push_back("before config"); };
        rows.afterConfig = [](CUI&) { g_LoadLog.push_back("after config"); };
        rows.createWorldMapHud = [](CUI&) { g_LoadLog.push_back("world map"); };
        return rows;
    }
};

TEST_F(LoadScreensTest, RowsAreCreatedLoadedBoundAndFollowedInOrder) {
    useFiles(
        {{"ui\\shopwindow.ui", moduleFile("shopRoot")},
         {"ui\\mouseptr.ui", layoutText(-1, {}, layoutWindows(layoutRecord(kWndCursor, "MousePointer")))}});
    setUIScreenRows(rows());
    LayoutLog log;
    ui->LoadScreens();
    const std::vector<std::string> expected = {"create shop",        "shop bind shopRoot - - -",
                                               "then module",        "create medic",
                                               "medic bind - - - -", "then module",
                                               "before config",      "after config",
                                               "world map"};
    EXPECT_EQ(g_LoadLog, expected);
    EXPECT_NE(log.Text().find("Screen module 1 (ui\\computer.ui) is not built yet: skipped"),
              std::string::npos);
    EXPECT_NE(log.Text().find("Failed while opening file ui\\medic.ui"), std::string::npos);
    // The shop's root joined the list; the medic's file had none; the pointer is kept apart.
    ASSERT_EQ(ui->GetWindowCount(), 1);
    EXPECT_STREQ(ui->GetWindow(0)->GetName(), "shopRoot");
    ASSERT_NE(g_pMousePointerWnd, nullptr);
    EXPECT_STREQ(g_pMousePointerWnd->GetName(), "MousePointer");
    EXPECT_NE(ui->GetModule(UIModuleKind::Shop), nullptr);
    EXPECT_EQ(ui->GetModule(UIModuleKind::Computer), nullptr);
}

TEST_F(LoadScreensTest, AMedicRootLeavesTheList) {
    useFiles({{"ui\\medic.ui", moduleFile("medicRoot")}});
    setUIScreenRows(rows());
    ui->LoadScreens();
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        EXPECT_STRNE(ui->GetWindow(i)->GetName(), "medicRoot");
    }
    CUIModule* medic = ui->GetModule(UIModuleKind::Medic);
    ASSERT_NE(medic, nullptr);
    ASSERT_NE(medic->GetRootWindow(), nullptr);
    EXPECT_STREQ(medic->GetRootWindow()->GetName(), "medicRoot");
}

TEST_F(LoadScreensTest, WithoutACursorLastTheMousePointerIsADefaultCursor) {
    const std::string notACursor = layoutText(-1, {}, layoutWindows(layoutRecord(kWndPlain, "stray")));
    for (const bool present : {false, true}) {
        useFiles(present ? std::vector<std::pair<std::string, std::string>>{{"ui\\mouseptr.ui", notACursor}}
                         : std::vector<std::pair<std::string, std::string>>{});
        LayoutLog log;
        ui->LoadScreens();
        ASSERT_NE(g_pMousePointerWnd, nullptr) << present;
        EXPECT_EQ(g_pMousePointerWnd->GetType(), kWndCursor) << present;
        EXPECT_NE(log.Text().find("ends with no cursor window"), std::string::npos) << present;
        // A stray window of the file stays in the list, the pointer does not.
        EXPECT_EQ(ui->GetWindowCount(), present ? 1 : 0);
        for (int i = 0; i < ui->GetWindowCount(); ++i) {
            EXPECT_NE(ui->GetWindow(i), g_pMousePointerWnd);
        }
    }
}

TEST_F(LoadScreensTest, TheResolutionOptionOffersAtMostFiveModes) {
    const int saved = g_D3DWrapper.m_nModes;
    const std::pair<int, int> cases[] = {{3, 2}, {5, 4}, {12, 4}};
    for (const auto& [modes, upper] : cases) {
        g_D3DWrapper.m_nModes = modes;
        useFiles({});
        ui->LoadScreens();
        EXPECT_EQ(g_aGfxOptions[GFX_OPTION_RESOLUTION].lower, 0);
        EXPECT_EQ(g_aGfxOptions[GFX_OPTION_RESOLUTION].upper, upper) << modes;
    }
    g_D3DWrapper.m_nModes = saved;
}

} // namespace
