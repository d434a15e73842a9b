// Culling groups made from script code: spheres read in place and limited by
// their count, bands from a point or a transform, the queries, the argument
// checks, and a group that leaves the cull when disposed or destroyed.
#include <string>
#include <vector>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/LOD/CullingGroup.h"
#include "Runtime/Scripting/Bindings/LODGroupBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CullingGroup.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// In front of the camera: z >= 0.
const float kFront[1][4] = {{0, 0, 1, 0}};

// Gives each test a camera of its own and a culling group aimed at it. Nothing here renders; a
// test runs the cull itself through Cull.
struct ScriptCullingGroups : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // SetUp runs for each test, but the classes and bindings are registered once for the
        // process.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeGraphicsModuleClasses();
            InitializeCameraModuleClasses();
            RegisterCullingGroupBindings();
            RegisterTransformBindings();
        }
        go = New<GameObject>("Eye");
        camera = go->AddComponent<OrvanEngine::Camera>();
        ASSERT_TRUE(camera);
        group = New<CullingGroup>();
        group->set_targetCamera(camera);
    }
    void TearDown() override
    {
        // A test may have disposed the group already, so this relies on a second Dispose doing
        // nothing. The group goes before the game object whose camera it points to.
        group->Dispose();
        Object::DestroyImmediate(go);
        ScriptWorld::TearDown();
    }
    // An id of 0 stands for the fixture's camera. The single plane z >= 0 is the whole frustum, so
    // there is no far limit and no side to fall out of.
    void Cull(InstanceID id = 0) { UpdateCullingGroups(id ? id : camera->GetInstanceID(), kFront, 1); }
    // Picks one of the three query overloads: options 1 asks by visibility and ignores band, 2
    // asks by band and ignores visible, and any other value asks by both. room is the length of
    // the result array and so the most indices that can come back.
    std::vector<int32_t> Query(bool visible, int32_t band, int32_t options, int32_t first = 0, int32_t room = 8)
    {
        Ref<Array<int32_t>> result = New<Array<int32_t>>(room);
        int32_t n = options == 1 ? group->QueryIndices(visible, result, first)
                                 : (options == 2 ? group->QueryIndices(band, result, first) : group->QueryIndices(visible, band, result, first));
        // The query returns how many indices it wrote; the rest of the array is left out.
        return std::vector<int32_t>(result->begin(), result->begin() + n);
    }
    // Puts spheres of radius 1 on the z axis, so that one number decides both the side of the
    // plane and the distance from the origin. At -5 a sphere reaches up to -4 and is wholly behind
    // the plane.
    static Ref<Array<BoundingSphere>> Spheres(std::initializer_list<float> zs)
    {
        Ref<Array<BoundingSphere>> spheres = New<Array<BoundingSphere>>(static_cast<int32_t>(zs.size()));
        int32_t i = 0;
        for (float z : zs)
            (*spheres)[i++] = BoundingSphere(Vector3(0, 0, z), 1);
        return spheres;
    }

    Ref<GameObject> go;
    Ref<OrvanEngine::Camera> camera;
    Ref<CullingGroup> group;
};
} // namespace

TEST_F(ScriptCullingGroups, SpheresAreReadInPlaceAndTheirCountLimitsTheCull)
{
    EXPECT_EQ(group->get_targetCamera().Get(), camera.Get());
    Ref<Array<BoundingSphere>> spheres = Spheres({5, -5, 8});
    group->SetBoundingSpheres(spheres);
    Cull();
    EXPECT_TRUE(group->IsVisible(0));
    EXPECT_FALSE(group->IsVisible(1));
    EXPECT_EQ(Query(true, 0, 1), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Query(false, 0, 1), std::vector<int32_t>{1});
    EXPECT_EQ(Query(true, 0, 1, 1), std::vector<int32_t>{2}) << "from the first index on";
    EXPECT_EQ(Query(true, 0, 1, 0, 1), std::vector<int32_t>{0}) << "no more than the result holds";

    // Moved in the array itself: the next cull sees it.
    (*spheres)[1].position = Vector3(0, 0, 3);
    // SetBoundingSpheres is not called again: the group reads the script's own array, and the
    // change counts from the next cull on.
    Cull();
    EXPECT_TRUE(group->IsVisible(1));

    // Another camera's cull tests no visibility: the spheres count as unseen.
    Cull(camera->GetInstanceID() + 2);
    EXPECT_EQ(Query(true, 0, 1), std::vector<int32_t>{});

    // Index 2 is still in the array and in front of the camera, but no longer counted. Index 1 is
    // visible since it was moved to z = 3.
    group->SetBoundingSphereCount(2);
    Cull();
    EXPECT_EQ(Query(true, 0, 1), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(RaisedMessage<IndexOutOfRangeException>([&] { group->IsVisible(2); }),
              "Bounding sphere index 2 is outside the 2 spheres of the culling group.");
    EXPECT_THROW(group->GetDistance(-1), IndexOutOfRangeException);
    // The upper limit is the length of the array, 3, and not the count of 2 in force, which is why
    // the count can be raised to 3 again below.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { group->SetBoundingSphereCount(4); }),
              "Bounding sphere count 4 is outside 0 to 3, the length of the bounding sphere array.");
    EXPECT_THROW(group->QueryIndices(true, nullptr, 0), ArgumentNullException);
    group->SetBoundingSphereCount(3);
    Cull();
    EXPECT_TRUE(group->IsVisible(2)) << "the sphere counted again";

    group->SetBoundingSpheres(nullptr);
    // Without an array there are no spheres, so even index 0 is out of range.
    EXPECT_THROW(group->IsVisible(0), IndexOutOfRangeException);
}

TEST_F(ScriptCullingGroups, BandsCountFromThePointOrALiveTransformAndPastTheLastIsUnseen)
{
    group->SetBoundingSpheres(Spheres({5, 15, 31}));
    // Two limits make three bands: up to 10 is band 0, up to 20 is band 1, and what lies beyond is
    // 2. The spheres at 5, 15 and 31 fall into one each.
    Ref<Array<float>> distances = New<Array<float>>(2);
    (*distances)[0] = 10;
    (*distances)[1] = 20;
    group->SetBoundingDistances(distances);
    group->SetDistanceReferencePoint(Vector3(0, 0, 0));
    Cull();
    EXPECT_EQ(group->GetDistance(0), 0);
    EXPECT_EQ(group->GetDistance(1), 1);
    EXPECT_EQ(group->GetDistance(2), 2);
    EXPECT_FALSE(group->IsVisible(2)) << "in the frustum, but beyond the last band";
    EXPECT_EQ(Query(true, 1, 3), std::vector<int32_t>{1});
    // Asked by band alone, the query still finds the sphere that the last check called unseen.
    EXPECT_EQ(Query(false, 2, 2), std::vector<int32_t>{2});

    Ref<GameObject> marker = New<GameObject>("Marker");
    marker->get_transform()->set_position(Vector3(0, 0, 30));
    // Measured from z = 30 the order turns round: the sphere at 31 is in band 0, while the one at
    // 5 is about 25 away and past the last limit.
    group->SetDistanceReferencePoint(marker->get_transform());
    Cull();
    EXPECT_EQ(group->GetDistance(2), 0);
    EXPECT_EQ(group->GetDistance(0), 2);
    // Gone, the transform leaves the stored point in charge again.
    Object::DestroyImmediate(marker);
    Cull();
    // The point set before, the origin, was kept while the transform was in use, so the sphere at
    // 5 is back in band 0.
    EXPECT_EQ(group->GetDistance(0), 0);

    (*distances)[1] = 10;
    // The limits are now 10 and 10, so equal neighbours are refused too: each limit must be
    // greater than the one before.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { group->SetBoundingDistances(distances); }), "Bounding distances must be in ascending order.");
    group->SetBoundingDistances(nullptr);
    Cull();
    EXPECT_TRUE(group->IsVisible(2)) << "no bands, nothing beyond them";
    EXPECT_EQ(group->GetDistance(2), 0);
}

TEST_F(ScriptCullingGroups, ADisposedGroupLeavesTheCullAndAnswersNothing)
{
    // The group of the fixture is included in this number. Comparing with it keeps the test
    // independent of other groups in the scene.
    const size_t listed = GetSceneCullingGroupCount();
    group->SetBoundingSpheres(Spheres({5}));
    group->Dispose();
    EXPECT_EQ(GetSceneCullingGroupCount(), listed - 1);
    // A disposed group answers false where a live one without spheres would raise for index 0.
    EXPECT_FALSE(group->IsVisible(0));
    EXPECT_EQ(Query(true, 0, 1), std::vector<int32_t>{});
    group->SetBoundingSphereCount(1);   // nothing to set
    // Must pass without raising as well, though the native group is gone.
    group->SetBoundingSpheres(Spheres({1, 2}));

    // Let go of without Dispose: reported, and still freed (the leak check would tell).
    LogCapture log;
    {
        // The inner scope drops the last reference. Spheres, a camera and a cull come first, so
        // that the group goes while it is in full use.
        Ref<CullingGroup> forgotten = New<CullingGroup>();
        forgotten->SetBoundingSpheres(Spheres({5, 6}));
        forgotten->set_targetCamera(camera);
        Cull();
    }
    EXPECT_TRUE(log.ExpectMessages(
        {"Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash."}));
    // The forgotten group has left the list too, which keeps the next cull from reaching it.
    EXPECT_EQ(GetSceneCullingGroupCount(), listed - 1);
}
} // namespace OrvanEngine::scripttest
