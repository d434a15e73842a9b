// The pathfinding kit's grid scan through the real 3D queries (its default
// probe): a floor box on the default layer is the ground, a pillar on the
// obstacle layer closes the cells it covers, and a path goes around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/GameManager.h"
#include "Runtime/Physics/PhysicsBindings.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine
{
namespace
{
using namespace scripttest;

struct PathfindingOverPhysics : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterPhysicsBindings();
        RegisterTransformBindings();
        manager = CreateObjectFromCode<PhysicsManager>();
        SetManager(kPhysicsManager, manager);
    }
    void TearDown() override
    {
        ScriptWorld::TearDown();
        SetManager(kPhysicsManager, nullptr);
        DestroyObject(manager);
    }
    Ref<GameObject> Box(const char* name, Vector3 position, Vector3 scale, int32_t layer)
    {
        Ref<GameObject> go = New<GameObject>(name);
        go->set_layer(layer);
        go->get_transform()->set_position(position);
        go->get_transform()->set_localScale(scale);
        EXPECT_TRUE(go->AddComponent<BoxCollider>() != nullptr);
        return go;
    }
    PhysicsManager* manager = nullptr;
};

TEST_F(PathfindingOverPhysics, AGridScanFindsTheGroundAndThePillarThroughThe3DQueries)
{
    Box("Floor", Vector3(0, -0.5f, 0), Vector3(20, 1, 20), 0);
    Box("Pillar", Vector3(5, 1, 0), Vector3(2, 2, 8), 8);
    Box("Ledge", Vector3(-5, 0.25f, -5), Vector3(2, 0.5f, 2), 0);
    Ref<GameObject> holder = New<GameObject>("Pathfinding");
    Ref<Pathfinding::PathfindingSystem> system = holder->AddComponent(TypeOf<Pathfinding::PathfindingSystem>()).As<Pathfinding::PathfindingSystem>();
    ASSERT_TRUE(system);
    Ref<Pathfinding::GridGraph> graph = system->AddGridGraph();
    graph->width = graph->depth = 20;
    graph->center = Vector3(0, 0, 0);
    graph->collision.mask = 1 << 8;
    graph->collision.heightMask = 1 << 0;
    graph->collision.fromHeight = 20.0f;
    system->Scan();
    // Cell (x, z) is centred on (x - 9.5, z - 9.5): the pillar covers x 4..6, z -4..4.
    ASSERT_TRUE(graph->GetNode(10, 10));
    EXPECT_TRUE(graph->GetNode(10, 10)->get_walkable());
    EXPECT_NEAR(graph->GetNode(10, 10)->get_position().y, 0.0f, 1e-3f);
    EXPECT_NEAR(graph->GetNode(4, 4)->get_position().y, 0.5f, 1e-3f); // on the ledge
    EXPECT_FALSE(graph->GetNode(14, 10)->get_walkable());
    EXPECT_FALSE(graph->GetNode(15, 12)->get_walkable());
    EXPECT_TRUE(graph->GetNode(12, 10)->get_walkable());
    EXPECT_TRUE(graph->GetNode(14, 15)->get_walkable());

    Ref<Pathfinding::Path> p = New<Pathfinding::Path>();
    p->m_Start = Vector3(0.5f, 0, 0.5f);
    p->m_End = Vector3(9.5f, 0, 0.5f);
    system->SearchNow(*p);
    ASSERT_FALSE(p->get_error()) << p->get_errorLog();
    float furthest = 0;
    for (const Vector3& v : p->get_vectorPath())
        furthest = std::max(furthest, std::fabs(v.z));
    EXPECT_GT(furthest, 4.0f); // around the pillar's end
    Object::DestroyImmediate(holder);
}
} // namespace
} // namespace OrvanEngine
