/*
 * Splits a client message into a ClientPacket and prints it for the log. parseClientPacket resets
 * the packet, chooses the layout by size, then by step, and hands requests and chat lines to their
 * own parsers. reportedPlace and describePacket work on the filled packet alone. The bit readers
 * do no bounds checks, so the size tests must come before them.
 */
#include "tools/testserver/ClientPackets.h"

#include <cstdio>

namespace testserver {

namespace {

int32_t le32(const uint8_t* p) {
    // The bytes are joined as unsigned values, so the result does not depend on the host's byte
    // order and the top byte is not shifted into a sign bit.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

bool isChatStep(int32_t step) {
    return step == kTellStep || step == kShoutStep || step == kSayStep || step == kPartyStep;
}

// The caller has checked for exactly 18 bytes. Heading and step fill bits 32 to 55, the value
// bytes 7 to 10, the sequence bytes 11 to 13 and the mask bytes 14 to 17.
bool parseRequest(const Bytes& data, ClientPacket& packet) {
    packet.kind = ClientPacket::Kind::Request;
    packet.counter = static_cast<uint32_t>(le32(data.data()));
    packet.headingCode = readBits(data.data(), 32, 11);
    packet.stepId = static_cast<int32_t>(readBits(data.data(), 43, 13));
    packet.value = le32(data.data() + 7);
    packet.sequence24 = readBits(data.data(), 88, 24);
    packet.mask = static_cast<uint32_t>(le32(data.data() + 14));
    return true;
}

bool parseChat(const Bytes& data, ClientPacket& packet) {
    size_t at = kHeaderBytes;
    if (packet.stepId == kTellStep || packet.stepId == kPartyStep) {
        if (data.size() < at + 8) {
            return false;
        }
        packet.chatTarget = le32(data.data() + at);
        packet.chatToken = le32(data.data() + at + 4);
        at += 8;
    }
    if (data.size() < at + 2) {
        return false;
    }
    const size_t length = data[at] | static_cast<size_t>(data[at + 1]) << 8;
    at += 2;
    // The length must match exactly: spare bytes fail just as missing ones do, while a length of 0
    // with nothing behind it passes.
    if (data.size() != at + length) {
        return false;
    }
    // The kind is set only after the checks, so a rejected chat line stays Malformed although its
    // header fields are filled.
    packet.kind = ClientPacket::Kind::Chat;
    packet.chatText.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
    return true;
}

} // namespace

// The caller guarantees that the buffer holds the bits and that width is at most 32. Bit 43, for
// example, is bit 3 of byte 5.
uint32_t readBits(const uint8_t* data, size_t first, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        const size_t bit = first + i;
        if ((data[bit / 8] >> (bit % 8)) & 1u) {
            value |= 1u << i;
        }
    }
    return value;
}

demo::Place reportedPlace(const ClientPacket& packet) {
    constexpr float kUnit = 0.01f;
    constexpr float kYBase = -100.0f;
    // A yCode of 12000 gives 120 - 100 = 20.
    return {static_cast<float>(packet.xCode) * kUnit, static_cast<float>(packet.yCode) * kUnit + kYBase,
            static_cast<float>(packet.zCode) * kUnit};
}

bool parseClientPacket(const Bytes& data, ClientPacket& packet) {
    packet = ClientPacket{};
    if (data.size() == kRequestBytes) {
        return parseRequest(data, packet);
    }
    if (data.size() < kHeaderBytes) {
        return false;
    }
    const uint8_t* p = data.data();
    packet.counter = readBits(p, 0, 32);
    packet.headingCode = readBits(p, 32, 11);
    packet.stepId = static_cast<int32_t>(readBits(p, 43, 13));
    packet.sequence23 = readBits(p, 56, 23);
    packet.combat = readBits(p, 79, 1) != 0;
    // Overlaps the two fields above: its low 23 bits are sequence23 and its top bit is the combat
    // flag.
    packet.sequence24 = readBits(p, 56, 24);
    packet.mask = readBits(p, 80, 32);
    packet.xCode = readBits(p, 112, 21);
    packet.yCode = readBits(p, 133, 21);
    packet.zCode = readBits(p, 154, 21);
    // Must come before the size test: a shout with two coded bytes is 22 + 2 + 2 = 26 bytes long,
    // the same as a value packet.
    if (isChatStep(packet.stepId)) {
        return parseChat(data, packet);
    }
    if (data.size() == kValueBytes) {
        packet.kind = packet.stepId == 0 ? ClientPacket::Kind::State : ClientPacket::Kind::Value;
        packet.value = le32(p + kHeaderBytes);
        return true;
    }
    // Any other size from 22 bytes up ends here, so the payload can be empty.
    packet.kind = ClientPacket::Kind::Command;
    packet.payload.assign(data.begin() + kHeaderBytes, data.end());
    return true;
}

std::string describePacket(const ClientPacket& packet) {
    char line[160];
    // The buffer starts uninitialised, so a new kind needs a case of its own that writes it.
    switch (packet.kind) {
    case ClientPacket::Kind::Request:
        std::snprintf(line, sizeof(line), "request %d parameter %d counter %u", packet.stepId, packet.value,
                      packet.counter);
        break;
    case ClientPacket::Kind::State:
        std::snprintf(line, sizeof(line), "state counter %u at %u %u %u heading %u", packet.counter,
                      packet.xCode, packet.yCode, packet.zCode, packet.headingCode);
        break;
    case ClientPacket::Kind::Value:
        std::snprintf(line, sizeof(line), "value %d %d counter %u", packet.stepId, packet.value,
                      packet.counter);
        break;
    case ClientPacket::Kind::Chat:
        std::snprintf(line, sizeof(line), "chat %d target %d token %d, %zu coded bytes", packet.stepId,
                      packet.chatTarget, packet.chatToken, packet.chatText.size());
        break;
    case ClientPacket::Kind::Command:
        std::snprintf(line, sizeof(line), "command %d, %zu bytes counter %u", packet.stepId,
                      packet.payload.size(), packet.counter);
        break;
    case ClientPacket::Kind::Malformed:
        std::snprintf(line, sizeof(line), "malformed");
        break;
    }
    return line;
}

} // namespace testserver
