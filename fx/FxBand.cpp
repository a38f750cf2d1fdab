#include "fx/FxBand.h"

namespace {

// The raw offset of a strip from the previous pair's offset and the chain's step: the components of
// the step taken in a different order on each strip, so that the strips cross.
D3DXVECTOR3 rawOffset(int strip, const D3DXVECTOR3& previous, const D3DXVECTOR3& d) {
    if (strip == 0) {
        return D3DXVECTOR3(previous.x + d.z, previous.y + d.x, previous.z + d.y);
    }
    return D3DXVECTOR3(previous.x + d.y, previous.y + d.z, previous.z + d.x);
}

void setTextureCoordinates(FxBandRecord& band, FxBandTexture texture) {
    for (int strip = 0; strip < 2; ++strip) {
        for (int i = 0; i < FX_BAND_STRIP_VERTICES; ++i) {
            FxVertex& v = band.strips[strip][i];
            v.v = static_cast<float>(i % 2);
            if (texture == FxBandTexture::Rope) {
                v.u = static_cast<float>(i) / static_cast<float>(FX_BAND_STRIP_VERTICES);
            } else {
                v.u = static_cast<float>(strip == 0 ? i + 1 : i) * 3.0f / static_cast<float>(FX_BAND_POINTS);
            }
        }
    }
}

} // namespace

void fxBuildBandStrips(FxBandRecord& band, float width, FxBandTexture texture) {
    setTextureCoordinates(band, texture);
    const float length = width / 10.0f;
    for (int strip = 0; strip < 2; ++strip) {
        D3DXVECTOR3 previous(0.0f, 0.0f, 0.0f);
        for (int k = FX_BAND_POINTS - 1; k >= 0; --k) {
            const int pair = FX_BAND_POINTS - 1 - k;
            const D3DXVECTOR3& point = band.chain[k];
            const D3DXVECTOR3 d = k > 0 ? band.chain[k - 1] - point : point;
            D3DXVECTOR3 offset = rawOffset(strip, previous, d);
            const float raw = D3DXVec3Length(&offset);
            // An offset without length has no direction to scale: the pair then closes on its point.
            offset = raw > 0.0f ? offset * (length / raw) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            previous = offset;
            FxVertex& low = band.strips[strip][2 * pair];
            FxVertex& high = band.strips[strip][2 * pair + 1];
            low.x = point.x - offset.x;
            low.y = point.y - offset.y;
            low.z = point.z - offset.z;
            high.x = point.x + offset.x;
            high.y = point.y + offset.y;
            high.z = point.z + offset.z;
        }
    }
}

void fxDrawBand(IDirect3DDevice8* device, FxBandRecord& band, D3DCOLOR colour) {
    for (auto& strip : band.strips) {
        for (FxVertex& v : strip) {
            v.colour = colour;
        }
    }
    device->SetVertexShader(FX_VERTEX_FVF);
    for (auto& strip : band.strips) {
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, FX_BAND_STRIP_VERTICES - 2, strip, sizeof(FxVertex));
    }
}
