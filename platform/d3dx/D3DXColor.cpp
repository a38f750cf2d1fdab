/*
 * Converts colours between four floats and packed 32-bit ARGB, and blends or multiplies them in
 * float form.
 */
#include "platform/d3dx/D3DXMath.h"

#include <algorithm>

namespace {

DWORD channelToByte(float value) {
    // Clamping first keeps an out-of-range channel from spilling into its neighbours when packed;
    // adding 0.5 turns truncation into rounding, so 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<DWORD>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

float byteToChannel(DWORD argb, int shift) {
    return static_cast<float>((argb >> shift) & 0xFF) / 255.0f;
}

} // namespace

D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(byteToChannel(argb, 16)), g(byteToChannel(argb, 8)), b(byteToChannel(argb, 0)),
      a(byteToChannel(argb, 24)) {}

D3DXCOLOR::operator DWORD() const {
    return (channelToByte(a) << 24) | (channelToByte(r) << 16) | (channelToByte(g) << 8) | channelToByte(b);
}

D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s) {
    *out = *c1 + (*c2 - *c1) * s;
    return out;
}

D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2) {
    *out = D3DXCOLOR(c1->r * c2->r, c1->g * c2->g, c1->b * c2->b, c1->a * c2->a);
    return out;
}
