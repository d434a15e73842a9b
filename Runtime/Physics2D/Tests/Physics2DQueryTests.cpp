// The 2D queries against Box2D asked directly on the same fixtures, and their
// edge rules: start inside, triggers, depth ranges and ordering, degenerate
// input; then the internal calls through the script API.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include <box2d/b2_distance.h>
#include <box2d/b2_time_of_impact.h>

#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Physics2D.h"

namespace
{
struct Physics2DQueries2D : Physics2DFixture
{
    // Twenty boxes and circles scattered over [-10, 10]^2, one fixture each, at z 0.
    std::vector<TestCollider2D*> Scatter(unsigned seed)
    {
        // A seed repeats its layout within one build only: the order in which arguments are
        // evaluated, and so which draw becomes x or y, is up to the compiler. Tests should compare
        // against Box2D on the same layout, not against fixed coordinates.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(-10, 10), size(0.3f, 1.5f);
        std::vector<TestCollider2D*> out;
        for (int i = 0; i < 20; ++i)
        {
            TestShape2D s;
            // Indices 0, 3, 6 and so on up to 18 become circles, which gives 7 circles and 13
            // boxes.
            s.circle = i % 3 == 0;
            s.half = Vector2f(size(rng), size(rng));
            s.radius = size(rng);
            const std::string name = "C" + std::to_string(i);
            // No body is passed, so the fixtures go onto the ground body at the object's position.
            out.push_back(&AddCollider(MakeObject(name.c_str(), Vector3f(pos(rng), pos(rng), 0)), {s}));
        }
        return out;
    }
};

// Box2D's own ray cast: every crossed fixture with its nearest crossing.
class AllRayHits final : public b2RayCastCallback
{
public:
    std::map<Collider2D*, std::pair<float, b2Vec2>> hits;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float fraction) override
    {
        // Box2D reports fixtures in no particular order, so the smallest fraction seen for a
        // collider is kept.
        auto it = hits.find(ColliderOfFixture(f));
        if (it == hits.end() || fraction < it->second.first)
            hits[ColliderOfFixture(f)] = {fraction, p};
        // Returning 1 leaves the ray at full length. Returning the fraction would clip it there
        // and lose the fixtures behind.
        return 1.0f;
    }
};

TEST_F(Physics2DQueries2D, RaycastsListWhatBox2DCrossesNearestFirst)
{
    // Box2D's ray cast does not report a shape that contains the start point, so the query has to
    // leave those out too or the counts would differ.
    TestPhysics2DSettings().m_QueriesStartInColliders = false;
    Scatter(7);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-12, 12);
    int compared = 0;
    for (int ray = 0; ray < 40; ++ray)
    {
        const Vector2f a(pos(rng), pos(rng)), b(pos(rng), pos(rng));
        AllRayHits raw;
        Physics2DWorld::GetWorld()->RayCast(&raw, b2Vec2(a.x, a.y), b2Vec2(b.x, b.y));
        // Room for 32 hits against 20 colliders, so the limit cannot cut a list short.
        RaycastHit2DNative hits[32];
        const int n = Physics2DQueries::LinecastAll(a, b, -1, nullptr, false, hits, 32);
        ASSERT_EQ(static_cast<size_t>(n), raw.hits.size()) << ray;
        for (int i = 0; i < n; ++i)
        {
            // Throws, and so fails the test, when the query names a collider that Box2D did not
            // cross.
            const auto& expected = raw.hits.at(hits[i].collider);
            EXPECT_FLOAT_EQ(hits[i].fraction, expected.first);
            EXPECT_FLOAT_EQ(hits[i].point.x, expected.second.x);
            if (i > 0)
            {
                EXPECT_LE(hits[i - 1].fraction, hits[i].fraction);
            }
            ++compared;
        }
    }
    // Guards against a layout where the rays meet almost nothing and the loop passes without
    // comparing.
    EXPECT_GT(compared, 10);
}

TEST_F(Physics2DQueries2D, OverlapsAndCircleCastsAgreeWithBox2DsOwnTests)
{
    std::vector<TestCollider2D*> colliders = Scatter(11);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-10, 10), radius(0.2f, 2.0f);
    int hitCount = 0;
    for (int q = 0; q < 60; ++q)
    {
        const Vector2f p(pos(rng), pos(rng));
        const float r = radius(rng);
        // Box2D directly: which fixtures the circle overlaps or the point lies in.
        b2CircleShape circle;
        circle.m_radius = r;
        b2Transform xf;
        xf.Set(b2Vec2(p.x, p.y), 0);
        bool anyOverlap = false, anyContain = false;
        // Child index 0 is enough because circles and polygons have a single child, and each
        // scattered collider has one fixture.
        for (TestCollider2D* c : colliders)
        {
            b2Fixture* f = c->GetFixtures().front();
            anyOverlap |= b2TestOverlap(&circle, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform());
            anyContain |= f->TestPoint(b2Vec2(p.x, p.y));
        }
        Collider2D* overlap = Physics2DQueries::OverlapCircle(p, -1, nullptr, r);
        // Several colliders may overlap the circle and the choice among them is left open: the
        // answer must be null exactly when Box2D finds none, and otherwise must itself overlap.
        EXPECT_EQ(overlap != nullptr, anyOverlap) << q;
        if (overlap)
        {
            b2Fixture* f = overlap->GetFixtures().front();
            EXPECT_TRUE(b2TestOverlap(&circle, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform()));
        }
        EXPECT_EQ(Physics2DQueries::OverlapPoint(p, -1, nullptr) != nullptr, anyContain) << q;

        // A circle cast: its first hit is the earliest contact Box2D's shape cast finds.
        const Vector2f dir(pos(rng), pos(rng));
        RaycastHit2DNative hit;
        TestPhysics2DSettings().m_QueriesStartInColliders = false;
        // The direction goes in at whatever length was drawn, and the buffer holds one hit, so the
        // one returned has to be the earliest.
        const int n = Physics2DQueries::CircleCastAll(p, dir, -1, nullptr, false, &hit, 1, r, 8.0f);
        // The reference sweep needs the real end point, so the direction is brought to length 8
        // here: (3, 4) has length 5 and becomes (4.8, 6.4).
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        const b2Vec2 d(dir.x / len * 8.0f, dir.y / len * 8.0f);
        // Box2D's time of impact of the circle swept over the segment, per fixture.
        float best = 2.0f;
        for (TestCollider2D* c : colliders)
        {
            b2Fixture* f = c->GetFixtures().front();
            b2TOIInput in;
            in.proxyA.Set(&circle, 0);
            in.proxyB.Set(f->GetShape(), 0);
            // The circle travels from c0 to c without turning, so the time of impact equals the
            // cast's fraction.
            in.sweepA.localCenter.SetZero();
            in.sweepA.c0 = b2Vec2(p.x, p.y);
            in.sweepA.c = b2Vec2(p.x + d.x, p.y + d.y);
            in.sweepA.a0 = in.sweepA.a = 0;
            in.sweepA.alpha0 = 0;
            // A sweep describes the path of the centre of mass, hence the local and world centres
            // and not the body's origin. Start and end are equal, so the fixture stands still.
            in.sweepB.localCenter = f->GetBody()->GetLocalCenter();
            in.sweepB.c0 = in.sweepB.c = f->GetBody()->GetWorldCenter();
            in.sweepB.a0 = in.sweepB.a = f->GetBody()->GetAngle();
            in.sweepB.alpha0 = 0;
            in.tMax = 1.0f;
            b2TOIOutput out;
            b2TimeOfImpact(&out, &in);
            const bool startsInside = b2TestOverlap(&circle, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform());
            // A touch at time zero counts only if the circle does not already overlap the shape,
            // which matches the switched-off start-inside setting. A circle that begins just
            // outside and touches at once still counts.
            if (out.state == b2TOIOutput::e_touching && !(out.t <= 1.1920929e-6f && startsInside) && out.t < best)
                best = out.t;
        }
        if (best <= 1.0f)
        {
            ASSERT_EQ(n, 1) << q;
            EXPECT_FLOAT_EQ(hit.fraction, best) << q;
            EXPECT_NEAR(hit.distance, hit.fraction * 8.0f, 1e-3f);
            ++hitCount;
        }
        else
            EXPECT_EQ(n, 0) << q;
    }
    EXPECT_GT(hitCount, 5);
}

TEST_F(Physics2DQueries2D, ARayStartingInsideReportsThatColliderFirstOnlyWhileTheSettingAllows)
{
    Box("Inside", Vector3f(0, 0, 0), Vector2f(1, 1));
    Box("Ahead", Vector3f(5, 0, 0), Vector2f(1, 1));
    RaycastHit2DNative hits[4];
    // The start lies within Inside, which spans -1 to 1, so it comes first with fraction and
    // distance 0. Ahead begins at 5 - 1 = 4.
    ASSERT_EQ(Physics2DQueries::RaycastAll(Vector2f(0, 0), Vector2f(1, 0), -1, nullptr, false, hits, 4, 10.0f), 2);
    EXPECT_EQ(hits[0].collider->GetGameObject().GetName(), std::string("Inside"));
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    // There is no crossed surface to take a normal from, so it is the reverse of the ray:
    // direction (1, 0) gives (-1, 0).
    EXPECT_FLOAT_EQ(hits[0].normal.x, -1.0f);
    EXPECT_FLOAT_EQ(hits[1].distance, 4.0f);
    TestPhysics2DSettings().m_QueriesStartInColliders = false;
    ASSERT_EQ(Physics2DQueries::RaycastAll(Vector2f(0, 0), Vector2f(1, 0), -1, nullptr, false, hits, 4, 10.0f), 1);
    EXPECT_EQ(hits[0].collider->GetGameObject().GetName(), std::string("Ahead"));

    // An infinite distance: fractions equal distances along the ray.
    ASSERT_EQ(Physics2DQueries::RaycastAll(Vector2f(0, 0), Vector2f(2, 0), -1, nullptr, false, hits, 4, INFINITY), 1);
    EXPECT_NEAR(hits[0].fraction, 4.0f, 1e-2f);
    // A tiny circle finds nothing; a limit of 0 neither.
    EXPECT_EQ(Physics2DQueries::CircleCastAll(Vector2f(0, 3), Vector2f(1, 0), -1, nullptr, false, hits, 4, 0.0001f, 10.0f), 0);
    // The path follows x + y = 3 and runs through Ahead's corner (4, -1), so the empty result
    // comes from the limit and not from a miss.
    EXPECT_EQ(Physics2DQueries::CircleCastAll(Vector2f(0, 3), Vector2f(1, -1), -1, nullptr, false, hits, 0, 0.5f, 10.0f), 0);
}

TEST_F(Physics2DQueries2D, TriggersLayersAndDepthsFilterEveryQuery)
{
    Box("Sensor", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    Box("Far", Vector3f(3, 0, 5), Vector2f(1, 1));
    Box("Masked", Vector3f(6, 0, 0), Vector2f(1, 1), false, 4);
    RaycastHit2DNative hits[4];
    // Reads the shared hit buffer. The query is the argument of the call, so it has filled the
    // buffer before the names are collected.
    auto names = [&](int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i)
            v.push_back(hits[i].collider->GetGameObject().GetName());
        return v;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(Physics2DQueries::LinecastAll(Vector2f(-5, 0), Vector2f(10, 0), -1, nullptr, false, hits, 4)), (V{"Sensor", "Far", "Masked"}));
    // Two filters act at once: the mask takes out layer 4 and with it Masked, and the depth range
    // -1 to 1 takes out Far at z 5.
    EXPECT_EQ(names(Physics2DQueries::LinecastAll(Vector2f(-5, 0), Vector2f(10, 0), ~(1 << 4), nullptr, false, hits, 4, -1, 1)), (V{"Sensor"}));
    TestPhysics2DSettings().m_QueriesHitTriggers = false;
    EXPECT_EQ(names(Physics2DQueries::LinecastAll(Vector2f(-5, 0), Vector2f(10, 0), -1, nullptr, false, hits, 4)), (V{"Far", "Masked"}));
    EXPECT_EQ(Physics2DQueries::OverlapPoint(Vector2f(0, 0), -1, nullptr), nullptr);
    EXPECT_EQ(Physics2DQueries::OverlapCircle(Vector2f(0, 0), -1, nullptr, 0.5f), nullptr);
    // Outside the depth range a collider is never reported, even around the start.
    EXPECT_EQ(names(Physics2DQueries::LinecastAll(Vector2f(3, 0), Vector2f(10, 0), -1, nullptr, false, hits, 4, -INFINITY, 1)), (V{"Masked"}));
}

TEST_F(Physics2DQueries2D, PointOverlapsAndThreeDimensionalRaysOrderByDepth)
{
    // The back box is made first, so creation order cannot explain why Front, at the lower z, wins
    // below.
    Box("Back", Vector3f(0, 0, 1), Vector2f(1, 1));
    Box("Front", Vector3f(0, 0, -1), Vector2f(1, 1));
    EXPECT_EQ(Physics2DQueries::OverlapPoint(Vector2f(0.2f, 0.2f), -1, nullptr)->GetGameObject().GetName(), std::string("Front"));
    std::vector<RaycastHit2DNative> out;
    // This ray runs parallel to the colliders' planes at z -10 and never reaches their depth, so
    // even an infinite length finds nothing.
    EXPECT_EQ(Physics2DQueries::GetRayIntersectionAll(Vector3f(0, 0, -10), Vector3f(1, 0, 0), -1, nullptr, out, INFINITY), 0);
    ASSERT_EQ(Physics2DQueries::GetRayIntersectionAll(Vector3f(0.2f, 0.1f, -10), Vector3f(0, 0, 1), -1, nullptr, out, INFINITY), 2);
    EXPECT_EQ(out[0].collider->GetGameObject().GetName(), std::string("Front"));
    EXPECT_EQ(out[1].collider->GetGameObject().GetName(), std::string("Back"));
    // From z -10 to the front box at z -1 is 9.
    EXPECT_NEAR(out[0].distance, 9.0f, 1e-4f);
    EXPECT_FLOAT_EQ(out[0].point.x, 0.2f);
    // From behind, the back one comes first; the manager's single hit names its object.
    RaycastHit2DNative hit;
    ASSERT_TRUE(GetPhysics2DManager()->GetRayIntersection(Vector3f(0.2f, 0.1f, 10), Vector3f(0, 0, -1), -1, hit, 100.0f));
    EXPECT_EQ(GetPhysics2DManager()->GetHitGameObject(hit)->GetName(), std::string("Back"));
    // From z 10 down to the back box at z 1 is 9, and 9 / 100 = 0.09.
    EXPECT_NEAR(hit.fraction, 0.09f, 1e-5f);
}

TEST_F(Physics2DQueries2D, ParticlesCastCirclesFindCollidersByIDAndMarkTheOnesInside)
{
    TestCollider2D& wall = Box("Wall", Vector3f(4, 0, 0), Vector2f(1, 1));
    ParticleSegment2D segments[3];
    segments[0] = {7, Vector3f(0, 0, 5), Vector3f(8, 0, 6), 0.5f};
    segments[1] = {8, Vector3f(0, 5, 5), Vector3f(8, 5, 6), 0.5f}; // passes above
    segments[2] = {9, Vector3f(8, 0.5f, 0), Vector3f(0, 0.5f, 0), 0.5f};
    ParticleHit2D hits[3];
    ASSERT_EQ(GetPhysics2DManager()->CastParticles(segments, 3, hits, -1, 3), 2);
    // Hits are packed without gaps and carry the segment's own index, so 7 is followed by 9 and
    // the segment that missed leaves no entry.
    EXPECT_EQ(hits[0].index, 7);
    // The contact on the wall's face (Box2D's manifold point lies between the two
    // surfaces at the time of impact), moved out along the normal by the linear slop.
    EXPECT_NEAR(hits[0].point.x, 3.0f - 0.01f, 5e-3f);
    // The depth is that of the segment's end. The circle touches when its centre is at x 2.5,
    // where blending between 5 and 6 would give about 5.3.
    EXPECT_FLOAT_EQ(hits[0].point.z, 6.0f);
    EXPECT_FLOAT_EQ(hits[0].normal.x, -1.0f);
    EXPECT_EQ(hits[0].colliderInstanceID, wall.GetInstanceID());
    // The wall has no body, so the collider's ID fills the body field as well.
    EXPECT_EQ(hits[0].bodyInstanceID, wall.GetInstanceID());
    EXPECT_EQ(hits[1].index, 9);
    EXPECT_NEAR(hits[1].point.x, 5.01f, 5e-3f);
    EXPECT_NEAR(hits[0].point.x - 3.0f, -(hits[1].point.x - 5.0f), 1e-5f);
    // The last argument is the room for hits: two segments would hit, but the count stops at 1.
    EXPECT_EQ(GetPhysics2DManager()->CastParticles(segments, 3, hits, -1, 1), 1);

    // The lookup takes the game object's ID, not the collider's. An ID that matches no object is
    // skipped and does not count.
    const int32_t ids[] = {wall.GetGameObject().GetInstanceID(), 987654321};
    Collider2D* found[2] = {};
    ASSERT_EQ(GetPhysics2DManager()->GetCollidersByInstanceID(ids, found, 2), 1);
    EXPECT_EQ(found[0], &wall);

    ParticleOverlap2D particles[3];
    particles[0] = {Vector2f(4, 0), Vector2f(4, 0), false};       // inside
    particles[1] = {Vector2f(0, 0), Vector2f(9, 0), false};       // crosses it
    particles[2] = {Vector2f(0, 3), Vector2f(9, 3), false};       // misses it
    Collider2D* const colliders[] = {&wall};
    // The path between the two positions decides, not the end points: the second particle goes
    // from x 0 to 9, both outside the wall's 3 to 5, and is still marked.
    GetPhysics2DManager()->OverlapParticles(particles, 3, colliders, 1);
    EXPECT_TRUE(particles[0].inside);
    EXPECT_TRUE(particles[1].inside);
    EXPECT_FALSE(particles[2].inside);
}

TEST_F(Physics2DQueries2D, TheInternalCallsAnswerThroughTheScriptApi)
{
    using namespace OrvanEngine;
    Box("Wall", Vector3f(4, 0, 0), Vector2f(1, 1));
    Ref<RaycastHit2D> hit = Physics2D::Raycast(Vector2(0, 0), Vector2(1, 0));
    ASSERT_TRUE(hit->get_collider());
    // The script side returns a wrapper, so the comparison goes through its native object's
    // instance ID.
    EXPECT_EQ(hit->get_collider().Get()->GetCachedNative()->GetInstanceID(), Physics2DQueries::OverlapPoint(Vector2f(4, 0), -1, nullptr)->GetInstanceID());
    // Infinite distance: the fraction is the distance along the ray.
    EXPECT_NEAR(hit->get_fraction(), 3.0f, 1e-2f);
    // A miss still returns a hit record, only its collider is null; callers test the collider and
    // not the record.
    EXPECT_FALSE(Physics2D::Raycast(Vector2(0, 0), Vector2(-1, 0))->get_collider());
    EXPECT_TRUE(Physics2D::Linecast(Vector2(0, 0), Vector2(9, 0))->get_collider());
    // The circle's centre at y 1.2 passes above the wall's top at 1, and only its radius of 0.5
    // brings it down to 0.7 and into contact.
    EXPECT_TRUE(Physics2D::CircleCast(Vector2(0, 1.2f), 0.5f, Vector2(1, 0))->get_collider());
    EXPECT_TRUE(Physics2D::OverlapPoint(Vector2(4.5f, 0.5f)));
    EXPECT_FALSE(Physics2D::OverlapCircle(Vector2(0, 0), 1.0f));
    EXPECT_EQ(Physics2D::GetRayIntersectionAll(Ray{Vector3(4, 0, -5), Vector3(1, 0, 0)})->Length(), 0);
    EXPECT_EQ(Physics2D::GetRayIntersectionAll(Ray{Vector3(4, 0, -5), Vector3(0, 0, 1)})->Length(), 1);
    // No body on a ground collider; a destroyed collider raises.
    Ref<OrvanEngine::Collider2D> wall = Physics2D::OverlapPoint(Vector2(4, 0));
    EXPECT_FALSE(wall->get_attachedRigidbody());
    // The wrapper outlives the native object destroyed here, and using it afterwards must raise
    // the script exception. The list is emptied next so that TearDown does not destroy the object
    // again.
    DestroyObjectChecked(&static_cast<::Collider2D*>(wall.Get()->GetCachedNative())->GetGameObject());
    objects.clear();
    EXPECT_THROW(wall->get_attachedRigidbody(), OrvanEngine::NullReferenceException);
}
} // namespace
