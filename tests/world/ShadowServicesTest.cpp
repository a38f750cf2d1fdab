// The client's shadow services of the game model: a creature made with them has a shadow of size 2,
// its buffer is released when the creature goes, and the size follows the name of its creature mesh.

#include "client/ShadowServices.h"
#include "client/LogicMeshes.h"
#include "logic/LogicServices.h"
#include "logic/MobClient.h"
#include "models/CreatureObject.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ShadowServices, ACreaturesShadowRecord) {
    LogicServices services;
    addShadowServices(services);
    setLogicServices(services);
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = createTestDevice(&d3d);
    ASSERT_NE(device, nullptr);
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
    EXPECT_EQ(device->Release(), 0u) << "the shadow buffer outlived its creature";
    d3d->Release();
    setLogicServices(LogicServices{});
}

} // namespace
