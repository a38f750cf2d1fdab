// The chat panel: "ui\chat.ui" read by the real loading binds every window of the module's table with
// the type it expects; the chat window's pieces, depths and size, the input box and the tooltips after
// Bind; the channel buttons clicked through the window procedure and what the chat system is told; a
// line typed into the input box that reaches the server on its channel; the game texts and the cast's
// lines in the chat window.

#include "tests/screens/ChatFixture.h"

#include "net/ChatSystem.h"
#include "net/PlayerLogic.h"
#include "tools/testserver/WorldScript.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Led.h"

#include <string>
#include <vector>

namespace {

// Sparrow of the cast, whom a tell reaches.
constexpr int32_t kSparrow = 4111;

std::string labelText(const CChatModule* screen) {
    char text[32] = {};
    screen->GetLabel()->GetText(text, sizeof(text));
    return text;
}

std::vector<int> buttonStates(const CChatModule* screen) {
    std::vector<int> states;
    for (int channel = 0; channel < CChatModule::kChannels; ++channel) {
        states.push_back(screen->GetChannelButton(channel)->GetTextureState());
    }
    return states;
}

TEST_F(ChatTest, EverySlotOfTheLayoutHoldsAWindowOfItsType) {
    expectLayoutTypes("ui\\chat.ui", {kWndPlain, kWndChat, kWndEditBox, kWndLed, kWndButton, kWndButton,
                                      kWndButton, kWndButton, kWndButton, kWndButton, kWndEditBox});
}

TEST_F(ChatTest, TheGameRowsLoadTheModuleHiddenWithEveryWindow) {
    CChatModule* screen = chat();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetModuleId(), 9);
    ASSERT_NE(screen->GetRootWindow(), nullptr);
    EXPECT_STREQ(screen->GetRootWindow()->GetName(), "ChatPanel");
    EXPECT_FALSE(screen->GetRootWindow()->IsVisible());
    EXPECT_FALSE(screen->IsVisible());
    ASSERT_NE(screen->GetChatWindow(), nullptr);
    EXPECT_EQ(screen->GetChatWindow(), g_pChatWindow);
    ASSERT_NE(screen->GetEditBox(), nullptr);
    EXPECT_STREQ(screen->GetEditBox()->GetName(), "InputBox");
    EXPECT_EQ(ui->GetChatModule()->GetEditBox(), screen->GetEditBox());
    ASSERT_NE(screen->GetLabel(), nullptr);
    EXPECT_STREQ(screen->GetLabel()->GetName(), "ChannelLabel");
    ASSERT_NE(screen->GetLed(), nullptr);
    const char* names[] = {"Tell", "Say", "Shout", "Party"};
    for (int channel = 0; channel < CChatModule::kChannels; ++channel) {
        ASSERT_NE(screen->GetChannelButton(channel), nullptr) << names[channel];
        EXPECT_STREQ(screen->GetChannelButton(channel)->GetName(), names[channel]);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(screen->GetModuleSlot(i), nullptr);
        EXPECT_FALSE(screen->GetModuleSlot(i)->IsEnabled());
    }
    const std::string log = debugLog();
    EXPECT_EQ(log.find("Chat module: layout entry"), std::string::npos) << log;
    EXPECT_EQ(log.find("(ui\\chat.ui) is not built yet"), std::string::npos);
}

// The background behind the window, the text area just before it without its own scroll bar and among
// the window's children; the window from 38 above the panel to 17 into it; the input box 1.5 further
// right, without focus, font flags 0, two lines at most; the label read only and "Say".
TEST_F(ChatTest, BindArrangesTheChatWindowAndTheInputBox) {
    CChatModule* screen = chat();
    ASSERT_NE(screen, nullptr);
    CChatWindow* window = screen->GetChatWindow();
    ASSERT_NE(window, nullptr);
    CinWnd* background = window->GetComponent(CChatWindow::kBackground);
    CTextBoxScrollBar* text = window->GetTextArea();
    ASSERT_NE(background, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(background->GetDepth(), window->GetDepth() + 0.01f);
    EXPECT_FLOAT_EQ(text->GetDepth(), background->GetDepth() - 0.001f);
    EXPECT_FALSE(text->IsScrollBarShown());
    ASSERT_EQ(window->CinWnd::GetChildCount(), 1);
    EXPECT_EQ(window->CinWnd::GetChild(0), text);
    // Shown with the panel: every piece (the text area as the window's child).
    screen->Show(true);
    for (int i = 0; i < CChatWindow::kComponentCount; ++i) {
        EXPECT_TRUE(window->GetComponent(i)->IsVisible()) << window->GetComponent(i)->GetName();
    }
    // The size reset lays the pieces out for 56 and pulls the bottom to 17; the layout after it for 55.
    EXPECT_EQ(rectOf(window), (FRect{0, -38, 490, 17}));
    EXPECT_FLOAT_EQ(window->GetLaidOutHeight(), 55.0f);
    // The text area inside the frame, ending a pixel above the panel's top edge.
    EXPECT_FLOAT_EQ(window->GetBottomMargin(), 18.0f);
    EXPECT_EQ(rectOf(text), (FRect{14, 4, 476, 37}));
    CEditBox* input = screen->GetEditBox();
    EXPECT_EQ(rectOf(input), (FRect{4.5f, 2, 288.5f, 34}));
    EXPECT_EQ(input->GetFontFlags(), 0);
    EXPECT_FALSE(input->IsFocused());
    EXPECT_TRUE(input->IsSender());
    EXPECT_TRUE(input->IsEditable());
    const std::string threeLines(3 * 80, 'W');
    EXPECT_TRUE(input->SetText(threeLines.c_str()));
    EXPECT_EQ(input->GetLineCount(), CChatModule::kInputLines);
    EXPECT_LT(input->GetTextLength(), static_cast<int>(threeLines.size()));
    input->SetText(nullptr);
    EXPECT_FALSE(screen->GetLabel()->IsEditable());
    EXPECT_EQ(labelText(screen), "Say");
    EXPECT_EQ(screen->GetChannel(), CChatModule::kSay);
    EXPECT_EQ(buttonStates(screen), (std::vector<int>{1, 2, 1, 1}));
}

TEST_F(ChatTest, BindWritesTheTooltips) {
    CChatModule* screen = chat();
    ASSERT_NE(screen, nullptr);
    const struct {
        const CinWnd* window;
        const char* tooltip;
    } rows[] = {
        {screen->GetChatWindow()->GetComponent(CChatWindow::kRightCorner), "Com Display Size"},
        {screen->GetEditBox(), "Com Input Window"},
        {screen->GetChannelButton(CChatModule::kTell), "Com Channel: Tell"},
        {screen->GetChannelButton(CChatModule::kSay), "Com Channel: Say"},
        {screen->GetChannelButton(CChatModule::kShout), "Com Channel: Shout"},
        {screen->GetChannelButton(CChatModule::kParty), "Com Channel: Party"},
        {screen->GetModuleSlot(0), "Module not activated"},
        {screen->GetModuleSlot(1), "Module not activated"},
    };
    for (const auto& row : rows) {
        ASSERT_NE(row.window, nullptr) << row.tooltip;
        EXPECT_STREQ(row.window->GetTooltip(), row.tooltip);
    }
}

// Each click toggles its channel between released and chosen; choosing one releases the one before
// without telling the chat system; the label names the chosen channel.
TEST_F(ChatTest, TheChannelButtonsChooseAndReleaseTheirChannel) {
    CChatModule* screen = chat();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(g_pChatSystem, nullptr);
    screen->Show(true);
    frame();
    EXPECT_EQ(g_pChatSystem->ChannelState(ChatSystem::kSayChannel), ChatSystem::kInputChannel);
    const struct {
        const char* button;
        const char* label;
        int channel;
        std::vector<int> states;
        // The chat system's state of every channel afterwards: Tell, Say, Shout, Party.
        std::vector<int> filters;
    } steps[] = {
        {"Say", "NONE", CChatModule::kNoChannel, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"Say", "Say", CChatModule::kSay, {1, 2, 1, 1}, {1, 2, 1, 1}},
        {"Party", "Party", CChatModule::kParty, {1, 1, 1, 2}, {1, 2, 1, 2}},
        {"Tell", "Tell", CChatModule::kTell, {2, 1, 1, 1}, {2, 2, 1, 2}},
        {"Shout", "Shout", CChatModule::kShout, {1, 1, 2, 1}, {2, 2, 2, 2}},
        {"Shout", "NONE", CChatModule::kNoChannel, {1, 1, 1, 1}, {2, 2, 1, 2}},
    };
    const int32_t modes[] = {ChatSystem::kTellChannel, ChatSystem::kSayChannel, ChatSystem::kShoutChannel,
                             ChatSystem::kPartyChannel};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.button) + " -> " + step.label);
        click(step.button);
        frame();
        EXPECT_EQ(labelText(screen), step.label);
        EXPECT_EQ(screen->GetChannel(), step.channel);
        EXPECT_EQ(buttonStates(screen), step.states);
        std::vector<int> filters;
        for (int32_t mode : modes) {
            filters.push_back(g_pChatSystem->ChannelState(mode));
        }
        EXPECT_EQ(filters, step.filters);
    }
    EXPECT_EQ(g_pChatSystem->InputChannel(), ChatSystem::kShoutChannel);
}

TEST_F(ChatTest, TheChannelsModesAndLabels) {
    const struct {
        int channel;
        int32_t mode;
        const char* label;
    } rows[] = {
        {CChatModule::kTell, 512, "Tell"},    {CChatModule::kSay, 544, "Say"},
        {CChatModule::kShout, 528, "Shout"},  {CChatModule::kParty, 560, "Party"},
        {CChatModule::kNoChannel, 0, "NONE"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CChatModule::ChannelMode(row.channel), row.mode) << row.label;
        EXPECT_STREQ(CChatModule::ChannelLabel(row.channel), row.label);
    }
}

// Every game text lands in the chat window, none in the debug output; the first line is the welcome.
TEST_F(ChatTest, GameTextsLandInTheChatWindow) {
    ASSERT_NE(g_pChatWindow, nullptr);
    const std::vector<std::string> before = chatLines();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.front().rfind("Welcome to VELKARI Reruva v", 0), 0u) << before.front();
    showGameText("You hit ", 3, 5001);
    showGameText("the wolf %s\n", 3, 5001);
    EXPECT_TRUE(chatShows("You hit the wolf %s"));
    EXPECT_EQ(debugLog().find("chat ["), std::string::npos) << debugLog();
}

// Enter opens the input box in the game; the typed line goes to the server on the Say channel and is
// echoed; the box is empty and without focus afterwards; a tell goes to its target; the log-in's
// greeting and the cast's say reach the chat window.
TEST_F(ChatTest, ATypedLineGoesToTheServerOnTheChosenChannel) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    EXPECT_TRUE(chatShows("mrau :)")) << ::testing::PrintToString(chatLines());
    CChatModule* screen = chat();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->GetRootWindow()->IsVisible());
    CEditBox* input = screen->GetEditBox();
    tap(SDL_SCANCODE_RETURN);
    frame();
    ASSERT_TRUE(input->IsFocused());
    type("hello everyone");
    EXPECT_STREQ(input->Text(), "HELLO EVERYONE");
    tap(SDL_SCANCODE_RETURN);
    EXPECT_STREQ(input->Text(), "");
    EXPECT_FALSE(input->IsFocused());
    const auto said = [&] {
        for (const testserver::ClientPacket& packet : receivedPackets()) {
            if (packet.kind == testserver::ClientPacket::Kind::Chat &&
                packet.stepId == ChatSystem::kSayChannel &&
                server().chatCodec().decode(packet.chatText).find("HELLO EVERYONE") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(frameUntil(said, 200));
    // The echo: the decoded line keeps the blank that parted it from nothing before it.
    EXPECT_TRUE(chatShows("You say:  HELLO EVERYONE\n")) << ::testing::PrintToString(chatLines());
    tap(SDL_SCANCODE_RETURN);
    frame();
    type("#sparrow \\tell how are you");
    tap(SDL_SCANCODE_RETURN);
    const auto told = [&] {
        for (const testserver::ClientPacket& packet : receivedPackets()) {
            if (packet.kind == testserver::ClientPacket::Kind::Chat &&
                packet.stepId == ChatSystem::kTellChannel && packet.chatTarget == kSparrow) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(frameUntil(told, 200));
    EXPECT_TRUE(chatShows("You tell Sparrow : ")) << ::testing::PrintToString(chatLines());
    EXPECT_TRUE(chatShows("HOW ARE YOU\n"));
    EXPECT_TRUE(tickUntil([&] { return chatShows(" says: "); },
                          testserver::WorldScript::kSayAt + testserver::WorldScript::kFullEvery));
}

} // namespace
