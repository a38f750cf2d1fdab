// One row per texture-stage operation: a 1 x 1 texture, a diffuse colour and the texture factor
// combined by the generated fragment program, against the operation's formula computed here.

#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

using Color = std::array<float, 4>; // r, g, b, a

// Reorders the packed A8R8G8B8 value to r, g, b, a, so index 3 is alpha throughout: 0x60C04080
// becomes {192, 64, 128, 96} / 255.
Color toColor(D3DCOLOR c) {
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

// Clamps, then rounds to the nearest step, so an unclamped sum can be passed in. D3DCOLOR_ARGB
// takes alpha first, hence c[3] leads.
D3DCOLOR toArgb(const Color& c) {
    auto byte = [](float v) { return static_cast<DWORD>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return D3DCOLOR_ARGB(byte(c[3]), byte(c[0]), byte(c[1]), byte(c[2]));
}

// The four channels differ from one another here and in kDiffuse, so a swapped channel changes the
// value read.
constexpr D3DCOLOR kTexel = 0x60C04080;   // a 0.376, r 0.753, g 0.251, b 0.502
constexpr D3DCOLOR kDiffuse = 0xA0408020; // a 0.627, r 0.251, g 0.502, b 0.125
// a 0.502, r 0.125, g 0.125, b 1.0; with LERP the blue channel therefore yields arg1 alone.
constexpr D3DCOLOR kFactor = 0x802020FF;

float sat(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

struct OpRow {
    const char* name;
    DWORD op;
    // Result of one channel from arg1 (texture), arg2 (diffuse), arg0 (factor) and the whole colours.
    std::function<float(float a1, float a2, float a0, int channel)> expect;
    // False for operations that Direct3D defines for colour only; the test then runs SELECTARG1 on
    // alpha and expects the texel's alpha.
    bool checkAlpha;
};

// The row formulas read these directly where an operation takes its weight from one alpha value
// instead of from the channel being computed.
const Color T = toColor(kTexel);
const Color D = toColor(kDiffuse);
const Color F = toColor(kFactor);

// Results that can leave 0..1 go through sat: SUBTRACT on green gives 0.251 - 0.502, clamped to 0.
// BLENDCURRENTALPHA uses the diffuse alpha because in stage 0 the current colour is the diffuse
// one.
const OpRow kRows[] = {
    {"SELECTARG1", D3DTOP_SELECTARG1, [](float a1, float, float, int) { return a1; }, true},
    {"SELECTARG2", D3DTOP_SELECTARG2, [](float, float a2, float, int) { return a2; }, true},
    {"MODULATE", D3DTOP_MODULATE, [](float a1, float a2, float, int) { return a1 * a2; }, true},
    {"MODULATE2X", D3DTOP_MODULATE2X, [](float a1, float a2, float, int) { return sat(2 * a1 * a2); }, true},
    {"MODULATE4X", D3DTOP_MODULATE4X, [](float a1, float a2, float, int) { return sat(4 * a1 * a2); }, true},
    {"ADD", D3DTOP_ADD, [](float a1, float a2, float, int) { return sat(a1 + a2); }, true},
    {"ADDSIGNED", D3DTOP_ADDSIGNED, [](float a1, float a2, float, int) { return sat(a1 + a2 - 0.5f); }, true},
    {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X,
     [](float a1, float a2, float, int) { return sat(2 * (a1 + a2 - 0.5f)); }, true},
    {"SUBTRACT", D3DTOP_SUBTRACT, [](float a1, float a2, float, int) { return sat(a1 - a2); }, true},
    {"ADDSMOOTH", D3DTOP_ADDSMOOTH, [](float a1, float a2, float, int) { return sat(a1 + a2 * (1 - a1)); },
     true},
    {"BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA,
     [](float a1, float a2, float, int) { return a1 * D[3] + a2 * (1 - D[3]); }, true},
    {"BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA,
     [](float a1, float a2, float, int) { return a1 * T[3] + a2 * (1 - T[3]); }, true},
    {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA,
     [](float a1, float a2, float, int) { return a1 * F[3] + a2 * (1 - F[3]); }, true},
    {"BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA,
     [](float a1, float a2, float, int) { return a1 * D[3] + a2 * (1 - D[3]); }, true},
    {"BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM,
     [](float a1, float a2, float, int) { return sat(a1 + a2 * (1 - T[3])); }, true},
    {"MODULATEALPHA_ADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR,
     [](float a1, float a2, float, int) { return sat(a1 + T[3] * a2); }, false},
    {"MODULATECOLOR_ADDALPHA", D3DTOP_MODULATECOLOR_ADDALPHA,
     [](float a1, float a2, float, int) { return sat(a1 * a2 + T[3]); }, false},
    {"MODULATEINVALPHA_ADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR,
     [](float a1, float a2, float, int) { return sat(a1 + (1 - T[3]) * a2); }, false},
    {"MODULATEINVCOLOR_ADDALPHA", D3DTOP_MODULATEINVCOLOR_ADDALPHA,
     [](float a1, float a2, float, int) { return sat((1 - a1) * a2 + T[3]); }, false},
    {"DOTPRODUCT3", D3DTOP_DOTPRODUCT3,
     [](float, float, float, int) {
         // Channels are shifted by 0.5 to signed values, and the factor 4 makes up for both halved
         // ranges. Here the sum is about -0.064, scaled to -0.257 and clamped to 0. The result
         // does not depend on the channel, so alpha expects it too.
         float dot = 0;
         for (int i = 0; i < 3; ++i) {
             dot += (T[i] - 0.5f) * (D[i] - 0.5f);
         }
         return sat(4 * dot);
     },
     true},
    {"MULTIPLYADD", D3DTOP_MULTIPLYADD, [](float a1, float a2, float a0, int) { return sat(a0 + a1 * a2); },
     true},
    {"LERP", D3DTOP_LERP, [](float a1, float a2, float a0, int) { return a1 * a0 + a2 * (1 - a0); }, true},
};

// The fixture's SetUp runs for each row, so every operation starts on a new device and inherits no
// stage state from the row before.
class D3D8GLTextureStageTest : public D3D8GLFixture, public ::testing::WithParamInterface<OpRow> {};

TEST_P(D3D8GLTextureStageTest, OperationMatchesItsFormula) {
    const OpRow& row = GetParam();
    // With a single texel, the quad's interpolated coordinates do not affect the sampled colour.
    // The fixture keeps the texture and releases it in close().
    device->SetTexture(0, texture(1, 1, {kTexel}));
    device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    // stage() sets only arguments 1 and 2, so argument 0 is set here; MULTIPLYADD and LERP are the
    // rows that read it.
    device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_TFACTOR);
    const DWORD alphaOp = row.checkAlpha ? row.op : D3DTOP_SELECTARG1;
    stage(0, row.op, D3DTA_TEXTURE, D3DTA_DIFFUSE, alphaOp, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    // Also resets depth to 1.0, which lets the quad at z 0.5 pass the depth test.
    clear(0);
    fullQuad(kDiffuse);
    Color expected{};
    for (int c = 0; c < 3; ++c) {
        // For MULTIPLYADD on red this gives 0.125 + 0.753 * 0.251, about 0.314.
        expected[c] = row.expect(T[c], D[c], F[c], c);
    }
    expected[3] = row.checkAlpha ? row.expect(T[3], D[3], F[3], 3) : T[3];
    EXPECT_TRUE(colorNear(pixel(3, 3), toArgb(expected), 2)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Ops, D3D8GLTextureStageTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<OpRow>& info) {
                             // Becomes part of the test's name, so each row needs a unique name
                             // made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(D3D8GLFixture, ArgumentModifiersComplementAndReplicateAlpha) {
    device->SetTexture(0, texture(1, 1, {kTexel}));
    struct Row {
        DWORD arg;
        Color expected;
    } rows[] = {
        {D3DTA_TEXTURE | D3DTA_COMPLEMENT, {1 - T[0], 1 - T[1], 1 - T[2], 1 - T[3]}},
        {D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, {T[3], T[3], T[3], T[3]}},
        {D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT, {1 - T[3], 1 - T[3], 1 - T[3], 1 - T[3]}},
    };
    for (const Row& row : rows) {
        stage(0, D3DTOP_SELECTARG1, row.arg, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, row.arg, D3DTA_DIFFUSE);
        clear(0);
        fullQuad(kDiffuse);
        EXPECT_TRUE(colorNear(pixel(1, 1), toArgb(row.expected), 2)) << row.arg;
    }
}

// White is the neutral factor of MODULATE, so the diffuse colour must come back unchanged, alpha
// included.
TEST_F(D3D8GLFixture, StageWithoutTextureReadsOpaqueWhite) {
    device->SetTexture(0, nullptr);
    stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    clear(0);
    fullQuad(kDiffuse);
    EXPECT_TRUE(colorNear(pixel(2, 2), kDiffuse, 1));
}

// Stage 0 multiplies texel and diffuse, and stage 1 adds the factor to that result: red is 0.753 *
// 0.251 + 0.063, about 0.252. Alpha is the texel's, handed on by both stages.
TEST_F(D3D8GLFixture, SecondStageUsesCurrentAndADisabledStageEndsTheChain) {
    device->SetTexture(0, texture(1, 1, {kTexel}));
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x00101010);
    stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    stage(1, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TFACTOR);
    // Ends the chain. Stage 3 is set up to output the bare factor, so if it still ran the pixel
    // would be 0x00101010 instead of stage 1's sum.
    stage(2, D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_TFACTOR);
    stage(3, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
          D3DTA_TFACTOR);
    clear(0);
    fullQuad(kDiffuse);
    const Color f = toColor(0x00101010);
    const Color expected{T[0] * D[0] + f[0], T[1] * D[1] + f[1], T[2] * D[2] + f[2], T[3]};
    EXPECT_TRUE(colorNear(pixel(4, 4), toArgb(expected), 2));
}

TEST_F(D3D8GLFixture, SpecularIsAddedWhenEnabled) {
    device->SetTexture(0, nullptr);
    // Selects the diffuse colour alone, so any difference from it comes from the specular addition
    // after the stages.
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    clear(0);
    fullQuad(0xFF402010, 0.5f, 0xFF102030);
    // Per channel 0x40 + 0x10, 0x20 + 0x20 and 0x10 + 0x30; alpha remains the diffuse 0xFF.
    EXPECT_TRUE(colorNear(pixel(0, 0), 0xFF504040, 1));
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // Drawn without a clear: the equal depth passes Direct3D's default less-or-equal test, and
    // with blending off by default the quad replaces the earlier pixels.
    fullQuad(0xFF402010, 0.5f, 0xFF102030);
    EXPECT_TRUE(colorNear(pixel(0, 0), 0xFF402010, 1));
}

} // namespace
