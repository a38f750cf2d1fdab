/*
 * Checks the draw calls a skeleton makes for its bones and the texture it creates for its joint
 * points, read from a backend's call log instead of from pixels. The first test sorts the logged
 * draws into lines and points and then looks at the render states left on the device. The second
 * sets the static picture path and counts the textures that a fresh skeleton creates from it.
 */
#include "ModelFixtures.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"
#include "tests/support/ExitTimeStatics.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using BoneDrawing = D3D8DeviceFixture;

// Float render states travel as DWORDs holding the float's bit pattern, so 0.05f has to be
// compared by its bits; a cast to DWORD would give 0.
DWORD bitsOf(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST_F(BoneDrawing, LinesToParentsAndPointsOnJointsWithBlendStatesRestored) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsTree()));
    skeleton.drawBones(); // no device yet: nothing
    skeleton.setDevice(device);
    // Neither value is one that the line or point draws use, so finding both again at the end
    // proves a restore.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    backend->clearLog();
    skeleton.drawBones();
    device->EndScene();

    const auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
    int lines = 0;
    int points = 0;
    for (const D3D8NullCall* draw : draws) {
        EXPECT_TRUE(draw->fromUserMemory);
        EXPECT_EQ(draw->fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE);
        const DWORD* rs = draw->state.renderStates;
        if (draw->type == D3DPT_LINELIST) {
            ++lines;
            EXPECT_EQ(rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
            EXPECT_EQ(rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ZERO));
        } else {
            ++points;
            EXPECT_EQ(draw->type, D3DPT_POINTLIST);
            EXPECT_EQ(rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
            EXPECT_EQ(rs[D3DRS_POINTSIZE], bitsOf(0.05f));
            EXPECT_EQ(rs[D3DRS_POINTSPRITEENABLE], static_cast<DWORD>(TRUE));
        }
    }
    // Each joint and each link is a draw call of its own, so nine bones give 9 + 8 = 17 draws.
    EXPECT_EQ(points, 9);
    EXPECT_EQ(lines, 8); // every bone but the root
    DWORD source = 0;
    DWORD destination = 0;
    device->GetRenderState(D3DRS_SRCBLEND, &source);
    device->GetRenderState(D3DRS_DESTBLEND, &destination);
    EXPECT_EQ(source, static_cast<DWORD>(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(destination, static_cast<DWORD>(D3DBLEND_SRCCOLOR));
}

// The joint points' picture outlives exit's static destructors: the client's exit guard runs its
// shut-down after them, and a frame that loads a creature's skeleton reads it while another thread's
// exit() runs them.
TEST_F(BoneDrawing, TheJointPictureOutlivesTheStaticDestructors) {
    // A 2 x 2 white TGA (image type 2, 32 bits), under a path too long to be kept inside its string.
    const std::string picture =
        (std::filesystem::temp_directory_path() / ("vr-joint-points-" + std::to_string(getpid()) + ".tga"))
            .string();
    // The 18 header bytes hold little-endian width at 12 and height at 14, so their high bytes
    // stay 0; the pixels take 2 * 2 * 4 = 16 bytes.
    std::vector<char> tga(18, 0);
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 32;
    tga.insert(tga.end(), 16, static_cast<char>(0xFF));
    std::ofstream(picture, std::ios::binary).write(tga.data(), static_cast<std::streamsize>(tga.size()));
    expectStaticsOutliveExit({{"joint picture", [&] { Skeleton::setBonePointTexturePath(picture.c_str()); },
                               [this] {
                                   backend->clearLog();
                                   Skeleton skeleton;
                                   skeleton.setDevice(device);
                                   return backend->callsOf(D3D8NullCall::Kind::CreateTexture).size() == 1;
                               }}},
                             [&] { std::filesystem::remove(picture); });
    // Removing a file that is already gone only returns false, so this may follow the callback's
    // own removal.
    std::filesystem::remove(picture);
}

} // namespace
