#include "logic/LocalPlayer.h"

#include "logic/Model.h"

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

float localPlayerScale() {
    return g_pPlayer != nullptr ? g_pPlayer->m_fScale : 1.0f;
}

void resetLocalPlayerMotion() {
    if (g_pPlayer != nullptr) {
        g_pPlayer->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}
