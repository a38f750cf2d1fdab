#pragma once
// The device's settable state, and state blocks: a set of state items with their stored values.

#include "platform/d3d8/D3D8Types.h"

#include <bitset>
#include <map>
#include <memory>
#include <set>

class IDirect3DBaseTexture8;
class IDirect3DVertexBuffer8;
class IDirect3DIndexBuffer8;
class IDirect3DResource8;

struct D3D8LightSlot {
    D3DLIGHT8 light{};
    bool enabled = false;
};

struct D3D8StreamSlot {
    IDirect3DVertexBuffer8* buffer = nullptr;
    UINT stride = 0;
};

struct D3D8StateValues {
    DWORD renderStates[D3DRS_COUNT]{};
    DWORD stageStates[D3D8_MAX_TEXTURE_STAGES][D3DTSS_COUNT]{};
    IDirect3DBaseTexture8* textures[D3D8_MAX_TEXTURE_STAGES]{};
    D3DMATRIX transforms[D3DTS_COUNT]{};
    std::map<DWORD, D3D8LightSlot> lights;
    D3DMATERIAL8 material{};
    D3DVIEWPORT8 viewport{};
    DWORD vertexShader = 0;
    D3D8StreamSlot streams[D3D8_MAX_STREAMS];
    IDirect3DIndexBuffer8* indices = nullptr;
    UINT baseVertexIndex = 0;

    // Clears every reference to a resource that is going away.
    void forget(const IDirect3DResource8* resource);
};

// Which items a state block holds.
struct D3D8StateMask {
    std::bitset<D3DRS_COUNT> renderStates;
    std::bitset<D3DTSS_COUNT> stageStates[D3D8_MAX_TEXTURE_STAGES];
    DWORD textures = 0;           // bit per stage
    DWORD transforms = 0;         // bit per D3DTRANSFORMSTATETYPE
    std::set<DWORD> lights;       // SetLight indices
    std::set<DWORD> lightEnables; // LightEnable indices
    bool material = false;
    bool viewport = false;
    bool vertexShader = false;
    DWORD streams = 0; // bit per stream
    bool indices = false;

    // Masks of CreateStateBlock: everything, the pixel-pipeline states, the vertex-pipeline states
    // (lights: those that exist in `values`).
    static D3D8StateMask forType(D3DSTATEBLOCKTYPE type, const D3D8StateValues& values);
    // Copies the items this mask names from one set of values into another; true when a render or
    // texture stage state took another value.
    bool copy(const D3D8StateValues& from, D3D8StateValues& to) const;
};

struct D3D8StateBlock {
    D3D8StateMask mask;
    D3D8StateValues values;

    // Copies the masked items from `from` into this block's values.
    void capture(const D3D8StateValues& from);
};

// Enables or disables a light; an index that has none gets the default light, disabled, first.
void d3d8EnableLight(D3D8StateValues& values, DWORD index, bool enable);

// The Direct3D 8 defaults of a freshly created or reset device.
void d3d8DefaultState(D3D8StateValues& values, bool autoDepthStencil, bool softwareVertexProcessing,
                      const D3DVIEWPORT8& viewport);

// The device's state: its current values, the block being recorded and the blocks by token.
struct D3D8DeviceState {
    D3D8StateValues current;
    std::unique_ptr<D3D8StateBlock> recording;
    std::map<DWORD, std::unique_ptr<D3D8StateBlock>> blocks;
    DWORD nextBlock = 1;
};
