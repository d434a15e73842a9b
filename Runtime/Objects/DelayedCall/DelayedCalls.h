#pragma once
// Functions run later on behalf of an object, bound to it by instance ID: at a
// due time, in the passes whose mode bits they carry, optionally repeating.
// A call whose object is gone is dropped with its clean-up.
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <vector>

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

// The call list's nodes come from a free list of its own: a coroutine that waits
// a frame gives back one node and takes one every frame, so the same memory is
// reused instead of going through the general heap each time.
class DelayedCallNodePool
{
public:
    DelayedCallNodePool() = default;
    ~DelayedCallNodePool();
    DelayedCallNodePool(const DelayedCallNodePool&) = delete;
    DelayedCallNodePool& operator=(const DelayedCallNodePool&) = delete;

    void* Take(size_t size);
    void Give(void* node, size_t size);

private:
    struct FreeNode
    {
        FreeNode* next;
    };
    void Grow();

    FreeNode* m_Free = nullptr;
    void* m_Chunks = nullptr; // each chunk starts with the previous chunk's address
    size_t m_NodeSize = 0;
    size_t m_NextChunkNodes = 64;
};

template <class T>
struct DelayedCallAllocator
{
    using value_type = T;
    DelayedCallNodePool* pool;

    explicit DelayedCallAllocator(DelayedCallNodePool* p) noexcept : pool(p) {}
    template <class U>
    DelayedCallAllocator(const DelayedCallAllocator<U>& other) noexcept : pool(other.pool) {}

    T* allocate(size_t n)
    {
        if (n == 1)
            return static_cast<T*>(pool->Take(sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1)
            pool->Give(p, sizeof(T));
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const DelayedCallAllocator<U>& other) const noexcept { return pool == other.pool; }
};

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
        uint64_t sequence; // order of adding: breaks ties between equal due times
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

    size_t GetCallCount() const { return m_Calls.size() + m_NextFrameLive; }
    uint32_t GetPassCounter() const { return m_PassCounter; }

private:
    struct Key
    {
        double dueTime;
        uint64_t sequence;
        bool operator<(const Key& o) const { return dueTime < o.dueTime || (dueTime == o.dueTime && sequence < o.sequence); }
    };
    typedef std::map<Key, Call, std::less<Key>, DelayedCallAllocator<std::pair<const Key, Call>>> CallMap;
    void Remove(CallMap::iterator it);
    // Usually the latest key: at the end in one step.
    void Insert(const Call& c) { m_Calls.emplace_hint(m_Calls.end(), Key{c.dueTime, c.sequence}, c); }
    // Calls for the next frame (a coroutine that yields null) wait in a plain queue
    // kept in key order; a pass merges it with the tree, so the order is the tree's.
    bool GoesToNextFrameQueue(const Call& c) const;
    void MoveNextFrameQueueIntoTree();
    template <class Visit>
    void CancelWhere(Visit matches);

    DelayedCallNodePool m_Pool; // outlives the list
    CallMap m_Calls{CallMap::allocator_type(&m_Pool)};
    CallMap::iterator m_Cursor = m_Calls.end();
    std::vector<Call> m_NextFrame;   // added since the last pass began, key order
    std::vector<Call> m_Running;     // the queue a pass walks; a cancelled entry loses its function
    std::vector<Call> m_Kept;        // entries the pass passed over
    size_t m_RunningAt = 0;          // next entry of m_Running the pass looks at
    size_t m_NextFrameLive = 0;      // queued entries not cancelled or run
    uint64_t m_Sequence = 0;
    double m_NextFrameLastDue = 0.0; // due time of the queue's last entry while it has live ones
    bool m_InPass = false;
    uint32_t m_PassCounter = 0;
    DelayedCallObjectLookup m_Lookup;
};
