#pragma once
// The test server's reading of the client's commands: the 22-byte bit-packed header (LSB-first bits,
// little-endian) and what follows it by kind: a request (the 11-byte slot with its sequence number and
// mask), a state or value packet, a chat line (target, token and coded text for tells and party
// lines), or a command with its payload. Written apart from the client's builders.

#include "tools/gamedata/DemoContent.h"
#include "tools/testserver/ServerFraming.h"

#include <cstdint>
#include <string>

namespace testserver {

constexpr size_t kHeaderBytes = 22;
constexpr size_t kRequestBytes = 18;
constexpr size_t kValueBytes = 26;

constexpr int32_t kTellStep = 512;
constexpr int32_t kShoutStep = 528;
constexpr int32_t kSayStep = 544;
constexpr int32_t kPartyStep = 560;
// The steps that a heard shout or say runs on the client (a type 2 message's last step).
constexpr int32_t kHeardShoutStep = 576;
constexpr int32_t kHeardSayStep = 592;

// Bits [first, first + width) of the buffer, bit i being bit (i mod 8) of byte (i div 8).
uint32_t readBits(const uint8_t* data, size_t first, size_t width);

struct ClientPacket {
    enum class Kind { Request, State, Value, Chat, Command, Malformed };
    Kind kind = Kind::Malformed;
    uint32_t counter = 0;
    uint32_t headingCode = 0;
    int32_t stepId = 0;
    // The header's bits 56 to 78 and bit 79 (state, value and command packets) and bits 56 to 79 (the
    // sequence of command and chat packets); requests carry 24 bits behind their slot.
    uint32_t sequence23 = 0;
    bool combat = false;
    uint32_t sequence24 = 0;
    uint32_t mask = 0;
    uint32_t xCode = 0;
    uint32_t yCode = 0;
    uint32_t zCode = 0;
    int32_t value = 0; // a value packet's value, a request's parameter
    int32_t chatTarget = 0;
    int32_t chatToken = 0;
    Bytes chatText; // the coded bytes of a chat line
    Bytes payload;  // the bytes after the header of a command packet
};

// The player's place that a packet's header codes (hundredths of a unit; y from 100 units below 0).
demo::Place reportedPlace(const ClientPacket& packet);

// Reads one data message of the client. A request is 18 bytes; a message whose step is a chat step is
// a chat line; a 26-byte message a state (step 0) or value packet; anything longer a command. False
// (kind Malformed) for a message shorter than its kind needs or a chat line whose text length does not
// match the message.
bool parseClientPacket(const Bytes& data, ClientPacket& packet);

// One line for the server's log: the kind, step, values and lengths.
std::string describePacket(const ClientPacket& packet);

} // namespace testserver
