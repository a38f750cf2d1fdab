/*
 * Turns the raw render-state and texture-stage arrays into the words of a D3D8PackedState. Each
 * value is squeezed to its bit width by field() or flag(), then shifted into place; the stage
 * helpers do this for one stage at a time and d3d8PackState() gathers the results. Nothing is kept
 * between calls, so equal inputs give equal words. States that are not read here, such as the
 * stencil reference, can change without changing the result, so a caller has to compare those
 * itself.
 */
#include "platform/d3d8/D3D8PackedState.h"

#include <algorithm>

namespace {

// Saturates instead of masking, so an oversized value neither spills into the next field nor wraps
// to an unrelated small one: field(9, 3) gives 7, not 1. `bits` must stay below 32 for the shift.
DWORD field(DWORD value, DWORD bits) {
    return std::min(value, (1u << bits) - 1);
}

// Callers may pass any nonzero value as true; folding them to 1 keeps 1 and 5 from comparing as
// different states.
DWORD flag(DWORD value) {
    return value != 0 ? 1u : 0u;
}

// The 0x3F mask keeps an argument's selector and its two modifier bits. Modulate (4) with texture
// (2), current (1) and argument 0 current (1) packs to 4 + (2 << 5) + (1 << 11) + (1 << 17) =
// 0x20844.
DWORD packStageOp(DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, DWORD result) {
    return field(op, 5) | (field(arg1 & 0x3F, 6) << 5) | (field(arg2 & 0x3F, 6) << 11) |
           (field(arg0 & 0x3F, 6) << 17) | ((result & D3DTA_SELECTMASK) == D3DTA_TEMP ? 1u << 23 : 0u);
}

DWORD packCoords(const DWORD (&stage)[D3DTSS_COUNT]) {
    DWORD index = stage[D3DTSS_TEXCOORDINDEX];
    DWORD flags = stage[D3DTSS_TEXTURETRANSFORMFLAGS];
    // The count is masked to its low byte before clamping, as the projected flag (256) would
    // otherwise saturate it to 7. Set 1 with camera-space position (2 << 16), count 3 and
    // projected gives 1 + 16 + 96 + 256 = 0x171.
    return field(index & 0xFFFF, 3) | (field(index >> 16, 2) << 3) | (field(flags & 0xFF, 3) << 5) |
           ((flags & D3DTTFF_PROJECTED) ? 1u << 8 : 0u);
}

DWORD packSampler(const DWORD (&stage)[D3DTSS_COUNT]) {
    // Anisotropy is held to 1 to 16, so 0 and 1 pack alike; 16 needs a fifth bit, which is why the
    // mip level starts at bit 23.
    return field(stage[D3DTSS_ADDRESSU], 3) | (field(stage[D3DTSS_ADDRESSV], 3) << 3) |
           (field(stage[D3DTSS_ADDRESSW], 3) << 6) | (field(stage[D3DTSS_MAGFILTER], 3) << 9) |
           (field(stage[D3DTSS_MINFILTER], 3) << 12) | (field(stage[D3DTSS_MIPFILTER], 3) << 15) |
           (std::clamp<DWORD>(stage[D3DTSS_MAXANISOTROPY], 1, 16) << 18) |
           (field(stage[D3DTSS_MAXMIPLEVEL], 4) << 23);
}

} // namespace

D3D8PackedState d3d8PackState(const DWORD (&rs)[D3DRS_COUNT],
                              const DWORD (&stages)[D3D8_MAX_TEXTURE_STAGES][D3DTSS_COUNT]) {
    D3D8PackedState p;
    // Ordinary alpha blending (enabled, source alpha 5, inverse source alpha 6, add 1, all
    // channels) gives 1 + 10 + 192 + 512 + 0xF000 = 0xF2CB.
    p.blend = flag(rs[D3DRS_ALPHABLENDENABLE]) | (field(rs[D3DRS_SRCBLEND], 4) << 1) |
              (field(rs[D3DRS_DESTBLEND], 4) << 5) | (field(rs[D3DRS_BLENDOP], 3) << 9) |
              (field(rs[D3DRS_COLORWRITEENABLE] & 0xF, 4) << 12);
    // The z-bias has its own limit because its five bits would let values up to 31 through.
    p.depth = field(rs[D3DRS_ZENABLE], 2) | (flag(rs[D3DRS_ZWRITEENABLE]) << 2) |
              (field(rs[D3DRS_ZFUNC], 4) << 3) | (std::min<DWORD>(rs[D3DRS_ZBIAS], 16) << 7);
    p.raster = field(rs[D3DRS_CULLMODE], 2) | (field(rs[D3DRS_FILLMODE], 2) << 2) |
               (field(rs[D3DRS_SHADEMODE], 2) << 4) | (flag(rs[D3DRS_DITHERENABLE]) << 6) |
               (flag(rs[D3DRS_LASTPIXEL]) << 7) | (flag(rs[D3DRS_EDGEANTIALIAS]) << 8) |
               (flag(rs[D3DRS_MULTISAMPLEANTIALIAS]) << 9);
    // The reference may take nine bits: 256 lands on bit 16 alone, so it stays distinct from 255
    // and from 0.
    p.alphaTest = flag(rs[D3DRS_ALPHATESTENABLE]) | (field(rs[D3DRS_ALPHAFUNC], 4) << 1) |
                  (std::min<DWORD>(rs[D3DRS_ALPHAREF], 256) << 8);
    p.stencil = flag(rs[D3DRS_STENCILENABLE]) | (field(rs[D3DRS_STENCILFAIL], 4) << 1) |
                (field(rs[D3DRS_STENCILZFAIL], 4) << 5) | (field(rs[D3DRS_STENCILPASS], 4) << 9) |
                (field(rs[D3DRS_STENCILFUNC], 4) << 13);
    p.fog = flag(rs[D3DRS_FOGENABLE]) | (field(rs[D3DRS_FOGTABLEMODE], 2) << 1) |
            (field(rs[D3DRS_FOGVERTEXMODE], 2) << 3) | (flag(rs[D3DRS_RANGEFOGENABLE]) << 5);
    p.lighting = flag(rs[D3DRS_LIGHTING]) | (flag(rs[D3DRS_COLORVERTEX]) << 1) |
                 (flag(rs[D3DRS_SPECULARENABLE]) << 2) | (flag(rs[D3DRS_LOCALVIEWER]) << 3) |
                 (flag(rs[D3DRS_NORMALIZENORMALS]) << 4) | (field(rs[D3DRS_DIFFUSEMATERIALSOURCE], 2) << 5) |
                 (field(rs[D3DRS_SPECULARMATERIALSOURCE], 2) << 7) |
                 (field(rs[D3DRS_AMBIENTMATERIALSOURCE], 2) << 9) |
                 (field(rs[D3DRS_EMISSIVEMATERIALSOURCE], 2) << 11);
    // Stages after a disabled one are packed too, so a change there still makes the states compare
    // unequal.
    for (DWORD s = 0; s < D3D8_MAX_TEXTURE_STAGES; ++s) {
        const DWORD(&st)[D3DTSS_COUNT] = stages[s];
        // The result argument goes into both the colour and the alpha word, so either can be
        // compared on its own.
        p.colorOp[s] = packStageOp(st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2],
                                   st[D3DTSS_COLORARG0], st[D3DTSS_RESULTARG]);
        p.alphaOp[s] = packStageOp(st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2],
                                   st[D3DTSS_ALPHAARG0], st[D3DTSS_RESULTARG]);
        p.coords[s] = packCoords(st);
        p.sampler[s] = packSampler(st);
    }
    return p;
}
