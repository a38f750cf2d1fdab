#include "net/FrameCodec.h"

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
        uint8_t code = source[i];
        if (code == 0 || code == 1) {
            destination[out++] = code == 0 ? FRAME_MARK : FRAME_ESCAPE;
            ++i;
        }
        // Any other byte after an escape is read as an ordinary byte by the next round.
    }
    *length = out;
}
