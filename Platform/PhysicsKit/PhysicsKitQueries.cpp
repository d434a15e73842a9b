// Scene queries on the query world: one pre-filter per candidate shape, a
// post-filter per hit where the query asks for it, the nearest blocking hit or
// every touch handed over in batches of 128. Casts that start inside a shape
// report it at distance 0 (an overlap test at the start pose).
#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace physkit
{
namespace
{
// Bullet's trees cannot take infinite segments: "no limit" is this far.
constexpr float kQueryRayLimit = 1.0e7f;

float KitDotBt(const btVector3& a, const btVector3& b) { return a.dot(b); }

float KitClampDistance(float d) { return std::isfinite(d) ? std::min(d, kQueryRayLimit) : kQueryRayLimit; }

struct KitFilterState
{
    const QueryFilter* filter;
    HitType defaultType;
    mutable const btCollisionObject* lastObject = nullptr;
    mutable HitType lastType = kHitNone;

    HitType Candidate(const btCollisionObject* o) const
    {
        if (o == lastObject)
            return lastType;
        lastObject = o;
        lastType = Evaluate(o);
        return lastType;
    }
    HitType Evaluate(const btCollisionObject* o) const
    {
        const Shape* s = static_cast<const Shape*>(o->getUserPointer());
        if (!s || !s->GetActor())
            return kHitNone;
        if (!(s->GetFlags() & (kShapeSceneQuery)))
            return kHitNone;
        const bool dynamic = s->GetActor()->IsDynamic();
        if (dynamic ? !(filter->flags & kQueryDynamic) : !(filter->flags & kQueryStatic))
            return kHitNone;
        if ((filter->flags & kQueryPrefilter) && filter->callback)
            return filter->callback->PreFilter(filter->data, *s, *s->GetActor());
        return defaultType;
    }
    bool Post(const QueryHit& hit) const
    {
        if ((filter->flags & kQueryPostfilter) && filter->callback)
            return filter->callback->PostFilter(filter->data, hit) != kHitNone;
        return true;
    }
};

// The cooked triangle behind Bullet's part and triangle index, and the hit's
// barycentric coordinates on it.
void KitFillTriangle(QueryHit& hit, const Shape& shape, int triangle, const Vec3& worldPoint)
{
    const TriangleMesh* mesh = shape.GetGeometry().triangleMesh;
    if (shape.GetGeometry().type != kGeometryTriangleMesh || !mesh || triangle < 0 || uint32_t(triangle) >= mesh->GetTriangleCount())
        return;
    hit.faceIndex = int32_t(mesh->GetTriangleRemap()[size_t(triangle)]);
    const Pose world = shape.GetWorldPose();
    const Vec3 sc = shape.GetGeometry().meshScale;
    auto vertex = [&](uint32_t i) {
        const Vec3& v = mesh->GetVertices()[mesh->GetIndices()[size_t(triangle) * 3 + i]];
        return Transform(world, Vec3(v.x * sc.x, v.y * sc.y, v.z * sc.z));
    };
    const btVector3 a = ToBt(vertex(0)), b = ToBt(vertex(1)), c = ToBt(vertex(2)), p = ToBt(worldPoint);
    const btVector3 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = v0.dot(v0), d01 = v0.dot(v1), d11 = v1.dot(v1), d20 = v2.dot(v0), d21 = v2.dot(v1);
    const float den = d00 * d11 - d01 * d01;
    if (den != 0)
    {
        hit.u = (d11 * d20 - d01 * d21) / den;
        hit.v = (d00 * d21 - d01 * d20) / den;
    }
}

class KitTouchBuffer
{
public:
    explicit KitTouchBuffer(TouchReceiver& r) : m_Receiver(r) {}
    bool Add(const QueryHit& h)
    {
        if (m_Stopped)
            return false;
        m_Hits[m_Count++] = h;
        if (m_Count == kTouchBatch)
            return Flush();
        return true;
    }
    bool Flush()
    {
        if (m_Count && !m_Stopped)
            m_Stopped = !m_Receiver.ProcessTouches(m_Hits, m_Count);
        m_Count = 0;
        return !m_Stopped;
    }
    bool Stopped() const { return m_Stopped; }

private:
    TouchReceiver& m_Receiver;
    QueryHit m_Hits[kTouchBatch];
    uint32_t m_Count = 0;
    bool m_Stopped = false;
};

struct KitRayCallback : btCollisionWorld::RayResultCallback
{
    KitFilterState state;
    btVector3 from, dir;
    float length;
    KitTouchBuffer* touches = nullptr;   // null: nearest blocking hit
    bool anyHit = false;
    QueryHit best;
    bool hasBlock = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return state.Candidate(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != kHitNone;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        const btCollisionObject* o = r.m_collisionObject;
        Shape* shape = static_cast<Shape*>(o->getUserPointer());
        QueryHit h;
        h.shape = shape;
        h.actor = shape->GetActor();
        h.distance = r.m_hitFraction * length;
        const btVector3 p = from + dir * h.distance;
        h.position = FromBt(p);
        h.normal = FromBt(normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        if (r.m_localShapeInfo)
            KitFillTriangle(h, *shape, r.m_localShapeInfo->m_triangleIndex, h.position);
        if (!state.Post(h))
            return m_closestHitFraction;
        const HitType type = state.Candidate(o);
        if (touches && type == kHitTouch)
        {
            if (!touches->Add(h))
                return 0;
            return m_closestHitFraction;
        }
        if (!hasBlock || h.distance < best.distance)
        {
            best = h;
            hasBlock = true;
            m_collisionObject = o;
        }
        if (anyHit)
            return 0;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// The first contact of a capsule swept along d against a resting capsule with a parallel
// axis, in closed form: the gap between two parallel segments is their axial overhang and
// their distance across, so contact comes either on the sides (a circle across the axis)
// or where a cap meets a cap (a sphere). Both conditions are quadratics in the sweep's
// fraction. Returns false for no contact within the sweep, or one that starts touching and
// moves apart; else the fraction, the normal (from the resting capsule towards the swept
// one) and the contact point on the resting capsule.
bool KitSweepParallelCapsules(const btVector3& start, const btVector3& d, const btVector3& axis, float halfA, float radiusA,
                              const btVector3& centreB, float halfB, float radiusB, float& fraction, btVector3& normal,
                              btVector3& point)
{
    const float reach = radiusA + radiusB, overhang = halfA + halfB;
    const btVector3 p0 = start - centreB;
    const float a0 = p0.dot(axis), ad = d.dot(axis);
    const btVector3 w0 = p0 - axis * a0, wd = d - axis * ad;
    // Separation vector at fraction t: across the axes, plus the axial overhang past both segments.
    auto separation = [&](float t) {
        const float a = a0 + ad * t;
        const float past = std::fabs(a) > overhang ? a - std::copysign(overhang, a) : 0.0f;
        return (w0 + wd * t) + axis * past;
    };
    const btVector3 s0 = separation(0);
    if (s0.length2() <= reach * reach * (1.0f + 1e-5f))
    {
        // Touching at the start: a hit only when the sweep goes further in.
        if (s0.length2() < 1e-12f || d.length2() < 1e-12f || s0.normalized().dot(d.normalized()) > -1e-4f)
            return false;
        fraction = 0;
    }
    else
    {
        // Earliest root in [0, 1] of |x0 + xd t|^2 = reach^2 that meets its region's condition.
        float best = 2.0f;
        auto earliest = [&](const btVector3& x0, const btVector3& xd, auto valid) {
            const float A = xd.length2(), B = 2.0f * x0.dot(xd), C = x0.length2() - reach * reach;
            if (A <= 1e-12f || C <= 0)
                return;
            const float disc = B * B - 4.0f * A * C;
            if (disc < 0)
                return;
            const float t = (-B - std::sqrt(disc)) / (2.0f * A);
            if (t >= 0 && t <= 1 && t < best && valid(t))
                best = t;
        };
        earliest(w0, wd, [&](float t) { return std::fabs(a0 + ad * t) <= overhang * (1.0f + 1e-6f) + 1e-6f; });
        for (float side : {1.0f, -1.0f})
        {
            const btVector3 c0 = w0 + axis * (a0 - side * overhang);
            earliest(c0, d, [&](float t) { return side * (a0 + ad * t) >= overhang * (1.0f - 1e-6f) - 1e-6f; });
        }
        if (best > 1.0f)
            return false;
        fraction = best;
    }
    const btVector3 sep = separation(fraction);
    const float len = sep.length();
    if (len < 1e-6f)
        return false;
    normal = sep / len;
    // The resting capsule's nearest segment point, out by its radius.
    const float along = std::clamp((start + d * fraction - centreB).dot(axis), -halfB, halfB);
    point = centreB + axis * along + normal * radiusB;
    return true;
}

// The shapes a sweep passes by: a few, kept without the heap (a controller's every move
// sweeps several times, and most of them skip the floor it stands in).
class KitShapeSkips
{
public:
    void insert(const Shape* shape)
    {
        if (count(shape))
            return;
        if (m_Count < kInline)
            m_Inline[m_Count++] = shape;
        else
            m_More.push_back(shape);
    }
    size_t count(const Shape* shape) const
    {
        for (size_t i = 0; i < m_Count; ++i)
            if (m_Inline[i] == shape)
                return 1;
        return std::find(m_More.begin(), m_More.end(), shape) != m_More.end() ? 1 : 0;
    }

private:
    static constexpr size_t kInline = 8;
    const Shape* m_Inline[kInline] = {};
    size_t m_Count = 0;
    std::vector<const Shape*> m_More;
};

struct KitSweepCallback : btCollisionWorld::ConvexResultCallback
{
    KitFilterState state;
    btVector3 from, dir;
    float length;
    KitTouchBuffer* touches = nullptr;
    const KitShapeSkips* skip = nullptr;
    QueryHit best;
    bool hasBlock = false;
    // The swept capsule, for the closed-form sweep against capsules that rest parallel to it.
    btVector3 castAxis{1, 0, 0};
    float castHalfHeight = 0, castRadius = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (skip && skip->count(static_cast<const Shape*>(o->getUserPointer())))
            return false;
        if (state.Candidate(o) == kHitNone)
            return false;
        // A crowd of characters rests against each other's capsules: Bullet's cast would find
        // each such start in contact and compute a penetration depth every time.
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape && shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
        {
            const btCapsuleShape* capsule = static_cast<const btCapsuleShape*>(shape);
            const btVector3& scale = capsule->getLocalScaling();
            const btVector3 axis = o->getWorldTransform().getBasis().getColumn(capsule->getUpAxis());
            if (scale == btVector3(1, 1, 1) && std::fabs(axis.dot(castAxis)) > 0.99999f)
            {
                float fraction = 0;
                btVector3 normal, point;
                if (KitSweepParallelCapsules(from, dir * length, castAxis, castHalfHeight, castRadius, o->getWorldTransform().getOrigin(),
                                             capsule->getHalfHeight(), capsule->getRadius(), fraction, normal, point) &&
                    fraction < m_closestHitFraction)
                {
                    btCollisionWorld::LocalConvexResult r(o, nullptr, normal, point, fraction);
                    const_cast<KitSweepCallback*>(this)->addSingleResult(r, true);
                }
                return false;
            }
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        const btCollisionObject* o = r.m_hitCollisionObject;
        Shape* shape = static_cast<Shape*>(o->getUserPointer());
        QueryHit h;
        h.shape = shape;
        h.actor = shape->GetActor();
        h.distance = r.m_hitFraction * length;
        h.position = FromBt(r.m_hitPointLocal);
        h.normal = FromBt(normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        if (r.m_localShapeInfo)
            KitFillTriangle(h, *shape, r.m_localShapeInfo->m_triangleIndex, h.position);
        h.u = h.v = 0;
        if ((state.filter->flags & kQuerySweepMovingInto) && KitDotBt(ToBt(h.normal), dir) > -1e-4f)
            return m_closestHitFraction;
        if (!state.Post(h))
            return m_closestHitFraction;
        if (touches && state.Candidate(o) == kHitTouch)
        {
            if (!touches->Add(h))
                return 0;
            return m_closestHitFraction;
        }
        if (!hasBlock || h.distance < best.distance)
        {
            best = h;
            hasBlock = true;
        }
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct KitOverlapCallback : btCollisionWorld::ContactResultCallback
{
    KitFilterState state;
    const btCollisionObject* self;
    // contactTest hands an object's points over one after another: the last object
    // seen is enough to report each once.
    const btCollisionObject* last = nullptr;
    std::vector<const btCollisionObject*> seen;
    KitTouchBuffer* touches = nullptr;
    bool any = false;
    bool stopAtFirst = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || (stopAtFirst && any))
            return false;
        return state.Candidate(o) != kHitNone;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int) override
    {
        if (cp.getDistance() > 0)
            return 0;
        const btCollisionObject* o = w0->getCollisionObject() == self ? w1->getCollisionObject() : w0->getCollisionObject();
        if (o == last)
            return 0;
        last = o;
        seen.push_back(o);
        any = true;
        if (touches && state.Candidate(o) == kHitTouch)
        {
            QueryHit h;
            h.shape = static_cast<Shape*>(o->getUserPointer());
            h.actor = h.shape->GetActor();
            touches->Add(h);
        }
        return 0;
    }
};

// The shapes a swept capsule lies deep inside where it starts: some contact deeper than the depth.
struct KitEmbeddedCallback : btCollisionWorld::ContactResultCallback
{
    KitFilterState state;
    const btCollisionObject* self = nullptr;
    btScalar depth = 0;
    KitShapeSkips* embedded = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && state.Candidate(o) != kHitNone;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int) override
    {
        if (cp.getDistance() < -depth)
        {
            const btCollisionObject* o = w0->getCollisionObject() == self ? w1->getCollisionObject() : w0->getCollisionObject();
            const Shape* shape = static_cast<const Shape*>(o->getUserPointer());
            // Two controllers' upright capsules have a well-defined way apart: they keep blocking.
            if (shape && !(shape->GetActor() && shape->GetActor()->GetController()))
                embedded->insert(shape);
        }
        return 0;
    }
};

void KitOverlapRun(btCollisionWorld& world, const Geometry& geometry, const Pose& pose, KitOverlapCallback& cb)
{
    // The common probes live on the stack; others are made for the query.
    btSphereShape sphere(geometry.type == kGeometrySphere ? geometry.radius : 1.0f);
    btCapsuleShapeX capsule(geometry.type == kGeometryCapsule ? geometry.radius : 1.0f, geometry.type == kGeometryCapsule ? 2.0f * geometry.halfHeight : 1.0f);
    btCollisionShape* made = nullptr;
    btCollisionShape* shape = &sphere;
    if (geometry.type == kGeometryCapsule)
        shape = &capsule;
    else if (geometry.type != kGeometrySphere)
        shape = made = CreateBulletShape(geometry);
    btCollisionObject object;
    object.setCollisionShape(shape);
    object.setWorldTransform(ToBt(pose));
    cb.self = &object;
    world.contactTest(&object, cb);
    delete made;
}
} // namespace

bool Scene::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, const QueryFilter& filter, QueryHit* blockOut)
{
    m_Impl->PrepareQueries();
    KitRayCallback cb;
    cb.state.filter = &filter;
    cb.state.defaultType = kHitBlock;
    cb.from = ToBt(origin);
    cb.dir = ToBt(dir);
    cb.length = KitClampDistance(maxDistance);
    cb.anyHit = (filter.flags & kQueryAnyHit) != 0;
    m_Impl->queryWorld.rayTest(cb.from, cb.from + cb.dir * cb.length, cb);
    if (cb.hasBlock && blockOut)
        *blockOut = cb.best;
    return cb.hasBlock;
}

void Scene::RaycastTouches(const Vec3& origin, const Vec3& dir, float maxDistance, const QueryFilter& filter, TouchReceiver& receiver)
{
    m_Impl->PrepareQueries();
    KitTouchBuffer buffer(receiver);
    KitRayCallback cb;
    cb.state.filter = &filter;
    cb.state.defaultType = kHitTouch;
    cb.touches = &buffer;
    cb.from = ToBt(origin);
    cb.dir = ToBt(dir);
    cb.length = KitClampDistance(maxDistance);
    m_Impl->queryWorld.rayTest(cb.from, cb.from + cb.dir * cb.length, cb);
    buffer.Flush();
}

namespace
{
bool KitSweep(Scene::Impl& s, const Pose& pose, float radius, float halfHeight, const Vec3& dir, float distance, const QueryFilter& filter,
              KitTouchBuffer* touches, QueryHit* blockOut)
{
    s.PrepareQueries();
    // What the capsule overlaps where it starts: hits at distance 0.
    KitOverlapCallback start;
    start.state.filter = &filter;
    start.state.defaultType = touches ? kHitTouch : kHitBlock;
    KitShapeSkips skip;
    QueryHit best;
    bool hasBlock = false;
    if (!(filter.flags & kQuerySweepMovingInto))
    {
        btCapsuleShapeX capsule(radius, 2.0f * halfHeight);
        btCollisionObject object;
        object.setCollisionShape(&capsule);
        object.setWorldTransform(ToBt(pose));
        start.self = &object;
        s.queryWorld.contactTest(&object, start);
    }
    else
    {
        // A sweep that starts inside a shape gets a hit at distance 0 whose normal is the
        // shortest way out, which for a capsule sunk into a slab near its edge is the slab's
        // side: the move away from the edge would be refused for good. So a shape the capsule
        // lies deeper in than half its radius stops nothing; one it only touches (a wall it
        // stopped at, within the contact offset) still stops a move into it, and so does
        // another controller.
        btCapsuleShapeX capsule(radius, 2.0f * halfHeight);
        btCollisionObject object;
        object.setCollisionShape(&capsule);
        object.setWorldTransform(ToBt(pose));
        KitEmbeddedCallback embedded;
        embedded.state.filter = &filter;
        embedded.state.defaultType = kHitBlock;
        embedded.self = &object;
        embedded.depth = 0.5f * radius;
        embedded.embedded = &skip;
        s.queryWorld.contactTest(&object, embedded);
    }
    for (const btCollisionObject* o : start.seen)
    {
        Shape* shape = static_cast<Shape*>(o->getUserPointer());
        skip.insert(shape);
        QueryHit h;
        h.shape = shape;
        h.actor = shape->GetActor();
        h.distance = 0;
        h.position = pose.p;
        h.normal = Vec3(-dir.x, -dir.y, -dir.z);
        if (!start.state.Post(h))
            continue;
        if (touches && start.state.Candidate(o) == kHitTouch)
            touches->Add(h);
        else if (!hasBlock)
        {
            best = h;
            hasBlock = true;
        }
    }
    KitSweepCallback cb;
    cb.state.filter = &filter;
    cb.state.defaultType = touches ? kHitTouch : kHitBlock;
    cb.touches = touches;
    cb.skip = &skip;
    cb.from = ToBt(pose.p);
    cb.dir = ToBt(dir);
    cb.length = KitClampDistance(distance);
    cb.castAxis = ToBt(pose).getBasis().getColumn(0);
    cb.castHalfHeight = halfHeight;
    cb.castRadius = radius;
    if (cb.length > 0 && !(hasBlock && !touches))
    {
        btCapsuleShapeX capsule(radius, 2.0f * halfHeight);
        btTransform from = ToBt(pose), to = from;
        to.setOrigin(from.getOrigin() + cb.dir * cb.length);
        s.queryWorld.convexSweepTest(&capsule, from, to, cb, 0.0f);
    }
    if (cb.hasBlock && (!hasBlock || cb.best.distance < best.distance))
    {
        best = cb.best;
        hasBlock = true;
    }
    if (hasBlock && blockOut)
        *blockOut = best;
    return hasBlock;
}
} // namespace

bool Scene::SweepCapsule(const Pose& pose, float radius, float halfHeight, const Vec3& dir, float distance, const QueryFilter& filter, QueryHit* blockOut)
{
    return KitSweep(*m_Impl, pose, radius, halfHeight, dir, distance, filter, nullptr, blockOut);
}

void Scene::SweepCapsuleTouches(const Pose& pose, float radius, float halfHeight, const Vec3& dir, float distance, const QueryFilter& filter,
                                TouchReceiver& receiver)
{
    KitTouchBuffer buffer(receiver);
    KitSweep(*m_Impl, pose, radius, halfHeight, dir, distance, filter, &buffer, nullptr);
    buffer.Flush();
}

bool Scene::OverlapAny(const Geometry& geometry, const Pose& pose, const QueryFilter& filter)
{
    m_Impl->PrepareQueries();
    KitOverlapCallback cb;
    cb.state.filter = &filter;
    cb.state.defaultType = kHitBlock;
    cb.stopAtFirst = true;
    KitOverlapRun(m_Impl->queryWorld, geometry, pose, cb);
    return cb.any;
}

void Scene::OverlapTouches(const Geometry& geometry, const Pose& pose, const QueryFilter& filter, TouchReceiver& receiver)
{
    m_Impl->PrepareQueries();
    KitTouchBuffer buffer(receiver);
    KitOverlapCallback cb;
    cb.state.filter = &filter;
    cb.state.defaultType = kHitTouch;
    cb.touches = &buffer;
    KitOverlapRun(m_Impl->queryWorld, geometry, pose, cb);
    buffer.Flush();
}

namespace
{
// The deepest point of the probe's overlap with the target, on the target.
struct KitDeepestContact : btCollisionWorld::ContactResultCallback
{
    const btCollisionObject* probe = nullptr;
    float depth = 0;
    btVector3 point;
    bool any = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper*, int, int) override
    {
        const float d = cp.getDistance();
        if (d <= 0 && (!any || d < depth))
        {
            depth = d;
            point = w0->getCollisionObject() == probe ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
            any = true;
        }
        return 0;
    }
};
} // namespace

bool SweepSphereAgainstShape(const Shape& shape, const Vec3& origin, float radius, const Vec3& dir, float distance, bool initialOverlap, QueryHit& hit)
{
    Scene* scene = shape.GetActor() ? shape.GetActor()->GetScene() : nullptr;
    if (!scene || !shape.GetImpl() || !shape.GetImpl()->shape || !(distance >= 0))
        return false;
    btCollisionShape* targetShape = shape.GetImpl()->shape;
    btCollisionObject target;
    target.setCollisionShape(targetShape);
    target.setWorldTransform(ToBt(shape.GetWorldPose()));
    const float r = std::max(radius, 0.0f);
    btSphereShape sphere(std::max(r, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(origin)));

    KitDeepestContact start;
    start.probe = &probe;
    scene->GetImpl()->queryWorld.contactPairTest(&probe, &target, start);
    if (start.any)
    {
        if (!initialOverlap)
            return false;
        hit = QueryHit{};
        hit.shape = const_cast<Shape*>(&shape);
        hit.actor = shape.GetActor();
        hit.position = FromBt(start.point);
        hit.distance = start.depth;
        return true;
    }
    const float length = KitClampDistance(distance);
    const btVector3 from = ToBt(origin), to = from + ToBt(dir) * length;
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    float fraction = 1;
    btVector3 point, normal;
    if (r <= 0)
    {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        btCollisionWorld::rayTestSingle(fromT, toT, &target, targetShape, target.getWorldTransform(), cb);
        if (!cb.hasHit())
            return false;
        fraction = cb.m_closestHitFraction;
        point = cb.m_hitPointWorld;
        normal = cb.m_hitNormalWorld;
    }
    else
    {
        btCollisionWorld::ClosestConvexResultCallback cb(from, to);
        btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, &target, targetShape, target.getWorldTransform(), cb, 0);
        if (!cb.hasHit())
            return false;
        fraction = cb.m_closestHitFraction;
        point = cb.m_hitPointWorld;
        normal = cb.m_hitNormalWorld;
    }
    if (normal.length2() > 0)
        normal.normalize();
    hit = QueryHit{};
    hit.shape = const_cast<Shape*>(&shape);
    hit.actor = shape.GetActor();
    hit.position = FromBt(point);
    hit.normal = FromBt(normal);
    hit.distance = fraction * length;
    return true;
}
} // namespace physkit
