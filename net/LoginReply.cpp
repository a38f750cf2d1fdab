#include "net/LoginReply.h"

#include "engine/Log.h"
#include "net/FrameCodec.h"

#include <cstring>

namespace {

constexpr uint8_t STATUS_ACCEPTED = 0;
constexpr uint8_t STATUS_SKIP = 2;
constexpr uint8_t STATUS_WAIT = 21;
constexpr int STATUS_OFFSET = 7;
// An accepting frame holds its header and its closing '7'.
constexpr int ACCEPT_FRAME_SIZE = 9;

LoginReplyScan finished(LoginReplyScan scan, int result) {
    scan.outcome = LoginReplyOutcome::Finished;
    scan.result = result;
    return scan;
}

} // namespace

LoginReplyScan scanLoginReply(const uint8_t* data, int length) {
    LoginReplyScan scan;
    int pos = 0;
    while (length - pos >= 3) {
        // The status lies at offset 7: a frame that ends before it is malformed, never a success.
        if (data[pos] != FRAME_MARK || length - pos <= STATUS_OFFSET) {
            logDebug("Bad init packet!\n");
            return finished(scan, -1);
        }
        uint8_t status = data[pos + STATUS_OFFSET];
        if (status == STATUS_WAIT || status == STATUS_SKIP) {
            scan.waitFrames += status == STATUS_WAIT ? 1 : 0;
            ++scan.skipFrames;
            int next = findFrameMark(data, pos + 1, length);
            if (next < 0) {
                scan.outcome = LoginReplyOutcome::WaitMore;
                return scan;
            }
            pos = next;
            continue;
        }
        if (status != STATUS_ACCEPTED) {
            return finished(scan, static_cast<int8_t>(status));
        }
        if (length - pos < ACCEPT_FRAME_SIZE) {
            // Accepted, but the frame ends before its closing mark: the session cannot be trusted.
            logDebug("Bad init packet!\n");
            return finished(scan, -1);
        }
        scan.sessionId = static_cast<uint16_t>((data[pos + 1] << 8) | data[pos + 2]);
        std::memcpy(scan.key, data + pos + 3, 4);
        scan.outcome = LoginReplyOutcome::Accepted;
        return scan;
    }
    scan.outcome = LoginReplyOutcome::TryOver;
    return scan;
}
