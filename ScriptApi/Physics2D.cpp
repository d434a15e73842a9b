/*
 * Forwards 2D physics queries and collider lookups to the engine, and describes the 2D script
 * classes to the runtime. Each forwarding method holds a function-local static InternalCall, built
 * on its first use and kept after, whose string lists the query's parameters in the order of the
 * C++ function type beside it. Vectors and rays go by address. The single-hit casts also pass a
 * new record for the engine to fill, while the overlap tests return the collider itself.
 */
#include "ScriptApi/Physics2D.h"

#include "Platform/ScriptRuntime/InternalCall.h"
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

// Keep the choice of source the same as in get_transform, so that both answers describe one
// object. With a live body that is the body's object, which can be an ancestor of the one holding
// the collider.
Ref<GameObject> Collision2D::get_gameObject() const
{
    return m_Rigidbody != nullptr ? m_Rigidbody->get_gameObject() : m_Collider->get_gameObject();
}

Ref<Rigidbody2D> Collider2D::get_attachedRigidbody() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Collider2D::get_attachedRigidbody()"};
    return ic(this).As<Rigidbody2D>();
}

Ref<RaycastHit2D> Physics2D::Linecast(Vector2 start, Vector2 end, int32_t layerMask, float minDepth, float maxDepth)
{
    static InternalCall<void(const Vector2*, const Vector2*, int32_t, float, float, RaycastHit2D*)> ic{
        "OrvanEngine.Physics2D::INTERNAL_CALL_Internal_Linecast(OrvanEngine.Vector2&,OrvanEngine.Vector2&,System.Int32,System.Single,System.Single,"
        "OrvanEngine.RaycastHit2D&)"};
    // The record must exist before the call, since the engine writes into it. A miss still returns
    // this record, so callers test its collider, not the returned reference. A new record per call
    // leaves earlier results unchanged.
    Ref<RaycastHit2D> hit = New<RaycastHit2D>();
    ic(&start, &end, layerMask, minDepth, maxDepth, hit.Get());
    return hit;
}

// The third argument is the distance, not the mask as in Linecast. An int32_t converts to float
// implicitly, so Raycast(o, d, 256) casts 256 units against the default layers.
Ref<RaycastHit2D> Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth)
{
    static InternalCall<void(const Vector2*, const Vector2*, float, int32_t, float, float, RaycastHit2D*)> ic{
        "OrvanEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(OrvanEngine.Vector2&,OrvanEngine.Vector2&,System.Single,System.Int32,System.Single,"
        "System.Single,OrvanEngine.RaycastHit2D&)"};
    Ref<RaycastHit2D> hit = New<RaycastHit2D>();
    ic(&origin, &direction, distance, layerMask, minDepth, maxDepth, hit.Get());
    return hit;
}

Ref<RaycastHit2D> Physics2D::CircleCast(Vector2 origin, float radius, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth)
{
    static InternalCall<void(const Vector2*, float, const Vector2*, float, int32_t, float, float, RaycastHit2D*)> ic{
        "OrvanEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast(OrvanEngine.Vector2&,System.Single,OrvanEngine.Vector2&,System.Single,System.Int32,"
        "System.Single,System.Single,OrvanEngine.RaycastHit2D&)"};
    Ref<RaycastHit2D> hit = New<RaycastHit2D>();
    ic(&origin, radius, &direction, distance, layerMask, minDepth, maxDepth, hit.Get());
    return hit;
}

// The array comes from the engine, so no record is passed in. The ray is a by-value copy, whose
// address stays valid for the whole call.
Ref<Array<Ref<RaycastHit2D>>> Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
{
    static InternalCall<Ref<Array<Ref<RaycastHit2D>>>(const Ray*, float, int32_t)> ic{
        "OrvanEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(OrvanEngine.Ray&,System.Single,System.Int32)"};
    return ic(&ray, distance, layerMask);
}

// The default mask here is -1, all bits set, whereas the casts default to -5, which clears bit 2.
// A default overlap test therefore also sees the layer that default casts skip.
Ref<Collider2D> Physics2D::OverlapPoint(Vector2 point, int32_t layerMask, float minDepth, float maxDepth)
{
    static InternalCall<Ref<ScriptObject>(const Vector2*, int32_t, float, float)> ic{
        "OrvanEngine.Physics2D::INTERNAL_CALL_OverlapPoint(OrvanEngine.Vector2&,System.Int32,System.Single,System.Single)"};
    return ic(&point, layerMask, minDepth, maxDepth).As<Collider2D>();
}

Ref<Collider2D> Physics2D::OverlapCircle(Vector2 point, float radius, int32_t layerMask, float minDepth, float maxDepth)
{
    static InternalCall<Ref<ScriptObject>(const Vector2*, float, int32_t, float, float)> ic{
        "OrvanEngine.Physics2D::INTERNAL_CALL_OverlapCircle(OrvanEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single)"};
    return ic(&point, radius, layerMask, minDepth, maxDepth).As<Collider2D>();
}

void RegisterPhysics2DClasses(ScriptImageBuilder& img)
{
    img.Class<Rigidbody2D>("OrvanEngine", "Rigidbody2D", kScriptClassSealed).Base<Component>();
    img.Class<Collider2D>("OrvanEngine", "Collider2D").Base<Behaviour>();
    // The fields are public in C++ but carry the private flag here. Each name string is paired
    // with a member pointer, so a renamed field needs both changed.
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
    img.Class<RaycastHit2D>("OrvanEngine", "RaycastHit2D", kScriptClassSealed);
    img.Class<Physics2D>("OrvanEngine", "Physics2D", kScriptClassSealed);
}
} // namespace OrvanEngine
