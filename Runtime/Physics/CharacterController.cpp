/*
 * Moves a capsule through the physics scene and keeps it in step with the object's transform.
 * Create builds the kit's controller from the serialized fields and the world scale, and Cleanup
 * releases it. Move places the capsule at the transform, lets the kit sweep it through the contact
 * filter, writes the result back and only then sends the collected hits to scripts. SimpleMove
 * adds gravity on top of Move, while OnTransformChanged handles changes made from outside. A null
 * m_Controller means there is no capsule, and the methods that use it test for that first.
 */
#include "Runtime/Physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "ScriptApi/Physics.h"

namespace
{
// Goes through a SettingsVector3 and copies it back afterwards, so one function serves both
// directions: a read lands in v, and a write leaves v as it was.
template <class T>
void ControllerTransferVector3(T& transfer, Vector3f& v, const char* name)
{
    SettingsVector3 s{v.x, v.y, v.z};
    transfer.Transfer(s, name);
    v = Vector3f(s.x, s.y, s.z);
}

// Hits of one move, sent as OnControllerColliderHit once the move is done.
struct ControllerHitRecord
{
    InstanceID collider;
    Vector3f point, normal, direction;
    float length;
};

// A move reports a handful of hits (its up, side, down and slide passes): they are kept
// on the stack, so a crowd's moves make no heap allocation.
class ControllerHitCollector : public physkit::ControllerHitReport
{
public:
    // Hits 0 to 15 live in the inline array; the 17th, index 16, becomes m_Overflow[0]. OnShapeHit
    // and operator[] must split at the same number.
    static constexpr size_t kInline = 16;
    size_t Count() const { return m_Count; }
    const ControllerHitRecord& operator[](size_t i) const { return i < kInline ? m_Inline[i] : m_Overflow[i - kInline]; }
    void OnShapeHit(const physkit::ControllerShapeHit& h) override
    {
        // The collider is found through the shape's userData, which Create sets for controllers. A
        // hit on a shape without one has nothing to report and is dropped.
        Collider* c = h.shape ? static_cast<Collider*>(h.shape->userData) : nullptr;
        if (!c)
            return;
        // Keeps the collider's instance ID instead of its pointer, because a script run for an
        // earlier hit may destroy the collider before this record is sent.
        const ControllerHitRecord r{c->GetInstanceID(), Vector3f(float(h.worldPos[0]), float(h.worldPos[1]), float(h.worldPos[2])), FromKit(h.worldNormal),
                                    FromKit(h.dir), h.length};
        if (m_Count < kInline)
            m_Inline[m_Count] = r;
        else
            m_Overflow.push_back(r);
        ++m_Count;
    }
    // Turns a hit on another controller into a hit on the first shape of its actor. That is the
    // shape Create tags with its CharacterController, so the report names that controller as the
    // collider.
    void OnControllerHit(const physkit::ControllerShapeHit& h) override
    {
        if (h.other && h.other->GetActor() && !h.other->GetActor()->GetShapes().empty())
        {
            physkit::ControllerShapeHit copy = h;
            copy.shape = h.other->GetActor()->GetShapes()[0];
            OnShapeHit(copy);
        }
    }

private:
    ControllerHitRecord m_Inline[kInline];
    std::vector<ControllerHitRecord> m_Overflow;
    size_t m_Count = 0;
};
// The collector of the move now running on this thread, or null between moves. Move sets it just
// before the kit's sweep and clears it right after, since it points at a local of Move.
thread_local ControllerHitCollector* t_ControllerHits = nullptr;

// The report callback is fixed when a controller is created, but the collector exists for a single
// move. This one shared, stateless object bridges the two by passing hits to the current thread's
// collector, and drops them when there is none.
class ControllerHitForwarder : public physkit::ControllerHitReport
{
public:
    void OnShapeHit(const physkit::ControllerShapeHit& h) override
    {
        if (t_ControllerHits)
            t_ControllerHits->OnShapeHit(h);
    }
    void OnControllerHit(const physkit::ControllerShapeHit& h) override
    {
        if (t_ControllerHits)
            t_ControllerHits->OnControllerHit(h);
    }
} s_ControllerHitForwarder;

// What a move's sweeps may meet: not the controller's own shape, not a layer
// its layer ignores, and never a collider on its own object or below it.
// Runs for every broad-phase candidate of every sweep, so the cheap tests come first.
class ControllerContactFilter : public physkit::QueryFilterCallback
{
public:
    const physkit::Shape* own = nullptr;
    const Transform* ownTransform = nullptr;
    const GameObject* ownObject = nullptr;
    const PhysicsManager* manager = nullptr;
    // Without children nothing can sit below the controller, so PreFilter skips the walk up the
    // parents.
    bool ownHasChildren = false;
    physkit::HitType PreFilter(const physkit::FilterData& data, const physkit::Shape& shape, const physkit::Actor&) override
    {
        // The low byte of word0 holds the layer, as Create writes it for the controller's own
        // shape. Both sides are masked, so other bits in the word do not disturb the lookup.
        if (manager && manager->GetIgnoreLayerCollision(int32_t(data.word0 & 0xFF), int32_t(shape.GetQueryFilterData().word0 & 0xFF)))
            return physkit::kHitNone;
        if (&shape == own)
            return physkit::kHitNone;
        if (const Collider* c = static_cast<const Collider*>(shape.userData))
            if (GameObject* go = c->GetGameObjectPtr())
            {
                if (go == ownObject)
                    return physkit::kHitNone;
                // The walk starts at the parent because the object itself was compared just above.
                // It climbs to the root, so a collider several levels below the controller is
                // excluded too.
                if (ownHasChildren)
                    for (const Transform* t = go->GetTransform()->GetParent(); t; t = t->GetParent())
                        if (t == ownTransform)
                            return physkit::kHitNone;
            }
        return physkit::kHitBlock;
    }
    // Move asks for kQueryPrefilter alone, so the choice is made in PreFilter; this answer keeps
    // the hit as a blocking one.
    physkit::HitType PostFilter(const physkit::FilterData&, const physkit::QueryHit&) override { return physkit::kHitBlock; }
};

// Two controllers meet unless the layer matrix keeps their layers apart.
class ControllerFilterCallback : public physkit::ControllerFilterCallback
{
public:
    bool Filter(const physkit::Controller& a, const physkit::Controller& b) override
    {
        const auto* ca = static_cast<const CharacterController*>(a.GetUserData());
        const auto* cb = static_cast<const CharacterController*>(b.GetUserData());
        // Without a physics manager there is no layer matrix to ask, and the controllers are left
        // to collide.
        PhysicsManager* manager = GetPhysicsManagerIfExists();
        if (!ca || !cb || !manager)
            return true;
        const int32_t la = ca->GetGameObject().GetLayer(), lb = cb->GetGameObject().GetLayer();
        return !manager->GetIgnoreLayerCollision(la, lb);
    }
} s_ControllerFilter;
} // namespace

template <class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit");
    transfer.Transfer(m_StepOffset, "m_StepOffset");
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    ControllerTransferVector3(transfer, m_Center, "m_Center");
}
ORVAN_IMPLEMENT_SERIALIZE(CharacterController)

CharacterController::~CharacterController() {}

void CharacterController::Reset()
{
    Super::Reset();
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_SkinWidth = 0.08f;
    m_MinMoveDistance = 0.001f;
    m_Center = Vector3f(0, 0, 0);
}

// Brings out-of-range values back to ones Create can use, reporting each correction. A limit of
// exactly 90 counts as too large and becomes 89.9, whose cosine, about 0.0017, is still above
// zero.
void CharacterController::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_SlopeLimit < 0)
    {
        ErrorStringObject("Slope Limit should be positive or zero, clamping to zero.", GetInstanceID());
        m_SlopeLimit = 0;
    }
    if (m_SlopeLimit >= 90)
    {
        ErrorStringObject("Slope Limit must be smaller than 90 degrees.", GetInstanceID());
        m_SlopeLimit = 89.9f;
    }
    if (m_SkinWidth <= 0)
    {
        ErrorStringObject("Skin Width must be positive.", GetInstanceID());
        m_SkinWidth = 0.01f;
    }
    if (m_StepOffset < 0)
    {
        ErrorStringObject("Step Offset must be positive.", GetInstanceID());
        m_StepOffset = 0;
    }
    // The setter refuses triggers, but a loaded value does not pass through it, so the flag is
    // forced off here as well.
    m_IsTrigger = false;
}

// Never changes the flag: true is refused with an error, and false asks for what already holds.
void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
}

// Rebuilds from scratch and may be called at any time, since it starts with Cleanup. When the
// component should not exist, the kit is absent or creation fails, m_Controller stays null.
void CharacterController::Create()
{
    Cleanup();
    physkit::ControllerManager* kit = GetPhysicsControllerManager();
    if (!ShouldExist() || !kit)
        return;
    Transform& t = GetComponentTransform();
    const Vector3f s = t.GetLossyScale();
    // A capsule has one radius, so the wider horizontal axis decides, and the sign of a mirrored
    // scale is ignored. A radius of 0.3 under scale (2, 1, -3) becomes 0.9.
    const float radial = std::max(std::fabs(s.x), std::fabs(s.z));
    physkit::CapsuleControllerDesc d;
    // The default height 2 and radius 0.3 at scale 1 give 2 - 0.6 = 1.4 between the centres. If
    // the caps alone exceed the height, the 0.001 floor leaves nearly a sphere, taller than
    // m_Height asks for.
    d.radius = std::max(m_Radius * radial, 1e-3f);
    // The kit's height is between the cap centres.
    d.height = std::max(m_Height * std::fabs(s.y) - 2 * d.radius, 1e-3f);
    d.stepOffset = m_StepOffset;
    // The bound is the full capsule height, 1.4 + 0.6 = 2 with the defaults. Only the descriptor
    // is clamped; m_StepOffset keeps its value, so the error returns on the next Create.
    if (d.stepOffset > d.height + 2 * d.radius)
    {
        ErrorStringObject("Step Offset must be less or equal to <scaled Height> + <scaled Radius> * 2", GetInstanceID());
        d.stepOffset = d.height + 2 * d.radius;
    }
    // The limit goes in as a cosine, so a steeper limit is a smaller number: 45 degrees gives
    // about 0.707.
    d.slopeLimit = std::cos(m_SlopeLimit * 3.14159265f / 180.0f);
    d.contactOffset = std::max(m_SkinWidth, 1e-4f);
    d.reportCallback = &s_ControllerHitForwarder;
    d.material = physkit::GetDefaultMaterial();
    d.userData = static_cast<Object*>(this);
    // The centre offset is scaled but not rotated. Move and OnTransformChanged compute it the same
    // way; a change in one place alone would shift the object against its capsule.
    const Vector3f c = t.GetPosition() + Vector3f(m_Center.x * s.x, m_Center.y * s.y, m_Center.z * s.z);
    d.position[0] = c.x;
    d.position[1] = c.y;
    d.position[2] = c.z;
    m_Controller = kit->CreateController(d);
    if (!m_Controller)
        return;
    m_Shape = m_Controller->GetActor()->GetShapes()[0];
    // Lets the hit collector and the contact filter get from the bare shape back to this
    // component.
    m_Shape->userData = this;
    physkit::FilterData filter;
    filter.word0 = GetGameObject().GetLayer();
    m_Shape->SetSimulationFilterData(filter);
    m_Shape->SetQueryFilterData(filter);
}

// Ends the collider's pairs while its shape still exists, then releases the controller. Both
// pointers are nulled, so a second call releases nothing twice.
void CharacterController::Cleanup()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->EndPairsOfCollider(*this);
    if (m_Controller)
        m_Controller->Release();
    m_Controller = nullptr;
    m_Shape = nullptr;
}

// Returns the kit's collision flags for the move. 0 means that nothing was touched, but also that
// there is no capsule or that the motion was refused.
int32_t CharacterController::Move(const Vector3f& motion)
{
    if (!m_Controller)
        return 0;
    // A motion the kit cannot hold would leave the capsule, and the transform, at NaN for good.
    const float largest = physkit::kLargestMagnitude;
    // Written as a negated "within range" test so that NaN is caught: comparing NaN gives false,
    // which the negation turns into a refusal. Testing for "greater than largest" would let it
    // through.
    if (!(std::fabs(motion.x) <= largest && std::fabs(motion.y) <= largest && std::fabs(motion.z) <= largest))
    {
        ErrorStringObject(FormatString("CharacterController.Move was given the motion (%g, %g, %g), which is not finite or too large; it is ignored.",
                                       double(motion.x), double(motion.y), double(motion.z))
                              .c_str(),
                          GetInstanceID());
        return 0;
    }
    // Taken now because the reports below run scripts that may destroy this object; from there on
    // it is looked up by ID.
    const InstanceID self = GetInstanceID();
    Transform& t = GetComponentTransform();
    const Vector3f s = t.GetLossyScale();
    const Vector3f centre(m_Center.x * s.x, m_Center.y * s.y, m_Center.z * s.z);
    // The transform may have moved since the last move.
    const Vector3f start = t.GetPosition() + centre;
    const double at[3] = {start.x, start.y, start.z};
    m_Controller->SetPosition(at);

    ControllerContactFilter contacts;
    contacts.own = m_Shape;
    contacts.ownTransform = &t;
    contacts.ownObject = GetGameObjectPtr();
    contacts.manager = GetPhysicsManagerIfExists();
    contacts.ownHasChildren = t.GetChildCount() > 0;
    physkit::ControllerFilters filters;
    // The filters hold pointers to ownData and contacts, so both must stay in scope until the
    // kit's Move returns.
    const physkit::FilterData ownData = m_Shape ? m_Shape->GetQueryFilterData() : physkit::FilterData{};
    filters.filterData = &ownData;
    filters.filterCallback = &contacts;
    filters.filterFlags = physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter;
    filters.controllerFilter = &s_ControllerFilter;
    ControllerHitCollector hits;
    t_ControllerHits = &hits;
    const TimeManager* time = GetTimeManagerIfExists();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    const uint8_t flags = m_Controller->Move(ToKit(motion), m_MinMoveDistance, dt, filters);
    // Cleared before any script runs: a script may call Move on another controller, which installs
    // and clears a collector of its own.
    t_ControllerHits = nullptr;

    double now[3];
    m_Controller->GetPosition(now);
    Vector3f end{float(now[0]), float(now[1]), float(now[2])};
    if (!std::isfinite(end.x) || !std::isfinite(end.y) || !std::isfinite(end.z))
    {
        // The kit lost the capsule: it stays where the move began.
        ErrorStringObject("CharacterController.Move could not be carried out: the capsule's new position is not finite.", GetInstanceID());
        m_Controller->SetPosition(at);
        end = start;
    }
    // Measured from the distance really covered, not the one asked for: a motion of 1 that a wall
    // stops after 0.25 gives 12.5 at a dt of 0.02. A zero dt would divide by zero, so it yields no
    // velocity.
    m_Velocity = dt > 0 ? (end - start) / dt : Vector3f(0, 0, 0);
    // Makes OnTransformChanged ignore the position written here; the capsule is already there and
    // must not be treated as teleported.
    m_Moving = true;
    t.SetPosition(end - centre);
    m_Moving = false;

    // The hits reach the scripts after the move; a script may disable or destroy
    // the controller, which ends the reports.
    for (size_t i = 0; i < hits.Count(); ++i)
    {
        const ControllerHitRecord& h = hits[i];
        // Looked up again for every hit, since the script called for the previous one may have
        // destroyed the component or released its capsule.
        CharacterController* me = static_cast<CharacterController*>(ResolveInstanceID(self));
        if (!me || !me->m_Controller)
            break;
        // The hit's script object only for an object with a receiver of it.
        if (!me->GetGameObjectPtr() || !me->GetGameObject().WillHandleMessage(kMessageOnControllerColliderHit))
            continue;
        // The collider may be gone by now; the hit is still sent, with an empty collider
        // reference.
        Collider* other = static_cast<Collider*>(ResolveInstanceID(h.collider));
        OrvanEngine::Ref<OrvanEngine::ControllerColliderHit> hit = OrvanEngine::New<OrvanEngine::ControllerColliderHit>();
        hit->m_Controller = GetScriptingObjectFor(me).As<OrvanEngine::CharacterController>();
        hit->m_Collider = other ? GetScriptingObjectFor(other).As<OrvanEngine::Collider>() : OrvanEngine::Ref<OrvanEngine::Collider>();
        hit->m_Point = OrvanEngine::Vector3(h.point.x, h.point.y, h.point.z);
        hit->m_Normal = OrvanEngine::Vector3(h.normal.x, h.normal.y, h.normal.z);
        hit->m_MoveDirection = OrvanEngine::Vector3(h.direction.x, h.direction.y, h.direction.z);
        hit->m_MoveLength = h.length;
        MessageData data;
        data.type = MessageIdentifier::kScriptObject;
        data.scriptObject = hit.Get();
        me->SendMessageToGameObject(kMessageOnControllerColliderHit, data);
    }
    return flags;
}

// Moves at a horizontal speed and lets gravity supply the vertical part; speed.y is not used.
// Returns whether the capsule touched something below it.
bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const TimeManager* time = GetTimeManagerIfExists();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    const double now = time ? time->GetCurTime() : 0.0;
    // Air speed is kept between calls of one run of frames, reset after a pause.
    if (m_LastSimpleMoveTime < 0 || now - m_LastSimpleMoveTime > 0.5)
        m_FallSpeed = 0;
    // Stored on every call, so the half second counts from the latest call and not from the start
    // of a fall: a gap of 0.4 keeps the fall speed, one of 0.6 drops it.
    m_LastSimpleMoveTime = now;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    const float g = manager ? manager->GetGravity().y : -9.81f;
    // Speed builds up over calls while airborne. With g = -9.81 and dt = 0.02 the first call
    // reaches -0.196 and moves down about 0.004; the second reaches -0.392 and moves about 0.008.
    m_FallSpeed += g * dt;
    const Vector3f motion(speed.x * dt, m_FallSpeed * dt, speed.z * dt);
    const int32_t flags = Move(motion);
    // Contact at the sides or above does not count as ground, nor does the 0 Move returns when it
    // did nothing.
    const bool grounded = (flags & physkit::kCollisionDown) != 0;
    if (grounded)
        m_FallSpeed = 0;
    return grounded;
}

void CharacterController::OnTransformChanged(uint32_t mask)
{
    if (m_Moving || !m_Controller)
        return;
    // Scale is built into the capsule's size, and a new parent can change the world scale, so both
    // need a rebuild. Create also places the capsule, which is why nothing follows it.
    if (mask & (kTransformChangedScale | kTransformChangedParent))
    {
        Create();
        return;
    }
    // Teleported: the capsule goes where the transform is.
    Transform& t = GetComponentTransform();
    const Vector3f s = t.GetLossyScale();
    const Vector3f c = t.GetPosition() + Vector3f(m_Center.x * s.x, m_Center.y * s.y, m_Center.z * s.z);
    const double at[3] = {c.x, c.y, c.z};
    m_Controller->SetPosition(at);
}

// Without a live capsule the value is just stored until the next Create. Zero or a negative radius
// is stored as given; Create raises the capsule's own radius to 0.001.
void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Controller)
        Create();
}

// The height is unscaled and includes both caps: at scale 1, a height of 1 with radius 0.3 leaves
// 0.4 between the cap centres after the rebuild.
void CharacterController::SetHeight(float height)
{
    m_Height = height;
    if (m_Controller)
        Create();
}
