/*
 * Simulates a device's motion sensors. An acceleration sample is copied into the queue of each
 * running manager, whose own thread takes samples out one at a time and calls the handler. Gyro
 * and device motion have no thread: managers poll the values last set. One device mutex guards the
 * queues, the listener list and the sensor values, and one condition variable announces new
 * samples, stops and finished deliveries.
 */
#include "Platform/Shell/Motion.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Foundation/Clock.h"

namespace pal
{
    namespace
    {
        // The simulated device: what every manager reads, and the samples waiting for delivery.
        struct Device
        {
            std::mutex mutex;
            std::condition_variable changed;
            std::deque<Acceleration> pending;
            std::vector<MotionManager::Impl*> listeners;   // running accelerometers
            // Handlers running right now, outside the lock; a sample being handled is in no queue,
            // so this count is what still shows it as undelivered.
            int delivering = 0;
            bool accelerometer = true;
            bool gyro = false;
            float rotationRate[3] = {0, 0, 0};
            bool deviceMotion = false;
            DeviceMotionData motion;
        };
        Device& TheDevice()
        {
            static Device* s_Device = new Device();   // outlives every manager's thread
            return *s_Device;
        }
    }

    struct MotionManager::Impl
    {
        std::thread thread;
        bool stop = false;
        std::deque<Acceleration> queue;   // this manager's share of the device's samples, under the device mutex
        std::function<void(const Acceleration&)> handler;
        double interval = 0;
        bool accelerometerActive = false;
        bool gyroActive = false;
        bool motionActive = false;

        void Run()
        {
            Device& d = TheDevice();
            std::unique_lock<std::mutex> lock(d.mutex);
            for (;;)
            {
                // All managers share this condition variable, so a wake-up may be meant for
                // another one; the predicate sends the thread back to waiting.
                d.changed.wait(lock, [&] { return stop || !queue.empty(); });
                // Stop wins over samples still queued.
                if (stop)
                    return;
                const Acceleration a = queue.front();
                queue.pop_front();
                // Raised before the lock is released, so a waiter never sees an empty queue and a
                // zero count while the handler has yet to finish.
                ++d.delivering;
                // The mutex is not recursive; releasing it lets the handler queue samples or read
                // the gyro without deadlock.
                lock.unlock();
                handler(a);
                lock.lock();
                --d.delivering;
                d.changed.notify_all();
            }
        }
    };

    MotionManager::MotionManager() : m_Impl(std::make_unique<Impl>()) {}

    // Stopping the accelerometer joins its thread, which must end before the Impl it points to is
    // freed.
    MotionManager::~MotionManager()
    {
        StopAccelerometerUpdates();
        StopGyroUpdates();
        StopDeviceMotionUpdates();
    }

    bool MotionManager::IsAccelerometerAvailable() const
    {
        std::lock_guard<std::mutex> lock(TheDevice().mutex);
        return TheDevice().accelerometer;
    }
    bool MotionManager::IsGyroAvailable() const
    {
        std::lock_guard<std::mutex> lock(TheDevice().mutex);
        return TheDevice().gyro;
    }
    bool MotionManager::IsDeviceMotionAvailable() const
    {
        std::lock_guard<std::mutex> lock(TheDevice().mutex);
        return TheDevice().deviceMotion;
    }

    void MotionManager::StartAccelerometerUpdates(double interval, std::function<void(const Acceleration&)> handler)
    {
        // A restart first ends the previous run, so a manager never has two threads and the
        // handler is not replaced while in use.
        StopAccelerometerUpdates();
        Device& d = TheDevice();
        {
            std::lock_guard<std::mutex> lock(d.mutex);
            m_Impl->handler = std::move(handler);
            m_Impl->interval = interval;
            m_Impl->stop = false;
            m_Impl->accelerometerActive = true;
            d.listeners.push_back(m_Impl.get());
        }
        // The manager is already listed, so samples may arrive before the thread runs; they wait
        // in the queue, and Run checks it before sleeping.
        m_Impl->thread = std::thread([impl = m_Impl.get()] { impl->Run(); });
    }

    // Undelivered samples are dropped, while a handler already running is waited for. Call it from
    // outside the handler, because a thread cannot join itself.
    void MotionManager::StopAccelerometerUpdates()
    {
        Device& d = TheDevice();
        {
            std::lock_guard<std::mutex> lock(d.mutex);
            if (!m_Impl->accelerometerActive)
                return;
            m_Impl->accelerometerActive = false;
            m_Impl->stop = true;
            m_Impl->queue.clear();
            std::erase(d.listeners, m_Impl.get());
            d.changed.notify_all();
        }
        // Joined with the mutex released, because Run needs it to wake up, see the stop flag and
        // return.
        if (m_Impl->thread.joinable())
            m_Impl->thread.join();
    }

    double MotionManager::AccelerometerUpdateInterval() const { return m_Impl->interval; }
    bool MotionManager::IsAccelerometerActive() const { return m_Impl->accelerometerActive; }

    void MotionManager::StartGyroUpdates(double) { m_Impl->gyroActive = true; }
    void MotionManager::StopGyroUpdates() { m_Impl->gyroActive = false; }
    bool MotionManager::IsGyroActive() const { return m_Impl->gyroActive; }

    // Needs both a started gyro and an available one; otherwise out is left untouched.
    bool MotionManager::GyroRotationRate(float out[3]) const
    {
        std::lock_guard<std::mutex> lock(TheDevice().mutex);
        if (!m_Impl->gyroActive || !TheDevice().gyro)
            return false;
        for (int i = 0; i < 3; ++i)
            out[i] = TheDevice().rotationRate[i];
        return true;
    }

    void MotionManager::StartDeviceMotionUpdates(double) { m_Impl->motionActive = true; }
    void MotionManager::StopDeviceMotionUpdates() { m_Impl->motionActive = false; }
    bool MotionManager::IsDeviceMotionActive() const { return m_Impl->motionActive; }

    bool MotionManager::DeviceMotion(DeviceMotionData& out) const
    {
        std::lock_guard<std::mutex> lock(TheDevice().mutex);
        if (!m_Impl->motionActive || !TheDevice().deviceMotion)
            return false;
        out = TheDevice().motion;
        return true;
    }

    void SimulatedMotion::QueueAcceleration(double x, double y, double z, double timestamp)
    {
        Device& d = TheDevice();
        Acceleration a;
        a.x = x;
        a.y = y;
        a.z = z;
        // A negative timestamp means now: -1 takes the clock's time, while 0 is kept as 0.
        a.timestamp = timestamp < 0 ? ClockNow() : timestamp;
        std::lock_guard<std::mutex> lock(d.mutex);
        if (!d.accelerometer)
            return;
        // Only managers running at this moment get the sample; one started later never sees it.
        for (MotionManager::Impl* m : d.listeners)
            m->queue.push_back(a);
        d.changed.notify_all();
    }

    // True once no handler is running and every listener's queue is empty, false on timeout. With
    // one sample queued, the queue drops from 1 to 0 as delivery starts, but the delivering count
    // is then 1, so the wait lasts until the handler returns.
    bool SimulatedMotion::WaitUntilDelivered(double timeoutSeconds)
    {
        Device& d = TheDevice();
        std::unique_lock<std::mutex> lock(d.mutex);
        return d.changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
            if (d.delivering)
                return false;
            for (MotionManager::Impl* m : d.listeners)
                if (!m->queue.empty())
                    return false;
            return true;
        });
    }

    void SimulatedMotion::SetGyro(bool available, const float rotationRate[3])
    {
        std::lock_guard<std::mutex> lock(TheDevice().mutex);
        TheDevice().gyro = available;
        // Null rates set all three axes to zero.
        for (int i = 0; i < 3; ++i)
            TheDevice().rotationRate[i] = rotationRate ? rotationRate[i] : 0.0f;
    }

    void SimulatedMotion::SetDeviceMotion(bool available, const DeviceMotionData& data)
    {
        std::lock_guard<std::mutex> lock(TheDevice().mutex);
        TheDevice().deviceMotion = available;
        TheDevice().motion = data;
    }

    void SimulatedMotion::SetAccelerometerAvailable(bool available)
    {
        std::lock_guard<std::mutex> lock(TheDevice().mutex);
        TheDevice().accelerometer = available;
    }

    // Restores the sensor values and availability only; running managers stay registered and keep
    // their queued samples.
    void SimulatedMotion::Reset()
    {
        std::lock_guard<std::mutex> lock(TheDevice().mutex);
        Device& d = TheDevice();
        d.accelerometer = true;
        d.gyro = false;
        d.deviceMotion = false;
        d.motion = DeviceMotionData();
        for (float& r : d.rotationRate)
            r = 0.0f;
    }
}
