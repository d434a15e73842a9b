/*
 * Folds Box2D's fixture contacts into one record per collider pair and later turns the records
 * into enter, stay and exit messages. During a step BeginContact, PreSolve and EndContact update
 * the pair table; afterwards ReportContacts copies what is due, advances or erases the records,
 * and then sends the messages from the copies. SetColliderState steps in when fixtures are torn
 * down, to choose between silence and a continued contact. The contact filter decides which pairs
 * may touch at all. Records hold plain collider and body pointers and own neither.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Physics2D.h"

namespace
{
// Must be a power of two, as Probe masks the hash with the bucket count minus one. Doubling in
// Insert and halving in ShrinkIfSparse keep it one.
constexpr size_t kContactTableMinBuckets = 32;

// A marker with all address bits set, never to be dereferenced. Code that hashes a stored key has
// to rule it out first, as Rehash does.
Collider2D* const kErasedCollider = reinterpret_cast<Collider2D*>(~uintptr_t(0));

int32_t Contact2DInstanceID(const Collider2D* c) { return c ? c->GetInstanceID() : 0; }

OrvanEngine::Ref<OrvanEngine::Collider2D> Collider2DScriptObject(Collider2D* c)
{
    return c ? GetScriptingObjectFor(c).As<OrvanEngine::Collider2D>() : OrvanEngine::Ref<OrvanEngine::Collider2D>();
}

OrvanEngine::Ref<OrvanEngine::Rigidbody2D> Body2DScriptObject(Body2DComponent* b)
{
    return b ? GetScriptingObjectFor(&b->GetComponent()).As<OrvanEngine::Rigidbody2D>() : OrvanEngine::Ref<OrvanEngine::Rigidbody2D>();
}

// A body component without a simulation body counts as awake.
bool Contact2DBodyAwake(const Body2DComponent* b) { return b && (!b->body || b->body->IsAwake()); }
} // namespace

// ---- ContactPairTable ----

ContactPairTable::ContactPairTable() { Rehash(kContactTableMinBuckets); }

// The result depends on the order of the ids, so callers hash a key from MakeKey. Arithmetic is
// unsigned and wraps by definition.
uint32_t ContactPairTable::Hash(int32_t id1, int32_t id2)
{
    uint32_t h = static_cast<uint32_t>(id1) * 4097u + 0x7ed55d16u;
    h = (h ^ static_cast<uint32_t>(id2)) ^ (h >> 19) ^ 0xc761c23cu;
    h = h * 33u;
    return (h + 0xe9f8cc1du) ^ ((h << 9) + 0xaccf6200u);
}

ContactPairTable::Key ContactPairTable::MakeKey(Collider2D* a, Collider2D* b)
{
    // The lower instance id goes first, so ids (7, 3) and (3, 7) both give the key (3, 7) and
    // Box2D's fixture order does not matter. Null counts as id 0.
    if (Contact2DInstanceID(b) < Contact2DInstanceID(a))
        return {b, a};
    return {a, b};
}

bool ContactPairTable::IsErased(const Key& k) { return k.first == kErasedCollider && k.second == kErasedCollider; }

// The step grows by one each time, so from bucket 30 of 32 the walk goes 31, 1, 4, 8. With a
// power-of-two size this visits each bucket once before the loop ends. A lookup that fails returns
// SIZE_MAX.
size_t ContactPairTable::Probe(const Key& k, bool forInsert) const
{
    const size_t mask = m_Keys.size() - 1;
    size_t bucket = Hash(Contact2DInstanceID(k.first), Contact2DInstanceID(k.second)) & mask;
    size_t firstFree = SIZE_MAX;
    for (size_t step = 1; step <= m_Keys.size(); ++step)
    {
        const Key& at = m_Keys[bucket];
        // An empty bucket proves the key is absent. An insert then prefers the first erased bucket
        // it passed, which keeps later walks short.
        if (IsEmpty(at))
            return forInsert && firstFree != SIZE_MAX ? firstFree : (forInsert ? bucket : SIZE_MAX);
        if (IsErased(at))
        {
            // The erased bucket is only remembered, not taken at once: the key may still sit
            // further along, and stopping here would store it twice.
            if (forInsert && firstFree == SIZE_MAX)
                firstFree = bucket;
        }
        else if (at.first == k.first && at.second == k.second)
            return bucket;
        bucket = (bucket + step) & mask;
    }
    return forInsert ? firstFree : SIZE_MAX;
}

// The pointer leads into a vector, so it holds only until the next Insert, ShrinkIfSparse or
// Clear, which may move or reset the records.
ContactRecord2D* ContactPairTable::Find(Collider2D* a, Collider2D* b)
{
    const size_t i = Probe(MakeKey(a, b), false);
    return i == SIZE_MAX ? nullptr : &m_Records[i];
}

ContactRecord2D& ContactPairTable::Insert(Collider2D* a, Collider2D* b)
{
    // Live and erased buckets together fill at most half the table, which leaves empty ones to end
    // a walk. With 32 buckets and 16 occupied, 17 * 2 exceeds 32 and forces a rehash: 16 live
    // records double the table to 64, but 10 live and 6 erased keep 32 and just shed the erased
    // ones.
    if ((m_Occupied + 1) * 2 > m_Keys.size())
        Rehash((m_Used + 1) * 2 > m_Keys.size() ? m_Keys.size() * 2 : m_Keys.size());
    const Key k = MakeKey(a, b);
    const size_t i = Probe(k, true);
    // A pair already present is returned with its record untouched.
    if (!(m_Keys[i].first == k.first && m_Keys[i].second == k.second))
    {
        // An erased bucket that gets reused is already counted in m_Occupied.
        if (IsEmpty(m_Keys[i]))
            ++m_Occupied;
        m_Keys[i] = k;
        m_Records[i] = ContactRecord2D();
        ++m_Used;
    }
    return m_Records[i];
}

void ContactPairTable::Erase(size_t bucket)
{
    // Marked erased rather than empty, because an empty bucket would cut off walks to keys stored
    // beyond it. m_Occupied stays as it is for the same reason. No other record moves, so
    // ReportContacts can erase while it walks the buckets.
    m_Keys[bucket] = {kErasedCollider, kErasedCollider};
    m_Records[bucket] = ContactRecord2D();
    --m_Used;
}

ContactRecord2D* ContactPairTable::At(size_t bucket)
{
    const Key& k = m_Keys[bucket];
    return IsEmpty(k) || IsErased(k) ? nullptr : &m_Records[bucket];
}

void ContactPairTable::ShrinkIfSparse()
{
    size_t buckets = m_Keys.size();
    // Halves while under a fifth is in use. With 20 live records, 256 buckets become 128 and then
    // 64, where 20 * 5 is no longer below the count.
    while (buckets > kContactTableMinBuckets && m_Used * 5 < buckets)
        buckets /= 2;
    if (buckets != m_Keys.size() || m_Occupied * 2 > m_Keys.size())
        Rehash(buckets);
}

// Reinserts the live keys and leaves erased ones behind, so m_Used equals m_Occupied afterwards.
// Probe reads the instance ids, so the colliders in the table must still be alive, and the new
// size must exceed the number of live records.
void ContactPairTable::Rehash(size_t buckets)
{
    std::vector<Key> keys(buckets);
    std::vector<ContactRecord2D> records(buckets);
    keys.swap(m_Keys);
    records.swap(m_Records);
    m_Used = m_Occupied = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!IsEmpty(keys[i]) && !IsErased(keys[i]))
        {
            const size_t j = Probe(keys[i], true);
            m_Keys[j] = keys[i];
            m_Records[j] = records[i];
            ++m_Used;
            ++m_Occupied;
        }
}

// Emptied without rehashing: hashing a key reads its colliders, which may be gone by now.
void ContactPairTable::Clear()
{
    m_Keys.assign(kContactTableMinBuckets, Key());
    m_Records.assign(kContactTableMinBuckets, ContactRecord2D());
    m_Used = m_Occupied = 0;
}

// ---- ContactFilter2D ----

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Two bodies that are not dynamic cannot push each other, so the pair is refused unless a
    // sensor is involved.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody && !fixtureA->IsSensor() &&
        !fixtureB->IsSensor())
        return false;
    Collider2D* a = ColliderOfFixture(fixtureA);
    Collider2D* b = ColliderOfFixture(fixtureB);
    if (!a || !b || !a->GetEnabled() || !b->GetEnabled())
        return false;
    // A collider without a game object is treated as being on layer 0.
    const int32_t layerA = a->GetGameObjectPtr() ? static_cast<int32_t>(a->GetGameObject().GetLayer()) : 0;
    const int32_t layerB = b->GetGameObjectPtr() ? static_cast<int32_t>(b->GetGameObject().GetLayer()) : 0;
    return !GetPhysics2DSettings().GetIgnoreLayerCollision(layerA, layerB);
}

// ---- CollisionListener2D ----

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    Collider2D* a = ColliderOfFixture(contact->GetFixtureA());
    Collider2D* b = ColliderOfFixture(contact->GetFixtureB());
    if (!a || !b)
        return;
    ContactRecord2D* r = m_Pairs.Find(a, b);
    // The pair already touches through other fixtures, so this one is just counted. EndContact
    // ends the pair when the count is back at zero.
    if (r && (r->state == kContact2DEnter || r->state == kContact2DStay))
    {
        ++r->fixtureContacts;
        r->enabled = contact->IsEnabled();
        return;
    }
    int32_t state = kContact2DEnter;
    bool reported = false;
    // The fixtures were rebuilt and touch again, so the pair carries on as a stay and no second
    // enter is sent. The reported flag is saved here because the record is reset below.
    if (r && r->state == kContact2DRecreating)
    {
        state = kContact2DStay;
        reported = r->reported;
    }
    if (!r)
        r = &m_Pairs.Insert(a, b);
    *r = ContactRecord2D();
    r->bodyA = a->GetAttachedBody(false);
    r->bodyB = b->GetAttachedBody(false);
    r->colliderA = a;
    r->colliderB = b;
    r->fixtureContacts = 1;
    r->state = state;
    r->reported = reported;
    // One sensor is enough to make the whole pair a trigger pair.
    r->trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    r->enabled = contact->IsEnabled();
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    // Sensor contacts have no collision response, so there is no manifold to record.
    if (!contact->IsTouching() || contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        return;
    ContactRecord2D* r = m_Pairs.Find(ColliderOfFixture(contact->GetFixtureA()), ColliderOfFixture(contact->GetFixtureB()));
    if (!r)
        return;
    r->enabled = contact->IsEnabled();
    if (r->state != kContact2DEnter && r->state != kContact2DStay && r->state != kContact2DRecreating)
        return;
    const b2Manifold* m = contact->GetManifold();
    // With several fixture contacts in a pair each call overwrites the last, so the record
    // describes the one handled most recently.
    r->pointCount = m->pointCount;
    b2WorldManifold wm;
    b2Body* bodyA = contact->GetFixtureA()->GetBody();
    b2Body* bodyB = contact->GetFixtureB()->GetBody();
    // The manifold is stored in body-local terms; this converts it to world points and a normal
    // that points from body A to body B.
    wm.Initialize(m, bodyA->GetTransform(), contact->GetFixtureA()->GetShape()->m_radius, bodyB->GetTransform(),
                  contact->GetFixtureB()->GetShape()->m_radius);
    r->normal = Vector2f(wm.normal.x, wm.normal.y);
    for (int i = 0; i < 2; ++i)
    {
        r->points[i] = Vector2f(wm.points[i].x, wm.points[i].y);
        r->separations[i] = wm.separations[i];
    }
    const b2Vec2 p = wm.points[0];
    // Velocity of the body at the contact point: linear velocity plus the turning part. With w = 2
    // and an arm of (3, 0) the turning part is (0, 6).
    auto velocityAt = [&p](const b2Body* body) {
        const b2Vec2 rr = p - body->GetWorldCenter();
        const float w = body->GetAngularVelocity();
        return body->GetLinearVelocity() + b2Vec2(-w * rr.y, w * rr.x);
    };
    // Velocity of B as seen from A, the same direction convention as the normal.
    const b2Vec2 rv = velocityAt(bodyB) - velocityAt(bodyA);
    r->relativeVelocity = Vector2f(rv.x, rv.y);
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    contact->SetEnabled(true);
    Collider2D* a = ColliderOfFixture(contact->GetFixtureA());
    Collider2D* b = ColliderOfFixture(contact->GetFixtureB());
    ContactRecord2D* r = a && b ? m_Pairs.Find(a, b) : nullptr;
    if (!r)
        return;
    if (--r->fixtureContacts > 0)
        return;
    const bool live = a->GetGameObjectPtr() && b->GetGameObjectPtr() && a->GetGameObject().IsActiveInHierarchy() &&
                      b->GetGameObject().IsActiveInHierarchy() && a->GetEnabled() && b->GetEnabled();
    // If either collider is disabled or inactive, the pair ends silently: ReportContacts erases a
    // kContact2DNone record without a message.
    if (!live)
        r->state = kContact2DNone;
    else if (r->state != kContact2DNone && r->state != kContact2DRecreating)
        r->state = r->reported ? kContact2DExit : kContact2DEnterExit;
}

void CollisionListener2D::SetColliderState(Collider2D* collider, int32_t state)
{
    for (size_t i = 0; i < m_Pairs.BucketCount(); ++i)
        if (ContactRecord2D* r = m_Pairs.At(i))
            if ((r->colliderA == collider || r->colliderB == collider) && r->state != kContact2DNone)
                r->state = state;
    // Reports waiting to be sent are marked as well, whatever state was passed, so that a callback
    // changing a collider is noticed by the delivery loop.
    for (ContactRecord2D& r : m_Reports)
        if (r.colliderA == collider || r.colliderB == collider)
            r.state = kContact2DNone;
}

// Works in two passes. The first settles the table and copies records into m_Reports; the second
// runs callbacks, which may change colliders and the table, and so reads only the copies.
void CollisionListener2D::ReportContacts()
{
    m_Reports.clear();
    for (size_t i = 0; i < m_Pairs.BucketCount(); ++i)
    {
        ContactRecord2D* r = m_Pairs.At(i);
        if (!r)
            continue;
        switch (r->state)
        {
            case kContact2DEnterExit:
                // One record yields two copies, the enter first.
                r->state = kContact2DEnter;
                m_Reports.push_back(*r);
                r->state = kContact2DExit;
                m_Reports.push_back(*r);
                m_Pairs.Erase(i);
                break;
            // Still in this state after the step means the rebuilt fixtures did not touch again,
            // so the pair really ended.
            case kContact2DRecreating:
                r->state = kContact2DExit;
                m_Reports.push_back(*r);
                m_Pairs.Erase(i);
                break;
            case kContact2DExit:
                m_Reports.push_back(*r);
                m_Pairs.Erase(i);
                break;
            case kContact2DNone:
                m_Pairs.Erase(i);
                break;
            case kContact2DEnter:
                r->reported = true;
                m_Reports.push_back(*r);
                // Changed after the copy is made, so the report says enter while the table already
                // holds stay for the next round.
                r->state = kContact2DStay;
                break;
            default:
                r->reported = true;
                // Resting pairs send no stay messages: at least one side needs an awake body
                // component, and a side without a component does not count.
                if (Contact2DBodyAwake(r->bodyA) || Contact2DBodyAwake(r->bodyB))
                    m_Reports.push_back(*r);
                r->state = kContact2DStay;
                break;
        }
    }
    // Waits until the walk is over, because a rehash would move records to other buckets under the
    // index.
    m_Pairs.ShrinkIfSparse();

    const bool changeStops = GetPhysics2DSettings().m_ChangeStopsCallbacks;
    // Indexed: a callback may disable a collider, which rewrites later entries.
    for (size_t n = 0; n < m_Reports.size(); ++n)
    {
        struct Receiver
        {
            Orvan::Component* component;
            bool sideA;
        };
        Receiver receivers[4];
        int count = 0;
        {
            const ContactRecord2D& r = m_Reports[n];
            if (r.bodyA)
                receivers[count++] = {&r.bodyA->GetComponent(), true};
            // The collider is added only when it sits on a different game object from its body,
            // since the message goes to the whole game object and would arrive twice. With the
            // body on a parent and the collider on a child, both are told.
            if (r.colliderA && !(r.bodyA && r.bodyA->GetComponent().GetGameObjectPtr() == r.colliderA->GetGameObjectPtr()))
                receivers[count++] = {r.colliderA, true};
            if (r.bodyB)
                receivers[count++] = {&r.bodyB->GetComponent(), false};
            if (r.colliderB && !(r.bodyB && r.bodyB->GetComponent().GetGameObjectPtr() == r.colliderB->GetGameObjectPtr()))
                receivers[count++] = {r.colliderB, false};
        }
        for (int k = 0; k < count; ++k)
        {
            ContactRecord2D& r = m_Reports[n];
            const int32_t state = r.state;
            MessageData data;
            if (r.trigger)
            {
                const MessageIdentifier& msg =
                    state == kContact2DEnter ? kMessageOnTriggerEnter2D : (state == kContact2DExit ? kMessageOnTriggerExit2D : kMessageOnTriggerStay2D);
                // A trigger message carries just the other side's collider, while a collision
                // message carries the record and a script object.
                Collider2D* other = receivers[k].sideA ? r.colliderB : r.colliderA;
                data.type = ClassID(Collider2D);
                data.objectValue = other;
                receivers[k].component->SendMessageToGameObject(msg, data);
            }
            else
            {
                const MessageIdentifier& msg = state == kContact2DEnter ? kMessageOnCollisionEnter2D
                                                                        : (state == kContact2DExit ? kMessageOnCollisionExit2D : kMessageOnCollisionStay2D);
                // Set before the script object is built, because CreateCollisionObject chooses the
                // point of view from it.
                r.receiverIsA = receivers[k].sideA;
                // This local reference holds the script object while the message is sent; the
                // message data receives the plain pointer.
                OrvanEngine::Ref<OrvanEngine::ScriptObject> collision = CreateCollisionObject(r);
                data.type = MessageIdentifier::kCollision2D;
                data.objectValue = &r;
                data.scriptObject = collision.Get();
                receivers[k].component->SendMessageToGameObject(msg, data);
            }
            // Read again because the callback may have gone through SetColliderState. The break
            // skips the remaining receivers of this report, not the later reports.
            const int32_t now = m_Reports[n].state;
            if (changeStops && (now == kContact2DNone || now == kContact2DRecreating))
                break;
        }
    }
    m_Reports.clear();
}

OrvanEngine::Ref<OrvanEngine::ScriptObject> CollisionListener2D::CreateCollisionObject(const ContactRecord2D& record)
{
    using namespace OrvanEngine;
    Body2DComponent* body = record.receiverIsA ? record.bodyB : record.bodyA;
    ::Collider2D* other = record.receiverIsA ? record.colliderB : record.colliderA;
    ::Collider2D* own = record.receiverIsA ? record.colliderA : record.colliderB;
    // Flips the vectors for side A, so each receiver sees a normal pointing towards itself and its
    // own velocity relative to the other. With A below B the stored normal is (0, 1): B gets (0,
    // 1) and A gets (0, -1).
    const float sign = record.receiverIsA ? -1.0f : 1.0f;
    const Ref<OrvanEngine::Collider2D> otherScript = Collider2DScriptObject(other);
    const Ref<OrvanEngine::Collider2D> ownScript = Collider2DScriptObject(own);
    // Clamped to the two entries the record's arrays have room for.
    const int32_t points = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
    Ref<Array<Ref<ContactPoint2D>>> contacts = New<Array<Ref<ContactPoint2D>>>(points);
    for (int32_t i = 0; i < points; ++i)
    {
        Ref<ContactPoint2D> p = New<ContactPoint2D>();
        p->m_Point = Vector2(record.points[i].x, record.points[i].y);
        p->m_Normal = Vector2(record.normal.x * sign, record.normal.y * sign);
        // On a contact point, m_Collider is the other side and m_OtherCollider is the receiver's
        // own.
        p->m_Collider = otherScript;
        p->m_OtherCollider = ownScript;
        (*contacts)[i] = p;
    }
    Ref<Collision2D> c = New<Collision2D>();
    c->m_Rigidbody = Body2DScriptObject(body);
    c->m_Collider = otherScript;
    c->m_Contacts = contacts;
    c->m_RelativeVelocity = Vector2(record.relativeVelocity.x * sign, record.relativeVelocity.y * sign);
    c->m_Enabled = record.enabled;
    return c;
}

// Drops pairs and pending reports without sending any exit messages.
void CollisionListener2D::Clear()
{
    m_Pairs.Clear();
    m_Reports.clear();
}
