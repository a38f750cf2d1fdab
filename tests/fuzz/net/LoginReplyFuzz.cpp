// Arbitrary datagrams through the scan of the server's log-in reply.

#include "net/LoginReply.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int length = static_cast<int>(std::min<size_t>(size, 4096));
    LoginReplyScan scan = scanLoginReply(data, length);
    // An accepted scan always took a whole header from the datagram.
    if (scan.outcome == LoginReplyOutcome::Accepted && length < 9) {
        std::abort();
    }
    if (scan.waitFrames > scan.skipFrames) {
        std::abort();
    }
    return 0;
}
