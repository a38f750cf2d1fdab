// The module's entry points, exported by name (see Bass.h for what each does). Each call records its
// error code for BASS_ErrorGetCode on the calling thread.

#include "platform/music/Bass.h"
#include "platform/music/MusicLibrary.h"
#include "platform/music/MusicVersion.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Upper limit for one read, 512 MiB. readFile refuses a larger range with BASS_ERROR_MEM before it
// tries to allocate.
constexpr long kLargestFile = 512L * 1024 * 1024;

// Guards the pointer g_library itself. It is taken before the library's own lock and held for the
// whole call, so BASS_Free cannot destroy the library while another thread is still working in it.
std::mutex g_apiLock;
std::unique_ptr<CMusicLibrary> g_library;
// One code per thread, so a failure on one thread does not overwrite the code another is about to
// read. A thread that has made no call yet reads BASS_OK.
thread_local int t_error = BASS_OK;

// Hands its second argument back so that a caller can record the code and return in one
// expression. T is deduced from that argument alone, hence casts such as HSTREAM(0): all returns
// of one lambda must have the same type.
template <typename T> T fail(int error, T result) {
    t_error = error;
    return result;
}

template <typename T> T succeed(T result) {
    t_error = BASS_OK;
    return result;
}

// Runs call(library) with the library locked; `failed` with BASS_ERROR_INIT before BASS_Init.
template <typename T, typename Call> T withLibrary(T failed, Call call) {
    std::lock_guard<std::mutex> api(g_apiLock);
    if (!g_library) {
        return fail(BASS_ERROR_INIT, failed);
    }
    // Declared after `api`, so it is released before g_apiLock. It also makes the library's OpenAL
    // context current, which the stream work done in `call` depends on.
    auto lock = g_library->lock();
    return call(*g_library);
}

// Runs call(stream) with the library locked; `failed` with BASS_ERROR_HANDLE for an unknown handle.
template <typename T, typename Call> T withStream(DWORD handle, T failed, Call call) {
    return withLibrary(failed, [&](CMusicLibrary& library) {
        CMusicStream* stream = library.stream(handle);
        return stream ? call(*stream) : fail(BASS_ERROR_HANDLE, failed);
    });
}

// Reads [offset, offset + length) of a file, or to its end for length 0.
int readFile(const char* path, DWORD offset, DWORD length, std::vector<BYTE>* bytes) {
    FILE* file = sysFopen(path, "rb");
    if (!file) {
        return BASS_ERROR_FILEOPEN;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, std::fclose);
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return BASS_ERROR_FILEOPEN;
    }
    long size = std::ftell(file);
    // An offset equal to the size passes and yields zero bytes with BASS_OK; BASS_StreamCreateFile
    // then turns the empty result into BASS_ERROR_FORMAT.
    if (size < 0 || offset > static_cast<unsigned long>(size)) {
        return size < 0 ? BASS_ERROR_FILEOPEN : BASS_ERROR_ILLPARAM;
    }
    long available = size - static_cast<long>(offset);
    // A length reaching past the end is cut. For a file of 1000 bytes and offset 200, length 0 and
    // length 900 both take 800 bytes.
    long take = length == 0 ? available : std::min<long>(available, static_cast<long>(length));
    if (take > kLargestFile) {
        return BASS_ERROR_MEM;
    }
    try {
        bytes->resize(static_cast<size_t>(take));
    } catch (const std::bad_alloc&) {
        return BASS_ERROR_MEM;
    }
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(bytes->data(), 1, bytes->size(), file) != bytes->size()) {
        return BASS_ERROR_FILEOPEN;
    }
    return BASS_OK;
}

} // namespace

extern "C" {

DWORD BASS_GetVersion() {
    return bassModuleVersion();
}

// Reading does not clear the code; it stays until the next call on this thread records another.
int BASS_ErrorGetCode() {
    return t_error;
}

BOOL BASS_Init(int device, DWORD frequency, DWORD, HWND) {
    std::lock_guard<std::mutex> api(g_apiLock);
    if (g_library) {
        return fail(BASS_ERROR_ALREADY, FALSE);
    }
    int error = BASS_OK;
    // On failure g_library stays null, so BASS_Init can be tried again. A new library is not
    // started yet, and BASS_StreamPlay refuses with BASS_ERROR_START until BASS_Start has run.
    g_library = CMusicLibrary::open(device, frequency, &error);
    return g_library ? succeed(TRUE) : fail(error, FALSE);
}

BOOL BASS_PrepareInit(int device, DWORD frequency) {
    std::lock_guard<std::mutex> api(g_apiLock);
    if (g_library) {
        return fail(BASS_ERROR_ALREADY, FALSE);
    }
    int error = BASS_OK;
    return CMusicLibrary::prepare(device, frequency, &error) ? succeed(TRUE) : fail(error, FALSE);
}

BOOL BASS_Start() {
    return withLibrary(FALSE, [](CMusicLibrary& library) {
        library.start();
        return succeed(TRUE);
    });
}

BOOL BASS_Free() {
    std::lock_guard<std::mutex> api(g_apiLock);
    if (!g_library) {
        return fail(BASS_ERROR_INIT, FALSE);
    }
    // Destroys all streams along with the library. The next library counts its handles from 1
    // again, so a handle must not be kept across this call.
    g_library.reset();
    return succeed(TRUE);
}

BOOL BASS_SetVolume(DWORD volume) {
    return withLibrary(FALSE, [volume](CMusicLibrary& library) {
        // The volume is unsigned, so a caller's -1 arrives as 4294967295 and is refused here.
        if (volume > 100) {
            return fail(BASS_ERROR_ILLPARAM, FALSE);
        }
        library.setVolume(volume);
        return succeed(TRUE);
    });
}

int BASS_GetVolume() {
    return withLibrary(-1,
                       [](CMusicLibrary& library) { return succeed(static_cast<int>(library.volume())); });
}

HSTREAM BASS_StreamCreateFile(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags) {
    std::lock_guard<std::mutex> api(g_apiLock);
    if (!g_library) {
        return fail(BASS_ERROR_INIT, HSTREAM(0));
    }
    // Length 0 means "to the end" only for a file; a memory block has no end that could be found.
    if (!file || (memory && length == 0)) {
        return fail(BASS_ERROR_ILLPARAM, HSTREAM(0));
    }
    std::vector<BYTE> owned;
    const BYTE* data = nullptr;
    if (memory) {
        data = static_cast<const BYTE*>(file) + offset;
    } else if (int error = readFile(static_cast<const char*>(file), offset, length, &owned);
               error != BASS_OK) {
        return fail(error, HSTREAM(0));
    } else if (owned.empty()) {
        // An empty vector must not go on to CMusicStream::create, which takes emptiness as the
        // sign to use `data` and `length`; for a file `data` is null.
        return fail(BASS_ERROR_FORMAT, HSTREAM(0));
    }
    // Taken only after the file has been read, so that disk time is not spent holding the
    // library's lock.
    auto lock = g_library->lock();
    int error = BASS_OK;
    std::unique_ptr<CMusicStream> stream =
        CMusicStream::create(std::move(owned), data, length, (flags & BASS_SAMPLE_LOOP) != 0, &error);
    if (!stream) {
        return fail(error, HSTREAM(0));
    }
    return succeed(g_library->addStream(std::move(stream)));
}

BOOL BASS_StreamFree(HSTREAM handle) {
    return withLibrary(FALSE, [handle](CMusicLibrary& library) {
        return library.freeStream(handle) ? succeed(TRUE) : fail(BASS_ERROR_HANDLE, FALSE);
    });
}

DWORD BASS_StreamGetLength(HSTREAM handle) {
    return withStream(handle, DWORD(0xFFFFFFFF),
                      [](CMusicStream& stream) { return succeed(stream.lengthBytes()); });
}

float BASS_ChannelBytes2Seconds(DWORD handle, DWORD bytes) {
    return withStream(handle, -1.0f,
                      [bytes](CMusicStream& stream) { return succeed(stream.bytesToSeconds(bytes)); });
}

BOOL BASS_StreamPlay(HSTREAM handle, BOOL flush, DWORD flags) {
    return withStream(handle, FALSE, [flush, flags](CMusicStream& stream) {
        // g_library can be used directly here: withStream holds g_apiLock and has already found
        // the pointer set.
        if (!g_library->started()) {
            return fail(BASS_ERROR_START, FALSE);
        }
        // The loop flag given here replaces the one from BASS_StreamCreateFile, so a play without
        // BASS_SAMPLE_LOOP ends the looping of a stream created with it.
        stream.play(flush != FALSE, (flags & BASS_SAMPLE_LOOP) != 0);
        return succeed(TRUE);
    });
}

BOOL BASS_ChannelPause(DWORD handle) {
    return withStream(handle, FALSE, [](CMusicStream& stream) {
        // A second pause in a row, or a pause of a stream that has ended, fails here.
        if (stream.state() != CMusicStream::State::Playing) {
            return fail(BASS_ERROR_NOPLAY, FALSE);
        }
        stream.pause();
        return succeed(TRUE);
    });
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int frequency, int volume, int pan) {
    // Both 0 and -1 leave the frequency as it is.
    bool keepFrequency = frequency == BASS_ATTRIB_FREQ_UNCHANGED || frequency == -1;
    bool keepVolume = volume == BASS_ATTRIB_VOLUME_UNCHANGED;
    bool keepPan = pan == BASS_ATTRIB_PAN_UNCHANGED;
    bool valid = (keepFrequency || (frequency >= 100 && frequency <= 100000)) &&
                 (keepVolume || (volume >= 0 && volume <= 100)) && (keepPan || (pan >= -100 && pan <= 100));
    // The values are judged above but reported only once the stream is found, so an unknown handle
    // gives BASS_ERROR_HANDLE even with bad values. One bad value refuses the whole call:
    // frequency 50 with volume 80 changes neither.
    return withStream(handle, FALSE, [&](CMusicStream& stream) {
        if (!valid) {
            return fail(BASS_ERROR_ILLPARAM, FALSE);
        }
        stream.setAttributes(keepFrequency ? stream.frequency() : static_cast<DWORD>(frequency),
                             keepVolume ? stream.volume() : static_cast<DWORD>(volume),
                             keepPan ? stream.pan() : pan);
        return succeed(TRUE);
    });
}

BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* frequency, DWORD* volume, int* pan) {
    return withStream(handle, FALSE, [=](CMusicStream& stream) {
        // Each pointer may be null when the caller does not want that value.
        if (frequency) {
            *frequency = stream.frequency();
        }
        if (volume) {
            *volume = stream.volume();
        }
        if (pan) {
            *pan = stream.pan();
        }
        return succeed(TRUE);
    });
}

DWORD BASS_ChannelGetPosition(DWORD handle) {
    return withStream(handle, DWORD(0xFFFFFFFF), [](CMusicStream& stream) {
        // Updates the position from the source first. For a paused or stopped stream this does
        // nothing, and the last recorded position is returned.
        stream.service();
        return succeed(stream.position());
    });
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    // An unknown handle returns the same value as a stopped stream; only BASS_ErrorGetCode tells
    // them apart. Servicing first lets a stream that has just played out report stopped instead of
    // playing.
    return withStream(handle, BASS_ACTIVE_STOPPED, [](CMusicStream& stream) {
        stream.service();
        switch (stream.state()) {
        case CMusicStream::State::Playing:
            return succeed(BASS_ACTIVE_PLAYING);
        case CMusicStream::State::Paused:
            return succeed(BASS_ACTIVE_PAUSED);
        default:
            return succeed(BASS_ACTIVE_STOPPED);
        }
    });
}

HFX BASS_ChannelSetFX(DWORD handle, DWORD) {
    return withLibrary(HFX(0), [handle](CMusicLibrary& library) {
        // The lookup only chooses the error code; the call fails either way.
        return fail(library.stream(handle) ? BASS_ERROR_NOFX : BASS_ERROR_HANDLE, HFX(0));
    });
}

BOOL BASS_ChannelRemoveFX(DWORD, HFX) {
    std::lock_guard<std::mutex> api(g_apiLock);
    if (!g_library) {
        return fail(BASS_ERROR_INIT, FALSE);
    }
    return fail(BASS_ERROR_HANDLE, FALSE);
}

BOOL BASS_RenderLoopback(float* stereoOut, DWORD frames) {
    return withLibrary(FALSE, [stereoOut, frames](CMusicLibrary& library) {
        // The library answers only true or false, so each refusal comes out as
        // BASS_ERROR_ILLPARAM.
        return library.renderLoopback(stereoOut, frames) ? succeed(TRUE) : fail(BASS_ERROR_ILLPARAM, FALSE);
    });
}

} // extern "C"
