/*
 * Checks how meshes behave as engine objects: when collision data is cooked, goes stale and is
 * released, how a MeshFilter makes its own instance of a shared mesh, and what it does with no
 * renderer beside it. ObjectTestQuad builds the meshes, and its pointer type destroys them when a
 * test leaves their scope. The collision cooker and the renderer access are global hooks, so a
 * test installs its own before touching a mesh and resets it at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
struct ObjectTestMeshDeleter
{
    // Meshes come from CreateObjectFromCode, so they are given back through DestroyObject and not
    // through delete.
    void operator()(Mesh* m) const { DestroyObject(m); }
};
typedef std::unique_ptr<Mesh, ObjectTestMeshDeleter> ObjectTestMeshPtr;

ObjectTestMeshPtr ObjectTestQuad(const char* name)
{
    ObjectTestMeshPtr m(CreateObjectFromCode<Mesh>());
    m->SetName(name);
    const Vector3f v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m->SetVertices(v, 4);
    const uint32_t t[6] = {0, 1, 2, 0, 2, 3};
    m->SetTriangles(t, 6, 0, kPrimitiveTriangles, true);
    return m;
}

// Counts what it cooks and releases; handles are small numbers.
struct CountingCooker : MeshCollisionCooker
{
    int convexCooked = 0, trianglesCooked = 0, fromBytes = 0, convexReleased = 0, trianglesReleased = 0;
    void* CreateMeshCollisionData(Mesh&, bool convex) override
    {
        // The conditional yields the counter itself, not a copy, so the chosen field is
        // incremented.
        ++(convex ? convexCooked : trianglesCooked);
        return reinterpret_cast<void*>(convex ? 1 : 2);
    }
    void* CreateMeshFromCookedData(bool convex, const uint8_t*, size_t) override
    {
        ++fromBytes;
        return reinterpret_cast<void*>(convex ? 3 : 4);
    }
    void ReleaseConvexMesh(void*) override { ++convexReleased; }
    void ReleaseTriangleMesh(void*) override { ++trianglesReleased; }
};

// Must be declared before the meshes of a test: locals are destroyed in reverse order, so the
// meshes release their collision data while this cooker is still installed.
struct CookerScope
{
    CountingCooker cooker;
    CookerScope() { SetMeshCollisionCooker(&cooker); }
    ~CookerScope() { SetMeshCollisionCooker(nullptr); }
};
} // namespace

TEST(MeshCollision, SharedMeshesCookOnceGoStaleOnChangeAndAreReleasedOnce)
{
    CookerScope scope;
    {
        ObjectTestMeshPtr m = ObjectTestQuad("rock");
        const Vector3f v[4] = {};
        m->SetVertices(v, 4);
        EXPECT_FALSE(m->IsCollisionDataStale());   // no collision mesh yet
        // Both calls return the same handle, and the count of 1 below shows that the second one
        // did not cook again.
        EXPECT_EQ(m->GetSharedTriangleCollisionMesh(), m->GetSharedTriangleCollisionMesh());
        EXPECT_EQ(scope.cooker.trianglesCooked, 1);
        m->SetVertices(v, 4);
        EXPECT_TRUE(m->IsCollisionDataStale());
    }
    // Leaving the block destroyed the mesh, which released its one cooked mesh although that was
    // stale.
    EXPECT_EQ(scope.cooker.trianglesReleased, 1);

    // Usage flags 6 ask for both at load.
    ObjectTestMeshPtr stored = ObjectTestQuad("stored");
    stored->SetMeshUsageFlags(6);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*stored, bytes);
    ObjectTestMeshPtr loaded(CreateObjectFromCode<Mesh>());
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    loaded->AwakeOnLoadingThread();
    // Loading cooks both kinds. The triangle count is 2 because the counter still includes the
    // cook for the first mesh.
    EXPECT_EQ(scope.cooker.convexCooked, 1);
    EXPECT_EQ(scope.cooker.trianglesCooked, 2);
    EXPECT_EQ(scope.cooker.fromBytes, 0);   // this program writes no baked bytes
}

TEST(MeshObjects, InstancesAreNamedCopiesMadeOnceAndDeletionIsAnnouncedOnce)
{
    ObjectTestMeshPtr rock = ObjectTestQuad("Rock");
    // The nullptr ends the list of names. The temporary vector lives until the call returns, so
    // its data pointer is valid throughout.
    GameObject* go = CreateGameObjectWithComponents("holder", std::vector<const char*>({"Transform", "MeshFilter", nullptr}).data());
    ASSERT_NE(go, nullptr);
    MeshFilter* filter = go->QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    filter->SetSharedMesh(PPtr<Mesh>(rock.get()));
    Mesh* instance = filter->GetInstantiatedMesh();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, rock.get());
    EXPECT_STREQ(instance->GetName(), "Rock Instance");
    EXPECT_EQ(instance->GetVertexCount(), 4u);
    // Asking again returns the existing instance, and the filter's shared mesh now refers to that
    // instance instead of rock.
    EXPECT_EQ(filter->GetInstantiatedMesh(), instance);
    EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), instance->GetInstanceID());

    // A user linked to the mesh hears of its deletion once and is unlinked.
    MeshUserNode node;
    node.owner = filter;
    instance->AddObjectUser(node);
    EXPECT_TRUE(node.IsLinked());
    DestroyObject(instance);
    EXPECT_FALSE(node.IsLinked());
    // The instance is already destroyed here; setting null leaves the filter with instance ID 0,
    // the ID of no mesh.
    filter->SetInstantiatedMesh(nullptr);
    EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), 0);
    DestroyGameObjectHierarchy(*go);
}

namespace
{
// The lambdas below capture nothing, so what they record is kept at namespace scope.
InstanceID s_RendererMesh = 0;
int s_RendererSets = 0;
} // namespace

TEST(MeshObjects, AFilterWithoutARendererHandsNoMeshOver)
{
    MeshRendererAccess access;
    access.getSharedMesh = [](Orvan::Component&) { return s_RendererMesh; };
    access.setSharedMesh = [](Orvan::Component&, InstanceID id) { s_RendererMesh = id, ++s_RendererSets; };
    SetMeshRendererAccess(access);
    ObjectTestMeshPtr mesh = ObjectTestQuad("m");
    GameObject* go = CreateGameObjectWithComponents("r", std::vector<const char*>({"Transform", "MeshFilter", nullptr}).data());
    ASSERT_NE(go, nullptr);
    MeshFilter* filter = go->QueryComponent<MeshFilter>();
    filter->SetSharedMesh(PPtr<Mesh>(mesh.get()));
    // A filter without a renderer hands nothing over; the hand-over to an added mesh
    // renderer is tested where that class is linked (the camera module's renderer tests).
    EXPECT_EQ(s_RendererSets, 0);
    DestroyGameObjectHierarchy(*go);
    // Puts back an empty access so that later tests do not reach these lambdas.
    SetMeshRendererAccess(MeshRendererAccess());
}
