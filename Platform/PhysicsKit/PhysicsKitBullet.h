#pragma once
// The kit's private side over Bullet: what each kit object keeps in Bullet. Only
// the kit's sources, its tests and the benchmark (which compares the kit with
// raw Bullet on the same world) include this header.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace physkit
{
inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.q), ToBt(p.p)); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()); }
inline Pose FromBt(const btTransform& t) { return Pose(FromBt(t.getOrigin()), FromBt(t.getRotation())); }

// The Bullet shape of a kit geometry (a mesh shape wraps the mesh's own tree).
btCollisionShape* CreateBulletShape(const Geometry& geometry);

struct Shape::Impl
{
    btCollisionShape* shape = nullptr;   // owned
    btCollisionObject object;            // the shape in the query world
    bool inQueryWorld = false;
};

struct Actor::Impl
{
    btRigidBody* body = nullptr;
    btCollisionShape* bodyShape = nullptr;   // a compound when the body is not one plain shape
    btDefaultMotionState* motion = nullptr;  // kinematic bodies
    std::vector<Shape*> bodyShapes;          // the body's shapes by compound child index
    bool inWorld = false;
};

struct ShapePairKey
{
    Shape* a;
    Shape* b;
    bool operator<(const ShapePairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const ShapePairKey& o) const { return a == o.a && b == o.b; }
};

// One touching point of a step, under its pair; order keeps the manifolds' order within a pair.
struct KitContactPoint
{
    ShapePairKey key;
    uint32_t order;
    ContactPointRecord point;
};

struct Scene::Impl
{
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Every query shape as its own object, for queries and trigger overlaps.
    btDefaultCollisionConfiguration queryConfig;
    btCollisionDispatcher queryDispatcher{&queryConfig};
    btDbvtBroadphase queryBroadphase;
    btCollisionWorld queryWorld{&queryDispatcher, &queryBroadphase, &queryConfig};

    PairFilterShader shader = nullptr;
    std::vector<Actor*> actors;   // added
    std::set<D6Joint*> joints;
    // Simulation pairs of the last step with their pair flags, sorted by pair; the next step's pairs
    // and its points are built in kept buffers, so a steady step allocates nothing for its reports.
    std::vector<std::pair<ShapePairKey, uint32_t>> touching;
    std::vector<std::pair<ShapePairKey, uint32_t>> touchingNext;
    std::vector<KitContactPoint> pointScratch;
    std::set<ShapePairKey> triggerTouching;             // (trigger shape, other shape)
    std::vector<TriggerPair> removedTriggerPairs;       // pairs ended by a shape's removal
    std::vector<ContactPair> contactReports;
    std::vector<TriggerPair> triggerReports;
    std::vector<D6Joint*> brokenJoints;
    std::set<Shape*> liveShapes;
    std::vector<std::pair<Actor*, Actor*>> pairScratch;

    struct BroadphaseFilter : btOverlapFilterCallback
    {
        Scene::Impl* owner = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    } filter;

    Impl();
    ~Impl();
    // The query world's objects come and go through these: after many comes and
    // goes (a scene loading its colliders one by one) the next query rebuilds the
    // broadphase trees top-down, which insertion order alone leaves lopsided.
    void QueryAdd(btCollisionObject* o)
    {
        queryWorld.addCollisionObject(o);
        ++queryChanges;
    }
    void QueryRemove(btCollisionObject* o)
    {
        queryWorld.removeCollisionObject(o);
        ++queryChanges;
    }
    void PrepareQueries()
    {
        if (queryChanges > 64 && queryChanges * 8 > uint64_t(queryWorld.getNumCollisionObjects()))
        {
            queryBroadphase.optimize();
            queryChanges = 0;
        }
    }
    uint64_t queryChanges = 0;
    void ForgetShape(Shape& shape);
    void SyncQueryObject(Shape& shape);
    void BuildReports();
    // Whether the pair collides, with its flags.
    bool FilterPair(const Shape& a, const Shape& b, uint32_t& flags) const;
};

struct D6Joint::Impl
{
    btGeneric6DofSpring2Constraint* constraint = nullptr;
    btJointFeedback feedback;
    bool wasEnabled = true;
};

btCollisionWorld& GetQueryWorld(Scene& scene);
btDiscreteDynamicsWorld& GetDynamicsWorld(Scene& scene);
} // namespace physkit
