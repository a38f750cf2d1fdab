/*
 * Drives the particle effects frame by frame and decides when emitters end. Update steps both
 * particle lists and then the emitters, parking idle ones in the inactive list and finishing dying
 * ones. Render computes depth keys and camera angles, prepares the emitters, sorts when due and
 * draws. Ending a registered emitter takes two stages: ReleaseEmitter marks it, and a later pass
 * calls FinishEmitter, which unlinks it and deletes it if it owns itself. The device pointer has
 * to be stored before Render can draw anything.
 */
#include "fx/FxManager.h"

#include "engine/FrameTimer.h"
#include "engine/GameDirectory.h"
#include "engine/Log.h"
#include "fx/FxEmitter.h"
#include "fx/FxMath.h"
#include "fx/FxParticle.h"
#include "fx/FxRandom.h"
#include "fx/FxSettings.h"
#include "fx/FxShapes.h"
#include "platform/sys/SysClock.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

char g_szFxMeshDirectory[FX_PATH_SIZE] = "####";
char g_szFxTextureDirectory[FX_PATH_SIZE] = "####";
char g_szFxSoundDirectory[FX_PATH_SIZE] = "####";
char g_szFxFileDirectory[FX_PATH_SIZE] = "####";
char g_szFxFileDirectory2[FX_PATH_SIZE] = "####";

int32_t g_iFxEmitterNumber = 0;

FxManager g_FxManager;

namespace {

// snprintf returns the length the full path would need, so 256 or more means it was cut. A game
// directory of 250 characters plus the 16 of the mesh suffix needs 266, of which 255 are kept.
void buildDirectory(char (&directory)[FX_PATH_SIZE], const char* suffix) {
    const int length = std::snprintf(directory, sizeof(directory), "%s%s", g_szGameDir, suffix);
    if (length >= static_cast<int>(sizeof(directory))) {
        logDebug("FxManager: resource directory cut to %d characters: %s\n",
                 static_cast<int>(FX_PATH_SIZE - 1), directory);
    }
}

// Milliseconds of the frame timer's performance counter.
int64_t frameTimerMilliseconds() {
    return static_cast<int64_t>(g_FrameTimer.GetSeconds() * 1000.0);
}

} // namespace

// Every particle and emitter goes; a parent's destructor hands its children back to the manager, so
// they go in a later round.
FxManager::~FxManager() {
    // Runs in the destructor's body because the inherited lists still exist there; the base class
    // destroys them afterwards.
    ReleaseAllEmitters();
}

void FxManager::StorePointers(IDirect3DDevice8** device, const D3DXMATRIX* view, const D3DXMATRIX* world,
                              const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt) {
    // Only the addresses are kept: what they point to has to outlive its use by Render, and a
    // change the caller makes there shows in the next frame.
    m_ppDevice = device;
    m_pViewMatrix = view;
    m_pWorldMatrix = world;
    m_pEye = eye;
    m_pLookAt = lookAt;
}

void FxManager::SetResourcePaths(IDirect3DDevice8** device, const D3DXMATRIX* view, const D3DXMATRIX* world,
                                 const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt) {
    StorePointers(device, view, world, eye, lookAt);
    buildDirectory(g_szFxMeshDirectory, "\\fxresource\\msh\\");
    buildDirectory(g_szFxTextureDirectory, "\\fxresource\\txr\\");
    buildDirectory(g_szFxSoundDirectory, "\\fxresource\\snd\\");
    buildDirectory(g_szFxFileDirectory, "\\fxresource\\pep\\");
    buildDirectory(g_szFxFileDirectory2, "\\fxresource\\pep\\");
}

void FxManager::RegisterEmitter(FxEmitter* emitter) {
    if (!g_bFxRegistration || emitter->m_bRegistered) {
        return;
    }
    // The name is both source and result, and snprintf must not write into its own argument, so
    // the text is built apart. With the number at 7, "smoke" becomes "smoke7" and the next emitter
    // gets 8.
    char numbered[64];
    std::snprintf(numbered, sizeof(numbered), "%s%d", emitter->m_szName, g_iFxEmitterNumber++);
    fxCopyName(emitter->m_szName, numbered);
    AddEmitter(emitter);
}

// Marks a registered emitter as dying and leaves its removal to a later pass. With mode 1
// UpdateEmitter keeps ticking it until its last particle is gone; with mode 0 it is finished at
// the next visit. Null gives 0, everything else 1.
int FxManager::ReleaseEmitter(FxEmitter* emitter, int mode) {
    if (emitter == nullptr) {
        return 0;
    }
    if (mode == 1) {
        emitter->m_iParticlesPerEmission = 0;
    } else if (mode == 0) {
        emitter->m_bEnabled = 0;
    }
    emitter->m_bEmitting = 0;
    emitter->m_bDying = 1;
    emitter->m_bReleaseWhenEmpty = mode;
    if (!emitter->m_bRegistered) {
        // Made while registration was off (a child loaded with a script), so no update will ever
        // finish it: a self-owned one ends here instead of leaking.
        if (emitter->m_bSelfOwned) {
            FinishEmitter(emitter);
        }
        return 1;
    }
    // FinishDying looks only in the active list, so a parked emitter has to move there to be found
    // at shutdown.
    MoveEmitter(emitter, m_InactiveEmitters, m_ActiveEmitters);
    return 1;
}

int FxManager::RemoveEmitter(FxEmitter* emitter) {
    if (emitter == nullptr) {
        return 0;
    }
    if (m_ActiveEmitters.Find(emitter) != nullptr || m_InactiveEmitters.Find(emitter) != nullptr) {
        emitter->m_bEnabled = 0;
        FinishEmitter(emitter);
    }
    return 1;
}

// The order matters: particles go first, because DrawParticles reaches the emitter through each of
// them, then the list nodes, then the hook, and deletion last. A self-owned emitter no longer
// exists when this returns, so callers must not touch it again.
void FxManager::FinishEmitter(FxEmitter* emitter) {
    DeleteParticlesOf(emitter);
    for (FxList<FxEmitter>* list : {&m_ActiveEmitters, &m_InactiveEmitters}) {
        if (auto* node = list->Find(emitter)) {
            list->Remove(node);
        }
    }
    emitter->m_bRegistered = 0;
    emitter->OnRemoved();
    if (emitter->m_bSelfOwned) {
        delete emitter;
    }
}

// Mode 0 also stills the wind at once; 1 and 2 keep its present value, and only 2 makes Update
// blow gusts. Any other mode is stored as -1 and answered with -1.
int FxManager::SetWindMode(int mode) {
    if (mode == 0) {
        m_iWindMode = 0;
        m_vWind = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return 0;
    }
    if (mode == 1 || mode == 2) {
        m_iWindMode = mode;
        return 0;
    }
    m_iWindMode = -1;
    return -1;
}

void FxManager::BlowGusts() {
    // The wind changes on every sixth call. With a strength of 4 and a half strength of 2, a
    // random 0.75 gives 0.75 * 4 - 2 = 1 along an axis.
    if (++m_iGustCounter % 6 != 0) {
        return;
    }
    const float x = fxUniform() * m_fWindStrength - m_fWindHalfStrength;
    const float z = fxUniform() * m_fWindStrength - m_fWindHalfStrength;
    m_vWind = D3DXVECTOR3(x, 0.0f, z);
}

void FxManager::Update(double frameFactor) {
    m_bBusy = 1;
    if (m_bClearPending) {
        ClearParticles();
    }
    if (m_bActive && !m_bPaused) {
        const DWORD now = timeGetTime();
        if (m_iWindMode == 2) {
            BlowGusts();
        }
        const auto f = static_cast<float>(frameFactor);
        StepParticles(m_UnsortedParticles, f);
        StepParticles(m_SortedParticles, f);
        m_iUnsortedCount = m_UnsortedParticles.Count();
        m_iSortedCount = m_SortedParticles.Count();
        UpdateEmitters();
        m_dwLastUpdateTime = now;
    }
    m_bBusy = 0;
}

void FxManager::UpdateEmitters() {
    const int64_t now = frameTimerMilliseconds();
    {
        // The block ends this walk before the next begins. An emitter parked here is still met in
        // the second walk, which finishes only dying ones.
        FxList<FxEmitter>::Walk walk(m_ActiveEmitters);
        while (auto* node = walk.Next()) {
            UpdateEmitter(node->value, now);
        }
    }
    FxList<FxEmitter>::Walk walk(m_InactiveEmitters);
    while (auto* node = walk.Next()) {
        if (node->value->m_bDying) {
            FinishEmitter(node->value);
        }
    }
}

void FxManager::UpdateEmitter(FxEmitter* e, int64_t now) {
    // The timed release is in milliseconds and 0 turns it off: with 2000 and a start at 5000 it
    // fires once now reaches 7000. ReleaseEmitter sets m_bDying, so the branches below already
    // treat the emitter as dying in the same update.
    if (e->m_fTimedRelease != 0.0f &&
        static_cast<float>(now - e->m_iTimedReleaseStart) >= e->m_fTimedRelease) {
        ReleaseEmitter(e, e->m_bReleaseWhenEmpty);
    }
    if (!e->m_bDying) {
        if (e->m_bEnabled && e->m_bEmitting) {
            e->Tick();
        }
        if (!e->m_bEmitting && e->m_iLiveParticles == 0) {
            MoveEmitter(e, m_ActiveEmitters, m_InactiveEmitters);
            // An emitter that ran out is stopped: its next Start brings it back to the active list.
            e->m_bStarted = 0;
        }
    } else if (e->m_bReleaseWhenEmpty && e->m_iLiveParticles > 0) {
        e->Tick();
    } else {
        FinishEmitter(e);
    }
}

int FxManager::Render() {
    IDirect3DDevice8* device = Device();
    if (device == nullptr) {
        return 0;
    }
    m_bBusy = 1;
    FxResetQuad();
    m_vViewDirection =
        m_pEye != nullptr && m_pLookAt != nullptr ? *m_pLookAt - *m_pEye : D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3& d = m_vViewDirection;
    for (auto* node = m_SortedParticles.Head(); node != nullptr; node = node->next) {
        // The eye is left out because it would shift every key by the same amount. Along a view
        // direction of (0, 0, 1), particles at z 10 and z 2 get -10 and -2, so farther ones have
        // lower keys.
        node->value->m_fDepthKey = -D3DXVec3Dot(&d, &node->value->m_vPosition);
    }
    float yaw = fxAtanRatio(d.x, d.z);
    // An arctangent covers only half a turn, so directions with positive z are turned by pi: (1,
    // 0, 1) gives pi/4 - pi = -3pi/4, while (-1, 0, -1) stays at pi/4.
    if (d.z > 0.0f) {
        yaw -= std::numbers::pi_v<float>;
    }
    const float length = D3DXVec3Length(&d);
    const float pitch = length > 0.0f ? std::asin(d.y / length) : 0.0f;
    SetRenderStates(device);
    PrepareEmitters(yaw, pitch);
    const int32_t interval = g_iFxSortInterval;
    if (interval > 0) {
        ++m_iSortCounter;
    }
    // An interval of 3 sorts on every third render; 0 or less sorts on each one, and testing that
    // first keeps the modulo from dividing by zero.
    if (interval <= 0 || m_iSortCounter % interval == 0) {
        SortParticles();
    }
    // An emitter drawing itself may stop itself, which takes it out of the active list.
    FxList<FxEmitter>::Walk walk(m_ActiveEmitters);
    while (auto* node = walk.Next()) {
        FxEmitter* emitter = node->value;
        if (emitter->m_bOwnRender) {
            emitter->render();
        }
        if (emitter->m_bDrawMesh) {
            emitter->DrawMesh();
        }
    }
    DrawParticles(m_SortedParticles);
    DrawParticles(m_UnsortedParticles);
    m_bBusy = 0;
    return 1;
}

void FxManager::SetRenderStates(IDirect3DDevice8* device) {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Without a view matrix the device keeps the one it has, whereas a missing world matrix is
    // replaced by the identity.
    if (m_pViewMatrix != nullptr) {
        device->SetTransform(D3DTS_VIEW, m_pViewMatrix);
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, m_pWorldMatrix != nullptr ? m_pWorldMatrix : &identity);
}

void FxManager::PrepareEmitters(float yaw, float pitch) {
    auto* node = m_ActiveEmitters.Head();
    // The count taken at the start bounds the loop, so emitters appended by a call inside it are
    // not prepared in this render.
    for (int count = m_ActiveEmitters.Count(); count > 0 && node != nullptr; --count, node = node->next) {
        FxEmitter* emitter = node->value;
        emitter->ResetTransform();
        if (emitter->m_dwOrientationFlags & FX_ORIENT_FACE_CAMERA) {
            D3DXMATRIX aboutX, aboutY;
            D3DXMatrixRotationX(&aboutX, pitch);
            D3DXMatrixRotationY(&aboutY, yaw);
            // D3DX multiplies row vectors, so the pitch about X is applied before the yaw about Y.
            D3DXMatrixMultiply(&emitter->m_matFacing, &aboutX, &aboutY);
        }
        emitter->PrepareDraw();
        emitter->drawParticles(nullptr);
    }
}

void FxManager::DrawParticles(FxList<FxParticle>& list) {
    for (auto* node = list.Head(); node != nullptr; node = node->next) {
        node->value->m_pEmitter->drawParticles(node->value);
    }
}

bool FxManager::FinishDying(bool selfOwnedOnly) {
    bool finished = false;
    FxList<FxEmitter>::Walk walk(m_ActiveEmitters);
    while (auto* node = walk.Next()) {
        FxEmitter* emitter = node->value;
        if (emitter->m_bDying && (emitter->m_bSelfOwned || !selfOwnedOnly)) {
            FinishEmitter(emitter);
            finished = true;
        }
    }
    return finished;
}

void FxManager::ReleaseAllEmitters() {
    m_pClearTarget = nullptr;
    ClearParticles();
    // A round may fill the lists again with returned children, hence the test of both counts. If
    // only two emitters that do not own themselves are left, the first FinishDying finds none and
    // the second takes both out without deleting them.
    while (m_ActiveEmitters.Count() > 0 || m_InactiveEmitters.Count() > 0) {
        for (FxList<FxEmitter>* list : {&m_InactiveEmitters, &m_ActiveEmitters}) {
            FxList<FxEmitter>::Walk walk(*list);
            while (auto* node = walk.Next()) {
                ReleaseEmitter(node->value, 0);
            }
        }
        // Parents go first: their destructors hand their children back, which then go in the next
        // round. Emitters that nothing in the effects owns are only taken out of the lists.
        if (!FinishDying(true)) {
            FinishDying(false);
        }
    }
}
