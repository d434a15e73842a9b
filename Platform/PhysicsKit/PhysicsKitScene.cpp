// Scenes, actors and shapes over Bullet: each actor is one rigid body of the
// simulation world (its simulation shapes, as one shape or a compound), and each
// query shape is one object of a second collision world that answers the scene
// queries and the trigger overlaps. The step walks Bullet's contact manifolds
// and compares the touching shape pairs with the last step's.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace physkit
{
// Expands the quaternion into its rotation matrix and multiplies it by v. The expansion holds for
// a unit quaternion, and nothing here normalises. A quarter turn about z, q = (0, 0, 0.7071,
// 0.7071), gives zz = 1 and wz = 1, so (1, 0, 0) becomes (0, 1, 0).
Vec3 Rotate(const Quat& q, const Vec3& v)
{
    const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2, xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vec3((1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z, (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
                (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z);
}
// Hamilton product: the result turns by b first and then by a, so swapping the arguments changes
// the rotation.
Quat Multiply(const Quat& a, const Quat& b)
{
    return Quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
Quat Conjugate(const Quat& q) { return Quat(-q.x, -q.y, -q.z, q.w); }
Vec3 Transform(const Pose& a, const Vec3& v)
{
    Vec3 r = Rotate(a.q, v);
    return Vec3(r.x + a.p.x, r.y + a.p.y, r.z + a.p.z);
}
// Composes frames: b is given in the frame of a, and the result carries b's local points out to
// the frame a is given in. The actor pose times the centre of mass pose is thus the body's world
// transform.
Pose Multiply(const Pose& a, const Pose& b) { return Pose(Transform(a, b.p), Multiply(a.q, b.q)); }
// Undoes Transform: the rotation is conjugated, which is its inverse for a unit quaternion, and
// the offset is turned back before it is negated. An unrotated pose at (2, 0, 0) inverts to (-2,
// 0, 0).
Pose Inverse(const Pose& a)
{
    Quat c = Conjugate(a.q);
    Vec3 p = Rotate(c, a.p);
    return Pose(Vec3(-p.x, -p.y, -p.z), c);
}

Geometry Geometry::Box(const Vec3& h)
{
    Geometry g;
    g.type = kGeometryBox;
    g.halfExtents = h;
    return g;
}
Geometry Geometry::Sphere(float r)
{
    Geometry g;
    g.type = kGeometrySphere;
    g.radius = r;
    return g;
}
Geometry Geometry::Capsule(float r, float hh)
{
    Geometry g;
    g.type = kGeometryCapsule;
    g.radius = r;
    g.halfHeight = hh;
    return g;
}
Geometry Geometry::Convex(ConvexMesh* mesh, const Vec3& scale)
{
    Geometry g;
    g.type = kGeometryConvexMesh;
    g.convexMesh = mesh;
    g.meshScale = scale;
    return g;
}
Geometry Geometry::Triangles(TriangleMesh* mesh, const Vec3& scale)
{
    Geometry g;
    g.type = kGeometryTriangleMesh;
    g.triangleMesh = mesh;
    g.meshScale = scale;
    return g;
}

// Returns a new shape that the caller must delete. A missing mesh or an unhandled type gives an
// empty shape instead of null, so callers can use the result without a check.
btCollisionShape* CreateBulletShape(const Geometry& g)
{
    switch (g.type)
    {
        case kGeometryBox:
            return new btBoxShape(ToBt(g.halfExtents));
        case kGeometrySphere:
            return new btSphereShape(g.radius);
        case kGeometryCapsule:
            // Bullet takes the full distance between the cap centres, while Geometry holds half of
            // it. Radius 0.5 with half height 1 gives a height of 2, and a capsule 3 long along
            // the x axis.
            return new btCapsuleShapeX(g.radius, 2.0f * g.halfHeight);
        case kGeometryConvexMesh:
        {
            btConvexHullShape* hull = new btConvexHullShape();
            // Passing false leaves the bounds alone for each added point; the single
            // recalcLocalAabb after the loop brings them up to date.
            if (g.convexMesh)
                for (const Vec3& v : g.convexMesh->GetVertices())
                    hull->addPoint(ToBt(v), false);
            hull->recalcLocalAabb();
            hull->setLocalScaling(ToBt(g.meshScale));
            return hull;
        }
        case kGeometryTriangleMesh:
            // The scaled shape refers to the mesh's own triangle shape without owning it, so the
            // TriangleMesh has to outlive each shape built from it.
            if (g.triangleMesh && g.triangleMesh->GetBulletShape())
                return new btScaledBvhTriangleMeshShape(static_cast<btBvhTriangleMeshShape*>(g.triangleMesh->GetBulletShape()), ToBt(g.meshScale));
            return new btEmptyShape();
        default:
            return new btEmptyShape();
    }
}

namespace
{
bool KitShapePairAllowed(const btCollisionShape* a, const btCollisionShape* b)
{
    // The user pointer is the Shape set in its constructor. A compound made by RebuildBody carries
    // none, so a pair involving the compound itself passes here and its children are judged one by
    // one.
    const Shape* sa = static_cast<const Shape*>(a->getUserPointer());
    const Shape* sb = static_cast<const Shape*>(b->getUserPointer());
    if (!sa || !sb || !sa->GetActor() || !sa->GetActor()->GetScene())
        return true;
    uint32_t flags = 0;
    return sa->GetActor()->GetScene()->GetImpl()->FilterPair(*sa, *sb, flags);
}

// The callback is a Bullet global, installed once during static initialisation and shared by all
// scenes. That is why the handler finds its scene through the shapes it is given.
struct KitCompoundHook
{
    KitCompoundHook() { gCompoundChildShapePairCallback = &KitShapePairAllowed; }
} s_KitCompoundHook;

// Holds for bodies of the simulation world, whose user pointer is the Actor. Objects of the query
// world store a Shape there instead and must not be passed in.
Actor* ActorOf(const btCollisionObject* o) { return static_cast<Actor*>(o->getUserPointer()); }
} // namespace

// ---------------------------------------------------------------- Scene::Impl

Scene::Impl::Impl()
{
    // The filter reaches the scene's shader through owner, and Bullet consults it when a pair is
    // created, so both are set before any body can enter the world.
    filter.owner = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // The query world is only ever asked (rays, sweeps, overlaps), never stepped: finding
    // its overlapping pairs at every move would be work no one reads.
    queryBroadphase.m_deferedcollide = true;
}

Scene::Impl::~Impl() {}

// Decides whether two shapes may interact and writes the pair's flags. Shapes of one actor are
// refused before flags is written, so callers start it at 0. Without a shader each remaining pair
// is solved; with one, the pair passes unless the shader answers kFilterSuppress.
bool Scene::Impl::FilterPair(const Shape& a, const Shape& b, uint32_t& flags) const
{
    if (&a == &b || a.GetActor() == b.GetActor())
        return false;
    flags = kPairSolveContact | kPairDetectDiscrete;
    if (!shader)
        return true;
    const uint32_t attrA = (a.GetFlags() & kShapeTrigger) ? kFilterAttributeTrigger : 0;
    const uint32_t attrB = (b.GetFlags() & kShapeTrigger) ? kFilterAttributeTrigger : 0;
    flags = 0;
    return shader(attrA, a.GetSimulationFilterData(), attrB, b.GetSimulationFilterData(), flags) != kFilterSuppress;
}

bool Scene::Impl::BroadphaseFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const
{
    const btCollisionObject* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const btCollisionObject* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const Actor* a0 = ActorOf(o0);
    const Actor* a1 = ActorOf(o1);
    if (!a0 || !a1 || a0 == a1)
        return false;
    // Kinematic actors count as dynamic here, so a kinematic and a static body still go on to the
    // shape filter; two static ones stop.
    if (!a0->IsDynamic() && !a1->IsDynamic())
        return false;
    // A single shape placed off the centre of mass is wrapped in a compound too, so the shape
    // count alone does not tell which bodies can be decided here. For those let through,
    // KitShapePairAllowed makes the decision.
    const auto& s0 = a0->GetImpl()->bodyShapes;
    const auto& s1 = a1->GetImpl()->bodyShapes;
    // Compound bodies are filtered shape by shape when their children meet.
    if (s0.size() == 1 && s1.size() == 1 && !a0->GetImpl()->body->getCollisionShape()->isCompound() &&
        !a1->GetImpl()->body->getCollisionShape()->isCompound())
    {
        uint32_t flags = 0;
        return owner->FilterPair(*s0[0], *s1[0], flags);
    }
    return true;
}

// The transform is written even when the object is outside the query world, so a caller can place
// it first and add it afterwards with bounds at the right spot. The bounds update is limited to
// objects that are in the world.
void Scene::Impl::SyncQueryObject(Shape& shape)
{
    Shape::Impl& s = *shape.GetImpl();
    s.object.setWorldTransform(ToBt(shape.GetWorldPose()));
    if (s.inQueryWorld)
        queryWorld.updateSingleAabb(&s.object);
}

// Takes the shape out of the live set, the touching pairs and the query world while its pointer is
// still valid. Contact pairs vanish without a lost report, but trigger pairs leave one in
// removedTriggerPairs for the next BuildReports. remove_if keeps the order of touching, which the
// binary search there depends on.
void Scene::Impl::ForgetShape(Shape& shape)
{
    liveShapes.erase(&shape);
    touching.erase(std::remove_if(touching.begin(), touching.end(), [&shape](const auto& t) { return t.first.a == &shape || t.first.b == &shape; }),
                   touching.end());
    for (auto it = triggerTouching.begin(); it != triggerTouching.end();)
    {
        if (it->a == &shape || it->b == &shape)
        {
            // The pair ends with the shape: its report names the removed side.
            TriggerPair p{it->a, nullptr, it->b, nullptr, kPairNotifyTouchLost, uint8_t(it->a == &shape ? 1 : 2)};
            removedTriggerPairs.push_back(p);
            it = triggerTouching.erase(it);
        }
        else
            ++it;
    }
    if (shape.GetImpl()->inQueryWorld)
    {
        QueryRemove(&shape.GetImpl()->object);
        shape.GetImpl()->inQueryWorld = false;
    }
}

namespace
{
// The compound child index lives in the point's part id (written when the point is
// added); its index is the triangle index when the child is a mesh.
Shape* KitShapeOfManifoldSide(const btCollisionObject* body, int childIndex)
{
    const Actor* actor = ActorOf(body);
    if (!actor)
        return nullptr;
    const auto& shapes = actor->GetImpl()->bodyShapes;
    if (shapes.empty())
        return nullptr;
    if (!body->getCollisionShape()->isCompound())
        return shapes[0];
    // RebuildBody adds the compound's children in the order of bodyShapes, so the child index is
    // also the index into this list. An index outside it yields null, and BuildReports skips that
    // point.
    return childIndex >= 0 && size_t(childIndex) < shapes.size() ? shapes[size_t(childIndex)] : nullptr;
}

// Gathers the partners of one trigger during a contactTest. needsCollision weeds out candidates by
// their bounds' owners, then addSingleResult is called for each contact point found; the set folds
// the many points of a pair into one entry.
struct KitTriggerOverlapCallback : btCollisionWorld::ContactResultCallback
{
    Scene::Impl* scene;
    Shape* trigger;
    std::set<ShapePairKey>* found;
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Shape* other = static_cast<const Shape*>(o->getUserPointer());
        if (!other || other == trigger || other->GetActor() == trigger->GetActor())
            return false;
        // A shape kept just for scene queries, neither simulated nor a trigger, does not set off
        // triggers.
        if (!(other->GetFlags() & (kShapeSimulation | kShapeTrigger)))
            return false;
        // Two triggers meet once: the lower address reports.
        if ((other->GetFlags() & kShapeTrigger) && other < trigger)
            return false;
        if (!trigger->GetActor()->IsDynamic() && !other->GetActor()->IsDynamic())
            return false;
        return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int) override
    {
        // A positive distance means a gap between the surfaces, so exact contact at 0 counts as an
        // overlap.
        if (cp.getDistance() > 0)
            return 0;
        // Bullet may hand over the two objects in either order, so the partner is whichever one is
        // not the trigger's own object. The key is then stored with the trigger first, which lets
        // pairs be compared from step to step.
        const btCollisionObject* o = w0->getCollisionObject() == &trigger->GetImpl()->object ? w1->getCollisionObject() : w0->getCollisionObject();
        Shape* other = static_cast<Shape*>(o->getUserPointer());
        uint32_t flags = 0;
        if (other && scene->FilterPair(*trigger, *other, flags))
            found->insert(ShapePairKey{trigger, other});
        return 0;
    }
};
// The kit shape on one side of a new contact point: the compound's child the
// point lies on (the wrapper just below the compound's), else the body's one shape.
// The compound's child index on one side of a new contact point (the wrapper just
// below the compound's), or -1 when the body is not a compound.
int KitChildOfContactSide(const btCollisionObjectWrapper* w)
{
    if (!w->getCollisionObject()->getCollisionShape()->isCompound())
        return -1;
    // Climbs from the innermost wrapper until the parent is the compound. For a triangle of a mesh
    // that is child 2, the walk starts at the triangle, moves up to the mesh child, and returns
    // that wrapper's index, 2.
    while (w->m_parent && !w->m_parent->getCollisionShape()->isCompound())
        w = w->m_parent;
    return w->m_parent ? w->m_index : 0;
}

// The kit shape on one side of a new contact point: the compound's child the
// point lies on, else the body's one shape.
const Shape* KitShapeOfContactSide(const btCollisionObjectWrapper* w, int child)
{
    const Actor* actor = ActorOf(w->getCollisionObject());
    if (!actor)
        return nullptr;
    const auto& shapes = actor->GetImpl()->bodyShapes;
    if (shapes.empty())
        return nullptr;
    if (child < 0)
        return shapes[0];
    // An index out of range falls back to the first shape, so the contact still gets a real
    // material; KitShapeOfManifoldSide returns null in the same case.
    return size_t(child) < shapes.size() ? shapes[size_t(child)] : shapes[0];
}

// Bullet multiplies the two bodies' values; the kit combines the two shapes'
// materials by their modes instead.
bool KitContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int)
{
    // Runs when Bullet adds a point to a body that has CF_CUSTOM_MATERIAL_CALLBACK set, which
    // RebuildBody does for each body. The child indices stored in the part ids are what
    // BuildReports later uses to name the shapes.
    const int child0 = KitChildOfContactSide(w0), child1 = KitChildOfContactSide(w1);
    // Kept for the reports: a mesh child's point carries its triangle in the index.
    if (child0 >= 0)
        cp.m_partId0 = child0;
    if (child1 >= 0)
        cp.m_partId1 = child1;
    const Shape* s0 = KitShapeOfContactSide(w0, child0);
    const Shape* s1 = KitShapeOfContactSide(w1, child1);
    const Material& m0 = s0 ? s0->GetMaterial() : GetDefaultMaterial();
    const Material& m1 = s1 ? s1->GetMaterial() : GetDefaultMaterial();
    // A Bullet point has a single sliding friction value, and the dynamic friction of the two
    // materials feeds it. The values are fixed when the point is added, so a material changed
    // later does not reach existing points by itself.
    cp.m_combinedFriction = CombineMaterialValues(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
    cp.m_combinedRestitution = CombineMaterialValues(m0.restitution, m0.bounceCombine, m1.restitution, m1.bounceCombine);
    return true;
}

// Shared by all scenes. KitContactAdded falls back to it when a contact side has no kit shape.
Material s_KitDefaultMaterial{1.0f, 1.0f, 0.01f, kCombineAverage, kCombineAverage};
} // namespace

float CombineMaterialValues(float a, int32_t modeA, float b, int32_t modeB)
{
    // The higher of the two modes wins, and a value out of range is clamped to the nearest valid
    // mode. With 0.4 on average and 0.8 on maximum the result is 0.8; with both on average it is
    // 0.6.
    switch (std::clamp(std::max(modeA, modeB), int32_t(kCombineAverage), int32_t(kCombineMax)))
    {
        case kCombineMin:
            return std::min(a, b);
        case kCombineMultiply:
            return a * b;
        case kCombineMax:
            return std::max(a, b);
        default:
            return (a + b) * 0.5f;
    }
}

const Material& GetDefaultMaterial() { return s_KitDefaultMaterial; }
void SetDefaultMaterial(const Material& material) { s_KitDefaultMaterial = material; }

// Runs after the step, once poses are synced, and fills the lists that FetchResults hands out.
// Reports not fetched since the previous step are dropped here, whereas touching and
// triggerTouching carry over as the state to compare with.
void Scene::Impl::BuildReports()
{
    contactReports.clear();
    triggerReports.clear();
    // Touching simulation pairs: every point under its pair, sorted by pair, manifold order kept within one.
    pointScratch.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        for (int c = 0; c < n; ++c)
        {
            btManifoldPoint& pt = m->getContactPoint(c);
            // Bullet keeps points alive across a small gap, so a manifold can hold points that do
            // not touch; those with a positive distance are left out.
            if (pt.getDistance() > 0.0f)
                continue;
            Shape* s0 = KitShapeOfManifoldSide(m->getBody0(), pt.m_partId0);
            Shape* s1 = KitShapeOfManifoldSide(m->getBody1(), pt.m_partId1);
            if (!s0 || !s1)
                continue;
            KitContactPoint& k = pointScratch.emplace_back();
            k.key = ShapePairKey{s0, s1};
            // Taken after the point was appended, so the first one gets 1. It breaks ties between
            // equal keys, because std::sort does not keep their order on its own.
            k.order = uint32_t(pointScratch.size());
            k.point.position = FromBt(pt.getPositionWorldOnB());
            k.point.normal = FromBt(pt.m_normalWorldOnB);
            k.point.separation = pt.getDistance();
            k.point.impulse = pt.getAppliedImpulse();
        }
    }
    // Sorting puts the points of a pair side by side for the grouping below, and makes
    // touchingNext come out ordered by key.
    std::sort(pointScratch.begin(), pointScratch.end(),
              [](const KitContactPoint& x, const KitContactPoint& y) { return x.key < y.key || (x.key == y.key && x.order < y.order); });
    // Binary search, valid only on a list sorted by key. Both lists qualify: touchingNext is
    // filled in sorted order, and touching is the previous step's touchingNext.
    const auto holds = [](const std::vector<std::pair<ShapePairKey, uint32_t>>& pairs, const ShapePairKey& key) {
        const auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const auto& t, const ShapePairKey& k) { return t.first < k; });
        return it != pairs.end() && it->first == key;
    };
    touchingNext.clear();
    for (size_t i = 0; i < pointScratch.size();)
    {
        const ShapePairKey key = pointScratch[i].key;
        // Finds the end of the run of equal keys. With keys A, A, B the first group is points 0
        // and 1, and the next one starts at 2.
        size_t end = i + 1;
        while (end < pointScratch.size() && pointScratch[end].key == key)
            ++end;
        const size_t first = i;
        i = end;
        // The filter is asked again just for the flags; its verdict is not needed for a pair that
        // already touches. The flags are stored with the pair so that a later loss can be reported
        // without another call.
        uint32_t flags = 0;
        FilterPair(*key.a, *key.b, flags);
        touchingNext.emplace_back(key, flags);
        // Bullet can list the two bodies the other way round in the next step, so both orders are
        // looked up. Otherwise a lasting contact would show up as one lost and one newly found.
        const bool had = holds(touching, key) || holds(touching, ShapePairKey{key.b, key.a});
        uint32_t events = had ? (flags & kPairNotifyTouchPersists) : (flags & kPairNotifyTouchFound);
        if (!events)
            continue;
        ContactPair p{};
        p.actors[0] = key.a->GetActor();
        p.actors[1] = key.b->GetActor();
        p.shapes[0] = key.a;
        p.shapes[1] = key.b;
        p.events = events;
        if (flags & kPairNotifyContactPoints)
        {
            // At most 16 points are copied, in manifold order: a pair with 20 points reports its
            // first 16.
            p.pointCount = uint32_t(std::min<size_t>(end - first, 16));
            for (uint32_t k = 0; k < p.pointCount; ++k)
                p.points[k] = pointScratch[first + k].point;
        }
        contactReports.push_back(p);
    }
    // Pairs of the last step that are gone in either order have ended. Reading the actors through
    // the shapes relies on ForgetShape having dropped the pairs of removed shapes.
    for (const auto& [key, flags] : touching)
    {
        if (holds(touchingNext, key) || holds(touchingNext, ShapePairKey{key.b, key.a}))
            continue;
        if (!(flags & kPairNotifyTouchLost))
            continue;
        ContactPair p{};
        p.actors[0] = key.a->GetActor();
        p.actors[1] = key.b->GetActor();
        p.shapes[0] = key.a;
        p.shapes[1] = key.b;
        p.events = kPairNotifyTouchLost;
        contactReports.push_back(p);
    }
    // This step's pairs become the reference for the next one, and the old buffer is kept for
    // reuse.
    touching.swap(touchingNext);

    // Trigger overlaps, in the query world.
    std::set<ShapePairKey> triggersNow;
    for (Actor* a : actors)
        for (Shape* s : a->GetShapes())
            if ((s->GetFlags() & kShapeTrigger) && s->GetImpl()->inQueryWorld)
            {
                KitTriggerOverlapCallback cb;
                cb.scene = this;
                cb.trigger = s;
                cb.found = &triggersNow;
                queryWorld.contactTest(&s->GetImpl()->object, cb);
            }
    // Takes over the losses queued by ForgetShape, so they come ahead of this step's changes. They
    // cannot come from the comparison below, since ForgetShape has already erased those pairs from
    // triggerTouching.
    triggerReports.swap(removedTriggerPairs);
    removedTriggerPairs.clear();
    // One lookup per key is enough here, unlike for contacts: the trigger stands first, and
    // between two triggers the one with the lower address does.
    for (const ShapePairKey& k : triggersNow)
        if (!triggerTouching.count(k))
            triggerReports.push_back(TriggerPair{k.a, k.a->GetActor(), k.b, k.b->GetActor(), kPairNotifyTouchFound, 0});
    for (const ShapePairKey& k : triggerTouching)
        if (!triggersNow.count(k))
            triggerReports.push_back(TriggerPair{k.a, k.a->GetActor(), k.b, k.b->GetActor(), kPairNotifyTouchLost, 0});
    triggerTouching.swap(triggersNow);
}

// ---------------------------------------------------------------- Scene

Scene* Scene::Create(const SceneDesc& desc)
{
    Scene* s = new Scene();
    s->m_Impl = new Impl();
    // Another Bullet global: setting it again for each scene changes nothing, as the handler works
    // from the bodies it receives.
    gContactAddedCallback = &KitContactAdded;
    s->m_Impl->shader = desc.filterShader;
    s->m_BounceThreshold = desc.bounceThresholdVelocity;
    s->SetGravity(desc.gravity);
    return s;
}

Scene::~Scene()
{
    // The loop ends only as Release takes each joint out of the set. Joints go first because their
    // constraints refer to the actors' bodies.
    while (!m_Impl->joints.empty())
        (*m_Impl->joints.begin())->Release();
    // The actors in the scene go with it.
    std::vector<Actor*> actors = m_Impl->actors;
    // Walks a copy, since Release calls RemoveActor, which erases from the scene's own list. The
    // Impl is deleted last because releasing an actor still uses its world and live shape set.
    for (Actor* a : actors)
        a->Release();
    delete m_Impl;
}

void Scene::Release() { delete this; }

void Scene::SetGravity(const Vec3& g)
{
    m_Gravity = g;
    m_Impl->world.setGravity(ToBt(g));
    // Bullet's world call passes the new value to active bodies, even those with gravity switched
    // off, and skips sleeping ones. This loop sets the right value on each dynamic body without
    // waking it.
    for (Actor* a : m_Impl->actors)
        if (a->IsDynamic() && a->GetImpl()->body)
            a->GetImpl()->body->setGravity(a->IsGravityEnabled() ? ToBt(g) : btVector3(0, 0, 0));
}

// The new actor is owned by this scene but not yet in it: it has no body and takes no part in the
// step until AddActor.
Actor* Scene::CreateStatic(const Pose& pose) { return new Actor(*this, false, pose); }
Actor* Scene::CreateDynamic(const Pose& pose) { return new Actor(*this, true, pose); }

void Scene::AddActor(Actor& actor)
{
    // An actor that is already in a scene, or that another scene created, is ignored.
    if (actor.m_Scene || actor.m_Owner != this)
        return;
    // Must be set before RebuildBody, which puts the body into the world only when the actor has a
    // scene.
    actor.m_Scene = this;
    m_Impl->actors.push_back(&actor);
    actor.RebuildBody();
    for (Shape* s : actor.GetShapes())
        if (s->GetFlags() & (kShapeSceneQuery | kShapeTrigger))
        {
            m_Impl->SyncQueryObject(*s);
            m_Impl->QueryAdd(&s->GetImpl()->object);
            s->GetImpl()->inQueryWorld = true;
        }
}

// Takes the actor out of both worlds but keeps its body, shapes and pose, so it can be added
// again.
void Scene::RemoveActor(Actor& actor)
{
    if (actor.m_Scene != this)
        return;
    for (Shape* s : actor.GetShapes())
        m_Impl->ForgetShape(*s);
    // ForgetShape drops the shapes from the live set, yet they still exist, so they are put back.
    // The set tracks shapes that exist, not shapes that are in the scene.
    for (Shape* s : actor.GetShapes())
        m_Impl->liveShapes.insert(s);
    Actor::Impl& a = *actor.GetImpl();
    if (a.inWorld)
    {
        m_Impl->world.removeRigidBody(a.body);
        a.inWorld = false;
    }
    actor.m_Scene = nullptr;
    m_Impl->actors.erase(std::remove(m_Impl->actors.begin(), m_Impl->actors.end(), &actor), m_Impl->actors.end());
}

uint32_t Scene::GetDynamicBodyCount() const
{
    uint32_t n = 0;
    // Each true comparison adds 1. Kinematic actors are left out here but included in
    // GetActorCount(true): three dynamic actors of which one is kinematic give 2 here and 3 there.
    for (const Actor* a : m_Impl->actors)
        n += a->IsDynamic() && !a->IsKinematic();
    return n;
}

uint32_t Scene::GetActorCount(bool dynamic) const
{
    uint32_t n = 0;
    for (const Actor* a : m_Impl->actors)
        n += a->IsDynamic() == dynamic;
    return n;
}

// Advances the scene by one step: kinematic targets and joints are prepared, Bullet steps, poses
// are read back, then joint breaks and contacts are gathered for FetchResults. A dt of zero or
// less skips all of that, though the cloths are still called.
void Scene::Simulate(float dt)
{
    Impl& s = *m_Impl;
    if (dt > 0)
    {
        for (Actor* a : s.actors)
            if (a->IsDynamic() && a->IsKinematic() && a->m_HasTarget && a->GetImpl()->motion)
            {
                // Bullet reads a kinematic body's transform from its motion state and derives its
                // velocity from the move, which is how it pushes other bodies. The motion state
                // holds the centre of mass frame, hence the product.
                a->GetImpl()->motion->setWorldTransform(ToBt(Multiply(a->m_Target, a->m_CenterOfMass)));
                a->GetImpl()->body->activate(true);
            }
        for (D6Joint* j : s.joints)
            j->PrepareStep(dt);
        s.world.getSolverInfo().m_numIterations = int(std::max<uint32_t>(1, m_SolverIterations));
        // Contacts approaching slower than this do not bounce.
        s.world.getSolverInfo().m_restitutionVelocityThreshold = m_BounceThreshold;
        // With a substep limit of 0 Bullet takes one step of exactly dt, without accumulating or
        // interpolating time.
        s.world.stepSimulation(dt, 0, dt);
        for (Actor* a : s.actors)
        {
            if (!a->IsDynamic() || !a->GetImpl()->body)
                continue;
            // A target lasts for one step and is taken over exactly. Other moving bodies report
            // the centre of mass, so its pose is divided out: with the centre at (0, 1, 0), an
            // unrotated body at (5, 3, 0) gives an actor at (5, 2, 0).
            if (a->IsKinematic() && a->m_HasTarget)
            {
                a->m_Pose = a->m_Target;
                a->m_HasTarget = false;
            }
            else if (!a->IsKinematic())
                a->m_Pose = Multiply(FromBt(a->GetImpl()->body->getWorldTransform()), Inverse(a->m_CenterOfMass));
            // The query objects must follow before BuildReports, whose trigger tests run on their
            // positions.
            for (Shape* sh : a->GetShapes())
                s.SyncQueryObject(*sh);
        }
        for (D6Joint* j : s.joints)
            j->Project();
        s.brokenJoints.clear();
        for (D6Joint* j : s.joints)
            if (btGeneric6DofSpring2Constraint* c = j->GetImpl()->constraint)
            {
                // Bullet disables a constraint whose breaking limit was exceeded. Comparing with
                // the state kept from the last step reports each break once, when it happens.
                if (j->GetImpl()->wasEnabled && !c->isEnabled())
                {
                    j->m_Flags |= kConstraintBroken;
                    s.brokenJoints.push_back(j);
                }
                j->GetImpl()->wasEnabled = c->isEnabled();
            }
        s.BuildReports();
    }
    for (Cloth* c : m_Cloths)
        c->Simulate(dt, m_Gravity);
}

void Scene::FetchResults()
{
    Impl& s = *m_Impl;
    // The listener gets pointers into the scene's own vectors, which are cleared right after, so
    // it must copy what it wants to keep. Without a listener the reports are discarded.
    if (m_Events)
    {
        if (!s.triggerReports.empty())
            m_Events->OnTrigger(s.triggerReports.data(), uint32_t(s.triggerReports.size()));
        if (!s.contactReports.empty())
            m_Events->OnContact(s.contactReports.data(), uint32_t(s.contactReports.size()));
        if (!s.brokenJoints.empty())
            m_Events->OnConstraintBreak(s.brokenJoints.data(), uint32_t(s.brokenJoints.size()));
    }
    s.triggerReports.clear();
    s.contactReports.clear();
    s.brokenJoints.clear();
}

void Scene::AddCloth(Cloth& cloth)
{
    // Adding a cloth twice has no effect; a duplicate entry would simulate it twice in each step.
    if (std::find(m_Cloths.begin(), m_Cloths.end(), &cloth) == m_Cloths.end())
        m_Cloths.push_back(&cloth);
}
void Scene::RemoveCloth(Cloth& cloth) { m_Cloths.erase(std::remove(m_Cloths.begin(), m_Cloths.end(), &cloth), m_Cloths.end()); }

btCollisionWorld& GetQueryWorld(Scene& scene) { return scene.GetImpl()->queryWorld; }
btDiscreteDynamicsWorld& GetDynamicsWorld(Scene& scene) { return scene.GetImpl()->world; }

// ---------------------------------------------------------------- Shape

Shape::Shape(Actor& actor, const Geometry& geometry, const Material& material, uint32_t flags)
    : m_Actor(&actor), m_Geometry(geometry), m_Flags(flags), m_Material(material)
{
    m_Impl = new Impl();
    // One Bullet shape serves both worlds: the query object uses it here, and RebuildBody puts the
    // same pointer into the actor's body. Both the shape and the object point back to this Shape,
    // for the compound filter and for query results.
    m_Impl->shape = CreateBulletShape(geometry);
    m_Impl->shape->setUserPointer(this);
    m_Impl->object.setCollisionShape(m_Impl->shape);
    m_Impl->object.setUserPointer(this);
}

Shape::~Shape()
{
    // The actor's body must have let go of this shape by now; ~Actor and DetachShape both see to
    // that before they delete a Shape.
    delete m_Impl->shape;
    delete m_Impl;
}

Pose Shape::GetWorldPose() const { return Multiply(m_Actor->GetGlobalPose(), m_LocalPose); }

Bounds Shape::GetWorldBounds(float inflation) const
{
    btVector3 mn, mx;
    m_Impl->shape->getAabb(ToBt(GetWorldPose()), mn, mx);
    Bounds b{FromBt(mn), FromBt(mx)};
    // Scales the box about its centre. On an axis running from 0 to 2, an inflation of 1.5 gives
    // centre 1 and half size 1.5, so -0.5 to 2.5.
    if (inflation != 1.0f)
    {
        const Vec3 c((b.minimum.x + b.maximum.x) * 0.5f, (b.minimum.y + b.maximum.y) * 0.5f, (b.minimum.z + b.maximum.z) * 0.5f);
        const Vec3 e((b.maximum.x - b.minimum.x) * 0.5f * inflation, (b.maximum.y - b.minimum.y) * 0.5f * inflation, (b.maximum.z - b.minimum.z) * 0.5f * inflation);
        b.minimum = Vec3(c.x - e.x, c.y - e.y, c.z - e.z);
        b.maximum = Vec3(c.x + e.x, c.y + e.y, c.z + e.z);
    }
    return b;
}

void Shape::SetGeometry(const Geometry& geometry)
{
    Scene* scene = m_Actor->GetScene();
    const bool inQuery = m_Impl->inQueryWorld;
    if (inQuery)
        scene->GetImpl()->QueryRemove(&m_Impl->object);
    m_Geometry = geometry;
    btCollisionShape* old = m_Impl->shape;
    m_Impl->shape = CreateBulletShape(geometry);
    m_Impl->shape->setUserPointer(this);
    m_Impl->object.setCollisionShape(m_Impl->shape);
    // The body or its compound points to the old Bullet shape until this rebuild, so the old shape
    // is deleted only afterwards.
    m_Actor->RebuildBody();
    delete old;
    if (inQuery)
    {
        scene->GetImpl()->SyncQueryObject(*this);
        scene->GetImpl()->QueryAdd(&m_Impl->object);
    }
}

void Shape::SetFlags(uint32_t flags)
{
    const uint32_t old = m_Flags;
    m_Flags = flags;
    Scene* scene = m_Actor->GetScene();
    if (scene)
    {
        // Triggers belong in the query world as well, because their overlaps are tested there.
        const bool wantQuery = (flags & (kShapeSceneQuery | kShapeTrigger)) != 0;
        if (wantQuery && !m_Impl->inQueryWorld)
        {
            scene->GetImpl()->SyncQueryObject(*this);
            scene->GetImpl()->QueryAdd(&m_Impl->object);
            m_Impl->inQueryWorld = true;
        }
        else if (!wantQuery && m_Impl->inQueryWorld)
        {
            scene->GetImpl()->QueryRemove(&m_Impl->object);
            m_Impl->inQueryWorld = false;
        }
    }
    // The body is rebuilt only if a flag that decides its shape list has flipped; switching scene
    // queries on or off alone leaves it, and its contacts, untouched.
    if ((old ^ flags) & (kShapeSimulation | kShapeTrigger))
        m_Actor->RebuildBody();
}

void Shape::SetLocalPose(const Pose& pose)
{
    m_LocalPose = pose;
    // The local pose is baked into the compound's child transform, and it also decides whether a
    // compound is needed at all, so the body is built anew.
    m_Actor->RebuildBody();
    if (Scene* scene = m_Actor->GetScene())
        scene->GetImpl()->SyncQueryObject(*this);
}

void Shape::SetMaterial(const Material& material)
{
    m_Material = material;
    // Contact points keep the friction and bounce computed when they were added. Replacing the
    // body discards its points, so new ones are made with the new material.
    m_Actor->RebuildBody();
}

// ---------------------------------------------------------------- Actor

Actor::Actor(Scene& owner, bool dynamic, const Pose& pose) : m_Owner(&owner), m_Dynamic(dynamic), m_Pose(pose)
{
    m_Impl = new Impl();
}

Actor::~Actor()
{
    // The body and its compound first: a plain body shape is a shape's own, gone with it.
    if (m_Impl->body)
        delete m_Impl->body;
    // The compound refers to the shapes' Bullet shapes without owning them, so it goes while they
    // still exist.
    if (m_Impl->bodyShape && m_Impl->bodyShape->isCompound())
        delete m_Impl->bodyShape;
    for (Shape* s : m_Shapes)
        delete s;
    // Deleted after the body, which holds a pointer to it.
    delete m_Impl->motion;
    delete m_Impl;
}

void Actor::Release()
{
    if (m_Scene)
    {
        // Joints on this actor go with it.
        std::vector<D6Joint*> joints;
        // The joints are collected first, so the changes made by SetActors cannot disturb the walk
        // over the scene's set.
        for (D6Joint* j : m_Scene->GetImpl()->joints)
            if (j->GetActor(0) == this || j->GetActor(1) == this)
                joints.push_back(j);
        // The side held by this actor becomes null and the other side keeps its actor, so no joint
        // of the scene still points here after the delete.
        for (D6Joint* j : joints)
            j->SetActors(j->GetActor(0) == this ? nullptr : j->GetActor(0), j->GetActor(1) == this ? nullptr : j->GetActor(1));
        m_Scene->RemoveActor(*this);
    }
    // RemoveActor put the shapes back into the live set, so they are taken out here before ~Actor
    // deletes them. The set belongs to the owner, which also covers an actor that is in no scene.
    for (Shape* s : m_Shapes)
        m_Owner->GetImpl()->liveShapes.erase(s);
    delete this;
}

Shape* Actor::CreateShape(const Geometry& geometry, const Material& material, uint32_t flags)
{
    Shape* s = new Shape(*this, geometry, material, flags);
    m_Shapes.push_back(s);
    m_Owner->GetImpl()->liveShapes.insert(s);
    // Outside a scene this is skipped, and AddActor registers the shape later.
    if (m_Scene && (flags & (kShapeSceneQuery | kShapeTrigger)))
    {
        m_Scene->GetImpl()->SyncQueryObject(*s);
        m_Scene->GetImpl()->QueryAdd(&s->GetImpl()->object);
        s->GetImpl()->inQueryWorld = true;
    }
    RebuildBody();
    return s;
}

void Actor::DetachShape(Shape* shape)
{
    auto it = std::find(m_Shapes.begin(), m_Shapes.end(), shape);
    if (it == m_Shapes.end())
        return;
    // The order matters: the scene forgets the shape while it is valid, the list drops it so that
    // RebuildBody leaves it out, and it is deleted last, once no body uses its Bullet shape. A
    // shape of another actor is ignored above.
    if (m_Scene)
        m_Scene->GetImpl()->ForgetShape(*shape);
    m_Owner->GetImpl()->liveShapes.erase(shape);
    m_Shapes.erase(it);
    RebuildBody();
    delete shape;
}

// One rigid body of the simulation shapes: the shape itself when it is alone
// at the centre of mass, else a compound placed relative to the centre of mass.
void Actor::RebuildBody()
{
    Impl& a = *m_Impl;
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    bool wasActive = true;
    // Constraints hold the old body: they go first and come back on the new one.
    std::vector<D6Joint*> joints;
    for (D6Joint* j : m_Owner->GetImpl()->joints)
        if (j->GetActor(0) == this || j->GetActor(1) == this)
        {
            j->DropConstraint();
            joints.push_back(j);
        }
    if (a.body)
    {
        // Replacing the body must not stop a moving actor or wake a sleeping one, so velocities
        // and activity are saved here and restored at the end.
        linear = a.body->getLinearVelocity();
        angular = a.body->getAngularVelocity();
        wasActive = a.body->isActive();
        if (a.inWorld)
            m_Scene->GetImpl()->world.removeRigidBody(a.body);
        a.inWorld = false;
        delete a.body;
        a.body = nullptr;
    }
    // A compound was made for this actor and is deleted here; a plain shape belongs to its Shape
    // and is merely let go. This comes after the body, which still pointed to it.
    if (a.bodyShape && a.bodyShape->isCompound())
        delete a.bodyShape;
    a.bodyShape = nullptr;
    a.bodyShapes.clear();
    for (Shape* s : m_Shapes)
        if ((s->GetFlags() & kShapeSimulation) && !(s->GetFlags() & kShapeTrigger))
            a.bodyShapes.push_back(s);
    const Pose comInverse = Inverse(m_CenterOfMass);
    const bool identity = a.bodyShapes.size() == 1;
    bool plain = false;
    if (identity)
    {
        // The lone shape can serve directly when it sits exactly on the centre of mass. A shape at
        // (0, 1, 0) with the centre there too gives a zero offset; with the shape at the origin
        // instead, the offset is (0, -1, 0) and a compound is needed.
        const Pose rel = Multiply(comInverse, a.bodyShapes[0]->GetLocalPose());
        plain = std::fabs(rel.p.x) + std::fabs(rel.p.y) + std::fabs(rel.p.z) == 0.0f && rel.q.w == 1.0f;
    }
    if (plain)
        a.bodyShape = a.bodyShapes[0]->GetImpl()->shape;
    else
    {
        // This branch also takes the actor with no simulation shapes, whose body gets an empty
        // compound.
        btCompoundShape* compound = new btCompoundShape(false, int(a.bodyShapes.size()));
        for (Shape* s : a.bodyShapes)
            compound->addChildShape(ToBt(Multiply(comInverse, s->GetLocalPose())), s->GetImpl()->shape);
        a.bodyShape = compound;
    }
    const bool kinematic = m_Dynamic && m_Kinematic;
    // Bullet treats mass 0 as immovable, which suits static and kinematic bodies; m_Mass itself
    // stays stored for when the actor becomes dynamic again.
    const float mass = m_Dynamic && !kinematic ? m_Mass : 0.0f;
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, a.bodyShape, mass > 0 ? ToBt(m_Inertia) : btVector3(0, 0, 0));
    info.m_startWorldTransform = ToBt(Multiply(m_Pose, m_CenterOfMass));
    if (!a.bodyShapes.empty())
    {
        // Body-wide values from the first shape; KitContactAdded replaces them at each contact
        // point with those of the shapes that touch.
        info.m_friction = a.bodyShapes[0]->GetMaterial().dynamicFriction;
        info.m_restitution = a.bodyShapes[0]->GetMaterial().restitution;
    }
    info.m_linearDamping = m_Dynamic ? m_LinearDamping : 0;
    info.m_angularDamping = m_Dynamic ? m_AngularDamping : 0;
    if (kinematic)
    {
        // Created once and reused by later rebuilds. It is set to the current pose because the
        // btRigidBody constructor takes its starting transform from the motion state when there is
        // one.
        if (!a.motion)
            a.motion = new btDefaultMotionState();
        a.motion->setWorldTransform(info.m_startWorldTransform);
        info.m_motionState = a.motion;
    }
    a.body = new btRigidBody(info);
    a.body->setUserPointer(this);
    a.body->setCollisionFlags(a.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (kinematic)
    {
        a.body->setCollisionFlags(a.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body that fell asleep would stop following its targets, so deactivation is
        // turned off.
        a.body->setActivationState(DISABLE_DEACTIVATION);
    }
    else if (!m_Dynamic)
        a.body->setCollisionFlags(a.body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    if (m_CCD && m_Dynamic)
    {
        // A body moving more than 0.01 units in a step is swept along its path as a sphere of
        // radius 0.05, which keeps fast bodies from passing through thin ones.
        a.body->setCcdMotionThreshold(0.01f);
        a.body->setCcdSweptSphereRadius(0.05f);
    }
    // A static actor without simulation shapes stays out of the world, while a dynamic one goes in
    // even with an empty compound.
    if (m_Scene && (m_Dynamic || !a.bodyShapes.empty()))
    {
        m_Scene->GetImpl()->world.addRigidBody(a.body);
        a.inWorld = true;
        if (m_Dynamic)
        {
            // Has to follow addRigidBody, which gives the body the world's gravity and would
            // overwrite a zero set earlier.
            a.body->setGravity(m_Gravity ? ToBt(m_Scene->GetGravity()) : btVector3(0, 0, 0));
            if (!kinematic)
            {
                a.body->setLinearVelocity(linear);
                a.body->setAngularVelocity(angular);
                if (!wasActive)
                    a.body->setActivationState(ISLAND_SLEEPING);
            }
        }
    }
    // The constraints come back last, when the new body is complete and in the world.
    for (D6Joint* j : joints)
        j->Rebuild();
}

Pose Actor::GetGlobalPose() const { return m_Pose; }

void Actor::SetGlobalPose(const Pose& pose, bool wake)
{
    m_Pose = pose;
    Impl& a = *m_Impl;
    if (a.body)
    {
        const btTransform t = ToBt(Multiply(pose, m_CenterOfMass));
        a.body->setWorldTransform(t);
        // The interpolation transform moves along with the body, so the jump is not left with a
        // stale previous pose. The velocities are kept.
        a.body->setInterpolationWorldTransform(t);
        // Without this a kinematic body would be pulled back to its old place by the next step,
        // which reads the motion state.
        if (a.motion)
            a.motion->setWorldTransform(t);
        if (a.inWorld)
            m_Scene->GetImpl()->world.updateSingleAabb(a.body);
        if (wake && m_Dynamic && !m_Kinematic)
            a.body->activate(true);
    }
    if (m_Scene)
        for (Shape* s : m_Shapes)
            m_Scene->GetImpl()->SyncQueryObject(*s);
}

void Actor::SetKinematic(bool kinematic)
{
    if (!m_Dynamic || kinematic == m_Kinematic)
        return;
    m_Kinematic = kinematic;
    // A target set before the switch must not move the actor later on.
    m_HasTarget = false;
    RebuildBody();
}

void Actor::SetKinematicTarget(const Pose& target)
{
    if (!m_Kinematic)
        return;
    // Just recorded: the move happens in the next Simulate with a positive dt, and a second call
    // before that replaces the first.
    m_Target = target;
    m_HasTarget = true;
}

bool Actor::GetKinematicTarget(Pose& target) const
{
    if (!m_HasTarget)
        return false;
    target = m_Target;
    return true;
}

void Actor::SetGravityEnabled(bool on)
{
    m_Gravity = on;
    if (m_Impl->body && m_Scene && m_Dynamic)
        m_Impl->body->setGravity(on ? ToBt(m_Scene->GetGravity()) : btVector3(0, 0, 0));
}

Vec3 Actor::GetLinearVelocity() const { return m_Impl->body && m_Dynamic ? FromBt(m_Impl->body->getLinearVelocity()) : Vec3(); }
Vec3 Actor::GetAngularVelocity() const { return m_Impl->body && m_Dynamic ? FromBt(m_Impl->body->getAngularVelocity()) : Vec3(); }

void Actor::SetLinearVelocity(const Vec3& v, bool wake)
{
    if (!m_Impl->body || !m_Dynamic)
        return;
    m_Impl->body->setLinearVelocity(ToBt(v));
    if (wake)
        m_Impl->body->activate(true);
}

void Actor::SetAngularVelocity(const Vec3& v, bool wake)
{
    if (!m_Impl->body || !m_Dynamic)
        return;
    m_Impl->body->setAngularVelocity(ToBt(v));
    if (wake)
        m_Impl->body->activate(true);
}

void Actor::AddForce(const Vec3& force, ForceMode mode, bool wake)
{
    if (!m_Impl->body || !m_Dynamic || m_Kinematic)
        return;
    // An impulse changes the velocity at once; any other mode is applied as a force, which Bullet
    // gathers until the next step. On mass 2, an impulse of 10 adds a speed of 5, while a force of
    // 10 over a step of 0.02 adds 0.1.
    if (mode == kImpulse)
        m_Impl->body->applyCentralImpulse(ToBt(force));
    else
        m_Impl->body->applyCentralForce(ToBt(force));
    if (wake)
        m_Impl->body->activate(true);
}

void Actor::SetMass(float mass)
{
    m_Mass = mass;
    if (m_Impl->body && m_Dynamic && !m_Kinematic)
    {
        // A moment of 0 gets an inverse of 0, so the body does not turn about that axis: (2, 4, 0)
        // becomes (0.5, 0.25, 0). The inertia is not scaled with the mass. Kinematic bodies keep
        // both values stored for the next rebuild.
        btVector3 inv(m_Inertia.x > 0 ? 1.0f / m_Inertia.x : 0, m_Inertia.y > 0 ? 1.0f / m_Inertia.y : 0, m_Inertia.z > 0 ? 1.0f / m_Inertia.z : 0);
        m_Impl->body->setMassProps(mass, ToBt(m_Inertia));
        m_Impl->body->setInvInertiaDiagLocal(inv);
        m_Impl->body->updateInertiaTensor();
    }
}

void Actor::SetMassSpaceInertia(const Vec3& inertia)
{
    m_Inertia = inertia;
    SetMass(m_Mass);
}

void Actor::SetCenterOfMassPose(const Pose& pose)
{
    m_CenterOfMass = pose;
    // The body's origin is the centre of mass and the shapes are placed relative to it, so moving
    // it means a new body.
    RebuildBody();
}

// Spreads the mass evenly over the volume of the chosen shapes, sums their inertia about the
// common centre of mass, and turns the body frame to the principal axes. Triggers and shapes
// without volume add nothing.
void Actor::SetMassAndUpdateInertia(float mass, const Vec3* centerOfMass, bool includeNonSimulationShapes)
{
    float volume = 0;
    Vec3 com;
    std::vector<std::pair<MassProperties, Pose>> parts;
    for (Shape* s : m_Shapes)
    {
        if (s->GetFlags() & kShapeTrigger)
            continue;
        if (!includeNonSimulationShapes && !(s->GetFlags() & kShapeSimulation))
            continue;
        MassProperties m = ComputeMassProperties(s->GetGeometry());
        if (m.volume <= 0)
            continue;
        // Adds up centres weighted by volume. Volumes 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3; a
        // mass of 8 then means density 2 and part masses 2 and 6.
        const Vec3 c = Transform(s->GetLocalPose(), m.centerOfMass);
        com = Vec3(com.x + c.x * m.volume, com.y + c.y * m.volume, com.z + c.z * m.volume);
        volume += m.volume;
        parts.push_back({m, s->GetLocalPose()});
    }
    // With no volume to spread the mass over, the inertia falls back to 1 on each axis and the
    // centre of mass stays as it was.
    if (volume <= 0)
    {
        m_Mass = mass;
        SetMassSpaceInertia(Vec3(1, 1, 1));
        return;
    }
    com = centerOfMass ? *centerOfMass : Vec3(com.x / volume, com.y / volume, com.z / volume);
    const float density = mass / volume;
    // Sum of the parts' tensors, rotated into the actor frame and moved to the centre of mass.
    double t[9] = {};
    for (auto& [m, pose] : parts)
    {
        float r[9];
        // The rotated unit axes are the columns of the part's rotation matrix, stored row by row
        // in r.
        const Vec3 cx = Rotate(pose.q, Vec3(1, 0, 0)), cy = Rotate(pose.q, Vec3(0, 1, 0)), cz = Rotate(pose.q, Vec3(0, 0, 1));
        r[0] = cx.x; r[1] = cy.x; r[2] = cz.x;
        r[3] = cx.y; r[4] = cy.y; r[5] = cz.y;
        r[6] = cx.z; r[7] = cy.z; r[8] = cz.z;
        double rotated[9] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // One element of R * I * R^T, the part's tensor turned into the actor frame.
                // Multiplying by the density turns the tensor for unit density into one for the
                // real mass.
                double sum = 0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        sum += double(r[i * 3 + k]) * m.inertia[k * 3 + l] * r[j * 3 + l];
                rotated[i * 3 + j] = sum * density;
            }
        const Vec3 c = Transform(pose, m.centerOfMass);
        // Parallel axis theorem: moves the tensor from the part's centre to the common one. A part
        // of mass 2 offset by (-3, 0, 0) adds 2 * 9 = 18 to the y and z moments and nothing to x.
        const double d[3] = {c.x - com.x, c.y - com.y, c.z - com.z};
        const double pm = double(m.volume) * density;
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                t[i * 3 + j] += rotated[i * 3 + j] + pm * ((i == j ? dd : 0.0) - d[i] * d[j]);
    }
    float tf[9];
    for (int i = 0; i < 9; ++i)
        tf[i] = float(t[i]);
    Vec3 moments;
    Quat rotation;
    // Bullet takes a diagonal tensor only, so the rotation to the principal axes goes into the
    // centre of mass pose, and RebuildBody turns the shapes back against it.
    DiagonalizeInertia(tf, moments, rotation);
    m_Mass = mass;
    m_Inertia = moments;
    m_CenterOfMass = Pose(com, rotation);
    RebuildBody();
    SetMass(mass);
}

void Actor::SetDamping(float linear, float angular)
{
    m_LinearDamping = linear;
    m_AngularDamping = angular;
    if (m_Impl->body && m_Dynamic)
        m_Impl->body->setDamping(linear, angular);
}

bool Actor::IsSleeping() const
{
    // Static actors and those without a body count as sleeping; a kinematic actor with a body does
    // not.
    return !m_Impl->body || !m_Dynamic || (!m_Kinematic && !m_Impl->body->isActive());
}

void Actor::WakeUp()
{
    if (m_Impl->body && m_Dynamic && !m_Kinematic)
        m_Impl->body->activate(true);
}

void Actor::PutToSleep()
{
    if (m_Impl->body && m_Dynamic && !m_Kinematic)
    {
        // The velocities are cleared first, otherwise the body would carry on with its old motion
        // when it is woken.
        m_Impl->body->setLinearVelocity(btVector3(0, 0, 0));
        m_Impl->body->setAngularVelocity(btVector3(0, 0, 0));
        m_Impl->body->setActivationState(ISLAND_SLEEPING);
    }
}
} // namespace physkit
