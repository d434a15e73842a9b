/*
 * Connects script calls to the native 2D physics queries. Each function turns script vectors into
 * native ones, runs one query and converts the answer back, either into a hit structure the caller
 * supplied or into a returned script object. A miss is no error: it leaves the supplied hit
 * untouched or returns an empty reference or array. RegisterPhysics2DBindings makes the functions
 * callable by name.
 */
#include "Runtime/Physics2D/Physics2DBindings.h"

#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Camera/CameraRayQuery.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Physics2D.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;

// A query that found nothing passes null through here and comes out as an empty reference, so
// callers need no check of their own.
Ref<OrvanEngine::Collider2D> Collider2DWrapper(Collider2D* c)
{
    return c ? GetScriptingObjectFor(c).As<OrvanEngine::Collider2D>() : Ref<OrvanEngine::Collider2D>();
}

// Overwrites each field, so nothing from an earlier use of the target remains. A hit without a
// collider leaves m_Collider empty.
void WriteScriptHit(const RaycastHit2DNative& h, OrvanEngine::RaycastHit2D* out)
{
    out->m_Centroid = OrvanEngine::Vector2(h.centroid.x, h.centroid.y);
    out->m_Point = OrvanEngine::Vector2(h.point.x, h.point.y);
    out->m_Normal = OrvanEngine::Vector2(h.normal.x, h.normal.y);
    out->m_Distance = h.distance;
    out->m_Fraction = h.fraction;
    out->m_Collider = Collider2DWrapper(h.collider);
}

Vector2f ToNative2(const OrvanEngine::Vector2* v) { return Vector2f(v->x, v->y); }

void Physics2D_Linecast(const OrvanEngine::Vector2* start, const OrvanEngine::Vector2* end, int32_t mask, float minDepth, float maxDepth,
                        OrvanEngine::RaycastHit2D* hit)
{
    RaycastHit2DNative h;
    // The buffer has room for one hit, so the result is compared with 1. On a miss the script's
    // structure keeps whatever the caller put in it.
    if (Physics2DQueries::LinecastAll(ToNative2(start), ToNative2(end), mask, nullptr, false, &h, 1, minDepth, maxDepth) == 1)
        WriteScriptHit(h, hit);
}

void Physics2D_Raycast(const OrvanEngine::Vector2* origin, const OrvanEngine::Vector2* direction, float distance, int32_t mask, float minDepth,
                       float maxDepth, OrvanEngine::RaycastHit2D* hit)
{
    RaycastHit2DNative h;
    // The distance follows the hit buffer and its capacity in the query, ahead of the depth range,
    // unlike in the script call.
    if (Physics2DQueries::RaycastAll(ToNative2(origin), ToNative2(direction), mask, nullptr, false, &h, 1, distance, minDepth, maxDepth) == 1)
        WriteScriptHit(h, hit);
}

void Physics2D_CircleCast(const OrvanEngine::Vector2* origin, float radius, const OrvanEngine::Vector2* direction, float distance, int32_t mask,
                          float minDepth, float maxDepth, OrvanEngine::RaycastHit2D* hit)
{
    RaycastHit2DNative h;
    // Radius and distance are neighbouring floats here and would swap without a compile error; the
    // query takes the radius first.
    if (Physics2DQueries::CircleCastAll(ToNative2(origin), ToNative2(direction), mask, nullptr, false, &h, 1, radius, distance, minDepth, maxDepth) == 1)
        WriteScriptHit(h, hit);
}

Ref<OrvanEngine::Array<Ref<OrvanEngine::RaycastHit2D>>> Physics2D_GetRayIntersectionAll(const OrvanEngine::Ray* ray, float distance, int32_t mask)
{
    std::vector<RaycastHit2DNative> hits;
    // The vector grows with the number of hits, so unlike the single-hit casts there is no fixed
    // capacity.
    Physics2DQueries::GetRayIntersectionAll(Vector3f(ray->origin.x, ray->origin.y, ray->origin.z),
                                            Vector3f(ray->direction.x, ray->direction.y, ray->direction.z), mask, nullptr, hits, distance);
    // Sized exactly to the hits, so a ray that meets nothing gives an array of length zero rather
    // than null.
    auto out = OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::RaycastHit2D>>>(static_cast<int32_t>(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // The array stores references, so each entry needs an object of its own; sharing one would
        // make all entries show the last hit.
        Ref<OrvanEngine::RaycastHit2D> h = OrvanEngine::New<OrvanEngine::RaycastHit2D>();
        WriteScriptHit(hits[i], h.Get());
        (*out)[static_cast<int32_t>(i)] = h;
    }
    return out;
}

Ref<ScriptObject> Physics2D_OverlapPoint(const OrvanEngine::Vector2* point, int32_t mask, float minDepth, float maxDepth)
{
    return Collider2DWrapper(Physics2DQueries::OverlapPoint(ToNative2(point), mask, nullptr, minDepth, maxDepth));
}

Ref<ScriptObject> Physics2D_OverlapCircle(const OrvanEngine::Vector2* point, float radius, int32_t mask, float minDepth, float maxDepth)
{
    return Collider2DWrapper(Physics2DQueries::OverlapCircle(ToNative2(point), mask, nullptr, radius, minDepth, maxDepth));
}

// Gives the script object of the body's component, not of the collider. GetAttachedBody returns
// null for fixtures on a static body, and the script then sees an empty reference.
Ref<ScriptObject> Collider2D_get_attachedRigidbody(const ScriptObject* self)
{
    Body2DComponent* body = binding::NativeOf<Collider2D>(self).GetAttachedBody(true);
    return body ? GetScriptingObjectFor(&body->GetComponent()) : Ref<ScriptObject>();
}

// The camera's 2D ray test: the game object of the nearest collider along the ray. The
// ray and the layers come from the camera (CameraRayQuery.h), read through its script side.
Ref<ScriptObject> Camera_RaycastTry2D(const ScriptObject* self, const OrvanEngine::Ray* ray, float distance, int32_t)
{
    const auto* camera = static_cast<const OrvanEngine::Camera*>(self);
    // Checked before the masks are read, since both getters are called through this pointer.
    if (!camera)
        OrvanEngine::RaiseNullExceptionForDeadObject(self);
    const auto cullingMask = static_cast<uint32_t>(camera->get_cullingMask());
    const auto eventMask = static_cast<uint32_t>(camera->get_eventMask());
    Physics2DManager* physics = GetPhysics2DManager();
    CameraRayQuery query;
    // No physics manager, no ray or a ray the camera query rejects all give null, which the script
    // cannot tell from a miss. The order matters: the ray is tested before it is dereferenced for
    // MakeCameraRayQuery.
    if (!physics || !ray || !MakeCameraRayQuery(*ray, distance, cullingMask, eventMask, query))
        return nullptr;
    RaycastHit2DNative hit;
    // From here on the values in the query are used instead of the raw arguments: its origin and
    // direction, its layers and its distance.
    if (!physics->GetRayIntersection(Vector3f(query.origin.x, query.origin.y, query.origin.z), Vector3f(query.direction.x, query.direction.y, query.direction.z),
                                     static_cast<int32_t>(query.layers), hit, query.distance))
        return nullptr;
    // The hit holds a collider, but the script expects the game object, so the manager translates
    // one into the other. Null again becomes an empty reference.
    GameObject* go = physics->GetHitGameObject(hit);
    return go ? GetScriptingObjectFor(go) : Ref<ScriptObject>();
}
} // namespace

// The functions above have internal linkage, so this table is the way they are reached from
// elsewhere. A new binding needs a line here, with its parameters in the order the script
// declaration uses.
void RegisterPhysics2DBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Physics2D::INTERNAL_CALL_Internal_Linecast", &Physics2D_Linecast);
    RegisterInternalCall("OrvanEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", &Physics2D_Raycast);
    RegisterInternalCall("OrvanEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast", &Physics2D_CircleCast);
    RegisterInternalCall("OrvanEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll", &Physics2D_GetRayIntersectionAll);
    RegisterInternalCall("OrvanEngine.Physics2D::INTERNAL_CALL_OverlapPoint", &Physics2D_OverlapPoint);
    RegisterInternalCall("OrvanEngine.Physics2D::INTERNAL_CALL_OverlapCircle", &Physics2D_OverlapCircle);
    RegisterInternalCall("OrvanEngine.Collider2D::get_attachedRigidbody", &Collider2D_get_attachedRigidbody);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_CALL_RaycastTry2D", &Camera_RaycastTry2D);
}
