// The log-in window: the checks of the two fields and their outcomes, the log-in frame the server
// receives when the menu is driven by clicks and typing, Enter and Tab in the fields, a client still
// connected, a refused log-in, and the password field emptied after each attempt.

#include "tests/screens/ScreenFixture.h"

#include "logic/Model.h"
#include "net/GameClient.h"
#include "screens/LoginModule.h"
#include "screens/OptionsModule.h"
#include "ui/EditBox.h"
#include "ui/SlideWindow.h"
#include "ui/TextButton.h"

#include <cstdio>
#include <string>

namespace {

const char kBadLogin[] = "The typed login contains an unsupported characters. Correct it and try again.";
const char kBadPassword[] =
    "The typed password contains an unsupported characters. Correct it and try again.";

std::string textOf(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class LoginModuleTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        options = module<COptionsModule>(UIModuleKind::Options);
        login = module<CLoginModule>(UIModuleKind::Login);
        ASSERT_NE(options, nullptr);
        ASSERT_NE(login, nullptr);
        // The menu as a player opens it: the first tab, then its log-in button.
        settle();
        click("Connect");
        settle();
        click("LogIn");
        frameFor(600);
        ASSERT_TRUE(login->GetRootWindow()->IsVisible());
        ASSERT_EQ(ui->GetFocusWindow(), login->GetLoginBox());
    }
    std::string gameNews() const { return options->GetGameNewsBox()->Text(); }
    // The game news without its time of day.
    std::string message() const {
        const std::string news = gameNews();
        return news.size() > 9 ? news.substr(9) : std::string();
    }

    COptionsModule* options = nullptr;
    CLoginModule* login = nullptr;
};

TEST_F(LoginModuleTest, TheFieldsAreCheckedBeforeTheLogIn) {
    struct Case {
        const char* login;
        const char* password;
        const char* message; // null: none
        bool loggedIn;
        const char* sentLogin;
    };
    const Case cases[] = {
        {"", "demo", nullptr, false, nullptr},
        {"demo", "", nullptr, false, nullptr},
        {"a b", "demo", kBadLogin, false, nullptr},
        {"demo", "de mo", kBadPassword, false, nullptr},
        {"a b", "de.mo", kBadLogin, false, nullptr},
        {"abcdefghijklmnopqrst", "demo", "OK. YOU ARE ZADOZU.\n", true, "abcdefghijklmno"},
        {"Demo_user-7", "s3cr3t_-", "OK. YOU ARE ZADOZU.\n", true, "Demo_user-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " / " + c.password);
        g_pPlayerLogic->DeleteClient();
        ui->m_iState = kStateLogin;
        ui->m_iSubState = kSubStateRunning;
        options->GetGameNewsBox()->SetText(nullptr);
        const int attempts = server().loginAttempts();
        login->GetLoginBox()->SetText(c.login);
        login->GetPasswordBox()->SetText(c.password);
        click(login->GetLoginButton());
        EXPECT_EQ(message(), c.message ? c.message : "");
        EXPECT_EQ(ui->m_iState, c.loggedIn ? kStateMenu : kStateLogin);
        EXPECT_EQ(server().loginAttempts(), attempts + (c.sentLogin ? 1 : 0));
        if (c.sentLogin) {
            const testserver::LoginRequest sent = server().lastLogin();
            ASSERT_GE(sent.texts.size(), 1u);
            EXPECT_EQ(textOf(sent.texts[0]), c.sentLogin);
        }
        const CEditBox* focus = c.message == kBadPassword ? login->GetPasswordBox() : login->GetLoginBox();
        if (!c.loggedIn) {
            EXPECT_EQ(ui->GetFocusWindow(), focus);
        }
        EXPECT_EQ(login->GetPasswordBox()->GetTextLength(), 0);
    }
}

TEST_F(LoginModuleTest, TypedCredentialsAndEnterSendTheLogInFrame) {
    // A character made before this log-in leaves nothing for the next one.
    ASSERT_NE(g_pPlayer, nullptr);
    std::snprintf(g_pPlayer->m_szDescription, sizeof g_pPlayer->m_szDescription, "Made before");
    std::snprintf(g_pPlayer->m_szSecondText, sizeof g_pPlayer->m_szSecondText, "Also before");
    type("demo");
    tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(ui->GetFocusWindow(), login->GetPasswordBox());
    type("demo");
    // Enter in the password field presses the log-in button.
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(ui->m_iState, kStateMenu);
    const testserver::LoginRequest sent = server().lastLogin();
    ASSERT_GE(sent.texts.size(), 3u);
    EXPECT_EQ(textOf(sent.texts[0]), "demo");
    EXPECT_EQ(textOf(sent.texts[2]), "1.22");
    EXPECT_EQ(login->GetPasswordBox()->GetTextLength(), 0);
    EXPECT_EQ(std::string(g_pPlayer->m_szDescription), "");
    EXPECT_EQ(std::string(g_pPlayer->m_szSecondText), "");
    // The state machine takes the menu on: the log-in window goes.
    frameFor(600);
    EXPECT_FALSE(login->GetRootWindow()->IsVisible());
    EXPECT_EQ(options->GetMode(), COptionsModule::kModeCreation);
}

TEST_F(LoginModuleTest, TabMovesBetweenTheFieldsBothWaysAndTheFieldsKeepTheCase) {
    type("MiXed");
    tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(ui->GetFocusWindow(), login->GetPasswordBox());
    tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(ui->GetFocusWindow(), login->GetLoginBox());
    EXPECT_STREQ(login->GetLoginBox()->Text(), "MiXed");
    // At most 15 characters.
    type("abcdefghijklmnopqrst");
    EXPECT_EQ(login->GetLoginBox()->GetTextLength(), CLoginModule::kMaxName);
}

TEST_F(LoginModuleTest, StillConnectedTheButtonGoesToTheMenuWithoutANewLogIn) {
    login->GetLoginBox()->SetText("demo");
    login->GetPasswordBox()->SetText("demo");
    click(login->GetLoginButton());
    ASSERT_EQ(ui->m_iState, kStateMenu);
    // Back on the log-in screen without a disconnect.
    ui->m_iState = kStateLogin;
    ui->m_iSubState = kSubStateRunning;
    const int attempts = server().loginAttempts();
    login->GetLoginBox()->SetText("other");
    login->GetPasswordBox()->SetText("other");
    click(login->GetLoginButton());
    EXPECT_EQ(ui->m_iState, kStateMenu);
    EXPECT_EQ(ui->m_iSubState, kSubStateEntry);
    EXPECT_EQ(ui->m_iSavedState, kStateLogin);
    EXPECT_EQ(server().loginAttempts(), attempts);
}

TEST_F(LoginModuleTest, ARefusedLogInShowsTheServersAnswerAndStays) {
    server().scriptLogin({testserver::LoginReply::withStatus(testserver::kStatusBadLogin)});
    type("demo");
    tap(SDL_SCANCODE_TAB);
    type("wrong");
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(message(), "Bad login or password!\n");
    EXPECT_EQ(ui->m_iState, kStateLogin);
    EXPECT_EQ(ui->GetFocusWindow(), login->GetLoginBox());
    EXPECT_EQ(login->GetPasswordBox()->GetTextLength(), 0);
    frameFor(600);
    EXPECT_TRUE(options->GetGameNewsBox()->IsVisible());
    EXPECT_TRUE(login->GetRootWindow()->IsVisible());
    // A client left from the refused attempt goes before the next one, which the server accepts.
    type("demo");
    tap(SDL_SCANCODE_TAB);
    type("demo");
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(ui->m_iState, kStateMenu);
    EXPECT_EQ(message(), "OK. YOU ARE ZADOZU.\n");
}

TEST_F(LoginModuleTest, TheWindowIsPartOfTheMenu) {
    EXPECT_EQ(login->GetRootWindow()->GetParent(), options->GetRootWindow());
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        EXPECT_NE(ui->GetWindow(i), login->GetRootWindow());
    }
    EXPECT_EQ(options->GetLoginModule(), login);
    EXPECT_TRUE(login->IsLogInOrPasswordField(login->GetLoginBox()));
    EXPECT_TRUE(login->IsLogInOrPasswordField(login->GetPasswordBox()));
    EXPECT_FALSE(login->IsLogInOrPasswordField(options->GetNewsBox()));
    EXPECT_EQ(login->GetOkButton(), login->GetLoginButton());
    EXPECT_TRUE(login->GetPasswordBox()->IsPassword());
    EXPECT_FALSE(login->GetLoginBox()->IsPassword());
    // Hidden with the menu's other windows, the fields give up the keyboard.
    login->Show(false);
    EXPECT_EQ(ui->GetFocusWindow(), nullptr);
}

} // namespace
