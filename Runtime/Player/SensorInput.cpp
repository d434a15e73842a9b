/*
 * Holds the latest motion data behind plain functions, in two stores with different threading
 * rules. Acceleration samples go into a bounded list plus a current value, and writer and readers
 * take the same mutex, so a sample is never seen half written. The motion values are a plain
 * struct without a lock, so setters and readers belong on one thread.
 */
#include "Runtime/Player/SensorInput.h"

#include <mutex>

#include "Runtime/Player/TouchInput.h"

namespace
{
    struct AccelerationState
    {
        std::mutex mutex;
        AccelerationEvent events[kMaxAccelerationEvents];
        int count = 0;
        Vector3f current{0, 0, 0};
        double lastTimestamp = -1.0;
        uint32_t frame = 0;
    };
    AccelerationState& Acceleration()
    {
        static AccelerationState* s_State = new AccelerationState();   // the sensor thread may outlive static destruction
        return *s_State;
    }
    MotionValues s_Motion;

    // The caller must already hold the mutex, which is not recursive. lastTimestamp is kept, so
    // the first sample of a new frame still measures its deltaTime from the last sample of the
    // previous one.
    void ClearLocked(AccelerationState& s)
    {
        s.count = 0;
        s.current = Vector3f(0, 0, 0);
    }
}

void AddAccelerationSample(float x, float y, float z, double timestamp)
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::mutex> lock(s.mutex);
    const uint32_t frame = GetTouchFrameCounter();
    if (frame != s.frame)
        ClearLocked(s);
    if (s.count < kMaxAccelerationEvents)
    {
        AccelerationEvent& e = s.events[s.count++];
        e.acceleration = Vector3f(x, y, z);
        // Samples at 10.00 and 10.02 give 0.02. An unlisted sample moves lastTimestamp too.
        e.deltaTime = s.lastTimestamp > 0.0 ? static_cast<float>(timestamp - s.lastTimestamp) : 0.0f;
    }
    s.current = Vector3f(x, y, z);
    s.lastTimestamp = timestamp;
    s.frame = frame;
}

void ClearAccelerationEvents()
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::mutex> lock(s.mutex);
    ClearLocked(s);
}

Vector3f GetAcceleration()
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.current;
}

int GetAccelerationEventCount()
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.count;
}

// Copies the event out under the lock; on false, out is left untouched.
bool GetAccelerationEvent(int index, AccelerationEvent& out)
{
    AccelerationState& s = Acceleration();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (index < 0 || index >= s.count)
        return false;
    out = s.events[index];
    return true;
}

const MotionValues& GetMotionValues() { return s_Motion; }
void SetGyroRotationRate(const Vector3f& v) { s_Motion.rotationRate = v; }
void SetGyroRotationRateUnbiased(const Vector3f& v) { s_Motion.rotationRateUnbiased = v; }
void SetGravity(const Vector3f& v) { s_Motion.gravity = v; }
void SetUserAcceleration(const Vector3f& v) { s_Motion.userAcceleration = v; }
void SetAttitude(const Quaternionf& q) { s_Motion.attitude = q; }
void ResetMotionValues() { s_Motion = MotionValues(); }
