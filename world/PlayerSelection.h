#pragma once
// The target-selection marker: a ring texture lying on the ground faces around the selected creature,
// tinted by a colour that fades smoothly when the kind of selection changes. One global object,
// g_PlayerSelection: start-up gives it its device and texture, the creature pass updates and draws it
// for the selected creature, and the cursor, the target keys and the interface start its fades.

#include "emf_tools/EMFRenderSegment.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

class CEMFRenderMap;

// A colour moving from one ARGB value to another over a time in tick-counter milliseconds.
class TimedFade {
public:
    virtual ~TimedFade() = default;

    // Fades from the current colour to target over durationMs, starting now.
    void Start(D3DCOLOR target, DWORD durationMs);
    // The colour now (the target once the time is over), kept in color.
    D3DCOLOR Advance();

    D3DCOLOR fromColor = 0;
    D3DCOLOR toColor = 0;
    D3DCOLOR color = 0;
    DWORD startTick = 0;
    DWORD duration = 0;

protected:
    // What else a new fade restarts.
    virtual void OnStart() {}
};

class PlayerSelection : public TimedFade {
public:
    // The ring faces are projected into this many vertices before they are copied into the buffer.
    static constexpr int kProjectedVertices = 12288;

    // Stores the device and records the state blocks; true.
    bool SetDevice(IDirect3DDevice8* d3dDevice);
    // The selection picture (its own size and format, one level, point filtering); false without a
    // device or when it cannot be made. An earlier texture is released.
    bool LoadTexture(const BYTE* data, DWORD size);
    // Once a frame for the selected creature at p with its bounds: nothing when a coordinate of p is
    // negative; the ring is rebuilt from the game map's faces after the creature moved more than 4 units
    // (every frame on old 3dfx cards); then it is drawn. Without a game map the previous ring stays.
    void Update(const D3DXVECTOR3& p, const D3DXVECTOR3& boundsMin, const D3DXVECTOR3& boundsMax);
    // Vertex buffer, texture and state blocks.
    void Release();
    void ReleaseStateBlocks();
    void CreateStateBlocks();

    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DDevice8* device = nullptr;
    int triangleCount = 0; // also the buffer's room in triangles
    IDirect3DTexture8* texture = nullptr;
    DWORD applyBlock = 0;
    DWORD saveBlock = 0;
    D3DXVECTOR3 ringCenter{};
    float size = 0.0f;
    D3DXVECTOR3 lastPosition{};

protected:
    // A new fade rebuilds the ring at the next update.
    void OnStart() override { lastPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f); }

private:
    void Rebuild(CEMFRenderMap& ground, const D3DXVECTOR3& p);
    void Draw(const D3DXVECTOR3& p);
};

extern PlayerSelection g_PlayerSelection;
