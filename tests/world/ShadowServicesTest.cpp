// The client's shadow services of the game model: a creature made with them has a shadow of size 2,
// its buffer is released when the creature goes, the size follows the name of its creature mesh, and
// its shadow is drawn where it stands.

#include "client/ShadowServices.h"
#include "client/LogicMeshes.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/InputStep.h"
#include "engine/shadows/ProjectiveShadow.h"
#include "engine/shadows/ShadowResources.h"
#include "logic/LogicServices.h"
#include "logic/MobClient.h"
#include "models/CreatureObject.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The services registered and a device of the null back end; the device must end with nothing left.
class ShadowServices : public testing::Test {
protected:
    void SetUp() override {
        LogicServices services;
        addShadowServices(services);
        setLogicServices(services);
        device = createTestDevice(&d3d);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(device->Release(), 0u) << "the shadow buffer outlived its creature";
        d3d->Release();
        setLogicServices(LogicServices{});
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

TEST_F(ShadowServices, ACreaturesShadowRecord) {
    {
        MobClient model(nullptr);
        EXPECT_EQ(model.m_Shadow.fSize, 2.0f);
        EXPECT_EQ(model.m_Shadow.pVertexBuffer, nullptr);
        ASSERT_EQ(device->CreateVertexBuffer(3072 * 36, 0, D3DFVF_XYZ, D3DPOOL_MANAGED,
                                             &model.m_Shadow.pVertexBuffer),
                  D3D_OK);
        // A "thull" creature mesh: size 4; without a mesh of the models: 2.
        auto thull = std::make_unique<CCreatureObject>(0);
        thull->SetMeshName("creatures\\thull.msh");
        ModelCreatureMesh mesh(std::move(thull));
        model.m_pMesh = &mesh;
        logicServices().shadowScaleForCreature(&model);
        EXPECT_EQ(model.m_Shadow.fSize, 4.0f);
        model.m_pMesh = nullptr;
        logicServices().shadowScaleForCreature(&model);
        EXPECT_EQ(model.m_Shadow.fSize, 2.0f);
    }
}

// The ground point that the terrain was asked about, and the draws.
D3DXVECTOR3 g_AskedPoint;
int g_ShadowDraws = 0;

int collectAt(const D3DXVECTOR3&, float, const D3DXVECTOR3& point, IDirect3DVertexBuffer8*,
              const D3DXVECTOR3&, float, float, int) {
    g_AskedPoint = point;
    return 2;
}

HRESULT countDraw(IDirect3DDevice8*, IDirect3DTexture8*, IDirect3DVertexBuffer8*, int, int32_t) {
    ++g_ShadowDraws;
    return D3D_OK;
}

TEST_F(ShadowServices, ACreaturesShadowIsDrawnWhereItStands) {
    g_D3DWrapper.m_pDevice = device;
    g_pD3DDevice = device;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                    &g_ShadowResources.pCircleTexture),
              D3D_OK);
    setShadowTerrainHooks({collectAt, countDraw, [] { return D3DCOLOR{0xFF808080}; }});
    g_ShadowDraws = 0;
    g_iShadowQuality = 1;
    g_vPlayerPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    {
        MobClient model(nullptr);
        model.m_vPos = D3DXVECTOR3(3.0f, 0.0f, 4.0f);
        logicServices().renderProjectiveShadow(&model);
        EXPECT_EQ(g_ShadowDraws, 0) << "no creature model, no shadow";
        ModelCreatureMesh mesh(std::make_unique<CCreatureObject>(0));
        model.m_pMesh = &mesh;
        logicServices().renderProjectiveShadow(&model);
        EXPECT_EQ(g_ShadowDraws, 1);
        EXPECT_FLOAT_EQ(g_AskedPoint.x, 3.0f);
        EXPECT_FLOAT_EQ(g_AskedPoint.z, 4.0f);
        model.m_pMesh = nullptr;
    }
    releaseShadows();
    setShadowTerrainHooks({});
    g_iShadowQuality = 2;
    g_D3DWrapper.m_pDevice = nullptr;
    g_pD3DDevice = nullptr;
}

} // namespace
