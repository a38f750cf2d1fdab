#pragma once
// The main menu's help text: a resource of the program ("BIN" 149), single-byte Windows-1252 text with
// CR LF lines, not zero-terminated in the resource.

#include <string>

constexpr int kHelpResourceId = 149;
constexpr const char* kHelpResourceType = "BIN";

// The help text as it is in the resource; empty (with a debug-log line) when the program has none.
std::string loadHelpText();
