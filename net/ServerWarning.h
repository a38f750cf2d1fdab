#pragma once
// The server's warning text, written by the game client's reader thread and shown by the frame
// loop in the chat window. Both sides touch the buffer and its length only under the lock.

#include <cstdint>
#include <mutex>

constexpr int SERVER_WARNING_SIZE = 256;

extern char g_szServerWarning[SERVER_WARNING_SIZE];
// Non-zero while a warning waits to be shown: its length.
extern uint8_t g_cServerWarningLength;
extern std::mutex g_hServerWarningLock;
