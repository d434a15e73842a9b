#pragma once
// Joints: the base (the connected body, anchors and axis, break force and
// torque, the collision and preprocessing switches, the two joint frames) and the
// configurable joint over the kit's six-degree joint: per-axis motions, soft
// limits, linear and angular drives towards targets, and projection. A joint that
// breaks sends OnJointBreak and is destroyed.
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtr.h"

class Rigidbody;

struct SoftJointLimitSpring
{
    float spring = 0;
    float damper = 0;
    static const char* GetTypeString() { return "SoftJointLimitSpring"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(spring, "spring", 0x800);
        transfer.Transfer(damper, "damper", 0x800);
    }
};
// Linear limits in distance units; angular ones (and their contact distance) in degrees.
struct SoftJointLimit
{
    float limit = 0;
    float bounciness = 0;
    float contactDistance = 0;
    static const char* GetTypeString() { return "SoftJointLimit"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(limit, "limit", 0x800);
        transfer.Transfer(bounciness, "bounciness", 0x800);
        transfer.Transfer(contactDistance, "contactDistance", 0x800);
    }
};
struct JointDriveSettings
{
    float positionSpring = 0;
    float positionDamper = 0;
    float maximumForce = 3.4028235e38f;
    static const char* GetTypeString() { return "JointDrive"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(positionSpring, "positionSpring", 0x800);
        transfer.Transfer(positionDamper, "positionDamper", 0x800);
        transfer.Transfer(maximumForce, "maximumForce", 0x800);
    }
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
    void CheckConsistency() override;
    void Reset() override;

    // Refuses a connection to the joint's own body.
    bool SetConnectedBody(InstanceID bodyID);
    // axis 0..2 linear X, Y, Z; 3..5 angular X, Y, Z. Motion 0 locked, 1 limited, 2 free.
    void SetMotion(int axis, int32_t motion);
    void SetTargetPosition(const Vector3f& target);
    // axis 0..2 the linear drives; 3 the twist (angular X), 4 the swing (angular YZ), 5 slerp.
    void SetDrive(int axis, const JointDriveSettings& drive);
    void SetBreakForce(float force);
    void SetAnchor(const Vector3f& anchor);
    void SetConnectedAnchor(const Vector3f& anchor);
    void SetAxis(const Vector3f& axis);
    void SetSecondaryAxis(const Vector3f& axis);
    void SetAutoConfigureConnectedAnchor(bool on);
    void SetEnableCollision(bool on);
    void SetEnablePreprocessing(bool on);
    void PrepareStep() {}
    physkit::D6Joint* GetKitJoint() const { return m_Joint; }

    PPtr<Object> m_ConnectedBody;
    Vector3f m_Anchor{0, 0, 0};
    Vector3f m_Axis{1, 0, 0};
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_ConnectedAnchor{0, 0, 0};
    Vector3f m_SecondaryAxis{0, 1, 0};
    int32_t m_Motion[6] = {2, 2, 2, 2, 2, 2};
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit, m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit, m_AngularZLimit;
    Vector3f m_TargetPosition{0, 0, 0};
    Vector3f m_TargetVelocity{0, 0, 0};
    JointDriveSettings m_Drives[6];   // X, Y, Z, angular X, angular YZ, slerp
    Quaternionf m_TargetRotation{0, 0, 0, 1};
    Vector3f m_TargetAngularVelocity{0, 0, 0};
    int32_t m_RotationDriveMode = 0;
    int32_t m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 180.0f;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    float m_BreakForce = 3.4028235e38f;
    float m_BreakTorque = 3.4028235e38f;
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;

protected:
    ~ConfigurableJoint() override;

private:
    void Create();
    void Release();
    bool KitJointUsable() const;
    void Configure();
    // The world anchor and the two world axes, orthonormal.
    void CalculateFrameVectors(Vector3f& anchor, Vector3f& primary, Vector3f& secondary);
    // The connected anchor in world space (recomputed first when asked).
    Vector3f CalculateConnectedAnchor(bool autoConfigure);
    // Flags: 2 positions, 1 rotations.
    void ApplyFrames(int flags);
    Rigidbody* ConnectedBody() const;
    physkit::D6Joint* m_Joint = nullptr;
};
