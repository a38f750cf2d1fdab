#pragma once
// Our writers of the server's trade messages, each with its type byte first: the answers to the trade
// steps (packets 101 to 106) and the extended-report records of the partner's moves (96 to 107); and a
// reader of the outgoing offer the client sends, for the tests and the test server.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace trade {

// One thing of a partner's offer.
struct OfferedThing {
    int32_t id;
    int32_t presetId;
    float condition;
};

using Cash = std::array<int32_t, 3>;

// Packets.
std::vector<uint8_t> openConfirm(uint8_t result);                // 101
std::vector<uint8_t> answerConfirm(uint8_t result);              // 102
std::vector<uint8_t> offerConfirm(uint8_t error, uint8_t state); // 103: the state only after error 0
std::vector<uint8_t> acceptConfirm(uint8_t error, uint8_t done, uint8_t state); // 105: likewise
std::vector<uint8_t> quitConfirm(uint8_t result);                               // 106

// Records. Names keep 15 characters and titles 31.
std::vector<uint8_t> opened(int32_t inviter, const std::string& name, const std::string& title); // 96
std::vector<uint8_t> answer(int32_t partner, bool yes, const std::string& name,
                            const std::string& title); // 97
// 98; count overrides the number of things announced (it may claim more than follow).
std::vector<uint8_t> offer(uint8_t state, const std::vector<OfferedThing>& things, const Cash& cash,
                           int count = -1);
std::vector<uint8_t> accepted(uint8_t done, uint8_t state); // 100
std::vector<uint8_t> cancelled(uint8_t reason);             // 107

// The client's outgoing offer.
struct OutgoingOffer {
    int32_t parameter = 0;
    bool proposed = false; // bit 0 of the parameter
    std::vector<int32_t> ids;
    Cash cash{};
};

// False when the payload's size does not match its parameter and count.
bool readOutgoingOffer(const std::vector<uint8_t>& payload, OutgoingOffer& out);

} // namespace trade
