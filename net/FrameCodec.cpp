#include "net/FrameCodec.h"

#include <cstring>

void escapeFrameBytes(uint8_t* destination, const uint8_t* source, int* length) {
    int out = 0;
    for (int i = 0; i < *length; ++i) {
        uint8_t b = source[i];
        if (b == FRAME_MARK || b == FRAME_ESCAPE) {
            destination[out++] = FRAME_ESCAPE;
            destination[out++] = b == FRAME_MARK ? 0 : 1;
        } else {
            destination[out++] = b;
        }
    }
    *length = out;
}

void unescapeFrameBytes(const uint8_t* source, uint8_t* destination, int* length) {
    int out = 0;
    int i = 0;
    while (i < *length && out < MAX_MESSAGE_SIZE) {
        uint8_t b = source[i++];
        if (b != FRAME_ESCAPE) {
            destination[out++] = b;
            continue;
        }
        if (i == *length) {
            destination[out++] = FRAME_ESCAPE;
            break;
        }
        // 0 and 1 after an escape give the two marked bytes; a stray escape before any other byte is
        // dropped and that byte stands for itself, never as a new escape.
        uint8_t code = source[i++];
        destination[out++] = code == 0 ? FRAME_MARK : code == 1 ? FRAME_ESCAPE : code;
    }
    *length = out;
}

int findFrameMark(const uint8_t* data, int from, int end) {
    if (from >= end) {
        return -1;
    }
    const void* found = std::memchr(data + from, FRAME_MARK, static_cast<size_t>(end - from));
    return found ? static_cast<int>(static_cast<const uint8_t*>(found) - data) : -1;
}
