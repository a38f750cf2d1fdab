#include "platform/music/MusicLibrary.h"

#include "platform/music/Bass.h"
#include "platform/sys/SysPath.h"

#include <AL/alext.h>

#include <chrono>
#include <vector>

namespace {

constexpr auto kServicePeriod = std::chrono::milliseconds(10);
constexpr DWORD kLoopbackSlice = 256;

ALCdevice* openDevice(int device, DWORD frequency) {
    if (device != BASS_DEVICE_LOOPBACK) {
        return alcOpenDevice(nullptr);
    }
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return nullptr;
    }
    ALCdevice* loopback = alcLoopbackOpenDeviceSOFT(nullptr);
    if (loopback && !alcIsRenderFormatSupportedSOFT(loopback, static_cast<ALCsizei>(frequency),
                                                    ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(loopback);
        return nullptr;
    }
    return loopback;
}

} // namespace

std::unique_ptr<CMusicLibrary> CMusicLibrary::open(int device, DWORD frequency, int* error) {
    if (device != BASS_DEVICE_DEFAULT && device != 1 && device != BASS_DEVICE_LOOPBACK) {
        *error = BASS_ERROR_DEVICE;
        return nullptr;
    }
    if (frequency < 8000 || frequency > 192000) {
        *error = BASS_ERROR_ILLPARAM;
        return nullptr;
    }
    if (!alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
        *error = BASS_ERROR_DRIVER;
        return nullptr;
    }
    ALCdevice* alDevice = openDevice(device, frequency);
    if (!alDevice) {
        OutputDebugString("BASS: no OpenAL output device\n");
        *error = BASS_ERROR_DRIVER;
        return nullptr;
    }
    std::vector<ALCint> attributes = {ALC_FREQUENCY, static_cast<ALCint>(frequency)};
    if (device == BASS_DEVICE_LOOPBACK) {
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    }
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(alDevice, attributes.data());
    if (!context || !alcSetThreadContext(context) || !alIsExtensionPresent("AL_EXT_FLOAT32") ||
        !alIsExtensionPresent("AL_SOFT_direct_channels")) {
        OutputDebugString("BASS: cannot create an OpenAL context with float buffers and direct channels\n");
        if (context) {
            alcSetThreadContext(nullptr);
            alcDestroyContext(context);
        }
        alcCloseDevice(alDevice);
        *error = BASS_ERROR_DRIVER;
        return nullptr;
    }
    std::unique_ptr<CMusicLibrary> library(new CMusicLibrary());
    library->m_device = alDevice;
    library->m_context = context;
    library->m_loopback = device == BASS_DEVICE_LOOPBACK;
    alDistanceModel(AL_NONE);
    return library;
}

CMusicLibrary::~CMusicLibrary() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    alcSetThreadContext(m_context);
    m_streams.clear();
    alcSetThreadContext(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

std::unique_lock<std::mutex> CMusicLibrary::lock() {
    std::unique_lock<std::mutex> guard(m_mutex);
    if (alcGetThreadContext() != m_context) {
        alcSetThreadContext(m_context);
    }
    return guard;
}

void CMusicLibrary::start() {
    m_started = true;
    if (!m_loopback && !m_thread.joinable()) {
        m_thread = std::thread([this] { serviceLoop(); });
    }
}

void CMusicLibrary::setVolume(DWORD volume) {
    m_volume = volume;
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
    return m_streams.erase(handle) > 0;
}

void CMusicLibrary::serviceAll() {
    for (auto& [handle, stream] : m_streams) {
        stream->service();
    }
}

void CMusicLibrary::serviceLoop() {
    std::unique_lock<std::mutex> guard(m_mutex);
    alcSetThreadContext(m_context);
    while (!m_stop.wait_for(guard, kServicePeriod, [this] { return m_stopping; })) {
        serviceAll();
    }
    alcSetThreadContext(nullptr);
}

bool CMusicLibrary::renderLoopback(float* stereoOut, DWORD frames) {
    if (!m_loopback || !stereoOut) {
        return false;
    }
    while (frames > 0) {
        DWORD slice = std::min(frames, kLoopbackSlice);
        alcRenderSamplesSOFT(m_device, stereoOut, static_cast<ALCsizei>(slice));
        stereoOut += size_t(slice) * 2;
        frames -= slice;
        serviceAll();
    }
    return true;
}
