#pragma once
// The rigid body: one dynamic kit actor that carries the shapes of the colliders
// on its object and below it (down to the next body). The manager writes the
// actor's pose back to the transform after each step.
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject/GameObject.h"

class Rigidbody final : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT(Rigidbody, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(Rigidbody)
public:
    Rigidbody(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}
    static void InitializeClass();

    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(int deactivateOperation) override;
    void CleanupBeforeDestroy() override;
    void Reset() override;
    void CheckConsistency() override;

    physkit::Actor* GetActor() const { return m_Actor; }
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& v);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& v);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& p);
    // Refused (with its message) unless finite and of length within 0.01 of 1.
    bool SetRotation(const Quaternionf& q);
    void MovePosition(const Vector3f& p);
    // Refused as SetRotation is; a kinematic body takes it as its target.
    bool MoveRotation(const Quaternionf& q);
    // Frozen axes: bits 2, 4, 8 position x, y, z; 16, 32, 64 rotation x, y, z
    // (of the mass frame). The kit has no axis locks: the body holds them itself.
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    // Puts frozen position axes back where the transform has them, stops frozen
    // velocities and makes frozen rotation axes infinitely heavy.
    void ApplyConstraints();
    void SetUseGravity(bool on);
    void SetIsKinematic(bool on);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetDetectCollisions(bool on);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetMass(float mass);
    // Modes 0 force, 1 impulse, 2 velocity change, 5 acceleration.
    void AddForce(const Vector3f& force, int32_t mode);
    bool IsSleeping() const;

    // The colliders re-attach their shapes after the actor is made anew.
    void RecreateColliders();
    void UpdateMassDistribution();
    // Interpolation (m_Interpolate 1) and extrapolation (2) between fixed steps:
    // the pose before the step is kept, the transform shows a pose between it and
    // the actor's (or ahead of the actor's by its velocities) and is put back to
    // the actor's pose before the next steps. A teleport skips one frame of it.
    void BeginInterpolationStep();
    void WriteInterpolated(float a, float elapsed);
    void RestorePose();
    void ResetInterpolation() { m_InterpolationReset = true; }
    int32_t GetDepth() const;

    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int32_t m_Interpolate = 0;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    bool m_DetectCollisions = true;

protected:
    ~Rigidbody() override;

private:
    void SetKinematicTargetPosition(const Vector3f& p);
    void SetKinematicTargetRotation(const Quaternionf& q);
    void CreateActor();
    void DestroyActor();
    physkit::Actor* m_Actor = nullptr;
    physkit::Pose m_Previous;
    bool m_InterpolationReset = true;
};

// Rigidbody on the object or its nearest ancestor that has one.
Rigidbody* FindAttachedRigidbody(GameObject& go);

// The Rigidbody a kit actor belongs to; none for an actor of another owner (a character
// controller's capsule keeps its controller there).
inline Rigidbody* RigidbodyOfActor(const physkit::Actor* actor)
{
    Object* owner = actor ? static_cast<Object*>(actor->userData) : nullptr;
    return owner && owner->Is<Rigidbody>() ? static_cast<Rigidbody*>(owner) : nullptr;
}
