/*
 * Answers questions about g_pPlayer with a neutral value while it is null, and places a model at
 * rest. The global is read afresh on every call, so no pointer is kept here between calls.
 * Teleporting goes through placeModelAt, which also restarts the camera.
 */
#include "logic/LocalPlayer.h"

#include "engine/Camera.h"
#include "logic/Model.h"

#include <cmath>
#include <numbers>

CameraSubject* localPlayerSubject() {
    return g_pPlayer;
}

int localPlayerAlive() {
    return g_pPlayer != nullptr && g_pPlayer->m_bActive ? 1 : 0;
}

bool localPlayerPosition(D3DXVECTOR3* position) {
    if (g_pPlayer == nullptr || position == nullptr) {
        return false;
    }
    *position = g_pPlayer->m_vPos;
    return true;
}

bool localPlayerMayRun() {
    return g_pPlayer != nullptr && g_pPlayer->m_bCanRun != 0;
}

bool localPlayerInCombat() {
    return g_pPlayer != nullptr && g_pPlayer->m_bCombat != 0;
}

void placeModelAt(Model& model, const D3DXVECTOR3& position, float heading) {
    model.m_vPos = position;
    model.m_vPrevPos = position;
    model.m_vLastValidPos = position;
    // Slot 0 is set whatever the index says, the current slot only when the index lies inside the
    // ring.
    model.m_avPosRing[0] = position;
    if (model.m_iRingIndex >= 0 && model.m_iRingIndex < Model::kPosRing) {
        model.m_avPosRing[model.m_iRingIndex] = position;
    }
    model.m_dSimTime = 0.0;
    // Wraps any number of turns into -pi to pi: 1.5 pi becomes -0.5 pi.
    model.m_fHeading = std::remainder(heading, 2.0f * std::numbers::pi_v<float>);
    model.m_fTurnRate = 0.0f;
    model.m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // The camera restarts whichever model was placed, not just for the local player.
    g_Camera.Reset();
}

bool teleportLocalPlayer(const D3DXVECTOR3& position, float heading) {
    if (g_pPlayer == nullptr) {
        return false;
    }
    placeModelAt(*g_pPlayer, position, heading);
    return true;
}

void setLocalPlayerLookPitch(float pitch) {
    if (g_pPlayer != nullptr) {
        g_pPlayer->m_fLookPitch = pitch;
    }
}

CreatureMesh* localPlayerMesh() {
    return g_pPlayer != nullptr ? g_pPlayer->m_pMesh : nullptr;
}

CCreatureParams* localPlayerBody() {
    return g_pPlayer != nullptr ? g_pPlayer->m_pBody : nullptr;
}

int32_t localPlayerType() {
    return g_pPlayer != nullptr ? g_pPlayer->m_iType : 0;
}

// Without a player the scale is 1, which leaves a size multiplied by it unchanged.
float localPlayerScale() {
    return g_pPlayer != nullptr ? g_pPlayer->m_fScale : 1.0f;
}

void resetLocalPlayerMotion() {
    if (g_pPlayer != nullptr) {
        g_pPlayer->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}
