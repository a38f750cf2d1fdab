// The GL recorder against the Direct3D 8 stand-in's GL back end: a frame recorded as the back end drew
// it (a clear, a texture rewritten in the frame, quads from memory, a vertex buffer rewritten in the
// frame, blending), then the target cleared to another colour and the recording replayed: the replay
// draws the frame's pixels again, so that a benchmark's replayed reference is the same picture.

#include "tools/glrecord/GLRecorder.h"

#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class GLRecorderTest : public D3D8GLFixture {
protected:
    void SetUp() override {
        D3D8GLFixture::SetUp();
        picture = texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(TLVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                             kTLVertexFvf, D3DPOOL_DEFAULT, &buffer),
                  D3D_OK);
    }

    void TearDown() override {
        if (buffer) {
            buffer->Release();
        }
        D3D8GLFixture::TearDown();
    }

    // One frame; `shade` changes the texels, the buffer's quad and the blended quad's colour.
    void frame(BYTE shade) {
        clear(0xFF102030);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(picture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        static_cast<D3DCOLOR*>(locked.pBits)[0] = 0xFF000000u | shade;
        picture->UnlockRect(0);
        stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        device->SetTexture(0, picture);
        quad(0, 0, 4, 8, 0xFFFFFFFF);
        device->SetTexture(0, nullptr);
        stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        BYTE* bytes = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &bytes, D3DLOCK_DISCARD), D3D_OK);
        const D3DCOLOR colour = 0xFF000000u | (static_cast<D3DCOLOR>(shade) << 8);
        const TLVertex v[4] = {{3.5f, -0.5f, 0.5f, 1, colour, 0, 0, 0},
                               {7.5f, -0.5f, 0.5f, 1, colour, 0, 0, 0},
                               {3.5f, 3.5f, 0.5f, 1, colour, 0, 0, 0},
                               {7.5f, 3.5f, 0.5f, 1, colour, 0, 0, 0}};
        std::memcpy(bytes, v, sizeof(v));
        buffer->Unlock();
        device->SetStreamSource(0, buffer, sizeof(TLVertex));
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        quad(2, 2, 8, 6, 0x80000000u | shade);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

    IDirect3DTexture8* picture = nullptr;
    IDirect3DVertexBuffer8* buffer = nullptr;
};

} // namespace

TEST_F(GLRecorderTest, TheReplayDrawsTheRecordedFramesPixels) {
    frame(0x40); // readies the programs, so that the recorded frame creates no GL object
    (void)readBack();
    glRecordStart();
    frame(0xC0);
    const std::vector<D3DCOLOR> recorded = readBack();
    const std::unique_ptr<GLRecording> recording = glRecordStop();
    ASSERT_NE(recording, nullptr);
    ASSERT_FALSE(recording->spoiled()) << recording->spoiledBy();
    EXPECT_GT(recording->dataBytes(), 0u); // the texels, the vertices and the read-back kept

    clear(0xFFFF00FF);
    const std::vector<D3DCOLOR> cleared = readBack();
    ASSERT_NE(cleared, recorded);
    recording->replay();
    EXPECT_EQ(readBack(), recorded);
    // The recorded frame's own pixels, not the warm-up frame's: the rewritten texel and colours.
    EXPECT_TRUE(colorNear(recorded[0], 0xFF0000C0, 1));
    EXPECT_TRUE(colorNear(recorded[7 * kSize + 7], 0xFF102030, 1));
}

// Objects made while recording have names of their own that a replay cannot give again: the recording
// says which call spoiled it.
TEST_F(GLRecorderTest, ARecordingThatCreatesAnObjectIsSpoiled) {
    glRecordStart();
    IDirect3DTexture8* made = texture(4, 4, std::vector<D3DCOLOR>(16, 0xFF808080));
    ASSERT_NE(made, nullptr);
    const std::unique_ptr<GLRecording> recording = glRecordStop();
    ASSERT_NE(recording, nullptr);
    EXPECT_TRUE(recording->spoiled());
    EXPECT_EQ(recording->spoiledBy(), "glGenTextures");
    EXPECT_EQ(glRecordStop(), nullptr);
}
