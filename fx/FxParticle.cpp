/*
 * Counts live particles and their bytes in two globals; a dying particle frees its owned user data
 * and its mesh and empties the slot that refers back to it.
 */
#include "fx/FxParticle.h"

#include "fx/FxMesh.h"
#include "fx/FxSettings.h"

FxParticle::FxParticle() {
    D3DXMatrixIdentity(&m_matTransform);
    ++g_iFxParticleCount;
    g_iFxParticleBytes += static_cast<int32_t>(sizeof(FxParticle));
}

FxParticle::~FxParticle() {
    FreeUserData();
    delete m_pMesh;
    if (m_ppBackReference != nullptr) {
        *m_ppBackReference = nullptr;
    }
    --g_iFxParticleCount;
    g_iFxParticleBytes -= static_cast<int32_t>(sizeof(FxParticle));
}

void FxParticle::FreeUserData() {
    if (m_bOwnsUserData && m_pfnDeleteUserData != nullptr) {
        m_pfnDeleteUserData(m_pUserData);
    }
    // Reset so that a second call frees nothing.
    m_pUserData = nullptr;
    m_bOwnsUserData = 0;
    m_pfnDeleteUserData = nullptr;
}
