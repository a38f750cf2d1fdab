#pragma once
// The run-time audio library that streams the music: a shared module loaded from the game directory's
// "profiles/ext" folder, its entry points taken by name, refused unless it reports version 0x00030001.

#include "platform/sys/WinTypes.h"

#include <cstdint>

// The module's file name inside "profiles/ext".
constexpr const char* kAudioLibraryFile = "libbass.so";
constexpr DWORD kAudioLibraryVersion = 0x00030001;

// Error codes of BASS_ErrorGetCode.
constexpr int BASS_ERROR_MEM = 1;
constexpr int BASS_ERROR_FILEOPEN = 2;
constexpr int BASS_ERROR_BUFLOST = 4;
constexpr int BASS_ERROR_HANDLE = 5;
constexpr int BASS_ERROR_FORMAT = 6;
constexpr int BASS_ERROR_INIT = 8;
constexpr int BASS_ERROR_START = 9;
constexpr int BASS_ERROR_ILLPARAM = 20;
constexpr int BASS_ERROR_NO3D = 21;
constexpr int BASS_ERROR_UNKNOWN = -1;

// Flags the client passes.
constexpr DWORD kMusicInitFlags = 0x00320030;
constexpr DWORD kMusicStreamFlags = 0x20000;
constexpr DWORD kMusicPlayLoop = 4;

// The entry points, in the order they are bound.
struct AudioLibraryTable {
    DWORD (*BASS_GetVersion)();
    int (*BASS_ErrorGetCode)();
    BOOL (*BASS_Init)(int device, DWORD frequency, DWORD flags, HWND window);
    void (*BASS_Free)();
    BOOL (*BASS_Start)();
    DWORD (*BASS_StreamCreateFile)(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags);
    void (*BASS_StreamFree)(DWORD handle);
    DWORD (*BASS_StreamGetLength)(DWORD handle);
    BOOL (*BASS_StreamPlay)(DWORD handle, BOOL flush, DWORD flags);
    float (*BASS_ChannelBytes2Seconds)(DWORD handle, DWORD bytes);
    BOOL (*BASS_ChannelSetAttributes)(DWORD handle, int frequency, int volume, int pan);
    BOOL (*BASS_SetVolume)(DWORD volume);
    int (*BASS_GetVolume)();
    BOOL (*BASS_ChannelPause)(DWORD handle);
    // Bound, never called.
    DWORD (*BASS_ChannelSetFX)(DWORD handle, DWORD type);
    BOOL (*BASS_ChannelRemoveFX)(DWORD handle, DWORD fx);
};

// The bound table; every entry null while no library is bound.
extern AudioLibraryTable g_AudioLibrary;

// Loads "<game directory>profiles/ext/<kAudioLibraryFile>" and binds its entry points; logs
// "Failed to load dll\n" and leaves nothing bound when it cannot (also when an entry point the client
// calls is missing).
bool BindAudioLibrary(const char* gameDirectory);
void UnbindAudioLibrary();
bool audioLibraryBound();

// 0 when the bound library has the right version and starts, else -1 with its log line; a refused
// library is unbound again, so that nothing of it is ever called.
int startAudioLibrary(HWND window);
// Lowers the output volume in steps of 5, frees the library's output.
void stopAudioLibrary();

// The log text of an error code, for the codes the given situation reports; null otherwise.
const char* audioErrorText(int code, bool playing);
