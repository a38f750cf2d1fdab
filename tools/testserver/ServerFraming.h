#pragma once
// The test server's own framing of the game protocol: every frame starts and ends with '7' (0x37);
// payloads are stuffed so that they never hold a '7'. Written apart from the client's code so that
// a fault on one side is not mirrored on the other.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testserver {

constexpr uint8_t kFrameMark = 0x37;
constexpr uint8_t kEscape = 0x39;

// Server commands (byte 7 of a server frame).
constexpr uint8_t kCmdData = 2;
constexpr uint8_t kCmdPing = 7;
constexpr uint8_t kCmdWarning = 111;
constexpr uint8_t kCmdEndSession1 = 112;
constexpr uint8_t kCmdEndSession2 = 113;

// Client commands (byte 1 of a client frame).
constexpr uint8_t kClientLogin = 0;
constexpr uint8_t kClientData = 2;
constexpr uint8_t kClientPingAnswer = 7;
constexpr uint8_t kClientLogout = 32;

using Bytes = std::vector<uint8_t>;

Bytes stuff(const Bytes& raw);
Bytes unstuff(const uint8_t* wire, size_t length);

struct Session {
    uint16_t id = 0;
    uint8_t key[4] = {};
};

// A server frame: '7', id high, id low, key, command, stuffed payload, '7'.
Bytes serverFrame(const Session& session, uint8_t command, const Bytes& payload);
// One datagram of log-in reply frames that share their delimiters: each frame's closing '7' opens the
// next. The frames before the last carry `passing` (an id and key without '7', since the client finds
// the next frame by the next '7'); the last carries `last`, read by its offsets only.
Bytes loginReplyFrames(const Session& passing, const Session& last, const Bytes& statuses);
// The header of the frames that a shared-delimiter reply passes over.
constexpr Session kPassingSession = {0x0102, {0x11, 0x22, 0x33, 0x44}};

// A warning frame: command 111, the length byte n, n stuffed text bytes (n counts stuffed bytes).
Bytes warningFrame(const Session& session, const Bytes& text);

// A client frame as the server reads it.
struct ClientFrame {
    uint8_t command = 0;
    uint16_t sessionId = 0;
    uint8_t key[4] = {};
    Bytes payload; // unstuffed
};

// Splits a client datagram into its frames; false when it is malformed (the frames before stay).
bool parseClientDatagram(const uint8_t* data, size_t length, std::vector<ClientFrame>& frames);

// The three texts of a log-in frame: login, password, version.
struct LoginRequest {
    std::vector<std::vector<uint8_t>> texts;
};
bool parseLogin(const uint8_t* data, size_t length, LoginRequest& request);

} // namespace testserver
