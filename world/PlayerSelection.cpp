/*
 * Projects a ring onto the ground around a creature and draws it with a texture and a fading tint.
 * Update takes the creature's position and bounds, calls Rebuild when the creature has moved far
 * enough, and then calls Draw. Rebuild copies the projected faces through a shared array into a
 * vertex buffer; between rebuilds Draw shifts the texture coordinates instead of the vertices.
 * SetDevice has to come first, since the texture, the buffer and the state blocks are all made
 * with its device.
 */
#include "world/PlayerSelection.h"

#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFShadowPasses.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/Log.h"
#include "engine/StateBlockPair.h"
#include "platform/sys/SysClock.h"
#include "world/GameMap.h"

#include <algorithm>
#include <cstring>

PlayerSelection g_PlayerSelection;

namespace {

// The ring is rebuilt after the creature moved farther than this (squared, horizontal).
constexpr float kRebuildDistanceSquared = 16.0f;
constexpr float kRingRadius = 2.5f;
constexpr D3DCOLOR kRingVertexColour = 0x80808080;
constexpr int kVerticesPerTriangle = 3;

// Scratch space that each rebuild overwrites, so two rebuilds must not overlap.
EMFRaisedVertex s_aRingVertices[PlayerSelection::kProjectedVertices];

void logFailure(HRESULT result) {
    if (FAILED(result)) {
        logHResult(result);
    }
}

} // namespace

// Starts from the colour the last Advance left, so a fade that interrupts another goes on without
// a jump.
void TimedFade::Start(D3DCOLOR target, DWORD durationMs) {
    fromColor = color;
    toColor = target;
    duration = durationMs;
    startTick = GetTickCount();
    OnStart();
}

D3DCOLOR TimedFade::Advance() {
    // The unsigned difference survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD elapsed = GetTickCount() - startTick;
    // A duration of 0 fails the comparison, so the target comes at once and nothing is divided by
    // zero.
    color = elapsed < duration
                ? lerpColor(toColor, fromColor, static_cast<float>(elapsed) / static_cast<float>(duration))
                : toColor;
    return color;
}

bool PlayerSelection::SetDevice(IDirect3DDevice8* d3dDevice) {
    device = d3dDevice;
    CreateStateBlocks();
    return true;
}

bool PlayerSelection::LoadTexture(const BYTE* data, DWORD bytes) {
    if (!device) {
        return false;
    }
    // The old texture goes before the new one is made, so a failed load leaves none.
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        device, data, bytes, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0, nullptr, nullptr, &texture);
    if (FAILED(result)) {
        texture = nullptr;
        return false;
    }
    return true;
}

void PlayerSelection::Update(const D3DXVECTOR3& p, const D3DXVECTOR3& boundsMin,
                             const D3DXVECTOR3& boundsMax) {
    if (p.x < 0.0f || p.y < 0.0f || p.z < 0.0f) {
        return;
    }
    // Bounds of no extent keep the previous ring and its size.
    const float extent = std::max(boundsMax.x - boundsMin.x, boundsMax.z - boundsMin.z);
    if (extent > 0.0f) {
        size = extent;
        // Measured from the last rebuild attempt: offsets of 3 and 3 give 18 and rebuild, while 4
        // and 0 give 16 and do not.
        const float dx = p.x - lastPosition.x;
        const float dz = p.z - lastPosition.z;
        if (g_pGameMap && (dx * dx + dz * dz > kRebuildDistanceSquared || g_bOld3dfxCard)) {
            Rebuild(*g_pGameMap, p);
        }
    }
    Draw(p);
}

void PlayerSelection::Rebuild(CEMFRenderMap& ground, const D3DXVECTOR3& p) {
    const EMFVec3 centre{p.x, p.y, p.z};
    const int vertices = ground.ProjectDecal(centre, kRingRadius, s_aRingVertices, kProjectedVertices, size,
                                             kRingVertexColour);
    // Set even when no face is found, so that the projection is not repeated until the creature
    // moves on. ringCenter changes only once the buffer is filled, as the old ring still needs its
    // own centre.
    lastPosition = p;
    if (vertices < kVerticesPerTriangle) {
        return;
    }
    const int triangles = vertices / kVerticesPerTriangle;
    const UINT bytes = static_cast<UINT>(vertices) * sizeof(EMFRaisedVertex);
    // triangleCount stands for the room, so after a ring of 150 triangles one of 160 gets a new
    // buffer, even if the present one was made for 200.
    if (vertexBuffer && triangleCount < triangles) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    if (!vertexBuffer && FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, EMF_RAISED_FVF,
                                                           D3DPOOL_MANAGED, &vertexBuffer))) {
        vertexBuffer = nullptr;
        triangleCount = 0;
        logDebug(":: error :: PLAYER_SELECTION: Failed to create vertex-buffer\n");
        return;
    }
    BYTE* data = nullptr;
    if (FAILED(vertexBuffer->Lock(0, bytes, &data, 0)) || !data) {
        return;
    }
    std::memcpy(data, s_aRingVertices, bytes);
    vertexBuffer->Unlock();
    triangleCount = triangles;
    ringCenter = p;
}

void PlayerSelection::Draw(const D3DXVECTOR3& p) {
    if (!device || !vertexBuffer || triangleCount <= 0) {
        return;
    }
    // Captures the device's current values, which the last call of this method puts back.
    logFailure(device->CaptureStateBlock(saveBlock));
    logFailure(device->ApplyStateBlock(applyBlock));
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, Advance());
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    // With two-part coordinates the third row is a translation: a ring centre at x 102, a creature
    // at 100 and a size of 8 move u by 0.25. Old cards have the texture transform disabled and
    // rely on a rebuild at each update.
    if (!g_bOld3dfxCard) {
        // The ring stays centred on the creature between rebuilds.
        matrix._31 = (ringCenter.x - p.x) / size;
        matrix._32 = (ringCenter.z - p.z) / size;
        device->SetTransform(D3DTS_TEXTURE0, &matrix);
    }
    device->SetStreamSource(0, vertexBuffer, sizeof(EMFRaisedVertex));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(triangleCount));
    D3DXMatrixIdentity(&matrix);
    device->SetTransform(D3DTS_TEXTURE0, &matrix);
    device->ApplyStateBlock(saveBlock);
}

void PlayerSelection::CreateStateBlocks() {
    const bool quirk = g_bOld3dfxCard != FALSE;
    auto setStates = [quirk](IDirect3DDevice8* d) {
        d->SetTexture(1, nullptr);
        d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, quirk ? D3DTTFF_DISABLE : D3DTTFF_COUNT2);
        // Shifted coordinates can leave 0 to 1; clamping keeps the picture from repeating there.
        d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        setGroundDecalStates(d);
        // Only a placeholder: Draw sets the faded colour after applying the block.
        d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
        d->SetTransform(D3DTS_WORLD, &g_matIdentity);
    };
    recordStateBlockPair(device, applyBlock, saveBlock, setStates, "world\\PlayerSelection", 210);
}

// State blocks must be gone before a device reset; the buffer and the texture are in the managed
// pool and outlast it.
void PlayerSelection::ReleaseStateBlocks() {
    releaseStateBlockPair(device, applyBlock, saveBlock);
}

void PlayerSelection::Release() {
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    // With no triangles Draw returns early. The device pointer stays, as releasing the state
    // blocks below needs it.
    triangleCount = 0;
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    ReleaseStateBlocks();
}
