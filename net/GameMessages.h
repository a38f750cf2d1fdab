#pragma once
// The server's short event codes (drowning, falls, shop prices) shown as chat lines, one of a few
// variants chosen at random.

#include <cstdint>

// Shows the text of the low 16 bits of the argument in style 5 with no character id; a listed code
// draws one random number, any other shows " \n" and draws none.
void showGameMessage(int32_t code);
