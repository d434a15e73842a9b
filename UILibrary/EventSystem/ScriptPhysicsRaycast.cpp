/*
 * Answers the event side's raycasts by calling the script physics API and translating its results
 * into Hit records. The two list queries append to the caller's vector and never clear it; a null
 * result array adds nothing. The single 2D ray reports only whether something was hit and at what
 * fraction.
 */
#include "UILibrary/EventSystem/ScriptPhysicsRaycast.h"

#include "ScriptApi/Physics.h"
#include "ScriptApi/Physics2D.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine::UI
{
void ScriptPhysicsRaycast::RaycastAll(const Ray& ray, float distance, int32_t layerMask, std::vector<Hit>& hits)
{
    const Ref<Array<Ref<RaycastHit>>> found = Physics::RaycastAll(ray, distance, layerMask);
    if (found == nullptr)
        return;
    for (const Ref<RaycastHit>& h : *found)
    {
        if (h == nullptr)
            continue;
        Hit hit;
        // A 3D hit without a collider is still added, with no game object set; the 2D query below
        // drops such hits.
        if (const Ref<Collider> collider = h->get_collider(); collider != nullptr)
            hit.gameObject = collider->get_gameObject();
        hit.distance = h->get_distance();
        hit.point = h->get_point();
        hit.normal = h->get_normal();
        hits.push_back(hit);
    }
}

void ScriptPhysicsRaycast::GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask, std::vector<Hit>& hits)
{
    const Ref<Array<Ref<RaycastHit2D>>> found = Physics2D::GetRayIntersectionAll(ray, distance, layerMask);
    if (found == nullptr)
        return;
    for (const Ref<RaycastHit2D>& h : *found)
    {
        const Ref<Collider2D> collider = h != nullptr ? h->get_collider() : Ref<Collider2D>();
        if (collider == nullptr)
            continue;
        Hit hit;
        hit.gameObject = collider->get_gameObject();
        hit.distance = h->get_distance();
        // 2D points and normals have no depth, so z is 0: a hit at (3, 4) becomes (3, 4, 0). The
        // full position of the transform goes into transformPosition below.
        hit.point = Vector3(h->get_point().x, h->get_point().y, 0.0f);
        hit.normal = Vector3(h->get_normal().x, h->get_normal().y, 0.0f);
        // The body's transform while the collider has one, else the collider's own.
        const Ref<Rigidbody2D> body = collider->get_attachedRigidbody();
        const Ref<Transform> t = body != nullptr ? body->get_transform() : collider->get_transform();
        if (t != nullptr)
            hit.transformPosition = t->get_position();
        hits.push_back(hit);
    }
}

bool ScriptPhysicsRaycast::Raycast2D(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float& fraction)
{
    const Ref<RaycastHit2D> hit = Physics2D::Raycast(origin, direction, distance, layerMask);
    if (hit == nullptr || hit->get_collider() == nullptr)
        return false;
    // Written only on a hit; after a miss the caller's value is unchanged.
    fraction = hit->get_fraction();
    return true;
}

ScriptPhysicsRaycast& ScriptPhysicsRaycast::Shared()
{
    // Kept for the run and never destroyed at exit, like the raycaster registry.
    static ScriptPhysicsRaycast* const s_Shared = new ScriptPhysicsRaycast();
    return *s_Shared;
}
} // namespace OrvanEngine::UI
