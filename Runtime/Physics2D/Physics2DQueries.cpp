/*
 * Answers 2D world queries by running Box2D callbacks and turning the fixtures they report into
 * collider results. The public functions pack mask, ignored collider and depth range into a
 * QueryBounds2D, which FilterFixture applies to the reported fixtures. Results are kept per
 * collider, not per fixture, and then sorted by fraction or by z, since Box2D reports in no useful
 * order. The ray and circle classes gather into their own vectors, and CopyHits cuts these to the
 * caller's limit after sorting. With no world, results are empty.
 */
#include "Runtime/Physics2D/Physics2DQueries.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"

namespace
{
constexpr float kQueryInfiniteDistance = 100000.0f;
constexpr float kQueryMinSegmentSq = 1.4210855e-14f;

enum class QueryFilter2D
{
    kPass,
    kSkip,
    kIgnored
};

struct QueryBounds2D
{
    int32_t layerMask = -1;
    float minDepth = -Physics2DQueries::kUnboundedDepth;
    float maxDepth = Physics2DQueries::kUnboundedDepth;
    Collider2D* ignore = nullptr;
};

// Makes the range finite and ascending. Infinite ends become the largest float, and a reversed
// pair is swapped, so 5 to -2 becomes -2 to 5; GetRayIntersectionAll relies on this when its ray
// runs down the z axis.
void NormalizeDepthRange(float& lo, float& hi)
{
    if (lo == -INFINITY)
        lo = -Physics2DQueries::kUnboundedDepth;
    if (lo == INFINITY)
        lo = Physics2DQueries::kUnboundedDepth;
    if (hi == INFINITY)
        hi = Physics2DQueries::kUnboundedDepth;
    if (hi == -INFINITY)
        hi = -Physics2DQueries::kUnboundedDepth;
    if (!(lo < hi))
        std::swap(lo, hi);
}

QueryBounds2D MakeQueryBounds(int32_t mask, Collider2D* ignore, float lo, float hi)
{
    NormalizeDepthRange(lo, hi);
    return QueryBounds2D{mask, lo, hi, ignore};
}

float ColliderDepth(const Collider2D* c) { return c->GetComponentTransform().GetPosition().z; }

// The order of the tests decides the answer: the ignored collider is recognised before its layer
// or depth is looked at, but after the sensor test. Fixtures without a collider, or whose collider
// has no game object, are skipped before the layer and transform are read.
QueryFilter2D FilterFixture(const b2Fixture* fixture, const QueryBounds2D& q)
{
    if (fixture->IsSensor() && !GetPhysics2DSettings().m_QueriesHitTriggers)
        return QueryFilter2D::kSkip;
    Collider2D* c = ColliderOfFixture(fixture);
    if (c && c == q.ignore)
        return QueryFilter2D::kIgnored;
    if (!c || !c->GetGameObjectPtr())
        return QueryFilter2D::kSkip;
    // Masking with 31 keeps the shift inside the 32-bit mask. Layer 8 tests bit value 256, and a
    // mask of -1 accepts all layers.
    if ((q.layerMask & (1 << (c->GetGameObject().GetLayer() & 31))) == 0)
        return QueryFilter2D::kSkip;
    const float z = ColliderDepth(c);
    if (z < q.minDepth || z > q.maxDepth)
        return QueryFilter2D::kSkip;
    return QueryFilter2D::kPass;
}

void SortByDepth(std::vector<Collider2D*>& colliders)
{
    std::stable_sort(colliders.begin(), colliders.end(), [](const Collider2D* a, const Collider2D* b) { return ColliderDepth(a) < ColliderDepth(b); });
}

class OverlapPointQuery2D final : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const b2Vec2& p, const QueryBounds2D& q, std::vector<Collider2D*>& out) : m_Point(p), m_Query(q), m_Out(out) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        // Returning true tells Box2D to go on; false would end the query and lose the remaining
        // fixtures.
        if (FilterFixture(fixture, m_Query) != QueryFilter2D::kPass)
            return true;
        Collider2D* c = ColliderOfFixture(fixture);
        if (std::find(m_Out.begin(), m_Out.end(), c) != m_Out.end())
            return true;
        // The broadphase compares only bounding boxes, so the exact test is still needed. Box2D's
        // edge and chain shapes contain no points and so never match here.
        if (fixture->TestPoint(m_Point))
            m_Out.push_back(c);
        return true;
    }

private:
    b2Vec2 m_Point;
    QueryBounds2D m_Query;
    std::vector<Collider2D*>& m_Out;
};

int RunOverlapPoint(const Vector2f& point, const QueryBounds2D& q, std::vector<Collider2D*>& out)
{
    out.clear();
    b2World* world = Physics2DWorld::GetWorld();
    if (!world)
        return 0;
    const b2Vec2 p(point.x, point.y);
    OverlapPointQuery2D query(p, q, out);
    b2AABB box;
    box.lowerBound = p;
    box.upperBound = p;
    world->QueryAABB(&query, box);
    SortByDepth(out);
    return static_cast<int>(out.size());
}

class Raycast2DQuery final : public b2RayCastCallback
{
public:
    Raycast2DQuery(const Vector2f& start, const Vector2f& end, const QueryBounds2D& q) : m_Start(start), m_End(end), m_Query(q) {}

    // Keeps one hit per collider, the one with the smallest fraction. Returning 1 leaves the ray
    // at full length so that colliders farther away are reported too; returning the fraction would
    // clip the ray at this hit.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        const QueryFilter2D f = FilterFixture(fixture, m_Query);
        if (f == QueryFilter2D::kSkip)
            return -1.0f;
        if (f == QueryFilter2D::kIgnored)
            return 1.0f;
        Collider2D* c = ColliderOfFixture(fixture);
        const float dx = point.x - m_Start.x, dy = point.y - m_Start.y;
        const float distance = fraction > 0.0f ? std::sqrt(dx * dx + dy * dy) : 0.0f;
        for (RaycastHit2DNative& h : m_Hits)
            if (h.collider == c)
            {
                if (fraction < h.fraction)
                {
                    h.point = Vector2f(point.x, point.y);
                    h.normal = Vector2f(normal.x, normal.y);
                    h.distance = distance;
                    h.fraction = fraction;
                }
                return 1.0f;
            }
        RaycastHit2DNative h;
        h.point = Vector2f(point.x, point.y);
        h.normal = Vector2f(normal.x, normal.y);
        h.distance = distance;
        h.fraction = fraction;
        h.collider = c;
        m_Hits.push_back(h);
        return 1.0f;
    }

    int Run(bool forceStartCheck)
    {
        m_Hits.clear();
        b2World* world = Physics2DWorld::GetWorld();
        if (!world)
            return 0;
        const float sx = m_End.x - m_Start.x, sy = m_End.y - m_Start.y;
        const float lengthSq = sx * sx + sy * sy;
        // Box2D's ray test reports nothing for a circle or polygon that contains the start point,
        // so such colliders are found with a separate point query.
        if (forceStartCheck || GetPhysics2DSettings().m_QueriesStartInColliders)
        {
            std::vector<Collider2D*> inside;
            RunOverlapPoint(m_Start, m_Query, inside);
            Vector2f n(0, 0);
            if (lengthSq > kQueryMinSegmentSq)
            {
                // A start hit has no surface, so its normal faces back along the segment: from
                // (0,0) to (3,4) it is (-0.6,-0.8). A segment of nearly zero length leaves it at
                // (0,0).
                const float len = std::sqrt(lengthSq);
                n = Vector2f(-sx / len, -sy / len);
            }
            for (Collider2D* c : inside)
            {
                RaycastHit2DNative h;
                h.centroid = m_Start;
                h.point = m_Start;
                h.normal = n;
                h.collider = c;
                m_Hits.push_back(h);
            }
        }
        // Box2D asserts on a zero-length ray, so a degenerate segment yields start overlaps alone.
        // The sort is needed because the tree does not report fixtures in order of distance.
        if (lengthSq > kQueryMinSegmentSq)
        {
            world->RayCast(this, b2Vec2(m_Start.x, m_Start.y), b2Vec2(m_End.x, m_End.y));
            std::stable_sort(m_Hits.begin(), m_Hits.end(), [](const RaycastHit2DNative& a, const RaycastHit2DNative& b) { return a.fraction < b.fraction; });
        }
        return static_cast<int>(m_Hits.size());
    }

    const std::vector<RaycastHit2DNative>& Hits() const { return m_Hits; }

private:
    Vector2f m_Start, m_End;
    QueryBounds2D m_Query;
    std::vector<RaycastHit2DNative> m_Hits;
};

// Returns the number of records written; a zero or negative limit leaves the array untouched. Only
// the copies are scaled.
int CopyHits(const std::vector<RaycastHit2DNative>& from, RaycastHit2DNative* to, int limit, float fractionScale)
{
    const int n = std::min(static_cast<int>(from.size()), std::max(limit, 0));
    for (int i = 0; i < n; ++i)
    {
        to[i] = from[static_cast<size_t>(i)];
        to[i].fraction *= fractionScale;
    }
    return n;
}

Vector2f NormalizedOrZero(const Vector2f& d)
{
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    return len > 0.0f ? Vector2f(d.x / len, d.y / len) : Vector2f(0, 0);
}

// ---- shape cast ----

class CircleCast2DQuery final : public b2QueryCallback
{
public:
    // One fixture and its earliest accepted contact. A child of -1 means that no child shape has
    // been accepted yet; t is the fraction of the cast path.
    struct Candidate
    {
        b2Fixture* fixture;
        int child;
        float t;
        Vector2f centroid;
        float distance;
    };

    CircleCast2DQuery(const Vector2f& origin, const Vector2f& end, float radius, const QueryBounds2D& q, b2Body* ignoredBody)
        : m_Origin(origin), m_End(end), m_Query(q), m_IgnoredBody(ignoredBody)
    {
        m_Circle.m_radius = radius;
        m_Circle.m_p.SetZero();
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        if (FilterFixture(fixture, m_Query) != QueryFilter2D::kPass)
            return true;
        // Leaves out the whole body, so other colliders on it are skipped as well as the ignored
        // one.
        if (m_IgnoredBody && fixture->GetBody() == m_IgnoredBody)
            return true;
        m_Candidates.push_back({fixture, -1, 0.0f, Vector2f(0, 0), 0.0f});
        return true;
    }

    // Works in three passes: gather fixtures near the path, find each one's time of impact, then
    // build hits from the nearest candidates first.
    int Run(bool forceStartCheck)
    {
        m_Results.clear();
        m_Candidates.clear();
        b2World* world = Physics2DWorld::GetWorld();
        if (!world)
            return 0;
        const bool startInside = forceStartCheck || GetPhysics2DSettings().m_QueriesStartInColliders;
        b2Transform xfStart, xfEnd;
        xfStart.Set(b2Vec2(m_Origin.x, m_Origin.y), 0.0f);
        xfEnd.Set(b2Vec2(m_End.x, m_End.y), 0.0f);
        b2AABB a, b;
        m_Circle.ComputeAABB(&a, xfStart, 0);
        m_Circle.ComputeAABB(&b, xfEnd, 0);
        b2AABB box;
        // One box around both end positions covers the whole sweep. Radius 1 from (0,0) to (10,0)
        // gives (-1,-1) to (11,1). On a slanted path its corners lie off the path, and the impact
        // test drops what is only there.
        box.Combine(a, b);
        world->QueryAABB(this, box);

        // The circle travels from c0 to c without turning, so the time Box2D returns is directly
        // the fraction of the cast. The target's sweep starts and ends at its present pose, which
        // makes it stand still.
        b2Sweep sweepCast;
        sweepCast.localCenter.SetZero();
        sweepCast.c0 = xfStart.p;
        sweepCast.c = xfEnd.p;
        sweepCast.a0 = sweepCast.a = 0.0f;
        sweepCast.alpha0 = 0.0f;

        std::vector<Candidate> kept;
        for (Candidate& c : m_Candidates)
        {
            const b2Body* body = c.fixture->GetBody();
            b2Sweep sweepB;
            sweepB.localCenter = body->GetLocalCenter();
            sweepB.c0 = sweepB.c = body->GetWorldCenter();
            sweepB.a0 = sweepB.a = body->GetAngle();
            sweepB.alpha0 = 0.0f;
            const b2Shape* shape = c.fixture->GetShape();
            // Shrinks to the best time found so far, so a later child replaces an earlier one only
            // by touching no later.
            float window = 1.0f;
            for (int i = 0; i < shape->GetChildCount(); ++i)
            {
                b2TOIInput in;
                in.proxyA.Set(&m_Circle, 0);
                in.proxyB.Set(shape, i);
                in.sweepA = sweepCast;
                in.sweepB = sweepB;
                in.tMax = window;
                b2TOIOutput out;
                b2TimeOfImpact(&out, &in);
                bool accept = false;
                if (out.state == b2TOIOutput::e_touching)
                {
                    accept = true;
                    // The impact solver measures distance between shapes without their radii, so a
                    // circle that overlaps at the start only by its radius is reported as touching
                    // at about 0, not as overlapped. The overlap test tells that case from a
                    // circle that starts just clear of the surface, which stays a hit.
                    if (!startInside && out.t <= 1.1920929e-6f && b2TestOverlap(&m_Circle, 0, shape, i, xfStart, body->GetTransform()))
                        accept = false;
                }
                else if (out.state == b2TOIOutput::e_overlapped)
                    accept = startInside;
                if (!accept)
                    continue;
                c.t = out.t;
                c.child = i;
                c.centroid = Vector2f(m_Origin.x + (m_End.x - m_Origin.x) * out.t, m_Origin.y + (m_End.y - m_Origin.y) * out.t);
                const float dx = c.centroid.x - m_Origin.x, dy = c.centroid.y - m_Origin.y;
                c.distance = std::sqrt(dx * dx + dy * dy);
                window = out.t;
            }
            if (c.child >= 0)
                kept.push_back(c);
        }
        // Nearest first, so the first hit stored for a collider is its earliest, and m_Results
        // comes out in order without another sort.
        std::stable_sort(kept.begin(), kept.end(), [](const Candidate& x, const Candidate& y) { return x.t < y.t; });
        for (const Candidate& c : kept)
        {
            Collider2D* collider = ColliderOfFixture(c.fixture);
            RaycastHit2DNative* existing = nullptr;
            for (RaycastHit2DNative& r : m_Results)
                if (r.collider == collider)
                    existing = &r;
            if (existing && !(c.t < existing->fraction))
                continue;
            RaycastHit2DNative hit;
            // When no contact can be built the collider stays unrecorded, so a later fixture of it
            // may still supply the hit.
            if (!Evaluate(c, hit))
                continue;
            if (existing)
                *existing = hit;
            else
                m_Results.push_back(hit);
        }
        return static_cast<int>(m_Results.size());
    }

    const std::vector<RaycastHit2DNative>& Hits() const { return m_Results; }

private:
    // The manifold between the candidate's child (A) and the cast circle at its centroid (B):
    // its normal points from the hit collider towards the cast shape.
    bool Evaluate(const Candidate& c, RaycastHit2DNative& hit) const
    {
        const b2Transform& xfA = c.fixture->GetBody()->GetTransform();
        b2Transform xfB;
        xfB.Set(b2Vec2(c.centroid.x, c.centroid.y), 0.0f);
        const b2Shape* shape = c.fixture->GetShape();
        b2Manifold m;
        m.pointCount = 0;
        float radiusA = shape->m_radius;
        switch (shape->GetType())
        {
            case b2Shape::e_circle:
                b2CollideCircles(&m, static_cast<const b2CircleShape*>(shape), xfA, &m_Circle, xfB);
                break;
            case b2Shape::e_polygon:
                b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(shape), xfA, &m_Circle, xfB);
                break;
            case b2Shape::e_edge:
                b2CollideEdgeAndCircle(&m, static_cast<const b2EdgeShape*>(shape), xfA, &m_Circle, xfB);
                break;
            case b2Shape::e_chain:
            {
                // The collision routine takes a single edge, so the touched child is copied out of
                // the chain into a local edge, whose radius then serves for the world manifold.
                b2EdgeShape edge;
                static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, c.child);
                radiusA = edge.m_radius;
                b2CollideEdgeAndCircle(&m, &edge, xfA, &m_Circle, xfB);
                break;
            }
            default:
                break;
        }
        if (m.pointCount <= 0)
            return false;
        b2WorldManifold wm;
        wm.Initialize(&m, xfA, radiusA, xfB, m_Circle.m_radius);
        hit.collider = ColliderOfFixture(c.fixture);
        hit.normal = Vector2f(wm.normal.x, wm.normal.y);
        hit.fraction = c.t;
        hit.distance = c.distance;
        hit.centroid = c.centroid;
        if (m.pointCount == 1)
            hit.point = Vector2f(wm.points[0].x, wm.points[0].y);
        else if (std::fabs(wm.separations[0] - wm.separations[1]) <= 2.5e-5f)
            hit.point = Vector2f((wm.points[0].x + wm.points[1].x) * 0.5f, (wm.points[0].y + wm.points[1].y) * 0.5f);
        else
        {
            const int k = wm.separations[0] <= wm.separations[1] ? 0 : 1;
            hit.point = Vector2f(wm.points[k].x, wm.points[k].y);
        }
        return true;
    }

    Vector2f m_Origin, m_End;
    QueryBounds2D m_Query;
    b2Body* m_IgnoredBody;
    b2CircleShape m_Circle;
    std::vector<Candidate> m_Candidates;
    std::vector<RaycastHit2DNative> m_Results;
};

// Finds colliders that overlap a circle, or contain a point when the radius is too small for a
// circle. Each collider is listed once, as soon as one of its fixtures matches.
class OverlapCircleQuery2D final : public b2QueryCallback
{
public:
    OverlapCircleQuery2D(const b2Vec2& p, float radius, bool pointMode, const QueryBounds2D& q, std::vector<Collider2D*>& out)
        : m_Point(p), m_PointMode(pointMode), m_Query(q), m_Out(out)
    {
        m_Circle.m_radius = radius;
        m_Circle.m_p.SetZero();
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (FilterFixture(fixture, m_Query) != QueryFilter2D::kPass)
            return true;
        Collider2D* c = ColliderOfFixture(fixture);
        if (std::find(m_Out.begin(), m_Out.end(), c) != m_Out.end())
            return true;
        bool overlaps = false;
        if (m_PointMode)
            overlaps = fixture->TestPoint(m_Point);
        else
        {
            b2Transform xf;
            xf.Set(m_Point, 0.0f);
            const b2Shape* shape = fixture->GetShape();
            for (int i = 0; i < shape->GetChildCount() && !overlaps; ++i)
                overlaps = b2TestOverlap(&m_Circle, 0, shape, i, xf, fixture->GetBody()->GetTransform());
        }
        if (overlaps)
            m_Out.push_back(c);
        return true;
    }

private:
    b2Vec2 m_Point;
    bool m_PointMode;
    QueryBounds2D m_Query;
    b2CircleShape m_Circle;
    std::vector<Collider2D*>& m_Out;
};
} // namespace

namespace Physics2DQueries
{
int LinecastAll(const Vector2f& start, const Vector2f& end, int32_t layerMask, Collider2D* ignore, bool forceStartCheck, RaycastHit2DNative* hits,
                int limit, float minDepth, float maxDepth)
{
    Raycast2DQuery q(start, end, MakeQueryBounds(layerMask, ignore, minDepth, maxDepth));
    q.Run(forceStartCheck);
    return CopyHits(q.Hits(), hits, limit, 1.0f);
}

// Turns the ray into a segment for Raycast2DQuery. A zero direction makes the segment empty,
// leaving only colliders at the origin, and those only if the start check is forced or enabled in
// the settings.
int RaycastAll(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, Collider2D* ignore, bool forceStartCheck,
               RaycastHit2DNative* hits, int limit, float distance, float minDepth, float maxDepth)
{
    const Vector2f d = NormalizedOrZero(direction);
    const bool infinite = distance == INFINITY;
    if (infinite)
        distance = kQueryInfiniteDistance;
    Vector2f end(origin.x + d.x * distance, origin.y + d.y * distance);
    const float ex = end.x - origin.x, ey = end.y - origin.y;
    // A finite distance can still overflow when squared: 1e20 gives 1e40, beyond the float range.
    // Such a ray falls back to the length used for infinite ones.
    if (!std::isfinite(std::sqrt(ex * ex + ey * ey)))
        end = Vector2f(origin.x + d.x * kQueryInfiniteDistance, origin.y + d.y * kQueryInfiniteDistance);
    Raycast2DQuery q(origin, end, MakeQueryBounds(layerMask, ignore, minDepth, maxDepth));
    q.Run(forceStartCheck);
    // An unbounded ray has no length to be a fraction of, so the value is turned back into units:
    // a hit 50 units away has 0.0005 of 100000 and is returned as 50.
    return CopyHits(q.Hits(), hits, limit, infinite ? kQueryInfiniteDistance : 1.0f);
}

// Start overlaps follow m_QueriesStartInColliders here, because the start check is never forced.
int CircleCastAll(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, Collider2D* ignore, bool ignoreBody, RaycastHit2DNative* hits,
                  int limit, float radius, float distance, float minDepth, float maxDepth)
{
    if (radius <= 1e-4f || limit == 0)
        return 0;
    const Vector2f d = NormalizedOrZero(direction);
    const bool infinite = distance == INFINITY;
    if (infinite)
        distance = kQueryInfiniteDistance;
    const Vector2f end(origin.x + d.x * distance, origin.y + d.y * distance);
    b2Body* ignoredBody = nullptr;
    if (ignoreBody && ignore)
    {
        // Any fixture leads to the body, so the first is enough. A collider without fixtures falls
        // back to its attached body, and one with no attached body to the world's ground body.
        if (!ignore->GetFixtures().empty())
            ignoredBody = ignore->GetFixtures().front()->GetBody();
        else if (Body2DComponent* b = ignore->GetAttachedBody(false))
            ignoredBody = b->body;
        else
            ignoredBody = Physics2DWorld::GetGroundBody();
    }
    CircleCast2DQuery q(origin, end, radius, MakeQueryBounds(layerMask, ignore, minDepth, maxDepth), ignoredBody);
    q.Run(false);
    return CopyHits(q.Hits(), hits, limit, infinite ? kQueryInfiniteDistance : 1.0f);
}

// Projects the ray onto the xy plane and uses the segment query to find candidates whose z lies
// between the ray's ends, then checks each where the ray crosses its z plane. The start check is
// forced because a ray along z projects to a single point, where only the overlap test can find
// anything.
int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, Collider2D* ignore,
                          std::vector<RaycastHit2DNative>& out, float distance)
{
    out.clear();
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(len > 0.0f))
        return 0;
    const Vector3f d(direction.x / len, direction.y / len, direction.z / len);
    const bool infinite = distance == INFINITY;
    if (infinite)
        distance = kQueryInfiniteDistance;
    const float z0 = origin.z;
    const float z1 = z0 + distance * d.z;
    if (std::fabs(z1 - z0) <= 1e-6f)
        return 0;
    Raycast2DQuery q(Vector2f(origin.x, origin.y), Vector2f(origin.x + distance * d.x, origin.y + distance * d.y),
                     MakeQueryBounds(layerMask, ignore, z0, z1));
    if (q.Run(true) == 0)
        return 0;
    std::vector<RaycastHit2DNative> hits = q.Hits();
    const bool up = z1 > z0;
    // Order along the ray: rising z when it goes up, falling z when it goes down. The fractions
    // from the flat query do not give this order.
    std::stable_sort(hits.begin(), hits.end(), [up](const RaycastHit2DNative& a, const RaycastHit2DNative& b) {
        return up ? ColliderDepth(a.collider) < ColliderDepth(b.collider) : ColliderDepth(a.collider) > ColliderDepth(b.collider);
    });
    for (RaycastHit2DNative h : hits)
    {
        const float planeZ = ColliderDepth(h.collider);
        const float nz = up ? 1.0f : -1.0f;
        const float denom = d.z * nz;
        if (std::fabs(denom) <= 1e-6f)
            continue;
        // Distance along the unit direction to the collider's plane. From z -10 with d.z 0.8, a
        // plane at z 0 gives 12.5. Planes at or behind the origin give zero or less and are
        // dropped.
        const float t = ((planeZ - origin.z) * nz) / denom;
        if (!(t > 0.0f))
            continue;
        const Vector2f p(origin.x + t * d.x, origin.y + t * d.y);
        // The flat segment may cross a collider's outline at another depth than its own, so the
        // crossing point itself must lie inside.
        if (!h.collider->OverlapPoint(p))
            continue;
        h.point = p;
        h.distance = h.fraction = infinite ? t : t / distance;
        out.push_back(h);
    }
    return static_cast<int>(out.size());
}

// Gathers and orders the hits before cutting to the limit, so the ones kept are the first along
// the ray.
int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, Collider2D* ignore, RaycastHit2DNative* hits, int limit,
                       float distance)
{
    std::vector<RaycastHit2DNative> all;
    GetRayIntersectionAll(origin, direction, layerMask, ignore, all, distance);
    return CopyHits(all, hits, limit, 1.0f);
}

int OverlapPointAll(const Vector2f& point, int32_t layerMask, Collider2D* ignore, std::vector<Collider2D*>& out, float minDepth, float maxDepth)
{
    return RunOverlapPoint(point, MakeQueryBounds(layerMask, ignore, minDepth, maxDepth), out);
}

// The list is sorted by z, so the front is the collider with the lowest z.
Collider2D* OverlapPoint(const Vector2f& point, int32_t layerMask, Collider2D* ignore, float minDepth, float maxDepth)
{
    std::vector<Collider2D*> out;
    return OverlapPointAll(point, layerMask, ignore, out, minDepth, maxDepth) > 0 ? out.front() : nullptr;
}

Collider2D* OverlapCircle(const Vector2f& point, int32_t layerMask, Collider2D* ignore, float radius, float minDepth, float maxDepth)
{
    b2World* world = Physics2DWorld::GetWorld();
    if (!world)
        return nullptr;
    std::vector<Collider2D*> out;
    // Zero and negative radii count as a point too, so the box below is never inverted.
    const bool pointMode = radius < 1e-5f;
    const b2Vec2 p(point.x, point.y);
    OverlapCircleQuery2D query(p, radius, pointMode, MakeQueryBounds(layerMask, ignore, minDepth, maxDepth), out);
    b2AABB box;
    if (pointMode)
        box.lowerBound = box.upperBound = p;
    else
    {
        box.lowerBound = b2Vec2(p.x - radius, p.y - radius);
        box.upperBound = b2Vec2(p.x + radius, p.y + radius);
    }
    world->QueryAABB(&query, box);
    SortByDepth(out);
    return out.empty() ? nullptr : out.front();
}
} // namespace Physics2DQueries
