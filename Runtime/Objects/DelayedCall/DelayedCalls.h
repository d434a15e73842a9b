#pragma once
// Functions run later on behalf of an object, bound to it by instance ID: at a
// due time, in the passes whose mode bits they carry, optionally repeating.
// A call whose object is gone is dropped with its clean-up.
#include <cstddef>
#include <cstdint>
#include <map>

class Object;

enum DelayedCallMode : int32_t
{
    kRunFixedFrameRate = 0x1,
    kRunDynamicFrameRate = 0x2,
    kRunStartupFrame = 0x4,
    kWaitForNextFrame = 0x8,
    kAfterLoadingCompleted = 0x10,
    kEndOfFrame = 0x20,
    kCanBeClearedAtShutdown = 0x40,

    kRunOnceAtStartOfAnyPass = 0x7,   // a script component's first call, with delay -10
    kRunInvoke = 0x3,
    kRunCoroutine = 0xA,
    kRunDelayedDestroy = 0x43,
};

typedef int (*DelayedCallFunction)(Object* object, void* userData);
typedef void (*DelayedCallCleanup)(void* userData);
typedef bool (*DelayedCallPredicate)(void* callUserData, void* predicateData);

// The times the calls are measured against (the time manager's).
struct DelayedCallClock
{
    double fixedTime = 0.0;     // time of the current fixed step
    double frameTime = 0.0;     // time of the current frame
    double currentTime = 0.0;   // what script code reads now
    int32_t frameCount = 0;
};
typedef DelayedCallClock (*DelayedCallClockSource)();
void SetDelayedCallClockSource(DelayedCallClockSource source);
DelayedCallClock GetDelayedCallClock();

// Answers the live object of an instance ID, never loading (the object table).
typedef Object* (*DelayedCallObjectLookup)(int32_t instanceID);

class DelayedCalls
{
public:
    struct Call
    {
        double dueTime;
        int32_t earliestFrame;
        float repeatRate;
        bool repeats;
        void* userData;
        DelayedCallFunction function;
        DelayedCallCleanup cleanup;
        int32_t object;
        int32_t modes;
        uint32_t registrationPass;
    };

    explicit DelayedCalls(DelayedCallObjectLookup lookup) : m_Lookup(lookup) {}
    // Drops every call without calling anything.
    ~DelayedCalls() = default;
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;

    void CallDelayed(DelayedCallFunction function, int32_t object, void* userData, DelayedCallCleanup cleanup,
                     int32_t modes, float delaySeconds, float repeatRate);
    void CancelCallDelayed(int32_t object, DelayedCallFunction function, DelayedCallPredicate predicate = nullptr, void* predicateData = nullptr);
    void CancelCallDelayed2(int32_t object, DelayedCallFunction a, DelayedCallFunction b);
    bool HasDelayedCall(int32_t object, DelayedCallFunction function, DelayedCallPredicate predicate = nullptr, void* predicateData = nullptr) const;
    void Update(int32_t passMode);
    void ClearAll();

    size_t GetCallCount() const { return m_Calls.size(); }
    uint32_t GetPassCounter() const { return m_PassCounter; }

private:
    typedef std::multimap<double, Call> CallMap;
    void Remove(CallMap::iterator it);

    CallMap m_Calls;
    CallMap::iterator m_Cursor = m_Calls.end();
    uint32_t m_PassCounter = 0;
    DelayedCallObjectLookup m_Lookup;
};
