/*
 * Builds login reply datagrams from small byte blocks and checks how scanLoginReply reads them.
 * The first test runs a table of datagrams through the scan and compares the outcome, the count of
 * wait frames and, where it applies, the result. The second looks at the session data taken from
 * an accepting frame. One 0x37 byte both closes a frame and opens the next, so header leaves the
 * closing mark out and kClose supplies it at the end of a datagram.
 */
#include "net/LoginReply.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A reply frame's header: '7', id, key, status (no closing '7').
Bytes header(uint16_t id, const Bytes& key, uint8_t status) {
    // The id goes high byte first: 0x1237 becomes 0x12, 0x37. With a four-byte key the status
    // lands at offset 7 and the header is 8 bytes long.
    Bytes frame = {0x37, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id & 0xFF)};
    frame.insert(frame.end(), key.begin(), key.end());
    frame.push_back(status);
    return frame;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const Bytes kPassingKey = {0x11, 0x22, 0x33, 0x44};
// The accepting frame's id and key hold '7' and '9': they are read by their offsets.
const Bytes kSessionKey = {0x39, 0x37, 0xA5, 0x01};
const Bytes kClose = {0x37};

struct Case {
    const char* name;
    Bytes datagram;
    LoginReplyOutcome outcome;
    // Compared only for Finished; in rows with another outcome the 0 is just a filler.
    int result;
    int waitFrames;
};

} // namespace

TEST(LoginReply, DatagramsOfTheLogInExchange) {
    // In these rows status 2 is passed over, 21 counts as a wait, 0 accepts and the others finish
    // the log-in with the status as a signed byte, so 0xF0 (240) gives -16. A refusal counts
    // without its closing mark, but an accept without it finishes with -1.
    const Case cases[] = {
        {"accept", join({header(0x1237, kSessionKey, 0), kClose}), LoginReplyOutcome::Accepted, 0, 0},
        {"skip then accept sharing the delimiter",
         join({header(0x0102, kPassingKey, 2), header(0x1237, kSessionKey, 0), kClose}),
         LoginReplyOutcome::Accepted, 0, 0},
        {"skip with payload then accept",
         join({header(0x0102, kPassingKey, 2), {0x41, 0x42}, header(0x1237, kSessionKey, 0), kClose}),
         LoginReplyOutcome::Accepted, 0, 0},
        {"wait then refuse", join({header(0x0102, kPassingKey, 21), header(0x1237, kSessionKey, 11), kClose}),
         LoginReplyOutcome::Finished, 11, 1},
        {"two waits then accept",
         join({header(0x0102, kPassingKey, 21), header(0x0102, kPassingKey, 21),
               header(0x1237, kSessionKey, 0), kClose}),
         LoginReplyOutcome::Accepted, 0, 2},
        {"wait alone ends the try", join({header(0x0102, kPassingKey, 21), kClose}),
         LoginReplyOutcome::TryOver, 0, 1},
        {"skip without a following mark waits for more", header(0x0102, kPassingKey, 2),
         LoginReplyOutcome::WaitMore, 0, 0},
        {"refusal", join({header(0x1237, kSessionKey, 77), kClose}), LoginReplyOutcome::Finished, 77, 0},
        {"refusal is a signed byte", join({header(0x1237, kSessionKey, 0xF0), kClose}),
         LoginReplyOutcome::Finished, -16, 0},
        {"refusal without its closing mark", header(0x1237, kSessionKey, 12), LoginReplyOutcome::Finished, 12,
         0},
        {"first byte not 0x37", join({{0x38}, header(0x1237, kSessionKey, 0), kClose}),
         LoginReplyOutcome::Finished, -1, 0},
        {"second frame not at a mark", join({header(0x0102, kPassingKey, 2), {0x37, 0x01}}),
         LoginReplyOutcome::TryOver, 0, 0},
        {"short of the status", {0x37, 0x12, 0x34, 1}, LoginReplyOutcome::Finished, -1, 0},
        {"accept short of its closing mark", header(0x1237, kSessionKey, 0), LoginReplyOutcome::Finished, -1,
         0},
        {"two bytes", {0x37, 0x12}, LoginReplyOutcome::TryOver, 0, 0},
        {"empty", {}, LoginReplyOutcome::TryOver, 0, 0},
    };
    for (const Case& c : cases) {
        // For the empty row data() may be null; the size passed with it is 0.
        LoginReplyScan scan = scanLoginReply(c.datagram.data(), static_cast<int>(c.datagram.size()));
        EXPECT_EQ(scan.outcome, c.outcome) << c.name;
        if (c.outcome == LoginReplyOutcome::Finished) {
            EXPECT_EQ(scan.result, c.result) << c.name;
        }
        EXPECT_EQ(scan.waitFrames, c.waitFrames) << c.name;
    }
}

TEST(LoginReply, AcceptingFrameAfterASkipGivesItsOwnSession) {
    Bytes datagram = join({header(0x0102, kPassingKey, 2), header(0x1237, kSessionKey, 0), kClose});
    LoginReplyScan scan = scanLoginReply(datagram.data(), static_cast<int>(datagram.size()));
    ASSERT_EQ(scan.outcome, LoginReplyOutcome::Accepted);
    // The skipped frame carries 0x0102 and kPassingKey, so an id or key kept from the first frame
    // fails here.
    EXPECT_EQ(scan.sessionId, 0x1237);
    EXPECT_EQ(Bytes(scan.key, scan.key + 4), kSessionKey);
    EXPECT_EQ(scan.skipFrames, 1);
}
