// The demo's player races loaded as the world logic loads them, through the client's mesh adapter on
// the GL back end: every part mesh a race file names has a record in the demo's mesh index and an entry
// in the demo's model archive that loads, the default pieces as part models and the heads as heads.

#include "client/LogicMeshes.h"
#include "logic/CreatureTypes.h"
#include "logic/Race.h"
#include "tests/logic/LogicFiles.h"
#include "tests/models/CreatureFixtures.h"
#include "tests/models/MeshFixtures.h"
#include "tests/models/ModelPixels.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DemoRacePartsGLTest : public ModelPixels {
protected:
    void SetUp() override {
        ModelPixels::SetUp();
        ASSERT_TRUE(projects.ok());
        g_pD3DDevice = device;
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        dir.openTables();
        ASSERT_GT(LoadCreaturesInfo(), 0);
        setMeshFactory(&factory);
    }
    void TearDown() override {
        setMeshFactory(nullptr);
        g_pD3DDevice = nullptr;
        ModelPixels::TearDown();
    }

    ModelSetArchive projects{true};
    ScratchGameDir dir{"race_parts"};
    ModelMeshFactory factory;
};

// The part's file in the demo's model archive: "models\<project name without .prj>_<piece>.msh".
std::string partPath(int32_t race, const char* piece) {
    const std::string project = demo::kCreatureTypes[race].project;
    return demo::kRacePartDirectory + project.substr(0, project.find('.')) + "_" + piece + ".msh";
}

// A part model loaded from that file, with the geometry a composition takes from it.
void expectPart(CreatureMesh* mesh, int32_t race, const char* piece) {
    auto* part = dynamic_cast<ModelCreatureMesh*>(mesh);
    ASSERT_NE(part, nullptr) << piece;
    EXPECT_EQ(part->Object()->GetMeshName(), partPath(race, piece));
    EXPECT_NE(part->Object()->GetCompositePart(), nullptr) << piece;
}

TEST_F(DemoRacePartsGLTest, EveryPartThePlayerRacesNameLoads) {
    for (int32_t index : {demo::kRaceHirudon, demo::kRaceHumanM}) {
        SCOPED_TRACE(index);
        CapturedLog log;
        CreatureMesh* base = nullptr;
        std::unique_ptr<Race> race(LoadRaceMeshes(index, base));
        std::unique_ptr<CreatureMesh> baseOwner(base);
        ASSERT_EQ(race->m_iIndex, index);
        ASSERT_TRUE(base != nullptr && base->IsLoaded());
        const std::string text = log.Text();
        EXPECT_EQ(text.find("did not load"), std::string::npos) << text;
        EXPECT_EQ(text.find("is left out"), std::string::npos) << text;
        ASSERT_EQ(race->m_PartModels.Count(), static_cast<int>(std::size(demo::kRaceDefaultPieces)));
        for (int p = 0; p < race->m_PartModels.Count(); ++p) {
            expectPart(race->m_PartModels[p], index, demo::kRaceDefaultPieces[p]);
        }
        ASSERT_EQ(race->m_iHeadCount, static_cast<int>(std::size(demo::kRaceHeads)));
        for (int h = 0; h < race->m_iHeadCount; ++h) {
            expectPart(race->m_apHeads[h], index, demo::kRaceHeads[h]);
        }
    }
}

} // namespace
