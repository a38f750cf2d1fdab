#pragma once
// Ending the process on an unrecoverable device error, after the orderly shut-down has saved what it
// saves ("config.ini", the chat files), and the same for any exit() while the client runs.

// The shut-down to run first (start-up installs exitGame); null runs none.
void setOrderlyShutdown(void (*shutdown)());
// Runs the orderly shut-down once (a fault inside it does not run it again), then ends the process
// at once with the exit code.
[[noreturn]] void exitAfterOrderlyShutdown(int exitCode);

// The exit guard. An exit() while the client runs, on any thread (Xlib's handler of a lost display,
// a library's fatal error), would run the static destructors beside the threads still running: the
// network reader, the sound and music services, the main thread's frame. While the guard is armed, such
// an exit ends the process as exitAfterOrderlyShutdown does, with the exit's status: the orderly
// shut-down on the main thread (the player logs out, every worker thread is stopped and joined), and no
// static destructor at all.
//
// Arms the guard; the calling thread is the main thread. Each call registers the guard's exit handler
// once more: exit runs its handlers latest first, so the guard runs before the destructors of the
// statics made before the call. WinMain arms it before the start-up and again once the start-up has
// made its statics.
void armExitGuard();
// The run has ended: a later exit() is the normal end, with the static destructors.
void disarmExitGuard();
// The main thread's turn, once per message-loop turn: when another thread called exit() meanwhile, the
// orderly shut-down runs here and the process ends with that exit's status.
void serviceExitRequest();
