/*
 * Owns one OpenAL output and the streams playing on it, found by handle. Opening checks the device
 * and rate before creating the output; starting it lets a periodic service call refill each
 * stream. A loopback device is serviced from its render call as well. The methods that touch
 * streams or OpenAL take no lock themselves: the caller must hold lock(), which also makes the
 * context current.
 */
#include "platform/music/MusicLibrary.h"

#include "platform/music/Bass.h"

#include <AL/al.h>

#include <chrono>

namespace {

constexpr auto kServicePeriod = std::chrono::milliseconds(10);
constexpr DWORD kLoopbackSlice = 256;

// BASS_OK when the device and rate are ones the library opens, else the error code.
int checkOutput(int device, DWORD frequency) {
    // Device 1 is accepted too and opens the same output as the default, since only the loopback
    // value changes the settings.
    if (device != BASS_DEVICE_DEFAULT && device != 1 && device != BASS_DEVICE_LOOPBACK) {
        return BASS_ERROR_DEVICE;
    }
    if (frequency < 8000 || frequency > 192000) {
        return BASS_ERROR_ILLPARAM;
    }
    return BASS_OK;
}

OpenALOutputSettings outputSettings(int device, DWORD frequency) {
    return {"BASS", device == BASS_DEVICE_LOOPBACK, frequency, {}, kServicePeriod, kLoopbackSlice};
}

} // namespace

std::unique_ptr<CMusicLibrary> CMusicLibrary::open(int device, DWORD frequency, int* error) {
    *error = checkOutput(device, frequency);
    if (*error != BASS_OK) {
        return nullptr;
    }
    std::unique_ptr<COpenALOutput> output = COpenALOutput::open(outputSettings(device, frequency));
    if (!output) {
        *error = BASS_ERROR_DRIVER;
        return nullptr;
    }
    return std::unique_ptr<CMusicLibrary>(new CMusicLibrary(std::move(output)));
}

bool CMusicLibrary::prepare(int device, DWORD frequency, int* error) {
    *error = checkOutput(device, frequency);
    if (*error != BASS_OK) {
        return false;
    }
    COpenALOutput::prepare(outputSettings(device, frequency));
    return true;
}

CMusicLibrary::~CMusicLibrary() {
    // Stopped before the lock is taken and the streams are cleared, so no service run walks the
    // map meanwhile. Clearing under the lock destroys the streams' sources while their context is
    // current.
    m_output->stopService();
    auto guard = m_output->lock();
    m_streams.clear();
}

void CMusicLibrary::start() {
    m_started = true;
    m_output->startService([this] { serviceAll(); });
}

void CMusicLibrary::setVolume(DWORD volume) {
    m_volume = volume;
    // The listener's gain scales all streams of the context on top of their own volumes: 50 gives
    // 0.5.
    alListenerf(AL_GAIN, static_cast<float>(volume) / 100.0f);
}

HSTREAM CMusicLibrary::addStream(std::unique_ptr<CMusicStream> stream) {
    // Handles are not reused soon, so a stale handle finds nothing.
    while (m_nextHandle == 0 || m_streams.count(m_nextHandle)) {
        ++m_nextHandle;
    }
    HSTREAM handle = m_nextHandle++;
    m_streams[handle] = std::move(stream);
    return handle;
}

CMusicStream* CMusicLibrary::stream(DWORD handle) {
    auto found = m_streams.find(handle);
    return found == m_streams.end() ? nullptr : found->second.get();
}

bool CMusicLibrary::freeStream(DWORD handle) {
    // Destroys the stream at once, so a pointer obtained from stream() must not be used
    // afterwards.
    return m_streams.erase(handle) > 0;
}

// Must not take lock() itself: BASS_RenderLoopback already holds that mutex when its rendering
// calls this.
void CMusicLibrary::serviceAll() {
    for (auto& [handle, stream] : m_streams) {
        stream->service();
    }
}

bool CMusicLibrary::renderLoopback(float* stereoOut, DWORD frames) {
    return m_output->renderLoopback(stereoOut, frames, [this] { serviceAll(); });
}
