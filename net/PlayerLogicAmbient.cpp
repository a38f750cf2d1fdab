// The player logic's particle effects: the presets it makes at construction (the game model starts
// them through its adapter), the ambient effects rising from water, fire and poison faces near the own
// player, and the triangle test.

#include "net/PlayerLogic.h"

#include "engine/Log.h"
#include "fx/FxAmbientEffect.h"
#include "fx/FxPresets.h"
#include "logic/ModelEffectPresets.h"
#include "logic/PlayerClient.h"
#include "world/GameMap.h"
#include "world/MapBoxes.h"

#include <algorithm>

namespace {

// The motion and the test body's reach count this much of their length.
constexpr float kTriangleScale = 0.05f;

// The log line of an ambient effect of the ground kind; null for a kind that starts none.
const char* ambientLine(int32_t kind) {
    switch (kind) {
    case RANDOM_POINT_WATER:
        return "Water FX    %.2f  %.2f  %.2f\n";
    case RANDOM_POINT_HEAT:
        return "Fire FX    %.2f  %.2f  %.2f\n";
    case RANDOM_POINT_GAS:
        return "Poison FX    %.2f  %.2f  %.2f\n";
    default:
        return nullptr;
    }
}

EMFVec3 toMap(const D3DXVECTOR3& v) {
    return {v.x, v.y, v.z};
}

} // namespace

void PlayerLogic::CreateEffectPresets() {
    m_pFxPresets = new FxPresets(m_FxManager);
    m_pFxPresets->Find(kSharedShotPreset);
    m_pEffectPresets = new ModelEffectPresets(*m_pFxPresets);
}

void PlayerLogic::DeleteEffectPresets() {
    m_AmbientEffects.clear();
    delete m_pEffectPresets;
    m_pEffectPresets = nullptr;
    delete m_pFxPresets;
    m_pFxPresets = nullptr;
}

void PlayerLogic::StepAmbientEffects(float timeStep) {
    std::erase_if(m_AmbientEffects, [](const auto& effect) { return effect->m_bFinished != 0; });
    StartAmbientEffect();
    StopOldestAmbientEffects();
    for (const auto& effect : m_AmbientEffects) {
        effect->Update(timeStep);
    }
    m_pFxPresets->Update(timeStep);
}

// A random ground point within 60 units of the own player: its ground kind picks the preset (the
// presets are numbered by kind: 1 water, 2 fire, 3 poison). Without a map nothing starts.
void PlayerLogic::StartAmbientEffect() {
    if (g_pGameMap == nullptr) {
        return;
    }
    EMFVec3 point = toMap(m_pPlayer->m_vPos);
    int32_t kind = RANDOM_POINT_NONE;
    g_pGameMap->m_MapBoxes.RandomGroundPoint(point, kind);
    const char* line = ambientLine(kind);
    if (line == nullptr) {
        return;
    }
    logDebug(line, static_cast<double>(point.x), static_cast<double>(point.y), static_cast<double>(point.z));
    const FxPreset* preset = m_pFxPresets->Preset(kind);
    if (preset == nullptr) {
        return;
    }
    m_AmbientEffects.push_back(
        std::make_unique<FxAmbientEffect>(*preset, D3DXVECTOR3(point.x, point.y, point.z), m_FxManager));
}

void PlayerLogic::StopOldestAmbientEffects() {
    int running = 0;
    for (const auto& effect : m_AmbientEffects) {
        running += effect->m_bStop == 0 ? 1 : 0;
    }
    for (auto it = m_AmbientEffects.begin(); running > kMaxAmbientEffects && it != m_AmbientEffects.end();
         ++it) {
        if ((*it)->m_bStop == 0) {
            (*it)->m_bStop = 1;
            --running;
        }
    }
}

TrianglePush pushOutOfTriangle(const D3DXVECTOR3 triangle[3], const D3DXVECTOR3& point,
                               const D3DXVECTOR3& motion, float radius) {
    const EMFVec3 corners[3] = {toMap(triangle[0]), toMap(triangle[1]), toMap(triangle[2])};
    const EMFVec3* const edges[3] = {&corners[0], &corners[1], &corners[2]};
    float distances[3] = {};
    EMFVec3 normals[3] = {};
    edgeDistance(edges, toMap(point), distances, normals);
    TrianglePush push;
    float penetration[3] = {};
    for (int i = 0; i < 3; ++i) {
        penetration[i] = std::max(0.0f, radius * kTriangleScale - distances[i]);
        push.penetrating += penetration[i] != 0.0f ? 1 : 0;
    }
    if (push.penetrating == 3) {
        return push;
    }
    push.moved = true;
    push.point = point + motion * kTriangleScale;
    for (int i = 0; i < 3; ++i) {
        push.point += D3DXVECTOR3(normals[i].x, normals[i].y, normals[i].z) * penetration[i];
    }
    return push;
}

// The client creates no object of its own for the test: the push is only kept.
void PlayerLogic::TestTriangle(const D3DXVECTOR3* triangle, const D3DXVECTOR3& point,
                               const D3DXVECTOR3& motion) {
    m_LastTrianglePush = pushOutOfTriangle(triangle, point, motion, kTriangleTestRadius);
}
