#pragma once
// Ending the process on an unrecoverable device error, after the orderly shut-down has saved what it
// saves ("config.ini", the chat files).

// The shut-down to run first (start-up installs exitGame); null runs none.
void setOrderlyShutdown(void (*shutdown)());
// Runs the orderly shut-down once (a fault inside it does not run it again), then ends the process
// at once with the exit code.
[[noreturn]] void exitAfterOrderlyShutdown(int exitCode);
