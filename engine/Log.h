#pragma once
// Diagnostic output shared by every subsystem.

// Formats printf-style into 2048 bytes (longer output is cut, never written past the buffer) and sends
// the text to the debugger output; when a debug-log path is set, also appends it to that file.
// Safe to call from several threads: each call formats into its own buffer.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The debug-log file that logDebug appends to; empty (the default, which the client keeps) means the
// debugger output only. Set it before other threads start logging.
void setDebugLogPath(const char* path);
// Mutes logDebug altogether (benchmarks measure without their diagnostics); off by default.
void setDebugLogMuted(bool muted);

// Appends a start-up or shut-down step to "startup.log" in the game directory (the current directory
// until the game directory is known). The first call of a run empties the file first. Formatted into
// 2048 bytes like logDebug. Returns 0 when the file cannot be opened, else 1. Main thread only.
int logStartup(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into one static 2048-byte buffer (cut to fit) and returns it; the next call overwrites it.
// Main thread only.
const char* formatStatic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Developer trace hook of lists 1 to 5: it has no effect in the client and returns 0.
int traceMessage(int list, const char* format, ...) __attribute__((format(printf, 2, 3)));
