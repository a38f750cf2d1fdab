#include "D3D8TestDevice.h"

#include <bit>
#include <cstring>

namespace {

using D3D8State = D3D8DeviceFixture;

DWORD f2dw(float value) {
    return std::bit_cast<DWORD>(value);
}

D3DMATRIX testMatrix(float seed) {
    D3DMATRIX m{};
    for (int i = 0; i < 16; ++i) {
        m.m[i / 4][i % 4] = seed + static_cast<float>(i);
    }
    return m;
}

bool sameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
    return std::memcmp(&a, &b, sizeof(D3DMATRIX)) == 0;
}

} // namespace

TEST_F(D3D8State, EveryRenderStateReadsBackWhatWasSet) {
    for (DWORD state = 0; state < D3DRS_COUNT; ++state) {
        const DWORD value = 0xA500 + state;
        ASSERT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value), D3D_OK) << state;
        DWORD read = 0;
        ASSERT_EQ(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &read), D3D_OK);
        EXPECT_EQ(read, value) << "render state " << state;
    }
}

TEST_F(D3D8State, EveryTextureStageStateReadsBackOnEveryStage) {
    for (DWORD stage = 0; stage < D3D8_MAX_TEXTURE_STAGES; ++stage) {
        for (DWORD type = 0; type < D3DTSS_COUNT; ++type) {
            const DWORD value = stage * 0x100 + type + 1;
            ASSERT_EQ(device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value),
                      D3D_OK);
        }
    }
    for (DWORD stage = 0; stage < D3D8_MAX_TEXTURE_STAGES; ++stage) {
        for (DWORD type = 0; type < D3DTSS_COUNT; ++type) {
            DWORD read = 0;
            ASSERT_EQ(device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &read),
                      D3D_OK);
            EXPECT_EQ(read, stage * 0x100 + type + 1) << "stage " << stage << " state " << type;
        }
    }
}

TEST_F(D3D8State, DefaultsAreThoseOfDirect3D8) {
    struct Default {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    const Default renderDefaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE}, // automatic depth buffer
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGEND, f2dw(1.0f)},
        {D3DRS_FOGDENSITY, f2dw(1.0f)},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_AMBIENT, 0},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
        {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_POINTSIZE, f2dw(1.0f)},
    };
    for (const Default& d : renderDefaults) {
        DWORD value = 0;
        device->GetRenderState(d.state, &value);
        EXPECT_EQ(value, d.value) << "render state " << d.state;
    }
    struct StageDefault {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    };
    const StageDefault stageDefaults[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {0, D3DTSS_COLORARG2, D3DTA_CURRENT},
        {1, D3DTSS_TEXCOORDINDEX, 1},
        {7, D3DTSS_TEXCOORDINDEX, 7},
        {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
        {0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
        {0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
        {0, D3DTSS_MAXANISOTROPY, 1},
        {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    };
    for (const StageDefault& d : stageDefaults) {
        DWORD value = 0;
        device->GetTextureStageState(d.stage, d.type, &value);
        EXPECT_EQ(value, d.value) << "stage " << d.stage << " state " << d.type;
    }
    D3DMATRIX world{};
    device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world._11, 1.0f);
    EXPECT_EQ(world._41, 0.0f);
    D3DVIEWPORT8 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 800u);
    EXPECT_EQ(vp.Height, 600u);
    EXPECT_EQ(vp.MaxZ, 1.0f);
}

TEST_F(D3D8State, TransformsViewportMaterialAndShaderReadBack) {
    for (DWORD ts = 0; ts < D3DTS_COUNT; ++ts) {
        D3DMATRIX m = testMatrix(static_cast<float>(ts * 16));
        ASSERT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(ts), &m), D3D_OK);
    }
    for (DWORD ts = 0; ts < D3DTS_COUNT; ++ts) {
        D3DMATRIX m{};
        ASSERT_EQ(device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(ts), &m), D3D_OK);
        EXPECT_TRUE(sameMatrix(m, testMatrix(static_cast<float>(ts * 16)))) << ts;
    }
    D3DVIEWPORT8 vp{465, 165, 138, 287, 0.25f, 0.75f};
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    D3DVIEWPORT8 read{};
    device->GetViewport(&read);
    EXPECT_EQ(std::memcmp(&vp, &read, sizeof(vp)), 0);
    D3DMATERIAL8 material{
        {0.8f, 0.8f, 0.8f, 1.0f}, {0, 0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {0.2f, 0.2f, 0.2f, 1}, 0};
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
    D3DMATERIAL8 readMaterial{};
    device->GetMaterial(&readMaterial);
    EXPECT_EQ(std::memcmp(&material, &readMaterial, sizeof(material)), 0);
    ASSERT_EQ(device->SetVertexShader(0x252), D3D_OK);
    DWORD fvf = 0;
    device->GetVertexShader(&fvf);
    EXPECT_EQ(fvf, 0x252u);
}

TEST_F(D3D8State, MultiplyTransformPremultipliesTheCurrentMatrix) {
    D3DMATRIX scale{};
    scale._11 = 2.0f;
    scale._22 = 2.0f;
    scale._33 = 2.0f;
    scale._44 = 1.0f;
    D3DMATRIX translate{};
    translate._11 = translate._22 = translate._33 = translate._44 = 1.0f;
    translate._41 = 5.0f;
    device->SetTransform(D3DTS_WORLD, &translate);
    device->MultiplyTransform(D3DTS_WORLD, &scale);
    D3DMATRIX result{};
    device->GetTransform(D3DTS_WORLD, &result);
    // scale x translate: the translation is not scaled.
    EXPECT_EQ(result._11, 2.0f);
    EXPECT_EQ(result._41, 5.0f);
}

TEST_F(D3D8State, LightsAndEnablesReadBack) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    light.Range = 25.0f;
    light.Attenuation1 = 0.1f;
    ASSERT_EQ(device->SetLight(1, &light), D3D_OK);
    D3DLIGHT8 read{};
    ASSERT_EQ(device->GetLight(1, &read), D3D_OK);
    EXPECT_EQ(std::memcmp(&light, &read, sizeof(light)), 0);
    BOOL enabled = TRUE;
    ASSERT_EQ(device->GetLightEnable(1, &enabled), D3D_OK);
    EXPECT_EQ(enabled, FALSE);
    ASSERT_EQ(device->LightEnable(1, TRUE), D3D_OK);
    device->GetLightEnable(1, &enabled);
    EXPECT_EQ(enabled, TRUE);

    // Enabling a light never set creates the default white directional light.
    ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
    ASSERT_EQ(device->GetLight(0, &read), D3D_OK);
    EXPECT_EQ(read.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(read.Diffuse.r, 1.0f);
    EXPECT_EQ(read.Direction.z, 1.0f);
}

TEST_F(D3D8State, InvalidCallsAreRefusedAndChangeNothing) {
    DWORD value = 0;
    EXPECT_EQ(device->SetRenderState(D3DRS_COUNT, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(0xFFFFFFFF), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderState(D3DRS_COUNT, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_COUNT, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetTextureStageState(0, D3DTSS_COLOROP, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTexture(8, nullptr), D3DERR_INVALIDCALL);
    D3DMATRIX m{};
    EXPECT_EQ(device->SetTransform(D3DTS_COUNT, &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTransform(D3DTS_WORLD, nullptr), D3DERR_INVALIDCALL);
    D3DLIGHT8 light{};
    EXPECT_EQ(device->SetLight(0, &light), D3DERR_INVALIDCALL); // type 0 is no light type
    EXPECT_EQ(device->GetLight(5, &light), D3DERR_INVALIDCALL);
    BOOL enabled = FALSE;
    EXPECT_EQ(device->GetLightEnable(5, &enabled), D3DERR_INVALIDCALL);
    D3DVIEWPORT8 tooWide{700, 0, 200, 100, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&tooWide), D3DERR_INVALIDCALL);
    D3DVIEWPORT8 badDepth{0, 0, 100, 100, 0.8f, 0.2f};
    EXPECT_EQ(device->SetViewport(&badDepth), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShader(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetStreamSource(16, nullptr, 24), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetMaterial(nullptr), D3DERR_INVALIDCALL);

    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
    D3DVIEWPORT8 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.X, 0u);
    EXPECT_EQ(vp.Width, 800u);
}

TEST_F(D3D8State, AtMostEightLightsAreEnabled) {
    for (DWORD i = 0; i < 8; ++i) {
        ASSERT_EQ(device->LightEnable(i * 10, TRUE), D3D_OK);
    }
    EXPECT_EQ(device->LightEnable(99, TRUE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->LightEnable(10, TRUE), D3D_OK); // already on
    EXPECT_EQ(device->LightEnable(10, FALSE), D3D_OK);
    EXPECT_EQ(device->LightEnable(99, TRUE), D3D_OK);
}

TEST_F(D3D8State, GetTextureAddsAReference) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    EXPECT_EQ(bound->Release(), 1u);
    device->GetTexture(1, &bound);
    EXPECT_EQ(bound, nullptr);
    // A texture released while bound is unbound, not left dangling.
    EXPECT_EQ(texture->Release(), 0u);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
}

TEST(D3D8PackedState, PacksTheGroupsABackEndCompares) {
    DWORD rs[D3DRS_COUNT]{};
    DWORD ts[D3D8_MAX_TEXTURE_STAGES][D3DTSS_COUNT]{};
    rs[D3DRS_ALPHABLENDENABLE] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    rs[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_ZBIAS] = 10;
    rs[D3DRS_ZFUNC] = D3DCMP_LESS;
    rs[D3DRS_ALPHAREF] = 1;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
    rs[D3DRS_ALPHATESTENABLE] = TRUE;
    ts[1][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    ts[1][D3DTSS_COLORARG1] = D3DTA_TEXTURE | D3DTA_COMPLEMENT;
    ts[1][D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[0][D3DTSS_TEXCOORDINDEX] = 1 | D3DTSS_TCI_CAMERASPACEPOSITION;
    ts[0][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT2;
    ts[0][D3DTSS_ADDRESSU] = D3DTADDRESS_CLAMP;
    ts[0][D3DTSS_MINFILTER] = D3DTEXF_ANISOTROPIC;
    ts[0][D3DTSS_MAXANISOTROPY] = 4;
    D3D8PackedState p = d3d8PackState(rs, ts);
    EXPECT_EQ(p.blend, 1u | (5u << 1) | (6u << 5) | (1u << 9) | (0xFu << 12));
    EXPECT_EQ(p.depth, (2u << 3) | (10u << 7));
    EXPECT_EQ(p.alphaTest, 1u | (5u << 1) | (1u << 8));
    EXPECT_EQ(p.colorOp[1], 4u | (0x12u << 5) | (1u << 11));
    EXPECT_EQ(p.coords[0], 1u | (2u << 3) | (2u << 5));
    EXPECT_EQ(p.sampler[0] & 7u, 3u);
    EXPECT_EQ((p.sampler[0] >> 12) & 7u, 3u);
    EXPECT_EQ((p.sampler[0] >> 18) & 31u, 4u);
    // Any change of a packed state changes its word.
    rs[D3DRS_DESTBLEND] = D3DBLEND_ONE;
    EXPECT_NE(d3d8PackState(rs, ts).blend, p.blend);
    EXPECT_EQ(d3d8PackState(rs, ts).depth, p.depth);
}
