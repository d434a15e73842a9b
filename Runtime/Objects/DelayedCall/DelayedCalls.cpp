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
    // A multimap inserts after every equal key: equal due times keep their order.
    Insert(c);
}

void DelayedCalls::Remove(CallMap::iterator it)
{
    if (it == m_Cursor)
        ++m_Cursor;
    m_Calls.erase(it);
}

void DelayedCalls::CancelCallDelayed(int32_t object, DelayedCallFunction function, DelayedCallPredicate predicate, void* predicateData)
{
    // Clean-ups run after the removal, so one that cancels more calls finds a consistent list.
    std::vector<std::pair<DelayedCallCleanup, void*>> cleanups;
    for (auto it = m_Calls.begin(); it != m_Calls.end();)
    {
        Call& c = it->second;
        if (c.object == object && c.function == function && (!predicate || predicate(c.userData, predicateData)))
        {
            cleanups.push_back({c.cleanup, c.userData});
            auto victim = it++;
            Remove(victim);
        }
        else
            ++it;
    }
    for (auto& cu : cleanups)
        if (cu.first)
            cu.first(cu.second);
}

void DelayedCalls::CancelCallDelayed2(int32_t object, DelayedCallFunction a, DelayedCallFunction b)
{
    std::vector<std::pair<DelayedCallCleanup, void*>> cleanups;
    for (auto it = m_Calls.begin(); it != m_Calls.end();)
    {
        Call& c = it->second;
        if (c.object == object && (c.function == a || c.function == b))
        {
            cleanups.push_back({c.cleanup, c.userData});
            auto victim = it++;
            Remove(victim);
        }
        else
            ++it;
    }
    for (auto& cu : cleanups)
        if (cu.first)
            cu.first(cu.second);
}

bool DelayedCalls::HasDelayedCall(int32_t object, DelayedCallFunction function, DelayedCallPredicate predicate, void* predicateData) const
{
    for (const auto& entry : m_Calls)
    {
        const Call& c = entry.second;
        if (c.object == object && c.function == function && (!predicate || predicate(c.userData, predicateData)))
            return true;
    }
    return false;
}

void DelayedCalls::Update(int32_t passMode)
{
    DelayedCallClock clock = GetDelayedCallClock();
    double now = clock.currentTime;
    int32_t frame = clock.frameCount;
    ++m_PassCounter;
    m_Cursor = m_Calls.begin();
    while (m_Cursor != m_Calls.end() && m_Cursor->first <= now)
    {
        CallMap::iterator it = m_Cursor;
        ++m_Cursor;
        Call c = it->second;
        if (!(c.modes & passMode) || c.registrationPass == m_PassCounter || frame < c.earliestFrame)
            continue;
        Object* object = m_Lookup ? m_Lookup(c.object) : nullptr;
        if (!object)
        {
            m_Calls.erase(it);
            if (c.cleanup)
                c.cleanup(c.userData);
            continue;
        }
        if (c.repeats)
        {
            Call next = c;
            next.dueTime += double(c.repeatRate);
            if (c.modes & kWaitForNextFrame)
                next.earliestFrame = frame + 1;
            Insert(next);
            m_Calls.erase(it);
            c.function(object, c.userData);
        }
        else
        {
            m_Calls.erase(it);
            if (c.function(object, c.userData) == 1 && c.cleanup)
                c.cleanup(c.userData);
        }
    }
    m_Cursor = m_Calls.end();
}

void DelayedCalls::ClearAll()
{
    // Calls added by the functions run here are cleared in a further round.
    for (int round = 0; !m_Calls.empty(); ++round)
    {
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
