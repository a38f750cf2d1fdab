#include "platform/openal/OpenALOutput.h"

#include "platform/sys/SysModule.h"
#include "platform/sys/SysPath.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

void logFailure(const OpenALOutputSettings& settings, const char* what) {
    OutputDebugString((std::string(settings.logName) + ": " + what + "\n").c_str());
}

ALCdevice* openDevice(const OpenALOutputSettings& settings) {
    if (!settings.loopback) {
        return alcOpenDevice(nullptr);
    }
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return nullptr;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device && !alcIsRenderFormatSupportedSOFT(device, static_cast<ALCsizei>(settings.frequency),
                                                  ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return nullptr;
    }
    return device;
}

std::vector<ALCint> contextAttributes(const OpenALOutputSettings& settings) {
    std::vector<ALCint> attributes = settings.attributes;
    if (settings.frequency != 0) {
        attributes.insert(attributes.end(), {ALC_FREQUENCY, static_cast<ALCint>(settings.frequency)});
    }
    if (settings.loopback) {
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    }
    attributes.push_back(0);
    return attributes;
}

struct OpenedParts {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// The device and its context, made current on the calling thread, with distances off; nothing when
// OpenAL cannot give them, with a log line when report is set.
OpenedParts openParts(const OpenALOutputSettings& settings, bool report) {
    if (!alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
        if (report) {
            logFailure(settings, "OpenAL lacks thread-local contexts");
        }
        return {};
    }
    ALCdevice* device = openDevice(settings);
    if (!device) {
        if (report) {
            logFailure(settings, "no OpenAL output device");
        }
        return {};
    }
    std::vector<ALCint> attributes = contextAttributes(settings);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcSetThreadContext(context) || !alIsExtensionPresent("AL_EXT_FLOAT32") ||
        !alIsExtensionPresent("AL_SOFT_direct_channels")) {
        if (report) {
            logFailure(settings, "cannot create an OpenAL context with float buffers and direct channels");
        }
        if (context) {
            alcSetThreadContext(nullptr);
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return {};
    }
    alDistanceModel(AL_NONE);
    return {device, context};
}

bool sameSettings(const OpenALOutputSettings& a, const OpenALOutputSettings& b) {
    return std::strcmp(a.logName, b.logName) == 0 && a.loopback == b.loopback && a.frequency == b.frequency &&
           a.attributes == b.attributes && a.servicePeriod == b.servicePeriod &&
           a.loopbackSlice == b.loopbackSlice;
}

// The one output opened ahead of its open, and the thread that opens it. While the thread runs, the
// library that holds this code (the music module) is held loaded: its last unload would otherwise run
// the destructor under the loader's lock and wait there for a thread that may need that lock (OpenAL
// loads its back ends on first use). At the process's end the loader runs destructors without it.
struct PreparedOutput {
    std::mutex mutex;
    OpenALOutputSettings settings{};
    std::thread worker;
    HMODULE heldLibrary = nullptr;
    OpenedParts parts;

    // Runs at the library's last unload, when nothing is held, or at the process's end, when the held
    // library stays: giving up its last reference here would unmap the code that runs.
    ~PreparedOutput() {
        heldLibrary = nullptr;
        closeUntaken();
    }

    // Under the mutex: the worker started, its library held.
    template <typename Work> void start(Work work) {
        heldLibrary = sysHoldModuleOf(reinterpret_cast<const void*>(&COpenALOutput::prepare));
        worker = std::thread(std::move(work));
    }

    // Under the mutex: waits for the preparation to end and lets the library go.
    void finish() {
        if (worker.joinable()) {
            worker.join();
        }
        if (heldLibrary) {
            FreeLibrary(std::exchange(heldLibrary, nullptr));
        }
    }

    // Under the mutex: the prepared parts when the settings are equal; otherwise they are closed.
    OpenedParts take(const OpenALOutputSettings& wanted) {
        finish();
        if (!parts.context || !sameSettings(settings, wanted)) {
            closeUntaken();
            return {};
        }
        return std::exchange(parts, OpenedParts{});
    }

    void closeUntaken() {
        finish();
        if (parts.context) {
            alcDestroyContext(parts.context);
            alcCloseDevice(parts.device);
        }
        parts = {};
    }
};

PreparedOutput& preparedOutput() {
    static PreparedOutput waiting;
    return waiting;
}

OpenedParts takePrepared(const OpenALOutputSettings& settings) {
    PreparedOutput& waiting = preparedOutput();
    std::lock_guard<std::mutex> guard(waiting.mutex);
    return waiting.take(settings);
}

} // namespace

std::unique_ptr<COpenALOutput> COpenALOutput::open(const OpenALOutputSettings& settings) {
    OpenedParts parts = takePrepared(settings);
    if (!parts.context) {
        parts = openParts(settings, true);
    }
    if (!parts.context) {
        return nullptr;
    }
    alcSetThreadContext(parts.context);
    return std::unique_ptr<COpenALOutput>(new COpenALOutput(settings, parts.device, parts.context));
}

void COpenALOutput::prepare(const OpenALOutputSettings& settings) {
    PreparedOutput& waiting = preparedOutput();
    std::lock_guard<std::mutex> guard(waiting.mutex);
    waiting.closeUntaken();
    waiting.settings = settings;
    waiting.start([&waiting] {
        waiting.parts = openParts(waiting.settings, false);
        alcSetThreadContext(nullptr);
    });
}

bool COpenALOutput::prepared() {
    PreparedOutput& waiting = preparedOutput();
    std::lock_guard<std::mutex> guard(waiting.mutex);
    return waiting.worker.joinable() || waiting.parts.context;
}

void COpenALOutput::discardPrepared() {
    PreparedOutput& waiting = preparedOutput();
    std::lock_guard<std::mutex> guard(waiting.mutex);
    waiting.closeUntaken();
}

COpenALOutput::COpenALOutput(const OpenALOutputSettings& settings, ALCdevice* device, ALCcontext* context)
    : m_settings(settings), m_device(device), m_context(context) {}

COpenALOutput::~COpenALOutput() {
    stopService();
    alcSetThreadContext(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

std::unique_lock<std::mutex> COpenALOutput::lock() {
    std::unique_lock<std::mutex> guard(m_mutex);
    if (alcGetThreadContext() != m_context) {
        alcSetThreadContext(m_context);
    }
    return guard;
}

void COpenALOutput::startService(std::function<void()> service) {
    if (m_settings.loopback || m_thread.joinable()) {
        return;
    }
    m_service = std::move(service);
    m_thread = std::thread([this] { serviceLoop(); });
}

void COpenALOutput::stopService() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void COpenALOutput::serviceLoop() {
    std::unique_lock<std::mutex> guard(m_mutex);
    alcSetThreadContext(m_context);
    while (!m_stop.wait_for(guard, m_settings.servicePeriod, [this] { return m_stopping; })) {
        m_service();
    }
    alcSetThreadContext(nullptr);
}

bool COpenALOutput::renderLoopback(float* stereoOut, DWORD frames, const std::function<void()>& service) {
    if (!m_settings.loopback || !stereoOut) {
        return false;
    }
    while (frames > 0) {
        DWORD slice = std::min(frames, m_settings.loopbackSlice);
        alcRenderSamplesSOFT(m_device, stereoOut, static_cast<ALCsizei>(slice));
        stereoOut += size_t(slice) * 2;
        frames -= slice;
        service();
    }
    return true;
}
