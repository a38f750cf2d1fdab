#pragma once
// The scan of one datagram of the server's log-in reply. Reply frames of one datagram share their
// delimiters: a skipped frame's closing '7' opens the next frame, so after a skip (status 2) or a
// wait (status 21) the scan resumes at the next '7' after the frame's first byte. A frame's session
// id and key are read by their offsets, so only a datagram of skip or wait frames needs headers
// without a '7'.

#include <cstdint>

enum class LoginReplyOutcome {
    Accepted, // the session id and key are taken
    Finished, // refused (the status is the result) or malformed (-1)
    WaitMore, // a skip or wait frame without a following '7': the next datagram of the same try
    TryOver,  // fewer than 3 bytes remain: the try ends
};

struct LoginReplyScan {
    LoginReplyOutcome outcome = LoginReplyOutcome::TryOver;
    int result = 0; // for Finished: the refusal status (a signed byte), or -1 for a malformed reply
    uint16_t sessionId = 0;
    uint8_t key[4] = {};
    int waitFrames = 0; // status-21 frames met: each shows the waiting text
    int skipFrames = 0; // status-2 and status-21 frames passed over
};

LoginReplyScan scanLoginReply(const uint8_t* data, int length);
