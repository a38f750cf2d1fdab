#pragma once
// Byte stuffing of the game protocol: '7' (0x37) delimits frames, so a payload carries
// 0x37 as 0x39 0x00 and 0x39 as 0x39 0x01.

#include <cstdint>

constexpr uint8_t FRAME_MARK = 0x37;
constexpr uint8_t FRAME_ESCAPE = 0x39;
// Unstuffing never produces more than this many bytes: the size of one message slot.
constexpr int MAX_MESSAGE_SIZE = 4096;

// Stuffs length bytes of source into destination (room for twice the length); length becomes the
// stuffed length.
void escapeFrameBytes(uint8_t* destination, const uint8_t* source, int* length);

// Unstuffs length wire bytes of source into destination (room for MAX_MESSAGE_SIZE bytes), stopping
// after MAX_MESSAGE_SIZE output bytes; length becomes the unstuffed length. An escape byte before
// anything but 0 or 1 is dropped and the byte after it is taken as it is (never as a new escape); an
// escape byte at the very end stands for itself.
void unescapeFrameBytes(const uint8_t* source, uint8_t* destination, int* length);

// The position of the first frame mark in data[from, end), or -1.
int findFrameMark(const uint8_t* data, int from, int end);
