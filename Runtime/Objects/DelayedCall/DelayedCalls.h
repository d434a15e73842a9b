#pragma once
// Functions run later on behalf of an object, bound to it by instance ID: at a
// due time, in the passes whose mode bits they carry, optionally repeating.
// A call whose object is gone is dropped with its clean-up.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"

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

// What a call's function answers (a repeating call's answer is not read): 0 keeps
// its user data, 1 runs its clean-up, and kDelayedCallAgain adds the same call
// again, without delay, as if the function had added it as its last step (a
// coroutine that waits one more frame keeps its entry and its user data's count).
enum { kDelayedCallKeepUserData = 0, kDelayedCallRunCleanup = 1, kDelayedCallAgain = 2 };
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

// Reads ahead what a call's function will touch, given its user data: a pass
// calls it a few calls before the call runs. A few functions may have one.
typedef void (*DelayedCallWarmUp)(void* userData);
void SetDelayedCallWarmUp(DelayedCallFunction function, DelayedCallWarmUp warmUp);

// Answers the live object of an instance ID, never loading (the object table).
typedef Object* (*DelayedCallObjectLookup)(int32_t instanceID);
// What a call's function is likely to touch first on that object (read ahead of it).
typedef const void* (*DelayedCallObjectWarmth)(Object* object);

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
    struct Target;

public:
    // One cache line: a pass copies its queue of them once a frame.
    struct Call
    {
        double dueTime;
        void* userData;
        DelayedCallFunction function;
        DelayedCallCleanup cleanup;
        uint64_t sequence; // order of adding: breaks ties between equal due times
        Target* target;    // the object's entry (and its instance ID); valid while the call is queued
        int32_t earliestFrame;
        float repeatRate;  // 0: runs once
        int32_t modes;
        uint32_t registrationPass;
    };
    static_assert(std::is_trivially_copyable_v<Call>);

    // The object a look-up answers is kept for the object's later calls, so
    // whoever answers the look-ups must tell the list when an object stops being
    // the answer for its ID (ForgetObject), before its memory goes.
    explicit DelayedCalls(DelayedCallObjectLookup lookup, DelayedCallObjectWarmth warmth = nullptr) : m_Lookup(lookup), m_Warmth(warmth) {}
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
    // The object of that ID left the table: its calls look it up again when due
    // (and are dropped unless the ID names an object again). Main thread only.
    void ForgetObject(int32_t object);
    // The same from any thread, for every object at once: the main thread drops
    // what it kept before it next uses it.
    void ForgetAllObjectsFromAnyThread() { m_ForgetAll.store(true, std::memory_order_release); }
    // Off: nobody tells this list of objects leaving, so it looks each call's object up.
    void SetKeepsObjects(bool keep) { m_KeepsObjects = keep; }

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
    static Key KeyOf(const Call& c) { return Key{c.dueTime, c.sequence}; }
    // An object's keys: two in place (a behaviour with a coroutine and an invoke,
    // say), more on the heap.
    class KeyList
    {
    public:
        KeyList() {}
        ~KeyList()
        {
            if (m_Capacity > kInline)
                delete[] m_Heap;
        }
        KeyList(const KeyList&) = delete;
        KeyList& operator=(const KeyList&) = delete;

        size_t size() const { return m_Size; }
        bool empty() const { return m_Size == 0; }
        Key* begin() { return m_Capacity > kInline ? m_Heap : m_Inline; }
        const Key* begin() const { return m_Capacity > kInline ? m_Heap : m_Inline; }
        Key* end() { return begin() + m_Size; }
        const Key* end() const { return begin() + m_Size; }
        Key& operator[](size_t i) { return begin()[i]; }
        Key& back() { return begin()[m_Size - 1]; }
        void push_back(Key k) // by value: it may be one of the keys that move
        {
            if (m_Size == m_Capacity) [[unlikely]]
                Grow();
            begin()[m_Size++] = k;
        }
        void pop_back() { --m_Size; }

    private:
        static constexpr uint32_t kInline = 2;
        void Grow();
        uint32_t m_Size = 0;
        uint32_t m_Capacity = kInline;
        union
        {
            Key m_Inline[kInline];
            Key* m_Heap;
        };
    };
    // What the list knows of one object with queued calls: the object the look-up
    // answered (kept until ForgetObject) and the keys of its calls, so that
    // cancelling or asking about one object's calls never walks the others'.
    // One cache line: a call's run reads and writes it.
    struct alignas(64) Target
    {
        explicit Target(int32_t i) : id(i) {}
        Object* object = nullptr;
        const void* warm = nullptr; // what its calls touch, when it was found: fetched ahead of them
        int32_t id;
        uint32_t pins = 0;          // its calls running now
        KeyList keys;               // its queued calls
    };
    static_assert(sizeof(Target) == 64);
    Target& TargetFor(int32_t object);
    // Gives a call made for its target its due time, order and key, and queues it.
    void Add(const Call& c, float delaySeconds, const DelayedCallClock& clock);
    void Stamp(Call& c, float delaySeconds, const DelayedCallClock& clock);
    static void DropKey(Target& t, const Key& k);
    void ReleaseIfUnused(Target& t);
    Object* Resolve(Target& t);
    [[gnu::noinline]] Object* ResolveSlow(Target& t);
    void ForgetAllObjects();
    // The queued call of that key (tree or queue), null when there is none.
    Call* Locate(const Key& k, CallMap::iterator* inTree);
    template <class Visit>
    void CancelWhere(int32_t object, Visit matches);
    // Runs a call taken off the list (its key already dropped), or drops it when
    // its object is gone.
    void Run(const Call& c, const DelayedCallClock& clock);
    void Remove(CallMap::iterator it);
    // Usually the latest key: at the end in one step.
    void Insert(const Call& c) { m_Calls.emplace_hint(m_Calls.end(), Key{c.dueTime, c.sequence}, c); }
    // Calls for the next frame (a coroutine that yields null) wait in a plain queue
    // kept in key order; a pass merges it with the tree, so the order is the tree's.
    bool GoesToNextFrameQueue(const Call& c) const;
    using CallQueue = dynamic_array<Call>;
    void PrefetchAhead(size_t at) const;
    void MoveNextFrameQueueIntoTree();

    DelayedCallNodePool m_Pool; // outlives the list
    CallMap m_Calls{CallMap::allocator_type(&m_Pool)};
    CallMap::iterator m_Cursor = m_Calls.end();
    CallQueue m_NextFrame;           // added since the last pass began, key order
    CallQueue m_Running;             // the queue a pass walks; a cancelled entry loses its function
    CallQueue m_Kept;                // entries the pass passed over
    size_t m_RunningAt = 0;          // next entry of m_Running the pass looks at
    size_t m_NextFrameLive = 0;      // queued entries not cancelled or run
    uint64_t m_Sequence = 0;
    double m_NextFrameLastDue = 0.0; // due time of the queue's last entry while it has live ones
    bool m_InPass = false;
    uint32_t m_PassCounter = 0;
    DelayedCallObjectLookup m_Lookup;
    DelayedCallObjectWarmth m_Warmth;
    std::unordered_map<int32_t, Target> m_Targets;
    Target* m_CurrentTarget = nullptr; // the target whose call runs now: its next call needs no search
    std::atomic<bool> m_ForgetAll{false};
    bool m_KeepsObjects = true;
};
