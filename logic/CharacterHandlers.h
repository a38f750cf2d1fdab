#pragma once
// The character and gesture handlers: choosing the character to play and storing a new one (each
// asks the server), introducing oneself, the gestures with their chat texts, and the request builders
// that fill the outgoing message buffer (which sends nothing) and print their console lines.

#include <cstdint>

// Requests of the character steps.
constexpr int kChooseCharacterRequest = 59;
constexpr int kSelectCharacterRequest = 60;

// Sets the handler entries of the character and gesture family.
void RegisterCharacterHandlers();
