// The command header and the five packets, read back by the test server's own parser.

#include "logic/SnapshotWindow.h"
#include "net/ChatSystem.h"
#include "net/CommandHeader.h"
#include "platform/sys/CrtRand.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/testserver/ClientPackets.h"

#include <cmath>
#include <cstring>
#include <numbers>

using testserver::ClientPacket;
using testserver::readBits;

namespace {

// Checks the bit layout of the command header and the packets PlayerLogic sends. The header tests
// fill a CommandHeader, turn it into bytes here and pick single fields out with readBits by bit
// offset and width. The packet tests call the send methods after LogIn, wait until the server has
// the expected number of packets and only then read Packets(). One test leaves LogIn out and
// expects that nothing is sent.
testserver::Bytes headerBytes(const CommandHeader& header) {
    testserver::Bytes bytes(kCommandHeaderSize);
    writeCommandHeader(bytes.data(), header);
    return bytes;
}

TEST(CommandHeader, HeadingCodes) {
    struct Case {
        float angle;
        uint32_t code;
    };
    // The codes fit 250 steps per radian counted from minus pi, cut to a whole number: 0 gives
    // 785.4, so 785. Angles outside the circle are wrapped first: 3.5 becomes -2.783, which is
    // 0.358 above minus pi and gives 89. The float nearest pi is slightly larger than pi and so
    // wraps to 0.
    const Case cases[] = {
        {3.141592f, 1570}, {-3.141592f, 0}, {std::numbers::pi_v<float>, 0},
        {3.5f, 89},        {0.0f, 785},     {-3.5f, 1481},
    };
    for (const Case& c : cases) {
        CommandHeader header;
        header.heading = c.angle;
        EXPECT_EQ(readBits(headerBytes(header).data(), 32, 11), c.code) << c.angle;
    }
}

TEST(CommandHeader, PositionCodes) {
    CommandHeader header;
    header.position = D3DXVECTOR3(10250.0f, -100.0f, 12.345f);
    const auto bytes = headerBytes(header);
    EXPECT_EQ(readBits(bytes.data(), 112, 21), 1025000u);
    // Height is counted from -100, in hundredths like the others, so -100 gives 0; a height of 5
    // gives 10500 in the packet test below.
    EXPECT_EQ(readBits(bytes.data(), 133, 21), 0u);
    EXPECT_EQ(readBits(bytes.data(), 154, 21), 1234u);
    EXPECT_EQ(readBits(bytes.data(), 175, 1), 0u);
    // A position that is not a number codes as 0 instead of an undefined conversion.
    header.position = D3DXVECTOR3(NAN, INFINITY, -1e30f);
    const auto broken = headerBytes(header);
    EXPECT_EQ(readBits(broken.data(), 112, 21), 0u);
    EXPECT_EQ(readBits(broken.data(), 133, 21), 0u);
    EXPECT_EQ(readBits(broken.data(), 154, 21), 0u);
}

TEST(CommandHeader, SequenceAndCombatFlag) {
    CommandHeader header;
    header.counter = 0xA1B2C3D4u;
    header.stepId = 0x1FFF;
    header.sequence = 0x00ABCDEF;
    header.combat = true;
    header.mask = 0x80000001u;
    auto narrow = headerBytes(header);
    EXPECT_EQ(readBits(narrow.data(), 0, 32), 0xA1B2C3D4u);
    EXPECT_EQ(readBits(narrow.data(), 43, 13), 0x1FFFu);
    // The narrow sequence keeps 23 bits, so ABCDEF loses its top bit and becomes 2BCDEF. Bit 79
    // behind it holds the combat flag.
    EXPECT_EQ(readBits(narrow.data(), 56, 23), 0x2BCDEFu);
    EXPECT_EQ(readBits(narrow.data(), 79, 1), 1u);
    EXPECT_EQ(readBits(narrow.data(), 80, 32), 0x80000001u);
    header.wideSequence = true;
    auto wide = headerBytes(header);
    EXPECT_EQ(readBits(wide.data(), 56, 24), 0xABCDEFu);
    header.sequence = 0x1234;
    // In the wide form bit 79 is the top bit of the sequence. The combat flag is still set here
    // but does not show, because 0x1234 leaves that bit 0.
    EXPECT_EQ(readBits(headerBytes(header).data(), 79, 1), 0u);
}

// Logged in without a scenario, so that only the packets a test sends arrive.
class CommandPacketsTest : public PlayerLogicTest {};

TEST_F(CommandPacketsTest, FiveKindsAndTheRequest) {
    LogIn();
    PlayerClient* player = logic->Player();
    player->m_bCombat = 1;
    player->m_vPos = D3DXVECTOR3(100.0f, 5.0f, 200.0f);
    // Differs from m_vPos so that the packets show which one they use: the state packet sends x
    // 100 as 10000, the value packet sends x 101 from the ring as 10100.
    player->m_avPosRing[0] = D3DXVECTOR3(101.0f, 6.0f, 201.0f);
    player->m_iRingIndex = 0;
    player->m_pSnapshots->Reset(0xFFFFFFFFu);
    const uint8_t payload[3] = {9, 8, 7};
    logic->SendState();
    logic->SendValue(96, -5);
    logic->SendCommand(752, 0, payload, 3);
    logic->SendAction(payload, 1024, 3);
    // Seeded just before the tell, because its token is expected to be the first number drawn;
    // nothing in between may draw one.
    crtSrand(7);
    logic->Chat()->SetTargetId(4242);
    std::strcpy(logic->Chat()->PlainText(), "HELLO");
    logic->Chat()->Encode();
    logic->SendChat(PlayerLogic::kTellStep);
    EXPECT_EQ(logic->Chat()->TargetId(), 0);
    ASSERT_TRUE(WaitForPackets(5));
    // The tell armed the delivery request: a second later it goes out.
    logic->Step(1.5f, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(WaitForPackets(6));
    const auto packets = Packets();
    ASSERT_EQ(packets.size(), 6u);
    const ClientPacket::Kind kinds[] = {ClientPacket::Kind::State,   ClientPacket::Kind::Value,
                                        ClientPacket::Kind::Command, ClientPacket::Kind::Command,
                                        ClientPacket::Kind::Chat,    ClientPacket::Kind::Request};
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].kind, kinds[i]) << i;
        // All kinds share one counter, which rises by one with each packet.
        EXPECT_EQ(packets[i].counter, packets[0].counter + i) << i;
    }
    EXPECT_EQ(packets[0].xCode, 10000u);
    EXPECT_EQ(packets[0].yCode, 10500u);
    EXPECT_EQ(packets[1].xCode, 10100u);
    EXPECT_EQ(packets[1].value, -5);
    EXPECT_EQ(packets[1].stepId, 96);
    // The combat flag in state, value and action packets; command and chat carry 24 bits of sequence.
    EXPECT_TRUE(packets[0].combat);
    EXPECT_TRUE(packets[1].combat);
    EXPECT_FALSE(packets[2].combat);
    EXPECT_TRUE(packets[3].combat);
    EXPECT_FALSE(packets[4].combat);
    EXPECT_EQ(packets[2].payload, (testserver::Bytes{9, 8, 7}));
    EXPECT_EQ(packets[0].mask, 0xFFFFFFFFu);
    crtSrand(7);
    // The mask clears the lowest bit, so a tell's token is even.
    const int32_t token = crtRand() & 0x7FFE;
    EXPECT_EQ(packets[4].chatTarget, 4242);
    EXPECT_EQ(packets[4].chatToken, token);
    EXPECT_EQ(player->m_iChatToken, token);
    EXPECT_EQ(packets[5].stepId, PlayerLogic::kChatDeliveryStep);
    EXPECT_EQ(packets[5].value, token);
    EXPECT_EQ(server->receivedData()[5].size(), 18u);
    EXPECT_EQ(server->receivedData()[0].size(), 26u);
}

TEST_F(CommandPacketsTest, OverlongPayloadIsRefused) {
    LogIn();
    // One byte over the limit, which the log text below puts at 1003. Command and action must both
    // refuse it; with one byte taken off, the command goes out.
    std::vector<uint8_t> payload(kMaxCommandPayload + 1, 0x11);
    logic->SendCommand(752, 0, payload.data(), static_cast<int32_t>(payload.size()));
    logic->SendAction(payload.data(), 752, static_cast<int32_t>(payload.size()));
    payload.pop_back();
    logic->SendCommand(752, 0, payload.data(), static_cast<int32_t>(payload.size()));
    ASSERT_TRUE(WaitForPackets(1));
    // The condition is never met, so this only gives a refused packet time to arrive before the
    // count is checked.
    server->waitUntil([] { return false; }, 50);
    const auto packets = Packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].payload.size(), static_cast<size_t>(kMaxCommandPayload));
    EXPECT_NE(DebugLog().find("payload of 1003 bytes refused"), std::string::npos);
}

TEST_F(CommandPacketsTest, NothingIsSentWithoutAGameClient) {
    const int32_t counter = logic->Player()->m_iCommandCounter;
    logic->SendState();
    logic->SendValue(96, 1);
    logic->SendChat(PlayerLogic::kSayStep);
    // The counter must not move either, or the first real packet would leave a gap.
    EXPECT_EQ(logic->Player()->m_iCommandCounter, counter);
    EXPECT_EQ(logic->GetInformation(), 0);
    EXPECT_EQ(logic->Step(0.5f, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(CommandPacketsTest, TwoTellsResendOnlyTheLast) {
    LogIn();
    logic->Chat()->SetTargetId(11);
    logic->SendChat(PlayerLogic::kTellStep);
    const int32_t first = logic->Player()->m_iChatToken;
    // Sent before the tell's delivery request is due. Its odd token replaces the first one, so the
    // single request asks for this line only.
    logic->SendChat(PlayerLogic::kPartyStep);
    const int32_t second = logic->Player()->m_iChatToken;
    EXPECT_EQ(second & 1, 1);
    EXPECT_EQ(first & 1, 0);
    logic->Step(1.5f, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(WaitForPackets(3));
    const auto packets = Packets();
    EXPECT_EQ(packets[1].chatTarget, 0); // the target went with the first line
    EXPECT_EQ(packets[2].kind, ClientPacket::Kind::Request);
    EXPECT_EQ(packets[2].value, second);
}

} // namespace
