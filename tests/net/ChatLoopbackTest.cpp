// Chat and party against the test server on loopback: typed lines arrive on their channel with their
// target and read by the server's own codec as the client echoed them; tells and party lines are
// confirmed by the delivery answer, a line the server did not get is sent again on its channel; the
// server's answers to an invitation show their texts.

#include "engine/InputStep.h"
#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "net/ChatSystem.h"
#include "net/PartyActions.h"
#include "net/PartyMessages.h"
#include "tests/net/CastIds.h"
#include "tests/net/PlayerLogicFixture.h"

#include <algorithm>

using testserver::ClientPacket;

namespace {

class ChatLoopbackTest : public PlayerLogicTest {
protected:
    void SetUp() override {
        PlayerLogicTest::SetUp();
        LogIn("basic");
        DetachSectorGrid();
        g_iStartInforamtionsStatus = 4;
        chat = logic->Chat();
        logic->m_pCharacterNames->Add(kSparrow, "Sparrow", "of the cast");
    }

    // Types the line and runs the frame that sends what it left pending; the client's echoed text.
    std::string Type(const char* line) {
        Chat().clear();
        chat->ProcessLine(line);
        const std::string echoed = chat->DecodedText();
        const int32_t pending = g_iPendingAction;
        g_iPendingAction = 0;
        logic->Step(0.1f, 0, 0, pending, 0, 0, 0);
        return echoed;
    }

    std::vector<ClientPacket> ChatPackets() {
        server->waitUntil([] { return false; }, 30);
        return ChatsOf(Packets());
    }

    // The chat packets once the server has read at least n of them (up to 3 s of real time).
    std::vector<ClientPacket> ChatPacketsOnceThereAre(size_t n) {
        server->waitUntil([&] { return ChatsOf(Packets()).size() >= n; });
        return ChatPackets();
    }

    static std::vector<ClientPacket> ChatsOf(const std::vector<ClientPacket>& packets) {
        std::vector<ClientPacket> out;
        for (const ClientPacket& packet : packets) {
            if (packet.kind == ClientPacket::Kind::Chat) {
                out.push_back(packet);
            }
        }
        return out;
    }

    // Frames of 10 ms: the pending request is sent again after a second of game time, so longer frames
    // resend it (and the server answers each copy) before a loaded machine delivers the first answer.
    bool Delivered() {
        return StepUntil([&] { return logic->Player()->m_bRequestPending == 0; }, 0.01f, 2000);
    }

    bool ServerLogged(const std::string& text) const {
        const auto lines = server->logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    ChatSystem* chat = nullptr;
};

TEST_F(ChatLoopbackTest, LinesArriveOnTheirChannelWithTheirTargetAndAreConfirmed) {
    const std::string said = Type("HELLO EVERYONE");
    const std::string told = Type("#SPARROW \\TELL HOW ARE YOU");
    ASSERT_TRUE(Delivered());
    chat->SetChannelFilter(ChatSystem::kPartyChannel, ChatSystem::kInputChannel);
    const std::string party = Type("TO THE GATE");
    ASSERT_TRUE(Delivered());
    const std::string shouted = Type("\\SHOUT FIRE");

    const auto chats = ChatPacketsOnceThereAre(4);
    ASSERT_EQ(chats.size(), 4u);
    const testserver::ChatCodec& codec = server->chatCodec();
    EXPECT_EQ(chats[0].stepId, ChatSystem::kSayChannel);
    EXPECT_EQ(codec.decode(chats[0].chatText), said);
    EXPECT_EQ(chats[1].stepId, ChatSystem::kTellChannel);
    EXPECT_EQ(chats[1].chatTarget, kSparrow);
    EXPECT_EQ(codec.decode(chats[1].chatText), told);
    EXPECT_EQ(chats[2].stepId, ChatSystem::kPartyChannel);
    EXPECT_EQ(codec.decode(chats[2].chatText), party);
    EXPECT_EQ(chats[3].stepId, ChatSystem::kShoutChannel);
    EXPECT_EQ(codec.decode(chats[3].chatText), shouted);
    EXPECT_EQ(server->chatTokens().size(), 2u);
    EXPECT_TRUE(ServerLogged("chat say from "));
    EXPECT_TRUE(ServerLogged(" to 4111: \"" + told + "\""));
    EXPECT_NE(said.find("HELLO EVERYONE"), std::string::npos);
    EXPECT_NE(told.find("HOW ARE YOU"), std::string::npos);
}

TEST_F(ChatLoopbackTest, LineTheServerDidNotGetIsSentAgainOnItsChannel) {
    for (int32_t channel : {ChatSystem::kTellChannel, ChatSystem::kPartyChannel}) {
        SCOPED_TRACE(channel);
        const size_t before = ChatPackets().size();
        testserver::ReceiveFaults faults;
        faults.dropNext = 1;
        server->setReceiveFaults(faults);
        chat->SetChannelFilter(channel, ChatSystem::kInputChannel);
        const std::string sent = Type("#SPARROW ARE YOU THERE");
        ASSERT_TRUE(Delivered());
        const auto chats = ChatPacketsOnceThereAre(before + 1);
        // The first copy was lost; the delivery answer 0 brought the second.
        ASSERT_EQ(chats.size(), before + 1);
        EXPECT_EQ(chats.back().stepId, channel);
        EXPECT_EQ(chats.back().chatTarget, kSparrow);
        EXPECT_EQ(server->chatCodec().decode(chats.back().chatText), sent);
    }
}

// Lines typed while a request is pending are echoed at once and sent in order once it is over: the
// tell among them asks for its delivery, and the line after it waits for that answer in turn.
TEST_F(ChatLoopbackTest, LinesTypedWhileARequestIsPendingGoOutInOrderWhenItEnds) {
    PlayerClient* own = logic->Player();
    own->m_bRequestPending = 1; // a request the server has not answered yet
    own->m_iRequestLength = 11;
    const size_t before = ChatPackets().size();
    const std::string said = Type("HELLO");
    const std::string told = Type("#SPARROW \\TELL WAIT FOR ME");
    const std::string after = Type("BYE");
    EXPECT_NE(said.find("HELLO"), std::string::npos);
    EXPECT_NE(told.find("WAIT FOR ME"), std::string::npos);
    EXPECT_EQ(ChatPackets().size(), before);

    own->m_bRequestPending = 0; // its answer came
    logic->Step(0.1f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(ChatPacketsOnceThereAre(before + 2).size(), before + 2);
    EXPECT_EQ(own->m_bRequestPending, 1);
    ASSERT_TRUE(Delivered());

    const auto chats = ChatPacketsOnceThereAre(before + 3);
    ASSERT_EQ(chats.size(), before + 3);
    const testserver::ChatCodec& codec = server->chatCodec();
    EXPECT_EQ(chats[before].stepId, ChatSystem::kSayChannel);
    EXPECT_EQ(codec.decode(chats[before].chatText), said);
    EXPECT_EQ(chats[before + 1].stepId, ChatSystem::kTellChannel);
    EXPECT_EQ(chats[before + 1].chatTarget, kSparrow);
    EXPECT_EQ(codec.decode(chats[before + 1].chatText), told);
    EXPECT_EQ(chats[before + 2].stepId, ChatSystem::kSayChannel);
    EXPECT_EQ(codec.decode(chats[before + 2].chatText), after);
}

// Beyond the limit a line typed while a request is pending is dropped with a log line; a new game
// client starts without the waiting lines.
TEST_F(ChatLoopbackTest, HeldLinesHaveALimitAndGoWithTheGameClient) {
    PlayerClient* own = logic->Player();
    own->m_bRequestPending = 1;
    own->m_iRequestLength = 11;
    const size_t before = ChatPackets().size();
    for (int i = 0; i <= PlayerLogic::kHeldLinesLimit; ++i) {
        Type(("LINE " + std::to_string(i)).c_str());
    }
    EXPECT_NE(DebugLog().find("Chat line dropped: 16 lines wait already\n"), std::string::npos);
    own->m_bRequestPending = 0;
    logic->Step(0.1f, 0, 0, 0, 0, 0, 0);
    const auto chats = ChatPacketsOnceThereAre(before + PlayerLogic::kHeldLinesLimit);
    ASSERT_EQ(chats.size(), before + PlayerLogic::kHeldLinesLimit);
    EXPECT_EQ(server->chatCodec().decode(chats.back().chatText), "LINE 15");

    own->m_bRequestPending = 1;
    Type("NEVER SENT");
    logic->Login("demo", "demo");
    g_iStartInforamtionsStatus = 4;
    own->m_bRequestPending = 0;
    logic->Step(0.1f, 0, 0, 0, 0, 0, 0);
    for (const ClientPacket& packet : ChatPackets()) {
        EXPECT_NE(server->chatCodec().decode(packet.chatText), "NEVER SENT");
    }
}

TEST_F(ChatLoopbackTest, InvitationAnswersShowTheirTexts) {
    ActionStep* invite = findStep(kPartyInviteStep);
    ASSERT_NE(invite, nullptr);
    PlayerClient* own = logic->Player();
    if (own->m_Steps.Find(kPartyInviteStep)->m_iStepId != kPartyInviteStep) {
        own->m_Steps.Insert(new ActionInstance(own, invite));
    }
    server->scriptParty({0, 2, 3, 4, 7, 8}, {});
    const char* const texts[] = {
        "1You invite Sparrow to join your party.\n",
        "1Sparrow is busy. Try again later.\n",
        "1Sparrow is already a member of your party.\n",
        "1Sparrow is already a member of another party.\n",
        "1Your party is full. You cannot invite Sparrow.\n",
        "1Sparrow is too far away. You cannot invite him.\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Chat().clear();
        logic->Step(1.0f, 0, 0, kPartyInviteStep, 0, 0, kSparrow);
        ASSERT_TRUE(StepUntil([&] { return !Chat().empty(); }, 0.1f, 400));
        EXPECT_EQ(Chat().back(), text);
    }
}

TEST_F(ChatLoopbackTest, JoinAnswersOfTheServer) {
    PlayerClient* own = logic->Player();
    ActionStep* answer = findStep(kPartyRetryStep);
    ASSERT_NE(answer, nullptr);
    if (own->m_Steps.Find(kPartyRetryStep)->m_iStepId != kPartyRetryStep) {
        own->m_Steps.Insert(new ActionInstance(own, answer));
    }
    // 12 asks for the answer again: the step runs once more and its second request is answered 0.
    server->scriptParty({}, {12, 0, 1});
    struct Case {
        int32_t answer;
        const char* text;
    };
    // A lapse (the leader went out of reach while the invitation showed) is answered as a lapse and told
    // as one: the player refused nothing.
    const Case cases[] = {{0, "1You have joined Sparrow`s party.\n"},
                          {1, "1You have refused to join a party.\n"},
                          {kPartyAnswerLapsed, "1Sparrow's invitation lapsed.\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Chat().clear();
        own->m_iInvitingId = kSparrow;
        logic->Step(1.0f, 0, 0, kPartyRetryStep, 0, 0, c.answer);
        ASSERT_EQ(own->m_bRequestPending, 1);
        ASSERT_TRUE(StepUntil([&] { return !Chat().empty(); }, 0.5f, 400));
        EXPECT_EQ(Chat().back(), c.text);
        EXPECT_EQ(own->m_iInvitingId, 0);
        EXPECT_EQ(own->m_bRequestPending, 0);
    }
    const auto lines = server->logLines();
    // A resent request may be answered once more (with the same code).
    EXPECT_GE(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.find("-> message 126") != std::string::npos; }),
              4);
}

} // namespace
