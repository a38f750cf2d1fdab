/*
 * Boils a draw's state down to the words that decide its shader text, and hashes those words for
 * the program map. Fields of a feature that is switched off stay zero, so draws that differ only
 * there share one program.
 */
#include "platform/d3d8/gl/D3D8GLShaderKey.h"

UINT D3D8GLShaderKey::activeStages() const {
    UINT count = 0;
    while (count < D3D8_MAX_TEXTURE_STAGES && (colorOp[count] & 0x1F) != D3DTOP_DISABLE &&
           (colorOp[count] & 0x1F) != 0) {
        ++count;
    }
    return count;
}

size_t D3D8GLShaderKeyHash::operator()(const D3D8GLShaderKey& key) const {
    // Walks the key as consecutive words from its first member. This holds because the members are
    // all uint32_t and leave no padding; a member of another type could let equal keys hash apart.
    const uint32_t* words = &key.fvf;
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(D3D8GLShaderKey) / sizeof(uint32_t); ++i) {
        hash = (hash ^ words[i]) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

namespace {

// Pixel fog measures the eye distance when the projection is a perspective one (its w column
// carries z), and the depth value otherwise.
bool perspectiveProjection(const D3DMATRIX& projection) {
    return projection._34 != 0.0f && projection._44 != 1.0f;
}

} // namespace

D3D8GLShaderKey d3d8GLShaderKey(const D3D8DrawState& state, DWORD fvf) {
    static_assert(sizeof(D3D8GLShaderKey) % sizeof(uint32_t) == 0);
    D3D8GLShaderKey key;
    key.fvf = fvf;
    const D3D8PackedState& p = state.packed;
    const bool pretransformed = key.pretransformed();
    if ((p.lighting & 1u) != 0 && !pretransformed) {
        key.lighting = p.lighting;
        // A directional light (3) followed by a point light (1) gives 2 << 16 | 3 | 1 << 2 =
        // 0x20007.
        uint32_t lights = state.lightCount << 16;
        for (UINT i = 0; i < state.lightCount; ++i) {
            lights |= (static_cast<uint32_t>(state.lights[i].light.Type) & 3u) << (2 * i);
        }
        key.lights = lights;
    }
    if ((p.fog & 1u) != 0) {
        key.fog = p.fog;
        if (((p.fog >> 1) & 3u) != D3DFOG_NONE && perspectiveProjection(state.transforms[D3DTS_PROJECTION])) {
            key.fog |= kD3D8GLPixelFogW;
        }
    }
    if (((p.raster >> 4) & 3u) == D3DSHADE_FLAT) {
        key.misc |= kD3D8GLFlat;
    }
    if ((p.alphaTest & 1u) != 0) {
        key.misc |= ((p.alphaTest >> 1) & 0xFu) << 1;
    }
    if ((p.lighting & 4u) != 0) {
        key.misc |= kD3D8GLSpecularAdd;
    }
    for (UINT s = 0; s < D3D8_MAX_TEXTURE_STAGES; ++s) {
        const DWORD op = p.colorOp[s] & 0x1F;
        // Must stop where activeStages() stops; later stages keep their zeros, so leftover
        // settings there cannot split the cache.
        if (op == D3DTOP_DISABLE || op == 0) {
            break;
        }
        key.colorOp[s] = p.colorOp[s];
        key.alphaOp[s] = p.alphaOp[s];
        key.coords[s] = p.coords[s];
        if (state.textures[s].texture != 0) {
            key.misc |= 1u << (8 + s);
        }
    }
    return key;
}
