#pragma once
// The 2D physics types script code meets in collision messages: the rigid body and
// collider components, and the collision record the engine hands to
// OnCollisionEnter2D and its siblings. Records that hold references are sealed
// classes here, since value types are plain data.
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
class ScriptImageBuilder;

class Rigidbody2D : public Component
{
};

class Collider2D : public Behaviour
{
};

// One point of contact of a 2D collision.
class ContactPoint2D : public ScriptObject
{
public:
    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    Ref<Collider2D> get_otherCollider() const { return m_OtherCollider; }

    Vector2 m_Point{};
    Vector2 m_Normal{};
    Ref<Collider2D> m_Collider;       // the collision record's collider
    Ref<Collider2D> m_OtherCollider;
};

class Collision2D : public ScriptObject
{
public:
    bool get_enabled() const { return m_Enabled; }
    Ref<Rigidbody2D> get_rigidbody() const { return m_Rigidbody; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    Ref<Array<Ref<ContactPoint2D>>> get_contacts() const { return m_Contacts; }
    Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }
    // The rigid body's, while it is alive, else the collider's (a null collider
    // raises NullReferenceException).
    Ref<Transform> get_transform() const;
    Ref<GameObject> get_gameObject() const;

    Ref<Rigidbody2D> m_Rigidbody;
    Ref<Collider2D> m_Collider;
    Ref<Array<Ref<ContactPoint2D>>> m_Contacts;
    Vector2 m_RelativeVelocity{};
    bool m_Enabled = false;
};

void RegisterPhysics2DClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
