#pragma once
// The main run loop: the main queue, delayed performs, timers and display
// links. The back end drives it: the headless one fires display frames as
// fast as asked (virtual vsync at 60 Hz on the virtual clock); the window one
// paces them by the real clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pal
{
    class DisplayLink;

    class RunLoop
    {
    public:
        static RunLoop& Main();
        RunLoop() = default;
        // Links that outlive the loop (objects destroyed after it at exit) forget it.
        ~RunLoop();
        RunLoop(const RunLoop&) = delete;
        RunLoop& operator=(const RunLoop&) = delete;
        static constexpr double kDisplayRate = 60.0;

        // The main queue: runs after the current work, in order.
        void Post(std::function<void()> fn);
        // Runs fn after delay seconds on the platform clock (0: with the main queue).
        void PerformAfter(double delay, std::function<void()> fn);
        // Runs queued work and due timers; returns how many ran. Work queued while
        // running runs too (up to a bound, so a task that re-queues itself cannot hang).
        size_t RunPending();

        void AddDisplayLink(DisplayLink* link);
        void RemoveDisplayLink(DisplayLink* link);

        // One display refresh: pending work, then each unpaused link whose interval
        // is due, then pending work again. With the virtual clock the clock first
        // moves by one refresh period.
        void DisplayFrame();
        uint64_t DisplayFrameCount() const { return m_Frames; }

        // Drops all queued work, timers and links (tests).
        void Reset();

    private:
        struct Timer { double due; uint64_t order; std::function<void()> fn; };
        std::vector<std::function<void()>> m_Queue;
        std::vector<Timer> m_Timers;
        std::vector<DisplayLink*> m_Links;
        uint64_t m_Frames = 0;
        uint64_t m_TimerOrder = 0;
    };

    class DisplayLink
    {
    public:
        explicit DisplayLink(std::function<void()> target);
        ~DisplayLink();

        void SetFrameInterval(int interval);   // fire every n-th refresh; < 1 becomes 1
        int FrameInterval() const { return m_Interval; }
        void SetPaused(bool paused) { m_Paused = paused; }
        bool IsPaused() const { return m_Paused; }
        void AddToRunLoop(RunLoop& loop);
        void Invalidate();
        double Timestamp() const { return m_Timestamp; }
        uint64_t FireCount() const { return m_Fired; }

    private:
        friend class RunLoop;
        void OnRefresh(double now);

        std::function<void()> m_Target;
        RunLoop* m_Loop = nullptr;
        int m_Interval = 1;
        int m_Counter = 0;
        bool m_Paused = false;
        double m_Timestamp = 0;
        uint64_t m_Fired = 0;
    };
}
