// PSD layer reader: any bytes load or fail cleanly; loaded layers are selected, tinted and painted
// into a small texture on the null back end, whatever their bounds.
#include "engine/PsdImage.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <cstddef>
#include <cstdint>

namespace {

IDirect3DDevice8* g_device = nullptr;

IDirect3DTexture8* paintTarget() {
    static IDirect3DTexture8* texture = [] {
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = testPresentParams();
        IDirect3DDevice8* device = nullptr;
        IDirect3DTexture8* t = nullptr;
        if (d3d && d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &pp, &device) == D3D_OK) {
            device->CreateTexture(32, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t);
            g_device = device;
        }
        return t;
    }();
    return texture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PsdImage image;
    if (image.LoadFromMemory(data, size)) {
        image.EnableAllLayers(true);
        image.CountLayers("slot1");
        image.SetLayerColor("SLOT", 0x00C84080);
        if (IDirect3DTexture8* texture = paintTarget()) {
            image.RenderLayers(nullptr, texture);
            // The null back end logs every upload; one run's log is all that is needed.
            if (auto* backend = dynamic_cast<D3D8NullBackend*>(&g_device->backend())) {
                backend->clearLog();
            }
        }
    }
    return 0;
}
