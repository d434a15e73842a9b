/*
 * Queues closures and timers, runs them in batches on the thread that calls RunPending, and fires
 * display links on each display frame. DisplayFrame ties these together: clock step, pending work,
 * links, then pending work again. The loop holds its links as raw pointers and a link points back
 * at its loop, so either side clears the other's pointer when it goes away. The containers have no
 * lock, so posting and running belong on one thread.
 */
#include "Platform/Shell/RunLoop.h"
#include "Platform/Foundation/Clock.h"

#include <algorithm>

namespace pal
{
    RunLoop& RunLoop::Main()
    {
        static RunLoop s_Main;
        return s_Main;
    }

    RunLoop::~RunLoop()
    {
        for (DisplayLink* l : m_Links)
            l->m_Loop = nullptr;
    }

    void RunLoop::Post(std::function<void()> fn) { m_Queue.push_back(std::move(fn)); }

    void RunLoop::PerformAfter(double delay, std::function<void()> fn)
    {
        if (delay <= 0)
        {
            Post(std::move(fn));
            return;
        }
        m_Timers.push_back(Timer{ClockNow() + delay, m_TimerOrder++, std::move(fn)});
    }

    size_t RunLoop::RunPending()
    {
        size_t ran = 0;
        // Bounded: work that keeps queueing more work yields to the next pass.
        for (int pass = 0; pass < 64; ++pass)
        {
            std::vector<std::function<void()>> batch;
            // Swapping the queue out first means that a closure which posts adds to m_Queue, not
            // to the vector being walked; the new work runs in the next pass.
            batch.swap(m_Queue);
            double now = ClockNow();
            std::vector<Timer> due;
            for (auto it = m_Timers.begin(); it != m_Timers.end();)
            {
                if (it->due <= now)
                {
                    // Due timers leave m_Timers before their callbacks run, so a callback may add
                    // timers without disturbing this walk.
                    due.push_back(std::move(*it));
                    it = m_Timers.erase(it);
                }
                else
                    ++it;
            }
            // Timers due at the same instant run in the order in which they were added.
            std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
            if (batch.empty() && due.empty())
                break;
            for (auto& fn : batch) { fn(); ++ran; }
            for (auto& t : due) { t.fn(); ++ran; }
        }
        return ran;
    }

    void RunLoop::AddDisplayLink(DisplayLink* link)
    {
        if (std::find(m_Links.begin(), m_Links.end(), link) == m_Links.end())
            m_Links.push_back(link);
    }

    void RunLoop::RemoveDisplayLink(DisplayLink* link)
    {
        m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), link), m_Links.end());
    }

    void RunLoop::DisplayFrame()
    {
        // Moving the clock before RunPending lets a timer that falls due within this refresh run
        // ahead of the links.
        if (IsVirtualClock())
            AdvanceVirtualClock(1.0 / kDisplayRate);
        ++m_Frames;
        RunPending();
        double now = ClockNow();
        // A target may add or drop links: the walk is over this frame's, kept on the stack.
        const size_t n = m_Links.size();
        DisplayLink* few[8];
        std::vector<DisplayLink*> many;
        DisplayLink** links = few;
        if (n > 8)
        {
            many = m_Links;
            links = many.data();
        }
        else
            std::copy(m_Links.begin(), m_Links.end(), few);
        for (size_t i = 0; i < n; ++i)
            if (std::find(m_Links.begin(), m_Links.end(), links[i]) != m_Links.end())
                links[i]->OnRefresh(now);
        RunPending();
    }

    void RunLoop::Reset()
    {
        m_Queue.clear();
        m_Timers.clear();
        for (DisplayLink* l : m_Links)
            l->m_Loop = nullptr;
        m_Links.clear();
        m_Frames = 0;
    }

    DisplayLink::DisplayLink(std::function<void()> target) : m_Target(std::move(target)) {}
    DisplayLink::~DisplayLink() { Invalidate(); }

    void DisplayLink::SetFrameInterval(int interval)
    {
        m_Interval = interval < 1 ? 1 : interval;
        // A lowered interval pulls the counter back so that the next refresh fires: at counter 4,
        // a change to interval 3 gives 2, and the next increment reaches 3.
        if (m_Counter >= m_Interval)
            m_Counter = m_Interval - 1;
    }

    void DisplayLink::AddToRunLoop(RunLoop& loop)
    {
        if (m_Loop && m_Loop != &loop)
            m_Loop->RemoveDisplayLink(this);
        m_Loop = &loop;
        loop.AddDisplayLink(this);
    }

    void DisplayLink::Invalidate()
    {
        if (m_Loop)
            m_Loop->RemoveDisplayLink(this);
        m_Loop = nullptr;
    }

    void DisplayLink::OnRefresh(double now)
    {
        if (m_Paused)
            return;
        // Paused refreshes return above and are not counted, so a resumed link continues its
        // interval where it stopped.
        if (++m_Counter < m_Interval)
            return;
        m_Counter = 0;
        m_Timestamp = now;
        ++m_Fired;
        if (m_Target)
            m_Target();
    }
}
