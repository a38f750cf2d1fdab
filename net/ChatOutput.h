#pragma once
// Where the network's game texts go: one function that client/ points at the chat window (the debug
// output while there is none). Without it the texts are dropped. A text from the server is data,
// never a format.

using NetChatOutput = void (*)(const char* text, int style, int id);

void setNetChatOutput(NetChatOutput output);
// The text with its style index and the id of the character it is about (0 for none).
void netChatAddText(const char* text, int style, int id);
