// The 3D physics module through the script API, as game code meets it: a crate
// falling on a floor and the messages both sides get, the queries and their
// filters, the controller, cloth on a skin, the settings and the guarded inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Physics/IRaycast.h"
#include "Runtime/Physics/PhysicsBindings.h"
#include "Runtime/Physics/PhysicsCloth.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
std::vector<std::string>& PhysicsLog()
{
    static std::vector<std::string> log;
    return log;
}

// Records the physics messages its object receives.
class PhysicsReceiver : public MonoBehaviour
{
public:
    void OnCollisionEnter(Ref<Collision> c)
    {
        const Ref<ContactPoint> p = c->get_contacts()->Length() ? (*c->get_contacts())[0] : Ref<ContactPoint>();
        char normal[64] = "";
        if (p != nullptr)
            std::snprintf(normal, sizeof normal, " %+.0f", p->get_normal().y);
        PhysicsLog().push_back(Name(get_gameObject()) + ".Enter " + Name(c->get_collider()->get_gameObject()) + normal);
    }
    void OnCollisionExit(Ref<Collision> c) { PhysicsLog().push_back(Name(get_gameObject()) + ".Exit " + Name(c->get_collider()->get_gameObject())); }
    void OnTriggerEnter(Ref<Collider> c) { PhysicsLog().push_back(Name(get_gameObject()) + ".TriggerEnter " + Name(c->get_gameObject())); }
    void OnTriggerExit(Ref<Collider> c) { PhysicsLog().push_back(Name(get_gameObject()) + ".TriggerExit " + Name(c->get_gameObject())); }
    void OnControllerColliderHit(Ref<ControllerColliderHit> h)
    {
        PhysicsLog().push_back(Name(get_gameObject()) + ".ControllerHit " + Name(h->get_gameObject()));
    }
    void OnJointBreak(float force) { PhysicsLog().push_back(Name(get_gameObject()) + ".JointBreak " + (force > 0 ? "force" : "none")); }
};

struct PhysicsClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        AddGraphicsModuleClasses();
        AddPhysicsModuleClasses();
        InitializeScriptingModuleClasses();
    }
};
[[maybe_unused]] ::testing::Environment* const s_PhysicsEnvironment = ::testing::AddGlobalTestEnvironment(new PhysicsClassesEnvironment);

struct PhysicsWorld : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            ScriptImageBuilder img = RegisterScriptImage("PhysicsTest.dll");
            img.Class<PhysicsReceiver>("PhysicsTest", "PhysicsReceiver")
                .Base<MonoBehaviour>()
                .Method("OnCollisionEnter", &PhysicsReceiver::OnCollisionEnter)
                .Method("OnCollisionExit", &PhysicsReceiver::OnCollisionExit)
                .Method("OnTriggerEnter", &PhysicsReceiver::OnTriggerEnter)
                .Method("OnTriggerExit", &PhysicsReceiver::OnTriggerExit)
                .Method("OnJointBreak", &PhysicsReceiver::OnJointBreak)
                .Method("OnControllerColliderHit", &PhysicsReceiver::OnControllerColliderHit);
            RegisterPhysicsBindings();
            RegisterTransformBindings();
            // Message parameters are checked against the script classes the manager maps.
            auto* scripts = static_cast<MonoManager*>(CreateObjectFromCode(ClassID(MonoManager)));
            scripts->m_AssemblyNames = {"OrvanEngine.dll", "PhysicsTest.dll"};
            SetManager(kMonoManager, scripts);
            LogCapture quiet;
            scripts->AwakeAfterLoad(0);
        }
        manager = CreateObjectFromCode<PhysicsManager>();
        SetManager(kPhysicsManager, manager);
        PhysicsLog().clear();
    }
    void TearDown() override
    {
        ScriptWorld::TearDown();
        SetManager(kPhysicsManager, nullptr);
        DestroyObject(manager);
    }
    Ref<GameObject> Make(const char* name, Vector3 position, Vector3 scale = Vector3(1, 1, 1), int32_t layer = 0)
    {
        Ref<GameObject> go = New<GameObject>(name);
        go->set_layer(layer);
        go->get_transform()->set_position(position);
        go->get_transform()->set_localScale(scale);
        return go;
    }
    template <class T>
    Ref<T> Add(const Ref<GameObject>& go)
    {
        Ref<T> c = go->AddComponent<T>();
        EXPECT_TRUE(c != nullptr);
        return c;
    }
    template <class N, class S>
    static N& NativeOf(const Ref<S>& s)
    {
        return *static_cast<N*>(s->GetCachedNative());
    }
    // A frame of 0.02 s: the cloths' late update, then the step.
    void Step(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            for (::Cloth* cloth : std::vector<::Cloth*>(manager->GetCloths()))
                cloth->UpdateFrame(0.02f);
            manager->Simulate(0.02f);
        }
    }
    PhysicsManager* manager = nullptr;
};
} // namespace

TEST_F(PhysicsWorld, AFallingCrateRestsOnTheFloorAndBothSidesHearOfIt)
{
    Ref<GameObject> floor = Make("Floor", Vector3(0, 0, 0), Vector3(8, 0.5f, 8));
    Add<BoxCollider>(floor);
    Add<PhysicsReceiver>(floor);
    Ref<GameObject> crate = Make("Crate", Vector3(0, 2, 0));
    // A child collider's collision goes to the body's object.
    Ref<GameObject> lid = Make("Lid", Vector3(0, 2, 0));
    lid->get_transform()->SetParent(crate->get_transform());
    Add<BoxCollider>(lid);
    Add<Rigidbody>(crate);
    Add<PhysicsReceiver>(crate);
    const uint64_t before = manager->GetStepCount();
    Step(100);
    EXPECT_EQ(manager->GetStepCount(), before + 100);
    EXPECT_NEAR(crate->get_transform()->get_position().y, 0.75f, 0.03f);
    // The other side gets the negated normal.
    std::vector<std::string> log = PhysicsLog();
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"Crate.Enter Floor +1", "Floor.Enter Lid -1"}));
}

TEST_F(PhysicsWorld, InterpolationShowsThePreviousPoseAtZeroAndTheCurrentAtOne)
{
    Ref<GameObject> ball = Make("Ball", Vector3(0, 10, 0));
    Add<SphereCollider>(ball);
    ::Rigidbody& body = NativeOf<::Rigidbody>(Add<Rigidbody>(ball));
    body.m_Interpolate = 1;
    Step(5);
    const float before = body.GetPosition().y;
    Step(1);
    const float after = body.GetPosition().y;
    ASSERT_LT(after, before);
    manager->Interpolate(0);
    EXPECT_FLOAT_EQ(ball->get_transform()->get_position().y, before);
    manager->Interpolate(0.5f);
    EXPECT_NEAR(ball->get_transform()->get_position().y, (before + after) * 0.5f, 1e-5f);
    manager->Interpolate(1);
    EXPECT_FLOAT_EQ(ball->get_transform()->get_position().y, after);
}

TEST_F(PhysicsWorld, ExtrapolationRunsAheadByTheVelocitiesATeleportSkipsAFrameAndTheStepRestores)
{
    Ref<GameObject> ball = Make("Ball", Vector3(0, 10, 0));
    Add<SphereCollider>(ball);
    ::Rigidbody& body = NativeOf<::Rigidbody>(Add<Rigidbody>(ball));
    body.m_Interpolate = 2;
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(2, 0, 0));
    body.SetAngularVelocity(Vector3f(0, 3, 0));
    Step(2);
    const float x = body.GetPosition().x;
    manager->Interpolate(0.5f, 0.01f);
    EXPECT_NEAR(ball->get_transform()->get_position().x, x + 0.02f, 1e-5f);
    // Turned ahead by 0.03 radians about y as well.
    const Quaternion shown = ball->get_transform()->get_rotation();
    const Quaternionf actual = body.GetRotation();
    EXPECT_NEAR(2 * std::asin(std::fabs(shown.y * actual.w - shown.w * actual.y)), 0.03f, 1e-3f);
    // Before the next steps the transform shows the simulated pose again.
    manager->RestoreBodyPoses();
    EXPECT_FLOAT_EQ(ball->get_transform()->get_position().x, x);
    // After a teleport the transform is left alone until the next step.
    body.SetPosition(Vector3f(-4, 10, 0));
    manager->Interpolate(0.5f, 0.01f);
    EXPECT_FLOAT_EQ(ball->get_transform()->get_position().x, x);
    Step(1);
    manager->Interpolate(0.5f, 0.01f);
    EXPECT_NEAR(ball->get_transform()->get_position().x, body.GetPosition().x + 0.02f, 1e-5f);
    EXPECT_LT(body.GetPosition().x, -3.9f);
}

TEST_F(PhysicsWorld, AnEmptySceneIsMadeAnewWithTheManagersGravity)
{
    manager->m_Gravity = SettingsVector3{0, -3, 0};
    physkit::Scene* before = GetPhysicsScene();
    Ref<GameObject> floor = Make("Floor", Vector3(0, 0, 0));
    Add<BoxCollider>(floor);
    EXPECT_FALSE(manager->RebuildSceneIfEmpty());   // it holds an actor
    EXPECT_EQ(GetPhysicsScene(), before);
    Object::DestroyImmediate(floor);
    EXPECT_TRUE(manager->RebuildSceneIfEmpty());
    EXPECT_FLOAT_EQ(GetPhysicsScene()->GetGravity().y, -3.0f);
    manager->m_Gravity = SettingsVector3{0, -9.81f, 0};
    manager->AwakeAfterLoad(0);
}

TEST_F(PhysicsWorld, WithoutADynamicBodyNoStepRuns)
{
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0)));
    const uint64_t before = manager->GetStepCount();
    Step(3);
    EXPECT_EQ(manager->GetStepCount(), before);
}

TEST_F(PhysicsWorld, StepsOfRestingCratesNoOneListensToAllocateNothing)
{
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0), Vector3(8, 0.5f, 8)));
    std::vector<Ref<GameObject>> crates;
    for (int i = 0; i < 3; ++i)
    {
        crates.push_back(Make("Crate", Vector3(float(i) * 1.5f, 1, 0)));
        Add<BoxCollider>(crates.back());
        Add<Rigidbody>(crates.back());
    }
    // Landed and touching, not yet asleep: every step reports the same pairs.
    Step(50);
    for (const Ref<GameObject>& crate : crates)
        EXPECT_NEAR(crate->get_transform()->get_position().y, 0.75f, 0.03f);
    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount();
    Step(20);
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount() - before, 0u);
}

TEST_F(PhysicsWorld, AClearedMatrixBitLetsTheCrateFallThrough)
{
    manager->m_LayerCollisionMatrix[8] &= ~(1u << 9);
    manager->m_LayerCollisionMatrix[9] &= ~(1u << 8);
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0), Vector3(8, 0.5f, 8), 8));
    Ref<GameObject> crate = Make("Crate", Vector3(0, 2, 0), Vector3(1, 1, 1), 9);
    Add<BoxCollider>(crate);
    Add<Rigidbody>(crate);
    Step(60);
    EXPECT_LT(crate->get_transform()->get_position().y, -1.0f);
}

TEST_F(PhysicsWorld, DisablingAColliderInsideATriggerEndsThePairWithoutExit)
{
    Ref<GameObject> zone = Make("Zone", Vector3(0, 0, 0), Vector3(4, 4, 4));
    Ref<BoxCollider> zoneCollider = Add<BoxCollider>(zone);
    zoneCollider->set_isTrigger(true);
    Add<PhysicsReceiver>(zone);
    Ref<GameObject> ball = Make("Ball", Vector3(0, 0, 0));
    Ref<SphereCollider> sphere = Add<SphereCollider>(ball);
    Add<Rigidbody>(ball)->set_useGravity(false);
    Step(2);
    EXPECT_EQ(PhysicsLog(), (std::vector<std::string>{"Zone.TriggerEnter Ball"}));
    sphere->set_enabled(false);
    Step(3);
    EXPECT_EQ(PhysicsLog(), (std::vector<std::string>{"Zone.TriggerEnter Ball"}));
}

TEST_F(PhysicsWorld, RaysSkipLayerTwoAndTheirStartColliderOverlapsSearchAllLayers)
{
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0), Vector3(8, 0.5f, 8)));
    Add<BoxCollider>(Make("Hidden", Vector3(0, 3, 0), Vector3(1, 1, 1), 2));
    Ref<RaycastHit> hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -2, 0), hit));
    EXPECT_EQ(Name(hit->get_collider()->get_gameObject()), "Floor");
    EXPECT_NEAR(hit->get_distance(), 9.75f, 1e-3f);
    EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 3, 0), 0.2f)->Length(), 1);
    // A ray that starts inside a collider does not report it; a zero direction asks nothing.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, -1, 0), 0.2f));
    EXPECT_EQ(Physics::RaycastAll(Vector3(0, 10, 0), Vector3(0, 0, 0))->Length(), 0);
    // The start overlap: CapsuleCast leaves it out, CapsuleCastAll reports it at (0, 0, 0).
    Ref<RaycastHit> capsuleHit;
    EXPECT_FALSE(Physics::CapsuleCast(Vector3(0, -0.2f, 0), Vector3(0, 0.2f, 0), 0.1f, Vector3(1, 0, 0), capsuleHit, 0.5f));
    Ref<Array<Ref<RaycastHit>>> all = Physics::CapsuleCastAll(Vector3(0, -0.2f, 0), Vector3(0, 0.2f, 0), 0.1f, Vector3(1, 0, 0), 0.5f);
    ASSERT_EQ(all->Length(), 1);
    EXPECT_EQ((*all)[0]->get_point().x, 0.0f);
    EXPECT_EQ((*all)[0]->get_point().y, 0.0f);
    EXPECT_EQ((*all)[0]->get_distance(), 0.0f);
}

TEST_F(PhysicsWorld, LineSphereAndRayFormsReachTheSameQueries)
{
    Ref<GameObject> floor = Make("Floor", Vector3(0, 0, 0), Vector3(8, 0.5f, 8));
    Add<BoxCollider>(floor);
    Ref<GameObject> crate = Make("Crate", Vector3(0, 2, 0));
    Add<BoxCollider>(crate);
    Add<Rigidbody>(crate)->set_isKinematic(true);
    // A line of no length never hits; one through the floor does.
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 5, 0)));
    Ref<RaycastHit> hit;
    ASSERT_TRUE(Physics::Linecast(Vector3(2, 5, 0), Vector3(2, -5, 0), hit));
    EXPECT_NEAR(hit->get_distance(), 4.75f, 1e-3f);
    // The hit's transform is its body's when it has one, else its collider's.
    ASSERT_TRUE(Physics::Raycast(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)), hit));
    EXPECT_EQ(Name(hit->get_transform()->get_gameObject()), "Crate");
    EXPECT_TRUE(hit->get_rigidbody() != nullptr);
    ASSERT_TRUE(Physics::SphereCast(Vector3(2, 5, 0), 0.5f, Vector3(0, -1, 0), hit, 10));
    EXPECT_NEAR(hit->get_distance(), 4.25f, 0.02f);
    EXPECT_EQ(Name(hit->get_transform()->get_gameObject()), "Floor");
    EXPECT_TRUE(hit->get_rigidbody() == nullptr);
    EXPECT_FALSE(Physics::SphereCast(Ray(Vector3(2, 5, 0), Vector3(0, 1, 0)), 0.5f, 10));
    EXPECT_EQ(Physics::SphereCastAll(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)), 0.25f, 10)->Length(), 2);
    EXPECT_NEAR(Physics::get_gravity().y, -9.81f, 1e-6f);
}

TEST(PhysicsPlane, TheNormalIsNormalisedAndTheDistanceTakenAlongIt)
{
    // The point given lies on the plane whatever the normal's length.
    const Plane p(Vector3(0, 2, 0), Vector3(0, 3, 0));
    EXPECT_FLOAT_EQ(p.get_normal().y, 1.0f);
    EXPECT_FLOAT_EQ(p.get_distance(), -3.0f);
    float enter = -1;
    EXPECT_TRUE(p.Raycast(Ray(Vector3(0, 10, 0), Vector3(0, -1, 0)), enter));
    EXPECT_FLOAT_EQ(enter, 7.0f);
    EXPECT_FALSE(p.Raycast(Ray(Vector3(0, 10, 0), Vector3(1, 0, 0)), enter));
    EXPECT_EQ(enter, 0.0f);
    EXPECT_FALSE(p.Raycast(Ray(Vector3(0, 10, 0), Vector3(0, 1, 0)), enter));
    EXPECT_FLOAT_EQ(enter, -7.0f);
}

TEST_F(PhysicsWorld, TriggerRulesAndLayerBitsFilterEveryQuery)
{
    Ref<GameObject> zone = Make("Zone", Vector3(0, 0, 0), Vector3(2, 2, 2), 31);
    Add<BoxCollider>(zone)->set_isTrigger(true);
    struct Case
    {
        int32_t mask;
        QueryTriggerInteraction rule;
        bool queriesHitTriggers;
        bool hit;
    };
    const Case cases[] = {
        {-1, QueryTriggerInteraction::UseGlobal, true, true},
        {-1, QueryTriggerInteraction::UseGlobal, false, false},
        {-1, QueryTriggerInteraction::Ignore, true, false},
        {-1, QueryTriggerInteraction::Collide, false, true},
        // A rule outside 0..2 counts as 0.
        {-1, static_cast<QueryTriggerInteraction>(7), false, false},
        {-1, static_cast<QueryTriggerInteraction>(7), true, true},
        // Layer 31 needs bit 31; mask 0 hits nothing.
        {0x7fffffff, QueryTriggerInteraction::Collide, true, false},
        {0, QueryTriggerInteraction::Collide, true, false},
    };
    for (const Case& c : cases)
    {
        manager->m_QueriesHitTriggers = c.queriesHitTriggers;
        const std::string row = std::to_string(c.mask) + " " + std::to_string(int(c.rule)) + " " + std::to_string(c.queriesHitTriggers);
        EXPECT_EQ(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), 10, c.mask, c.rule), c.hit) << row;
        EXPECT_EQ(Physics::CheckSphere(Vector3(0, 0, 0), 0.1f, c.mask, c.rule), c.hit) << row;
        EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 0, 0), 0.1f, c.mask, c.rule)->Length(), c.hit ? 1 : 0) << row;
    }
}

TEST_F(PhysicsWorld, ThreeHundredOverlappingCollidersAllComeBack)
{
    for (int i = 0; i < 300; ++i)
        Add<SphereCollider>(Make("S", Vector3(float(i % 17) * 0.01f, float(i / 17) * 0.01f, 0)));
    EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 0, 0), 0.5f)->Length(), 300);
    EXPECT_EQ(Physics::RaycastAll(Vector3(0.05f, 0.05f, 5), Vector3(0, 0, -1))->Length(), 300);
}

TEST_F(PhysicsWorld, ScaledPrimitivesAndBodyInputsAreGuarded)
{
    {
        LogCapture log;
        Ref<GameObject> go = Make("Box", Vector3(0, 0, 0), Vector3(1, -3, 1));
        Ref<BoxCollider> box = Add<BoxCollider>(go);
        box->set_size(Vector3(2, 2, 2));
        const physkit::Geometry& g = NativeOf<::BoxCollider>(box).GetShape()->GetGeometry();
        EXPECT_FLOAT_EQ(g.halfExtents.x, 1);
        EXPECT_FLOAT_EQ(g.halfExtents.y, 3);
        EXPECT_FLOAT_EQ(g.halfExtents.z, 1);
        size_t warnings = 0;
        for (const std::string& m : log.Messages())
            warnings += m.rfind("BoxColliders does not support negative scale or size.", 0) == 0;
        EXPECT_EQ(warnings, 1u);
    }
    {
        LogCapture log;
        Ref<GameObject> go = Make("Capsule", Vector3(0, 0, 0));
        ::CapsuleCollider& capsule = NativeOf<::CapsuleCollider>(Add<CapsuleCollider>(go));
        capsule.SetDirection(5);
        EXPECT_EQ(capsule.m_Direction, 1);
        EXPECT_TRUE(log.ExpectMessages({"Capsule direction must be 0 (X), 1 (Y) or 2 (Z); using 1 (Y)."}));
    }
    {
        LogCapture log;
        Ref<GameObject> go = Make("Body", Vector3(0, 0, 0));
        ::Rigidbody& body = NativeOf<::Rigidbody>(Add<Rigidbody>(go));
        const float s = 1.005f;
        EXPECT_TRUE(body.SetRotation(Quaternionf(0, 0, 0, s)));
        EXPECT_FALSE(body.SetRotation(Quaternionf(0, 0, 0, 1.02f)));
        EXPECT_TRUE(log.ExpectMessages({"Rotation quaternions must be unit length."}));
    }
}

// A controller's capsule keeps the controller as its actor's owner: the query filters
// ask a Rigidbody only of actors that have one.
TEST_F(PhysicsWorld, RaysAndSweepsHitACharacterControllersCapsule)
{
    Ref<GameObject> hero = Make("Hero", Vector3(0, 1, 0));
    Add<CharacterController>(hero);
    Step(1);
    Ref<RaycastHit> hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, -10), Vector3(0, 0, 1), hit));
    EXPECT_EQ(Name(hit->get_collider()->get_gameObject()), "Hero");
    EXPECT_EQ(Physics::SphereCastAll(Ray(Vector3(0, 1, -10), Vector3(0, 0, 1)), 0.2f, 20.0f)->Length(), 1);
    EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 1, 0), 0.2f)->Length(), 1);
}

TEST_F(PhysicsWorld, TheControllerStandsOnTheFloorAndWalks)
{
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0), Vector3(20, 0.5f, 20)));
    Ref<GameObject> hero = Make("Hero", Vector3(0, 1.5f, 0));
    Ref<CharacterController> cc = Add<CharacterController>(hero);
    int32_t flags = 0;
    for (int i = 0; i < 30; ++i)
        flags = cc->Move(Vector3(0.05f, -0.1f, 0));
    EXPECT_EQ(flags & CollisionFlagsBelow, CollisionFlagsBelow);
    EXPECT_NEAR(hero->get_transform()->get_position().x, 1.5f, 0.01f);
    // Standing on the floor's top (0.25) with the skin width under it.
    EXPECT_NEAR(hero->get_transform()->get_position().y, 0.25f + 1.0f + 0.08f, 0.02f);
}

namespace
{
struct PhysicsFakeSkin : ClothSkin
{
    std::vector<Vector3f> vertices{{0, 2, 0}, {1, 2, 0}, {0, 2, 1}, {1, 2, 1}};
    std::vector<uint16_t> triangles{0, 1, 2, 1, 3, 2};
    std::vector<Vector3f> normals;   // none unless a case gives them
    float rootScale = 1, extent = 0;
    Vector3f rootPosition{0, 0, 0};
    std::vector<Vector3f> written;
    const std::vector<Vector3f>& GetSkinnedVertices() override { return vertices; }
    const std::vector<uint16_t>& GetTriangles() override { return triangles; }
    void WriteBack(const Vector3f* p, size_t n) override { written.assign(p, p + n); }
    const std::vector<Vector3f>* GetSkinnedNormals() override { return normals.empty() ? nullptr : &normals; }
    float GetRootScale() override { return rootScale; }
    float GetMeshExtentLength() override { return extent; }
    Vector3f GetRootPosition() override { return rootPosition; }
};
} // namespace

TEST_F(PhysicsWorld, PinnedClothFollowsTheSkinAndFreeParticlesStayWithinReach)
{
    Ref<GameObject> go = Make("Cape", Vector3(0, 0, 0));
    ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
    PhysicsFakeSkin skin;
    cloth.SetMaxDistances({0, 0, 0.3f, 0.3f});
    cloth.SetSkin(&skin);
    for (int frame = 0; frame < 40; ++frame)
    {
        for (Vector3f& v : skin.vertices)
            v.x += 0.01f;
        Step(1);
    }
    ASSERT_EQ(skin.written.size(), 4u);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(Magnitude(skin.written[i] - skin.vertices[i]), 0.0f, 1e-4f) << i;
    for (int i = 2; i < 4; ++i)
    {
        EXPECT_LE(Magnitude(skin.written[i] - skin.vertices[i]), 0.3001f) << i;
        EXPECT_LT(skin.written[i].y, 1.95f) << i;   // free ends hang
    }
    LogCapture log;
    cloth.SetStretchingStiffness(0);
    EXPECT_GT(cloth.GetStretchingStiffness(), 0.0f);
    EXPECT_TRUE(log.ExpectMessages({"value must be greater than 0"}));
    cloth.SetSkin(nullptr);
}

// Each frame adds to the wind a random acceleration per axis (and the drag of the root's motion): the amplitude times 1 - 2u, u from
// an xorshift128 seeded as (1, 1812433254, 1900727103, 3690981084) and drawn x, y, z. Worked by
// hand: the first draws are 3690984874, 2346916618, 2899782266, then 2285563962, 2890667570,
// 1071936506; u = (r & 0x7fffff) * 2^-23 gives 1 - 2u = -0.99937, -0.54853, -0.36197, then
// 0.07909, -0.18885, -0.56958.
TEST_F(PhysicsWorld, TheClothsWindGainsARandomAccelerationDrawnEachFrame)
{
    Ref<GameObject> go = Make("Flag", Vector3(0, 0, 0));
    ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
    PhysicsFakeSkin skin;
    cloth.SetMaxDistances({0, 0, 0.3f, 0.3f});
    cloth.SetExternalAcceleration(Vector3f(1, 0, 0));
    cloth.SetRandomAcceleration(Vector3f(2, 4, 10));
    cloth.SetSkin(&skin);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    ::Cloth::ResetRandomAcceleration();
    struct Frame
    {
        float x, y, z;
    };
    for (const Frame& want : {Frame{1 + 2 * -0.99937f, 4 * -0.54853f, 10 * -0.36197f}, Frame{1 + 2 * 0.07909f, 4 * -0.18885f, 10 * -0.56958f}})
    {
        cloth.UpdateFrame(0.02f);
        const physkit::Vec3 a = cloth.GetKitCloth()->GetExternalAcceleration();
        EXPECT_NEAR(a.x, want.x, 1e-4f);
        EXPECT_NEAR(a.y, want.y, 1e-4f);
        EXPECT_NEAR(a.z, want.z, 1e-4f);
    }
    // A root moving 0.1 along +x in a frame of 0.02 s drags the pinned cloth against it: velocity
    // v = -5, times |v| and the world velocity scale 0.5: -12.5 on top of the wind.
    cloth.SetRandomAcceleration(Vector3f(0, 0, 0));
    skin.rootPosition = Vector3f(0.1f, 0, 0);
    cloth.UpdateFrame(0.02f);
    EXPECT_NEAR(cloth.GetKitCloth()->GetExternalAcceleration().x, 1 - 12.5f, 1e-3f);
    cloth.UpdateFrame(0.02f);
    EXPECT_NEAR(cloth.GetKitCloth()->GetExternalAcceleration().x, 1, 1e-5f) << "a root at rest drags nothing";
    // The amplitude is stored with the cloth.
    cloth.SetRandomAcceleration(Vector3f(2, 4, 10));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(cloth, bytes);
    ::Cloth* loaded = CreateObjectFromCode<::Cloth>();
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    EXPECT_FLOAT_EQ(loaded->m_RandomAcceleration.y, 4.0f);
    DestroyObject(loaded);
    cloth.SetSkin(nullptr);
}

// A sleeping cloth wakes at the next late update when its wind changes, not when it is set to what it was;
// pause requests are counted, keep it asleep through steps and wake requests, and the last release wakes it.
TEST_F(PhysicsWorld, AChangedWindWakesTheClothAndOpenPausesKeepItAsleep)
{
    Ref<GameObject> go = Make("Banner", Vector3(0, 0, 0));
    ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
    PhysicsFakeSkin skin;
    cloth.SetMaxDistances({0, 0, 0.3f, 0.3f});
    cloth.SetExternalAcceleration(Vector3f(1, 0, 0));
    cloth.SetSkin(&skin);
    physkit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    cloth.UpdateFrame(0.02f);
    EXPECT_FALSE(cloth.HasWakeRequest()) << "the late update answers the request";

    struct Change
    {
        const char* what;
        void (*apply)(::Cloth&);
        bool wakes;
    };
    const Change changes[] = {
        {"same wind", [](::Cloth& c) { c.SetExternalAcceleration(Vector3f(1, 0, 0)); }, false},
        {"new wind", [](::Cloth& c) { c.SetExternalAcceleration(Vector3f(2, 0, 0)); }, true},
        {"same random part", [](::Cloth& c) { c.SetRandomAcceleration(Vector3f(0, 0, 0)); }, false},
        {"new random part", [](::Cloth& c) { c.SetRandomAcceleration(Vector3f(0, 1, 0)); }, true},
        {"same drag", [](::Cloth& c) { c.SetWorldVelocityScale(0.5f); }, false},
        {"new drag", [](::Cloth& c) { c.SetWorldVelocityScale(0.25f); }, true},
    };
    for (const Change& c : changes)
    {
        kit->PutToSleep();
        c.apply(cloth);
        EXPECT_EQ(cloth.HasWakeRequest(), c.wakes) << c.what;
        EXPECT_TRUE(kit->IsSleeping()) << c.what << ": nothing wakes before the late update";
        cloth.UpdateFrame(0.02f);
        EXPECT_EQ(kit->IsSleeping(), !c.wakes) << c.what;
    }

    // Two pauses: asleep through a step and a new wind; the first release keeps it asleep, the second wakes it.
    kit->WakeUp();
    cloth.Pause(true);
    EXPECT_TRUE(kit->IsSleeping());
    cloth.Pause(true);
    cloth.SetExternalAcceleration(Vector3f(3, 0, 0));
    Step(1);
    EXPECT_TRUE(kit->IsSleeping()) << "neither the skinning nor the wake request wakes a paused cloth";
    cloth.Pause(false);
    EXPECT_TRUE(kit->IsSleeping());
    cloth.Pause(false);
    EXPECT_FALSE(kit->IsSleeping());
    // A cloth that fell asleep on its own is not woken by a release it was not put to sleep by.
    kit->PutToSleep();
    cloth.Pause(true);
    cloth.Pause(false);
    EXPECT_TRUE(kit->IsSleeping());
    cloth.SetSkin(nullptr);
}

// The settings reach the kit cloth when it is made and through each setter; out-of-range values are
// reported and the nearest allowed one is kept, also for values read from stored data.
TEST_F(PhysicsWorld, ClothSettingsAreCheckedStoredAndHandedToTheKitCloth)
{
    Ref<GameObject> go = Make("Sail", Vector3(0, 0, 0));
    ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
    PhysicsFakeSkin skin;
    cloth.SetMaxDistances({0, 0, 0.3f, 0.3f});
    cloth.SetSkin(&skin);
    physkit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    // The defaults: a virtual particle per triangle, tethers towards the two pinned particles.
    EXPECT_EQ(kit->GetVirtualParticleCount(), 2u);
    EXPECT_EQ(kit->GetTetherStiffness(), 1.0f);
    EXPECT_EQ(kit->GetSolverFrequency(), 120.0f);
    EXPECT_EQ(kit->GetFriction(), 0.5f);
    EXPECT_FLOAT_EQ(kit->GetSleepLinearVelocity(), 0.1f);
    EXPECT_TRUE(kit->IsContinuousCollision());

    struct Setting
    {
        const char* what;
        float value, kept;
        const char* message;   // empty: none
        void (::Cloth::*set)(float);
        float (*stored)(const ::Cloth&);
        float (*inKit)(const physkit::Cloth&);
    };
    const Setting settings[] = {
        {"bending below", -0.5f, 0, "value must be greater than or equal to 0", &::Cloth::SetBendingStiffness, [](const ::Cloth& c) { return c.m_BendingStiffness; }, [](const physkit::Cloth& k) { return k.GetBendingStiffness(); }},
        {"bending above", 1.5f, 1, "value must be smaller than or equal to 1", &::Cloth::SetBendingStiffness, [](const ::Cloth& c) { return c.m_BendingStiffness; }, [](const physkit::Cloth& k) { return k.GetBendingStiffness(); }},
        {"damping", 0.25f, 0.25f, "", &::Cloth::SetDamping, [](const ::Cloth& c) { return c.m_Damping; }, [](const physkit::Cloth& k) { return k.GetDamping(); }},
        {"damping above", 2, 1, "value must be smaller than or equal to 1", &::Cloth::SetDamping, [](const ::Cloth& c) { return c.m_Damping; }, [](const physkit::Cloth& k) { return k.GetDamping(); }},
        {"friction below", -1, 0, "value must be greater than or equal to 0", &::Cloth::SetFriction, [](const ::Cloth& c) { return c.m_Friction; }, [](const physkit::Cloth& k) { return k.GetFriction(); }},
        {"mass scale below", -2, 0, "value must be greater than or equal to 0", &::Cloth::SetCollisionMassScale, [](const ::Cloth& c) { return c.m_CollisionMassScale; }, [](const physkit::Cloth& k) { return k.GetCollisionMassScale(); }},
        {"mass scale", 3, 3, "", &::Cloth::SetCollisionMassScale, [](const ::Cloth& c) { return c.m_CollisionMassScale; }, [](const physkit::Cloth& k) { return k.GetCollisionMassScale(); }},
        {"frequency below", 0.5f, 1, "value must be greater than or equal to 1", &::Cloth::SetSolverFrequency, [](const ::Cloth& c) { return c.m_SolverFrequency; }, [](const physkit::Cloth& k) { return k.GetSolverFrequency(); }},
        {"sleep below", -0.1f, 0, "value must be greater than or equal to 0", &::Cloth::SetSleepThreshold, [](const ::Cloth& c) { return c.m_SleepThreshold; }, [](const physkit::Cloth& k) { return k.GetSleepLinearVelocity(); }},
        {"inertia", 0.25f, 0.25f, "", &::Cloth::SetWorldAccelerationScale, [](const ::Cloth& c) { return c.m_WorldAccelerationScale; }, [](const physkit::Cloth& k) { return k.GetInertiaScale(); }},
    };
    for (const Setting& s : settings)
    {
        LogCapture log;
        (cloth.*s.set)(s.value);
        EXPECT_EQ(s.stored(cloth), s.kept) << s.what;
        EXPECT_EQ(s.inKit(*kit), s.kept) << s.what;
        if (*s.message)
            EXPECT_TRUE(log.ExpectMessages({s.message})) << s.what;
        else
            EXPECT_TRUE(log.Messages().empty()) << s.what;
    }
    cloth.SetUseVirtualParticles(false);
    EXPECT_EQ(kit->GetVirtualParticleCount(), 0u);
    cloth.SetUseTethers(false);
    EXPECT_EQ(kit->GetTetherStiffness(), 0.0f);
    cloth.SetUseContinuousCollision(false);
    EXPECT_FALSE(kit->IsContinuousCollision());

    // Stored out of range: reported once at load and kept as the nearest allowed value; the rest round-trips.
    cloth.m_SolverFrequency = 0.5f;
    cloth.m_UseVirtualParticles = false;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(cloth, bytes);
    ::Cloth* loaded = CreateObjectFromCode<::Cloth>();
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    {
        LogCapture log;
        loaded->AwakeAfterLoad(0);
        EXPECT_TRUE(log.ExpectMessages({"value must be greater than or equal to 1"}));
    }
    EXPECT_EQ(loaded->m_SolverFrequency, 1.0f);
    EXPECT_EQ(loaded->m_CollisionMassScale, 3.0f);
    EXPECT_FALSE(loaded->m_UseVirtualParticles);
    EXPECT_FALSE(loaded->m_UseTethers);
    DestroyObject(loaded);
    cloth.SetSkin(nullptr);
}

// After enabling, the written positions fade from the skinned pose to the simulated one over
// 0.1 s of frame time: at weight w each is w of the way from the skinned place to the particle.
TEST_F(PhysicsWorld, AnEnabledClothFadesFromTheSkinnedToTheSimulatedPositions)
{
    Ref<GameObject> go = Make("Cape", Vector3(0, 0, 0));
    ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
    PhysicsFakeSkin skin;
    cloth.SetMaxDistances({0, 0, 0.5f, 0.5f});
    cloth.SetSkin(&skin);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    auto check = [&](float w) {
        ASSERT_EQ(skin.written.size(), 4u);
        const physkit::ClothParticle* p = cloth.GetKitCloth()->LockParticles();
        for (int i = 2; i < 4; ++i)
        {
            const float simulated = p[i].pos.y;
            ASSERT_LT(simulated, 1.99f) << "the free edge falls";
            EXPECT_NEAR(skin.written[i].y, 2 + (simulated - 2) * w, 1e-5f) << "weight " << w << ", vertex " << i;
        }
    };
    // A fresh cloth starts at weight 0: the step simulates, the skinned pose is drawn.
    EXPECT_EQ(cloth.GetBlendWeight(), 0.0f);
    for (int i = 0; i < 5; ++i)
        manager->Simulate(0.02f);
    check(0);
    cloth.UpdateFrame(0.05f);
    manager->Simulate(0.02f);
    check(0.5f);
    cloth.UpdateFrame(0.08f);
    EXPECT_EQ(cloth.GetBlendWeight(), 1.0f) << "the weight stops at its target";
    manager->Simulate(0.02f);
    check(1);
    // Disabled and enabled again, it fades in anew.
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    EXPECT_EQ(cloth.GetBlendWeight(), 0.0f);
    cloth.SetSkin(nullptr);
}

// The limits are in the root's units: a root of mean scale 2 lets a particle go twice its max
// distance, and puts its separation sphere (its collision sphere distance plus the sphere's
// size behind the skinned surface) twice as far. With maxDistance 0.5 and collisionSphereDistance
// 0.1 on a mesh of extent length 0.8, the sphere is min(0.8, 2 x 0.5) = 0.8 across, its centre
// (0.1 + 0.8) x 2 = 1.8 below the skinned place along the normal, its radius 1.6: its top 0.2
// below the surface.
TEST_F(PhysicsWorld, ClothLimitsAndSeparationSpheresScaleWithTheRoot)
{
    Ref<GameObject> go = Make("Cape", Vector3(0, 0, 0));
    ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
    PhysicsFakeSkin skin;
    skin.normals.assign(4, Vector3f(0, 1, 0));
    skin.extent = 0.8f;
    skin.rootScale = 2;
    std::vector<::ClothConstrainCoefficients> limits{{0, 0.1f}, {0, 0.1f}, {0.5f, 0.1f}, {::ClothConstrainCoefficients::kUnconstrained, 0.1f}};
    cloth.SetCoefficients(limits);
    cloth.SetSkin(&skin);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    Step(1);
    std::vector<physkit::ClothSphere> motion(4);
    ASSERT_TRUE(cloth.GetKitCloth()->GetMotionConstraints(motion.data()));
    EXPECT_FLOAT_EQ(motion[2].radius, 1.0f);
    EXPECT_EQ(motion[3].radius, ::ClothConstrainCoefficients::kUnconstrained) << "a free particle stays free";
    EXPECT_EQ(motion[0].radius, 0.0f);
    ASSERT_EQ(cloth.GetKitCloth()->GetSeparationConstraintCount(), 4u);

    // Falling under gravity the free particle of reach 1 stops on its sphere's top, 0.2 below its
    // skinned place; the unconstrained one's sphere is the mesh's extent across: 0.8 x 2 = 1.6,
    // its top 0.2 below as well. Without the spheres both would fall on.
    Step(100);
    ASSERT_EQ(skin.written.size(), 4u);
    for (int i = 2; i < 4; ++i)
        EXPECT_NEAR(skin.written[i].y, 1.8f, 0.03f) << i;

    // Without normals there are no separation spheres.
    skin.normals.clear();
    Step(1);
    EXPECT_EQ(cloth.GetKitCloth()->GetSeparationConstraintCount(), 0u);
    float lowest = 2;
    for (int i = 0; i < 60; ++i)
    {
        Step(1);
        lowest = std::min(lowest, skin.written[3].y);
    }
    EXPECT_LT(lowest, 1.5f);
    cloth.SetSkin(nullptr);
}

// A stored cloth keeps each vertex's limits; limits kept for a skin of another vertex
// count are dropped, leaving every particle free.
TEST_F(PhysicsWorld, StoredClothKeepsItsVertexLimitsUntilTheSkinChangesCount)
{
    Ref<GameObject> go = Make("Banner", Vector3(0, 0, 0));
    ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
    std::vector<::ClothConstrainCoefficients> limits{{0, 1}, {0, 2}, {0.25f, 3}, {0, 4}};
    cloth.SetCoefficients(limits);
    cloth.SetExternalAcceleration(Vector3f(5, 0, 0));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(cloth, bytes);
    ::Cloth* loaded = CreateObjectFromCode<::Cloth>();
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    ASSERT_EQ(loaded->GetCoefficients().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(loaded->GetCoefficients()[i].maxDistance, limits[i].maxDistance) << i;
        EXPECT_FLOAT_EQ(loaded->GetCoefficients()[i].collisionSphereDistance, limits[i].collisionSphereDistance) << i;
    }
    EXPECT_FLOAT_EQ(loaded->m_ExternalAcceleration.x, 5.0f);
    DestroyObject(loaded);

    // On the skin: only the third particle is free.
    PhysicsFakeSkin skin;
    cloth.SetSkin(&skin);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const physkit::ClothParticle* p = cloth.GetKitCloth()->LockParticles();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p[i].invWeight, i == 2 ? 1.0f : 0.0f) << i;
    {
        LogCapture log;
        cloth.SetMaxDistances({0, 0, 0, 0});
        EXPECT_EQ(cloth.GetKitCloth(), nullptr);
        EXPECT_TRUE(log.ExpectMessages({"All cloth particles are fixed so the Cloth component is not initialized"}));
    }
    // Fewer vertices: another mesh, so the pins go and the new particles are free.
    skin.vertices.pop_back();
    skin.triangles = {0, 1, 2};
    cloth.SetSkin(nullptr);
    cloth.SetSkin(&skin);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    ASSERT_EQ(cloth.GetCoefficients().size(), 3u);
    EXPECT_EQ(cloth.GetCoefficients()[0].maxDistance, ::ClothConstrainCoefficients::kUnconstrained);
    p = cloth.GetKitCloth()->LockParticles();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p[i].invWeight, 1.0f) << i;
    cloth.SetSkin(nullptr);
}

// The skin's triangles lose those with two equal corners ((0, 0, 1) goes, (1, 3, 2) stays: one virtual
// particle); a vertex that is not a finite place makes no cloth at all.
TEST_F(PhysicsWorld, ClothDropsFlatTrianglesAndRefusesAVertexThatIsNotFinite)
{
    Ref<GameObject> go = Make("Cape", Vector3(0, 0, 0));
    ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
    PhysicsFakeSkin skin;
    skin.triangles = {0, 0, 1, 1, 3, 2};
    cloth.SetMaxDistances({0, 0, 0.3f, 0.3f});
    cloth.SetSkin(&skin);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetKitCloth()->GetVirtualParticleCount(), 1u);
    EXPECT_EQ(cloth.GetKitCloth()->GetTetherStretchLimit(), 1.0f);
    cloth.SetSkin(nullptr);
    skin.vertices[3].y = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    cloth.SetSkin(&skin);
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(log.ExpectMessages({"Cannot initialize Cloth: Unable to extract collision mesh"}));
    cloth.SetSkin(nullptr);
}

// The free edge of a cape pinned along its top swings down through where a sphere,
// a pair of spheres or a capsule collider sits: each keeps it out.
TEST_F(PhysicsWorld, ClothCollidesWithItsSphereAndCapsuleColliders)
{
    const Vector3 onTheArc(0.5f, 2 - 0.7071f, 0.7071f);
    float swungTo[4] = {};
    for (int kind = 0; kind < 4; ++kind)
    {
        // The sphere on particle 2's arc (x = 0); the capsule across the cape's width.
        Ref<GameObject> blocker = Make("Blocker", kind == 3 ? onTheArc : Vector3(0, onTheArc.y, onTheArc.z));
        std::vector<::ClothSphereColliderPair> pairs;
        std::vector<PPtr<::CapsuleCollider>> capsules;
        if (kind == 1 || kind == 2)
        {
            Ref<SphereCollider> sphere = Add<SphereCollider>(blocker);
            sphere->set_radius(0.2f);
            ::SphereCollider* native = &NativeOf<::SphereCollider>(sphere);
            // Alone, or paired with itself: one sphere, no capsule.
            pairs.push_back({PPtr<::SphereCollider>(native), PPtr<::SphereCollider>(kind == 2 ? native : nullptr)});
        }
        else if (kind == 3)
        {
            ::CapsuleCollider& capsule = NativeOf<::CapsuleCollider>(Add<CapsuleCollider>(blocker));
            capsule.SetDirection(0);
            capsule.SetRadius(0.2f);
            capsule.SetHeight(1.4f);
            capsules.push_back(PPtr<::CapsuleCollider>(&capsule));
        }
        Ref<GameObject> go = Make("Cape", Vector3(0, 0, 0));
        ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
        PhysicsFakeSkin skin;
        cloth.SetMaxDistances({0, 0});
        cloth.SetSphereColliders(pairs);
        cloth.SetCapsuleColliders(capsules);
        cloth.SetSkin(&skin);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        EXPECT_EQ(cloth.GetKitCloth()->GetCollisionSphereCount(), kind == 0 ? 0u : (kind == 3 ? 2u : 1u));
        Step(80);
        ASSERT_EQ(skin.written.size(), 4u);
        swungTo[kind] = skin.written[2].z;
        cloth.SetSkin(nullptr);
        Object::DestroyImmediate(go);
        Object::DestroyImmediate(blocker);
    }
    EXPECT_LT(swungTo[0], 0.3f);   // free, it hangs below its pins
    for (int kind = 1; kind < 4; ++kind)
        EXPECT_GT(swungTo[kind], 0.5f) << kind;
}

// The skinned mesh renderer's hand-over through the module interface moves the
// pinned particles and, when asked, writes the result back at once.
TEST_F(PhysicsWorld, TheModuleHandsSkinnedVerticesToTheClothAndWritesBack)
{
    IPhysics* physics = StartPhysicsModule();
    Ref<GameObject> go = Make("Cape", Vector3(0, 0, 0));
    ::Cloth& cloth = NativeOf<::Cloth>(Add<OrvanEngine::Cloth>(go));
    PhysicsFakeSkin skin;
    cloth.SetMaxDistances({0, 0, 0.3f, 0.3f});
    cloth.SetSkin(&skin);
    const Vector3f moved[4] = {{0, 3, 0}, {1, 3, 0}, {0, 3, 1}, {1, 3, 1}};
    physics->UpdateClothFromSkinning(cloth, moved, nullptr, 4, true);
    ASSERT_EQ(skin.written.size(), 4u);
    EXPECT_FLOAT_EQ(skin.written[0].y, 3.0f);
    EXPECT_FLOAT_EQ(skin.written[1].y, 3.0f);
    // A count that is not the cloth's is refused.
    skin.written.clear();
    physics->UpdateClothFromSkinning(cloth, moved, nullptr, 3, true);
    EXPECT_TRUE(skin.written.empty());
    cloth.SetSkin(nullptr);
    Object::DestroyImmediate(go);
}

TEST_F(PhysicsWorld, LayerMatrixRowsAndStoredSettingsAreRepaired)
{
    manager->m_LayerCollisionMatrix[3] &= ~(1u << 5);
    EXPECT_TRUE(manager->GetIgnoreLayerCollision(3, 5));
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(5, 3));   // only row 5 is read
    {
        LogCapture log;
        EXPECT_FALSE(manager->GetIgnoreLayerCollision(32, 0));
        EXPECT_FALSE(manager->GetIgnoreLayerCollision(-1, 0));
        EXPECT_TRUE(log.ExpectMessages({"layer numbers must be between 0 and 31", "layer numbers must be between 0 and 31"}));
    }
    // Stored data: counts clamped to 1..255, a short matrix padded with colliding rows.
    manager->m_SolverIterationCount = 0;
    manager->m_SolverVelocityIterations = 1000;
    manager->m_LayerCollisionMatrix.assign(3, 0u);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*manager, bytes);
    PhysicsManager* loaded = CreateObjectFromCode<PhysicsManager>();
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    EXPECT_EQ(loaded->m_SolverIterationCount, 1);
    EXPECT_EQ(loaded->m_SolverVelocityIterations, 255);
    ASSERT_EQ(loaded->m_LayerCollisionMatrix.size(), 32u);
    EXPECT_EQ(loaded->m_LayerCollisionMatrix[2], 0u);
    EXPECT_EQ(loaded->m_LayerCollisionMatrix[3], 0xffffffffu);
    EXPECT_TRUE(loaded->GetIgnoreLayerCollision(0, 7));
    EXPECT_FALSE(loaded->GetIgnoreLayerCollision(20, 7));
    DestroyObject(loaded);
}

TEST_F(PhysicsWorld, DamagedCookedBytesAreRefusedNeverReadPastTheirEnd)
{
    IPhysics* physics = StartPhysicsModule();
    ::Mesh* mesh = CreateObjectFromCode<::Mesh>();
    const Vector3f v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    mesh->SetVertices(v, 4);
    const uint32_t t[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetTriangles(t, 6, 0, kPrimitiveTriangles, true);
    std::vector<uint8_t> baked;
    ASSERT_TRUE(physics->BakeMeshData(*mesh, false, 0, baked));
    void* whole = physics->CreateMeshFromCookedData(false, baked.data(), baked.size());
    ASSERT_NE(whole, nullptr);
    physics->ReleaseTriangleMesh(whole);
    // Each cut copy lives in a block of exactly its size, so a read past it is caught.
    for (size_t cut = 0; cut < baked.size(); ++cut)
    {
        std::vector<uint8_t> part(baked.begin(), baked.begin() + long(cut));
        EXPECT_EQ(physics->CreateMeshFromCookedData(false, part.data(), part.size()), nullptr) << cut;
    }
    std::vector<uint8_t> lying = baked;
    const uint32_t many = 0x7fffffffu;
    std::memcpy(lying.data() + 12, &many, 4);
    EXPECT_EQ(physics->CreateMeshFromCookedData(false, lying.data(), lying.size()), nullptr);
    EXPECT_EQ(physics->CreateMeshFromCookedData(true, baked.data(), baked.size()), nullptr);   // not a hull
    DestroyObject(mesh);
}

TEST_F(PhysicsWorld, AConcaveMeshOnADynamicBodyHasNoShapeUntilKinematic)
{
    ::Mesh* mesh = CreateObjectFromCode<::Mesh>();
    const Vector3f v[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    mesh->SetVertices(v, 4);
    const uint32_t t[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetTriangles(t, 6, 0, kPrimitiveTriangles, true);
    StartPhysicsModule();
    Ref<GameObject> go = Make("Rock", Vector3(0, 0, 0));
    Ref<Rigidbody> body = Add<Rigidbody>(go);
    Ref<MeshCollider> mc = Add<MeshCollider>(go);
    ::MeshCollider& native = NativeOf<::MeshCollider>(mc);
    {
        LogCapture log;
        native.SetSharedMesh(mesh);
        native.SetSharedMesh(mesh);
        EXPECT_EQ(native.GetShape(), nullptr);
        // Logged once at the next step, with where the collider sits and its mesh.
        EXPECT_EQ(log.Count(), 0u);
        ClearLogMessageOnce();
        Step(1);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_NE(log.Messages()[0].find("remove the Rigidbody component. Scene hierarchy path \"Rock\", Mesh asset path \"\" Mesh name \""),
                  std::string::npos)
            << log.Messages()[0];
        Step(1);
        EXPECT_EQ(log.Count(), 1u);
    }
    body->set_isKinematic(true);
    ASSERT_NE(native.GetShape(), nullptr);
    Ref<RaycastHit> hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0.5f, 1, -0.5f), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit->get_triangleIndex(), 0);
    ASSERT_TRUE(Physics::Raycast(Vector3(-0.5f, 1, 0.5f), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit->get_triangleIndex(), 1);
    Object::DestroyImmediate(go);
    DestroyObject(mesh);
}

namespace
{
::Mesh* PhysicsQuadMesh(const char* name, const std::vector<Vector3f>& v, const std::vector<uint32_t>& indices, int topology)
{
    ::Mesh* mesh = CreateObjectFromCode<::Mesh>();
    mesh->SetName(name);
    mesh->SetVertices(v.data(), v.size());
    if (!indices.empty())
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, 0);
    return mesh;
}
} // namespace

// Every mesh the kit cannot take is refused with a message naming the mesh and why,
// and a collider over it is left without a shape.
TEST_F(PhysicsWorld, CollisionMeshesAreExtractedWeldedAndEveryRefusalSaysWhy)
{
    IPhysics* physics = StartPhysicsModule();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vector3f> quad{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    const std::vector<uint32_t> two{0, 2, 1, 0, 3, 2};
    const std::string suffix = " , Mesh asset path \"\" Mesh name \"Probe\"";
    const struct
    {
        std::vector<Vector3f> vertices;
        std::vector<uint32_t> indices;
        int topology;
        std::string message;   // empty: no message
    } refused[] = {
        {{}, {}, kPrimitiveTriangles, ""},
        {{{0, 0, 0}, {1, 0, 0}, {1, nan, 1}, {0, 0, 1}}, two, kPrimitiveTriangles,
         "Failed extracting collision mesh because vertex at index 2 contains a non-finite value (1.000000, nan, 1.000000)."},
        {{{3e38f, 0, -3e38f}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, two, kPrimitiveTriangles,
         "Failed extracting collision mesh because vertex at index 0 lies too far from the origin (3e+38, 0, -3e+38); coordinates beyond 1e+18 are not "
         "supported."},
        {quad, {0, 1, 2, 3}, kPrimitiveLines,
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Lines\". Please use either \"TriangleStrip\" or \"Triangles\"."},
        {quad, {0, 1, 2, 3}, kPrimitiveQuads,
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please use either \"TriangleStrip\" or \"Triangles\". Please "
         "make sure you have unchecked \"Keep Quads\" on your model's Import Settings."},
        {quad, {0, 0, 1, 2, 2, 3}, kPrimitiveTriangles, "Failed cooking a triangle collision mesh: no triangle has three different corners."},
    };
    for (const auto& c : refused)
    {
        ::Mesh* mesh = PhysicsQuadMesh("Probe", c.vertices, c.indices, c.topology);
        LogCapture log;
        std::vector<uint8_t> baked;
        EXPECT_FALSE(physics->BakeMeshData(*mesh, false, 0, baked)) << c.message;
        if (c.message.empty())
        {
            EXPECT_EQ(log.Count(), 0u);
        }
        else
        {
            EXPECT_TRUE(log.ExpectMessages({c.message + suffix})) << c.message;
        }
        // On the floor, under a ray (a vertex past the kit's range corrupted the broad phase).
        Ref<GameObject> rock = Make("Rock", Vector3(0, 0, 0));
        mesh->SetOwnerInstanceID(rock->GetInstanceID());
        Ref<MeshCollider> collider = Add<MeshCollider>(rock);
        NativeOf<::MeshCollider>(collider).SetSharedMesh(mesh);
        EXPECT_EQ(NativeOf<::MeshCollider>(collider).GetShape(), nullptr) << c.message;
        if (!c.message.empty())
        {
            EXPECT_NE(log.Messages().back().find(c.message + " Scene hierarchy path \"Rock\", Mesh asset path"), std::string::npos) << log.Messages().back();
        }
        Ref<RaycastHit> hit;
        EXPECT_FALSE(Physics::Raycast(Vector3(0.5f, 1, 0.5f), Vector3(0, -1, 0), hit));
        Object::DestroyImmediate(rock);
        DestroyObject(mesh);
    }

    // A strip skips the positions that repeat an index and flips the odd ones; equal
    // positions weld into the first of them.
    ::Mesh* strip = PhysicsQuadMesh("Strip", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {1, 0, 0}}, {0, 1, 2, 2, 3, 4}, kPrimitiveTriangleStrip);
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc), remap(kMemTempAlloc);
    ASSERT_TRUE(ExtractCollisionMeshData(*strip, vertices, indices, remap));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 2, 3, 2, 4}));
    EXPECT_EQ(vertices.size(), 5u);
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2, 3, 4, 1}));
    std::vector<uint8_t> baked;
    EXPECT_TRUE(physics->BakeMeshData(*strip, false, 0, baked));
    DestroyObject(strip);
}

// Numbers the kit cannot hold never reach a pose: the controller, a body and a ray
// refuse them with a message and keep what they had.
TEST_F(PhysicsWorld, BadInputsLeaveFinitePosesAndAnswerNothing)
{
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0), Vector3(20, 0.5f, 20)));
    Ref<GameObject> hero = Make("Hero", Vector3(0, 1.5f, 0));
    Ref<CharacterController> cc = Add<CharacterController>(hero);
    EXPECT_FLOAT_EQ(NativeOf<::CharacterController>(cc).m_Radius, 0.3f);
    EXPECT_FLOAT_EQ(NativeOf<::CharacterController>(cc).m_MinMoveDistance, 0.001f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        LogCapture log;
        EXPECT_EQ(cc->Move(Vector3(1e30f, 0, 0)), 0);
        EXPECT_EQ(cc->Move(Vector3(nan, 0, 0)), 0);
        EXPECT_TRUE(log.ExpectMessages(
            {"CharacterController.Move was given the motion (1e+30, 0, 0), which is not finite or too large; it is ignored.",
             "CharacterController.Move was given the motion (nan, 0, 0), which is not finite or too large; it is ignored."}));
    }
    EXPECT_FLOAT_EQ(hero->get_transform()->get_position().x, 0.0f);
    cc->Move(Vector3(0.1f, -0.1f, 0));
    EXPECT_NEAR(hero->get_transform()->get_position().x, 0.1f, 1e-4f);
    // A side move shorter than the minimum move is not taken; one just over it is.
    const float before = hero->get_transform()->get_position().x;
    cc->Move(Vector3(0.0008f, 0, 0));
    EXPECT_FLOAT_EQ(hero->get_transform()->get_position().x, before);
    cc->Move(Vector3(0.0015f, 0, 0));
    EXPECT_NEAR(hero->get_transform()->get_position().x, before + 0.0015f, 1e-5f);

    Ref<GameObject> crate = Make("Crate", Vector3(3, 3, 0));
    Add<BoxCollider>(crate);
    Ref<Rigidbody> body = Add<Rigidbody>(crate);
    {
        LogCapture log;
        body->set_velocity(Vector3(nan, 0, 0));
        NativeOf<::Rigidbody>(body).AddForce(Vector3f(0, 1e30f, 0), 1);
        EXPECT_TRUE(log.ExpectMessages({"Rigidbody.velocity was given (nan, 0, 0), which is not finite or too large; it is ignored.",
                                        "Rigidbody.AddForce was given (0, 1e+30, 0), which is not finite or too large; it is ignored."}));
    }
    Step(5);
    const Vector3 p = crate->get_transform()->get_position();
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_TRUE(std::isfinite(p.y) && p.y < 3.0f);

    LogCapture log;
    Ref<RaycastHit> hit;
    EXPECT_FALSE(Physics::Raycast(Vector3(3, 10, 0), Vector3(0, -1, 0), hit, nan));
    EXPECT_TRUE(Physics::Raycast(Vector3(3, 10, 0), Vector3(0, -1, 0), hit, std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(log.ExpectMessages({"Physics.Raycast was given a maxDistance that is not a number; it hits nothing."}));
}

TEST_F(PhysicsWorld, AJointBreaksAboveItsForceTellsItsObjectAndGoes)
{
    for (float breakForce : {1.0f, 3.4028235e38f})
    {
        PhysicsLog().clear();
        Ref<GameObject> go = Make("Body", Vector3(0, 1, 0));
        Add<BoxCollider>(go);
        Add<Rigidbody>(go);
        Add<PhysicsReceiver>(go);
        Ref<OrvanEngine::ConfigurableJoint> joint = Add<OrvanEngine::ConfigurableJoint>(go);
        ::ConfigurableJoint& native = NativeOf<::ConfigurableJoint>(joint);
        joint->set_xMotion(ConfigurableJointMotion::Locked);
        joint->set_yMotion(ConfigurableJointMotion::Locked);
        joint->set_zMotion(ConfigurableJointMotion::Locked);
        native.SetBreakForce(breakForce);
        const InstanceID id = native.GetInstanceID();
        Step(30);
        if (breakForce < 10)
        {
            // Gravity on a body of mass 1 pulls with 9.81 at the joint.
            EXPECT_EQ(PhysicsLog(), (std::vector<std::string>{"Body.JointBreak force"}));
            EXPECT_EQ(ResolveInstanceID(id), nullptr);
            EXPECT_LT(go->get_transform()->get_position().y, 0.5f);
        }
        else
        {
            EXPECT_TRUE(PhysicsLog().empty());
            EXPECT_NE(ResolveInstanceID(id), nullptr);
            EXPECT_NEAR(go->get_transform()->get_position().y, 1.0f, 0.05f);
        }
        Object::DestroyImmediate(go);
    }
}

namespace
{
// A body of mass 1 without gravity or with it, held to the world by a joint at its centre.
struct JointedBody
{
    Ref<GameObject> go;
    ::Rigidbody* body = nullptr;
    ::ConfigurableJoint* joint = nullptr;
};
} // namespace

TEST_F(PhysicsWorld, JointLimitsAreCheckedSoftenedByTheirSpringsAndScriptDrivesPull)
{
    auto make = [&](const char* name, float x) {
        JointedBody j;
        j.go = Make(name, Vector3(x, 0, 0));
        Add<SphereCollider>(j.go);
        j.body = &NativeOf<::Rigidbody>(Add<Rigidbody>(j.go));
        Ref<OrvanEngine::ConfigurableJoint> joint = Add<OrvanEngine::ConfigurableJoint>(j.go);
        j.joint = &NativeOf<::ConfigurableJoint>(joint);
        return j;
    };
    // The stored values are repaired as the check says.
    {
        JointedBody j = make("Checked", 0);
        j.joint->m_LinearLimit.limit = -5;
        j.joint->m_AngularYLimit.limit = 1;
        j.joint->m_LowAngularXLimit.limit = 30;
        j.joint->m_HighAngularXLimit.limit = 10;
        j.joint->m_ProjectionAngle = 400;
        j.joint->CheckConsistency();
        EXPECT_FLOAT_EQ(j.joint->m_LinearLimit.limit, 0.001f);
        EXPECT_FLOAT_EQ(j.joint->m_AngularYLimit.limit, 3.0f);
        EXPECT_FLOAT_EQ(j.joint->m_LowAngularXLimit.limit, 10.0f);
        EXPECT_FLOAT_EQ(j.joint->m_HighAngularXLimit.limit, 10.0f);
        EXPECT_FLOAT_EQ(j.joint->m_ProjectionAngle, 180.0f);
        JointDriveSettings negative;
        negative.positionSpring = -4;
        j.joint->SetDrive(0, negative);
        EXPECT_EQ(j.joint->m_Drives[0].positionSpring, 0.0f);
        // A drive set from script code pulls by its spring (it has no mode to switch it off).
        Ref<OrvanEngine::ConfigurableJoint> script = j.go->GetComponent<OrvanEngine::ConfigurableJoint>();
        JointDrive drive;
        drive.set_positionSpring(25);
        drive.set_positionDamper(2);
        script->set_yDrive(drive);
        EXPECT_FLOAT_EQ(j.joint->GetKitJoint()->GetDrive(1).stiffness, 25.0f);
        EXPECT_FLOAT_EQ(j.joint->GetKitJoint()->GetDrive(1).damping, 2.0f);
        Object::DestroyImmediate(j.go);
    }
    // A limited drop of 0.5: a hard limit stops the body there, a sprung one lets it sag further.
    float fell[2] = {};
    for (int soft = 0; soft < 2; ++soft)
    {
        JointedBody j = make(soft ? "Soft" : "Hard", soft ? 5.0f : -5.0f);
        j.joint->m_LinearLimit.limit = 0.5f;
        j.joint->m_LinearLimitSpring.spring = soft ? 20.0f : 0.0f;
        j.joint->m_LinearLimitSpring.damper = soft ? 4.0f : 0.0f;
        j.joint->SetMotion(0, 0);
        j.joint->SetMotion(1, 1);
        j.joint->SetMotion(2, 0);
        j.joint->SetMotion(3, 0);
        j.joint->SetMotion(4, 0);
        j.joint->SetMotion(5, 0);
        Step(150);
        fell[soft] = -j.go->get_transform()->get_position().y;
        Object::DestroyImmediate(j.go);
    }
    EXPECT_NEAR(fell[0], 0.5f, 0.05f);
    EXPECT_GT(fell[1], fell[0] + 0.2f);   // g / k is about half a unit more
}

TEST_F(PhysicsWorld, AnAngularDriveTurnsTheBodyToItsTargetAndAnchorsConfigureThemselves)
{
    Ref<GameObject> go = Make("Wheel", Vector3(0, 0, 0));
    Add<SphereCollider>(go);
    ::Rigidbody& body = NativeOf<::Rigidbody>(Add<Rigidbody>(go));
    body.SetUseGravity(false);
    ::ConfigurableJoint& joint = NativeOf<::ConfigurableJoint>(Add<OrvanEngine::ConfigurableJoint>(go));
    for (int axis = 0; axis < 3; ++axis)
        joint.SetMotion(axis, 0);
    JointDriveSettings twist;
    twist.positionSpring = 40;
    twist.positionDamper = 4;
    joint.m_TargetRotation = Quaternionf(std::sin(0.5f), 0, 0, std::cos(0.5f));   // 1 radian about the primary axis
    joint.SetDrive(3, twist);
    Step(200);
    // The body turned by the target about x, whichever way the drive counts.
    const Quaternionf q = body.GetRotation();
    EXPECT_NEAR(2 * std::acos(std::min(1.0f, std::fabs(q.w))), 1.0f, 0.05f);
    EXPECT_NEAR(std::fabs(q.x), std::sin(0.5f), 0.03f);

    // A connected body: with auto-configure the connected anchor is the anchor's place in its frame.
    Ref<GameObject> other = Make("Other", Vector3(3, 1, 0));
    ::Rigidbody& otherBody = NativeOf<::Rigidbody>(Add<Rigidbody>(other));
    otherBody.SetUseGravity(false);
    joint.m_Anchor = Vector3f(0, 2, 0);
    ASSERT_TRUE(joint.SetConnectedBody(otherBody.GetInstanceID()));
    const Vector3f world = body.GetComponentTransform().TransformPoint(Vector3f(0, 2, 0));
    const Vector3f expected = otherBody.GetComponentTransform().InverseTransformPoint(world);
    EXPECT_NEAR(joint.m_ConnectedAnchor.x, expected.x, 1e-4f);
    EXPECT_NEAR(joint.m_ConnectedAnchor.y, expected.y, 1e-4f);
    {
        LogCapture log;
        EXPECT_FALSE(joint.SetConnectedBody(body.GetInstanceID()));
        EXPECT_TRUE(log.ExpectMessages({"It is illegal for a joint to connect a rigid body to itself."}));
    }
    Object::DestroyImmediate(go);
    Object::DestroyImmediate(other);
}

TEST_F(PhysicsWorld, SwitchingTheRotationDriveModeLeavesTheSlerpDriveBehind)
{
    Ref<GameObject> go = Make("Wheel", Vector3(0, 0, 0));
    Add<SphereCollider>(go);
    ::Rigidbody& body = NativeOf<::Rigidbody>(Add<Rigidbody>(go));
    body.SetUseGravity(false);
    ::ConfigurableJoint& joint = NativeOf<::ConfigurableJoint>(Add<OrvanEngine::ConfigurableJoint>(go));
    for (int axis = 0; axis < 3; ++axis)
        joint.SetMotion(axis, 0);
    JointDriveSettings slerp;
    slerp.positionSpring = 40;
    slerp.positionDamper = 4;
    joint.m_TargetRotation = Quaternionf(std::sin(0.5f), 0, 0, std::cos(0.5f));
    joint.m_RotationDriveMode = 1;
    joint.SetDrive(5, slerp);
    Step(200);
    EXPECT_NEAR(2 * std::acos(std::min(1.0f, std::fabs(body.GetRotation().w))), 1.0f, 0.05f) << "the slerp drive turns it";
    // Back to twist and swing, with no drive there: the old target's slerp pull is gone.
    joint.m_RotationDriveMode = 0;
    joint.m_TargetRotation = Quaternionf(0, 0, 0, 1);
    joint.SetDrive(3, JointDriveSettings());
    Step(200);
    EXPECT_NEAR(2 * std::acos(std::min(1.0f, std::fabs(body.GetRotation().w))), 1.0f, 0.05f) << "nothing drives it back";
    Object::DestroyImmediate(go);
}

TEST_F(PhysicsWorld, ProjectionPullsADriftedBodyBackWithinItsTolerance)
{
    float drift[2] = {};
    for (int projecting = 0; projecting < 2; ++projecting)
    {
        Ref<GameObject> go = Make(projecting ? "Projected" : "Drifting", Vector3(0, 0, 0));
        Add<SphereCollider>(go);
        ::Rigidbody& body = NativeOf<::Rigidbody>(Add<Rigidbody>(go));
        body.SetUseGravity(false);
        ::ConfigurableJoint& joint = NativeOf<::ConfigurableJoint>(Add<OrvanEngine::ConfigurableJoint>(go));
        joint.m_ProjectionMode = projecting;
        joint.m_ProjectionDistance = 0.1f;
        for (int axis = 0; axis < 6; ++axis)
            joint.SetMotion(axis, 0);
        // Knocked 3 units off its anchor.
        body.GetActor()->SetGlobalPose(physkit::Pose(physkit::Vec3(3, 0, 0), physkit::Quat()));
        Step(1);
        drift[projecting] = body.GetPosition().x;
        Object::DestroyImmediate(go);
    }
    EXPECT_GT(drift[0], 0.5f);
    EXPECT_LT(drift[1], 0.1f + 1e-3f);
}

// The step runs as a job on the job system's workers while the main thread waits;
// the reports and poses reach the objects afterwards on the main thread.
struct PhysicsStepOnJobs : PhysicsWorld
{
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        CreateJobSystem(2);   // workers on any machine
    }
    void TearDown() override
    {
        DestroyJobSystem();
        PhysicsWorld::TearDown();
    }
};

TEST_F(PhysicsStepOnJobs, BodiesFallAndReportThroughTheJobSystem)
{
    ASSERT_TRUE(JobSystemExists());
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0), Vector3(20, 0.5f, 20)));
    Add<PhysicsReceiver>(Make("Listener", Vector3(0, -10, 0)));
    std::vector<Ref<GameObject>> crates;
    for (int i = 0; i < 8; ++i)
    {
        Ref<GameObject> crate = Make("Crate", Vector3(float(i) * 2 - 8, 1.5f, 0));
        Add<BoxCollider>(crate);
        Add<Rigidbody>(crate);
        Add<PhysicsReceiver>(crate);
        crates.push_back(crate);
    }
    Step(60);
    for (const Ref<GameObject>& c : crates)
        EXPECT_NEAR(c->get_transform()->get_position().y, 0.75f, 0.03f);
    EXPECT_EQ(std::count(PhysicsLog().begin(), PhysicsLog().end(), "Crate.Enter Floor +1"), 8);
}

TEST_F(PhysicsWorld, AMirroredMeshColliderBakesItsOwnCopyAndReleasesItWhenReplaced)
{
    ::Mesh* mesh = CreateObjectFromCode<::Mesh>();
    const Vector3f v[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    mesh->SetVertices(v, 4);
    const uint32_t t[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetTriangles(t, 6, 0, kPrimitiveTriangles, true);
    StartPhysicsModule();
    Ref<GameObject> go = Make("Mirror", Vector3(0, 0, 0), Vector3(1, -1, 1));
    ::MeshCollider& native = NativeOf<::MeshCollider>(Add<MeshCollider>(go));
    native.SetSharedMesh(mesh);
    ASSERT_NE(native.GetShape(), nullptr);
    // Its own flipped copy, not the mesh's shared one; replacing it (and going) releases it.
    EXPECT_NE(static_cast<void*>(native.GetShape()->GetGeometry().triangleMesh), mesh->GetSharedTriangleCollisionMesh());
    native.SetSharedMesh(mesh);
    EXPECT_TRUE(Physics::Raycast(Vector3(0.5f, 1, 0.5f), Vector3(0, -1, 0), 5));
    Object::DestroyImmediate(go);
    DestroyObject(mesh);
}

TEST_F(PhysicsWorld, ShapesTakeTheKitDefaultMaterialWhichTheManagerGivesItsFallbackValues)
{
    // A new scene starts the default at 1, 1, 0.01; the manager's awake replaces it.
    physkit::SetDefaultMaterial(physkit::Material{1, 1, 0.01f});
    manager->AwakeAfterLoad(0);
    const physkit::Material& m = physkit::GetDefaultMaterial();
    EXPECT_FLOAT_EQ(m.staticFriction, 0.6f);
    EXPECT_FLOAT_EQ(m.dynamicFriction, 0.6f);
    EXPECT_FLOAT_EQ(m.restitution, 0.0f);
    Ref<GameObject> go = Make("Box", Vector3(0, 0, 0));
    ::BoxCollider& box = NativeOf<::BoxCollider>(Add<BoxCollider>(go));
    EXPECT_FLOAT_EQ(box.GetShape()->GetMaterial().dynamicFriction, 0.6f);
    // A reference nothing resolves keeps the default; the module reports the reference.
    box.SetMaterial(4242);
    EXPECT_FLOAT_EQ(box.GetShape()->GetMaterial().restitution, 0.0f);
    IPhysics* physics = StartPhysicsModule();
    EXPECT_EQ(physics->GetColliderMaterialID(box), 4242);
    // The reference is stored with the collider.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(box, bytes);
    ::BoxCollider* loaded = CreateObjectFromCode<::BoxCollider>();
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    EXPECT_EQ(loaded->GetMaterial(), 4242);
    DestroyObject(loaded);
}

TEST_F(PhysicsWorld, FrozenAxesHoldPositionVelocityAndRotation)
{
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0), Vector3(20, 0.5f, 20)));
    // A frozen height: the ball hangs where its transform is, sliding freely sideways.
    Ref<GameObject> ball = Make("Ball", Vector3(0, 5, 0));
    Add<SphereCollider>(ball);
    ::Rigidbody& hanging = NativeOf<::Rigidbody>(Add<Rigidbody>(ball));
    hanging.SetConstraints(4);
    hanging.SetVelocity(Vector3f(1, 3, 0));
    EXPECT_FLOAT_EQ(hanging.GetVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(hanging.GetVelocity().x, 1.0f);
    Step(25);
    EXPECT_NEAR(ball->get_transform()->get_position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(ball->get_transform()->get_position().x, 0.5f, 0.02f);

    // A tilted box with all rotation frozen lands on a corner and stays tilted;
    // the same box left free settles flat.
    const Quaternionf tilt(0, 0, std::sin(0.3f), std::cos(0.3f));
    float tiltAfter[2] = {};
    for (int frozen = 0; frozen < 2; ++frozen)
    {
        Ref<GameObject> box = Make(frozen ? "Frozen" : "Free", Vector3(frozen ? 5.0f : -5.0f, 2, 0));
        box->get_transform()->set_rotation(Quaternion(tilt.x, tilt.y, tilt.z, tilt.w));
        Add<BoxCollider>(box);
        ::Rigidbody& body = NativeOf<::Rigidbody>(Add<Rigidbody>(box));
        if (frozen)
        {
            body.SetConstraints(112);
            const physkit::Vec3 inertia = body.GetActor()->GetMassSpaceInertia();
            EXPECT_EQ(inertia.x + inertia.y + inertia.z, 0.0f);
            body.SetAngularVelocity(Vector3f(1, 2, 3));
            EXPECT_EQ(Magnitude(body.GetAngularVelocity()), 0.0f);
        }
        Step(150);
        const Quaternionf q = body.GetRotation();
        tiltAfter[frozen] = std::fabs(q.z);
        if (frozen)
        {
            // Releasing the axes gives the body its inertia back.
            body.SetConstraints(0);
            EXPECT_GT(body.GetActor()->GetMassSpaceInertia().z, 0.0f);
        }
    }
    EXPECT_LT(tiltAfter[0], 0.02f);
    EXPECT_NEAR(tiltAfter[1], std::sin(0.3f), 1e-3f);
}

TEST_F(PhysicsWorld, MoveRotationTurnsABodyOrAKinematicTargetKeepingItsMovedPosition)
{
    const Quaternionf quarter(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    Ref<GameObject> free = Make("Free", Vector3(0, 5, 0));
    Add<BoxCollider>(free);
    ::Rigidbody& body = NativeOf<::Rigidbody>(Add<Rigidbody>(free));
    EXPECT_TRUE(body.MoveRotation(quarter));
    EXPECT_NEAR(body.GetRotation().y, quarter.y, 1e-6f);
    {
        LogCapture log;
        EXPECT_FALSE(body.MoveRotation(Quaternionf(0, 0, 0, 1.02f)));
        EXPECT_TRUE(log.ExpectMessages({"Rotation quaternions must be unit length."}));
    }
    EXPECT_NEAR(body.GetRotation().y, quarter.y, 1e-6f);

    Ref<GameObject> platform = Make("Platform", Vector3(0, 0, 0));
    Add<BoxCollider>(platform);
    ::Rigidbody& kinematic = NativeOf<::Rigidbody>(Add<Rigidbody>(platform));
    kinematic.SetIsKinematic(true);
    kinematic.MovePosition(Vector3f(2, 0, 0));
    EXPECT_TRUE(kinematic.MoveRotation(quarter));
    // The target moves it in the step, not at once, and holds both moves.
    EXPECT_FLOAT_EQ(kinematic.GetPosition().x, 0.0f);
    Step(1);
    EXPECT_FLOAT_EQ(kinematic.GetPosition().x, 2.0f);
    EXPECT_NEAR(kinematic.GetRotation().y, quarter.y, 1e-6f);
}

TEST_F(PhysicsWorld, ControllersMeetByTheLayerMatrixAndNeverBumpIntoTheirOwnChildren)
{
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0), Vector3(20, 0.5f, 20)));
    float reached[2] = {};
    for (int apart = 0; apart < 2; ++apart)
    {
        manager->m_LayerCollisionMatrix.assign(32, 0xffffffffu);
        if (apart)
        {
            manager->m_LayerCollisionMatrix[8] &= ~(1u << 9);
            manager->m_LayerCollisionMatrix[9] &= ~(1u << 8);
        }
        Ref<GameObject> walker = Make("Walker", Vector3(-2, 1.5f, 0), Vector3(1, 1, 1), 8);
        Ref<CharacterController> cc = Add<CharacterController>(walker);
        // A shield carried ahead of the walker, on its own child: never in its way.
        Ref<GameObject> shield = Make("Shield", Vector3(-1.0f, 1.5f, 0), Vector3(0.2f, 0.2f, 0.2f));
        shield->get_transform()->SetParent(walker->get_transform());
        Add<BoxCollider>(shield);
        Ref<GameObject> other = Make("Other", Vector3(0, 1.5f, 0), Vector3(1, 1, 1), 9);
        Add<CharacterController>(other);
        for (int i = 0; i < 30; ++i)
            cc->Move(Vector3(0.1f, -0.05f, 0));
        reached[apart] = walker->get_transform()->get_position().x;
        Object::DestroyImmediate(walker);
        Object::DestroyImmediate(other);
    }
    // Stopped by the other controller's capsule (the default radii 0.3 and 0.3, and the skins), not by the shield.
    EXPECT_GT(reached[0], -0.8f);
    EXPECT_LT(reached[0], -0.6f);
    EXPECT_NEAR(reached[1], 1.0f, 0.02f);
}

TEST_F(PhysicsWorld, ControllerHitsReachOnlyObjectsThatListenAndACrowdedMoveAllocatesNothing)
{
    Add<BoxCollider>(Make("Floor", Vector3(0, 0, 0), Vector3(20, 0.5f, 20)));
    Ref<GameObject> walker = Make("Walker", Vector3(-2, 1.5f, 0));
    Ref<CharacterController> cc = Add<CharacterController>(walker);
    Add<CharacterController>(Make("Other", Vector3(0, 1.5f, 0)));
    // Onto the floor and up against the other controller: every move then hits both.
    for (int i = 0; i < 30; ++i)
        cc->Move(Vector3(0.1f, -0.05f, 0));
    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount();
    for (int i = 0; i < 10; ++i)
        cc->Move(Vector3(0.1f, -0.05f, 0));
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount() - before, 0u);

    Add<PhysicsReceiver>(walker);
    cc->Move(Vector3(0.1f, -0.05f, 0));
    std::vector<std::string> got = PhysicsLog();
    std::sort(got.begin(), got.end());
    got.erase(std::unique(got.begin(), got.end()), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Walker.ControllerHit Floor", "Walker.ControllerHit Other"}));
}

TEST_F(PhysicsWorld, SegmentsCollideWithTheNearestSolidShapeTheirBatchGathered)
{
    IRaycast* raycast = CreateRaycastInterface();
    Ref<GameObject> wall = Make("Wall", Vector3(3, 0, 0), Vector3(1, 4, 4));
    Add<BoxCollider>(wall);
    // A body's child wall: its collisions name the body.
    Ref<GameObject> crate = Make("Crate", Vector3(0, 0, 6));
    ::Rigidbody& body = NativeOf<::Rigidbody>(Add<Rigidbody>(crate));
    body.SetUseGravity(false);
    Ref<GameObject> side = Make("Side", Vector3(0, 0, 6));
    side->get_transform()->SetParent(crate->get_transform());
    Add<BoxCollider>(side);
    // A nearer trigger in front of the wall hides nothing.
    Ref<GameObject> mist = Make("Mist", Vector3(1.5f, 0, 0), Vector3(0.5f, 4, 4));
    Add<BoxCollider>(mist)->set_isTrigger(true);

    std::vector<CollisionSegment> segments(4);
    segments[0].start = Vector3f(0, 0, 0);
    segments[0].end = Vector3f(5, 0, 0);
    segments[0].radius = 0.1f;
    segments[1].start = segments[1].end = Vector3f(2.4f, 0, 0);   // no length: skipped
    segments[2].start = Vector3f(0, 0, 3);
    segments[2].end = Vector3f(0, 0, 9);
    segments[3].start = Vector3f(3.2f, 0, 0);   // starts inside the wall
    segments[3].end = Vector3f(3.2f, 0.1f, 0);
    segments[3].radius = 0.05f;
    std::vector<SegmentCollision> out;
    EXPECT_EQ(raycast->CollideSegments(segments, out, ~0u, true, 0, kQueryTriggerCollide, false), 0);
    ASSERT_EQ(raycast->CollideSegments(segments, out, ~0u, true, 16, kQueryTriggerCollide, false), 2);
    EXPECT_EQ(out[0].segment, 0u);
    EXPECT_EQ(out[0].colliderID, NativeOf<::BoxCollider>(wall->GetComponent<BoxCollider>()).GetInstanceID());
    EXPECT_EQ(out[0].bodyID, out[0].colliderID);
    EXPECT_NEAR(out[0].position.x, 2.5f, 1e-3f);
    EXPECT_NEAR(out[0].normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(out[1].segment, 2u);
    EXPECT_EQ(out[1].bodyID, body.GetInstanceID());
    EXPECT_NEAR(out[1].position.z, 5.5f, 1e-3f);
    // Without dynamic actors the body's wall is not gathered.
    EXPECT_EQ(raycast->CollideSegments(segments, out, ~0u, false, 16, kQueryTriggerCollide, false), 1);
    // Interior hits accepted: the inside start collides, its normal pointing back to the start.
    ASSERT_EQ(raycast->CollideSegments({segments[3]}, out, ~0u, true, 16, kQueryTriggerCollide, true), 1);
    // (the nearest face is at x = 3.5; the position is the sphere's rim that way).
    EXPECT_NEAR(out[0].normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(out[0].position.x, 3.2f + 0.05f, 1e-4f);

    // Trigger volumes: a segment crossing one is marked, one far from all keeps its byte.
    std::vector<TriggerSegment> probes(2);
    probes[0].start = Vector3f(1.5f, -5, 0);
    probes[0].end = Vector3f(1.5f, 5, 0);
    probes[1].start = Vector3f(40, 0, 0);
    probes[1].end = Vector3f(41, 0, 0);
    probes[1].result = 7;
    ::Collider* trigger = &NativeOf<::BoxCollider>(mist->GetComponent<BoxCollider>());
    raycast->TestSegmentsAgainstColliders(probes, &trigger, 1);
    EXPECT_EQ(probes[0].result, 1);
    EXPECT_EQ(probes[1].result, 7);

    // A hit under a body stands for the body's object.
    ::RaycastHit hit;
    ASSERT_TRUE(raycast->Raycast(Vector3f(0, 0, 3), Vector3f(0, 0, 1), ~0u, kQueryTriggerIgnore, hit, 100));
    EXPECT_EQ(raycast->GetHitGameObject(hit), &body.GetGameObject());
    std::vector<::RaycastHit> all(1);
    raycast->RaycastAll(Vector3f(0, 0, 0), Vector3f(1, 0, 0), ~0u, kQueryTriggerCollide, all, 100);
    EXPECT_EQ(all.size(), 3u);   // the one it held, the trigger and the wall
    DestroyRaycastInterface(raycast);
}

TEST(PhysicsBindings, AllFiftySevenInternalCallsResolve)
{
    RegisterPhysicsBindings();
    const char* const names[] = {
        "Physics::INTERNAL_get_gravity", "Physics::INTERNAL_CALL_RaycastAll", "Physics::INTERNAL_CALL_OverlapSphere",
        "Physics::INTERNAL_CALL_CapsuleCastAll", "Physics::INTERNAL_CALL_CheckSphere", "Physics::INTERNAL_CALL_CheckCapsule",
        "Physics::INTERNAL_CALL_Internal_Raycast", "Physics::INTERNAL_CALL_Internal_CapsuleCast", "Physics::INTERNAL_CALL_Internal_RaycastTest",
        "Rigidbody::INTERNAL_get_velocity", "Rigidbody::INTERNAL_set_velocity", "Rigidbody::set_useGravity", "Rigidbody::set_isKinematic",
        "Rigidbody::INTERNAL_CALL_AddForce", "Rigidbody::set_detectCollisions", "Rigidbody::INTERNAL_CALL_MovePosition", "Joint::set_connectedBody",
        "ConfigurableJoint::set_xMotion", "ConfigurableJoint::set_yMotion", "ConfigurableJoint::set_zMotion", "ConfigurableJoint::set_angularXMotion",
        "ConfigurableJoint::set_angularYMotion", "ConfigurableJoint::set_angularZMotion", "ConfigurableJoint::INTERNAL_set_targetPosition",
        "ConfigurableJoint::INTERNAL_set_xDrive", "ConfigurableJoint::INTERNAL_set_yDrive", "ConfigurableJoint::INTERNAL_set_zDrive",
        "Collider::get_enabled", "Collider::set_enabled", "Collider::get_attachedRigidbody", "Collider::get_isTrigger", "Collider::set_isTrigger",
        "Collider::INTERNAL_get_bounds", "BoxCollider::INTERNAL_get_center", "BoxCollider::INTERNAL_set_center", "BoxCollider::INTERNAL_get_size",
        "BoxCollider::INTERNAL_set_size", "SphereCollider::INTERNAL_get_center", "SphereCollider::get_radius", "SphereCollider::set_radius",
        "MeshCollider::get_sharedMesh", "CapsuleCollider::INTERNAL_get_center", "CapsuleCollider::get_radius", "CapsuleCollider::get_height",
        "CharacterController::INTERNAL_CALL_SimpleMove", "CharacterController::INTERNAL_CALL_Move", "CharacterController::INTERNAL_get_velocity",
        "CharacterController::set_radius", "CharacterController::get_height", "CharacterController::set_height", "Cloth::set_damping",
        "Cloth::INTERNAL_set_externalAcceleration", "Cloth::INTERNAL_set_randomAcceleration", "Cloth::set_useGravity", "Cloth::set_enabled",
        "Cloth::set_worldVelocityScale", "Cloth::set_worldAccelerationScale",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == 57);
    for (const char* n : names)
        EXPECT_NE(ResolveInternalCall(std::string("OrvanEngine.") + n), nullptr) << n;
}
} // namespace OrvanEngine::scripttest
