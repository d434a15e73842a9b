#pragma once
// What the step reads of the 2D body and joint components. The concrete
// components are not part of this program; anything that owns a Box2D body or
// joint registers through these records (the tests do).
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class b2Body;
class b2Joint;
namespace Orvan
{
class Component;
}

struct Body2DPose
{
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
};

class Body2DComponent
{
public:
    enum Interpolation : int32_t
    {
        kNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2
    };
    virtual ~Body2DComponent() {}
    // The engine component the body stands for (its game object receives messages).
    virtual Orvan::Component& GetComponent() = 0;
    // Each joint attached to the body destroys its Box2D joint and makes it again.
    virtual void RecreateJoints() {}

    int32_t interpolation = kNone;
    b2Body* body = nullptr;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    Vector2f pendingLinearVelocity{0, 0};
    bool hasPendingLinearVelocity = false;
    float pendingAngularVelocity = 0.0f;
    bool hasPendingAngularVelocity = false;
    // The interpolation node.
    Body2DPose previous;
    Body2DPose lastWritten;
    Body2DPose latest;
    bool writing = false;
    bool hasLatest = false;
};

class Joint2DComponent
{
public:
    virtual ~Joint2DComponent() {}
    virtual Orvan::Component& GetComponent() = 0;
    b2Joint* joint = nullptr;
    float breakForce = __builtin_inff();
    float breakTorque = __builtin_inff();
};

// A component that receives the step time after the bodies are written.
class Stepped2DComponent
{
public:
    virtual ~Stepped2DComponent() {}
    virtual void Step(float dt) = 0;
    bool enabled = true;
};
