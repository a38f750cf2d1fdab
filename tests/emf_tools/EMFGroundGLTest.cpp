// The depth-sorted faces and the two shadow passes drawn on the GL back end.

#include "emf_tools/EMFShadowPasses.h"
#include "tests/emf_tools/EMFRenderGLFixture.h"

namespace {

constexpr D3DCOLOR kBlueGlass = 0x800000FF;

// The back buffer keeps blended alpha too; the picture is its colour.
D3DCOLOR rgb(D3DCOLOR pixel) {
    return pixel | 0xFF000000;
}

// A quad over the whole segment at height y in a sorted batch of the texture.
void sortedQuad(EMFSegmentBuilder& builder, int16_t texture, float y) {
    builder.BeginBatch(EMFFaceKind::Sorted, texture);
    builder.Floor(0, 0, 50, 50, y);
}

EMFSegmentBuilder flatGround() {
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    builder.Floor(0, 0, 50, 50, 0.0f);
    return builder;
}

class GroundGL : public RenderGL {
protected:
    void TearDown() override {
        releaseShadowStateBlocks(device);
        for (IDirect3DVertexBuffer8* buffer : m_Buffers) {
            buffer->Release();
        }
        g_dwEMFLightValue = 0;
        RenderGL::TearDown();
    }

    // The faces of a flat ground around its middle as shadow receivers lit by the light value.
    IDirect3DVertexBuffer8* Receivers(D3DCOLOR light, int& faces) {
        IDirect3DVertexBuffer8* buffer = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(3072 * sizeof(EMFRaisedVertex), D3DUSAGE_WRITEONLY,
                                             EMF_RAISED_FVF, D3DPOOL_MANAGED, &buffer),
                  D3D_OK);
        m_Buffers.push_back(buffer);
        g_dwEMFLightValue = light;
        const EMFVec3 middle{25, 0, 25};
        faces = m_Map.CollectShadowFaces(middle, 30, middle, buffer, {0, -1, 0}, 1.0f, 1.0f, 64);
        return buffer;
    }

    std::vector<IDirect3DVertexBuffer8*> m_Buffers;
};

TEST_F(GroundGL, SortedFacesOfTwoTexturesCompositeBackToFront) {
    EMFSegmentBuilder builder(0, 1);
    sortedQuad(builder, kGlass, 1.0f);
    sortedQuad(builder, kGreen, 2.0f);
    OpenAll(1, 1, {builder}, {},
            [](EMFMapFiles& files) { files.textures[kGreen].second = emfEncodeTga(4, 4, kBlueGlass); });
    View(25.0f, 25.0f);
    clear(0xFF000000);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_Map.RenderSortFaces({25.0f, kHeight, 25.0f}), EMF_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The red glass at 1 first, then the blue glass at 2 over it: half blue over a quarter red.
    const D3DCOLOR backToFront = 0xFF400888;
    EXPECT_TRUE(colorNear(rgb(pixel(4, 4)), backToFront, 4));
    // Front to back, the depth test would have kept the blue glass alone.
    EXPECT_FALSE(colorNear(rgb(pixel(4, 4)), 0xFF000080, 16));
    // With the eye below, the blue glass draws first and the camera's depth test then hides the red one:
    // the order follows the eye.
    clear(0xFF000000);
    EXPECT_EQ(m_Map.RenderSortFaces({25.0f, -kHeight, 25.0f}), EMF_OK);
    EXPECT_TRUE(colorNear(rgb(pixel(4, 4)), 0xFF000080, 4));
}

TEST_F(GroundGL, TheShadowPassMultipliesTheGroundByOneMinusTheTexture) {
    OpenAll(1, 1, {flatGround()});
    View(25.0f, 25.0f);
    createShadowStateBlocks(device);
    IDirect3DTexture8* shadow = texture(4, 4, std::vector<D3DCOLOR>(16, 0xFF808080));
    int faces = 0;
    IDirect3DVertexBuffer8* receivers = Receivers(0xFFFFFFFF, faces);
    ASSERT_EQ(faces, 2);
    clear(0xFFC08040);
    EXPECT_EQ(renderShadowTexture(device, shadow, receivers, faces, -1), D3D_OK);
    // Each channel times 1 - 0x80 / 255.
    EXPECT_TRUE(colorNear(rgb(pixel(4, 4)), 0xFF604020, 3));
    // At night the receivers are black: the ground stays as it is.
    receivers = Receivers(0xFF000000, faces);
    clear(0xFFC08040);
    renderShadowTexture(device, shadow, receivers, faces, -1);
    EXPECT_TRUE(colorNear(rgb(pixel(4, 4)), 0xFFC08040, 3));
}

TEST_F(GroundGL, TheBlobPassFadesWithTheFactorsAlpha) {
    OpenAll(1, 1, {flatGround()});
    View(25.0f, 25.0f);
    createShadowStateBlocks(device);
    IDirect3DTexture8* blob = texture(4, 4, std::vector<D3DCOLOR>(16, 0xFFFFFFFF));
    IDirect3DVertexBuffer8* decal = m_Map.BuildDecal({25, 0, 25}, 30, 1.0f, 1.0f, 0xFFFFFFFF);
    ASSERT_NE(decal, nullptr);
    m_Buffers.push_back(decal);
    const struct {
        D3DCOLOR factor;
        D3DCOLOR expected;
    } cases[] = {{0xFF000000, 0xFFFFFFFF}, {0x80000000, 0xFF808080}, {0x00000000, 0xFF000000}};
    for (const auto& c : cases) {
        clear(0xFF000000);
        EXPECT_EQ(renderBlobTexture(device, blob, decal, 2, 1.0f, c.factor), D3D_OK);
        EXPECT_TRUE(colorNear(rgb(pixel(4, 4)), c.expected, 3)) << std::hex << c.factor;
    }
}

} // namespace
