#pragma once
// The engine side of the motion sensors: the acceleration events of the
// current frame (filled on the sensor thread, under one mutex) and the motion
// values the shell polls once a frame (main thread).
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct AccelerationEvent
{
    Vector3f acceleration;   // in units of gravity
    float deltaTime;         // since the previous sample; 0 for the first
};

enum { kMaxAccelerationEvents = 120 };

// From the sensor thread: the first sample of a new frame (by the touch frame
// counter) empties the list; past 120 a sample is not listed but still becomes
// the current acceleration.
void AddAccelerationSample(float x, float y, float z, double timestamp);
void ClearAccelerationEvents();
Vector3f GetAcceleration();
int GetAccelerationEventCount();
// False past the count.
bool GetAccelerationEvent(int index, AccelerationEvent& out);

// Motion values, written by the shell's poll.
struct MotionValues
{
    Vector3f rotationRate{0, 0, 0};
    Vector3f rotationRateUnbiased{0, 0, 0};
    Vector3f gravity{0, 0, 0};
    Vector3f userAcceleration{0, 0, 0};
    Quaternionf attitude{0, 0, 0, 1};
};
const MotionValues& GetMotionValues();
void SetGyroRotationRate(const Vector3f& v);
void SetGyroRotationRateUnbiased(const Vector3f& v);
void SetGravity(const Vector3f& v);
void SetUserAcceleration(const Vector3f& v);
void SetAttitude(const Quaternionf& q);
void ResetMotionValues();
