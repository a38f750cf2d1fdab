// The client's wiring keeps two statics that the frames use, the mesh factory of the game model and the
// player logic's motion grid over the map: both outlive exit's static destructors, which an exit() on
// another thread runs while the frame goes on.

#include "client/LogicWiring.h"
#include "client/PlayerLogicWiring.h"
#include "logic/MotionGrid.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tests/support/ExitTimeStatics.h"
#include "world/GameMap.h"

namespace {

using WiringStatics = PlayerLogicTest;

// A mesh missing from the archive still gives its empty object.
bool loadAMissingMesh() {
    std::unique_ptr<MeshObject> mesh(meshFactory()->LoadMesh("models\\missing.msh", MeshFactory::kRigid));
    return mesh != nullptr && mesh->AsCreature() == nullptr;
}

void linkTheMotionGrid() {
    g_pGameMap = new CGameMap;
    StartupHooks hooks;
    wirePlayerLogicStartup(hooks);
    hooks.linkMapBoxes();
}

// A map without boxes refuses every step.
bool stepOnTheMotionGrid() {
    D3DXVECTOR3 allowed(1.0f, 1.0f, 1.0f);
    const float dims[2] = {0.5f, 0.5f};
    return g_pPlayerLogic->m_pMapBoxes->MoveObject(*g_pPlayer, D3DXVECTOR3(10.0f, 0.0f, 10.0f),
                                                   D3DXVECTOR3(1.0f, 0.0f, 0.0f), allowed, dims) == 1;
}

} // namespace

TEST_F(WiringStatics, OutliveTheStaticDestructors) {
    const std::vector<ExitTimeStatic> statics = {
        {"mesh factory", wireLogicServices, loadAMissingMesh},
        {"motion grid", linkTheMotionGrid, stepOnTheMotionGrid},
    };
    expectStaticsOutliveExit(statics, [this] {
        std::error_code ignored;
        std::filesystem::remove_all(dir.path(""), ignored);
    });
}
