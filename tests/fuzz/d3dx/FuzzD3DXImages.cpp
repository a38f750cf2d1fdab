// Feeds arbitrary bytes to the image decoders; a decoded picture is also unpacked and resampled,
// so the level sizes the decoders report are checked against the data they hold.

#include "platform/d3dx/D3DXImage.h"
#include "platform/d3dx/D3DXPixels.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    D3DXDecodedImage image;
    if (!d3dxDecodeImage(data, size, image)) {
        return 0;
    }
    for (const D3DXImageLevel& level : image.levels) {
        const size_t needed =
            static_cast<size_t>(level.pitch) * (d3dxRowCount(image.format, level.height) - 1) +
            d3dxRowBytes(image.format, level.width);
        if (level.width == 0 || level.height == 0 || level.bits.size() < needed) {
            std::abort();
        }
    }
    const D3DXImageLevel& top = image.levels[0];
    D3DXArgbImage argb;
    if (!d3dxUnpack(image.format, top.bits.data(), top.pitch, top.width, top.height, argb)) {
        std::abort();
    }
    d3dxResample(argb, 7, 5, D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR);
    return 0;
}
