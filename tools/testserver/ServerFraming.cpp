/*
 * Turns payloads into delimited frames for the client and splits the client's datagrams back into
 * frames. Payloads pass through stuff() on the way out and unstuff() on the way in, while the id
 * and key of a header are written raw, so a header has to be read by its offsets. The functions
 * keep no state; the caller supplies the session's id and key.
 */
#include "tools/testserver/ServerFraming.h"

#include <utility>

namespace testserver {

// Byte 0x37 becomes 0x39 0x00 and 0x39 becomes 0x39 0x01, so the result can be twice as long as
// the input, which the reserve allows for.
Bytes stuff(const Bytes& raw) {
    Bytes wire;
    wire.reserve(raw.size() * 2);
    for (uint8_t b : raw) {
        if (b == kFrameMark) {
            wire.push_back(kEscape);
            wire.push_back(0);
        } else if (b == kEscape) {
            wire.push_back(kEscape);
            wire.push_back(1);
        } else {
            wire.push_back(b);
        }
    }
    return wire;
}

Bytes unstuff(const uint8_t* wire, size_t length) {
    Bytes raw;
    raw.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // An escape in the last position has no byte to pair with and is kept as it is.
        if (wire[i] != kEscape || i + 1 == length) {
            raw.push_back(wire[i]);
            continue;
        }
        uint8_t next = wire[++i];
        raw.push_back(next == 0 ? kFrameMark : next == 1 ? kEscape : next);
    }
    return raw;
}

namespace {

Bytes header(const Session& session, uint8_t command) {
    return Bytes{kFrameMark,
                 static_cast<uint8_t>(session.id >> 8),
                 static_cast<uint8_t>(session.id & 0xFF),
                 session.key[0],
                 session.key[1],
                 session.key[2],
                 session.key[3],
                 command};
}

} // namespace

Bytes serverFrame(const Session& session, uint8_t command, const Bytes& payload) {
    Bytes frame = header(session, command);
    Bytes body = stuff(payload);
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(kFrameMark);
    return frame;
}

Bytes loginReplyFrames(const Session& passing, const Session& last, const Bytes& statuses) {
    Bytes datagram;
    for (size_t i = 0; i < statuses.size(); ++i) {
        Bytes frame = header(i + 1 == statuses.size() ? last : passing, statuses[i]);
        datagram.insert(datagram.end(), frame.begin(), frame.end());
    }
    datagram.push_back(kFrameMark);
    return datagram;
}

Bytes warningFrame(const Session& session, const Bytes& text) {
    Bytes frame = header(session, kCmdWarning);
    Bytes body = stuff(text);
    // The length is a single byte, so the stuffed text must not exceed 255 bytes.
    frame.push_back(static_cast<uint8_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(kFrameMark);
    return frame;
}

bool parseClientDatagram(const uint8_t* data, size_t length, std::vector<ClientFrame>& frames) {
    size_t pos = 0;
    while (pos < length) {
        // Nine bytes are the shortest frame: mark, command, two id bytes, four key bytes and the
        // closing mark. Client frames do not share marks, so each must open with its own.
        if (length - pos < 9 || data[pos] != kFrameMark) {
            return false;
        }
        ClientFrame frame;
        frame.command = data[pos + 1];
        frame.sessionId = static_cast<uint16_t>((data[pos + 2] << 8) | data[pos + 3]);
        for (int i = 0; i < 4; ++i) {
            frame.key[i] = data[pos + 4 + i];
        }
        size_t end = pos + 8;
        while (end < length && data[end] != kFrameMark) {
            ++end;
        }
        if (end == length) {
            return false;
        }
        frame.payload = unstuff(data + pos + 8, end - (pos + 8));
        frames.push_back(std::move(frame));
        pos = end + 1;
    }
    return true;
}

bool parseLogin(const uint8_t* data, size_t length, LoginRequest& request) {
    if (length < 3 || data[0] != kFrameMark || data[1] != kClientLogin || data[length - 1] != kFrameMark) {
        return false;
    }
    Bytes raw = unstuff(data + 2, length - 3);
    request.texts.clear();
    std::vector<uint8_t> current;
    for (uint8_t b : raw) {
        if (b == 0) {
            request.texts.push_back(current);
            current.clear();
        } else {
            current.push_back(b);
        }
    }
    // Each text needs its own closing zero: a, 0, b, 0, c, 0 gives three texts and an empty
    // current, while a missing last zero leaves c in current and fails. The request's texts are
    // replaced even when this check fails.
    return current.empty() && request.texts.size() == 3;
}

} // namespace testserver
