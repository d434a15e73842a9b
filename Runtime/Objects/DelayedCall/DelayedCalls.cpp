/*
 * Keeps delayed calls in order of due time, then of adding, and runs the due ones when Update
 * makes a pass. Next-frame calls usually sit in a plain queue and the others in a tree; a pass
 * merges the two. Each object with queued calls has a target listing their keys, so cancelling
 * finds them through Locate without walking other objects' calls. A call is taken off the list
 * before its function runs, because that function may add, cancel or query calls. There is no
 * lock: other threads may only raise the forget-all flag.
 */
#include "Runtime/Objects/DelayedCall/DelayedCalls.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
DelayedCallClockSource gClockSource = nullptr;

struct WarmUpEntry
{
    DelayedCallFunction function = nullptr;
    DelayedCallWarmUp warmUp = nullptr;
};
WarmUpEntry gWarmUps[4];

size_t RoundedNodeSize(size_t size)
{
    // Multiples of 16 keep the nodes of a chunk 16-byte aligned: 72 becomes 80, and 80 stays 80.
    return (size + 15) & ~size_t(15);
}
}

DelayedCallNodePool::~DelayedCallNodePool()
{
    while (m_Chunks)
    {
        void* chunk = m_Chunks;
        // The link is read out before the chunk holding it is freed. Nodes are not returned one by
        // one, so the map using them must be destroyed first.
        std::memcpy(&m_Chunks, chunk, sizeof(void*));
        ::operator delete(chunk);
    }
}

void DelayedCallNodePool::Grow()
{
    // The chunk's first slot links the chunks; the rest are nodes.
    const size_t nodes = m_NextChunkNodes;
    m_NextChunkNodes = std::min<size_t>(nodes * 2, 4096);
    char* chunk = static_cast<char*>(::operator new((nodes + 1) * m_NodeSize));
    std::memcpy(chunk, &m_Chunks, sizeof(void*));
    m_Chunks = chunk;
    for (size_t i = nodes; i >= 1; --i)
    {
        FreeNode* n = reinterpret_cast<FreeNode*>(chunk + i * m_NodeSize);
        n->next = m_Free;
        m_Free = n;
    }
}

void* DelayedCallNodePool::Take(size_t size)
{
    // The first request fixes the node size for the pool's life; requests that round to another
    // size go to the general heap.
    if (m_NodeSize == 0)
        m_NodeSize = RoundedNodeSize(std::max(size, sizeof(FreeNode)));
    else if (RoundedNodeSize(size) != m_NodeSize)
        return ::operator new(size);
    if (!m_Free)
        Grow();
    FreeNode* n = m_Free;
    m_Free = n->next;
    return n;
}

void DelayedCallNodePool::Give(void* node, size_t size)
{
    if (!node)
        return;
    // The size must be the one passed to Take, since it alone decides whether the memory goes back
    // to the free list or to the heap.
    if (RoundedNodeSize(size) != m_NodeSize)
    {
        ::operator delete(node);
        return;
    }
    FreeNode* n = static_cast<FreeNode*>(node);
    n->next = m_Free;
    m_Free = n;
}

void DelayedCalls::KeyList::Grow()
{
    const uint32_t capacity = m_Capacity * 2;
    Key* keys = new Key[capacity];
    // m_Heap shares storage with the inline keys, so the copy comes before the pointer is stored,
    // and m_Capacity changes last because begin() uses it to pick the storage. Capacity goes 2, 4,
    // 8 and so on.
    std::memcpy(static_cast<void*>(keys), begin(), m_Size * sizeof(Key));
    if (m_Capacity > kInline)
        delete[] m_Heap;
    m_Heap = keys;
    m_Capacity = capacity;
}

void SetDelayedCallClockSource(DelayedCallClockSource source)
{
    gClockSource = source;
}

DelayedCallClock GetDelayedCallClock()
{
    return gClockSource ? gClockSource() : DelayedCallClock();
}

bool DelayedCalls::GoesToNextFrameQueue(const Call& c) const
{
    // A plain continuation for the next frame, not earlier than anything queued:
    // the queue then stays in key order without a search.
    return c.repeatRate == 0.0f && (c.modes & kWaitForNextFrame) &&
           (m_NextFrameLive == 0 || c.dueTime >= m_NextFrameLastDue);
}

void DelayedCalls::CallDelayed(DelayedCallFunction function, int32_t object, void* userData, DelayedCallCleanup cleanup,
                               int32_t modes, float delaySeconds, float repeatRate)
{
    Call c;
    c.repeatRate = repeatRate;
    c.userData = userData;
    c.function = function;
    c.cleanup = cleanup;
    c.modes = modes;
    c.target = &TargetFor(object);
    Add(c, delaySeconds, GetDelayedCallClock());
}

[[gnu::always_inline]] inline void DelayedCalls::Add(const Call& call, float delaySeconds, const DelayedCallClock& clock)
{
    if (delaySeconds == 0.0f && call.repeatRate == 0.0f && (call.modes & kWaitForNextFrame))
    {
        // Usually a continuation for the next frame: stamped where it is queued.
        if (m_NextFrameLive == 0)
        {
            // Only cancelled entries are left: dropping them keeps every queue in key order.
            m_NextFrame.clear();
            m_Kept.clear();
        }
        m_NextFrame.push_back(call);
        Call& queued = m_NextFrame.back();
        Stamp(queued, 0.0f, clock);
        if (GoesToNextFrameQueue(queued))
        {
            m_NextFrameLastDue = queued.dueTime;
            ++m_NextFrameLive;
            return;
        }
        // The stamped time is earlier than the queue's last, for example a fixed time of 5.00
        // after a frame time of 5.02, so the entry moves to the tree. Its key is already in the
        // target's list and stays right, because keys do not say which container holds the call.
        const Call later = queued;
        m_NextFrame.pop_back();
        Insert(later);
        return;
    }
    Call c = call;
    Stamp(c, delaySeconds, clock);
    Insert(c);
}

[[gnu::always_inline]] inline void DelayedCalls::Stamp(Call& c, float delaySeconds, const DelayedCallClock& clock)
{
    const int32_t modes = c.modes;
    double base;
    // A call for both rates counts from the earlier clock: fixed time 1.00, frame time 1.016 and a
    // delay of 0.5 give 1.50. A delay of -10 puts the due time in the past, so the call sorts
    // ahead of those with ordinary delays.
    if ((modes & kRunFixedFrameRate) && (modes & kRunDynamicFrameRate))
        base = std::min(clock.fixedTime, clock.frameTime);
    else if (modes & kRunFixedFrameRate)
        base = clock.fixedTime;
    else if (modes & kRunDynamicFrameRate)
        base = clock.frameTime;
    else
        base = clock.currentTime;
    c.dueTime = base + double(delaySeconds);
    c.earliestFrame = (modes & kWaitForNextFrame) ? clock.frameCount + 1 : -1;
    c.registrationPass = m_PassCounter;
    // Equal due times keep the order of adding.
    c.sequence = ++m_Sequence;
    c.target->keys.push_back(KeyOf(c));
}

DelayedCalls::Target& DelayedCalls::TargetFor(int32_t object)
{
    if (m_CurrentTarget && m_CurrentTarget->id == object)
        return *m_CurrentTarget;
    // Elements of an unordered_map keep their address when it rehashes, so the Target pointers
    // stored in calls stay valid until the entry is erased.
    return m_Targets.try_emplace(object, object).first->second;
}

[[gnu::always_inline]] inline void DelayedCalls::DropKey(Target& t, const Key& k)
{
    Key* keys = t.keys.begin();
    const size_t n = t.keys.size();
    for (size_t i = 0; i < n; ++i)
        if (keys[i].sequence == k.sequence)
        {
            // The order of keys within a target does not matter, so the last one fills the hole.
            // Sequence numbers are unique and identify a call by themselves.
            keys[i] = keys[n - 1];
            t.keys.pop_back();
            return;
        }
}

void DelayedCalls::ReleaseIfUnused(Target& t)
{
    // Queued calls point at the target and are represented by its keys, running calls by a pin, so
    // it may go only when both are gone. After the erase t is dangling.
    if (t.keys.empty() && t.pins == 0)
        m_Targets.erase(t.id);
}

void DelayedCalls::ForgetAllObjects()
{
    m_ForgetAll.store(false, std::memory_order_relaxed);
    for (auto& entry : m_Targets)
        entry.second.object = nullptr;
}

Object* DelayedCalls::ResolveSlow(Target& t)
{
    if (m_ForgetAll.load(std::memory_order_acquire))
        ForgetAllObjects();
    if (!m_KeepsObjects)
        return m_Lookup ? m_Lookup(t.id) : nullptr;
    // Only an answer is kept: an object that is not there yet may come later.
    if (!t.object && m_Lookup)
    {
        t.object = m_Lookup(t.id);
        if (t.object && m_Warmth)
            t.warm = m_Warmth(t.object);
    }
    return t.object;
}

inline Object* DelayedCalls::Resolve(Target& t)
{
    if (t.object && m_KeepsObjects && !m_ForgetAll.load(std::memory_order_acquire)) [[likely]]
        return t.object;
    return ResolveSlow(t);
}

void DelayedCalls::ForgetObject(int32_t object)
{
    auto it = m_Targets.find(object);
    if (it == m_Targets.end())
        return;
    it->second.object = nullptr;
    ReleaseIfUnused(it->second);
}

DelayedCalls::Call* DelayedCalls::Locate(const Key& k, CallMap::iterator* inTree)
{
    *inTree = m_Calls.end();
    auto it = m_Calls.find(k);
    if (it != m_Calls.end())
    {
        *inTree = it;
        return &it->second;
    }
    // Each queue is in key order, cancelled entries included.
    auto search = [&](CallQueue& queue, size_t from) -> Call* {
        // Cancelled entries keep their due time and sequence, so the binary search still works;
        // the cleared function is what hides them. In m_Running the search starts at m_RunningAt,
        // because the pass has already dealt with the entries before it.
        Call* at = std::lower_bound(queue.begin() + from, queue.end(), k,
                                   [](const Call& c, const Key& key) { return KeyOf(c) < key; });
        return at != queue.end() && at->sequence == k.sequence && at->function ? at : nullptr;
    };
    if (Call* c = search(m_Kept, 0))
        return c;
    if (Call* c = search(m_Running, m_RunningAt))
        return c;
    return search(m_NextFrame, 0);
}

void DelayedCalls::MoveNextFrameQueueIntoTree()
{
    auto move = [this](CallQueue& queue, size_t from) {
        for (size_t i = from; i < queue.size(); ++i)
            if (queue[i].function)
                m_Calls.emplace(Key{queue[i].dueTime, queue[i].sequence}, queue[i]);
        queue.clear();
    };
    move(m_Kept, 0);
    move(m_Running, m_RunningAt);
    move(m_NextFrame, 0);
    m_RunningAt = 0;
    m_NextFrameLive = 0;
}

void DelayedCalls::Remove(CallMap::iterator it)
{
    // Erasing from a map invalidates only iterators to the erased element, so a pass can go on
    // once its cursor has stepped off it.
    if (it == m_Cursor)
        ++m_Cursor;
    m_Calls.erase(it);
}

template <class Visit>
void DelayedCalls::CancelWhere(int32_t object, Visit matches)
{
    auto found = m_Targets.find(object);
    if (found == m_Targets.end())
        return;
    Target& t = found->second;
    // Clean-ups run after the removal, so one that cancels more calls finds a consistent list.
    std::vector<std::pair<DelayedCallCleanup, void*>> cleanups;
    for (size_t i = 0; i < t.keys.size();)
    {
        CallMap::iterator inTree;
        Call* c = Locate(t.keys[i], &inTree);
        if (c && !matches(*c))
        {
            ++i;
            continue;
        }
        if (c)
        {
            cleanups.push_back({c->cleanup, c->userData});
            if (inTree != m_Calls.end())
                Remove(inTree);
            else
            {
                // A queued entry is cancelled in place (its function cleared): a pass may be walking the queue.
                c->function = nullptr;
                --m_NextFrameLive;
            }
        }
        // The last key moves into slot i, which is then looked at again: cancelling A in {A, B, C}
        // gives {C, B}, and C comes next. A key whose call cannot be located is dropped as well.
        t.keys[i] = t.keys.back();
        t.keys.pop_back();
    }
    ReleaseIfUnused(t);
    for (auto& cu : cleanups)
        if (cu.first)
            cu.first(cu.second);
}

void DelayedCalls::CancelCallDelayed(int32_t object, DelayedCallFunction function, DelayedCallPredicate predicate, void* predicateData)
{
    CancelWhere(object, [&](const Call& c) { return c.function == function && (!predicate || predicate(c.userData, predicateData)); });
}

void DelayedCalls::CancelCallDelayed2(int32_t object, DelayedCallFunction a, DelayedCallFunction b)
{
    CancelWhere(object, [&](const Call& c) { return c.function == a || c.function == b; });
}

// A call whose function is running is no longer queued and is not reported, but a repeating call
// already has its next occurrence queued by then.
bool DelayedCalls::HasDelayedCall(int32_t object, DelayedCallFunction function, DelayedCallPredicate predicate, void* predicateData) const
{
    auto found = m_Targets.find(object);
    if (found == m_Targets.end())
        return false;
    DelayedCalls& self = const_cast<DelayedCalls&>(*this);
    for (const Key& k : found->second.keys)
    {
        CallMap::iterator inTree;
        const Call* c = self.Locate(k, &inTree);
        if (c && c->function == function && (!predicate || predicate(c->userData, predicateData)))
            return true;
    }
    return false;
}

[[gnu::always_inline]] inline void DelayedCalls::Run(const Call& c, const DelayedCallClock& clock)
{
    const int32_t frame = clock.frameCount;
    Target& t = *c.target;
    Object* object = Resolve(t);
    if (!object)
    {
        // This may erase t, so only the call's own copy is used afterwards. A repeating call ends
        // here too.
        ReleaseIfUnused(t);
        if (c.cleanup)
            c.cleanup(c.userData);
        return;
    }
    // The target stays while its call runs; a call it adds for its own object finds it at once.
    struct Pin
    {
        DelayedCalls& calls;
        Target& t;
        Target* outer;
        Pin(DelayedCalls& d, Target& target) : calls(d), t(target), outer(d.m_CurrentTarget)
        {
            ++t.pins;
            calls.m_CurrentTarget = &t;
        }
        ~Pin()
        {
            // A function may start another pass and so run calls inside a call; the outer call's
            // target is put back for it.
            calls.m_CurrentTarget = outer;
            --t.pins;
            calls.ReleaseIfUnused(t);
        }
    } pin(*this, t);
    if (c.repeatRate != 0.0f)
    {
        Call next = c;
        // Counted from the old due time, not from now, so late passes add no drift: due 1.0 at
        // rate 0.5 gives 1.5, even when run at 1.2.
        next.dueTime += double(c.repeatRate);
        next.sequence = ++m_Sequence;
        if (c.modes & kWaitForNextFrame)
            next.earliestFrame = frame + 1;
        t.keys.push_back(KeyOf(next));
        // Queued before the function runs, so that the function can cancel its own repetition.
        Insert(next);
        c.function(object, c.userData);
    }
    else
    {
        const int answer = c.function(object, c.userData);
        // The pass's clock is the one the function would have read.
        if (answer == kDelayedCallAgain)
            Add(c, 0.0f, clock);
        else if (answer == kDelayedCallRunCleanup && c.cleanup)
            c.cleanup(c.userData);
    }
}

// Reuses the function's own slot or takes the first empty one. Once all four are taken a further
// function is not registered, which costs only its read-ahead.
void SetDelayedCallWarmUp(DelayedCallFunction function, DelayedCallWarmUp warmUp)
{
    for (WarmUpEntry& e : gWarmUps)
        if (!e.function || e.function == function)
        {
            e.function = function;
            e.warmUp = warmUp;
            return;
        }
}

[[gnu::always_inline]] inline void DelayedCalls::PrefetchAhead(size_t at) const
{
    // The queue's objects are cold: a call's target entry and user data sixteen
    // calls ahead; eight ahead (those two now at hand), what its function touches.
    if (at + 16 < m_Running.size())
        if (const Call& far = m_Running[at + 16]; far.function)
        {
            __builtin_prefetch(far.target);
            __builtin_prefetch(far.userData);
        }
    // Only a live entry's target may be read: once a call is cancelled, its key no longer keeps
    // the target in m_Targets.
    if (at + 8 < m_Running.size())
        if (const Call& near = m_Running[at + 8]; near.function)
        {
            // The object's script instance: its header and its first fields, which may start on the next line.
            const char* warm = static_cast<const char*>(near.target->warm);
            if (warm)   // an object without a script instance has nothing to warm
            {
                // A prefetch does not fault on a stale address, so warm may outlive the object it
                // was read from.
                __builtin_prefetch(warm);
                __builtin_prefetch(warm + 64);
            }
            for (const WarmUpEntry& e : gWarmUps)
                if (e.function == near.function)
                {
                    e.warmUp(near.userData);
                    break;
                }
        }
}

void DelayedCalls::Update(int32_t passMode)
{
    const DelayedCallClock clock = GetDelayedCallClock();
    const double now = clock.currentTime;
    const int32_t frame = clock.frameCount;
    ++m_PassCounter;
    // A pass started from inside a call leaves the queue to the outer pass.
    const bool walkQueue = !m_InPass;
    if (walkQueue)
    {
        m_InPass = true;
        m_Running.swap(m_NextFrame);
        m_RunningAt = 0;
        m_Kept.clear();
    }
    m_Cursor = m_Calls.begin();
    for (;;)
    {
        while (walkQueue && m_RunningAt < m_Running.size() && !m_Running[m_RunningAt].function)
            ++m_RunningAt;
        if (walkQueue)
            PrefetchAhead(m_RunningAt);
        const bool treeDue = m_Cursor != m_Calls.end() && m_Cursor->first.dueTime <= now;
        const bool queueDue = walkQueue && m_RunningAt < m_Running.size() && m_Running[m_RunningAt].dueTime <= now;
        // Both containers are in key order, so when neither head is due, nothing behind them is.
        if (!treeDue && !queueDue)
            break;
        Call c;
        // Heads are compared by due time, then by sequence: {5.0, 9} in the tree runs before {5.0,
        // 12} in the queue.
        if (queueDue && (!treeDue || Key{m_Running[m_RunningAt].dueTime, m_Running[m_RunningAt].sequence} < m_Cursor->first))
        {
            Call& entry = m_Running[m_RunningAt++];
            // A call waits if it shares no mode bit with the pass (0xA against 0x20), was added
            // during this pass, or is set for a later frame. The second test stops a function that
            // adds a call without delay from being run over and over in one pass.
            if (!(entry.modes & passMode) || entry.registrationPass == m_PassCounter || frame < entry.earliestFrame)
            {
                m_Kept.push_back(entry);
                continue;
            }
            c = entry;
            entry.function = nullptr;
            --m_NextFrameLive;
        }
        else
        {
            CallMap::iterator it = m_Cursor;
            ++m_Cursor;
            c = it->second;
            if (!(c.modes & passMode) || c.registrationPass == m_PassCounter || frame < c.earliestFrame)
                continue;
            m_Calls.erase(it);
        }
        DropKey(*c.target, KeyOf(c));
        Run(c, clock);
    }
    m_Cursor = m_Calls.end();
    if (walkQueue)
    {
        // What the pass passed over, then what was not due, then what was added during it.
        for (size_t i = m_RunningAt; i < m_Running.size(); ++i)
            if (m_Running[i].function)
                m_Kept.push_back(m_Running[i]);
        m_Running.clear();
        m_RunningAt = 0;
        m_Kept.erase(std::remove_if(m_Kept.begin(), m_Kept.end(), [](const Call& c) { return !c.function; }), m_Kept.end());
        if (!m_Kept.empty())
        {
            for (const Call& c : m_NextFrame)
                if (c.function)
                    m_Kept.push_back(c);
            m_NextFrame.swap(m_Kept);
            m_Kept.clear();
        }
        m_InPass = false;
    }
}

void DelayedCalls::ClearAll()
{
    // Each call leaves the list before it runs, one at a time: a function or a
    // clean-up that cancels other objects' calls (a component destroyed here
    // ends its invokes and coroutines) finds them still queued, so they are
    // dropped once, and no target is released while a call of it waits.
    // Calls added by the functions run here are cleared in a further round.
    for (int round = 0;; ++round)
    {
        MoveNextFrameQueueIntoTree();
        if (m_Calls.empty())
            break;
        // Calls added during this round get higher sequence numbers and are left for the next one.
        const uint64_t lastOfRound = m_Sequence;
        m_Cursor = m_Calls.begin();
        while (m_Cursor != m_Calls.end())
        {
            CallMap::iterator it = m_Cursor;
            ++m_Cursor;
            if (it->second.sequence > lastOfRound)
                continue;
            const Call c = it->second;
            m_Calls.erase(it);
            Target& t = *c.target;
            DropKey(t, KeyOf(c));
            struct Pin
            {
                DelayedCalls& calls;
                Target& t;
                Pin(DelayedCalls& d, Target& target) : calls(d), t(target) { ++t.pins; }
                ~Pin()
                {
                    --t.pins;
                    calls.ReleaseIfUnused(t);
                }
            };
            {
                Pin pin(*this, t);
                // Due times and pass modes are ignored here: a delayed destroy (0x43 contains
                // 0x40) runs now, while a coroutine (0xA) gets only its clean-up. After sixteen
                // rounds no function is run, so functions that keep adding calls cannot keep the
                // loop going.
                if (round < 16 && (c.modes & kCanBeClearedAtShutdown))
                {
                    if (Object* object = Resolve(t))
                        c.function(object, c.userData);
                }
            }
            // The pin has ended, so t may be gone; c is a copy.
            if (c.cleanup)
                c.cleanup(c.userData);
        }
        m_Cursor = m_Calls.end();
    }
}
