// The table of live devices outlives exit's static destructors: the client's exit guard runs its
// shut-down after them, and that shut-down releases the device, which leaves the table; a frame that
// sees the window minimised walks it.

#include "platform/d3d8/Direct3DDevice8.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "tests/support/ExitTimeStatics.h"

namespace {

IDirect3D8* g_StaticsDirect3D = nullptr;
IDirect3DDevice8* g_StaticsDevice = nullptr;

void createStaticsDevice() {
    g_StaticsDirect3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    g_StaticsDirect3D->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                    &g_StaticsDevice);
}

bool minimiseAndRelease() {
    d3d8WindowFocusChanged(testWindow(), false, true);
    const bool lost = g_StaticsDevice->TestCooperativeLevel() == D3DERR_DEVICELOST;
    return lost && g_StaticsDevice->Release() == 0 && g_StaticsDirect3D->Release() == 0;
}

} // namespace

TEST(D3D8Statics, OutliveTheStaticDestructors) {
    expectStaticsOutliveExit({{"live devices", createStaticsDevice, minimiseAndRelease}});
}
