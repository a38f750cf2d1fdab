/*
 * Sets up a lit GL device and a map on disk so that a test can compare drawn pixels with expected
 * colours. A test calls OpenAll, View and Draw in that order: OpenAll loads segments and textures,
 * View sets the camera and collects the visible segments, and Draw runs the three passes over
 * them. The map and the global device pointer are shared by these steps, and TearDown closes the
 * map while the device still exists.
 */
#pragma once
// The terrain drawn on the GL back end (Mesa, offscreen): an orthographic camera 100 units above a
// segment looks straight down on a 40 x 40 square, five units per pixel of the 8 x 8 back buffer.

#include "emf_tools/EMFRenderSegment.h"
#include "engine/Frustum.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <cmath>
#include <functional>

constexpr float kHeight = 100.0f;

class RenderGL : public D3D8GLFixture {
protected:
    void SetUp() override {
        D3D8GLFixture::SetUp();
        g_pEMFDevice = device;
        device->SetVertexShader(EMF_VERTEX_FVF);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        // Points straight down, so a face whose normal points up gets the full diffuse light. With
        // ambient at 0 the light adds no other colour.
        light.Direction = {0.0f, -1.0f, 0.0f};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        D3DMATERIAL8 material{};
        material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_AMBIENT, 0);
        NoFog();
    }

    void TearDown() override {
        m_Map.Close();
        g_pEMFDevice = nullptr;
        D3D8GLFixture::TearDown();
    }

    void NoFog() {
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        // Beyond the camera's far plane of 500, so nothing in view is fogged until a test moves
        // the range.
        SetFloat(D3DRS_FOGSTART, 1000.0f);
        SetFloat(D3DRS_FOGEND, 2000.0f);
    }

    void SetFloat(D3DRENDERSTATETYPE state, float value) {
        DWORD bits;
        // The state takes the float's bit pattern; a cast to DWORD would store the integer 1000
        // for 1000.0f.
        std::memcpy(&bits, &value, 4);
        device->SetRenderState(state, bits);
    }

    // Writes and opens the built map, loads its segments and textures.
    void OpenAll(int columns, int rows, const std::vector<EMFSegmentBuilder>& built,
                 std::vector<uint8_t> waterPicture = {}, const std::function<void(EMFMapFiles&)>& edit = {}) {
        m_Files = builtMapFiles(columns, rows, built);
        if (edit) {
            // May replace the whole map, but its segment count must still match columns * rows,
            // which bounds the loading loop below.
            edit(m_Files);
        }
        if (!waterPicture.empty()) {
            m_Files.textures[kWater].second = std::move(waterPicture);
            m_Files.liquids[0].fScrollU = 0.0f;
            m_Files.liquids[0].fScrollV = 0.0f;
        }
        ASSERT_TRUE(emfWriteMap(m_Base, m_Files));
        testing::internal::CaptureStderr();
        int code = m_Map.Open(m_Base.c_str());
        for (int n = 0; code == EMF_OK && n < columns * rows; ++n) {
            code = m_Map.LoadSegment(n) ? EMF_OK : EMFERR_SEGMENT_LOAD_FAILED;
        }
        m_Map.LoadAllCachedTextures();
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(code, EMF_OK) << log;
    }

    // The camera above (x, z); the visible segments seen from `eye` (the camera's ground point by default).
    void View(float x, float z, const EMFVec3* eye = nullptr) {
        D3DXMATRIX view, projection, combined;
        const D3DXVECTOR3 from{x, kHeight, z};
        const D3DXVECTOR3 at{x, 0.0f, z};
        // The view runs along -y, so an up vector of +y would be parallel to it and give no usable
        // matrix.
        const D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        D3DXMatrixLookAtLH(&view, &from, &at, &up);
        D3DXMatrixOrthoLH(&projection, 40.0f, 40.0f, 1.0f, 500.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        D3DXMatrixMultiply(&combined, &view, &projection);
        CFrustum frustum;
        frustum.Update(combined);
        testing::internal::CaptureStderr();
        // `eye` affects only this collection, not the picture, so a segment can count as far while
        // the camera stays above it.
        m_Map.CollectVisible(frustum, eye ? *eye : EMFVec3{x, 0.0f, z});
        testing::internal::GetCapturedStderr();
    }

    void Draw() {
        clear(0xFF000000);
        testing::internal::CaptureStderr();
        m_Map.RenderOpaque();
        m_Map.RenderAlpha();
        m_Map.RenderLiquids();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "");
    }

    // Declared before m_Base, whose initialiser calls it.
    MapScratchDir m_Dir;
    std::string m_Base = m_Dir.file("kgb.gm");
    EMFMapFiles m_Files;
    CEMFRenderMap m_Map;
};
