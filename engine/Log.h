#pragma once
// Diagnostic output shared by every subsystem.

// Formats printf-style into 2048 bytes (longer output is cut, never written past the buffer) and sends
// the text to the debugger output; when a debug-log path is set, also appends it to that file.
// Safe to call from several threads: each call formats into its own buffer.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The debug-log file that logDebug appends to; empty (the default, which the client keeps) means the
// debugger output only. Set it before other threads start logging.
void setDebugLogPath(const char* path);
