#pragma once
// Fixed lists of callbacks, called in registration order. An entry registered
// with user data gets the datum as its first argument.
//
// Registration happens at start-up or from the owning thread; Invoke may run on
// any thread and only reads entries published before the count.
#include <atomic>

void ReportCallbackRegistrationFailed();

template <class... Args>
class CallbackArray
{
public:
    enum { kMaxCallback = 64 };

    using Function = void (*)(Args...);
    using FunctionWithData = void (*)(void* userData, Args...);

    bool Register(Function f) { return Add(reinterpret_cast<void*>(f), nullptr, false); }
    bool Register(FunctionWithData f, void* userData) { return Add(reinterpret_cast<void*>(f), userData, true); }

    bool Unregister(Function f) { return Remove(reinterpret_cast<void*>(f), nullptr, false); }
    bool Unregister(FunctionWithData f, void* userData) { return Remove(reinterpret_cast<void*>(f), userData, true); }

    bool IsRegistered(Function f) const { return Find(reinterpret_cast<void*>(f), nullptr, false) >= 0; }
    bool IsRegistered(FunctionWithData f, void* userData) const { return Find(reinterpret_cast<void*>(f), userData, true) >= 0; }

    int GetNumRegistered() const { return m_Count.load(std::memory_order_acquire); }
    void Clear() { m_Count.store(0, std::memory_order_release); }

    // A callback may unregister itself or others while the list runs: the count is
    // read again after each call, so a removed later entry is not called (its old
    // slot may hold a stale copy) and one that removed itself does not skip its
    // successor. Entries added during the run wait for the next one.
    void Invoke(Args... args) const
    {
        int limit = m_Count.load(std::memory_order_acquire);
        // No more calls than entries at the start, however the list moves.
        const int maxCalls = limit;
        for (int i = 0, calls = 0; calls < maxCalls && i < limit && i < m_Count.load(std::memory_order_acquire); ++calls)
        {
            const Entry& e = m_Entries[i];
            void* function = e.function.load(std::memory_order_relaxed);
            void* userData = e.userData.load(std::memory_order_relaxed);
            const bool withData = e.hasUserData.load(std::memory_order_relaxed);
            const int before = m_Count.load(std::memory_order_acquire);
            if (withData)
                reinterpret_cast<FunctionWithData>(function)(userData, args...);
            else
                reinterpret_cast<Function>(function)(args...);
            const int after = m_Count.load(std::memory_order_acquire);
            if (after < before)
                limit -= before - after;
            // Still in place: go on; otherwise what followed it has moved down into i.
            if (i < after && m_Entries[i].Is(function, userData, withData))
                ++i;
        }
    }

private:
    // Fields are atomics so an invoke on another thread never races a registration.
    struct Entry
    {
        std::atomic<void*> function{nullptr};
        std::atomic<void*> userData{nullptr};
        std::atomic<bool> hasUserData{false};

        void Set(void* f, void* data, bool withData)
        {
            function.store(f, std::memory_order_relaxed);
            userData.store(data, std::memory_order_relaxed);
            hasUserData.store(withData, std::memory_order_relaxed);
        }
        bool Is(void* f, void* data, bool withData) const
        {
            return function.load(std::memory_order_relaxed) == f && hasUserData.load(std::memory_order_relaxed) == withData &&
                   (!withData || userData.load(std::memory_order_relaxed) == data);
        }
        void CopyFrom(const Entry& o)
        {
            Set(o.function.load(std::memory_order_relaxed), o.userData.load(std::memory_order_relaxed),
                o.hasUserData.load(std::memory_order_relaxed));
        }
    };

    bool Add(void* f, void* userData, bool hasUserData)
    {
        const int count = m_Count.load(std::memory_order_relaxed);
        if (count >= kMaxCallback)
        {
            ReportCallbackRegistrationFailed();
            return false;
        }
        m_Entries[count].Set(f, userData, hasUserData);
        m_Count.store(count + 1, std::memory_order_release);
        return true;
    }

    int Find(void* f, void* userData, bool hasUserData) const
    {
        const int count = m_Count.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i)
        {
            const Entry& e = m_Entries[i];
            if (e.function.load(std::memory_order_relaxed) == f && e.hasUserData.load(std::memory_order_relaxed) == hasUserData &&
                (!hasUserData || e.userData.load(std::memory_order_relaxed) == userData))
                return i;
        }
        return -1;
    }

    bool Remove(void* f, void* userData, bool hasUserData)
    {
        const int index = Find(f, userData, hasUserData);
        if (index < 0)
            return false;
        const int count = m_Count.load(std::memory_order_relaxed);
        for (int i = index; i + 1 < count; ++i)
            m_Entries[i].CopyFrom(m_Entries[i + 1]);
        m_Count.store(count - 1, std::memory_order_release);
        return true;
    }

    Entry m_Entries[kMaxCallback];
    std::atomic<int> m_Count{0};
};
