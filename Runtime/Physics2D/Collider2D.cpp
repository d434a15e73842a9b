/*
 * Keeps a collider's Box2D fixtures in step with its object: they are built when it joins the
 * manager, rebuilt when its pose or layer data calls for it, and destroyed when it leaves. Changes
 * arrive as messages that are forwarded to member functions, and most of them end in Recreate,
 * which wakes neighbours, destroys the old fixtures and lets the concrete collider's CreateShapes
 * call AddFixture. The contact listener is told about a teardown before the fixtures go, so that
 * it can tell a rebuild from a real separation.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"

namespace
{
// The message's integer payload is the change mask that OnTransformChanged tests bit by bit.
void Collider2DTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.intValue));
}
void Collider2DLayersChangedMessage(Object* receiver, int, MessageData&) { static_cast<Collider2D*>(receiver)->OnLayersChanged(); }
void Collider2DSetPolygonMessage(Object* receiver, int, MessageData& data) { static_cast<Collider2D*>(receiver)->SetPolygon(data.objectValue); }

// Compares element by element with a tolerance of 1e-5, so rounding noise in a recomputed world
// matrix does not count as a move.
bool Collider2DMatricesDiffer(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f)
            return true;
    return false;
}

void Collider2DWake(b2Body* body)
{
    // A body that is already awake is skipped because SetAwake(true) would also restart its sleep
    // timer.
    if (body && !body->IsAwake())
        body->SetAwake(true);
}
} // namespace

Collider2D* ColliderOfFixture(const b2Fixture* fixture)
{
    // The cast undoes the one in AddFixture, which stores the collider's address as an integer in
    // the fixture's user data.
    return fixture ? reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer) : nullptr;
}

Body2DComponent* BodyComponentOf(const b2Body* body)
{
    return body ? reinterpret_cast<Body2DComponent*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

Collider2D::Collider2D(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_PoseInBody(Matrix4x4f::IdentityTag()) {}

Collider2D::~Collider2D() {}

void Collider2D::InitializeClass()
{
    RegisterMessageCallback(ClassID(Collider2D), kMessageOnTransformChanged, &Collider2DTransformChangedMessage, kMessageOnTransformChanged.parameterClassId);
    RegisterMessageCallback(ClassID(Collider2D), kMessageOnLayersChanged, &Collider2DLayersChangedMessage, kMessageOnLayersChanged.parameterClassId);
    RegisterMessageCallback(ClassID(Collider2D), kMessageOnSetPolygon2D, &Collider2DSetPolygonMessage, kMessageOnSetPolygon2D.parameterClassId);
}

void Collider2D::AddToManager() { Recreate(false, false); }

void Collider2D::RemoveFromManager() { DestroyShapes(false); }

void Collider2D::CleanupBeforeDestroy()
{
    // Fixtures go before the base cleanup, since their user data points at this object. A repeated
    // call is harmless: with an empty list DestroyShapes just resets the pose.
    DestroyShapes(false);
    Super::CleanupBeforeDestroy();
}

Body2DComponent* Collider2D::GetAttachedBody(bool search) const
{
    // The fixtures of one collider share a body, so the first one answers for them. A collider
    // without fixtures, or on a static body, yields null.
    if (!m_Fixtures.empty())
    {
        b2Body* body = m_Fixtures.front()->GetBody();
        if (body->GetType() != b2_staticBody)
            return BodyComponentOf(body);
    }
    // No 2D body component class exists in this program, so a search finds none.
    (void)search;
    return nullptr;
}

void Collider2D::Recreate(bool keepContacts, bool flag)
{
    // Must come before DestroyShapes, because the neighbours are found through the first fixture's
    // body.
    WakeTouchingBodies();
    if (!GetGameObjectPtr() || !GetGameObject().IsActiveInHierarchy())
    {
        DestroyShapes(false);
        return;
    }
    // Contacts are kept over a rebuild only if the collider is enabled and new fixtures will
    // follow. Otherwise the records are marked kContact2DNone and dropped without an exit message.
    DestroyShapes(keepContacts && GetEnabled());
    if (GetEnabled())
        CreateShapes(flag);
}

void Collider2D::DestroyShapes(bool recreating)
{
    if (!m_Fixtures.empty())
    {
        if (Physics2DWorld::Exists())
        {
            // The state has to be set before DestroyFixture, which makes Box2D call EndContact for
            // touching contacts. EndContact leaves kContact2DRecreating and kContact2DNone alone,
            // but would turn a plain stay into an exit.
            Physics2DWorld::GetContactListener().SetColliderState(this, recreating ? kContact2DRecreating : kContact2DNone);
            for (b2Fixture* f : m_Fixtures)
            {
                b2Body* body = f->GetBody();
                body->DestroyFixture(f);
                if (body->GetType() != b2_staticBody)
                    body->ResetMassData();
            }
        }
        // When the world no longer exists, the pointers are dropped without being followed.
        m_Fixtures.clear();
    }
    m_PoseInBody = Matrix4x4f(Matrix4x4f::IdentityTag());
}

void Collider2D::WakeTouchingBodies()
{
    if (m_Fixtures.empty())
        return;
    // The list belongs to the body, not to this collider, so on the shared ground body it also
    // reaches bodies near other colliders.
    for (b2ContactEdge* e = m_Fixtures.front()->GetBody()->GetContactList(); e; e = e->next)
    {
        Collider2DWake(e->contact->GetFixtureA()->GetBody());
        Collider2DWake(e->contact->GetFixtureB()->GetBody());
    }
}

// The point is in world space. Box2D edge and chain shapes have no interior and never contain a
// point.
bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    const b2Vec2 p(point.x, point.y);
    for (const b2Fixture* f : m_Fixtures)
        if (f->TestPoint(p))
            return true;
    return false;
}

void Collider2D::OnTransformChanged(uint32_t mask)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || (manager && !manager->GetTransformNotifications()))
        return;
    if (mask & 0x40)
    {
        // Moved under another parent: the owning body may have changed.
        Body2DComponent* current = m_Fixtures.empty() ? nullptr : BodyComponentOf(m_Fixtures.front()->GetBody());
        if (current != GetAttachedBody(true))
        {
            Recreate(true, false);
            return;
        }
    }
    // On the ground body the pose is the world matrix and the scale is one.
    const Matrix4x4f pose = GetComponentTransform().GetLocalToWorldMatrix();
    const Vector3f scale(1, 1, 1);
    const float dx = scale.x - m_BodyScale.x, dy = scale.y - m_BodyScale.y, dz = scale.z - m_BodyScale.z;
    // The scale test compares a squared length, so about 1e-10 here corresponds to a difference of
    // 1e-5.
    const bool changed = dx * dx + dy * dy + dz * dz > 9.9999994e-11f || Collider2DMatricesDiffer(pose, m_PoseInBody);
    // A pose difference alone is not enough: mask 0x02 rebuilds, while 0x04 has no bit in common
    // with 0x0B and leaves the fixtures alone.
    if (changed && (mask & 0x0B))
        Recreate(true, false);
}

void Collider2D::OnLayersChanged()
{
    // Refilter makes Box2D ask the contact filter again, which reads the layers afresh; without it
    // existing contacts would keep the old decision.
    for (b2Fixture* f : m_Fixtures)
        f->Refilter();
    if (!m_Fixtures.empty())
        Collider2DWake(m_Fixtures.front()->GetBody());
}

b2Fixture* Collider2D::AddFixture(const b2Shape& shape, bool sensor, Body2DComponent* bodyComponent, float density)
{
    b2Body* body = bodyComponent && bodyComponent->body ? bodyComponent->body : Physics2DWorld::GetGroundBody();
    if (!body)
        return nullptr;
    b2FixtureDef def;
    // CreateFixture clones the shape, so the caller may pass one that lives on its stack.
    def.shape = &shape;
    def.isSensor = sensor;
    def.density = density;
    def.restitutionThreshold = GetPhysics2DTuning().velocityThreshold;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    b2Fixture* f = body->CreateFixture(&def);
    m_Fixtures.push_back(f);
    // Records what OnTransformChanged compares against later; skipping it would make an unmoved
    // collider look changed.
    if (!bodyComponent)
    {
        m_PoseInBody = GetComponentTransform().GetLocalToWorldMatrix();
        m_BodyScale = Vector3f(1, 1, 1);
    }
    return f;
}
