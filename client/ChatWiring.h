#pragma once
// Where the game texts of the lower layers go: the chat window when it exists, else the debug output
// (one sink). The screenshot line and the server's warning take the same way.

#include "engine/InputStep.h"

// A game text with its style and the id of the character it is about (0 for none): to the chat window,
// or to logDebug while there is none. The text is data, never a format.
void showGameText(const char* text, int style, int id);

// The input step's server-warning entry: a waiting warning, copied by its length under the warning
// lock, shows as "Warning: <text>\n" in style 9 and the waiting length becomes 0.
void showServerWarning();

// Points the screenshot notice and the input step's warning entry at the chat.
void wireChatOutput(InputHooks& input);
