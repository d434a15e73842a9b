#pragma once
// Joints: the base (the connected body, anchors, break force and torque) and the
// configurable joint over the kit's six-degree joint: per-axis motions, drives
// and a drive target. A joint that breaks sends OnJointBreak and is destroyed.
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtr.h"

class Rigidbody;

struct JointDriveSettings
{
    int32_t mode = 0;
    float positionSpring = 0;
    float positionDamper = 0;
    float maximumForce = 3.4028235e38f;
};

class Joint : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT(Joint, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(Joint)
public:
    Joint(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}

protected:
    ~Joint() override {}
};

class ConfigurableJoint final : public Joint
{
    ORVAN_DECLARE_OBJECT(ConfigurableJoint, Joint)
    ORVAN_DECLARE_SERIALIZE(ConfigurableJoint)
public:
    ConfigurableJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}
    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(int deactivateOperation) override;
    void CleanupBeforeDestroy() override;

    // Refuses a connection to the joint's own body.
    bool SetConnectedBody(InstanceID bodyID);
    // axis 0..2 linear X, Y, Z; 3..5 angular X, Y, Z. Motion 0 locked, 1 limited, 2 free.
    void SetMotion(int axis, int32_t motion);
    void SetTargetPosition(const Vector3f& target);
    void SetDrive(int axis, const JointDriveSettings& drive);
    void SetBreakForce(float force);
    void PrepareStep() {}
    physkit::D6Joint* GetKitJoint() const { return m_Joint; }

    PPtr<Object> m_ConnectedBody;
    Vector3f m_Anchor{0, 0, 0};
    float m_BreakForce = 3.4028235e38f;
    float m_BreakTorque = 3.4028235e38f;
    int32_t m_Motion[6] = {2, 2, 2, 2, 2, 2};
    float m_LinearLimit = 0;
    Vector3f m_TargetPosition{0, 0, 0};
    JointDriveSettings m_Drives[3];

protected:
    ~ConfigurableJoint() override;

private:
    void Create();
    void Release();
    physkit::D6Joint* m_Joint = nullptr;
};
