#include "D3D8TestDevice.h"

// State-block chains in the manner of a conformance suite: each chain starts from the device's
// defaults, runs a sequence of calls and checks what the device holds afterwards.

namespace {

class D3D8StateBlocks : public D3D8DeviceFixture {
protected:
    DWORD renderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        device->GetRenderState(state, &value);
        return value;
    }
    DWORD stageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD value = 0;
        device->GetTextureStageState(stage, type, &value);
        return value;
    }
    float worldX() {
        D3DMATRIX m{};
        device->GetTransform(D3DTS_WORLD, &m);
        return m._41;
    }
    void setWorldX(float x) {
        D3DMATRIX m{};
        m._11 = m._22 = m._33 = m._44 = 1.0f;
        m._41 = x;
        device->SetTransform(D3DTS_WORLD, &m);
    }
    IDirect3DBaseTexture8* boundTexture(DWORD stage) {
        IDirect3DBaseTexture8* texture = nullptr;
        device->GetTexture(stage, &texture);
        if (texture) {
            texture->Release();
        }
        return texture;
    }
    BOOL lightEnabled(DWORD index) {
        BOOL enabled = FALSE;
        device->GetLightEnable(index, &enabled);
        return enabled;
    }
    DWORD record(void (*calls)(IDirect3DDevice8*)) {
        EXPECT_EQ(device->BeginStateBlock(), D3D_OK);
        calls(device);
        DWORD token = 0;
        EXPECT_EQ(device->EndStateBlock(&token), D3D_OK);
        EXPECT_NE(token, 0u);
        return token;
    }
};

void uiBlock(IDirect3DDevice8* device) {
    device->LightEnable(0, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

} // namespace

TEST_F(D3D8StateBlocks, RecordingLeavesTheDeviceUnchanged) {
    DWORD token = record(uiBlock);
    EXPECT_EQ(renderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    EXPECT_EQ(renderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(stageState(0, D3DTSS_ALPHAARG2), D3DTA_CURRENT);
    EXPECT_EQ(device->DeleteStateBlock(token), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(D3D8StateBlocks, ApplySetsExactlyTheRecordedStates) {
    DWORD token = record(uiBlock);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE); // not in the block
    ASSERT_EQ(device->ApplyStateBlock(token), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    EXPECT_EQ(renderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(renderState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_ALWAYS));
    EXPECT_EQ(stageState(0, D3DTSS_ALPHAARG2), D3DTA_TFACTOR);
    EXPECT_EQ(renderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(lightEnabled(0), FALSE);
}

TEST_F(D3D8StateBlocks, CaptureRefreshesOnlyTheRecordedStates) {
    // The "saved" block of the renderers: record, capture the caller's state, apply own, restore.
    DWORD saved = record(uiBlock);
    DWORD own = record(uiBlock);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    ASSERT_EQ(device->CaptureStateBlock(saved), D3D_OK);
    ASSERT_EQ(device->ApplyStateBlock(own), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    ASSERT_EQ(device->ApplyStateBlock(saved), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(renderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    // Fog was not recorded: the saved block neither captured nor restored it.
    EXPECT_EQ(renderState(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(D3D8StateBlocks, BlocksHoldTexturesTransformsLightsMaterialAndShader) {
    IDirect3DTexture8* atlas = nullptr;
    ASSERT_EQ(device->CreateTexture(256, 256, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &atlas), D3D_OK);
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    device->SetTexture(0, atlas);
    device->SetTexture(1, nullptr);
    setWorldX(7.0f);
    device->LightEnable(2, TRUE);
    D3DMATERIAL8 material{};
    material.Power = 3.0f;
    device->SetMaterial(&material);
    device->SetVertexShader(0x142);
    DWORD token = 0;
    ASSERT_EQ(device->EndStateBlock(&token), D3D_OK);
    EXPECT_EQ(boundTexture(0), nullptr);
    EXPECT_EQ(worldX(), 0.0f);

    ASSERT_EQ(device->ApplyStateBlock(token), D3D_OK);
    EXPECT_EQ(boundTexture(0), atlas);
    EXPECT_EQ(worldX(), 7.0f);
    EXPECT_EQ(lightEnabled(2), TRUE);
    D3DMATERIAL8 read{};
    device->GetMaterial(&read);
    EXPECT_EQ(read.Power, 3.0f);
    DWORD fvf = 0;
    device->GetVertexShader(&fvf);
    EXPECT_EQ(fvf, 0x142u);

    // Released while held by the block and bound: both forget it.
    EXPECT_EQ(atlas->Release(), 0u);
    EXPECT_EQ(boundTexture(0), nullptr);
    ASSERT_EQ(device->ApplyStateBlock(token), D3D_OK);
    EXPECT_EQ(boundTexture(0), nullptr);
}

TEST_F(D3D8StateBlocks, CreateAllSnapshotsTheWholeState) {
    device->SetRenderState(D3DRS_AMBIENT, 0xBBBBBB);
    device->SetTextureStageState(3, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    setWorldX(2.0f);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Range = 3.0f;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    DWORD token = 0;
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &token), D3D_OK);

    device->SetRenderState(D3DRS_AMBIENT, 0);
    device->SetTextureStageState(3, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    setWorldX(9.0f);
    device->LightEnable(0, FALSE);
    ASSERT_EQ(device->ApplyStateBlock(token), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_AMBIENT), 0xBBBBBBu);
    EXPECT_EQ(stageState(3, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(worldX(), 2.0f);
    EXPECT_EQ(lightEnabled(0), TRUE);
}

TEST_F(D3D8StateBlocks, PixelAndVertexBlocksSplitTheStates) {
    DWORD pixel = 0;
    DWORD vertex = 0;
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertex), D3D_OK);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA); // pixel
    device->SetRenderState(D3DRS_LIGHTING, FALSE);             // vertex
    device->ApplyStateBlock(pixel);
    EXPECT_EQ(renderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(renderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    device->ApplyStateBlock(vertex);
    EXPECT_EQ(renderState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
}

TEST_F(D3D8StateBlocks, InvalidSequencesAreRefusedAndChangeNothing) {
    DWORD token = 0xDEAD;
    EXPECT_EQ(device->EndStateBlock(&token), D3DERR_INVALIDCALL); // end without begin
    EXPECT_EQ(token, 0xDEADu);
    EXPECT_EQ(device->ApplyStateBlock(1), D3DERR_INVALIDCALL); // unknown handle
    EXPECT_EQ(device->CaptureStateBlock(1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DeleteStateBlock(1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->ApplyStateBlock(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateStateBlock(static_cast<D3DSTATEBLOCKTYPE>(9), &token), D3DERR_INVALIDCALL);

    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    EXPECT_EQ(device->BeginStateBlock(), D3DERR_INVALIDCALL); // begin twice
    device->SetRenderState(D3DRS_ZBIAS, 3);
    EXPECT_EQ(device->EndStateBlock(nullptr), D3DERR_INVALIDCALL); // recording goes on
    DWORD other = 0;
    EXPECT_EQ(device->CreateStateBlock(D3DSBT_ALL, &other), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndStateBlock(&token), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_ZBIAS), 0u);

    EXPECT_EQ(device->DeleteStateBlock(token), D3D_OK);
    EXPECT_EQ(device->DeleteStateBlock(token), D3DERR_INVALIDCALL); // second delete
    EXPECT_EQ(device->ApplyStateBlock(token), D3DERR_INVALIDCALL);
    EXPECT_EQ(renderState(D3DRS_ZBIAS), 0u);
}

TEST_F(D3D8StateBlocks, ApplyAndCaptureAreRefusedWhileRecording) {
    DWORD token = record(uiBlock);
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    EXPECT_EQ(device->ApplyStateBlock(token), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CaptureStateBlock(token), D3DERR_INVALIDCALL);
    DWORD second = 0;
    ASSERT_EQ(device->EndStateBlock(&second), D3D_OK);
    EXPECT_NE(second, token);
    // An empty block applies nothing.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    EXPECT_EQ(device->ApplyStateBlock(second), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
}

TEST_F(D3D8StateBlocks, RenderTargetSwitchKeepsStates) {
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(
        device->CreateTexture(128, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(surface, nullptr), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    D3DVIEWPORT8 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 128u); // the viewport follows the new target
    surface->Release();
    EXPECT_EQ(target->Release(), 0u); // the device falls back to the back buffer
    IDirect3DSurface8* current = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&current), D3D_OK);
    D3DSURFACE_DESC desc{};
    current->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
    current->Release();
}
