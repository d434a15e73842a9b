#include "Runtime/Objects/DelayedCall/DelayedCalls.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
DelayedCallClockSource gClockSource = nullptr;

size_t RoundedNodeSize(size_t size)
{
    return (size + 15) & ~size_t(15);
}
}

DelayedCallNodePool::~DelayedCallNodePool()
{
    while (m_Chunks)
    {
        void* chunk = m_Chunks;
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
    if (RoundedNodeSize(size) != m_NodeSize)
    {
        ::operator delete(node);
        return;
    }
    FreeNode* n = static_cast<FreeNode*>(node);
    n->next = m_Free;
    m_Free = n;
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
    return !c.repeats && (c.modes & kWaitForNextFrame) &&
           (m_NextFrameLive == 0 || c.dueTime >= m_NextFrameLastDue);
}

void DelayedCalls::CallDelayed(DelayedCallFunction function, int32_t object, void* userData, DelayedCallCleanup cleanup,
                               int32_t modes, float delaySeconds, float repeatRate)
{
    DelayedCallClock clock = GetDelayedCallClock();
    double base;
    if ((modes & kRunFixedFrameRate) && (modes & kRunDynamicFrameRate))
        base = std::min(clock.fixedTime, clock.frameTime);
    else if (modes & kRunFixedFrameRate)
        base = clock.fixedTime;
    else if (modes & kRunDynamicFrameRate)
        base = clock.frameTime;
    else
        base = clock.currentTime;
    Call c;
    c.dueTime = base + double(delaySeconds);
    c.earliestFrame = (modes & kWaitForNextFrame) ? clock.frameCount + 1 : -1;
    c.repeatRate = repeatRate;
    c.repeats = repeatRate != 0.0f;
    c.userData = userData;
    c.function = function;
    c.cleanup = cleanup;
    c.object = object;
    c.modes = modes;
    c.registrationPass = m_PassCounter;
    // Equal due times keep the order of adding.
    c.sequence = ++m_Sequence;
    if (delaySeconds == 0.0f && GoesToNextFrameQueue(c))
    {
        m_NextFrame.push_back(c);
        m_NextFrameLastDue = c.dueTime;
        ++m_NextFrameLive;
        return;
    }
    Insert(c);
}

void DelayedCalls::MoveNextFrameQueueIntoTree()
{
    auto move = [this](std::vector<Call>& queue, size_t from) {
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
    if (it == m_Cursor)
        ++m_Cursor;
    m_Calls.erase(it);
}

template <class Visit>
void DelayedCalls::CancelWhere(Visit matches)
{
    // Clean-ups run after the removal, so one that cancels more calls finds a consistent list.
    std::vector<std::pair<DelayedCallCleanup, void*>> cleanups;
    for (auto it = m_Calls.begin(); it != m_Calls.end();)
    {
        Call& c = it->second;
        if (matches(c))
        {
            cleanups.push_back({c.cleanup, c.userData});
            auto victim = it++;
            Remove(victim);
        }
        else
            ++it;
    }
    // A queued entry is cancelled in place (its function cleared): a pass may be walking the queue.
    auto cancelQueued = [&](std::vector<Call>& queue, size_t from) {
        for (size_t i = from; i < queue.size(); ++i)
        {
            Call& c = queue[i];
            if (c.function && matches(c))
            {
                cleanups.push_back({c.cleanup, c.userData});
                c.function = nullptr;
                --m_NextFrameLive;
            }
        }
    };
    cancelQueued(m_Kept, 0);
    cancelQueued(m_Running, m_RunningAt);
    cancelQueued(m_NextFrame, 0);
    for (auto& cu : cleanups)
        if (cu.first)
            cu.first(cu.second);
}

void DelayedCalls::CancelCallDelayed(int32_t object, DelayedCallFunction function, DelayedCallPredicate predicate, void* predicateData)
{
    CancelWhere([&](const Call& c) {
        return c.object == object && c.function == function && (!predicate || predicate(c.userData, predicateData));
    });
}

void DelayedCalls::CancelCallDelayed2(int32_t object, DelayedCallFunction a, DelayedCallFunction b)
{
    CancelWhere([&](const Call& c) { return c.object == object && (c.function == a || c.function == b); });
}

bool DelayedCalls::HasDelayedCall(int32_t object, DelayedCallFunction function, DelayedCallPredicate predicate, void* predicateData) const
{
    auto matches = [&](const Call& c) {
        return c.function && c.object == object && c.function == function && (!predicate || predicate(c.userData, predicateData));
    };
    for (const auto& entry : m_Calls)
        if (matches(entry.second))
            return true;
    for (const std::vector<Call>* queue : {&m_Kept, &m_NextFrame})
        for (const Call& c : *queue)
            if (matches(c))
                return true;
    for (size_t i = m_RunningAt; i < m_Running.size(); ++i)
        if (matches(m_Running[i]))
            return true;
    return false;
}

void DelayedCalls::Update(int32_t passMode)
{
    DelayedCallClock clock = GetDelayedCallClock();
    double now = clock.currentTime;
    int32_t frame = clock.frameCount;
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
        const bool treeDue = m_Cursor != m_Calls.end() && m_Cursor->first.dueTime <= now;
        const bool queueDue = walkQueue && m_RunningAt < m_Running.size() && m_Running[m_RunningAt].dueTime <= now;
        if (!treeDue && !queueDue)
            break;
        Call c;
        if (queueDue && (!treeDue || Key{m_Running[m_RunningAt].dueTime, m_Running[m_RunningAt].sequence} < m_Cursor->first))
        {
            Call& entry = m_Running[m_RunningAt++];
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
        Object* object = m_Lookup ? m_Lookup(c.object) : nullptr;
        if (!object)
        {
            if (c.cleanup)
                c.cleanup(c.userData);
            continue;
        }
        if (c.repeats)
        {
            Call next = c;
            next.dueTime += double(c.repeatRate);
            next.sequence = ++m_Sequence;
            if (c.modes & kWaitForNextFrame)
                next.earliestFrame = frame + 1;
            Insert(next);
            c.function(object, c.userData);
        }
        else
        {
            if (c.function(object, c.userData) == 1 && c.cleanup)
                c.cleanup(c.userData);
        }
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
    // Calls added by the functions run here are cleared in a further round.
    for (int round = 0;; ++round)
    {
        MoveNextFrameQueueIntoTree();
        if (m_Calls.empty())
            break;
        CallMap calls(m_Calls.get_allocator());
        calls.swap(m_Calls);
        m_Cursor = m_Calls.end();
        for (auto& entry : calls)
        {
            Call& c = entry.second;
            if (round < 16 && (c.modes & kCanBeClearedAtShutdown))
            {
                Object* object = m_Lookup ? m_Lookup(c.object) : nullptr;
                if (object)
                    c.function(object, c.userData);
            }
            if (c.cleanup)
                c.cleanup(c.userData);
        }
    }
}
