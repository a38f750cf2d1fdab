#pragma once
// The run-time audio library that streams the background music: our own module, loaded by the client
// from the game directory's "profiles/ext" folder and bound by name (platform/sys/SysModule.h). This
// header gives its file name, its codes and the types of its entry points; the client never links to it.
//
// The version, the error codes the client names, the loop flag and the "unchanged" attribute values
// are the ones the client was written for; the other codes and the extra entry points are our own.

#include "platform/sys/WinTypes.h"

using HSTREAM = DWORD;
using HFX = DWORD;

// The module's file name in "profiles/ext" (the Windows library's "bass.dll").
constexpr const char* BASS_MODULE_FILE = "libbass.so";
constexpr DWORD BASS_VERSION = 0x00030001;

// Error codes (BASS_ErrorGetCode).
constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_MEM = 1;
constexpr int BASS_ERROR_FILEOPEN = 2;
constexpr int BASS_ERROR_DRIVER = 3;
constexpr int BASS_ERROR_BUFLOST = 4;
constexpr int BASS_ERROR_HANDLE = 5;
constexpr int BASS_ERROR_FORMAT = 6;
constexpr int BASS_ERROR_INIT = 8;
constexpr int BASS_ERROR_START = 9;
constexpr int BASS_ERROR_ALREADY = 14;
constexpr int BASS_ERROR_ILLPARAM = 20;
constexpr int BASS_ERROR_NO3D = 21;
constexpr int BASS_ERROR_DEVICE = 23;
constexpr int BASS_ERROR_NOPLAY = 24;
constexpr int BASS_ERROR_NOFX = 34;
constexpr int BASS_ERROR_UNKNOWN = -1;

// Devices for BASS_Init: the default output, or a loopback device that renders only through
// BASS_RenderLoopback (tests).
constexpr int BASS_DEVICE_DEFAULT = -1;
constexpr int BASS_DEVICE_LOOPBACK = -2;

// Stream and play flags: loop the stream (BASS_StreamCreateFile, BASS_StreamPlay).
constexpr DWORD BASS_SAMPLE_LOOP = 4;

// BASS_ChannelSetAttributes values that leave an attribute as it is.
constexpr int BASS_ATTRIB_FREQ_UNCHANGED = 0;
constexpr int BASS_ATTRIB_VOLUME_UNCHANGED = -1;
constexpr int BASS_ATTRIB_PAN_UNCHANGED = -101;

// BASS_ChannelIsActive.
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// Entry points, by the names the module exports. Lengths and positions are bytes of the decoded
// 16-bit stream at its own rate and channel count; volumes are 0 to 100, pan -100 (left) to 100.
using BASS_GetVersion_t = DWORD (*)();
using BASS_ErrorGetCode_t = int (*)();
// device BASS_DEVICE_DEFAULT or BASS_DEVICE_LOOPBACK, output rate, flags (not used), window (not used).
using BASS_Init_t = BOOL (*)(int device, DWORD frequency, DWORD flags, HWND window);
using BASS_Start_t = BOOL (*)();
using BASS_Free_t = BOOL (*)();
using BASS_SetVolume_t = BOOL (*)(DWORD volume);
// The library's output volume, -1 before BASS_Init.
using BASS_GetVolume_t = int (*)();
// An MP3 stream from memory (memory non-zero: file points at the bytes, which must stay until
// BASS_StreamFree; offset and length select them) or from a file (file is its path; length 0 = to the end).
using BASS_StreamCreateFile_t = HSTREAM (*)(BOOL memory, const void* file, DWORD offset, DWORD length,
                                            DWORD flags);
using BASS_StreamFree_t = BOOL (*)(HSTREAM stream);
// 0xFFFFFFFF on failure.
using BASS_StreamGetLength_t = DWORD (*)(HSTREAM stream);
// Negative on failure.
using BASS_ChannelBytes2Seconds_t = float (*)(DWORD handle, DWORD bytes);
// flush non-zero: from the beginning; zero: from where it was paused. flags BASS_SAMPLE_LOOP loops.
using BASS_StreamPlay_t = BOOL (*)(HSTREAM stream, BOOL flush, DWORD flags);
using BASS_ChannelPause_t = BOOL (*)(DWORD handle);
using BASS_ChannelSetAttributes_t = BOOL (*)(DWORD handle, int frequency, int volume, int pan);
using BASS_ChannelGetAttributes_t = BOOL (*)(DWORD handle, DWORD* frequency, DWORD* volume, int* pan);
// The position heard so far; 0xFFFFFFFF on failure.
using BASS_ChannelGetPosition_t = DWORD (*)(DWORD handle);
using BASS_ChannelIsActive_t = DWORD (*)(DWORD handle);
// Effects are not available: these fail with BASS_ERROR_NOFX for a valid channel.
using BASS_ChannelSetFX_t = HFX (*)(DWORD handle, DWORD type);
using BASS_ChannelRemoveFX_t = BOOL (*)(DWORD handle, HFX fx);
// Renders frames of interleaved stereo floats from a loopback device.
using BASS_RenderLoopback_t = BOOL (*)(float* stereoOut, DWORD frames);
// Starts opening the output of a later BASS_Init with the same device and rate on a thread of its own,
// so that BASS_Init takes it ready. FALSE with the code BASS_Init would give for a device or rate it
// refuses, or BASS_ERROR_ALREADY after BASS_Init. An output that is never taken closes when the module
// is unloaded.
using BASS_PrepareInit_t = BOOL (*)(int device, DWORD frequency);
