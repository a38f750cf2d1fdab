#pragma once
// The run-time audio library that streams the music: a shared module loaded from the game directory's
// "profiles/ext" folder, its entry points taken by name, refused unless it reports version 0x00030001.

#include "platform/music/Bass.h"
#include "platform/sys/WinTypes.h"

#include <cstdint>

// What the client passes: the output device and rate, and flags.
constexpr int kMusicDevice = BASS_DEVICE_DEFAULT;
constexpr DWORD kMusicFrequency = 44100;
constexpr DWORD kMusicInitFlags = 0x00320030;
constexpr DWORD kMusicStreamFlags = 0x20000;
constexpr DWORD kMusicPlayLoop = BASS_SAMPLE_LOOP;

// The entry points, in the order they are bound.
struct AudioLibraryTable {
    BASS_GetVersion_t BASS_GetVersion;
    BASS_ErrorGetCode_t BASS_ErrorGetCode;
    BASS_Init_t BASS_Init;
    BASS_Free_t BASS_Free;
    BASS_Start_t BASS_Start;
    BASS_StreamCreateFile_t BASS_StreamCreateFile;
    BASS_StreamFree_t BASS_StreamFree;
    BASS_StreamGetLength_t BASS_StreamGetLength;
    BASS_StreamPlay_t BASS_StreamPlay;
    BASS_ChannelBytes2Seconds_t BASS_ChannelBytes2Seconds;
    BASS_ChannelSetAttributes_t BASS_ChannelSetAttributes;
    BASS_SetVolume_t BASS_SetVolume;
    BASS_GetVolume_t BASS_GetVolume;
    BASS_ChannelPause_t BASS_ChannelPause;
    // Bound, never called.
    BASS_ChannelSetFX_t BASS_ChannelSetFX;
    BASS_ChannelRemoveFX_t BASS_ChannelRemoveFX;
};

// The bound table; every entry null while no library is bound.
extern AudioLibraryTable g_AudioLibrary;

// Loads "<game directory>profiles/ext/<BASS_MODULE_FILE>" and binds its entry points; logs
// "Failed to load dll\n" and leaves nothing bound when it cannot (also when an entry point the client
// calls is missing).
bool BindAudioLibrary(const char* gameDirectory);
// Starts loading the module of a later BindAudioLibrary(gameDirectory) on a thread of its own and, when
// it has the right version, has it open the output that startAudioLibrary asks for (BASS_PrepareInit),
// so that both overlap the caller's other work. Logs nothing: BindAudioLibrary waits for it, then binds
// and reports as usual and lets the early load go.
void PrepareAudioLibrary(const char* gameDirectory);
void UnbindAudioLibrary();
bool audioLibraryBound();

// 0 when the bound library has the right version and starts, else -1 with its log line; a refused
// library is unbound again, so that nothing of it is ever called.
int startAudioLibrary(HWND window);
// Lowers the output volume in steps of 5, frees the library's output.
void stopAudioLibrary();

// The log text of an error code, for the codes the given situation reports; null otherwise.
const char* audioErrorText(int code, bool playing);
