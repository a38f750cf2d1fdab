// The points the game model reads through the client's mesh adapter, over the models' own objects
// loaded from the generated archive on the GL back end: a held weapon's point lists in its own space,
// the body parts' point sets of a race's creature project (posed at an animation and frame on request)
// and every point of its marker sets, never more than the caller's capacity.

#include "client/LogicMeshes.h"
#include "models/PointBody.h"
#include "tests/models/ModelPixels.h"
#include "tools/gamedata/DemoContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kUnknownAnimation = 99;

class MeshAdapterPointsGLTest : public ModelPixels {
protected:
    void SetUp() override {
        ModelPixels::SetUp();
        ASSERT_TRUE(projects.ok());
        g_pD3DDevice = device;
        creature.reset(static_cast<ModelCreatureMesh*>(factory.LoadCreatureProject("humanm.prj")));
        ASSERT_TRUE(creature->IsLoaded());
    }
    void TearDown() override {
        creature.reset();
        g_pD3DDevice = nullptr;
        ModelPixels::TearDown();
    }
    // Every point of the creature's marker sets posed at the animation and frame, by the model itself.
    std::vector<D3DXVECTOR3> markerPointsOfTheModel(int animation, int frame) {
        MeshPointSet** sets = nullptr;
        int count = 0;
        std::vector<D3DXVECTOR3> points;
        if (!creature->Object()->PoseAndGetMarkerPoints(animation, frame, &sets, &count)) {
            return points;
        }
        for (int i = 0; i < count; ++i) {
            points.insert(points.end(), sets[i]->Points.begin(), sets[i]->Points.end());
        }
        return points;
    }

    ModelSetArchive projects{true};
    ModelMeshFactory factory;
    std::unique_ptr<ModelCreatureMesh> creature;
};

TEST_F(MeshAdapterPointsGLTest, AHeldWeaponGivesItsPointListsInItsOwnSpace) {
    std::unique_ptr<MeshObject> sword(factory.LoadMesh("models\\sword.msh", MeshFactory::kRigid));
    CMeshObject* object = modelObjectOf(sword.get());
    ASSERT_NE(object, nullptr);
    const std::vector<std::vector<D3DXVECTOR3>> lists = sword->GetPointLists();
    const std::vector<MeshPointList>& own = object->GetMeshPointLists();
    ASSERT_FALSE(own.empty());
    ASSERT_EQ(lists.size(), own.size());
    for (size_t i = 0; i < lists.size(); ++i) {
        ASSERT_EQ(lists[i].size(), static_cast<size_t>(own[i].GetPointCount())) << i;
        for (size_t j = 0; j < lists[i].size(); ++j) {
            EXPECT_EQ(lists[i][j],
                      D3DXVECTOR3(own[i].Points[3 * j], own[i].Points[3 * j + 1], own[i].Points[3 * j + 2]))
                << i << " " << j;
        }
    }
    // The blade: from the hilt to the tip.
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_FLOAT_EQ(lists[0][0].y, 0.19f);
    EXPECT_FLOAT_EQ(lists[0][1].y, 1.19f);
    // The same object moved by a transform keeps its lists in its own space.
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 5.0f, 6.0f, 7.0f);
    sword->SetTransform(moved, 2.0f);
    EXPECT_EQ(sword->GetPointLists(), lists);
}

TEST_F(MeshAdapterPointsGLTest, PartPointsAreTheProjectsBodyPartsPosedOnRequest) {
    MeshPointSet** sets = nullptr;
    const int count = creature->GetPartPoints(&sets);
    ASSERT_GT(count, 0);
    ASSERT_EQ(count, static_cast<int>(creature->Object()->GetPointBodies().size()));
    int segments = 0;
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(sets[i], nullptr);
        EXPECT_EQ(sets[i]->pBody, creature->Object()->GetPointBodies()[static_cast<size_t>(i)].get()) << i;
        EXPECT_EQ(sets[i]->Points.size(), static_cast<size_t>(sets[i]->iPointCount)) << i;
        segments += sets[i]->iKind == kBodySegment && sets[i]->Points.size() == 2 ? 1 : 0;
    }
    EXPECT_GT(segments, 0) << "the body's collision parts";

    MeshPointSet** posed = nullptr;
    EXPECT_EQ(creature->PoseAndGetPartPoints(demo::kAnimWalk, 500, &posed), count);
    EXPECT_EQ(creature->Object()->GetCurrentAnimationId(), demo::kAnimWalk);
    EXPECT_EQ(creature->Object()->GetCurrentFrame(), 500);
    EXPECT_EQ(creature->PoseAndGetPartPoints(kUnknownAnimation, 0, &posed), 0);

    ModelCreatureMesh unloaded(std::make_unique<CCreatureObject>(0));
    EXPECT_EQ(unloaded.GetPartPoints(&sets), 0);
    EXPECT_EQ(unloaded.PoseAndGetPartPoints(demo::kAnimIdle, 0, &sets), 0);
}

TEST_F(MeshAdapterPointsGLTest, MarkerPointsAreEveryPointUpToTheCapacity) {
    const std::vector<D3DXVECTOR3> expected = markerPointsOfTheModel(demo::kAnimIdle, 0);
    ASSERT_FALSE(expected.empty()) << "the project's marker";
    constexpr int kRoom = 64;
    ASSERT_LT(expected.size(), static_cast<size_t>(kRoom));
    float xyz[3 * kRoom];
    const int written = creature->PoseAndGetMarkerPoints(demo::kAnimIdle, 0, xyz, kRoom);
    ASSERT_EQ(written, static_cast<int>(expected.size()));
    for (int i = 0; i < written; ++i) {
        EXPECT_EQ(D3DXVECTOR3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]), expected[static_cast<size_t>(i)])
            << i;
    }

    // One point less room than there are points: the rest stays unwritten.
    const int capacity = written - 1;
    std::fill(std::begin(xyz), std::end(xyz), -7.0f);
    EXPECT_EQ(creature->PoseAndGetMarkerPoints(demo::kAnimIdle, 0, xyz, capacity), capacity);
    EXPECT_EQ(xyz[3 * capacity], -7.0f);
    EXPECT_EQ(creature->PoseAndGetMarkerPoints(kUnknownAnimation, 0, xyz, kRoom), 0);
}

} // namespace
