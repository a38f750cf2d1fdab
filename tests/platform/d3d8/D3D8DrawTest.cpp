#include "D3D8TestDevice.h"

#include <cstring>
#include <vector>

namespace {

using D3D8Draw = D3D8DeviceFixture;

struct UiVertex {
    float x, y, z;
    DWORD color;
    float u, v;
};

const UiVertex kQuad[4] = {
    {0, 10, 0.5f, 0xFFFFFFFF, 0, 1},
    {0, 0, 0.5f, 0xFFFFFFFF, 0, 0},
    {10, 10, 0.5f, 0xFFFFFFFF, 1, 1},
    {10, 0, 0.5f, 0xFFFFFFFF, 1, 0},
};

} // namespace

TEST_F(D3D8Draw, DrawsAreLoggedWithTheStateInForce) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    device->SetLight(3, &light);
    device->LightEnable(3, TRUE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(UiVertex)), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, nullptr);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kQuad, sizeof(UiVertex)), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 2u);
    const D3D8NullCall& first = *draws[0];
    EXPECT_EQ(first.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(first.primitiveCount, 2u);
    EXPECT_EQ(first.vertexCount, 4u);
    EXPECT_EQ(first.fvf, 0x142u);
    EXPECT_EQ(first.stride, 24u);
    EXPECT_TRUE(first.fromUserMemory);
    EXPECT_EQ(first.state.renderStates[D3DRS_TEXTUREFACTOR], 0x80FFFFFFu);
    EXPECT_EQ(first.state.packed.blend & 1u, 1u);
    EXPECT_EQ(first.state.textures[0].texture, texture->backendTexture());
    EXPECT_EQ(first.state.textures[0].format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(first.state.lightCount, 1u);
    EXPECT_EQ(first.state.lights[0].index, 3u);
    EXPECT_EQ(first.state.renderTargetWidth, 800u);
    const D3D8NullCall& second = *draws[1];
    EXPECT_EQ(second.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(second.vertexCount, 3u);
    EXPECT_EQ(second.state.packed.blend & 1u, 0u);
    EXPECT_EQ(second.state.textures[0].texture, 0u);
    texture->Release();
}

// The device packs the render and stage states again only when one of them took another value; every
// draw must still see the states in force, whichever way they were written.
TEST_F(D3D8Draw, EachDrawSeesTheStatesInForceAfterBlocksTransformsAndRepeatedWrites) {
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    DWORD block = 0;
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
    D3DMATRIX moved{};
    moved._11 = moved._22 = moved._33 = moved._44 = 1.0f;
    moved._41 = 5.0f;

    ASSERT_EQ(device->BeginScene(), D3D_OK);
    const auto draw = [&] {
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(UiVertex)), D3D_OK);
    };
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    draw(); // 0: blending
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    draw(); // 1: the same value written again
    device->SetTransform(D3DTS_WORLD, &moved);
    draw(); // 2: a transform alone
    device->ApplyStateBlock(block);
    draw(); // 3: the block turns blending off and selects the diffuse colour
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);
    draw(); // 4: a state the packed words do not hold
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    draw(); // 5
    ASSERT_EQ(device->EndScene(), D3D_OK);

    const auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 6u);
    const auto blending = [&](size_t i) { return draws[i]->state.packed.blend & 1u; };
    const auto colorOp = [&](size_t i) { return draws[i]->state.stageStates[0][D3DTSS_COLOROP]; };
    EXPECT_EQ(blending(0), 1u);
    EXPECT_EQ(draws[1]->state.serial, draws[0]->state.serial) << "nothing changed: the same state";
    EXPECT_EQ(blending(2), 1u);
    EXPECT_EQ(draws[2]->state.transforms[D3DTS_WORLD]._41, 5.0f);
    EXPECT_EQ(blending(3), 0u);
    EXPECT_EQ(draws[3]->state.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(colorOp(3), static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(draws[3]->state.packed.colorOp[0] & 0x1Fu, static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(draws[4]->state.renderStates[D3DRS_TEXTUREFACTOR], 0x12345678u);
    EXPECT_EQ(colorOp(5), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(draws[5]->state.packed.colorOp[0] & 0x1Fu, static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(draws[5]->state.renderStates[D3DRS_TEXTUREFACTOR], 0x12345678u);
    EXPECT_EQ(draws[5]->state.transforms[D3DTS_WORLD]._41, 5.0f);
    device->DeleteStateBlock(block);
}

TEST_F(D3D8Draw, BufferDrawsStayInsideTheirBuffers) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(44 * 6, 0, 0x252, D3DPOOL_MANAGED, &vb), D3D_OK);
    device->SetVertexShader(0x252);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL); // no stream
    device->SetStreamSource(0, vb, 44);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 3), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0xFFFFFFF0u, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3D_OK); // nothing to draw
    device->EndScene();
    auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1]->handle, vb->backendBuffer());
    EXPECT_FALSE(draws[1]->fromUserMemory);
    vb->Release();
}

TEST_F(D3D8Draw, IndexedDrawsCheckEveryIndex) {
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(16 * 4, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &vb),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    const WORD indices[6] = {0, 1, 2, 2, 1, 7};
    std::memcpy(data, indices, sizeof(indices));
    ib->Unlock();
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetStreamSource(0, vb, 16);
    device->SetIndices(ib, 0);
    device->BeginScene();
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL); // index 7
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 2),
              D3DERR_INVALIDCALL); // past the VB
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2),
              D3DERR_INVALIDCALL); // past the IB

    const DWORD upIndices[3] = {1, 2, 3};
    UiVertex vertices[4] = {};
    device->SetVertexShader(0x142);
    EXPECT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 1, 3, 1, upIndices, D3DFMT_INDEX32, vertices, 24),
        D3D_OK);
    EXPECT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, upIndices, D3DFMT_INDEX32, vertices, 24),
        D3DERR_INVALIDCALL);
    device->EndScene();
    // Drawing from memory unsets stream 0 and the indices.
    IDirect3DVertexBuffer8* stream = nullptr;
    UINT stride = 0;
    device->GetStreamSource(0, &stream, &stride);
    EXPECT_EQ(stream, nullptr);
    IDirect3DIndexBuffer8* current = nullptr;
    UINT base = 0;
    device->GetIndices(&current, &base);
    EXPECT_EQ(current, nullptr);
    const auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 2u);
    // The log names each draw's indices: the buffer, its format and the vertex range; none for memory.
    EXPECT_EQ(draws[0]->indexBuffer, ib->backendBuffer());
    EXPECT_EQ(draws[0]->indexFormat, D3DFMT_INDEX16);
    EXPECT_EQ(draws[0]->indexOffset, 0u);
    EXPECT_EQ(draws[0]->minIndex, 0u);
    EXPECT_EQ(draws[0]->numVertices, 4u);
    EXPECT_EQ(draws[1]->indexBuffer, 0u);
    EXPECT_EQ(draws[1]->minIndex, 1u);
    EXPECT_EQ(draws[1]->numVertices, 3u);
    vb->Release();
    ib->Release();
}

TEST_F(D3D8Draw, DrawingNeedsASceneAndAVertexFormat) {
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, 24), D3DERR_INVALIDCALL); // no FVF
    device->SetVertexShader(0x142);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, 24), D3DERR_INVALIDCALL); // no scene
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nullptr, 24), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, 16), D3DERR_INVALIDCALL); // < 24 bytes
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, 24), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
}

TEST_F(D3D8Draw, ClearIsLimitedToTheViewport) {
    D3DVIEWPORT8 vp{465, 165, 138, 287, 0.0f, 1.0f};
    device->SetViewport(&vp);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    D3DRECT partly{400, 100, 500, 200};
    ASSERT_EQ(device->Clear(1, &partly, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    D3DRECT outside{0, 0, 10, 10};
    ASSERT_EQ(device->Clear(1, &outside, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    auto clears = backend->callsOf(D3D8NullCall::Kind::Clear);
    ASSERT_EQ(clears.size(), 2u);
    ASSERT_EQ(clears[0]->rects.size(), 1u);
    EXPECT_EQ(clears[0]->rects[0].left, 465);
    EXPECT_EQ(clears[0]->rects[0].bottom, 452);
    EXPECT_EQ(clears[0]->clearFlags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    EXPECT_EQ(clears[1]->rects[0].left, 465);
    EXPECT_EQ(clears[1]->rects[0].top, 165);
    EXPECT_EQ(clears[1]->rects[0].right, 500);
    EXPECT_EQ(clears[1]->rects[0].bottom, 200);
    // The back buffer's pixels: the clears' rectangles only, each row from its left to its right edge.
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto pixel = [&](int x, int y) {
        return static_cast<const DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x];
    };
    EXPECT_EQ(pixel(465, 165), 0xFF00FF00u);
    EXPECT_EQ(pixel(499, 199), 0xFF00FF00u);
    EXPECT_EQ(pixel(500, 199), 0xFF000000u);
    EXPECT_EQ(pixel(465, 200), 0xFF000000u);
    EXPECT_EQ(pixel(602, 451), 0xFF000000u);
    EXPECT_NE(pixel(464, 165), 0xFF000000u);
    EXPECT_NE(pixel(603, 451), 0xFF000000u);
    EXPECT_NE(pixel(5, 5), 0xFF00FF00u);
    back->UnlockRect();
    back->Release();

    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 2.0f, 0), D3DERR_INVALIDCALL);
    device->SetRenderTarget(nullptr, nullptr); // no depth buffer now
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(D3D8Draw, StencilClearsNeedAStencilFormat) {
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(800, 600, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    IDirect3DSurface8* target = nullptr;
    device->GetRenderTarget(&target);
    ASSERT_EQ(device->SetRenderTarget(target, depth), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* small = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(256, 256, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &small), D3D_OK);
    EXPECT_EQ(device->SetRenderTarget(target, small), D3DERR_INVALIDCALL);  // smaller than the target
    EXPECT_EQ(device->SetRenderTarget(depth, nullptr), D3DERR_INVALIDCALL); // not a render target
    IDirect3DSurface8* current = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&current), D3D_OK);
    EXPECT_EQ(current, depth);
    current->Release();
    depth->Release(); // the device drops a depth surface that goes away
    EXPECT_EQ(device->GetDepthStencilSurface(&current), D3DERR_NOTFOUND);
    EXPECT_EQ(current, nullptr);
    small->Release();
    target->Release();
}

TEST_F(D3D8Draw, BackBufferReadsForScreenshotsIn32And16Bits) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.Pitch, 800 * 4);
    const BYTE* pixel = static_cast<const BYTE*>(locked.pBits) + 599 * locked.Pitch + 799 * 4;
    EXPECT_EQ(pixel[0], 0x99); // B, G, R, X in memory
    EXPECT_EQ(pixel[1], 0x66);
    EXPECT_EQ(pixel[2], 0x33);
    ASSERT_EQ(backBuffer->UnlockRect(), D3D_OK);
    EXPECT_EQ(backBuffer->Release(), 0u);

    D3DPRESENT_PARAMETERS pp = testPresentParams(1024, 768, D3DFMT_R5G6B5);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(desc.Width, 1024u);
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.Pitch, 1024 * 2);
    WORD value = 0;
    std::memcpy(&value, locked.pBits, 2);
    EXPECT_EQ(value, 0xF800);
    backBuffer->UnlockRect();
    backBuffer->Release();
}

TEST_F(D3D8Draw, BackBufferIsLockableOnlyWhenAskedFor) {
    device->Release();
    d3d->Release();
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    pp.Flags = 0;
    createDevice(pp);
    IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    backBuffer->Release();
}

TEST_F(D3D8Draw, GammaRampGoesToTheBackEnd) {
    D3DGAMMARAMP ramp{};
    device->GetGammaRamp(&ramp);
    EXPECT_EQ(ramp.red[255], 0xFFFF);
    EXPECT_EQ(ramp.green[128], 128 * 257);
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 100);
    }
    device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    EXPECT_EQ(backend->gammaRamp().blue[200], 20000);
    D3DGAMMARAMP read{};
    device->GetGammaRamp(&read);
    EXPECT_EQ(read.red[3], 300);
}

TEST_F(D3D8Draw, ValidateDeviceChecksTheStageSetup) {
    DWORD passes = 0;
    EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
    EXPECT_EQ(device->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, 0x7);
    EXPECT_EQ(device->ValidateDevice(&passes), D3DERR_UNSUPPORTEDALPHAARG);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_GAUSSIANCUBIC);
    EXPECT_EQ(device->ValidateDevice(&passes), D3DERR_UNSUPPORTEDTEXTUREFILTER);
    EXPECT_EQ(device->ValidateDevice(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3D8Draw, RenderTargetTexturesAreDrawnInto) {
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(
        device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    IDirect3DSurface8* saved = nullptr;
    IDirect3DSurface8* savedDepth = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&saved), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&savedDepth), D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    ASSERT_EQ(device->SetRenderTarget(surface, nullptr), D3D_OK);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    struct ScreenVertex {
        float x, y, z, rhw;
        DWORD color;
        float u, v;
    };
    const ScreenVertex screenQuad[4] = {{0, 64, 0.5f, 1, 0xFFFFFFFF, 0, 4},
                                        {0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                        {64, 64, 0.5f, 1, 0xFFFFFFFF, 4, 4},
                                        {64, 0, 0.5f, 1, 0xFFFFFFFF, 4, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, screenQuad, sizeof(ScreenVertex)), D3D_OK);
    device->EndScene();
    ASSERT_EQ(device->SetRenderTarget(saved, savedDepth), D3D_OK);
    auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->state.renderTarget.texture, target->backendTexture());
    EXPECT_EQ(draws[0]->state.depthStencil.texture, 0u);
    EXPECT_EQ(draws[0]->state.viewport.Width, 64u);
    EXPECT_EQ(draws[0]->fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    surface->Release();
    saved->Release();
    savedDepth->Release();
    EXPECT_EQ(target->Release(), 0u);
}

TEST(D3D8NullLog, IsOffUntilATestTurnsItOnAndThenKeepsTheNewestCalls) {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = createTestDevice(&d3d);
    ASSERT_NE(device, nullptr);
    auto& backend = dynamic_cast<D3D8NullBackend&>(device->backend());
    EXPECT_FALSE(backend.logging());
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000001, 1.0f, 0), D3D_OK);
    EXPECT_TRUE(backend.calls().empty());

    backend.setLogging(true, 3);
    for (DWORD color = 0xFF000002; color <= 0xFF000006; ++color) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
    }
    const auto clears = backend.callsOf(D3D8NullCall::Kind::Clear);
    ASSERT_EQ(clears.size(), 3u);
    EXPECT_EQ(clears[0]->color, 0xFF000004u);
    EXPECT_EQ(clears[2]->color, 0xFF000006u);
    backend.setLogging(true, 1);
    ASSERT_EQ(backend.calls().size(), 1u);
    EXPECT_EQ(backend.calls().front().color, 0xFF000006u);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3D8Draw, WholeClearsReadBackAsIfEveryPixelWasWritten) {
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    const auto pixel = [&](int x, int y) {
        D3DLOCKED_RECT locked{};
        const RECT one{x, y, x + 1, y + 1};
        EXPECT_EQ(back->LockRect(&locked, &one, D3DLOCK_READONLY), D3D_OK);
        const DWORD value = *static_cast<const DWORD*>(locked.pBits);
        back->UnlockRect();
        return value;
    };
    // A partial clear over a whole one, a whole one over both, then a partial one again.
    const struct {
        D3DRECT rect;
        D3DCOLOR color;
        DWORD inside, outside;
    } steps[] = {{{0, 0, 800, 600}, 0xFF112233, 0xFF112233, 0xFF112233},
                 {{10, 10, 20, 20}, 0xFF445566, 0xFF445566, 0xFF112233},
                 {{0, 0, 800, 600}, 0xFF778899, 0xFF778899, 0xFF778899},
                 {{10, 10, 20, 20}, 0xFFAABBCC, 0xFFAABBCC, 0xFF778899}};
    for (const auto& step : steps) {
        ASSERT_EQ(device->Clear(1, &step.rect, D3DCLEAR_TARGET, step.color, 1.0f, 0), D3D_OK);
        EXPECT_EQ(pixel(15, 15), step.inside);
        EXPECT_EQ(pixel(799, 599), step.outside);
        EXPECT_EQ(pixel(9, 15), step.outside);
    }
    back->Release();
}
