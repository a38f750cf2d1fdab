// The client's chat wiring: game texts, the F4 screenshot line and the server's warning reach the chat
// window through the real input step, or the debug output while there is no chat window. The warning
// comes from the test server to a real game client on loopback.

#include "client/ChatWiring.h"
#include "engine/ClientVersion.h"
#include "engine/EngineGlobals.h"
#include "engine/Screenshot.h"
#include "net/GameClient.h"
#include "net/ServerWarning.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"
#include "platform/win/WinUser.h"
#include "tests/support/LoopbackBlocks.h"
#include "tests/ui/UITestDevice.h"
#include "tools/testserver/TestServer.h"
#include "ui/ChatWindow.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr int kLoopbackBlock = loopback::blockOf("test_ui_chat_wiring");
static_assert(kLoopbackBlock != 0);

LRESULT quietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The chat window and the system window are optional here: a test opens what it needs and TearDown
// undoes just that. The hooks, the screenshot directory and the waiting warning are globals, so
// they are set before a test and must not leak into the next.
class ChatWiringTest : public UIDeviceTest {
protected:
    void SetUp() override {
        UIDeviceTest::SetUp();
        // The screenshot function and the chat wiring go into one InputHooks value first;
        // setInputHooks then installs the finished set.
        InputHooks input;
        input.takeScreenshot = takeScreenshot;
        wireChatOutput(input);
        setInputHooks(input);
        const std::string dir = scratch.path("shots") + "/";
        std::filesystem::create_directories(dir);
        std::snprintf(g_szScreenshotDir, sizeof(g_szScreenshotDir), "%s", dir.c_str());
        // Length zero means that no warning waits. One left over from an earlier test would show
        // up in the first updateInput.
        std::lock_guard<std::mutex> lock(g_hServerWarningLock);
        g_cServerWarningLength = 0;
    }
    void TearDown() override {
        // The chat has no parent and was not added to the UI, so the fixture owns it. Without
        // openChat this deletes null, which does nothing.
        delete chat;
        setInputHooks(InputHooks{});
        setScreenshotNotify(nullptr);
        std::snprintf(g_szScreenshotDir, sizeof(g_szScreenshotDir), "\\");
        if (window) {
            winShutdown();
        }
        UIDeviceTest::TearDown();
    }

    void openChat() {
        // Constructing the window publishes it in g_pChatWindow, so from here on texts go to it
        // instead of the debug output.
        chat = new CChatWindow("chat", 0.0f, -183.0f, 400.0f, 200.0f, nullptr, 2, nullptr);
        chat->SetDevice(device);
    }

    void openWindow() {
        WNDCLASS windowClass = {};
        windowClass.lpfnWndProc = quietProc;
        windowClass.hInstance = GetModuleHandle(nullptr);
        windowClass.lpszClassName = "chatwiring";
        ASSERT_TRUE(RegisterClass(&windowClass));
        sdlSetWindowFlags(0);
        window = CreateWindowEx(0, "chatwiring", nullptr, WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                                GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
    }

    // The newest complete line as "style:text" pieces.
    std::string newestLine() const {
        // Gives an empty string while there is no line. A piece with style 9, value 0 and text
        // "hi" becomes 9/0:hi, so the piece boundaries can be checked too.
        const TextLine* line = chat->GetTextArea()->GetNewestLine();
        std::string out;
        for (const TextPiece& piece : line ? line->pieces : std::vector<TextPiece>{}) {
            out += std::to_string(piece.style) + "/" + std::to_string(piece.value) + ":" + piece.text;
        }
        return out;
    }

    void storeWarning(const std::string& text) {
        std::lock_guard<std::mutex> lock(g_hServerWarningLock);
        // Copying by size lets zero bytes inside the text through. The length is stored in a
        // uint8_t, so a test text may have at most 255 bytes.
        std::memcpy(g_szServerWarning, text.data(), text.size());
        g_szServerWarning[text.size()] = 0;
        g_cServerWarningLength = static_cast<uint8_t>(text.size());
    }

    CChatWindow* chat = nullptr;
    HWND window = nullptr;
};

} // namespace

TEST_F(ChatWiringTest, GameTextsGoToTheChatWindowOrTheDebugOutput) {
    testing::internal::CaptureStderr();
    // No chat window exists yet. The percent signs must come out as written, which shows that the
    // text is not used as a format.
    showGameText("You hit the wolf %s%n\n", 3, 17);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "chat [3 17] You hit the wolf %s%n\n");
    openChat();
    showGameText("You say: ", 2, 0);
    showGameText("hello\n", 0, 0);
    // A null text adds nothing. The two calls before it share one line because only the second
    // ends in a line feed.
    showGameText(nullptr, 0, 0);
    EXPECT_EQ(newestLine(), "2/0:You say: 0/0:hello\n");
}

TEST_F(ChatWiringTest, AnF4ScreenshotSaysSoInTheChat) {
    openWindow();
    openChat();
    ASSERT_TRUE(winInjectKey(window, SDL_SCANCODE_F4, true));
    updateInput();
    // The release comes after the step that has to see the key down.
    ASSERT_TRUE(winInjectKey(window, SDL_SCANCODE_F4, false));
    EXPECT_EQ(newestLine(), "0/0:Screenshot taken\n");
}

TEST_F(ChatWiringTest, AWaitingWarningShowsOnceInStyleNineAsData) {
    storeWarning("50% off %s %n");
    testing::internal::CaptureStderr();
    updateInput();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "chat [9 0] Warning: 50% off %s %n\n");
    EXPECT_EQ(g_cServerWarningLength, 0);

    openChat();
    // The explicit length keeps the "b" after the zero byte; the zero itself is dropped on
    // display, giving "ab".
    storeWarning(std::string("a\0b", 3));
    updateInput();
    EXPECT_EQ(newestLine(), "9/0:Warning: ab\n");
    const TextLine* shown = chat->GetTextArea()->GetNewestLine();
    // With nothing waiting, a second step must add no line, so the newest line is still the same
    // object.
    updateInput();
    EXPECT_EQ(chat->GetTextArea()->GetNewestLine(), shown);
}

TEST_F(ChatWiringTest, AWarningFromTheServerReachesTheChatAfterTheNextInputStep) {
    openChat();
    const std::string address = loopback::address(kLoopbackBlock, 1);
    testserver::TestServer server(address, GAME_SERVER_PORT);
    ASSERT_TRUE(server.start());
    GameClient client;
    ASSERT_EQ(client.Connect(address.c_str(), GAME_SERVER_PORT, "player", "s3cr7t",
                             formatClientVersion().c_str(), 4000),
              0);
    ASSERT_TRUE(server.sendWarning("Server 7 going down"));
    ASSERT_TRUE(server.waitUntil([] {
        std::lock_guard<std::mutex> lock(g_hServerWarningLock);
        return g_cServerWarningLength != 0;
    }));
    // Receiving only stores the warning; the chat stays empty until updateInput moves it over.
    EXPECT_EQ(chat->GetTextArea()->GetNewestLine(), nullptr);
    updateInput();
    EXPECT_EQ(newestLine(), "9/0:Warning: Server 7 going down\n");
    client.Disconnect();
}
