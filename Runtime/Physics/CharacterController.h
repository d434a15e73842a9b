#pragma once
// The character controller: a capsule moved by sweep and slide, never pushed by
// the simulation. Its dimensions take the object's scale; Move reports what the
// capsule touched as the flags 1 sides, 2 above, 4 below.
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Physics/Collider.h"

class CharacterController final : public Collider
{
    ORVAN_DECLARE_OBJECT(CharacterController, Collider)
    ORVAN_DECLARE_SERIALIZE(CharacterController)
public:
    CharacterController(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
    void Reset() override;
    void CheckConsistency() override;
    void SetIsTrigger(bool trigger) override;
    void Create() override;
    void Cleanup() override;
    bool GetGeometry(const Vector3f&, physkit::Geometry&, physkit::Pose&) override { return false; }
    void OnTransformChanged(uint32_t mask) override;

    int32_t Move(const Vector3f& motion);
    // Walks at speed (horizontal) and falls under gravity; true when grounded.
    bool SimpleMove(const Vector3f& speed);
    Vector3f GetVelocity() const { return m_Velocity; }
    void SetRadius(float radius);
    void SetHeight(float height);
    physkit::Controller* GetKitController() const { return m_Controller; }

    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_SkinWidth = 0.08f;
    float m_MinMoveDistance = 0.001f;
    Vector3f m_Center{0, 0, 0};

protected:
    ~CharacterController() override;

private:
    physkit::Controller* m_Controller = nullptr;
    bool m_Moving = false;
    Vector3f m_Velocity{0, 0, 0};
    float m_FallSpeed = 0;
    double m_LastSimpleMoveTime = -1;
};
