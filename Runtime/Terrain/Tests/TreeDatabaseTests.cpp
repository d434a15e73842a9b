// The placed trees' check: positions clamped onto the terrain, trees of a prototype that does
// not exist removed in order with one error per index, however many trees name it.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Testing/LogCapture.h"

TEST(TreeDatabaseTest, TreesOfMissingPrototypesGoWithOneErrorPerIndexAndPositionsStayOnTheTerrain)
{
    AddTerrainModuleClasses();
    InitializeLoadingModuleClasses();
    TerrainData* data = CreateObjectFromCode<TerrainData>(kMemTerrain);
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.GetPrototypes().resize(3);
    struct Placed
    {
        Vector3f position;
        int32_t index;
    };
    const Placed placed[] = {{Vector3f(1.5f, -0.2f, 0.5f), 0}, {Vector3f(0.1f, 0.1f, 0.1f), 5}, {Vector3f(0.2f, 0.2f, 0.2f), 2},
                             {Vector3f(0.3f, 0.3f, 0.3f), 7}, {Vector3f(0.4f, 0.4f, 0.4f), 5}, {Vector3f(0.5f, 0.5f, 0.5f), -1},
                             {Vector3f(0.6f, 0.6f, 0.6f), 1}};
    for (const Placed& p : placed)
    {
        TreeInstance t;
        t.position = p.position;
        t.index = p.index;
        trees.GetInstances().push_back(t);
    }
    LogCapture log;
    trees.ValidateTrees();
    EXPECT_TRUE(log.ExpectMessages({"Tree removed: invalid prototype -1", "Tree removed: invalid prototype 5", "Tree removed: invalid prototype 7"}));
    ASSERT_EQ(trees.GetInstances().size(), 3u);
    EXPECT_EQ(trees.GetInstances()[0].index, 0);
    EXPECT_EQ(trees.GetInstances()[1].index, 2);
    EXPECT_EQ(trees.GetInstances()[2].index, 1);
    EXPECT_EQ(trees.GetInstances()[0].position.x, 1.0f);
    EXPECT_EQ(trees.GetInstances()[0].position.y, 0.0f);
    EXPECT_EQ(trees.GetInstances()[0].position.z, 0.5f);
    // The consistency check of the asset runs it too: nothing left to remove.
    log.Clear();
    data->CheckConsistency();
    EXPECT_TRUE(log.ExpectNothing());
    DestroyObject(data);
}
