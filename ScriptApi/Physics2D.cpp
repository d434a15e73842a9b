#include "ScriptApi/Physics2D.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine
{
// A destroyed rigid body counts as none; a null collider raises through "->".
Ref<Transform> Collision2D::get_transform() const
{
    return m_Rigidbody != nullptr ? m_Rigidbody->get_transform() : m_Collider->get_transform();
}

Ref<GameObject> Collision2D::get_gameObject() const
{
    return m_Rigidbody != nullptr ? m_Rigidbody->get_gameObject() : m_Collider->get_gameObject();
}

void RegisterPhysics2DClasses(ScriptImageBuilder& img)
{
    img.Class<Rigidbody2D>("OrvanEngine", "Rigidbody2D", kScriptClassSealed).Base<Component>();
    img.Class<Collider2D>("OrvanEngine", "Collider2D").Base<Behaviour>();
    img.Class<ContactPoint2D>("OrvanEngine", "ContactPoint2D", kScriptClassSealed)
        .Field("m_Point", &ContactPoint2D::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &ContactPoint2D::m_Normal, kScriptFieldPrivate)
        .Field("m_Collider", &ContactPoint2D::m_Collider, kScriptFieldPrivate)
        .Field("m_OtherCollider", &ContactPoint2D::m_OtherCollider, kScriptFieldPrivate);
    img.Class<Collision2D>("OrvanEngine", "Collision2D", kScriptClassSealed)
        .Field("m_Rigidbody", &Collision2D::m_Rigidbody, kScriptFieldPrivate)
        .Field("m_Collider", &Collision2D::m_Collider, kScriptFieldPrivate)
        .Field("m_Contacts", &Collision2D::m_Contacts, kScriptFieldPrivate)
        .Field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity, kScriptFieldPrivate)
        .Field("m_Enabled", &Collision2D::m_Enabled, kScriptFieldPrivate);
}
} // namespace OrvanEngine
