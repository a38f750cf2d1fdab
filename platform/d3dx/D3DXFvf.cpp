#include "platform/d3dx/D3DXFvf.h"

#include "platform/d3d8/D3D8Types.h"

#include <initializer_list>

namespace {

UINT positionSize(DWORD fvf) {
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    switch (position) {
    case D3DFVF_XYZ:
        return 12;
    case D3DFVF_XYZRHW:
        return 16;
    case 0:
        return 0;
    default: // XYZB1 (0x006) to XYZB5 (0x00E): x, y, z and one to five blend weights
        return 12 + 4 * ((position - D3DFVF_XYZRHW) / 2);
    }
}

} // namespace

UINT D3DXGetFVFVertexSize(DWORD fvf) {
    UINT size = positionSize(fvf);
    if (size == 0) {
        return 0;
    }
    for (DWORD part : {D3DFVF_PSIZE, D3DFVF_DIFFUSE, D3DFVF_SPECULAR}) {
        size += (fvf & part) ? 4 : 0;
    }
    size += (fvf & D3DFVF_NORMAL) ? 12 : 0;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD set = 0; set < sets; ++set) {
        // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        constexpr UINT kFloats[4] = {2, 3, 4, 1};
        size += 4 * kFloats[(fvf >> (16 + 2 * set)) & 3];
    }
    return size;
}
