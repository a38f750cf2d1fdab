// Clears, read-back, pixel centres, blending, alpha test, depth, culling, fill modes, points and
// lines, and the state-cache switch on the GL back end.

#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

namespace {

// The rectangle is left, top, right, bottom with the last two exclusive, so it covers columns 2
// and 3 of rows 1 and 2. The checks take two opposite corners inside, then the first pixel beyond
// the right and bottom edges.
TEST_F(D3D8GLFixture, ClearFillsOnlyTheGivenRectangle) {
    clear(0xFF102030);
    const D3DRECT rect{2, 1, 4, 3};
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0), D3D_OK);
    const std::vector<D3DCOLOR> pixels = readBack();
    EXPECT_EQ(pixels[1 * kSize + 2], 0x80FF0000u);
    EXPECT_EQ(pixels[2 * kSize + 3], 0x80FF0000u);
    EXPECT_EQ(pixels[1 * kSize + 4], 0xFF102030u);
    EXPECT_EQ(pixels[3 * kSize + 2], 0xFF102030u);
    EXPECT_EQ(pixels[0], 0xFF102030u);
}

// With linear filtering the picture survives unchanged only if each pixel samples exactly at its
// texel's centre; an offset of half a pixel would blend neighbours.
TEST_F(D3D8GLFixture, OneToOneTexturedQuadAtMinusHalfIsExact) {
    std::vector<D3DCOLOR> texels(kSize * kSize);
    for (UINT i = 0; i < texels.size(); ++i) {
        // Neighbouring texels differ in red, green and blue, so a shift or a flip cannot go
        // unnoticed.
        texels[i] = D3DCOLOR_ARGB(255, i * 4, 255 - i * 3, (i * 37) & 0xFF);
    }
    device->SetTexture(0, texture(kSize, kSize, texels));
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    clear(0);
    fullQuad(0xFFFFFFFF);
    EXPECT_EQ(readBack(), texels);
}

TEST_F(D3D8GLFixture, PixelCentresSitOnIntegers) {
    clear(0xFF000000);
    // Covers the centres of pixels 2 and 3 only: x from 1.5 to 3.5.
    const TLVertex v[4] = {{1.5f, 1.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                           {3.5f, 1.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                           {1.5f, 2.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                           {3.5f, 2.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TLVertex));
    const std::vector<D3DCOLOR> pixels = readBack();
    // One row of checks walks across both vertical edges, and the last two look above and below: y
    // from 1.5 to 2.5 covers row 2 alone.
    EXPECT_EQ(pixels[2 * kSize + 1], 0xFF000000u);
    EXPECT_EQ(pixels[2 * kSize + 2], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[2 * kSize + 3], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[2 * kSize + 4], 0xFF000000u);
    EXPECT_EQ(pixels[1 * kSize + 2], 0xFF000000u);
    EXPECT_EQ(pixels[3 * kSize + 2], 0xFF000000u);
}

// One blend setting and the colour it must leave when kSource is drawn over kDest.
struct BlendRow {
    const char* name;
    DWORD source;
    DWORD dest;
    DWORD op;
    D3DCOLOR expected;
};

// Destination 0x80 40 80 C0 (a 0.502), source 0x40 FF 80 00 (a 0.251), 8-bit rounding.
constexpr D3DCOLOR kDest = 0x804080C0;
// Red exceeds the destination's, green equals it and blue is zero, so that swapped factors,
// clamping and minimum against maximum each give different results.
constexpr D3DCOLOR kSource = 0x40FF8000;

// SrcAlphaInvSrcAlpha, red: 255 * 0.251 + 64 * 0.749 = 112 (0x70). The two BOTH modes set both
// factors, so the ZERO given as destination factor is ignored. SrcAlphaSat uses min(0.251, 1 -
// 0.502) for colour but 1 for alpha, hence alpha 0xC0. RevSubtract is destination minus source,
// Subtract the reverse, and both stop at zero.
const BlendRow kBlendRows[] = {
    {"OneZero", D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, kSource},
    {"ZeroOne", D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLENDOP_ADD, kDest},
    {"OneOne", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xC0FFFFC0},
    {"SrcAlphaInvSrcAlpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x70708090},
    {"BothSrcAlpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x70708090},
    {"BothInvSrcAlpha", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x50CF8030},
    {"DestColorZero", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x20404000},
    {"ZeroSrcColor", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 0x20404000},
    {"InvDestColorZero", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x20BF4000},
    {"ZeroInvSrcColor", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 0x600040C0},
    {"DestAlphaInvDestAlpha", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD, 0x60A08060},
    {"SrcAlphaSatOne", D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xC080A0C0},
    {"RevSubtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x400000C0},
    {"Subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0x00BF0000},
    {"Min", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN, 0x40408000},
    {"Max", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0x80FF80C0},
};

class D3D8GLBlendTest : public D3D8GLFixture, public ::testing::WithParamInterface<BlendRow> {};

// The destination comes from a clear and the source from one quad, so a single blend step decides
// the pixel. The tolerance of 2 allows for rounding in the factors and in the result.
TEST_P(D3D8GLBlendTest, PairBlendsAsDirect3D) {
    const BlendRow& row = GetParam();
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, row.source);
    device->SetRenderState(D3DRS_DESTBLEND, row.dest);
    device->SetRenderState(D3DRS_BLENDOP, row.op);
    clear(kDest);
    fullQuad(kSource);
    EXPECT_TRUE(colorNear(pixel(5, 2), row.expected, 2)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Pairs, D3D8GLBlendTest, ::testing::ValuesIn(kBlendRows),
                         [](const ::testing::TestParamInfo<BlendRow>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the names in the table must keep to them and stay unique.
                             return std::string(info.param.name);
                         });

// The drawn alpha is 0x80, and references 0x7F and 0x81 check that one step either way decides.
// The reference 0x100 must count as above every alpha: cut to eight bits it would be 0, and
// GREATER would draw.
TEST_F(D3D8GLFixture, AlphaTestComparesAtEightBits) {
    struct Row {
        DWORD func;
        DWORD ref;
        bool drawn;
    } rows[] = {
        {D3DCMP_NEVER, 0x80, false},       {D3DCMP_LESS, 0x80, false},     {D3DCMP_EQUAL, 0x80, true},
        {D3DCMP_LESSEQUAL, 0x80, true},    {D3DCMP_GREATER, 0x80, false},  {D3DCMP_NOTEQUAL, 0x80, false},
        {D3DCMP_GREATEREQUAL, 0x80, true}, {D3DCMP_ALWAYS, 0x80, true},    {D3DCMP_GREATER, 0x7F, true},
        {D3DCMP_LESS, 0x81, true},         {D3DCMP_GREATER, 0x100, false},
    };
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    for (const Row& row : rows) {
        device->SetRenderState(D3DRS_ALPHAFUNC, row.func);
        device->SetRenderState(D3DRS_ALPHAREF, row.ref);
        clear(0xFF000000);
        fullQuad(0x80FFFFFF);
        // Blending is not switched on, so a pixel that passes takes the source colour whole, alpha
        // included; one that fails keeps the clear colour.
        EXPECT_EQ(pixel(1, 1), row.drawn ? 0x80FFFFFFu : 0xFF000000u) << row.func << " ref " << row.ref;
    }
}

// Three strips lie in front of, at and behind the cleared depth of 0.5, so one picture shows all
// three answers of a depth function.
TEST_F(D3D8GLFixture, DepthFunctionsCompareWithTheClearedDepth) {
    struct Row {
        DWORD func;
        bool nearDrawn; // z 0.25
        bool equalDrawn;
        bool farDrawn; // z 0.75
    } rows[] = {
        {D3DCMP_NEVER, false, false, false},      {D3DCMP_LESS, true, false, false},
        {D3DCMP_EQUAL, false, true, false},       {D3DCMP_LESSEQUAL, true, true, false},
        {D3DCMP_GREATER, false, false, true},     {D3DCMP_NOTEQUAL, true, false, true},
        {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
    };
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Without depth writes the surface stays at 0.5 for every strip.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (const Row& row : rows) {
        device->SetRenderState(D3DRS_ZFUNC, row.func);
        clear(0xFF000000, 0.5f);
        quad(0, 0, 2, kSize, 0xFFFF0000, 0.25f);
        quad(2, 0, 4, kSize, 0xFFFF0000, 0.5f);
        quad(4, 0, 6, kSize, 0xFFFF0000, 0.75f);
        const std::vector<D3DCOLOR> pixels = readBack();
        // Columns 1, 3 and 5 of row 1 each lie inside one strip.
        EXPECT_EQ(pixels[kSize + 1] == 0xFFFF0000u, row.nearDrawn) << row.func;
        EXPECT_EQ(pixels[kSize + 3] == 0xFFFF0000u, row.equalDrawn) << row.func;
        EXPECT_EQ(pixels[kSize + 5] == 0xFFFF0000u, row.farDrawn) << row.func;
    }
}

// Both smaller quads have the same depth as the full one, and LESS rejects equal depths. The
// unbiased left quad must vanish and leave blue, while a bias of 2 must bring the right one in
// front.
TEST_F(D3D8GLFixture, ZBiasPullsCoplanarGeometryForward) {
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    clear(0xFF000000);
    fullQuad(0xFF0000FF, 0.5f);
    quad(0, 0, 4, kSize, 0xFF00FF00, 0.5f);
    device->SetRenderState(D3DRS_ZBIAS, 2);
    quad(4, 0, kSize, kSize, 0xFFFF0000, 0.5f);
    EXPECT_EQ(pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(pixel(6, 1), 0xFFFF0000u);
}

// The second quad lies behind the first. It shows because the first left no depth: had 0.25 been
// stored, 0.5 would fail LESS and blue would remain.
TEST_F(D3D8GLFixture, DepthWriteCanBeSwitchedOff) {
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    clear(0xFF000000);
    fullQuad(0xFF0000FF, 0.25f);
    fullQuad(0xFF00FF00, 0.5f);
    EXPECT_EQ(pixel(3, 3), 0xFF00FF00u);
}

// One way to clear a part of a depth surface: the format, the route to the part, and what the
// partial clear includes.
struct DepthRectangleRow {
    const char* name;
    D3DFORMAT format;
    bool smallTarget; // a 4 x 4 target over the depth surface, else the back buffer with a 4 x 4 rectangle
    DWORD flags;
};

// Whatever way a clear reaches part of a depth surface (a smaller target over it, or a rectangle),
// only that part takes the new depth and stencil: the rest keeps what it had.
TEST_F(D3D8GLFixture, DepthClearsReachOnlyTheirPartOfTheDepthSurface) {
    const DWORD all = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    const DepthRectangleRow rows[] = {
        {"D16 under a smaller target", D3DFMT_D16, true, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER},
        {"D32 under a smaller target", D3DFMT_D32, true, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER},
        {"D24S8 under a smaller target, depth only", D3DFMT_D24S8, true, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER},
        {"D24S8 under a smaller target, with stencil", D3DFMT_D24S8, true, all},
        {"D24X8 rectangle, depth only", D3DFMT_D24X8, false, D3DCLEAR_ZBUFFER},
        {"D24S8 rectangle, with stencil", D3DFMT_D24S8, false, all},
    };
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* backDepth = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&back), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&backDepth), D3D_OK);
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(renderTarget(D3DFMT_X8R8G8B8, &target), D3D_OK);
    IDirect3DSurface8* small = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &small), D3D_OK);
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    // The test quads must not write depth, or the first would change what later checks compare
    // with.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // The partial clear writes stencil 5 and the full clear 0, so an EQUAL test against 5 passes
    // only where the partial clear reached.
    device->SetRenderState(D3DRS_STENCILREF, 5);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    for (const DepthRectangleRow& row : rows) {
        SCOPED_TRACE(row.name);
        IDirect3DSurface8* depth = nullptr;
        ASSERT_EQ(device->CreateDepthStencilSurface(kSize, kSize, row.format, D3DMULTISAMPLE_NONE, &depth),
                  D3D_OK);
        // Each row gets a new depth surface, so nothing of the last row's clears is left in it.
        ASSERT_EQ(device->SetRenderTarget(back, depth), D3D_OK);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        // Of the formats here only D24S8 has stencil bits, and Direct3D refuses a stencil clear on
        // a surface without them.
        const DWORD stencil = row.format == D3DFMT_D24S8 ? D3DCLEAR_STENCIL : 0;
        // The whole surface starts at depth 0.25 and, where present, stencil 0: the old values
        // that must survive outside the part.
        ASSERT_EQ(
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | stencil, 0xFF000000, 0.25f, 0),
            D3D_OK);
        const D3DRECT rect{0, 0, 4, 4};
        if (row.smallTarget) {
            // A clear without rectangles covers the bound target, here 4 x 4, although the depth
            // surface under it is larger. The back buffer then returns over the same depth surface
            // so that the rest of it can be examined.
            ASSERT_EQ(device->SetRenderTarget(small, depth), D3D_OK);
            ASSERT_EQ(device->Clear(0, nullptr, row.flags, 0xFF00FF00, 1.0f, 5), D3D_OK);
            ASSERT_EQ(device->SetRenderTarget(back, depth), D3D_OK);
        } else {
            ASSERT_EQ(device->Clear(1, &rect, row.flags, 0xFF00FF00, 1.0f, 5), D3D_OK);
        }
        // Nearer than the new depth, farther than the old one.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        // 0.5 passes LESS against the new depth of 1.0 and fails against the old 0.25, so red
        // marks exactly the cleared part.
        fullQuad(0xFFFF0000, 0.5f);
        std::vector<D3DCOLOR> pixels = readBack();
        // Two pixels inside the part, then one to its right, one below it and the one just past
        // its corner.
        EXPECT_EQ(pixels[1 * kSize + 1], 0xFFFF0000u);
        EXPECT_EQ(pixels[3 * kSize + 3], 0xFFFF0000u);
        EXPECT_EQ(pixels[1 * kSize + 5], 0xFF000000u);
        EXPECT_EQ(pixels[5 * kSize + 1], 0xFF000000u);
        EXPECT_EQ(pixels[4 * kSize + 4], 0xFF000000u);
        if (row.flags & D3DCLEAR_STENCIL) {
            // With the depth function out of the way, the stencil alone decides where blue
            // appears.
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
            device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
            fullQuad(0xFF0000FF, 0.5f);
            pixels = readBack();
            EXPECT_EQ(pixels[2 * kSize + 2], 0xFF0000FFu);
            EXPECT_EQ(pixels[2 * kSize + 5], 0xFF000000u);
            EXPECT_EQ(pixels[6 * kSize + 6], 0xFF000000u);
        }
        // The surface is still bound here; the device's own reference keeps it until the next
        // SetRenderTarget replaces it.
        depth->Release();
    }
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The original surfaces must be bound again before the test drops its references to them.
    ASSERT_EQ(device->SetRenderTarget(back, backDepth), D3D_OK);
    small->Release();
    back->Release();
    backDepth->Release();
}

TEST_F(D3D8GLFixture, CullModesFollowDirect3DWinding) {
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    // Clockwise on screen (y down): top-left, top-right, bottom-left.
    const TLVertex clockwise[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                   {16.0f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                   {-0.5f, 16.0f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
    // Swapping the last two vertices reverses the winding but covers the same pixels. The mode
    // names the winding that is removed: CCW leaves the clockwise triangle.
    const TLVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Row {
        DWORD cull;
        bool clockwiseDrawn;
        bool counterDrawn;
    } rows[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Row& row : rows) {
        device->SetRenderState(D3DRS_CULLMODE, row.cull);
        clear(0xFF000000);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(TLVertex));
        EXPECT_EQ(pixel(1, 1) == 0xFFFFFFFFu, row.clockwiseDrawn) << row.cull;
        // Clearing again keeps the first triangle from being taken for the second.
        clear(0xFF000000);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(TLVertex));
        EXPECT_EQ(pixel(1, 1) == 0xFFFFFFFFu, row.counterDrawn) << row.cull;
    }
}

// Each primitive kind is checked by what it hits and by a pixel it must leave alone.
TEST_F(D3D8GLFixture, WireframeLeavesTheInsideAndPointsAndLinesHitTheirPixels) {
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    clear(0xFF000000);
    quad(1, 1, 7, 7, 0xFFFFFFFF);
    // Pixel (4, 2) lies off the outline and off both diagonals, so neither an outer edge nor the
    // edge shared by the two triangles crosses it.
    EXPECT_EQ(pixel(4, 2), 0xFF000000u);
    // Back to solid filling, so that the wireframe state does not reach the checks that follow.
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);

    clear(0xFF000000);
    const TLVertex line[2] = {{0.0f, 5.0f, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                              {8.0f, 5.0f, 0.5f, 1, 0xFF00FF00, 0, 0, 0}};
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(TLVertex));
    const TLVertex point = {2.0f, 2.0f, 0.5f, 1, 0xFFFF0000, 0, 0, 0};
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(TLVertex));
    const std::vector<D3DCOLOR> pixels = readBack();
    // The line at y = 5 must fill row 5 and leave row 4 alone; the point at (2, 2) must be one
    // pixel wide.
    EXPECT_EQ(pixels[5 * kSize + 3], 0xFF00FF00u);
    EXPECT_EQ(pixels[4 * kSize + 3], 0xFF000000u);
    EXPECT_EQ(pixels[2 * kSize + 2], 0xFFFF0000u);
    EXPECT_EQ(pixels[2 * kSize + 3], 0xFF000000u);
}

// The same scene is drawn with the state cache and without it. A call the cache wrongly left out
// would make the pictures differ.
TEST_F(D3D8GLFixture, ResendingEverythingDrawsTheSame) {
    auto drawScene = [&] {
        device->SetTexture(0, nullptr);
        stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
              D3DTA_DIFFUSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        clear(0xFF000000);
        quad(0, 0, 6, 6, 0x80FF0000);
        // Blending goes off and on again within the scene, so a cache that missed either change
        // would alter the second or third quad.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        quad(2, 2, 8, 8, 0xFF00FF00);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        quad(4, 0, 8, 4, 0x400000FF);
        return readBack();
    };
    const std::vector<D3DCOLOR> cached = drawScene();
    const size_t programs = gl->programCount();
    gl->setStateCaching(false);
    EXPECT_EQ(drawScene(), cached);
    // Sending states again must not build programs again: the same scene needs the same ones.
    EXPECT_EQ(gl->programCount(), programs);
    // Half-transparent red over opaque black: red is 255 * 0.502 = 128, and alpha is 128 * 0.502 +
    // 255 * 0.498, about 191, within 1 of 0xC0.
    EXPECT_TRUE(colorNear(cached[1 * kSize + 1], 0xC0800000u, 1));
}

// Draws in a run on one state reuse the program and its constants; a change between draws, a change
// back to earlier values and another program in between each show in the next draw.
TEST_F(D3D8GLFixture, RunsOfDrawsOnOneStateAndChangesBetweenThem) {
    auto drawScene = [&] {
        device->SetTexture(0, nullptr);
        // The colour comes from the texture factor, a constant, so a change of that state alone
        // must reach the next quad.
        stage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
              D3DTA_DIFFUSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
        clear(0xFF000000);
        quad(0, 0, 4, 4, 0xFFFFFFFF);
        quad(4, 0, 8, 4, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
        quad(0, 4, 4, 8, 0xFFFFFFFF);
        // This stage takes the vertex colour instead of the factor, which puts a different program
        // between the draws that use the factor.
        stage(0, D3DTOP_SELECTARG2, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TFACTOR,
              D3DTA_DIFFUSE);
        quad(4, 4, 6, 8, 0xFF0000FF);
        stage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
              D3DTA_DIFFUSE);
        // Red was the first value and green the last one used with this stage setting; a green
        // quad here would mean that the constant was not sent again.
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
        quad(6, 4, 8, 8, 0xFFFFFFFF);
        return readBack();
    };
    const std::vector<D3DCOLOR> cached = drawScene();
    EXPECT_EQ(cached[1 * kSize + 1], 0xFFFF0000u);
    EXPECT_EQ(cached[1 * kSize + 5], 0xFFFF0000u);
    EXPECT_EQ(cached[5 * kSize + 1], 0xFF00FF00u);
    EXPECT_EQ(cached[5 * kSize + 4], 0xFF0000FFu);
    EXPECT_EQ(cached[5 * kSize + 7], 0xFFFF0000u);
    gl->setStateCaching(false);
    EXPECT_EQ(drawScene(), cached);
}

// A clear between two draws of one run leaves the run's program to the second draw: both quads show,
// the clear's rectangle around them.
TEST_F(D3D8GLFixture, ADrawAfterAClearInARunOnOneStateStillDraws) {
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
          D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
    clear(0xFF000000);
    quad(0, 0, 4, 4, 0xFFFFFFFF);
    // The right half of the picture; the second quad then covers its lower part.
    const D3DRECT rect{4, 0, 8, 8};
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    quad(4, 4, 8, 8, 0xFFFFFFFF);
    const std::vector<D3DCOLOR> pixels = readBack();
    EXPECT_EQ(pixels[1 * kSize + 1], 0xFF00FF00u);
    // Blue at the upper right shows that the clear ran, green at the lower right that the draw
    // after it did, and black at the lower left that neither spread.
    EXPECT_EQ(pixels[1 * kSize + 5], 0xFF0000FFu);
    EXPECT_EQ(pixels[5 * kSize + 5], 0xFF00FF00u);
    EXPECT_EQ(pixels[5 * kSize + 1], 0xFF000000u);
}

// The ramp is inverted, so applying it to the stored pixels could not go unnoticed: 0x33 would
// become 0xCC.
TEST_F(D3D8GLFixture, PresentSucceedsAfterAGammaRamp) {
    D3DGAMMARAMP ramp{};
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 spreads 8 bits over the full 16: entry 0 becomes 65535 and entry 255
        // becomes 0.
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>((255 - i) * 257);
    }
    device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    clear(0xFF336699);
    // Present belongs outside a scene, so the scene is closed before it and opened again after.
    device->EndScene();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    device->BeginScene();
    // The back buffer holds the picture before the ramp.
    EXPECT_EQ(pixel(0, 0), 0xFF336699u);
}

} // namespace
