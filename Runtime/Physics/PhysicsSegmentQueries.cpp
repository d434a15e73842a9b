// The raycast interface over the physics manager and the kit: segments (moving
// particles) gather the shapes near their batch once, with one box overlap, and
// then sweep a sphere of their radius against the gathered shapes whose boxes
// they overlap.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/IRaycast.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// An axis-aligned box kept as middle and half size, so that an overlap test is one comparison per
// axis.
struct SegmentBox
{
    Vector3f center{0, 0, 0}, extents{0, 0, 0};
};

// Boxes that just touch count as overlapping: with centres 3 apart on x and extents of 1 and 2, 3
// <= 3 holds. One separated axis is enough to fail.
bool SegmentBoxesOverlap(const SegmentBox& a, const SegmentBox& b)
{
    return std::fabs(a.center.x - b.center.x) <= a.extents.x + b.extents.x && std::fabs(a.center.y - b.center.y) <= a.extents.y + b.extents.y &&
           std::fabs(a.center.z - b.center.z) <= a.extents.z + b.extents.z;
}

// A segment's box: its middle, half its span on each axis plus the radius.
SegmentBox SegmentBoxOf(const Vector3f& start, const Vector3f& end, float radius)
{
    // From (0,0,0) to (4,0,0) with radius 0.5 the centre is (2,0,0) and the extents are
    // (2.5,0.5,0.5).
    SegmentBox b;
    b.center = (start + end) * 0.5f;
    b.extents = Vector3f(std::fabs(end.x - start.x) * 0.5f + radius, std::fabs(end.y - start.y) * 0.5f + radius,
                         std::fabs(end.z - start.z) * 0.5f + radius);
    return b;
}

// The box around every start and end point of the batch, grown by its largest
// radius and a little more.
template <class T>
SegmentBox SegmentsBounds(const std::vector<T>& segments)
{
    // Starts inside out, so the first point replaces both corners. An empty batch would leave it
    // that way, which is why the callers return early when there are no segments.
    Vector3f lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vector3f hi(-lo.x, -lo.y, -lo.z);
    float radius = 0;
    for (const T& s : segments)
    {
        for (const Vector3f& p : {s.start, s.end})
        {
            lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        radius = std::max(radius, s.radius);
    }
    const float grow = radius + 1e-5f;
    SegmentBox b;
    b.center = (lo + hi) * 0.5f;
    b.extents = (hi - lo) * 0.5f + Vector3f(grow, grow, grow);
    return b;
}

// Turns the kit's minimum and maximum corners into centre and half size. The small margin gives
// flat shapes some thickness and keeps rounding from losing a shape that only just touches.
SegmentBox SegmentShapeBox(const physkit::Shape& shape)
{
    const physkit::Bounds w = shape.GetWorldBounds(1.0f);
    SegmentBox b;
    b.center = Vector3f((w.minimum.x + w.maximum.x) * 0.5f, (w.minimum.y + w.maximum.y) * 0.5f, (w.minimum.z + w.maximum.z) * 0.5f);
    b.extents = Vector3f((w.maximum.x - w.minimum.x) * 0.5f + 1e-5f, (w.maximum.y - w.minimum.y) * 0.5f + 1e-5f,
                         (w.maximum.z - w.minimum.z) * 0.5f + 1e-5f);
    return b;
}

// Collects the shapes the batch's box overlaps that pass the query rules (trigger
// rule, detect-collisions switch, layer mask), at most `limit`, and lets the kit
// report none of them. The kit has no height fields, which would be kept first.
class SegmentGatherFilter : public physkit::QueryFilterCallback
{
public:
    SegmentGatherFilter(uint32_t mask, int32_t rule, size_t limit, std::vector<const physkit::Shape*>& out) : m_Mask(mask), m_Limit(limit), m_Out(out)
    {
        const PhysicsManager* manager = GetPhysicsManagerIfExists();
        // An explicit rule wins. Any other value falls back on the manager's setting, and on
        // hitting triggers when there is no manager.
        m_HitTriggers = rule == kQueryTriggerCollide ? true : (rule == kQueryTriggerIgnore ? false : (!manager || manager->m_QueriesHitTriggers));
    }
    // Gathering is a side effect here: every path answers kHitNone, and accepted shapes go into
    // m_Out instead of the kit's results.
    physkit::HitType PreFilter(const physkit::FilterData&, const physkit::Shape& shape, const physkit::Actor& actor) override
    {
        if ((shape.GetFlags() & physkit::kShapeTrigger) && !m_HitTriggers)
            return physkit::kHitNone;
        // An actor without a body has no such switch, so its shapes go on to the layer test.
        if (const Rigidbody* body = RigidbodyOfActor(&actor))
            if (!body->GetDetectCollisions())
                return physkit::kHitNone;
        // The layer sits in the low byte of word0. The remainder keeps the shift below within 32
        // bits: a byte of 5 stays 5, and 40 becomes 8.
        const uint32_t layer = (shape.GetQueryFilterData().word0 & 0xFF) % 32;
        // Once the list is full further shapes are dropped, so which ones stay depends on the
        // order in which the kit visits them.
        if ((m_Mask & (1u << layer)) && m_Out.size() < m_Limit)
            m_Out.push_back(&shape);
        return physkit::kHitNone;
    }
    physkit::HitType PostFilter(const physkit::FilterData&, const physkit::QueryHit&) override { return physkit::kHitNone; }

private:
    uint32_t m_Mask;
    size_t m_Limit;
    // Refers to the caller's vector, which must outlive the filter.
    std::vector<const physkit::Shape*>& m_Out;
    bool m_HitTriggers = true;
};

// OverlapTouches wants a receiver, but the gather filter rejects every shape, so there is nothing
// here to keep.
class SegmentNoTouches : public physkit::TouchReceiver
{
public:
    bool ProcessTouches(const physkit::QueryHit*, uint32_t) override { return true; }
};

// Keeps the shape's box beside it, so the world bounds are worked out once per call and not once
// per segment.
struct SegmentCandidate
{
    const physkit::Shape* shape;
    SegmentBox box;
};

// The sweep's box: its middle, half its reach plus the radius, a little more.
SegmentBox SegmentSweepBox(const Vector3f& origin, const Vector3f& direction, float length, float radius)
{
    // The direction must have unit length, or the box would not match the sweep. Direction (1,0,0)
    // and length 4 put the centre 2 ahead of the origin.
    const Vector3f half = direction * (length * 0.5f);
    SegmentBox b;
    b.center = origin + half;
    b.extents = Vector3f(std::fabs(half.x) + radius + 1e-5f, std::fabs(half.y) + radius + 1e-5f, std::fabs(half.z) + radius + 1e-5f);
    return b;
}

// The nearest hit on a solid collider; a nearer trigger or a shape without a
// collider does not hide it.
bool SweepSegmentClosestHit(const std::vector<SegmentCandidate>& candidates, const Vector3f& origin, const Vector3f& direction, float length, float radius,
                            bool interior, SegmentCollision& out)
{
    const SegmentBox sweep = SegmentSweepBox(origin, direction, length, radius);
    // Holds the squared distance from the start to the nearest contact so far. Candidates are
    // ranked by this and not by the sweep distance.
    float best = std::numeric_limits<float>::infinity();
    for (const SegmentCandidate& c : candidates)
    {
        // The cheap box test comes first, so the exact sweep runs only for shapes within reach.
        if (!c.shape || !SegmentBoxesOverlap(c.box, sweep))
            continue;
        physkit::QueryHit hit;
        if (!physkit::SweepSphereAgainstShape(*c.shape, ToKit(origin), radius, ToKit(direction), length, interior, hit))
            continue;
        // Without interior hits only contacts strictly ahead count, so a distance of 0 is dropped.
        // With them, anything above -1 passes, for example -0.2.
        if (!(interior ? hit.distance > -1.0f : hit.distance > 0.0f))
            continue;
        const Vector3f position = FromKit(hit.position);
        const float q = SqrMagnitude(origin - position);
        const Collider* collider = static_cast<const Collider*>(c.shape->userData);
        // Written as !(q < best) so that a NaN distance is refused too. On a tie the earlier
        // candidate stays. The null test must come before GetIsTrigger.
        if (!(q < best) || !collider || collider->GetIsTrigger())
            continue;
        out.colliderID = collider->GetInstanceID();
        const Rigidbody* body = collider->GetAttachedRigidbody();
        // Without a body the collider's own ID stands in, so bodyID is filled in for each hit.
        out.bodyID = body ? body->GetInstanceID() : collider->GetInstanceID();
        if (hit.distance > 0)
        {
            out.position = position;
            out.normal = FromKit(hit.normal);
        }
        else
        {
            // Started inside: the normal points from the contact back to the start.
            const float d = std::sqrt(q);
            // With start (0,2,0), contact (0,1.5,0) and radius 1, d is 0.5, the normal is (0,1,0)
            // and the position becomes (0,1,0). If the contact lies on the start there is no
            // direction to take, and up is used instead of dividing by zero.
            out.normal = d > 1e-5f ? (origin - position) / d : Vector3f(0, 1, 0);
            out.position = origin - out.normal * radius;
        }
        best = q;
    }
    // Still infinite when no candidate passed; `out` has then not been written.
    return best < std::numeric_limits<float>::infinity();
}

// Stops at the first touch and does not look at collider or trigger flag: the caller has already
// chosen the shapes. Interior hits are on, so a segment that starts inside a shape counts.
bool SweepSegmentAnyHit(const std::vector<SegmentCandidate>& candidates, const Vector3f& origin, const Vector3f& direction, float length, float radius)
{
    const SegmentBox sweep = SegmentSweepBox(origin, direction, length, radius);
    for (const SegmentCandidate& c : candidates)
    {
        physkit::QueryHit hit;
        if (SegmentBoxesOverlap(c.box, sweep) && physkit::SweepSphereAgainstShape(*c.shape, ToKit(origin), radius, ToKit(direction), length, true, hit))
            return true;
    }
    return false;
}

class PhysicsRaycastInterface final : public IRaycast
{
public:
    // Returns how many hits were written, at most one per segment, packed at the front of `out`.
    // The vector is never shrunk, so entries past the returned count are leftovers and must not be
    // read.
    int32_t CollideSegments(const std::vector<CollisionSegment>& segments, std::vector<SegmentCollision>& out, uint32_t layerMask, bool includeDynamic,
                            int32_t maxShapes, int32_t triggerRule, bool acceptInteriorHits) override
    {
        physkit::Scene* scene = GetPhysicsScene();
        // A negative maxShapes has to stop here: cast to size_t below, it would become a huge
        // limit.
        if (maxShapes < 1 || segments.empty() || !scene)
            return 0;
        const SegmentBox bounds = SegmentsBounds(segments);
        std::vector<const physkit::Shape*> shapes;
        SegmentGatherFilter gather(layerMask, triggerRule, size_t(maxShapes), shapes);
        physkit::QueryFilter filter;
        // Static actors are always searched, dynamic ones only on request. The prefilter flag is
        // what asks the kit to call `gather`.
        filter.flags = physkit::kQueryStatic | physkit::kQueryPrefilter | (includeDynamic ? physkit::kQueryDynamic : 0u);
        filter.callback = &gather;
        SegmentNoTouches none;
        // The bounds are axis-aligned, hence the identity rotation. The useful result is `shapes`,
        // filled by the filter during this call.
        scene->OverlapTouches(physkit::Geometry::Box(ToKit(bounds.extents)), ToKitPose(bounds.center, Quaternionf(0, 0, 0, 1)), filter, none);
        std::vector<SegmentCandidate> candidates;
        candidates.reserve(shapes.size());
        for (const physkit::Shape* s : shapes)
            candidates.push_back({s, SegmentShapeBox(*s)});

        // Sized before the loop: `written` never exceeds i, so the writes below stay in range.
        if (out.size() < segments.size())
            out.resize(segments.size());
        int32_t written = 0;
        for (size_t i = 0; i < segments.size(); ++i)
        {
            const CollisionSegment& s = segments[i];
            const SegmentBox box = SegmentBoxOf(s.start, s.end, s.radius);
            // A segment near none of the gathered shapes is done here, before the square root and
            // the sweeps.
            if (std::none_of(candidates.begin(), candidates.end(), [&](const SegmentCandidate& c) { return SegmentBoxesOverlap(box, c.box); }))
                continue;
            const Vector3f d = s.end - s.start;
            const float length2 = SqrMagnitude(d);
            // The limit is on the squared length, so segments up to 1e-6 long are skipped. They
            // have no usable direction, and dividing by a zero length would give NaN.
            if (length2 <= 1e-12f)
                continue;
            const float length = std::sqrt(length2);
            SegmentCollision hit;
            if (SweepSegmentClosestHit(candidates, s.start, d / length, length, s.radius, acceptInteriorHits, hit))
            {
                // Ties the packed entry to its segment: if only segments 0 and 2 hit,
                // out[0].segment is 0 and out[1].segment is 2.
                hit.segment = uint32_t(i);
                out[size_t(written++)] = hit;
            }
        }
        return written;
    }

    // Tests against a given list of colliders instead of the scene, so layers and trigger rules
    // play no part. A segment whose box meets no candidate keeps the `result` it came with.
    void TestSegmentsAgainstColliders(std::vector<TriggerSegment>& segments, Collider* const* colliders, int32_t count) override
    {
        if (segments.empty() || !colliders || count <= 0)
            return;
        const SegmentBox bounds = SegmentsBounds(segments);
        std::vector<SegmentCandidate> candidates;
        for (int32_t i = 0; i < count; ++i)
        {
            const Collider* c = colliders[i];
            // Leaves out empty slots, colliders that have no shape at the moment, and those whose
            // object is missing or inactive.
            if (!c || !c->GetShape() || !c->GetGameObjectPtr() || !c->GetGameObject().IsActiveInHierarchy())
                continue;
            const SegmentBox box = SegmentShapeBox(*c->GetShape());
            if (SegmentBoxesOverlap(box, bounds))
                candidates.push_back({c->GetShape(), box});
        }
        for (TriggerSegment& s : segments)
        {
            const SegmentBox box = SegmentBoxOf(s.start, s.end, s.radius);
            if (std::none_of(candidates.begin(), candidates.end(), [&](const SegmentCandidate& c) { return SegmentBoxesOverlap(box, c.box); }))
                continue;
            const Vector3f d = s.end - s.start;
            const float length2 = SqrMagnitude(d);
            // Unlike CollideSegments, this keeps a segment that does not move: it is swept over
            // length 0, a test at its start point. The direction then only has to be a valid unit
            // vector.
            const float length = length2 > 1e-12f ? std::sqrt(length2) : 0.0f;
            const Vector3f direction = length > 0 ? d / length : Vector3f(0, 1, 0);
            s.result = SweepSegmentAnyHit(candidates, s.start, direction, length, s.radius) ? 1 : 0;
        }
    }

    // Without a manager this is a miss, and `hit` is left as it was.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask, int32_t triggerRule, RaycastHit& hit, float maxDistance) override
    {
        PhysicsManager* manager = GetPhysicsManagerIfExists();
        return manager && manager->Raycast(origin, direction, hit, maxDistance, layerMask, triggerRule);
    }

    void RaycastAll(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask, int32_t triggerRule, std::vector<RaycastHit>& hits,
                    float maxDistance) override
    {
        PhysicsManager* manager = GetPhysicsManagerIfExists();
        if (!manager)
            return;
        const std::vector<RaycastHit> found = manager->RaycastAll(origin, direction, maxDistance, layerMask, triggerRule);
        // Appends, so hits the caller already had stay in front.
        hits.insert(hits.end(), found.begin(), found.end());
    }

    GameObject* GetHitGameObject(const RaycastHit& hit) override
    {
        if (!hit.m_Collider)
            return nullptr;
        // The body's object takes precedence: a hit on a child's collider reports the object that
        // carries the Rigidbody.
        if (Rigidbody* body = hit.m_Collider->GetAttachedRigidbody())
            return body->GetGameObjectPtr();
        return hit.m_Collider->GetGameObjectPtr();
    }
};
} // namespace

// The caller owns the result and hands it back to DestroyRaycastInterface.
IRaycast* CreateRaycastInterface() { return new PhysicsRaycastInterface(); }
void DestroyRaycastInterface(IRaycast* raycast) { delete raycast; }
