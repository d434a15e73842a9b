#pragma once
// Colliders: the base (enabled and trigger switches, the kit shape on the
// attached body's actor or on a static actor of its own) and the box, sphere,
// capsule and mesh colliders, which turn their dimensions and the world scale
// into kit geometry.
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtr.h"

class Rigidbody;
class Mesh;

struct PhysicMaterialReferenceTarget
{
    static constexpr int32_t kClassID = 134;
    static const char* GetClassStringStatic() { return "PhysicMaterial"; }
};

class Collider : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT(Collider, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(Collider)
public:
    Collider(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}
    static void InitializeClass();

    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(int deactivateOperation) override;
    void CleanupBeforeDestroy() override;

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // The physic material reference (0 for none) and the kit material it stands for.
    InstanceID GetMaterial() const { return m_Material.GetInstanceID(); }
    void SetMaterial(InstanceID material);
    physkit::Material GetKitMaterial() const;
    bool GetIsTrigger() const { return m_IsTrigger; }
    virtual void SetIsTrigger(bool trigger);
    // The body whose actor carries the shape (on this object or the nearest ancestor).
    Rigidbody* GetAttachedRigidbody() const { return m_Body; }
    physkit::Shape* GetShape() const { return m_Shape; }
    // World bounds (centre, extents); zero without a shape.
    void GetBounds(Vector3f& center, Vector3f& extents) const;

    // Makes the shape anew (after a change of dimensions, scale, body or switches).
    virtual void Create();
    virtual void Cleanup();
    virtual void OnTransformChanged(uint32_t mask);
    void OnLayersChanged();

    // The concrete collider's geometry at the world scale, with its centre offset in
    // the object's frame. False: no shape.
    virtual bool GetGeometry(const Vector3f& scale, physkit::Geometry& geometry, physkit::Pose& offset) = 0;

protected:
    ~Collider() override;
    bool ShouldExist() const;
    uint32_t ShapeFlags() const;

    PPtr<PhysicMaterialReferenceTarget> m_Material;
    bool m_Enabled = true;
    bool m_IsTrigger = false;
    physkit::Shape* m_Shape = nullptr;
    physkit::Actor* m_OwnActor = nullptr;   // a static actor when no body carries the shape
    Rigidbody* m_Body = nullptr;
};

class BoxCollider final : public Collider
{
    ORVAN_DECLARE_OBJECT(BoxCollider, Collider)
    ORVAN_DECLARE_SERIALIZE(BoxCollider)
public:
    BoxCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
    void Reset() override;
    bool GetGeometry(const Vector3f& scale, physkit::Geometry& geometry, physkit::Pose& offset) override;
    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    Vector3f m_Size{1, 1, 1};
    Vector3f m_Center{0, 0, 0};

protected:
    ~BoxCollider() override {}

private:
    bool m_WarnedNegative = false;
};

class SphereCollider final : public Collider
{
    ORVAN_DECLARE_OBJECT(SphereCollider, Collider)
    ORVAN_DECLARE_SERIALIZE(SphereCollider)
public:
    SphereCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
    void Reset() override;
    bool GetGeometry(const Vector3f& scale, physkit::Geometry& geometry, physkit::Pose& offset) override;
    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    float m_Radius = 0.5f;
    Vector3f m_Center{0, 0, 0};

protected:
    ~SphereCollider() override {}
};

class CapsuleCollider final : public Collider
{
    ORVAN_DECLARE_OBJECT(CapsuleCollider, Collider)
    ORVAN_DECLARE_SERIALIZE(CapsuleCollider)
public:
    CapsuleCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
    void Reset() override;
    void CheckConsistency() override;
    bool GetGeometry(const Vector3f& scale, physkit::Geometry& geometry, physkit::Pose& offset) override;
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDirection(int32_t direction);
    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int32_t m_Direction = 1;
    Vector3f m_Center{0, 0, 0};

protected:
    ~CapsuleCollider() override {}
};

class MeshCollider final : public Collider
{
    ORVAN_DECLARE_OBJECT(MeshCollider, Collider)
    ORVAN_DECLARE_SERIALIZE(MeshCollider)
public:
    MeshCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
    void Reset() override;
    bool GetGeometry(const Vector3f& scale, physkit::Geometry& geometry, physkit::Pose& offset) override;
    void Cleanup() override;
    void SetSharedMesh(Mesh* mesh);
    void SetConvex(bool convex);
    Mesh* GetSharedMesh() const;
    PPtr<Object> m_Mesh;
    bool m_Convex = false;

protected:
    ~MeshCollider() override;

private:
    // A kit mesh made for a scale the shared one cannot carry (mirrored), released with the shape.
    physkit::TriangleMesh* m_OwnTriangles = nullptr;
    physkit::ConvexMesh* m_OwnConvex = nullptr;
};
