/*
 * Packs a command header into 22 bytes of tightly packed bit fields. writeCommandHeader clears the
 * bytes, converts heading and coordinates to integer codes and places each field with putBits,
 * which can only set bits. The fields fill bits 0 to 174, so the last bit stays 0.
 */
#include "net/CommandHeader.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kHalfTurn = 3.141592f;
constexpr float kTurn = 6.283184f;

// A float truncated toward zero into 32 bits; values that do not fit (or are not numbers) give 0, so
// a broken position never reaches an undefined conversion.
uint32_t truncated(float value) {
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f) {
        return 0;
    }
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// Codes wrap at 21 bits: x = -1 gives -100, stored as 2097052.
constexpr uint32_t kCoordinateMask = (1u << 21) - 1;

} // namespace

void putBits(uint8_t* buffer, int first, int width, uint32_t value) {
    for (int i = 0; i < width; ++i) {
        if ((value >> i) & 1u) {
            const int bit = first + i;
            buffer[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
        }
    }
}

// An angle of 4.0 becomes -2.283184, then 0.858408 x 250, code 214.
uint32_t headingCode(float angle) {
    if (angle > kHalfTurn) {
        angle -= kTurn;
    }
    if (angle < -kHalfTurn) {
        angle += kTurn;
    }
    return truncated((angle + kHalfTurn) * 250.0f) & 0x7FFu;
}

uint32_t positionCodeX(float x) {
    return truncated(x * 100.0f) & kCoordinateMask;
}

uint32_t positionCodeY(float y) {
    // The offset keeps heights down to -100 non-negative; y = 5 gives 10500.
    return truncated((y + 100.0f) * 100.0f) & kCoordinateMask;
}

uint32_t positionCodeZ(float z) {
    return truncated(z * 100.0f) & kCoordinateMask;
}

void writeCommandHeader(uint8_t* buffer, const CommandHeader& header) {
    std::memset(buffer, 0, kCommandHeaderSize);
    putBits(buffer, 0, 32, header.counter);
    putBits(buffer, 32, 11, headingCode(header.heading));
    putBits(buffer, 43, 13, static_cast<uint32_t>(header.stepId));
    // Both forms fill bits 56 to 79, so the later fields never move.
    if (header.wideSequence) {
        putBits(buffer, 56, 24, static_cast<uint32_t>(header.sequence));
    } else {
        putBits(buffer, 56, 23, static_cast<uint32_t>(header.sequence));
        putBits(buffer, 79, 1, header.combat ? 1u : 0u);
    }
    putBits(buffer, 80, 32, header.mask);
    putBits(buffer, 112, 21, positionCodeX(header.position.x));
    putBits(buffer, 133, 21, positionCodeY(header.position.y));
    putBits(buffer, 154, 21, positionCodeZ(header.position.z));
}
