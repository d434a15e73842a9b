#pragma once
// The world's contact listener and contact filter: one record per touching
// collider pair during a step, turned into the 2D collision and trigger messages
// after it.
#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Core/Math/Vector2.h"

class Collider2D;
class Body2DComponent;

enum ContactState2D : int32_t
{
    kContact2DNone = 0,
    kContact2DEnter = 1,
    kContact2DExit = 2,
    kContact2DEnterExit = 3,
    kContact2DStay = 4,
    kContact2DRecreating = 5,
};

struct ContactRecord2D
{
    Body2DComponent* bodyA = nullptr;
    Body2DComponent* bodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;
    int32_t fixtureContacts = 0;
    Vector2f normal{0, 0};
    Vector2f points[2] = {{0, 0}, {0, 0}};
    float separations[2] = {0, 0};
    Vector2f relativeVelocity{0, 0};
    int32_t state = kContact2DNone;
    bool receiverIsA = false;
    bool trigger = false;
    bool reported = false;
    bool enabled = false;
};

// Open-addressing table of pair records keyed by the ordered collider pair.
class ContactPairTable
{
public:
    ContactPairTable();
    ContactRecord2D* Find(Collider2D* a, Collider2D* b);
    ContactRecord2D& Insert(Collider2D* a, Collider2D* b);
    void Erase(size_t bucket);
    size_t BucketCount() const { return m_Keys.size(); }
    // The record in the bucket, or null when empty or erased.
    ContactRecord2D* At(size_t bucket);
    void ShrinkIfSparse();
    size_t Size() const { return m_Used; }
    void Clear();
    static uint32_t Hash(int32_t id1, int32_t id2);

private:
    struct Key
    {
        Collider2D* first = nullptr;
        Collider2D* second = nullptr;
    };
    static Key MakeKey(Collider2D* a, Collider2D* b);
    static bool IsEmpty(const Key& k) { return k.first == nullptr && k.second == nullptr; }
    static bool IsErased(const Key& k);
    size_t Probe(const Key& k, bool forInsert) const;
    void Rehash(size_t buckets);

    std::vector<Key> m_Keys;
    std::vector<ContactRecord2D> m_Records;
    size_t m_Used = 0;       // live records
    size_t m_Occupied = 0;   // live and erased
};

class CollisionListener2D final : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    void SetColliderState(Collider2D* collider, int32_t state);
    void ReportContacts();
    static OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateCollisionObject(const ContactRecord2D& record);
    ContactPairTable& GetPairs() { return m_Pairs; }
    void Clear();

private:
    ContactPairTable m_Pairs;
    std::vector<ContactRecord2D> m_Reports;
};

class ContactFilter2D final : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
