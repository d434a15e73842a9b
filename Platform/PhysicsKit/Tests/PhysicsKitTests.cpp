#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

using namespace physkit;

namespace
{
struct KitTestBytesOut : OutputStream
{
    std::vector<uint8_t> bytes;
    uint32_t Write(const void* b, uint32_t n) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(b), static_cast<const uint8_t*>(b) + n);
        return n;
    }
};
struct KitTestBytesIn : InputStream
{
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    explicit KitTestBytesIn(const std::vector<uint8_t>& b) : bytes(b) {}
    uint32_t Read(void* d, uint32_t n) override
    {
        const uint32_t k = uint32_t(std::min<uint64_t>(n, bytes.size() - at));
        if (k)
            std::memcpy(d, bytes.data() + at, k);
        at += k;
        return k;
    }
    uint64_t Remaining() const override { return bytes.size() - at; }
};

struct KitTestWorld
{
    Scene* scene = Scene::Create(SceneDesc{});
    ~KitTestWorld() { scene->Release(); }
    Actor* Ground(const Vec3& halfExtents = Vec3(50, 0.5f, 50), const Pose& pose = Pose(Vec3(0, -0.5f, 0), Quat()))
    {
        Actor* a = scene->CreateStatic(pose);
        a->CreateShape(Geometry::Box(halfExtents), Material{}, kShapeSimulation | kShapeSceneQuery);
        scene->AddActor(*a);
        return a;
    }
};

struct KitTestEvents : SimulationEventCallback
{
    std::vector<uint32_t> contactEvents, triggerEvents;
    void OnConstraintBreak(D6Joint* const*, uint32_t) override {}
    void OnContact(const ContactPair* p, uint32_t n) override
    {
        for (uint32_t i = 0; i < n; ++i)
            contactEvents.push_back(p[i].events);
    }
    void OnTrigger(const TriggerPair* p, uint32_t n) override
    {
        for (uint32_t i = 0; i < n; ++i)
            triggerEvents.push_back(p[i].status);
    }
};

uint32_t KitTestNotifyAll(uint32_t, const FilterData&, uint32_t, const FilterData&, uint32_t& flags)
{
    flags = kPairSolveContact | kPairDetectDiscrete | kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost | kPairNotifyContactPoints;
    return kFilterDefault;
}
} // namespace

// The kit's box falls pose for pose as the same box in a Bullet world of its own.
TEST(PhysicsKit, DroppedBoxMatchesRawBulletAndRests)
{
    KitTestWorld w;
    w.Ground();
    Actor* box = w.scene->CreateDynamic(Pose(Vec3(0, 3, 0), Quat()));
    box->CreateShape(Geometry::Box(Vec3(0.5f, 0.5f, 0.5f)), Material{}, kShapeSimulation | kShapeSceneQuery);
    box->SetMassSpaceInertia(Vec3(1.0f / 6, 1.0f / 6, 1.0f / 6));
    w.scene->AddActor(*box);

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld raw(&dispatcher, &broadphase, &solver, &config);
    raw.setGravity(btVector3(0, -9.81f, 0));
    raw.getSolverInfo().m_numIterations = 6;
    btBoxShape groundShape(btVector3(50, 0.5f, 50)), boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    // Bullet multiplies the two frictions where the kit averages its materials': 1 x 0.6 is their 0.6.
    ground.setFriction(1.0f);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, btVector3(1.0f / 6, 1.0f / 6, 1.0f / 6));
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(0, 3, 0));
    info.m_friction = 0.6f;
    info.m_angularDamping = 0.05f;
    btRigidBody body(info);
    raw.addRigidBody(&ground);
    raw.addRigidBody(&body);
    for (int i = 0; i < 120; ++i)
    {
        w.scene->Simulate(0.02f);
        w.scene->FetchResults();
        raw.stepSimulation(0.02f, 0, 0.02f);
        ASSERT_FLOAT_EQ(box->GetGlobalPose().p.y, body.getWorldTransform().getOrigin().y()) << "step " << i;
    }
    EXPECT_NEAR(box->GetGlobalPose().p.y, 0.5f, 0.02f);
    raw.removeRigidBody(&body);
    raw.removeRigidBody(&ground);
}

// A box sliding on the ground slows by the friction its two materials combine to
// (the higher mode wins); the same holds for a compound body's child shapes.
TEST(PhysicsKit, ContactsCombineTheTwoMaterialsByTheHigherMode)
{
    struct Case
    {
        int32_t groundMode, boxMode;
        float expected;
        bool compound;
    } cases[] = {
        {kCombineAverage, kCombineAverage, 0.4f, false}, {kCombineAverage, kCombineMin, 0.2f, false},
        {kCombineMultiply, kCombineAverage, 0.12f, false}, {kCombineMin, kCombineMax, 0.6f, false},
        {kCombineAverage, kCombineMin, 0.2f, true},
    };
    for (const Case& c : cases)
    {
        KitTestWorld w;
        Actor* ground = w.scene->CreateStatic(Pose(Vec3(0, -0.5f, 0), Quat()));
        ground->CreateShape(Geometry::Box(Vec3(50, 0.5f, 50)), Material{0.6f, 0.6f, 0, c.groundMode, kCombineAverage}, kShapeSimulation);
        w.scene->AddActor(*ground);
        Actor* box = w.scene->CreateDynamic(Pose(Vec3(0, 0.5f, 0), Quat()));
        Shape* s = box->CreateShape(Geometry::Box(Vec3(0.5f, 0.5f, 0.5f)), Material{0.2f, 0.2f, 0, c.boxMode, kCombineAverage}, kShapeSimulation);
        if (c.compound)
        {
            // A second, frictionless child high above the ground: only the touching child's material counts.
            s->SetLocalPose(Pose(Vec3(0, 0, 0), Quat()));
            Shape* top = box->CreateShape(Geometry::Sphere(0.1f), Material{0, 0, 0, kCombineAverage, kCombineAverage}, kShapeSimulation);
            top->SetLocalPose(Pose(Vec3(0, 2, 0), Quat()));
        }
        box->SetMass(1);
        box->SetMassSpaceInertia(Vec3(0, 0, 0));   // no tipping
        w.scene->AddActor(*box);
        w.scene->Simulate(0.02f);   // settle onto the ground
        w.scene->FetchResults();
        box->SetLinearVelocity(Vec3(8, 0, 0));
        for (int i = 0; i < 25; ++i)
        {
            w.scene->Simulate(0.02f);
            w.scene->FetchResults();
        }
        const float slowed = 8 - box->GetLinearVelocity().x;
        EXPECT_NEAR(slowed / (9.81f * 0.5f), c.expected, 0.02f) << c.groundMode << " " << c.boxMode << " " << c.compound;
    }
    EXPECT_FLOAT_EQ(CombineMaterialValues(0.3f, 7, 0.5f, kCombineAverage), 0.5f);   // an unknown mode counts as the highest
}

// A ball bounces by the combined restitution, unless it arrives slower than the scene's bounce threshold.
TEST(PhysicsKit, BouncesAboveTheThresholdOnly)
{
    for (float threshold : {2.0f, 10.0f})
    {
        KitTestWorld w;
        w.scene->SetBounceThresholdVelocity(threshold);
        Actor* ground = w.scene->CreateStatic(Pose(Vec3(0, -0.5f, 0), Quat()));
        ground->CreateShape(Geometry::Box(Vec3(50, 0.5f, 50)), Material{0.6f, 0.6f, 0.0f}, kShapeSimulation);
        w.scene->AddActor(*ground);
        Actor* ball = w.scene->CreateDynamic(Pose(Vec3(0, 2, 0), Quat()));
        ball->CreateShape(Geometry::Sphere(0.5f), Material{0.6f, 0.6f, 1.0f}, kShapeSimulation);
        w.scene->AddActor(*ball);
        float rise = 0;
        for (int i = 0; i < 50; ++i)
        {
            w.scene->Simulate(0.02f);
            w.scene->FetchResults();
            rise = std::max(rise, ball->GetLinearVelocity().y);
        }
        // About 5.4 m/s at the ground and restitution (1 + 0) / 2: well up again
        // (multiplied, 1 x 0 would not bounce at all).
        if (threshold < 5)
            EXPECT_GT(rise, 1.0f);
        else
            EXPECT_LT(rise, 0.3f);
    }
}

// Found, then persists, then lost as a body falls on the ground and is lifted off.
TEST(PhysicsKit, ContactEventsFoundPersistsLost)
{
    SceneDesc desc;
    desc.filterShader = &KitTestNotifyAll;
    Scene* scene = Scene::Create(desc);
    KitTestEvents events;
    scene->SetEventCallback(&events);
    Actor* ground = scene->CreateStatic(Pose(Vec3(0, -0.5f, 0), Quat()));
    ground->CreateShape(Geometry::Box(Vec3(5, 0.5f, 5)), Material{}, kShapeSimulation);
    scene->AddActor(*ground);
    Actor* ball = scene->CreateDynamic(Pose(Vec3(0, 0.6f, 0), Quat()));
    ball->CreateShape(Geometry::Sphere(0.5f), Material{}, kShapeSimulation);
    scene->AddActor(*ball);
    for (int i = 0; i < 30; ++i)
    {
        scene->Simulate(0.02f);
        scene->FetchResults();
    }
    ASSERT_GE(events.contactEvents.size(), 2u);
    EXPECT_EQ(events.contactEvents[0], uint32_t(kPairNotifyTouchFound));
    EXPECT_EQ(events.contactEvents[1], uint32_t(kPairNotifyTouchPersists));
    ball->SetGlobalPose(Pose(Vec3(0, 5, 0), Quat()));
    events.contactEvents.clear();
    scene->Simulate(0.02f);
    scene->FetchResults();
    ASSERT_EQ(events.contactEvents.size(), 1u);
    EXPECT_EQ(events.contactEvents[0], uint32_t(kPairNotifyTouchLost));
    scene->Release();
}

namespace
{
struct KitTestCollect : TouchReceiver
{
    std::vector<uint32_t> batches;
    std::vector<QueryHit> hits;
    bool ProcessTouches(const QueryHit* h, uint32_t n) override
    {
        batches.push_back(n);
        hits.insert(hits.end(), h, h + n);
        return true;
    }
};
} // namespace

// 300 touches come in batches of at most 128, all of them.
TEST(PhysicsKit, TouchesArriveInBatchesOf128)
{
    KitTestWorld w;
    for (int i = 0; i < 300; ++i)
    {
        Actor* a = w.scene->CreateStatic(Pose(Vec3(float(i % 20) * 0.01f, float(i / 20) * 0.01f, 0), Quat()));
        a->CreateShape(Geometry::Sphere(1), Material{}, kShapeSceneQuery);
        w.scene->AddActor(*a);
    }
    KitTestCollect c;
    QueryFilter f;
    w.scene->OverlapTouches(Geometry::Sphere(0.5f), Pose(), f, c);
    EXPECT_EQ(c.hits.size(), 300u);
    EXPECT_EQ(c.batches, (std::vector<uint32_t>{128, 128, 44}));
}

// A ray hit on a cooked mesh names the source triangle, past the degenerate one
// the cooking dropped.
TEST(PhysicsKit, MeshHitNamesSourceTriangleAndDamagedBytesAreRefused)
{
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}};
    const uint16_t indices[] = {0, 1, 2, 0, 0, 1, 3, 5, 4};
    TriangleMeshDesc d;
    d.points = points;
    d.pointCount = 6;
    d.indices = indices;
    d.triangleCount = 3;
    KitTestBytesOut out;
    ASSERT_TRUE(CookTriangleMesh(d, out));
    {
        KitTestBytesIn in(out.bytes);
        TriangleMesh* mesh = CreateTriangleMesh(in);
        ASSERT_NE(mesh, nullptr);
        KitTestWorld w;
        Actor* a = w.scene->CreateStatic(Pose());
        a->CreateShape(Geometry::Triangles(mesh, Vec3(1, 1, 1)), Material{}, kShapeSceneQuery);
        w.scene->AddActor(*a);
        QueryHit hit;
        ASSERT_TRUE(w.scene->Raycast(Vec3(5.2f, 1, 0.2f), Vec3(0, -1, 0), 10, QueryFilter{}, &hit));
        EXPECT_EQ(hit.faceIndex, 2);
        EXPECT_NEAR(hit.distance, 1.0f, 1e-4f);
        a->Release();
        mesh->Release();
    }
    // Every cut short of the whole, and counts that promise more than is there.
    for (size_t cut = 0; cut < out.bytes.size(); ++cut)
    {
        std::vector<uint8_t> part(out.bytes.begin(), out.bytes.begin() + long(cut));
        KitTestBytesIn in(part);
        EXPECT_EQ(CreateTriangleMesh(in), nullptr) << cut;
    }
    std::vector<uint8_t> huge = out.bytes;
    const uint32_t big = 0x40000000u;
    std::memcpy(huge.data() + 8, &big, 4);
    KitTestBytesIn hugeIn(huge);
    EXPECT_EQ(CreateTriangleMesh(hugeIn), nullptr);
    std::vector<uint8_t> badIndex = out.bytes;
    const uint32_t outOfRange = 99;
    std::memcpy(badIndex.data() + 16 + 6 * 12, &outOfRange, 4);
    KitTestBytesIn badIn(badIndex);
    EXPECT_EQ(CreateTriangleMesh(badIn), nullptr);
}

namespace
{
struct KitTestShapes : SimulationEventCallback
{
    std::vector<const Shape*> touched;
    void OnConstraintBreak(D6Joint* const*, uint32_t) override {}
    void OnContact(const ContactPair* p, uint32_t n) override
    {
        for (uint32_t i = 0; i < n; ++i)
            touched.insert(touched.end(), {p[i].shapes[0], p[i].shapes[1]});
    }
    void OnTrigger(const TriggerPair*, uint32_t) override {}
};
} // namespace

// A box dropped on a compound body's mesh child is reported against that child,
// whatever triangle of the mesh it lands on; and a mesh the kit cannot hold says why.
TEST(PhysicsKit, ContactsNameTheCompoundChildAMeshPointLiesOnAndRefusalsSayWhy)
{
    // A quad of two triangles: a box resting on the second one gives triangle index 1.
    const Vec3 points[] = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    const uint16_t quad[] = {0, 2, 1, 0, 3, 2};
    TriangleMeshDesc d;
    d.points = points;
    d.pointCount = 4;
    d.indices = quad;
    d.triangleCount = 2;
    KitTestBytesOut out;
    ASSERT_TRUE(CookTriangleMesh(d, out));
    KitTestBytesIn in(out.bytes);
    TriangleMesh* mesh = CreateTriangleMesh(in);
    ASSERT_NE(mesh, nullptr);
    for (float z : {-1.0f, 1.0f})
    {
        SceneDesc desc;
        desc.filterShader = &KitTestNotifyAll;
        Scene* scene = Scene::Create(desc);
        KitTestShapes events;
        scene->SetEventCallback(&events);
        Actor* holder = scene->CreateDynamic(Pose());
        holder->SetKinematic(true);
        Shape* box = holder->CreateShape(Geometry::Box(Vec3(0.5f, 0.5f, 0.5f)), Material{}, kShapeSimulation);
        box->SetLocalPose(Pose(Vec3(-5, 0, 0), Quat()));
        Shape* quadShape = holder->CreateShape(Geometry::Triangles(mesh, Vec3(1, 1, 1)), Material{}, kShapeSimulation);
        quadShape->SetLocalPose(Pose(Vec3(5, 0, 0), Quat()));
        scene->AddActor(*holder);
        Actor* falling = scene->CreateDynamic(Pose(Vec3(5.5f, 0.6f, z), Quat()));
        Shape* fallingShape = falling->CreateShape(Geometry::Box(Vec3(0.25f, 0.25f, 0.25f)), Material{}, kShapeSimulation);
        scene->AddActor(*falling);
        for (int i = 0; i < 40; ++i)
        {
            scene->Simulate(0.02f);
            scene->FetchResults();
        }
        ASSERT_FALSE(events.touched.empty()) << z;
        for (size_t i = 0; i < events.touched.size(); i += 2)
        {
            const Shape* other = events.touched[i] == fallingShape ? events.touched[i + 1] : events.touched[i];
            EXPECT_EQ(other, quadShape) << z;
        }
        scene->Release();
    }
    mesh->Release();

    const char* why = "";
    const Vec3 far[] = {{3e38f, 0, -3e38f}, {1, 0, 0}, {0, 0, 1}};
    d.points = far;
    d.pointCount = 3;
    d.triangleCount = 1;
    EXPECT_FALSE(CookTriangleMesh(d, out, &why));
    EXPECT_STREQ(why, "a vertex is not finite or lies too far from the origin");
    const uint16_t repeated[] = {0, 0, 1};
    d.points = points;
    d.indices = repeated;
    EXPECT_FALSE(CookTriangleMesh(d, out, &why));
    EXPECT_STREQ(why, "no triangle has three different corners");
    const Vec3 one[] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    ConvexMeshDesc flat;
    flat.points = one;
    flat.pointCount = 4;
    EXPECT_FALSE(CookConvexMesh(flat, out, &why));
    EXPECT_STREQ(why, "the points span no volume");
}

namespace
{
struct KitTestController
{
    KitTestWorld w;
    ControllerManager* manager = ControllerManager::Create(*w.scene);
    Controller* c = nullptr;
    explicit KitTestController(float stepOffset = 0.3f, float slopeCos = std::cos(45.0f * 3.14159265f / 180))
    {
        w.Ground();
        CapsuleControllerDesc d;
        d.radius = 0.5f;
        d.height = 1.0f;
        d.stepOffset = stepOffset;
        d.slopeLimit = slopeCos;
        d.contactOffset = 0.01f;
        d.position[1] = 1.01;
        c = manager->CreateController(d);
    }
    ~KitTestController() { manager->Release(); }
    double X() const
    {
        double p[3];
        c->GetPosition(p);
        return p[0];
    }
    double Y() const
    {
        double p[3];
        c->GetPosition(p);
        return p[1];
    }
    uint8_t Walk(const Vec3& step, int frames)
    {
        uint8_t f = 0;
        for (int i = 0; i < frames; ++i)
            f = c->Move(Vec3(step.x, step.y - 0.05f, step.z), 0.0001f, 0.02f, ControllerFilters{});
        return f;
    }
};
} // namespace

TEST(PhysicsKitController, StandsClimbsStepsUpToTheOffsetOnly)
{
    for (float height : {0.29f, 0.31f})
    {
        KitTestController t;
        ASSERT_NE(t.c, nullptr);
        EXPECT_EQ(t.Walk(Vec3(), 3) & kCollisionDown, kCollisionDown);
        Actor* step = t.w.scene->CreateStatic(Pose(Vec3(3, height * 0.5f, 0), Quat()));
        step->CreateShape(Geometry::Box(Vec3(1, height * 0.5f, 2)), Material{}, kShapeSimulation | kShapeSceneQuery);
        t.w.scene->AddActor(*step);
        t.Walk(Vec3(0.1f, 0, 0), 40);
        if (height < 0.3f)
        {
            EXPECT_GT(t.X(), 2.5) << height;
            EXPECT_NEAR(t.Y(), 1.01 + height, 0.03) << height;
        }
        else
            EXPECT_LT(t.X(), 1.6) << height;
    }
}

TEST(PhysicsKitController, WalksSlopesUnderTheLimitOnly)
{
    for (float degrees : {40.0f, 50.0f})
    {
        KitTestController t;
        const float a = degrees * 3.14159265f / 180;
        // A ramp rising along +x from x = 1.
        const Quat tilt(0, 0, std::sin(a / 2), std::cos(a / 2));
        Actor* ramp = t.w.scene->CreateStatic(Pose(Vec3(1 + 5 * std::cos(a), 5 * std::sin(a) - 0.5f * std::cos(a), 0), tilt));
        ramp->CreateShape(Geometry::Box(Vec3(5, 0.5f, 3)), Material{}, kShapeSimulation | kShapeSceneQuery);
        t.w.scene->AddActor(*ramp);
        t.Walk(Vec3(0.05f, 0, 0), 60);
        if (degrees < 45)
            EXPECT_GT(t.Y(), 1.5) << degrees;
        else
            EXPECT_LT(t.Y(), 1.3) << degrees;
    }
}

// Falling onto a 60-degree ramp: mode 0 stays where it lands, mode 1 slides down it.
TEST(PhysicsKitController, NonWalkableModeOneSlidesDownSteepGround)
{
    double landed[2] = {}, later[2] = {};
    for (int32_t mode = 0; mode < 2; ++mode)
    {
        KitTestController t;
        const float a = 60.0f * 3.14159265f / 180;
        const Quat tilt(0, 0, std::sin(a / 2), std::cos(a / 2));
        Actor* ramp = t.w.scene->CreateStatic(Pose(Vec3(1 + 5 * std::cos(a), 5 * std::sin(a) - 0.5f * std::cos(a), 0), tilt));
        ramp->CreateShape(Geometry::Box(Vec3(5, 0.5f, 3)), Material{}, kShapeSimulation | kShapeSceneQuery);
        t.w.scene->AddActor(*ramp);
        CapsuleControllerDesc d;
        d.radius = 0.5f;
        d.height = 1.0f;
        d.contactOffset = 0.01f;
        d.nonWalkableMode = mode;
        d.position[0] = 3.5;
        d.position[1] = 7.0;
        Controller* c = t.manager->CreateController(d);
        ASSERT_NE(c, nullptr);
        double p[3];
        for (int i = 0; i < 40; ++i)
            c->Move(Vec3(0, -0.1f, 0), 0.0001f, 0.02f, ControllerFilters{});
        c->GetPosition(p);
        landed[mode] = p[1];
        for (int i = 0; i < 40; ++i)
            c->Move(Vec3(0, -0.1f, 0), 0.0001f, 0.02f, ControllerFilters{});
        c->GetPosition(p);
        later[mode] = p[1];
    }
    EXPECT_NEAR(later[0], landed[0], 1e-3);
    EXPECT_LT(later[1], landed[1] - 1.0);
}

TEST(PhysicsKitController, SlidesAlongAWallAndReportsSides)
{
    KitTestController t;
    Actor* wall = t.w.scene->CreateStatic(Pose(Vec3(0, 1, 2), Quat()));
    wall->CreateShape(Geometry::Box(Vec3(10, 1, 0.5f)), Material{}, kShapeSimulation | kShapeSceneQuery);
    t.w.scene->AddActor(*wall);
    uint8_t flags = 0;
    for (int i = 0; i < 40; ++i)
        flags |= t.c->Move(Vec3(0.1f, -0.05f, 0.1f), 0.0001f, 0.02f, ControllerFilters{});
    double p[3];
    t.c->GetPosition(p);
    EXPECT_TRUE(flags & kCollisionSides);
    EXPECT_LT(p[2], 1.0);
    EXPECT_GT(p[0], 2.0);
}

TEST(PhysicsKitController, ReportsTheCeilingAboveAJump)
{
    KitTestController t;
    // The capsule's top is at 2.01 (2.02 with its skin), the ceiling's underside at 2.4.
    Actor* ceiling = t.w.scene->CreateStatic(Pose(Vec3(0, 2.9f, 0), Quat()));
    ceiling->CreateShape(Geometry::Box(Vec3(5, 0.5f, 5)), Material{}, kShapeSimulation | kShapeSceneQuery);
    t.w.scene->AddActor(*ceiling);
    EXPECT_EQ(t.c->Move(Vec3(0, 0.2f, 0), 0.0001f, 0.02f, ControllerFilters{}), 0);   // room left
    EXPECT_EQ(t.c->Move(Vec3(0, 1.0f, 0), 0.0001f, 0.02f, ControllerFilters{}), uint8_t(kCollisionUp));
    EXPECT_NEAR(t.Y(), 2.4 - 1.0 - 0.01, 0.02);   // the cap stops a skin below the ceiling
}

// A capsule standing with its middle on a thin slab (the floor's fighters do) lies deep in
// it: near the slab's edge the shortest way out is the edge, and that must not stop a walk
// back toward the middle, nor along the edge. A wall it walks up to still stops it there.
TEST(PhysicsKitController, ACapsuleSunkIntoTheFloorWalksAwayFromItsEdgeAndWallsStillStopIt)
{
    struct Case
    {
        float x, z;      // where it starts, the slab spanning -6..6 and -6..12
        Vec3 step;       // each frame's move
    };
    const Case cases[] = {
        {0.0f, 11.2f, Vec3(0, 0, -0.0167f)},       // off the far edge, straight back
        {-0.5f, 10.7f, Vec3(0, 0, -0.0167f)},
        {0.0f, 11.2f, Vec3(-0.0165f, 0, 0.0026f)},  // along the edge, a little into it
        {5.3f, 3.0f, Vec3(-0.0167f, 0, 0)},         // off a side edge
        {0.0f, -5.4f, Vec3(0, 0, 0.0167f)},         // off the near edge
    };
    for (const Case& k : cases)
    {
        KitTestWorld w;
        w.Ground(Vec3(6, 0.25f, 9), Pose(Vec3(0, -0.25f, 3), Quat()));
        ControllerManager* manager = ControllerManager::Create(*w.scene);
        CapsuleControllerDesc d;
        d.radius = 0.45f;
        d.height = 4.0f - 2 * d.radius;
        d.contactOffset = 0.08f;
        d.position[0] = k.x;
        d.position[2] = k.z;
        Controller* c = manager->CreateController(d);
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < 60; ++i)
            c->Move(k.step, 0.001f, 1.0f / 60, ControllerFilters{});
        double p[3];
        c->GetPosition(p);
        const double moved = std::hypot(p[0] - k.x, p[2] - k.z);
        EXPECT_NEAR(moved, 60 * std::hypot(k.step.x, k.step.z), 0.05) << k.x << ", " << k.z;
        manager->Release();
    }
    // A wall ahead, standing on the slab: the capsule stops a skin short of it and stays.
    KitTestWorld w;
    w.Ground(Vec3(6, 0.25f, 9), Pose(Vec3(0, -0.25f, 3), Quat()));
    Actor* wall = w.scene->CreateStatic(Pose(Vec3(0, 1, 2), Quat()));
    wall->CreateShape(Geometry::Box(Vec3(3, 1, 0.5f)), Material{}, kShapeSimulation | kShapeSceneQuery);
    w.scene->AddActor(*wall);
    ControllerManager* manager = ControllerManager::Create(*w.scene);
    CapsuleControllerDesc d;
    d.radius = 0.45f;
    d.height = 4.0f - 2 * d.radius;
    d.contactOffset = 0.08f;
    Controller* c = manager->CreateController(d);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 120; ++i)
        c->Move(Vec3(0, 0, 0.05f), 0.001f, 1.0f / 60, ControllerFilters{});
    double p[3];
    c->GetPosition(p);
    EXPECT_NEAR(p[2], 1.5 - 0.45 - 0.08, 0.02);
    manager->Release();
}

TEST(PhysicsKitCloth, PinnedParticlesFollowTheirSpheresFreeOnesStayWithin)
{
    ClothParticle ps[3] = {{Vec3(0, 0, 0), 0}, {Vec3(1, 0, 0), 1}, {Vec3(0, 0, 1), 1}};
    const uint16_t tri[3] = {0, 1, 2};
    Cloth* cloth = Cloth::Create(Pose(), ps, 3, tri, 1);
    ASSERT_NE(cloth, nullptr);
    ClothSphere motion[3] = {{Vec3(0, 2, 0), 0}, {Vec3(1, 2, 0), 0.2f}, {Vec3(0, 2, 1), 0.2f}};
    cloth->SetMotionConstraints(motion);
    for (int i = 0; i < 50; ++i)
        cloth->Simulate(0.02f, Vec3(0, -9.81f, 0));
    const ClothParticle* p = cloth->LockParticles();
    EXPECT_NEAR(p[0].pos.y, 2.0f, 1e-5f);
    for (int i = 1; i < 3; ++i)
    {
        const float dx = p[i].pos.x - motion[i].center.x, dy = p[i].pos.y - motion[i].center.y, dz = p[i].pos.z - motion[i].center.z;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 0.2001f);
    }
    cloth->Release();
    const uint16_t bad[3] = {0, 1, 7};
    EXPECT_EQ(Cloth::Create(Pose(), ps, 3, bad, 1), nullptr);
}

// A sphere that holds a triangle's centre but none of its corners: only the virtual particle at the
// centre meets it. Worked by hand: 0.02 s at 120 Hz is three substeps; the first pushes the centre
// from y 0 to the sphere's top (-0.2 + 0.5 = 0.3), moving each free corner by the same 0.3 (shares
// 1/3 each over a norm of 3 x 1/9); the next two carry that velocity on: 0.6, then 0.9.
TEST(PhysicsKitCloth, AVirtualParticleKeepsASmallColliderFromSlippingBetweenTheParticles)
{
    const ClothParticle ps[3] = {{Vec3(0, 0, 0), 1}, {Vec3(3, 0, 0), 1}, {Vec3(0, 0, 3), 1}};
    const uint16_t tri[3] = {0, 1, 2};
    const uint32_t centre[4] = {0, 1, 2, 0};
    const Vec3 third(0.33333334f, 0.33333334f, 0.33333334f);
    const ClothSphere ball{Vec3(1, -0.2f, 1), 0.5f};
    for (const bool virtualOn : {false, true})
    {
        Cloth* cloth = Cloth::Create(Pose(), ps, 3, tri, 1);
        ASSERT_NE(cloth, nullptr);
        cloth->SetCollisionSpheres(&ball, 1);
        cloth->SetVirtualParticles(virtualOn ? 1 : 0, centre, 1, &third);
        EXPECT_EQ(cloth->GetVirtualParticleCount(), virtualOn ? 1u : 0u);
        cloth->Simulate(0.02f, Vec3(0, 0, 0));
        const ClothParticle* p = cloth->LockParticles();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i].pos.y, virtualOn ? 0.9f : 0.0f, 1e-4f) << "corner " << i << (virtualOn ? " with" : " without");
        // Entries naming a particle or weight row that is not there are left out.
        const uint32_t bad[8] = {0, 1, 3, 0, 0, 1, 2, 1};
        cloth->SetVirtualParticles(2, bad, 1, &third);
        EXPECT_EQ(cloth->GetVirtualParticleCount(), 0u);
        cloth->Release();
    }
}

// A wing hinged on a fixed edge, folded up to a right angle and left at rest. Without bending nothing is
// stretched, so it stays folded at (0.5, 0, -1); with bending its far corner must get back to 2 from the
// other wing's corner (0.5, 1, 0), and on the circle the hinge allows that is only the flat place (0.5, -1, 0).
TEST(PhysicsKitCloth, BendingStiffnessUnfoldsAWingAboutItsHinge)
{
    const ClothParticle flat[4] = {{Vec3(0, 0, 0), 0}, {Vec3(1, 0, 0), 0}, {Vec3(0.5f, 1, 0), 0}, {Vec3(0.5f, -1, 0), 1}};
    const uint16_t tris[6] = {0, 1, 2, 1, 0, 3};
    for (const float bending : {0.0f, 1.0f})
    {
        Cloth* cloth = Cloth::Create(Pose(), flat, 4, tris, 2);
        ASSERT_NE(cloth, nullptr);
        ClothParticle folded[4] = {flat[0], flat[1], flat[2], {Vec3(0.5f, 0, -1), 1}};
        cloth->SetParticles(folded, folded);
        cloth->SetBendingStiffness(bending);
        cloth->SetDamping(0.2f);
        for (int i = 0; i < 150; ++i)
            cloth->Simulate(0.02f, Vec3(0, 0, 0));
        const Vec3 d = cloth->LockParticles()[3].pos;
        EXPECT_NEAR(d.x, 0.5f, 0.01f) << bending;
        EXPECT_NEAR(d.y, bending > 0 ? -1.0f : 0.0f, 0.01f) << bending;
        // Near flat the pull along the hinge's circle fades, so the last few degrees come slowly.
        EXPECT_NEAR(d.z, bending > 0 ? 0.0f : -1.0f, bending > 0 ? 0.05f : 0.01f) << bending;
        cloth->Release();
    }
}

// A free particle 1 below the fixed particle nearest it along the cloth, falling at 0.1 per step squared:
// two solver steps of 1 s (frequency 1, 2 s), the edges left slack. Free it falls 0.1 then 0.2: y -1.3. A
// full tether holds it at its length, 1; half a tether takes back half the excess each step: -1.1 -> -1.05,
// then -1.05 - 0.05 - 0.1 = -1.2 -> -1.1. A stretch limit of 1.5 lets it fall freely. The other fixed
// particles are further along their edges (2.06 and 3.16), so a tether to one of them would not hold it.
// Folded, a strip whose free end is 1 below its fixed end but 2.24 + 2 away along it falls freely too.
TEST(PhysicsKitCloth, TethersHoldFreeParticlesWithinTheWayAlongTheClothToTheNearestFixedOne)
{
    const ClothParticle spread[4] = {{Vec3(-0.5f, -3, 0), 0}, {Vec3(3, 0, 0), 0}, {Vec3(0, -1, 0), 1}, {Vec3(0, 0, 0), 0}};
    const uint16_t spreadTris[6] = {3, 2, 1, 2, 0, 1};
    const ClothParticle folded[4] = {{Vec3(0, 0, 0), 0}, {Vec3(2, 0, 0), 1}, {Vec3(2, -1, 0), 1}, {Vec3(0, -1, 0), 1}};
    const uint16_t foldedTris[6] = {0, 1, 2, 1, 2, 3};
    struct Case
    {
        bool folded;
        float stiffness, limit, y;
    };
    for (const Case& c : {Case{false, 0, 1, -1.3f}, Case{false, 0.5f, 1, -1.1f}, Case{false, 1, 1, -1.0f}, Case{false, 1, 1.5f, -1.3f},
                          Case{true, 1, 1, -1.3f}})
    {
        Cloth* cloth = c.folded ? Cloth::Create(Pose(), folded, 4, foldedTris, 2) : Cloth::Create(Pose(), spread, 4, spreadTris, 2);
        ASSERT_NE(cloth, nullptr);
        EXPECT_EQ(cloth->GetTetherCount(), c.folded ? 3u : 1u);
        cloth->SetStretchStiffness(0);
        cloth->SetSolverFrequency(1);
        cloth->SetTetherConfig(c.stiffness, c.limit);
        cloth->Simulate(2, Vec3(0, -0.1f, 0));
        const Vec3 p = cloth->LockParticles()[c.folded ? 3 : 2].pos;
        EXPECT_NEAR(p.y, c.y, 1e-5f) << (c.folded ? "folded, " : "") << "stiffness " << c.stiffness << ", limit " << c.limit;
        EXPECT_NEAR(p.x, 0.0f, 1e-6f);
        cloth->Release();
    }
}

// A particle at rest on a ball of radius 1, gravity straight down. With friction f it stays where the
// slope is at most atan(f) (tan 20 deg = 0.364, tan 40 deg = 0.839) and slides off elsewhere: from 20 deg
// without friction, from 40 deg with 0.5.
TEST(PhysicsKitCloth, FrictionHoldsAParticleOnASlopeNoSteeperThanItsAngle)
{
    const ClothSphere ball{Vec3(0, 0, 0), 1};
    struct Case
    {
        float degrees, friction;
        bool stays;
    };
    for (const Case& c : {Case{20, 0.5f, true}, Case{20, 0, false}, Case{40, 0.5f, false}, Case{40, 1, true}})
    {
        const float a = c.degrees * 3.14159265f / 180;
        const ClothParticle p{Vec3(std::sin(a), std::cos(a), 0), 1};
        Cloth* cloth = Cloth::Create(Pose(), &p, 1, nullptr, 0);
        ASSERT_NE(cloth, nullptr);
        cloth->SetCollisionSpheres(&ball, 1);
        cloth->SetFriction(c.friction);
        for (int i = 0; i < 20; ++i)
            cloth->Simulate(0.02f, Vec3(0, -10, 0));
        const Vec3 at = cloth->LockParticles()[0].pos;
        const float moved = std::atan2(at.x, at.y) * 180 / 3.14159265f - c.degrees;
        if (c.stays)
            EXPECT_LT(std::fabs(moved), 0.05f) << c.degrees << " deg, friction " << c.friction;
        else
            EXPECT_GT(moved, 1.0f) << c.degrees << " deg, friction " << c.friction;
        EXPECT_NEAR(std::sqrt(at.x * at.x + at.y * at.y), 1.0f, 0.01f) << "on the ball";
        cloth->Release();
    }
}

// One solver step of 1 s, no gravity, a particle moving at a ball of radius 1 at the origin, or at a
// capsule of radius 0.5 along x from -1 to 1. Swept, a step from y 2 through the ball (to -2) or past its
// middle (to -0.5) stops where it enters, y 1 (0.5 on the capsule); without the sweep it passes through,
// or is pushed out of the far side (-1). A step ending just inside (1.2 to 0.8) is pushed out to 1 either
// way, and one along the ball's top (x -2 to 2 at y 1) only touches it and goes on.
TEST(PhysicsKitCloth, ContinuousCollisionStopsFastParticlesWhereTheyEnter)
{
    const ClothSphere ball{Vec3(0, 0, 0), 1};
    const ClothSphere capsuleEnds[2] = {{Vec3(-1, 0, 0), 0.5f}, {Vec3(1, 0, 0), 0.5f}};
    struct Case
    {
        const char* what;
        bool capsule;
        Vec3 start, velocity, swept, discrete;
    };
    const Case cases[] = {
        {"through the ball", false, Vec3(0, 2, 0), Vec3(0, -4, 0), Vec3(0, 1, 0), Vec3(0, -2, 0)},
        {"past the ball's middle", false, Vec3(0, 2, 0), Vec3(0, -2.5f, 0), Vec3(0, 1, 0), Vec3(0, -1, 0)},
        {"just into the ball", false, Vec3(0, 1.2f, 0), Vec3(0, -0.4f, 0), Vec3(0, 1, 0), Vec3(0, 1, 0)},
        {"along the ball's top", false, Vec3(-2, 1, 0), Vec3(4, 0, 0), Vec3(2, 1, 0), Vec3(2, 1, 0)},
        {"through the capsule", true, Vec3(0.5f, 2, 0), Vec3(0, -4, 0), Vec3(0.5f, 0.5f, 0), Vec3(0.5f, -2, 0)},
    };
    for (const Case& c : cases)
        for (const bool swept : {true, false})
        {
            const ClothParticle start{c.start, 1};
            Cloth* cloth = Cloth::Create(Pose(), &start, 1, nullptr, 0);
            ASSERT_NE(cloth, nullptr);
            if (c.capsule)
            {
                cloth->SetCollisionSpheres(capsuleEnds, 2);
                cloth->AddCollisionCapsule(0, 1);
            }
            else
                cloth->SetCollisionSpheres(&ball, 1);
            const ClothParticle previous{Vec3(c.start.x - c.velocity.x, c.start.y - c.velocity.y, c.start.z - c.velocity.z), 1};
            cloth->SetParticles(&start, &previous);
            cloth->SetSolverFrequency(1);
            cloth->SetContinuousCollision(swept);
            cloth->Simulate(1, Vec3(0, 0, 0));
            const Vec3 p = cloth->LockParticles()[0].pos;
            const Vec3 want = swept ? c.swept : c.discrete;
            EXPECT_NEAR(p.x, want.x, 1e-4f) << c.what << (swept ? ", swept" : ", not swept");
            EXPECT_NEAR(p.y, want.y, 1e-4f) << c.what << (swept ? ", swept" : ", not swept");
            cloth->Release();
        }
}

// Capsule sweeps against resting capsules, upright and side by side as a crowd's characters
// stand, against distances worked out by hand; a capsule lying across takes Bullet's cast.
TEST(PhysicsKit, CapsuleSweepsMeetRestingCapsulesWhereTheGeometrySays)
{
    const Quat upright(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));   // the capsule's X axis onto +Y
    struct Case
    {
        const char* name;
        Quat restingRotation;
        Vec3 from, dir;
        uint32_t flags;
        bool hit;
        float distance;
        Vec3 normal, point;
        float tolerance;
    };
    const uint32_t all = kQueryStatic | kQueryDynamic, into = all | kQuerySweepMovingInto;
    const Case cases[] = {
        {"sides", upright, Vec3(-3, 0, 0), Vec3(1, 0, 0), into, true, 2.0f, Vec3(-1, 0, 0), Vec3(-0.5f, 0, 0), 1e-4f},
        {"cap onto cap", upright, Vec3(0, 4, 0), Vec3(0, -1, 0), into, true, 2.0f, Vec3(0, 1, 0), Vec3(0, 1, 0), 1e-4f},
        // Lower cap at (0.6, y - 0.5) meets the top cap at (0, 0.5): 0.6^2 + (y - 1)^2 = 1, y = 1.8.
        {"caps off centre", upright, Vec3(0.6f, 4, 0), Vec3(0, -1, 0), into, true, 2.2f, Vec3(0.6f, 0.8f, 0), Vec3(0.3f, 0.9f, 0), 1e-4f},
        {"passes beside", upright, Vec3(-3, 0, 2), Vec3(1, 0, 0), into, false, 0, Vec3(), Vec3(), 0},
        {"too short", upright, Vec3(-8, 0, 0), Vec3(1, 0, 0), into, false, 0, Vec3(), Vec3(), 0},
        {"touching, moving away", upright, Vec3(-1, 0, 0), Vec3(-1, 0, 0), into, false, 0, Vec3(), Vec3(), 0},
        {"touching, moving in", upright, Vec3(-1, 0, 0), Vec3(1, 0, 0), into, true, 0.0f, Vec3(-1, 0, 0), Vec3(-0.5f, 0, 0), 1e-4f},
        // Lying along X across the upright sweep's path: the axes cross 1.0 apart at contact.
        {"lying across", Quat(), Vec3(0, 0, -3), Vec3(0, 0, 1), all, true, 2.0f, Vec3(0, 0, -1), Vec3(0, 0, -0.5f), 2e-2f},
    };
    for (const Case& c : cases)
    {
        KitTestWorld w;
        Actor* resting = w.scene->CreateDynamic(Pose(Vec3(0, 0, 0), c.restingRotation));
        resting->CreateShape(Geometry::Capsule(0.5f, 0.5f), Material{}, kShapeSimulation | kShapeSceneQuery);
        resting->SetKinematic(true);
        w.scene->AddActor(*resting);
        QueryFilter filter;
        filter.flags = c.flags;
        QueryHit hit;
        const bool got = w.scene->SweepCapsule(Pose(c.from, upright), 0.5f, 0.5f, c.dir, 5.0f, filter, &hit);
        ASSERT_EQ(got, c.hit) << c.name;
        if (!got)
            continue;
        EXPECT_EQ(hit.actor, resting) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, c.tolerance) << c.name;
        EXPECT_NEAR(hit.normal.x, c.normal.x, std::max(c.tolerance, 1e-3f)) << c.name;
        EXPECT_NEAR(hit.normal.y, c.normal.y, std::max(c.tolerance, 1e-3f)) << c.name;
        EXPECT_NEAR(hit.normal.z, c.normal.z, std::max(c.tolerance, 1e-3f)) << c.name;
        EXPECT_NEAR(hit.position.x, c.point.x, std::max(c.tolerance, 1e-3f)) << c.name;
        EXPECT_NEAR(hit.position.y, c.point.y, std::max(c.tolerance, 1e-3f)) << c.name;
        EXPECT_NEAR(hit.position.z, c.point.z, std::max(c.tolerance, 1e-3f)) << c.name;
    }
}
