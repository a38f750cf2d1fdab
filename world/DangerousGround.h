#pragma once
// Dangerous ground: heat, gas and radiation on terrain faces cost a creature health each time a move
// applies the face; the local player reads a warning, repeated while the danger lasts, and an all-clear
// text when it ends; a creature that dies on hot ground starts burning. CMapBoxes::ApplyDangerousFace
// applies a face's hazard bits.

#include "world/MovingBody.h"

#include <cstdint>

// Where the hazard texts go (text, style, value): the chat window once it exists. Without a sink the
// texts go to the debug output.
using HazardTextSink = void (*)(const char* text, int style, int value);
void setHazardTextSink(HazardTextSink sink);

// The text of a hazard code (high nibble 0x10 radiation, 0x20 gas, 0x30 heat; low nibble the level 1
// to 4), or for code 0 the all-clear text of the class of lastCode; null when there is none.
const char* hazardText(int32_t code, int32_t lastCode);

// Shows the code's text to the local player at most once per countdown of 100 further calls with the
// same code; a new code shows at once. 1 when a text went out, else 0.
int32_t dangerousGroundText(int32_t code, MovingBody& body);

// When the body's ground face is hot, starts the body's fire effects for 10 seconds.
void setDangerousFaceFX(MovingBody& body);
