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

    void Invoke(Args... args) const
    {
        const int count = m_Count.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i)
        {
            const Entry& e = m_Entries[i];
            void* function = e.function.load(std::memory_order_relaxed);
            if (e.hasUserData.load(std::memory_order_relaxed))
                reinterpret_cast<FunctionWithData>(function)(e.userData.load(std::memory_order_relaxed), args...);
            else
                reinterpret_cast<Function>(function)(args...);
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
