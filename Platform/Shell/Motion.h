#pragma once
// The device's motion sensors as the shell uses them: a motion manager that
// delivers accelerometer samples on its own thread and answers gyroscope and
// device-motion polls. The device here is simulated: samples are queued by
// tests and scenarios (SimulatedMotion) and delivered in order by every
// running manager's thread; the gyroscope and device motion are absent unless
// a test turns them on.
#include <functional>
#include <memory>

namespace pal
{
    struct Acceleration
    {
        double x = 0, y = 0, z = 0;   // in units of gravity
        double timestamp = 0;         // seconds
    };

    struct DeviceMotionData
    {
        float rotationRate[3] = {0, 0, 0};   // unbiased
        float gravity[3] = {0, 0, 0};
        float userAcceleration[3] = {0, 0, 0};
        float attitude[4] = {0, 0, 0, 1};    // quaternion x, y, z, w
    };

    class MotionManager
    {
    public:
        MotionManager();
        ~MotionManager();   // stops every update
        MotionManager(const MotionManager&) = delete;
        MotionManager& operator=(const MotionManager&) = delete;

        bool IsAccelerometerAvailable() const;
        bool IsGyroAvailable() const;
        bool IsDeviceMotionAvailable() const;

        // The handler runs on the manager's own thread, one sample at a time.
        void StartAccelerometerUpdates(double interval, std::function<void(const Acceleration&)> handler);
        void StopAccelerometerUpdates();
        double AccelerometerUpdateInterval() const;
        bool IsAccelerometerActive() const;

        void StartGyroUpdates(double interval);
        void StopGyroUpdates();
        bool IsGyroActive() const;
        // False when no gyroscope data exists (not started or absent).
        bool GyroRotationRate(float out[3]) const;

        void StartDeviceMotionUpdates(double interval);
        void StopDeviceMotionUpdates();
        bool IsDeviceMotionActive() const;
        bool DeviceMotion(DeviceMotionData& out) const;

        struct Impl;

    private:
        std::unique_ptr<Impl> m_Impl;
    };

    namespace SimulatedMotion
    {
        // Queues one sample for every running accelerometer (a negative
        // timestamp takes the platform clock's time).
        void QueueAcceleration(double x, double y, double z, double timestamp = -1.0);
        // Waits until every queued sample was handed over; false after the timeout.
        bool WaitUntilDelivered(double timeoutSeconds = 5.0);
        void SetGyro(bool available, const float rotationRate[3]);
        void SetDeviceMotion(bool available, const DeviceMotionData& data);
        void SetAccelerometerAvailable(bool available);
        void Reset();
    }
}
