/*
 * Turns collider settings into a live kit shape and keeps the two in step. Waking, enabling and
 * the setters lead to Create, which first runs Cleanup, then asks the concrete class for its
 * geometry and hangs the shape on the attached body's actor or on a static actor. Create sets
 * m_Body before it calls GetGeometry, because the mesh collider's answer depends on the body.
 * Transform and layer messages come in through registered callbacks and rebuild, move or refilter
 * the shape. A null m_Shape means the collider has nothing in the physics scene.
 */
#include "Runtime/Physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
void ColliderTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    // intValue carries the mask of kTransformChanged bits that OnTransformChanged tests.
    static_cast<Collider*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.intValue));
}
void ColliderLayersChangedMessage(Object* receiver, int, MessageData&) { static_cast<Collider*>(receiver)->OnLayersChanged(); }

Vector3f ColliderAbs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
bool ColliderFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vector3f ColliderScaled(const Vector3f& a, const Vector3f& s) { return Vector3f(a.x * s.x, a.y * s.y, a.z * s.z); }

template <class T>
void TransferVector3(T& transfer, Vector3f& v, const char* name)
{
    // The detour through SettingsVector3 serves reading and writing with the same code: the local
    // starts from v, and whatever it holds after the transfer goes back into v.
    SettingsVector3 s{v.x, v.y, v.z};
    transfer.Transfer(s, name);
    v = Vector3f(s.x, s.y, s.z);
}
} // namespace

// ---------------------------------------------------------------- Collider

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled");
    // Two bools leave the stream at an odd offset; aligning here lets the fields of the derived
    // colliders start on a boundary.
    transfer.Align();
}
ORVAN_IMPLEMENT_SERIALIZE(Collider)

physkit::Material Collider::GetKitMaterial() const
{
    // No class of this system carries a kit material of its own, so whatever the
    // reference names, the shape takes the kit's default material.
    return physkit::GetDefaultMaterial();
}

void Collider::SetMaterial(InstanceID material)
{
    m_Material.SetInstanceID(material);
    // The material can be swapped on the live shape, so contacts survive, unlike a change of
    // dimensions, which goes through Create.
    if (m_Shape)
        m_Shape->SetMaterial(GetKitMaterial());
}

Collider::~Collider() {}

void Collider::InitializeClass()
{
    // The callbacks call through a Collider pointer, and OnTransformChanged is virtual, so an
    // override in a derived class is reached without a registration of its own.
    RegisterMessageCallback(ClassID(Collider), kMessageOnTransformChanged, &ColliderTransformChangedMessage, kMessageOnTransformChanged.parameterClassId);
    RegisterMessageCallback(ClassID(Collider), kMessageOnLayersChanged, &ColliderLayersChangedMessage, kMessageOnLayersChanged.parameterClassId);
}

void Collider::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Create begins with Cleanup, so waking the same collider again replaces its shape rather than
    // adding a second one.
    Create();
}

void Collider::Deactivate(int deactivateOperation)
{
    // The shape goes before the base class deactivates, while the component's links to its object
    // and body are still in place.
    Cleanup();
    Super::Deactivate(deactivateOperation);
}

void Collider::CleanupBeforeDestroy()
{
    // Messages queued by this collider, such as a refused mesh, hold its instance ID; they are
    // dropped so that none is reported for an object that is gone.
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->DropDeferredMessages(GetInstanceID());
    Cleanup();
    Super::CleanupBeforeDestroy();
}

// The one test of whether a shape may exist. Create asks it after clearing the old shape, so a
// collider that fails it ends up with none.
bool Collider::ShouldExist() const { return m_Enabled && GetGameObjectPtr() && IsActive() && GetPhysicsScene(); }

uint32_t Collider::ShapeFlags() const
{
    // A trigger gives up kShapeSimulation for kShapeTrigger, so it is never both; either kind
    // stays visible to scene queries.
    return m_IsTrigger ? (physkit::kShapeTrigger | physkit::kShapeSceneQuery) : (physkit::kShapeSimulation | physkit::kShapeSceneQuery);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // The flag must change before Create runs, since ShouldExist reads it and would otherwise
    // refuse the shape.
    m_Enabled = enabled;
    if (enabled)
        Create();
    else
        Cleanup();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    // ShapeFlags is read only when a shape is made, so a live shape has to be rebuilt to change
    // its role.
    if (m_Shape)
        Create();
}

void Collider::GetBounds(Vector3f& center, Vector3f& extents) const
{
    center = extents = Vector3f(0, 0, 0);
    if (!m_Shape)
        return;
    const physkit::Bounds b = m_Shape->GetWorldBounds();
    // The kit gives opposite corners: minimum x -1 and maximum x 3 become centre (-1 + 3) / 2 = 1
    // and extent (3 + 1) / 2 = 2, a half size.
    center = Vector3f((b.minimum.x + b.maximum.x) * 0.5f, (b.minimum.y + b.maximum.y) * 0.5f, (b.minimum.z + b.maximum.z) * 0.5f);
    extents = Vector3f((b.maximum.x - b.minimum.x) * 0.5f, (b.maximum.y - b.minimum.y) * 0.5f, (b.maximum.z - b.minimum.z) * 0.5f);
}

void Collider::Create()
{
    // The call is virtual, so a mesh collider also lets go of its own baked mesh here. The old
    // shape is gone even if a later step refuses the new one.
    Cleanup();
    physkit::Scene* scene = GetPhysicsScene();
    if (!ShouldExist())
        return;
    Transform& t = GetComponentTransform();
    Rigidbody* body = FindAttachedRigidbody(GetGameObject());
    // A body without an actor cannot carry a shape, so the collider is then treated as having no
    // body and gets a static actor.
    m_Body = body && body->GetActor() ? body : nullptr;
    physkit::Geometry geometry;
    physkit::Pose offset;
    const Vector3f scale = t.GetLossyScale();
    if (!GetGeometry(scale, geometry, offset))
    {
        // m_Body is cleared on each early exit, so GetAttachedRigidbody names no body that doesn't
        // carry a shape of this collider.
        m_Body = nullptr;
        return;
    }
    const Vector3f position = t.GetPosition();
    const Quaternionf rotation = t.GetRotation();
    // Tested before any actor or shape is made, so a NaN or infinite position or scale leaves
    // nothing behind in the scene.
    if (!ColliderFinite(position) || !ColliderFinite(scale))
    {
        ErrorStringObject("Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. ", GetInstanceID());
        m_Body = nullptr;
        return;
    }
    // The offset is applied in the object's frame: a centre offset of (0, 1, 0) on an object
    // turned upside down lands below its position.
    const physkit::Pose world = physkit::Multiply(ToKitPose(position, rotation), offset);
    physkit::Actor* actor = nullptr;
    physkit::Pose local;
    if (m_Body)
    {
        actor = m_Body->GetActor();
        // The shape is stored relative to the actor. With an unrotated actor at (10, 0, 0) and the
        // shape due at (12, 1, 0), the local pose is (2, 1, 0).
        local = physkit::Multiply(physkit::Inverse(actor->GetGlobalPose()), world);
    }
    else
    {
        // The static actor itself stands at the shape's world pose, so local stays at its default.
        // OnTransformChanged relies on this when it moves only the actor.
        m_OwnActor = scene->CreateStatic(world);
        actor = m_OwnActor;
    }
    m_Shape = actor->CreateShape(geometry, GetKitMaterial(), ShapeFlags());
    m_Shape->SetLocalPose(local);
    physkit::FilterData filter;
    // The layer travels in word0 of both filters; OnLayersChanged must write the same word.
    filter.word0 = GetGameObject().GetLayer();
    m_Shape->SetSimulationFilterData(filter);
    m_Shape->SetQueryFilterData(filter);
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        m_Shape->SetContactOffset(manager->GetDefaultContactOffset());
    // The way back from a kit shape to its collider.
    m_Shape->userData = this;
    // The static actor enters the scene only once its shape has flags, filters and contact offset,
    // so the scene never sees it half set up.
    if (m_OwnActor)
        scene->AddActor(*m_OwnActor);
    // The body's mass properties depend on the shapes it carries, so adding one calls for a new
    // computation; Cleanup does the same after removing one.
    if (m_Body)
        m_Body->UpdateMassDistribution();
}

void Collider::Cleanup()
{
    // Contact and trigger pairs are ended while the shape still exists. As Create passes through
    // here, a rebuild ends them too.
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->EndPairsOfCollider(*this);
    if (m_Shape)
    {
        physkit::Actor* actor = m_Shape->GetActor();
        // A static actor belongs to this collider and goes with its shape; a body's actor belongs
        // to the body, so only the shape is detached from it.
        if (m_OwnActor)
            m_OwnActor->Release();
        else
            actor->DetachShape(m_Shape);
        m_Shape = nullptr;
        m_OwnActor = nullptr;
        // Runs after the detach, so the removed shape no longer counts, and before m_Body is
        // cleared below.
        if (m_Body)
            m_Body->UpdateMassDistribution();
    }
    m_Body = nullptr;
}

void Collider::OnTransformChanged(uint32_t mask)
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (!m_Shape || (manager && manager->IsWritingPoses()))
        return;
    // A shape on a body moves with the body's actor unless it moved inside the body.
    if (m_Body && !(mask & kTransformChangedScale) && mask == (mask & kTransformChangedByAncestor))
        return;
    // With a body, this is reached when the scale changed or the object moved within the body, and
    // the local pose must be worked out again. Without one, a new scale alters the geometry and a
    // new parent may bring a body.
    if ((mask & (kTransformChangedScale | kTransformChangedParent)) || m_Body)
    {
        Create();
        return;
    }
    if (!m_OwnActor)
        return;
    Transform& t = GetComponentTransform();
    physkit::Geometry g;
    physkit::Pose offset;
    GetGeometry(t.GetLossyScale(), g, offset);
    // Only the pose of a static collider changed, so its actor is moved and the shape is kept.
    m_OwnActor->SetGlobalPose(physkit::Multiply(ToKitPose(t.GetPosition(), t.GetRotation()), offset));
}

void Collider::OnLayersChanged()
{
    if (!m_Shape)
        return;
    physkit::FilterData filter;
    filter.word0 = GetGameObject().GetLayer();
    // Both filters are replaced on the live shape; a layer change needs no rebuild.
    m_Shape->SetSimulationFilterData(filter);
    m_Shape->SetQueryFilterData(filter);
}

// ---------------------------------------------------------------- BoxCollider

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferVector3(transfer, m_Size, "m_Size");
    TransferVector3(transfer, m_Center, "m_Center");
}
ORVAN_IMPLEMENT_SERIALIZE(BoxCollider)

void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
}

bool BoxCollider::GetGeometry(const Vector3f& scale, physkit::Geometry& geometry, physkit::Pose& offset)
{
    const Vector3f scaled = ColliderScaled(m_Size, scale);
    // Once per collider: rebuilding the shape repeats no warning.
    if ((scaled.x < 0 || scaled.y < 0 || scaled.z < 0) && !m_WarnedNegative && (m_WarnedNegative = true))
        WarningStringObject("BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is likely to give "
                            "unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the convex MeshCollider.",
                            GetInstanceID());
    // The sign is dropped and the size halved: size (1, 2, 1) at scale (-2, 1, 1) gives half
    // extents (1, 1, 0.5). The floor of 1e-5 below keeps a flat box from having a zero extent.
    const Vector3f half = ColliderAbs(scaled) * 0.5f;
    geometry = physkit::Geometry::Box(physkit::Vec3(std::max(half.x, 1e-5f), std::max(half.y, 1e-5f), std::max(half.z, 1e-5f)));
    // The centre keeps the sign of the scale, so a centre at x 1 under scale x -2 moves to -2, on
    // the mirrored side.
    offset = physkit::Pose(ToKit(ColliderScaled(m_Center, scale)), physkit::Quat());
    return true;
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    // Without a shape the new value simply waits in the field for the next Create.
    if (m_Shape)
        Create();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        Create();
}

// ---------------------------------------------------------------- SphereCollider

template <class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    TransferVector3(transfer, m_Center, "m_Center");
}
ORVAN_IMPLEMENT_SERIALIZE(SphereCollider)

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

bool SphereCollider::GetGeometry(const Vector3f& scale, physkit::Geometry& geometry, physkit::Pose& offset)
{
    const Vector3f s = ColliderAbs(scale);
    // A sphere can't stretch, so the largest axis wins: radius 0.5 at scale (1, -3, 2) becomes
    // 1.5.
    const float r = std::fabs(m_Radius) * std::max(s.x, std::max(s.y, s.z));
    geometry = physkit::Geometry::Sphere(std::max(r, 1e-5f));
    offset = physkit::Pose(ToKit(ColliderScaled(m_Center, scale)), physkit::Quat());
    return true;
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape)
        Create();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        Create();
}

// ---------------------------------------------------------------- CapsuleCollider

template <class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction");
    TransferVector3(transfer, m_Center, "m_Center");
}
ORVAN_IMPLEMENT_SERIALIZE(CapsuleCollider)

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::CheckConsistency()
{
    Super::CheckConsistency();
    // Sends a loaded or edited value through the setter's range check, which also rebuilds a live
    // shape.
    SetDirection(m_Direction);
}

void CapsuleCollider::SetDirection(int32_t direction)
{
    // Dimensions and bounds index the scale by the direction: anything else is Y.
    if (direction < 0 || direction > 2)
    {
        WarningStringObject("Capsule direction must be 0 (X), 1 (Y) or 2 (Z); using 1 (Y).", GetInstanceID());
        direction = 1;
    }
    m_Direction = direction;
    if (m_Shape)
        Create();
}

bool CapsuleCollider::GetGeometry(const Vector3f& scale, physkit::Geometry& geometry, physkit::Pose& offset)
{
    // m_Direction is public and can be written without SetDirection, so the range is enforced
    // again here.
    const int d = (m_Direction >= 0 && m_Direction <= 2) ? m_Direction : 1;
    const Vector3f s = ColliderAbs(scale);
    const float along = d == 0 ? s.x : (d == 1 ? s.y : s.z);
    const float across = d == 0 ? std::max(s.y, s.z) : (d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
    const float radius = std::max(std::fabs(m_Radius) * across, 1e-5f);
    const float height = std::fabs(m_Height) * along;
    // Height includes both caps, and the kit takes half the straight part. Radius 0.5 and height 2
    // along Y at scale (1, 2, 3) give radius 1.5, height 4 and half 2 - 1.5 = 0.5. A height under
    // twice the radius gives 0, a sphere.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    geometry = physkit::Geometry::Capsule(radius, half);
    // The kit's capsule lies along X: turn it onto the direction.
    physkit::Quat q;
    // A quarter turn about Z takes X to Y; the negative quarter turn about Y below takes X to Z.
    // Direction 0 needs no turn.
    if (d == 1)
        q = physkit::Quat(0, 0, 0.70710678f, 0.70710678f);
    else if (d == 2)
        q = physkit::Quat(0, -0.70710678f, 0, 0.70710678f);
    offset = physkit::Pose(ToKit(ColliderScaled(m_Center, scale)), q);
    return true;
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape)
        Create();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape)
        Create();
}

// ---------------------------------------------------------------- MeshCollider

template <class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
ORVAN_IMPLEMENT_SERIALIZE(MeshCollider)

MeshCollider::~MeshCollider() {}

void MeshCollider::Reset()
{
    Super::Reset();
    m_Convex = false;
}

Mesh* MeshCollider::GetSharedMesh() const
{
    // The reference is typed as plain Object, so the class is checked before the cast; a missing
    // object or one of another class counts as no mesh.
    Object* o = m_Mesh;
    return o && o->Is<Mesh>() ? static_cast<Mesh*>(o) : nullptr;
}

void MeshCollider::SetSharedMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Object>(mesh);
    // Not guarded by m_Shape as in the other colliders: without a mesh there was no shape, and
    // this call may be what first makes one.
    Create();
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    // Also called without a shape, since turning convex on can lift a refusal made by GetGeometry.
    Create();
}

void MeshCollider::Cleanup()
{
    // The base goes first, because the shape refers to the baked mesh until it is released.
    Collider::Cleanup();
    // A refused or replaced baked mesh is released with the shape that used it.
    if (m_OwnTriangles)
        m_OwnTriangles->Release();
    if (m_OwnConvex)
        m_OwnConvex->Release();
    m_OwnTriangles = nullptr;
    m_OwnConvex = nullptr;
}

bool MeshCollider::GetGeometry(const Vector3f& scale, physkit::Geometry& geometry, physkit::Pose& offset)
{
    offset = physkit::Pose();
    Mesh* mesh = GetSharedMesh();
    if (!mesh)
        return false;
    if (!m_Convex && m_IsTrigger)
    {
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->QueueDeferredMessage("Triggers on concave MeshColliders are not supported", GetInstanceID(), false, 0);
        return false;
    }
    // Reads the m_Body that Create has just set. A kinematic body may carry a concave mesh; any
    // other body needs a convex one.
    if (!m_Convex && m_Body && !m_Body->GetIsKinematic())
    {
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->QueueDeferredMessage("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Orvan 5.\nIf you want to use a "
                                          "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.",
                                          GetInstanceID(), false, 0);
        return false;
    }
    // True for an odd number of negative axes: (-1, 1, 1) gives -1 and is mirrored, (-1, -1, 1)
    // gives 1 and is only a rotation.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    if (m_Convex)
    {
        auto* kit = static_cast<physkit::ConvexMesh*>(mesh->GetSharedConvexCollisionMesh());
        if (!kit)
            return false;
        geometry = physkit::Geometry::Convex(kit, ToKit(scale));
        return true;
    }
    physkit::TriangleMesh* kit = nullptr;
    if (mirrored)
    {
        // A mirrored transform turns the triangles inside out: bake a copy with the winding flipped.
        if (!mesh->IsReadable())
        {
            ErrorStringObject("This MeshCollider requires the mesh to be marked as readable in order to be usable with the given transform.", GetInstanceID());
            return false;
        }
        m_OwnTriangles = static_cast<physkit::TriangleMesh*>(CreatePhysicsTriangleMesh(*mesh, true));
        kit = m_OwnTriangles;
    }
    else
        kit = static_cast<physkit::TriangleMesh*>(mesh->GetSharedTriangleCollisionMesh());
    if (!kit)
        return false;
    // The scale goes into the geometry, not the vertices, so colliders of different scales can
    // share one baked mesh.
    geometry = physkit::Geometry::Triangles(kit, ToKit(scale));
    return true;
}
