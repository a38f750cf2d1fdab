/*
 * Shares a limited pool of voices among DirectSound buffers on one OpenAL output. Once open() has
 * built the engine and sent the listener to OpenAL, a repeating service callback polls the voices,
 * which refills their queues and moves the buffers' cursors. freeVoice() hands out voices with no
 * buffer bound, and bufferToTerminate() chooses whose voice may be given up instead. The listener
 * is kept twice, as applied and as deferred, and both setListener() and commit() reach OpenAL
 * through applyListener().
 */
#include "platform/dsound/SoundEngine.h"

#include "platform/dsound/DirectSoundBuffer.h"
#include "platform/dsound/SoundVoice.h"

#include <AL/al.h>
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

// A pool of zero voices could not play anything, and a loopback output needs an explicit rate. For
// a real device loopbackRate is ignored, so 0 is fine there.
bool usable(const DSoundDeviceOptions& options) {
    return options.maxVoices != 0 && !(options.loopback && options.loopbackRate == 0);
}

OpenALOutputSettings outputSettings(const DSoundDeviceOptions& options) {
    // Spatial buffers are queued as mono and the others as stereo, and either kind may fill the
    // whole pool, so the full voice count is requested for both.
    auto voices = static_cast<ALCint>(options.maxVoices);
    OpenALOutputSettings settings{"DirectSound",
                                  options.loopback,
                                  options.loopback ? options.loopbackRate : 0,
                                  {ALC_MONO_SOURCES, voices, ALC_STEREO_SOURCES, voices},
                                  kServicePeriod,
                                  kLoopbackSlice};
    if (options.loopback) {
        settings.attributes.insert(settings.attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    }
    return settings;
}

} // namespace

void CSoundEngine::prepare(const DSoundDeviceOptions& options) {
    if (usable(options)) {
        COpenALOutput::prepare(outputSettings(options));
    }
}

std::shared_ptr<CSoundEngine> CSoundEngine::open(const DSoundDeviceOptions& options) {
    if (!usable(options)) {
        return nullptr;
    }
    const OpenALOutputSettings settings = outputSettings(options);
    std::unique_ptr<COpenALOutput> output = COpenALOutput::open(settings);
    if (!output) {
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<CSoundEngine> engine(new CSoundEngine(std::move(output), options.maxVoices));
    engine->applyListener();
    // Started last, because the callback walks the engine's voices. It holds a raw pointer: a
    // shared_ptr stored in the engine's own output would keep the engine alive for good.
    engine->m_output->startService([raw = engine.get()] { raw->service(); });
    return engine;
}

CSoundEngine::CSoundEngine(std::unique_ptr<COpenALOutput> output, DWORD maxVoices)
    : m_output(std::move(output)), m_maxVoices(maxVoices), m_listener(defaultListener()),
      m_deferredListener(m_listener) {}

CSoundEngine::~CSoundEngine() {
    // The callback must end before the voices it walks are destroyed. The lock then makes the
    // context current for releasing their sources, and is itself released before m_output goes.
    m_output->stopService();
    auto guard = m_output->lock();
    m_voices.clear();
}

void CSoundEngine::addBuffer(CDirectSoundBuffer* buffer) {
    m_buffers.push_back(buffer);
}

// Fills the gap with the last entry, so the order of m_buffers is not kept. An unknown buffer is
// ignored.
void CSoundEngine::removeBuffer(CDirectSoundBuffer* buffer) {
    auto found = std::find(m_buffers.begin(), m_buffers.end(), buffer);
    if (found != m_buffers.end()) {
        *found = m_buffers.back();
        m_buffers.pop_back();
    }
}

// Reuses an unbound voice before creating one. The voice counts as free until its start() is
// called, so a second call before that returns the same one.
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

// The flags first rule candidates out and then rank the rest. With the priority flag a request at
// 5 may take a buffer at 4 but not one at 5. With no flag set, the first buffer that can be stolen
// wins.
CDirectSoundBuffer* CSoundEngine::bufferToTerminate(DWORD flags, DWORD priority) const {
    bool byPriority = (flags & DSBPLAY_TERMINATEBY_PRIORITY) != 0;
    bool byTime = (flags & DSBPLAY_TERMINATEBY_TIME) != 0;
    bool byDistance = (flags & DSBPLAY_TERMINATEBY_DISTANCE) != 0;
    auto distance = [this](const CDirectSoundBuffer* b) {
        return distanceTo(b->parameters3D().vPosition, b->parameters3D().dwMode);
    };
    // True when a is the better victim than b.
    auto better = [&](const CDirectSoundBuffer* a, const CDirectSoundBuffer* b) {
        // Priority ranks first, then time. When both time and distance are requested, distance
        // only filters candidates and the shortest remaining time decides.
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
    // The deferred copy is updated in both cases; otherwise a later commit() would bring back
    // settings older than an immediate change.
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
    // Comes last, so the voices are re-applied with both the new listener and the settings their
    // buffers have just committed.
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
    // In head-relative mode the position is already an offset from the listener. With the listener
    // at (1, 0, 0), the point (4, 4, 0) is 5 away in normal mode and about 5.66 in head-relative
    // mode.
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
    // z changes sign here just as in the voices' setVector(). Flipping only one side would swap
    // front and back.
    alListener3f(AL_POSITION, l.vPosition.x, l.vPosition.y, -l.vPosition.z);
    alListener3f(AL_VELOCITY, l.vVelocity.x, l.vVelocity.y, -l.vVelocity.z);
    ALfloat orientation[6] = {l.vOrientFront.x, l.vOrientFront.y, -l.vOrientFront.z,
                              l.vOrientTop.x,   l.vOrientTop.y,   -l.vOrientTop.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, m_listenerGain);
    alDopplerFactor(l.flDopplerFactor);
    // The distance factor is metres per unit, so the division gives units per second: a factor of
    // 0.5 gives 686.6.
    alSpeedOfSound(kSpeedOfSound / l.flDistanceFactor);
    for (const auto& voice : m_voices) {
        voice->apply();
    }
}

bool CSoundEngine::renderLoopback(float* stereoOut, DWORD frames) {
    return m_output->renderLoopback(stereoOut, frames, [this] { service(); });
}
