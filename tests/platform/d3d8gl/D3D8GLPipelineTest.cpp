// Fog, lighting and material sources, texture transforms, addressing with negative coordinates,
// render-to-texture then sampling, vertex and index buffers and multisampling on the GL back end.

#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <cmath>

namespace {

D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Left-handed perspective with a 90 degree field of view, near 1 and far 100.
D3DMATRIX perspective() {
    // View depth goes to w through _34, so depth after the division is 0 at the near plane and 1
    // at the far one: at z = 100, 100 * 100/99 - 100/99 = 100, divided by w = 100.
    D3DMATRIX m{};
    const float zn = 1.0f;
    const float zf = 100.0f;
    m._11 = 1.0f;
    m._22 = 1.0f;
    m._33 = zf / (zf - zn);
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

// SetRenderState takes a DWORD, and the float states expect the float's bit pattern in it, not a
// converted number. Copying the bytes avoids reading a float through a DWORD pointer.
DWORD bitsOf(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Gives the expected fogged colour: f = 1 leaves the colour, f = 0 leaves the fog, and alpha stays
// the colour's own. With kFog, kColor and f = 0.75, red is 191, green 96 and blue 255 - 191.25,
// rounded to 64, so 0xFFBF6040.
D3DCOLOR mixColor(D3DCOLOR fog, D3DCOLOR color, float f) {
    auto channel = [&](int shift) {
        const float c = static_cast<float>((color >> shift) & 0xFF);
        const float g = static_cast<float>((fog >> shift) & 0xFF);
        return static_cast<DWORD>(std::lround(g + (c - g) * f));
    };
    return (color & 0xFF000000) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// With identity matrices and no texture, a vertex position is already a clip-space position and
// the diffuse colour goes straight to the pixel. Each test then changes just the states it is
// about.
class D3D8GLPipelineTest : public D3D8GLFixture {
protected:
    // The base SetUp must run first, since it makes the device used below.
    void SetUp() override {
        D3D8GLFixture::SetUp();
        device->SetTexture(0, nullptr);
        stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        const D3DMATRIX id = identity();
        device->SetTransform(D3DTS_WORLD, &id);
        device->SetTransform(D3DTS_VIEW, &id);
        device->SetTransform(D3DTS_PROJECTION, &id);
    }

    // A quad facing the viewer over the whole viewport at view depth z (x and y scaled by z so that
    // a perspective projection still covers the viewport).
    void worldQuad(float z, D3DCOLOR diffuse, float scale = 1.0f) {
        // Under the perspective matrix w equals z, so a quad at z = 5 needs scale 5 for its
        // corners to land on -1 and 1 after the division.
        const float s = scale;
        // The normals point along -z, towards the viewer, so a light travelling along +z strikes
        // the quad head on.
        const LitVertex v[4] = {{-s, s, z, 0, 0, -1, diffuse},
                                {s, s, z, 0, 0, -1, diffuse},
                                {-s, -s, z, 0, 0, -1, diffuse},
                                {s, -s, z, 0, 0, -1, diffuse}};
        device->SetVertexShader(kLitVertexFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), D3D_OK);
    }
};

// The fog is pure blue and the colour has no blue, so blue rises with the fog while red and green
// fall.
constexpr D3DCOLOR kFog = 0xFF0000FF;
constexpr D3DCOLOR kColor = 0xFFFF8000;

// Goes through the sources of the fog factor in turn: specular alpha, table fog on depth, vertex
// fog, and table fog under a perspective projection. The states carry over from one part to the
// next, so the order matters.
TEST_F(D3D8GLPipelineTest, FogModes) {
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, kFog);
    device->SetRenderState(D3DRS_FOGSTART, bitsOf(0.0f));
    device->SetRenderState(D3DRS_FOGEND, bitsOf(1.0f));
    device->SetRenderState(D3DRS_FOGDENSITY, bitsOf(2.0f));

    // Pretransformed vertices without table fog: the factor is the specular alpha.
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    clear(0);
    // Specular alpha 0x40 is a factor of 64/255, about a quarter colour and three quarters fog.
    fullQuad(kColor, 0.5f, 0x40000000);
    EXPECT_TRUE(colorNear(pixel(2, 2), mixColor(kFog, kColor, 64.0f / 255.0f), 2)) << "specular alpha";

    // Table fog on pretransformed vertices measures the depth without a perspective projection.
    struct Row {
        DWORD mode;
        float z;
        float factor;
    } rows[] = {
        {D3DFOG_LINEAR, 0.25f, 0.75f},
        {D3DFOG_EXP, 0.5f, std::exp(-1.0f)},
        {D3DFOG_EXP2, 0.5f, std::exp(-1.0f)},
    };
    // Linear gives (1 - 0.25) / (1 - 0) = 0.75. With density 2 and depth 0.5 the product is 1, so
    // EXP and EXP2 both give e^-1, about 0.37.
    for (const Row& row : rows) {
        device->SetRenderState(D3DRS_FOGTABLEMODE, row.mode);
        clear(0);
        // Specular alpha is 255 here, which as a factor would mean no fog; a fogged pixel shows
        // that the table mode was used instead.
        fullQuad(kColor, row.z, 0xFF000000);
        EXPECT_TRUE(colorNear(pixel(2, 2), mixColor(kFog, kColor, row.factor), 2))
            << "table mode " << row.mode;
    }

    // Vertex fog on transformed vertices measures view-space depth.
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    clear(0);
    // View depth is 0.5 under the identity view matrix, so the factor is (1 - 0.5) / 1 = 0.5.
    worldQuad(0.5f, kColor);
    EXPECT_TRUE(colorNear(pixel(4, 4), mixColor(kFog, kColor, 0.5f), 2)) << "vertex linear";

    // Table fog under a perspective projection measures the eye distance.
    const D3DMATRIX projection = perspective();
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGEND, bitsOf(20.0f));
    clear(0);
    // Eye distance 5 gives (20 - 5) / 20 = 0.75. The projected depth of about 0.81 would give
    // about 0.96, well outside the tolerance.
    worldQuad(5.0f, kColor, 5.0f);
    EXPECT_TRUE(colorNear(pixel(4, 4), mixColor(kFog, kColor, 0.75f), 2)) << "table linear in w";
}

// One light shines straight onto the quad, so the diffuse term is light times material or vertex
// colour. A global ambient of 0x20 is added in all three parts.
TEST_F(D3D8GLPipelineTest, DirectionalLightAmbientAndMaterialSources) {
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.25f, 0.125f, 1.0f};
    // The direction is the way the light travels: along +z, against the quad's normals, so the
    // cosine is 1.
    light.Direction = {0.0f, 0.0f, 1.0f};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);

    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    clear(0);
    worldQuad(0.5f, 0xFF808080);
    // Red is 0.5 * 255 + 32, about 160 (0xA0); green 64 + 32 = 96 (0x60); blue 32 + 32 = 64
    // (0x40). The grey vertex colour must not count, as the source is the material.
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFFA06040, 2)) << "material";

    // The vertex colour replaces the material's diffuse colour.
    device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    clear(0);
    worldQuad(0.5f, 0xFF808080);
    // Vertex grey 0x80 halves the light's share: 64 + 32 = 96 (0x60), 32 + 32 = 64 (0x40) and 16 +
    // 32 = 48 (0x30). Ambient still comes from the material and stays at 32.
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF604030, 2)) << "colour 1";

    // A light facing away leaves ambient only.
    light.Direction = {0.0f, 0.0f, -1.0f};
    device->SetLight(0, &light);
    clear(0);
    worldQuad(0.5f, 0xFF808080);
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF202020, 2)) << "back-lit";
}

// Ambient is zero here, so the pixel shows the attenuated light alone.
TEST_F(D3D8GLPipelineTest, PointLightAttenuates) {
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Position = {0.0f, 0.0f, -1.5f};
    light.Range = 100.0f;
    // The constant and quadratic terms stay zero, so the attenuation is 1 / sqrt(6) at the
    // corners; times the cosine 2 / sqrt(6) that makes 1/3, or 85 (0x55).
    light.Attenuation1 = 1.0f; // 1 / distance
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    clear(0);
    // Lit per vertex: each corner is sqrt(6) from the light at an angle of cosine 2 / sqrt(6), so
    // the whole quad gets 1/3.
    worldQuad(0.5f, 0xFFFFFFFF);
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF555555, 2));
    // Each corner is about 2.45 from the light, beyond a range of 1, so no vertex is lit and black
    // remains.
    light.Range = 1.0f;
    device->SetLight(0, &light);
    clear(0);
    worldQuad(0.5f, 0xFFFFFFFF);
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF000000, 1)) << "out of range";
}

TEST_F(D3D8GLPipelineTest, TextureTransformTranslatesTwoCoordinatesByTheThirdRow) {
    device->SetTexture(0, texture(2, 1, {0xFFFF0000, 0xFF00FF00}));
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    D3DMATRIX shift = identity();
    // Two-component coordinates enter the matrix as (u, v, 1), so the third row holds the
    // translation: u grows by 0.5.
    shift._31 = 0.5f;
    device->SetTransform(D3DTS_TEXTURE0, &shift);
    clear(0);
    // u runs from 0 to 0.5, the red texel's half. The matrix is already set but must have no
    // effect until the transform flags switch it on.
    quad(0, 0, kSize, kSize, 0xFFFFFFFF, 0.5f, 0xFF000000, 0.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(pixel(1, 1), 0xFFFF0000u) << "no transform";
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    clear(0);
    quad(0, 0, kSize, kSize, 0xFFFFFFFF, 0.5f, 0xFF000000, 0.0f, 0.0f, 0.5f, 1.0f);
    // Shifted, u runs from 0.5 to 1, the green half.
    EXPECT_EQ(pixel(1, 1), 0xFF00FF00u) << "translated";
}

TEST_F(D3D8GLPipelineTest, AddressingWithNegativeCoordinates) {
    device->SetTexture(0, texture(2, 1, {0xFFFF0000, 0xFF00FF00}));
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    struct Row {
        DWORD mode;
        float u;
        D3DCOLOR expected;
    } rows[] = {
        {D3DTADDRESS_WRAP, -0.25f, 0xFF00FF00},   {D3DTADDRESS_WRAP, -0.75f, 0xFFFF0000},
        {D3DTADDRESS_CLAMP, -0.25f, 0xFFFF0000},  {D3DTADDRESS_CLAMP, 1.75f, 0xFF00FF00},
        {D3DTADDRESS_MIRROR, -0.25f, 0xFFFF0000}, {D3DTADDRESS_MIRROR, 1.25f, 0xFF00FF00},
    };
    for (const Row& row : rows) {
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, row.mode);
        clear(0);
        // Both sides get the same u, so the quad has one colour and the choice of pixel does not
        // matter.
        quad(0, 0, kSize, kSize, 0xFFFFFFFF, 0.5f, 0xFF000000, row.u, 0.0f, row.u, 1.0f);
        EXPECT_EQ(pixel(3, 3), row.expected) << "mode " << row.mode << " u " << row.u;
    }
}

// Draws a two-coloured picture into a texture with its own depth surface, then shows that texture
// on the back buffer. It proves that the depth test works off screen and that the picture is not
// upside down when sampled.
TEST_F(D3D8GLPipelineTest, RenderToTextureThenSample) {
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(renderTarget(D3DFMT_A8R8G8B8, &target), D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    IDirect3DSurface8* depth = nullptr;
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* backDepth = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    // These references are needed to bring the original surfaces back later, and must be released
    // at the end.
    device->GetRenderTarget(&back);
    device->GetDepthStencilSurface(&backDepth);

    ASSERT_EQ(device->SetRenderTarget(surface, depth), D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // The clear sets the new depth surface to 1.0, so the first quad passes LESS everywhere it
    // lies.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
    quad(0, 0, 4, 2, 0xFFFF0000, 0.5f);  // top half red
    // In the top half 0.75 fails against the stored 0.5 and red stays; in the bottom half it
    // passes against 1.0.
    quad(0, 0, 4, 4, 0xFF00FF00, 0.75f); // behind the red half in the target's own depth

    // The back buffer returns before the texture is bound for sampling: a texture must not be read
    // while it is drawn to.
    ASSERT_EQ(device->SetRenderTarget(back, backDepth), D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetTexture(0, target);
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    clear(0);
    fullQuad(0xFFFFFFFF);
    const std::vector<D3DCOLOR> pixels = readBack();
    // Row 1 lies in the top half and row 6 in the bottom half; a vertical flip between drawing and
    // sampling would swap the two colours.
    EXPECT_EQ(pixels[1 * kSize + 4], 0xFFFF0000u);
    EXPECT_EQ(pixels[6 * kSize + 4], 0xFF00FF00u);
    device->SetTexture(0, nullptr);
    surface->Release();
    depth->Release();
    back->Release();
    backDepth->Release();
}

// The buffer holds four red vertices and then four green ones, and the indices run from 0 to 3.
// Green at opposite corners shows that the base vertex was added to each index.
TEST_F(D3D8GLPipelineTest, IndexedDrawFromBuffersWithBaseVertex) {
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(TLVertex), D3DUSAGE_WRITEONLY, kTLVertexFvf,
                                         D3DPOOL_MANAGED, &vertices),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(6 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                        &indices),
              D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
    TLVertex* v = reinterpret_cast<TLVertex*>(data);
    // Edges half a pixel outside the first and last centres cover the whole target, as pixel
    // centres sit on integers.
    const float e = static_cast<float>(kSize) - 0.5f;
    for (int i = 0; i < 4; ++i) {
        v[i] = {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0, 0}; // never drawn
    }
    v[4] = {-0.5f, -0.5f, 0.5f, 1, 0xFF00FF00, 0, 0, 0};
    v[5] = {e, -0.5f, 0.5f, 1, 0xFF00FF00, 0, 0, 0};
    v[6] = {-0.5f, e, 0.5f, 1, 0xFF00FF00, 0, 0, 0};
    v[7] = {e, e, 0.5f, 1, 0xFF00FF00, 0, 0, 0};
    vertices->Unlock();
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    const WORD list[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, list, sizeof list);
    indices->Unlock();
    device->SetStreamSource(0, vertices, sizeof(TLVertex));
    // Base vertex 4: index 0 reads v[4] and index 3 reads v[7].
    device->SetIndices(indices, 4);
    clear(0);
    // The index range, from 0 with 4 vertices, is given before the base vertex is added.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(7, 7), 0xFF00FF00u);
    // Unbinding comes before the releases so that the device keeps no reference to the buffers.
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    vertices->Release();
    indices->Release();
}

TEST_F(D3D8GLPipelineTest, IndexedDrawFromMemory) {
    const float e = static_cast<float>(kSize) - 0.5f;
    const TLVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFF00FFFF, 0, 0, 0},
                           {e, -0.5f, 0.5f, 1, 0xFF00FFFF, 0, 0, 0},
                           {-0.5f, e, 0.5f, 1, 0xFF00FFFF, 0, 0, 0},
                           {e, e, 0.5f, 1, 0xFF00FFFF, 0, 0, 0}};
    const WORD list[6] = {0, 1, 2, 2, 1, 3};
    clear(0);
    // Indices and vertices come straight from the caller's memory, so no buffer is bound and no
    // base vertex applies.
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, list, D3DFMT_INDEX16, v,
                                             sizeof(TLVertex)),
              D3D_OK);
    EXPECT_EQ(pixel(6, 1), 0xFF00FFFFu);
}

// Preparing is called between two draws of one scene, where any change to pixels or to the applied
// states would show in the read-back.
TEST_F(D3D8GLFixture, PreparingThePresentDrawsNothingAndLaterDrawsAndPresentsAsBefore) {
    EXPECT_TRUE(device->buildsProgramsAtFirstDraw());
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    clear(0xFF102030);
    quad(0, 0, 4, kSize, 0xFF00FF00);
    device->preparePresent();
    // The copy of no area changed no pixel, and the next draw finds its states applied again.
    quad(4, 0, kSize, kSize, 0xFF0000FF);
    EXPECT_EQ(pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(pixel(6, 6), 0xFF0000FFu);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A lost device prepares nothing.
    device->emulateDeviceLoss();
    device->preparePresent();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // The scene ended before Present is opened again, which a lost device still accepts.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
}

TEST_F(D3D8GLFixture, MultisampledBackBufferResolvesOnRead) {
    // The sample count is fixed when the device is made, so the device from SetUp is closed and
    // another opened.
    close();
    open(D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(gl->backBufferSamples(), 4);
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    clear(0xFF000000);
    // A diagonal edge through pixel centres: its pixels come out partly covered.
    const TLVertex triangle[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                  {7.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                  {-0.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(TLVertex));
    const std::vector<D3DCOLOR> pixels = readBack();
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[7 * kSize + 7], 0xFF000000u);
    // The slanted edge runs where x + y = 7, through the centre of pixel (4, 3). Some of its
    // samples are white and some black, so the resolved value lies strictly between them.
    const DWORD edge = pixels[3 * kSize + 4] & 0xFF;
    EXPECT_GT(edge, 0u);
    EXPECT_LT(edge, 255u);
}

} // namespace

namespace {

TEST_F(D3D8GLPipelineTest, CompressedAndUntouchedTexturesSample) {
    IDirect3DTexture8* dxt = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt), D3D_OK);
    textures.push_back(dxt);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(dxt->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // One block: colour 0 pure red in 5:6:5, colour 1 black, every texel index 0.
    const BYTE block[8] = {0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(locked.pBits, block, sizeof block);
    dxt->UnlockRect(0);
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetTexture(0, dxt);
    clear(0);
    fullQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(2, 5), 0xFFFF0000u);

    // A texture nobody wrote samples as zero.
    IDirect3DTexture8* untouched = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &untouched), D3D_OK);
    textures.push_back(untouched);
    device->SetTexture(0, untouched);
    // The white clear makes the zero meaningful: it can only come from the quad's texture, alpha
    // included.
    clear(0xFFFFFFFF);
    fullQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(2, 5), 0x00000000u);
    device->SetTexture(0, nullptr);
}

} // namespace
