// The screen fixture itself: the game's rows loaded from the demo archive, input through the window
// procedure reaching the windows it names, the player logic logged in to the test server and taken into
// the world, and (on OpenGL) the picture read back with the pictures' state markers.

#include "tests/screens/ScreenFixture.h"

#include "engine/InputStep.h"
#include "net/GameClient.h"
#include "tools/gamedata/DemoCharacters.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/UIModule.h"

#include <SDL2/SDL_mouse.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Notes the presses and clicks of its widgets.
class NotingModule : public CUIModule {
public:
    void OnPress(CinWnd* widget) override { events.push_back(std::string("press ") + widget->GetName()); }
    void OnClick(CinWnd* widget) override { events.push_back(std::string("click ") + widget->GetName()); }
    std::vector<std::string> events;
};

class ScreenFixtureTest : public ScreenTest {
protected:
    // A button of the module among the UI manager's windows.
    CButton* addButton(const char* name, float x, float y, CinWnd* parent = nullptr) {
        auto* button = new CButton(name, x, y, 60, 20, parent, &module);
        button->SetDevice(device);
        button->SetDepth(0.5f);
        if (parent) {
            parent->AddChild(button);
        } else {
            ui->AddWindow(button);
        }
        return button;
    }
    NotingModule module;
};

TEST_F(ScreenFixtureTest, LoadsTheGameRowsFromTheDemoArchive) {
    ASSERT_NE(g_pMousePointerWnd, nullptr);
    EXPECT_STREQ(g_pMousePointerWnd->GetName(), "MousePointer");
    EXPECT_EQ(debugLog().find("Failed while opening file ui\\mouseptr.ui"), std::string::npos);
    EXPECT_EQ(ui->m_iState, kStateLogin);
    EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
}

TEST_F(ScreenFixtureTest, ClicksReachTheNthShownWindowOfAName) {
    addButton("twin", 100, 100);
    CButton* second = addButton("twin", 300, 100);
    CinWnd* hiddenParent = addButton("parent", 500, 300);
    addButton("twin", 10, 5, hiddenParent);
    hiddenParent->Show(false, false, CinWnd::kNow);
    frame();
    EXPECT_EQ(findWindow("twin", 2), second);
    // A child of a hidden window does not count, nor does a window that is not there.
    EXPECT_EQ(findWindow("twin", 3), nullptr);
    EXPECT_EQ(findWindow("nowhere"), nullptr);
    click("twin", 2);
    EXPECT_EQ(module.events, (std::vector<std::string>{"press twin", "click twin"}));
    EXPECT_EQ(screenRect(second).left, 300.0f);
}

TEST_F(ScreenFixtureTest, TypedTextAndKeysReachTheFocusWindow) {
    auto* box = new CEditBox("field", 100, 100, 200, 20, nullptr, 0, nullptr);
    box->SetDevice(device);
    box->SetKeepCase(true);
    ui->AddWindow(box);
    frame();
    click(box);
    type("demo");
    tap(SDL_SCANCODE_BACKSPACE);
    EXPECT_STREQ(box->Text(), "dem");
    EXPECT_EQ(ui->GetFocusWindow(), box);
}

TEST_F(ScreenFixtureTest, EntersTheWorldAsTheDemoCharacter) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    EXPECT_EQ(g_iStartInforamtionsStatus, 0);
    EXPECT_EQ(ui->m_iState, kStateGame);
    EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
    const testserver::LoginRequest login = server().lastLogin();
    ASSERT_GE(login.texts.size(), 3u);
    EXPECT_EQ(std::string(login.texts[0].begin(), login.texts[0].end()), "demo");
    const std::vector<testserver::ClientPacket> packets = receivedPackets();
    const auto sent = [&](testserver::ClientPacket::Kind kind, int32_t step, int32_t value) {
        return std::any_of(packets.begin(), packets.end(), [&](const testserver::ClientPacket& packet) {
            return packet.kind == kind && packet.stepId == step && packet.value == value;
        });
    };
    EXPECT_TRUE(
        sent(testserver::ClientPacket::Kind::Value, PlayerLogic::kChooseCharacterStep, kDemoCharacterId));
}

TEST_F(ScreenFixtureTest, AWaitingLogInEndsWhenTheDrivenClockPassesItsTimeOut) {
    server().scriptLogin({testserver::LoginReply::silent(), testserver::LoginReply::silent(),
                          testserver::LoginReply::silent(), testserver::LoginReply::silent(),
                          testserver::LoginReply::silent(), testserver::LoginReply::silent(),
                          testserver::LoginReply::silent(), testserver::LoginReply::silent(),
                          testserver::LoginReply::silent(), testserver::LoginReply::silent()});
    {
        const auto driven = driveClock();
        g_pPlayerLogic->Login(kLogin, kPassword);
    }
    EXPECT_NE(g_iStartInforamtionsStatus, 5);
    EXPECT_EQ(server().loginAttempts(), 10);
}

class ScreenPictureTest : public ScreenGLTest {};

TEST_F(ScreenPictureTest, TheScreenIsReadBackWithItsStateMarkers) {
    // The screens loaded so far step aside.
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        ui->GetWindow(i)->Show(false, false, CinWnd::kNow);
    }
    frame();
    EXPECT_EQ(pixel(400, 300), kBackground);
    EXPECT_EQ(countPixelsUnlike(FRect{0, 0, kWidth, kHeight}, kBackground), 0);
    // The gallery's first window joins the screens; its push button shows state 0, and state 1 while
    // it is held down.
    WindowList windows;
    ASSERT_TRUE(ui->ReadLayoutFile("ui\\gallery.ui", &windows, nullptr, nullptr, nullptr));
    ASSERT_GE(windows.Count(), 1);
    ui->AddWindow(windows[0]);
    for (int i = 1; i < windows.Count(); ++i) {
        delete windows[i];
    }
    frame();
    EXPECT_TRUE(colorNear(pixel(400, 590), 0xFF182028, 1));
    CinWnd* push = findWindow("push");
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(markerState(push), 0);
    moveTo(push);
    press(SDL_BUTTON_LEFT, true);
    frame();
    EXPECT_EQ(markerState(push), 1);
    press(SDL_BUTTON_LEFT, false);
    frame();
    EXPECT_EQ(markerState(push), 0);
    EXPECT_EQ(markerState(findWindow("title")), -1);
    // The picture saved for a person to look at: a PNG of the screen's size.
    const std::string path = dir.path("screen.png");
    savePicture(path);
    std::ifstream in(path, std::ios::binary);
    std::string head(24, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(head.substr(12, 4), "IHDR");
    EXPECT_EQ(head.substr(16, 8), std::string("\0\0\x03\x20\0\0\x02\x58", 8));
}

} // namespace
