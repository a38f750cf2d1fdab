#pragma once
// The reply of the debug console to a typed chat line. The game has no console commands, so it answers
// nothing and every line goes on to the chat.

// The reply text for the line, or null when the line is not a console command (always).
const char* ConsoleCommand(const char* line);
