/*
 * Fills, copies and clears the device's settable state, and decides which items a state block
 * covers. D3D8StateMask::forType picks the items for a block type, and D3D8StateMask::copy moves
 * just those items between two sets of values. Capturing is such a copy into the block's own
 * values, and passing a block's values as the source writes them back the other way. Resource
 * pointers in D3D8StateValues are plain pointers without a reference count, so forget must run on
 * each set of values that may name a resource before that resource is gone.
 */
#include "platform/d3d8/D3D8StateBlock.h"

#include "platform/d3d8/D3D8Resources.h"

#include <bit>
#include <cstring>

namespace {

// Float render states are stored as the bit pattern of the float in a DWORD slot, so 1.0f becomes
// 0x3F800000. An ordinary conversion would store the integer 1, which reads back as a tiny float.
DWORD floatBits(float value) {
    return std::bit_cast<DWORD>(value);
}

// The light an index gets when it is enabled or disabled before being set: white, directional,
// shining along +Z. The zero fill leaves Type at 0, which is no valid light type, so it has to be
// set here.
D3DLIGHT8 defaultLight() {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

// Render states of the vertex pipeline (transform, lighting, fog factors, points, patches).
constexpr D3DRENDERSTATETYPE kVertexRenderStates[] = {
    D3DRS_SHADEMODE,
    D3DRS_CULLMODE,
    D3DRS_FOGENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_SOFTWAREVERTEXPROCESSING,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B,
    D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE,
    D3DRS_PATCHSEGMENTS,
    D3DRS_POINTSIZE_MAX,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_TWEENFACTOR,
    D3DRS_POSITIONORDER,
    D3DRS_NORMALORDER,
};

// A linear search through the table, acceptable because it runs while a mask is built and not
// while state is copied. A state missing from the table counts as a pixel state in forType, so a
// new vertex state must be added there.
bool isVertexRenderState(DWORD state) {
    for (D3DRENDERSTATETYPE s : kVertexRenderStates) {
        if (s == state) {
            return true;
        }
    }
    return false;
}

bool isVertexStageState(DWORD state) {
    return state == D3DTSS_TEXCOORDINDEX || state == D3DTSS_TEXTURETRANSFORMFLAGS;
}

D3DMATRIX identityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

} // namespace

// The same resource can be bound in several slots, so the loops go on after a match. Stream
// strides and the base vertex index keep their values; only the pointers are cleared.
void D3D8StateValues::forget(const IDirect3DResource8* resource) {
    for (IDirect3DBaseTexture8*& texture : textures) {
        if (texture == resource) {
            texture = nullptr;
        }
    }
    for (D3D8StreamSlot& stream : streams) {
        if (stream.buffer == resource) {
            stream.buffer = nullptr;
        }
    }
    if (indices == resource) {
        indices = nullptr;
    }
}

// Each render and stage state falls on exactly one side of the vertex/pixel split. With
// D3DSBT_PIXELSTATE, D3DRS_ZENABLE is included because the vertex table lacks it, while
// D3DRS_LIGHTING is left out. An unknown type gives an empty mask.
D3D8StateMask D3D8StateMask::forType(D3DSTATEBLOCKTYPE type, const D3D8StateValues& values) {
    D3D8StateMask mask;
    const bool all = type == D3DSBT_ALL;
    const bool vertex = all || type == D3DSBT_VERTEXSTATE;
    const bool pixel = all || type == D3DSBT_PIXELSTATE;
    for (DWORD rs = 0; rs < D3DRS_COUNT; ++rs) {
        bool isVertex = isVertexRenderState(rs);
        mask.renderStates[rs] = all || (vertex && isVertex) || (pixel && !isVertex);
    }
    for (DWORD stage = 0; stage < D3D8_MAX_TEXTURE_STAGES; ++stage) {
        for (DWORD tss = 0; tss < D3DTSS_COUNT; ++tss) {
            bool isVertex = isVertexStageState(tss);
            mask.stageStates[stage][tss] = all || (vertex && isVertex) || (pixel && !isVertex);
        }
    }
    // Lights are listed by the indices that exist now; one created later is not part of the block.
    // Both the light's properties and its enable flag are taken.
    if (vertex) {
        for (const auto& [index, slot] : values.lights) {
            mask.lights.insert(index);
            mask.lightEnables.insert(index);
        }
        mask.vertexShader = true;
    }
    // These items belong to neither half, so just D3DSBT_ALL takes them. The bit masks have one
    // bit per slot: 8 stages give 0xFF, 14 transforms 0x3FFF and 16 streams 0xFFFF. The counts
    // must stay below 32, as the shift is done on a 32-bit value.
    if (all) {
        mask.textures = (1u << D3D8_MAX_TEXTURE_STAGES) - 1;
        mask.transforms = (1u << D3DTS_COUNT) - 1;
        mask.material = true;
        mask.viewport = true;
        mask.streams = (1u << D3D8_MAX_STREAMS) - 1;
        mask.indices = true;
    }
    return mask;
}

bool D3D8StateMask::copy(const D3D8StateValues& from, D3D8StateValues& to) const {
    // Tracks render and stage states alone; changed textures, transforms, lights or shaders do not
    // set it. The comparison has to come before the assignment, or the two sides would already be
    // equal.
    bool pipelineChanged = false;
    // Only the set bits are visited: a block recorded by a caller holds a few of the ~400 states.
    for (size_t rs = renderStates._Find_first(); rs < D3DRS_COUNT; rs = renderStates._Find_next(rs)) {
        pipelineChanged |= to.renderStates[rs] != from.renderStates[rs];
        to.renderStates[rs] = from.renderStates[rs];
    }
    for (DWORD stage = 0; stage < D3D8_MAX_TEXTURE_STAGES; ++stage) {
        const std::bitset<D3DTSS_COUNT>& states = stageStates[stage];
        for (size_t tss = states._Find_first(); tss < D3DTSS_COUNT; tss = states._Find_next(tss)) {
            pipelineChanged |= to.stageStates[stage][tss] != from.stageStates[stage][tss];
            to.stageStates[stage][tss] = from.stageStates[stage][tss];
        }
        if (textures & (1u << stage)) {
            to.textures[stage] = from.textures[stage];
        }
    }
    for (DWORD ts = 0; ts < D3DTS_COUNT; ++ts) {
        if (transforms & (1u << ts)) {
            to.transforms[ts] = from.transforms[ts];
        }
    }
    // A light missing from the source leaves the target's light as it was. One that is new in the
    // target gets a slot that starts disabled, and the enable flag is copied separately below.
    for (DWORD index : lights) {
        auto found = from.lights.find(index);
        if (found != from.lights.end()) {
            to.lights[index].light = found->second.light;
        }
    }
    // An index missing from the source counts as disabled, and the call still creates a slot for
    // it in the target if there is none.
    for (DWORD index : lightEnables) {
        auto found = from.lights.find(index);
        d3d8EnableLight(to, index, found != from.lights.end() && found->second.enabled);
    }
    if (material) {
        to.material = from.material;
    }
    if (viewport) {
        to.viewport = from.viewport;
    }
    if (vertexShader) {
        to.vertexShader = from.vertexShader;
    }
    for (DWORD stream = 0; stream < D3D8_MAX_STREAMS; ++stream) {
        if (streams & (1u << stream)) {
            to.streams[stream] = from.streams[stream];
        }
    }
    // The base vertex index is set together with the index buffer, so the two travel under one
    // mask bit.
    if (indices) {
        to.indices = from.indices;
        to.baseVertexIndex = from.baseVertexIndex;
    }
    return pipelineChanged;
}

// The mask stays as it is, so capturing again refreshes the same items with newer values.
void D3D8StateBlock::capture(const D3D8StateValues& from) {
    mask.copy(from, values);
}

// Creates the slot even when the call disables the light, so the index then exists and a later
// forType includes it.
void d3d8EnableLight(D3D8StateValues& values, DWORD index, bool enable) {
    auto found = values.lights.find(index);
    if (found == values.lights.end()) {
        found = values.lights.emplace(index, D3D8LightSlot{defaultLight(), false}).first;
    }
    found->second.enabled = enable;
}

void d3d8DefaultState(D3D8StateValues& values, bool autoDepthStencil, bool softwareVertexProcessing,
                      const D3DVIEWPORT8& viewport) {
    DWORD* rs = values.renderStates;
    // The size is taken from the array member, since sizeof(rs) would give the size of a pointer.
    // States not set below start at 0, which for switches such as D3DRS_ALPHABLENDENABLE means
    // off.
    std::memset(rs, 0, sizeof(values.renderStates));
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGSTART] = floatBits(0.0f);
    rs[D3DRS_FOGEND] = floatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = floatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_SOFTWAREVERTEXPROCESSING] = softwareVertexProcessing ? TRUE : FALSE;
    rs[D3DRS_POINTSIZE] = floatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = floatBits(0.0f);
    rs[D3DRS_POINTSCALE_A] = floatBits(1.0f);
    rs[D3DRS_POINTSCALE_B] = floatBits(0.0f);
    rs[D3DRS_POINTSCALE_C] = floatBits(0.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_PATCHSEGMENTS] = floatBits(1.0f);
    rs[D3DRS_POINTSIZE_MAX] = floatBits(64.0f);
    // All four D3DCOLORWRITEENABLE bits: 1 + 2 + 4 + 8 = 0xF.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_TWEENFACTOR] = floatBits(0.0f);
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONORDER] = D3DORDER_CUBIC;
    rs[D3DRS_NORMALORDER] = D3DORDER_LINEAR;

    for (DWORD stage = 0; stage < D3D8_MAX_TEXTURE_STAGES; ++stage) {
        DWORD* ts = values.stageStates[stage];
        std::memset(ts, 0, sizeof(values.stageStates[stage]));
        // Stage 0 multiplies the texture with the current colour, and the disabled stage 1 ends
        // the chain there.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Stage n reads coordinate set n. The high word stays 0, which is D3DTSS_TCI_PASSTHRU.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Dropped without a Release, because bindings hold no reference. The stream and index
        // buffers below are treated alike.
        values.textures[stage] = nullptr;
    }
    for (D3DMATRIX& m : values.transforms) {
        m = identityMatrix();
    }
    values.lights.clear();
    values.material = D3DMATERIAL8{};
    values.viewport = viewport;
    values.vertexShader = 0;
    for (D3D8StreamSlot& stream : values.streams) {
        stream = D3D8StreamSlot{};
    }
    values.indices = nullptr;
    values.baseVertexIndex = 0;
}
