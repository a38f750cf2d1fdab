#include "platform/dsound/SoundEngine.h"

#include "platform/dsound/DirectSoundBuffer.h"
#include "platform/dsound/SoundVoice.h"
#include "platform/sys/SysPath.h"

#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr float kSpeedOfSound = 343.3f;
constexpr auto kServicePeriod = std::chrono::milliseconds(5);
constexpr DWORD kLoopbackSlice = 64;

DS3DLISTENER defaultListener() {
    DS3DLISTENER l{};
    l.dwSize = sizeof(DS3DLISTENER);
    l.vOrientFront = {0.0f, 0.0f, 1.0f};
    l.vOrientTop = {0.0f, 1.0f, 0.0f};
    l.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    l.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    l.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
    return l;
}

ALCdevice* openDevice(const DSoundDeviceOptions& options) {
    if (!options.loopback) {
        return alcOpenDevice(nullptr);
    }
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return nullptr;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device && !alcIsRenderFormatSupportedSOFT(device, static_cast<ALCsizei>(options.loopbackRate),
                                                  ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return nullptr;
    }
    return device;
}

} // namespace

std::shared_ptr<CSoundEngine> CSoundEngine::open(const DSoundDeviceOptions& options) {
    if (options.maxVoices == 0 || (options.loopback && options.loopbackRate == 0)) {
        return nullptr;
    }
    if (!alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
        OutputDebugString("DirectSound: OpenAL lacks thread-local contexts\n");
        return nullptr;
    }
    ALCdevice* device = openDevice(options);
    if (!device) {
        OutputDebugString("DirectSound: no OpenAL output device\n");
        return nullptr;
    }
    auto voices = static_cast<ALCint>(options.maxVoices);
    std::vector<ALCint> attributes = {ALC_MONO_SOURCES, voices, ALC_STEREO_SOURCES, voices};
    if (options.loopback) {
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                           ALC_FREQUENCY, static_cast<ALCint>(options.loopbackRate), ALC_HRTF_SOFT,
                           ALC_FALSE});
    }
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcSetThreadContext(context) || !alIsExtensionPresent("AL_EXT_FLOAT32") ||
        !alIsExtensionPresent("AL_SOFT_direct_channels")) {
        OutputDebugString(
            "DirectSound: cannot create an OpenAL context with float buffers and direct channels\n");
        if (context) {
            alcSetThreadContext(nullptr);
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return nullptr;
    }
    std::shared_ptr<CSoundEngine> engine(new CSoundEngine());
    engine->m_device = device;
    engine->m_context = context;
    engine->m_loopback = options.loopback;
    engine->m_maxVoices = options.maxVoices;
    engine->m_listener = defaultListener();
    engine->m_deferredListener = engine->m_listener;
    alDistanceModel(AL_NONE);
    engine->applyListener();
    if (!options.loopback) {
        engine->m_serviceThread = std::thread([raw = engine.get()] { raw->serviceLoop(); });
    }
    return engine;
}

CSoundEngine::~CSoundEngine() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
    }
    m_stopService.notify_all();
    if (m_serviceThread.joinable()) {
        m_serviceThread.join();
    }
    alcSetThreadContext(m_context);
    m_voices.clear();
    alcSetThreadContext(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

std::unique_lock<std::mutex> CSoundEngine::lock() {
    std::unique_lock<std::mutex> guard(m_mutex);
    if (alcGetThreadContext() != m_context) {
        alcSetThreadContext(m_context);
    }
    return guard;
}

void CSoundEngine::serviceLoop() {
    std::unique_lock<std::mutex> guard(m_mutex);
    alcSetThreadContext(m_context);
    while (!m_stopService.wait_for(guard, kServicePeriod, [this] { return m_stopping; })) {
        service();
    }
    alcSetThreadContext(nullptr);
}

void CSoundEngine::addBuffer(CDirectSoundBuffer* buffer) {
    m_buffers.push_back(buffer);
}

void CSoundEngine::removeBuffer(CDirectSoundBuffer* buffer) {
    auto found = std::find(m_buffers.begin(), m_buffers.end(), buffer);
    if (found != m_buffers.end()) {
        *found = m_buffers.back();
        m_buffers.pop_back();
    }
}

CSoundVoice* CSoundEngine::freeVoice() {
    for (const auto& voice : m_voices) {
        if (!voice->buffer()) {
            return voice.get();
        }
    }
    if (m_voices.size() >= m_maxVoices) {
        return nullptr;
    }
    std::unique_ptr<CSoundVoice> voice = CSoundVoice::create();
    if (!voice) {
        return nullptr;
    }
    m_voices.push_back(std::move(voice));
    return m_voices.back().get();
}

CDirectSoundBuffer* CSoundEngine::bufferToTerminate(DWORD flags, DWORD priority) const {
    bool byPriority = (flags & DSBPLAY_TERMINATEBY_PRIORITY) != 0;
    bool byTime = (flags & DSBPLAY_TERMINATEBY_TIME) != 0;
    bool byDistance = (flags & DSBPLAY_TERMINATEBY_DISTANCE) != 0;
    auto distance = [this](const CDirectSoundBuffer* b) {
        return distanceTo(b->parameters3D().vPosition, b->parameters3D().dwMode);
    };
    // True when a is the better victim than b.
    auto better = [&](const CDirectSoundBuffer* a, const CDirectSoundBuffer* b) {
        if (byPriority && a->priority() != b->priority()) {
            return a->priority() < b->priority();
        }
        if (byTime) {
            return a->remainingMs() < b->remainingMs();
        }
        if (byDistance) {
            return distance(a) > distance(b);
        }
        return false;
    };
    CDirectSoundBuffer* victim = nullptr;
    for (const auto& voice : m_voices) {
        CDirectSoundBuffer* b = voice->buffer();
        if (!b || !b->canBeStolen() || (byPriority && b->priority() >= priority) ||
            (byTime && b->looping()) || (byDistance && !b->beyondMaxDistance())) {
            continue;
        }
        if (!victim || better(b, victim)) {
            victim = b;
        }
    }
    return victim;
}

void CSoundEngine::service() {
    for (const auto& voice : m_voices) {
        voice->poll();
    }
}

void CSoundEngine::setListener(const DS3DLISTENER& parameters, DWORD apply) {
    m_deferredListener = parameters;
    if (apply == DS3D_IMMEDIATE) {
        m_listener = parameters;
        applyListener();
    }
}

void CSoundEngine::commit() {
    m_listener = m_deferredListener;
    for (CDirectSoundBuffer* buffer : m_buffers) {
        buffer->commitDeferred();
    }
    applyListener();
}

void CSoundEngine::setListenerGain(float gain) {
    m_listenerGain = gain;
    alListenerf(AL_GAIN, gain);
}

float CSoundEngine::distanceTo(const D3DVECTOR& position, DWORD mode) const {
    if (mode == DS3DMODE_DISABLE) {
        return 0.0f;
    }
    float x = position.x;
    float y = position.y;
    float z = position.z;
    if (mode == DS3DMODE_NORMAL) {
        x -= m_listener.vPosition.x;
        y -= m_listener.vPosition.y;
        z -= m_listener.vPosition.z;
    }
    return std::sqrt(x * x + y * y + z * z);
}

// Sets OpenAL's listener from the applied settings and re-applies every playing buffer, whose
// distance gains depend on the listener.
void CSoundEngine::applyListener() {
    const DS3DLISTENER& l = m_listener;
    alListener3f(AL_POSITION, l.vPosition.x, l.vPosition.y, -l.vPosition.z);
    alListener3f(AL_VELOCITY, l.vVelocity.x, l.vVelocity.y, -l.vVelocity.z);
    ALfloat orientation[6] = {l.vOrientFront.x, l.vOrientFront.y, -l.vOrientFront.z,
                              l.vOrientTop.x,   l.vOrientTop.y,   -l.vOrientTop.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, m_listenerGain);
    alDopplerFactor(l.flDopplerFactor);
    alSpeedOfSound(kSpeedOfSound / l.flDistanceFactor);
    for (const auto& voice : m_voices) {
        voice->apply();
    }
}

bool CSoundEngine::renderLoopback(float* stereoOut, DWORD frames) {
    if (!m_loopback || !stereoOut) {
        return false;
    }
    while (frames > 0) {
        DWORD slice = std::min(frames, kLoopbackSlice);
        alcRenderSamplesSOFT(m_device, stereoOut, static_cast<ALCsizei>(slice));
        stereoOut += size_t(slice) * 2;
        frames -= slice;
        service();
    }
    return true;
}
