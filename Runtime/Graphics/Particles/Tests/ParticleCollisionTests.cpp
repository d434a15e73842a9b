// Particles bouncing off planes placed by transforms and off the physics world's colliders
// (a scripted raycast here): the response as a table against hand-computed positions and
// velocities, energy loss and kill speeds, the repairs of loaded values, and a system whose
// particles fall onto a plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <limits>
#include <vector>

#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/IPhysics2D.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

namespace
{
// Compares axis by axis with an absolute tolerance of 1e-5, so a failure names the axis that is
// off. EXPECT lets the remaining axes and the rest of the table run.
void ExpectNear(const Vector3f& got, const Vector3f& want, const char* what)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-5f) << what << ", axis " << k;
}

// Builds arrays holding one live particle. The size acts as a diameter: 0.2 gives the 0.1 radius
// that the raycast tests expect. The default age of 10 percent is the starting point of the energy
// loss cases.
ParticleArrays CollidingParticle(const Vector3f& p, const Vector3f& v, float size = 0.0f, float agePercent = 10.0f)
{
    ParticleArrays ps;
    ps.Reserve(64);
    ps.Resize(1);
    for (int k = 0; k < 3; ++k)
    {
        ps.position[k][0] = p[k];
        ps.velocity[k][0] = v[k];
        // With no animated velocity, the travel of a step comes from the velocity alone. The
        // expected segment starts rest on that: y -0.1 with velocity -2 over 0.1 seconds gives a
        // start at 0.1.
        ps.animatedVelocity[k][0] = 0.0f;
    }
    ps.size[0][0] = size;
    ps.agePercent[0] = agePercent;
    ps.invStartLifetime[0] = 1.0f;
    ps.randomSeed[0] = 3;
    return ps;
}

// Answers every segment with one hit at the ground y = 0 below its end, and records the segments.
class GroundRaycast final : public IRaycast
{
public:
    // Reports a hit for every segment, even one that stays above the ground or moves away from it.
    // Turning down such hits is therefore left to the caller, which the case of the leaving
    // particle relies on. Returns the number of hits, equal to out.size().
    int32_t CollideSegments(const std::vector<CollisionSegment>& segments, std::vector<SegmentCollision>& out, uint32_t layerMask, bool includeDynamic,
                            int32_t maxShapes, int32_t, bool) override
    {
        // Replaces the previous record, so after several Process calls the list describes the
        // latest query. If no query is made, the old record stays.
        asked = segments;
        mask = layerMask;
        dynamic = includeDynamic;
        shapes = maxShapes;
        out.resize(segments.size());
        for (size_t i = 0; i < segments.size(); ++i)
        {
            // The index ties the answer back to its request, since the results travel in a
            // separate array.
            out[i].segment = static_cast<uint32_t>(i);
            out[i].position = Vector3f(segments[i].end.x, 0.0f, segments[i].end.z);
            out[i].normal = Vector3f(0, 1, 0);
            // Two different identifiers, so a test can tell whether an event has swapped the
            // collider with the body.
            out[i].colliderID = 7;
            out[i].bodyID = 9;
        }
        return static_cast<int32_t>(segments.size());
    }
    // The other queries are needed to make the class concrete and answer that nothing was hit.
    void TestSegmentsAgainstColliders(std::vector<TriggerSegment>&, Collider* const*, int32_t) override {}
    bool Raycast(const Vector3f&, const Vector3f&, uint32_t, int32_t, RaycastHit&, float) override { return false; }
    void RaycastAll(const Vector3f&, const Vector3f&, uint32_t, int32_t, std::vector<RaycastHit>&, float) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
    std::vector<CollisionSegment> asked;
    uint32_t mask = 0;
    bool dynamic = false;
    int32_t shapes = 0;
};

// A 2D world whose ground is the line y = 0: each cast that ends below it hits it there,
// at the cast's end z; the casts are recorded.
class GroundWorld2D final : public IPhysics2D
{
public:
    void Simulate() override {}
    void Interpolate() override {}
    OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateCollisionScriptObject(const ContactRecord2D&) override { return {}; }
    bool GetRayIntersection(const Vector3f&, const Vector3f&, int32_t, RaycastHit2DNative&, float) override { return false; }
    GameObject* GetHitGameObject(const RaycastHit2DNative&) override { return nullptr; }
    // Writes at most limit hits and returns how many were written. A hit carries the index of its
    // segment because hits and segments stop lining up once a segment misses.
    int CastParticles(const ParticleSegment2D* segments, int count, ParticleHit2D* hits, int32_t layerMask, int limit) override
    {
        // Recorded before the limit is applied, so a test sees the casts that were requested as
        // well as those that were answered.
        asked.assign(segments, segments + count);
        mask = layerMask;
        lastLimit = limit;
        int written = 0;
        // Testing written before each write keeps hits within limit entries, and a limit of 0
        // writes nothing. The radius counts towards contact: an end at y = -0.1 with radius 0.1
        // reaches down to -0.2 and hits, while an end at 0.2 would stop at 0.1 and miss.
        for (int i = 0; i < count && written < limit; ++i)
            if (segments[i].end.y - segments[i].radius <= 0.0f)
                hits[written++] = ParticleHit2D{segments[i].index, Vector3f(segments[i].end.x, 0.0f, segments[i].end.z), Vector3f(0, 1, 0), 21, 23};
        return written;
    }
    int GetCollidersByInstanceID(const int32_t*, Collider2D**, int) override { return 0; }
    void OverlapParticles(ParticleOverlap2D*, int, Collider2D* const*, int) override {}
    std::vector<ParticleSegment2D> asked;
    int32_t mask = 0;
    int lastLimit = 0;
};

// Holds what the collision tests share: a fixed gravity of 10 downwards, default settings and run
// state, the event list given to Process, and the objects to destroy afterwards. GoogleTest makes
// a new fixture for each test, so budgets, cursors and events do not carry over between tests.
class ParticleCollisionTest : public ::testing::Test
{
protected:
    void SetUp() override { SetParticleGravitySource([] { return Vector3f(0.0f, -10.0f, 0.0f); }); }
    // Objects are destroyed here and not in the test bodies, so they also go away when an ASSERT
    // leaves a test early. The gravity source is global and has to be reset for the tests that
    // follow.
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        SetParticleGravitySource(nullptr);
    }
    // Takes a list of component names ended by nullptr. The fixture keeps the object until
    // TearDown, so callers must not destroy it themselves.
    GameObject& NewObject(const char* const* components)
    {
        GameObject* go = CreateGameObjectWithComponents("object", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        return *go;
    }
    // The ground plane y = 0 (a transform at the origin: its up axis is the normal).
    Transform& Ground()
    {
        const char* const components[] = {"Transform", nullptr};
        return *NewObject(components).GetTransform();
    }
    ParticleSystemSettings world;
    ParticleSystemRunState state;
    std::vector<ParticleCollisionEvent> events;
    std::vector<GameObject*> objects;

    // Simulates in world space, so particle positions, planes and the expected values share the
    // same coordinates.
    void SetUpWorld() { world.moveWithTransform = false; }
};
} // namespace

// The plane has N = (0, 1, 0) and d = 0. For P = (0, -0.1, 0), V = (1, -2, 0) and r = 0: f = -0.1,
// g = -2, and C = P - 0.05 V = (-0.05, 0, 0). The travel past the contact, (0.05, -0.1, 0),
// mirrors to (0.05, 0.1, 0), which ends at (0, 0.1, 0). Bounce scales the normal part of that
// travel and of the velocity, and dampen then shortens what is left.
TEST_F(ParticleCollisionTest, PlaneHitsMirrorDampenAndFlattenAsTheFormulaSays)
{
    SetUpWorld();
    Transform& ground = Ground();
    struct Case
    {
        const char* what;
        float bounce, dampen;
        Vector3f position, velocity;
        // A diameter: size 1 means r = 0.5. At height 0.4 falling at 1, the contact lies at 0.5,
        // and the 0.1 travelled beyond it mirrors to 0.6. At height 0.6 the particle does not
        // touch the plane and stays unchanged.
        float size;
        Vector3f expectedPosition, expectedVelocity;
    };
    // Contact C = P + V (r - f) / g with f = dot(N, P) + d and g = dot(N, V).
    const Case cases[] = {
        {"bounce 1, dampen 0: mirrored about the plane", 1, 0, {0, -0.1f, 0}, {1, -2, 0}, 0, {0, 0.1f, 0}, {1, 2, 0}},
        {"bounce 0: the normal part vanishes", 0, 0, {0, -0.1f, 0}, {1, -2, 0}, 0, {0, 0, 0}, {1, 0, 0}},
        {"dampen 1: held at the contact", 1, 1, {0, -0.1f, 0}, {1, -2, 0}, 0, {-0.05f, 0, 0}, {0, 0, 0}},
        {"dampen 0.5, bounce 1: half the reflected travel", 1, 0.5f, {0, -0.1f, 0}, {0, -2, 0}, 0, {0, 0.05f, 0}, {0, 1, 0}},
        {"radius 0.5: the contact keeps it 0.5 above", 1, 0, {0, 0.4f, 0}, {0, -1, 0}, 1.0f, {0, 0.6f, 0}, {0, 1, 0}},
        {"above the plane by more than its radius", 1, 0, {0, 0.6f, 0}, {0, -1, 0}, 1.0f, {0, 0.6f, 0}, {0, -1, 0}},
        {"behind the plane, moving along it", 1, 0, {0, -1, 0}, {3, 0, 0}, 0, {0, -1, 0}, {3, 0, 0}},
        {"behind the plane, moving away from it", 1, 0, {0, -1, 0}, {0, -1, 0}, 0, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        // A new module for each case, so curves and planes from the previous row cannot leak into
        // the next.
        CollisionModule m;
        m.enabled = true;
        m.planes[0] = &ground;
        m.m_Bounce = MinMaxCurve(c.bounce);
        m.m_Dampen = MinMaxCurve(c.dampen);
        // The order matters: the planes are built from the transforms set above, then carried into
        // the space of the simulation, and after that Process can test particles against them.
        m.BuildPlanes();
        m.PlanesToLocal(world, state);
        ParticleArrays ps = CollidingParticle(c.position, c.velocity, c.size);
        // The module keeps its default type, kCollisionPlanes, which needs no raycast, hence the
        // null pointer.
        m.Process(world, state, ps, 0, 0.1f, nullptr, events);
        // Stops before slot 0 is read if the particle was removed.
        ASSERT_EQ(ps.Count(), 1u) << c.what;
        ExpectNear(ps.Position(0), c.expectedPosition, c.what);
        ExpectNear(ps.Velocity(0), c.expectedVelocity, c.what);
    }
}

TEST_F(ParticleCollisionTest, EnergyLossAndKillSpeedsEndParticlesAtTheirHits)
{
    SetUpWorld();
    Transform& ground = Ground();
    struct Case
    {
        const char* what;
        float energyLoss, minKill, maxKill, dampen, speed;
        int hits;
        bool alive;
    };
    // The energy rows fit a loss of 0.5 adding 50 points of age per hit: 10 becomes 60 and the
    // particle lives, then 110 passes 100 and it dies. In the row with dampen 1 the speed after
    // the hit is 0, below the minimum of 5, yet the particle survives because its 10 before the
    // hit is what is compared.
    const Case cases[] = {
        {"energy loss 0.5 from 10 %: alive after one hit", 0.5f, 0, 10000, 0, 2, 1, true},
        {"energy loss 0.5 from 10 %: the second hit kills", 0.5f, 0, 10000, 0, 2, 2, false},
        {"slower than the minimum kill speed", 0, 5, 10000, 0, 3, 1, false},
        {"the speed before the hit counts, not after a dampen of 1", 0, 5, 10000, 1, 10, 1, true},
        {"faster than the maximum kill speed", 0, 0, 8, 0, 10, 1, false},
    };
    for (const Case& c : cases)
    {
        CollisionModule m;
        m.enabled = true;
        m.planes[0] = &ground;
        m.m_EnergyLossOnCollision = MinMaxCurve(c.energyLoss);
        m.m_Dampen = MinMaxCurve(c.dampen);
        m.minKillSpeed = c.minKill;
        m.maxKillSpeed = c.maxKill;
        m.BuildPlanes();
        m.PlanesToLocal(world, state);
        ParticleArrays ps = CollidingParticle({0, -0.1f, 0}, {0, -c.speed, 0});
        // Ends as soon as the particle is gone, so the lines below do not write into a slot that
        // is no longer in use.
        for (int h = 0; h < c.hits && ps.Count() == 1; ++h)
        {
            // Back below the plane, moving into it again.
            for (int k = 0; k < 3; ++k)
                ps.position[k][0] = k == 1 ? -0.1f : 0.0f;
            // The previous hit turned the velocity upwards. Without this reset the second pass
            // would not start with the same impact speed.
            ps.velocity[1][0] = -c.speed;
            m.Process(world, state, ps, 0, 0.1f, nullptr, events);
        }
        // A killed particle is removed from the arrays during Process, so the count tells whether
        // it is alive.
        EXPECT_EQ(ps.Count() == 1, c.alive) << c.what;
    }
}

TEST_F(ParticleCollisionTest, WorldHitsComeFromTheRaycastSegmentsOfTheStep)
{
    SetUpWorld();
    GroundRaycast raycast;
    CollisionModule m;
    m.enabled = true;
    m.type = kCollisionWorld;
    m.collidesWith = 1u << 8;
    m.maxCollisionShapes = 12;
    m.quality = kCollisionQualityHigh;
    m.collisionMessages = true;
    // In 0.1 seconds the particle fell 0.2, so its step ran from y = 0.1 to -0.1. With a radius of
    // 0.1 it touched the ground at the very start, and the whole travel of 0.2 is mirrored upwards
    // to 0.3.
    ParticleArrays ps = CollidingParticle({0.5f, -0.1f, 0}, {0, -2, 0}, 0.2f);
    m.Process(world, state, ps, 0, 0.1f, &raycast, events);
    ASSERT_EQ(raycast.asked.size(), 1u);
    ExpectNear(raycast.asked[0].start, {0.5f, 0.1f, 0}, "the segment starts where the step began");
    ExpectNear(raycast.asked[0].end, {0.5f, -0.1f, 0}, "and ends at the particle");
    EXPECT_FLOAT_EQ(raycast.asked[0].radius, 0.1f);
    EXPECT_EQ(raycast.mask, 1u << 8);
    EXPECT_TRUE(raycast.dynamic);
    EXPECT_EQ(raycast.shapes, 12);
    EXPECT_EQ(m.CachedCellCount(), 0u) << "high quality remembers nothing";
    // S = (0.5, 0.1, 0), E = -0.2, t = -(0 + 0.1 - 0.1) / E = 0: the contact is S itself.
    ExpectNear(ps.Position(0), {0.5f, 0.3f, 0}, "mirrored from the contact");
    ExpectNear(ps.Velocity(0), {0, 2, 0}, "velocity mirrored");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].colliderInstanceID, 7);
    EXPECT_EQ(events[0].otherInstanceID, 9);
    ExpectNear(events[0].velocity, {0, -2, 0}, "the event keeps the velocity before the hit");
    // A particle leaving the ground it touches (one born on it) is not turned back into it.
    ParticleArrays leaving = CollidingParticle({0.5f, 0.05f, 0}, {0, 2, 0}, 0.2f);
    // The stub reports a hit here too, as the particle overlaps the ground: centre at 0.05, radius
    // 0.1. Process has to drop it because the velocity points away from the surface.
    m.Process(world, state, leaving, 0, 0.1f, &raycast, events);
    ExpectNear(leaving.Velocity(0), {0, 2, 0}, "leaving the surface");
    // The single event is still the one from the first call. With messages on, Process adds to the
    // list without emptying it.
    EXPECT_EQ(events.size(), 1u);
    // Low quality never asks for dynamic colliders.
    m.quality = kCollisionQualityLow;
    ParticleArrays low = CollidingParticle({0.5f, -0.1f, 0}, {0, -2, 0}, 0.2f);
    m.Process(world, state, low, 0, 0.1f, &raycast, events);
    // The stub still held true from the high quality call, so false also shows that this call
    // reached the raycast.
    EXPECT_FALSE(raycast.dynamic);
    // No raycast, or messages off: nothing collides, and the events are cleared.
    m.collisionMessages = false;
    ParticleArrays still = CollidingParticle({0.5f, -0.1f, 0}, {0, -2, 0}, 0.2f);
    m.Process(world, state, still, 0, 0.1f, nullptr, events);
    ExpectNear(still.Position(0), {0.5f, -0.1f, 0}, "without physics nothing collides");
    EXPECT_TRUE(events.empty());
}

TEST_F(ParticleCollisionTest, MediumQualityAsksAboutItsBudgetsWindowAndTheOthersUseTheCellsItRemembers)
{
    SetUpWorld();
    GroundRaycast raycast;
    CollisionModule m;
    m.enabled = true;
    m.type = kCollisionWorld;
    m.quality = kCollisionQualityMedium;
    // Cells of 0.5 put the first four particles, at x from 0.1 to 0.25, into one cell. The others
    // stand at x = 12 to 27, three units apart, and share none.
    m.voxelSize = 0.5f;
    // Ten particles falling through the ground: the first four in one cell, the rest spread out.
    ParticleArrays ps;
    ps.Reserve(64);
    ps.Resize(10);
    for (size_t i = 0; i < 10; ++i)
    {
        const float x = i < 4 ? 0.1f + 0.05f * static_cast<float>(i) : 3.0f * static_cast<float>(i);
        const float p[3] = {x, -0.1f, 0.2f}, v[3] = {0, -2, 0};
        for (int k = 0; k < 3; ++k)
        {
            ps.position[k][i] = p[k];
            ps.velocity[k][i] = v[k];
            ps.animatedVelocity[k][i] = 0.0f;
        }
        ps.size[0][i] = 0.0f;
        ps.agePercent[i] = 0.0f;
        ps.invStartLifetime[i] = 1.0f;
        ps.randomSeed[i] = static_cast<uint32_t>(i);
    }
    // The caller hands out the budget before each step and Process uses it up. The cursor stays in
    // the run state, so successive steps work through the particles in turn.
    state.collisionBudget = 1;
    state.collisionCursor = 0;
    m.Process(world, state, ps, 0, 0.1f, &raycast, events);
    // One query, reaching four cells (2 units) ahead: the budget is spent and the cursor moved on.
    ASSERT_EQ(raycast.asked.size(), 1u);
    // The start is the usual one, where the step began. The end is stretched from the particle's
    // position at -0.1 to 4 * 0.5 = 2 units below the start, at -1.9, so the remembered answer can
    // serve later steps as well.
    ExpectNear(raycast.asked[0].start, {0.1f, 0.1f, 0.2f}, "the window's particle");
    ExpectNear(raycast.asked[0].end, {0.1f, -1.9f, 0.2f}, "four cells on along its motion");
    EXPECT_EQ(state.collisionBudget, 0);
    EXPECT_EQ(state.collisionCursor, 1);
    // One query leaves one remembered cell, whichever number of particles then make use of it.
    EXPECT_EQ(m.CachedCellCount(), 1u);
    // The queried one and the three sharing its cell bounced; the others found nothing remembered.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(ps.velocity[1][i] > 0.0f, i < 4) << "particle " << i;
    // The next frame's window starts at the cursor.
    state.collisionBudget = 3;
    // With the cursor at 1 and a budget of 3, particles 1 to 3 are queried and the cursor stops at
    // 4. The first of them stands at x = 0.15, which the earlier vertical bounce did not alter.
    m.Process(world, state, ps, 0, 0.1f, &raycast, events);
    ASSERT_EQ(raycast.asked.size(), 3u);
    EXPECT_NEAR(raycast.asked[0].start.x, 0.15f, 1e-6f);
    EXPECT_EQ(state.collisionCursor, 4);
}

TEST_F(ParticleCollisionTest, TwoDimensionalModeCastsCirclesInThe2DWorldAndBouncesOffItsHits)
{
    SetUpWorld();
    GroundWorld2D world2D;
    GroundRaycast raycast;
    CollisionModule m;
    m.enabled = true;
    m.type = kCollisionWorld;
    // Mode 1 selects the 2D world. The 3D raycast is still passed in below, to show that it is
    // left alone.
    m.collisionMode = 1;
    m.collidesWith = 1u << 3;
    m.maxCollisionShapes = 1;
    m.collisionMessages = true;
    // Two particles through the ground, the hit limit 1: only the first is answered.
    ParticleArrays ps = CollidingParticle({0.5f, -0.1f, 2.0f}, {0, -2, 0}, 0.2f);
    // The new slot has to be filled by hand. It becomes a copy of the first particle moved one
    // unit along x, so both would bounce alike if the limit let them.
    ps.Resize(2);
    for (int k = 0; k < 3; ++k)
    {
        ps.position[k][1] = ps.position[k][0] + (k == 0 ? 1.0f : 0.0f);
        ps.velocity[k][1] = ps.velocity[k][0];
        ps.animatedVelocity[k][1] = 0.0f;
    }
    ps.size[0][1] = 0.2f, ps.agePercent[1] = 10.0f, ps.invStartLifetime[1] = 1.0f, ps.randomSeed[1] = 4;
    m.Process(world, state, ps, 0, 0.1f, &raycast, events, nullptr, &world2D);
    EXPECT_TRUE(raycast.asked.empty()) << "the 3D world is not asked in 2D mode";
    // Both segments are sent although the limit is 1: the limit bounds the answers and not the
    // requests.
    ASSERT_EQ(world2D.asked.size(), 2u);
    ExpectNear(world2D.asked[0].start, {0.5f, 0.1f, 2.0f}, "the cast starts where the step began");
    EXPECT_FLOAT_EQ(world2D.asked[0].radius, 0.1f);
    EXPECT_EQ(world2D.mask, 1 << 3);
    EXPECT_EQ(world2D.lastLimit, 1);
    // As in 3D: S = (0.5, 0.1), t = 0, mirrored from the contact.
    ExpectNear(ps.Position(0), {0.5f, 0.3f, 2.0f}, "the first bounced");
    ExpectNear(ps.Velocity(0), {0, 2, 0}, "its velocity mirrored");
    ExpectNear(ps.Position(1), {1.5f, -0.1f, 2.0f}, "the second had no answer under the limit");
    ASSERT_EQ(events.size(), 1u);
    // These are the identifiers of the 2D stub, not the 7 and 9 of the 3D one, so the event must
    // come from the 2D hit.
    EXPECT_EQ(events[0].colliderInstanceID, 21);
    EXPECT_EQ(events[0].otherInstanceID, 23);
    // Without a 2D world nothing collides; a limit of 0 asks nothing.
    ParticleArrays still = CollidingParticle({0.5f, -0.1f, 0}, {0, -2, 0}, 0.2f);
    // The 3D raycast is available here but does not stand in for the absent 2D world.
    m.Process(world, state, still, 0, 0.1f, &raycast, events, nullptr, nullptr);
    ExpectNear(still.Position(0), {0.5f, -0.1f, 0}, "without the 2D world nothing collides");
    m.maxCollisionShapes = 0;
    // The stub replaces its record when it is called, so the two old segments must be cleared for
    // an empty list to mean that no cast was made.
    world2D.asked.clear();
    m.Process(world, state, still, 0, 0.1f, &raycast, events, nullptr, &world2D);
    EXPECT_TRUE(world2D.asked.empty());
    ExpectNear(still.Position(0), {0.5f, -0.1f, 0}, "a hit limit of 0 answers nothing");
    // A stored mode other than 0 or 1 reads as 3D.
    m.collisionMode = 7;
    m.Validate();
    EXPECT_EQ(m.collisionMode, 0);
}

// Grants are capped by the particle count of a system, and at medium quality their sum stays
// within the budget. The first row splits 10000 over 200 systems, 50 each. In the second the small
// system gets its full 2 and the rest is handed out as 5 and 3, using up the 10. High quality
// receives its full count even with a budget of 1, and a negative budget grants nothing at medium
// quality.
TEST(ParticleCollisionBudget, WorldQueriesAreSharedAsTheQualityLevelsBudgetAllows)
{
    struct Case
    {
        std::vector<size_t> counts;
        int32_t quality;
        int32_t budget;
        std::vector<int64_t> grants;
    };
    const std::vector<Case> cases = {
        {std::vector<size_t>(200, 100), kCollisionQualityMedium, 10000, std::vector<int64_t>(200, 50)},
        {{2, 50, 50}, kCollisionQualityMedium, 10, {2, 5, 3}},
        {{7, 9}, kCollisionQualityHigh, 1, {7, 9}},
        {{7, 9}, kCollisionQualityMedium, -5, {0, 0}},
    };
    // Kept across the cases because the low quality check below reuses the last system made. The
    // objects are destroyed together at the end.
    std::vector<GameObject*> made;
    for (const Case& c : cases)
    {
        std::vector<ParticleSystem*> systems;
        for (size_t n : c.counts)
        {
            const char* const components[] = {"Transform", "ParticleSystem", nullptr};
            GameObject* go = CreateGameObjectWithComponents("budget", components);
            ASSERT_NE(go, nullptr);
            made.push_back(go);
            ParticleSystem& s = *go->QueryComponent<ParticleSystem>();
            // Stopped and emptied first, so the count set by Resize is the one the distribution
            // sees.
            s.Stop();
            s.Clear();
            s.GetParticles().Resize(n);
            s.Collision().enabled = true;
            s.Collision().type = kCollisionWorld;
            s.Collision().quality = c.quality;
            systems.push_back(&s);
        }
        DistributeParticleCollisionBudget(systems.data(), systems.size(), c.budget);
        for (size_t i = 0; i < systems.size(); ++i)
            EXPECT_EQ(systems[i]->GetState().collisionBudget, c.grants[i]) << "budget " << c.budget << ", system " << i;
    }
    // A low-quality system takes part every fifth frame.
    ParticleSystem& low = *made.back()->QueryComponent<ParticleSystem>();
    low.Collision().quality = kCollisionQualityLow;
    ParticleSystem* one[1] = {&low};
    std::vector<int64_t> seen;
    // Ten frames cover two full rounds, which shows that the wait of four frames repeats.
    for (int frame = 0; frame < 10; ++frame)
    {
        DistributeParticleCollisionBudget(one, 1, 100);
        seen.push_back(low.GetState().collisionBudget);
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 0, 0, 0, 9, 0, 0, 0, 0, 9}));
    for (GameObject* go : made)
        DestroyGameObjectHierarchy(*go);
}

TEST_F(ParticleCollisionTest, LoadedValuesAreRepairedAndTheCellSizeStaysPositive)
{
    // A module that was never loaded must start with these defaults. The stored version test
    // depends on them for values a file does not supply.
    CollisionModule fresh;
    EXPECT_EQ(fresh.type, kCollisionPlanes);
    EXPECT_EQ(fresh.m_Dampen.scalar, 0.0f);
    EXPECT_EQ(fresh.m_Bounce.scalar, 1.0f);
    EXPECT_EQ(fresh.maxKillSpeed, 10000.0f);
    EXPECT_EQ(fresh.collidesWith, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.maxCollisionShapes, 256);
    EXPECT_EQ(fresh.voxelSize, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float minKill, maxKill, bounce, radiusScale, voxelSize;
        float wantMin, wantMax, wantBounce, wantRadius, wantVoxel;
    };
    // Row one: a minimum kill speed of 5 above a maximum of 3 is lowered to 3, and a bounce of 3
    // is cut to 2. NaN becomes the lower bound of its field, and infinity the upper one: 1e18 for
    // the speed, 100000 for the radius scale. The last row lies within the ranges and must come
    // through unchanged.
    const Case cases[] = {
        {5, 3, 3, 0, 0, 3, 3, 2, 0.01f, CollisionModule::kMinVoxelSize},
        {nan, nan, nan, nan, nan, 0, 0, 0, 0.01f, CollisionModule::kMinVoxelSize},
        {-1, inf, -1, inf, -2, 0, 1e18f, 0, 100000, CollisionModule::kMinVoxelSize},
        {1, 2, 1.5f, 0.5f, 0.25f, 1, 2, 1.5f, 0.5f, 0.25f},
    };
    for (const Case& c : cases)
    {
        CollisionModule m;
        m.minKillSpeed = c.minKill, m.maxKillSpeed = c.maxKill, m.m_Bounce.scalar = c.bounce, m.radiusScale = c.radiusScale, m.voxelSize = c.voxelSize;
        m.maxCollisionShapes = -4;
        m.Validate();
        EXPECT_EQ(m.minKillSpeed, c.wantMin);
        EXPECT_EQ(m.maxKillSpeed, c.wantMax);
        EXPECT_EQ(m.m_Bounce.scalar, c.wantBounce);
        EXPECT_EQ(m.radiusScale, c.wantRadius);
        EXPECT_EQ(m.voxelSize, c.wantVoxel);
        EXPECT_EQ(m.maxCollisionShapes, 0);
    }
}

TEST_F(ParticleCollisionTest, ASystemsFallingParticlesBounceOffItsPlaneAndStayAbove)
{
    Transform& ground = Ground();
    const char* const components[] = {"Transform", "ParticleSystem", nullptr};
    ParticleSystem* s = NewObject(components).QueryComponent<ParticleSystem>();
    ASSERT_NE(s, nullptr);
    // The particles start at height 2 and are simulated in the system's local space, so the ground
    // lies at local y = -2.
    s->GetComponentTransform().SetLocalPosition(Vector3f(0, 2, 0));
    s->Stop();
    s->Clear();
    // A fixed seed makes the run repeatable.
    s->GetSettings().autoRandomSeed = false;
    s->GetSettings().moveWithTransform = true;   // local space: the plane is carried in
    // No continuous emission: the single burst of 8 is the sole source, so the count can be
    // checked on each frame.
    s->Emission().rate = MinMaxCurve(0.0f);
    s->Emission().m_BurstCount = 1;
    s->Emission().burstMinCount[0] = s->Emission().burstMaxCount[0] = 8;
    s->Shape().enabled = false;
    s->Initial().startSpeed = MinMaxCurve(0.0f);
    s->Initial().startSize = MinMaxCurve(0.2f);
    s->Initial().gravityModifier = 1.0f;
    // Far longer than the two seconds simulated, so no particle dies of age and disturbs the
    // count.
    s->Initial().startLifetime = MinMaxCurve(100.0f);
    s->Collision().enabled = true;
    s->Collision().planes[0] = &ground;
    s->Collision().m_Dampen = MinMaxCurve(0.2f);
    s->Play();
    float lowest = 100.0f, highestAfterBounce = -100.0f;
    bool bounced = false;
    // 120 steps of 1/60 make 2 seconds. The fall of 1.9 takes about 0.62 seconds and the rise to
    // the top of the bounce about 0.49, so the first peak lies well inside the run.
    for (int frame = 0; frame < 120; ++frame)
    {
        s->UpdateImmediate(false, 1.0f / 60.0f);
        const ParticleArrays& ps = s->GetParticles();
        ASSERT_EQ(ps.Count(), 8u);
        for (size_t i = 0; i < ps.Count(); ++i)
        {
            // Local y + 2 is the height above the ground; the radius is 0.1.
            lowest = std::min(lowest, ps.position[1][i] + 2.0f);
            if (ps.velocity[1][i] > 0.0f)
                bounced = true;
            // Heights count from the first upward velocity on. Otherwise the starting height of 2
            // would hide the height of the bounce.
            if (bounced)
                highestAfterBounce = std::max(highestAfterBounce, ps.position[1][i] + 2.0f);
        }
    }
    EXPECT_TRUE(bounced);
    EXPECT_GE(lowest, 0.1f - 1e-4f) << "after every step each particle is at least its radius above the ground";
    // Falling 1.9 to its radius and leaving with 0.8 of the speed: 0.64 of the height, 1.316 in all.
    EXPECT_GT(highestAfterBounce, 1.25f);
    // The band of 1.25 to 1.38 around 1.316 leaves room for the error of finite steps but rejects
    // a bounce without dampening, which would climb back to about 2.
    EXPECT_LT(highestAfterBounce, 1.38f);
}

namespace
{
// The message callback is a plain function with no room for a context pointer, so it records into
// this shared list. The list outlives a test and must be cleared before use.
std::vector<std::string>& CollisionMessages()
{
    static std::vector<std::string> messages;
    return messages;
}
// Writes "receiver <- argument" by object names. A receiver that is no component, or an argument
// that is no game object, shows up as "?" and fails the comparison without crashing the test.
void RecordCollisionMessage(Object* receiver, int, MessageData& data)
{
    const Orvan::Component* c = dynamic_cast<const Orvan::Component*>(receiver);
    const GameObject* argument = dynamic_cast<const GameObject*>(static_cast<Object*>(data.objectValue));
    CollisionMessages().push_back(std::string(c && c->GetGameObjectPtr() ? c->GetGameObjectPtr()->GetName() : "?") + " <- " +
                                  (argument ? argument->GetName() : "?"));
}
} // namespace

TEST_F(ParticleCollisionTest, HitsOnTwoObjectsSendOnePairOfMessagesPerObject)
{
    // Transforms answer "OnParticleCollision" for this test only.
    RegisterMessageCallback(ClassID(Transform), kMessageOnParticleCollision, &RecordCollisionMessage, kMessageOnParticleCollision.parameterClassId);
    // The tables are rebuilt after the callback is registered and again after it is removed at the
    // end, so that dispatch matches the registrations both during this test and after it.
    BuildMessageTables();
    CollisionMessages().clear();
    const char* const planeComponents[] = {"Transform", nullptr};
    GameObject& a = NewObject(planeComponents);
    a.SetName("A");
    GameObject& b = NewObject(planeComponents);
    b.SetName("B");
    // B's plane faces -x at x = 5.
    b.GetTransform()->SetLocalPosition(Vector3f(5, 0, 0));
    // Both components are sin 45 = cos 45 = 0.7071, a turn of 90 degrees about z. It takes the up
    // axis (0, 1, 0), which serves as the plane's normal, to (-1, 0, 0).
    b.GetTransform()->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    const char* const components[] = {"Transform", "ParticleSystem", nullptr};
    GameObject& go = NewObject(components);
    go.SetName("system");
    ParticleSystem& s = *go.QueryComponent<ParticleSystem>();
    s.Stop();
    s.Clear();
    s.GetSettings().moveWithTransform = false;
    // Without emission and gravity, the three particles set below are the only ones and meet the
    // planes at exactly the given speeds.
    s.Emission().enabled = false;
    s.Initial().gravityModifier = 0.0f;
    s.Collision().enabled = true;
    s.Collision().collisionMessages = true;
    s.Collision().planes[0] = a.GetTransform();
    s.Collision().planes[1] = b.GetTransform();
    // Two particles into A's plane, one (high above A) into B's: events for A, A, B.
    const Vector3f places[3] = {{0, -0.1f, 0}, {1, -0.1f, 0}, {5.1f, 10, 0}};
    // The third particle is 0.1 past B's plane at x = 5 and moves along +x, against its normal.
    // Its height of 10 keeps it clear of A, while the first two lie far in front of B at x = 0 and
    // 1.
    const Vector3f speeds[3] = {{0, -1, 0}, {0, -1, 0}, {1, 0, 0}};
    std::vector<ParticleRecord> records(3);
    for (size_t i = 0; i < 3; ++i)
    {
        ParticleRecord& r = records[i];
        // Clears the fields the loop does not set, so no stray values enter the simulation.
        std::memset(&r, 0, sizeof(r));
        for (int k = 0; k < 3; ++k)
        {
            r.position[k] = places[i][k];
            r.velocity[k] = speeds[i][k];
        }
        r.startSize[0] = 0.1f;
        // Remaining lifetime equal to the starting one means the particle has just been born.
        r.startLifetime = r.lifetime = 10.0f;
    }
    s.SetParticles(records.data(), records.size());
    s.UpdateImmediate(false, 0.01f);
    // The events sorted by the other object's identifier; one pair of messages for each object.
    const InstanceID idA = a.GetTransform()->GetInstanceID(), idB = b.GetTransform()->GetInstanceID();
    // Asserted before the entries 0 to 2 are read below.
    ASSERT_EQ(s.CollisionEvents().size(), 3u);
    const std::vector<ParticleCollisionEvent>& events = s.CollisionEvents();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [&](const ParticleCollisionEvent& e) { return e.otherInstanceID == idA; }), 2);
    EXPECT_TRUE(events[0].otherInstanceID <= events[1].otherInstanceID && events[1].otherInstanceID <= events[2].otherInstanceID);
    const std::vector<std::string> pairA = {"system <- A", "A <- system"}, pairB = {"system <- B", "B <- system"};
    // Which transform has the lower identifier is known only at run time, so the expected order is
    // picked here to match the sorting of the events. Within a pair the system is told first, then
    // the object it hit.
    std::vector<std::string> expected = idA < idB ? pairA : pairB;
    const std::vector<std::string>& second = idA < idB ? pairB : pairA;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(CollisionMessages(), expected);
    RegisterMessageCallback(ClassID(Transform), kMessageOnParticleCollision, nullptr, 0);
    BuildMessageTables();
}

namespace
{
// A collision module as version 1 stored it: the response values as plain floats.
struct CollisionModuleVersion1
{
    bool enabled = true;
    int32_t type = kCollisionPlanes;
    int32_t collisionMode = 0;
    // Chosen to differ from the current defaults of 0, 1 and 0, so a test can tell a value that
    // was read from one that was left alone.
    float dampen = 0.3f, bounce = 0.6f, energyLossOnCollision = 0.25f;
    float radiusScale = 1.0f;
    static const char* GetTypeString() { return "CollisionModule"; }
    template <class T>
    void Transfer(T& t)
    {
        // The version goes first because the reader decides by it how to treat the fields. The
        // order of the calls below is the order of the stored bytes.
        t.SetVersion(version);
        t.Transfer(enabled, "enabled");
        // Pads after the one-byte bool so that the integers that follow start on an aligned
        // offset.
        t.Align();
        t.Transfer(type, "type");
        t.Transfer(collisionMode, "collisionMode");
        t.Transfer(dampen, "dampen");
        t.Transfer(bounce, "bounce");
        t.Transfer(energyLossOnCollision, "energyLossOnCollision");
        t.Transfer(radiusScale, "radiusScale");
    }
    // Not transferred as a field. The test changes it to store the same layout under another
    // version number.
    int version = 1;
};
} // namespace

TEST(ParticleCollisionStoredVersions, OlderModulesReadTheirResponseFloatsAndTheirWorldRadius)
{
    struct Case
    {
        int version;
        int32_t type, mode;
        float wantDampen, wantBounce, wantEnergy, wantRadius;
    };
    // The stored radius scale is 1 in every row. It turns into 0.01 for versions 1 and 2 when the
    // type is world and the mode is 3D, and is kept for planes, for 2D and from version 3 on.
    const Case cases[] = {
        {1, kCollisionPlanes, 0, 0.3f, 0.6f, 0.25f, 1.0f},
        {1, kCollisionWorld, 0, 0.3f, 0.6f, 0.25f, 0.01f},
        // Version 2 had the curves already: the plain floats are not looked for.
        {2, kCollisionWorld, 0, 0.0f, 1.0f, 0.0f, 0.01f},
        {2, kCollisionWorld, 1, 0.0f, 1.0f, 0.0f, 1.0f},
        {3, kCollisionWorld, 0, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        CollisionModuleVersion1 stored;
        stored.version = c.version;
        stored.type = c.type;
        stored.collisionMode = c.mode;
        TypeTree tree;
        // The tree and the bytes come from the same object, so the names, types and version the
        // reader sees describe exactly this data.
        BuildTree(stored, "CollisionModule", tree);
        const dynamic_array<uint8_t> data = WriteBytes(stored);
        // Starts with the defaults, which is why the rows for versions 2 and 3 expect 0, 1 and 0:
        // the plain floats are skipped and nothing overwrites the curves.
        CollisionModule read;
        ASSERT_TRUE(ReadByTree(read, "CollisionModule", data, tree)) << "version " << c.version;
        EXPECT_FLOAT_EQ(read.m_Dampen.scalar, c.wantDampen) << "version " << c.version;
        EXPECT_FLOAT_EQ(read.m_Bounce.scalar, c.wantBounce) << "version " << c.version;
        EXPECT_FLOAT_EQ(read.m_EnergyLossOnCollision.scalar, c.wantEnergy) << "version " << c.version;
        EXPECT_FLOAT_EQ(read.radiusScale, c.wantRadius) << "version " << c.version << ", type " << c.type << ", mode " << c.mode;
    }
}
