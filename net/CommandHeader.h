#pragma once
// The 22-byte header in front of every command the client sends after log-in: a running counter, the
// player's heading, the step id, the newest server sequence number seen with its acknowledgement mask,
// and the player's position. Fields are OR-ed bit by bit into a zeroed buffer; bit i is bit (i mod 8),
// counted from the least significant, of byte (i div 8).

#include "platform/d3dx/d3dx8.h"

#include <cstdint>

constexpr int kCommandHeaderSize = 22;
// Every command is built in a buffer of this size, so a payload holds at most 1002 bytes.
constexpr int kCommandBufferSize = 1024;
constexpr int kMaxCommandPayload = kCommandBufferSize - kCommandHeaderSize;

struct CommandHeader {
    uint32_t counter = 0;
    float heading = 0.0f; // radians: the heading the player will have at the end of its step
    int32_t stepId = 0;
    int32_t sequence = 0; // the highest server sequence number received
    // Command and chat packets carry 24 bits of the sequence number and no combat flag; the others 23
    // bits and the flag.
    bool wideSequence = false;
    bool combat = false;
    uint32_t mask = 0;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
};

// ORs the low `width` bits of value into the buffer from bit `first` on.
void putBits(uint8_t* buffer, int first, int width, uint32_t value);

// The heading brought into -pi to pi once each way, then trunc((angle + 3.141592) x 250), 11 bits.
uint32_t headingCode(float angle);
// trunc(x x 100), trunc((y + 100) x 100), trunc(z x 100), 21 bits each.
uint32_t positionCodeX(float x);
uint32_t positionCodeY(float y);
uint32_t positionCodeZ(float z);

// Writes the header into the first 22 bytes of the buffer (which it zeroes first).
void writeCommandHeader(uint8_t* buffer, const CommandHeader& header);
