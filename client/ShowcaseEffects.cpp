#include "client/ShowcaseEffects.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "fx/FxEmitter12.h"
#include "fx/FxEmitter17.h"
#include "fx/FxEmitter23.h"
#include "fx/FxManager.h"
#include "fx/FxMeshEmitter.h"
#include "fx/FxTrailEmitter.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The FX begin once the world has been seen alone for a while.
constexpr DWORD kEffectsStart = 8000;
constexpr DWORD kEffectTurn = 5000;
// Debris is thrown at Start only: it is thrown again every second of its turn, as lightning strikes and
// a bolt is fired.
constexpr DWORD kThrowInterval = 1000;
// The bolt's rings are half a unit apart along its six units.
constexpr float kBoltStep = 0.5f;
constexpr char kShowcasePrefix[] = "FXPresets\\showcase\\";

// A showcase emitter and its own particles per emission (the spiral sets it to 0 when it ends).
struct ShowcaseEffect {
    FxEmitter* emitter;
    int32_t perEmission;
};

struct ShowcaseState {
    bool started = false;
    DWORD start = 0;
    std::vector<ShowcaseEffect> effects;
    int current = -1;
    DWORD lastThrow = 0;
};

ShowcaseState g_State;

bool isShowcaseEffect(const char* name) {
    const size_t length = std::strlen(name);
    return sysCompareNoCaseN(name, kShowcasePrefix, sizeof(kShowcasePrefix) - 1) == 0 && length > 4 &&
           sysCompareNoCase(name + length - 4, ".pep") == 0;
}

// Every showcase FX file of the game archive, by name, loaded and left stopped.
void loadEffects() {
    if (g_pGameArchive == nullptr) {
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < g_pGameArchive->GetCount(); ++i) {
        const ArchiveEntry* entry = g_pGameArchive->GetEntry(i);
        if (entry != nullptr && isShowcaseEffect(entry->szName)) {
            names.emplace_back(entry->szName);
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (FxEmitter* emitter = g_FxManager.LoadEmitterFromArchive(name.c_str(), nullptr)) {
            g_State.effects.push_back({emitter, emitter->m_iParticlesPerEmission});
        }
    }
}

// Once a second: debris thrown again, lightning struck to a point up and to the right, a bolt fired
// across the view.
void repeatEffect(FxEmitter* emitter, DWORD elapsed) {
    if (elapsed - g_State.lastThrow < kThrowInterval) {
        return;
    }
    g_State.lastThrow = elapsed;
    const D3DXVECTOR3 at = emitter->m_vPosition;
    switch (emitter->m_iTypeId) {
    case FxMeshEmitter::kTypeId:
        emitter->Start();
        break;
    case FxEmitter12::kTypeId:
        emitter->m_vTargetPoint = at + D3DXVECTOR3(4.0f, 3.0f, 0.0f);
        emitter->Action(0);
        break;
    case FxEmitter17::kTypeId:
        static_cast<FxEmitter17*>(emitter)->FireAt(at + D3DXVECTOR3(-3.0f, 1.0f, 0.0f),
                                                   at + D3DXVECTOR3(3.0f, 1.0f, 0.0f), 1, kBoltStep);
        break;
    default:
        break;
    }
}

// Every frame: the rope's far end sways, the trail's two points swing round a circle.
void moveEffect(FxEmitter* emitter, DWORD elapsed) {
    const float t = static_cast<float>(elapsed) * 0.001f;
    const D3DXVECTOR3 at = emitter->m_vPosition;
    if (emitter->m_iTypeId == FxEmitter23::kTypeId) {
        emitter->m_vTargetPoint = at + D3DXVECTOR3(3.0f + std::sin(t * 2.0f), 2.5f, std::cos(t * 1.3f));
    } else if (emitter->m_iTypeId == FxTrailEmitter::kTypeId) {
        const D3DXVECTOR3 along(std::cos(t * 4.0f), 0.0f, std::sin(t * 4.0f));
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        static_cast<FxTrailEmitter*>(emitter)->SetEndpoints(at + up + 3.0f * along, at + up + 1.0f * along);
    }
}

void driveEffect(DWORD elapsed) {
    FxEmitter* emitter = g_State.effects[g_State.current].emitter;
    repeatEffect(emitter, elapsed);
    moveEffect(emitter, elapsed);
}

// The rope lays itself out at its restart; every other effect starts.
void startEffect(FxEmitter* emitter, DWORD elapsed) {
    if (emitter->m_iTypeId == FxEmitter23::kTypeId) {
        moveEffect(emitter, elapsed);
        emitter->Restart();
        return;
    }
    emitter->Start();
}

// The effect of this turn runs at the camera's look target; the one before stops.
void turnEffects(DWORD elapsed) {
    if (g_State.effects.empty() || elapsed < kEffectsStart) {
        return;
    }
    const int next = static_cast<int>(((elapsed - kEffectsStart) / kEffectTurn) % g_State.effects.size());
    if (next == g_State.current) {
        driveEffect(elapsed);
        return;
    }
    if (g_State.current >= 0) {
        g_State.effects[g_State.current].emitter->stop();
    }
    g_State.current = next;
    const ShowcaseEffect& effect = g_State.effects[next];
    effect.emitter->setPosition(g_vLookTarget.x, g_vLookTarget.y - 1.0f, g_vLookTarget.z);
    effect.emitter->m_iParticlesPerEmission = effect.perEmission;
    effect.emitter->m_fAge = 0.0f;
    startEffect(effect.emitter, elapsed);
    // Lightning and the bolt strike at once; debris was just thrown by the start.
    g_State.lastThrow =
        effect.emitter->m_iTypeId == FxMeshEmitter::kTypeId ? elapsed : elapsed - kThrowInterval;
}

} // namespace

void stepShowcaseEffects() {
    const DWORD now = GetTickCount();
    if (!g_State.started) {
        g_State.started = true;
        g_State.start = now;
        loadEffects();
    }
    const DWORD elapsed = now - g_State.start;
    turnEffects(elapsed);
}

void releaseShowcaseEffects() {
    // Those that never had their turn may not have registered yet.
    for (const ShowcaseEffect& effect : g_State.effects) {
        g_FxManager.DiscardEmitter(effect.emitter);
    }
    g_State = ShowcaseState{};
}
