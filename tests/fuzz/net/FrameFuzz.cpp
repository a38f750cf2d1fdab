// Arbitrary datagrams through the reader thread's frame checks and unstuffing.

#include "net/GameClient.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The client reports every bad frame on the standard streams; keep the fuzzer's own output readable.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GameClient client;
    int length = static_cast<int>(std::min<size_t>(size, MAX_MESSAGE_SIZE));
    uint8_t message[MAX_MESSAGE_SIZE];
    int unstuffed = length;
    unescapeFrameBytes(data, message, &unstuffed);
    client.HandleDatagram(data, length);
    const uint8_t* received = nullptr;
    uint16_t receivedLength = 0;
    while (client.Receive(&received, &receivedLength) == 0) {
    }
    return 0;
}
