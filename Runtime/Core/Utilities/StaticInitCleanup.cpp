#include "Runtime/Core/Utilities/StaticInitCleanup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void StaticInitCleanupTable::Register(StaticInitCleanupFunction init, StaticInitCleanupFunction cleanup, int32_t order, void* context)
{
    if (m_Count >= kMaxEntries)
    {
        // Too many engine-wide objects: nothing sensible can run without them.
        std::fputs("Static initialisation table is full (400 entries); quitting.\n", stderr);
        std::exit(-1);
    }
    m_Entries[m_Count] = Entry{order, context, init, cleanup, 0};
    ++m_Count;
}

void StaticInitCleanupTable::ExecuteInitializers()
{
    std::stable_sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });
    // Inits may register further entries: they land after the sorted ones and
    // run in the same walk, so the count is read again after every call.
    for (int32_t i = 0; i < m_Count; ++i)
    {
        Entry& e = m_Entries[i];
        if (e.init && !e.initialised)
        {
            e.init(e.context);
            m_Entries[i].initialised = 1;
        }
    }
}

void StaticInitCleanupTable::ExecuteCleanup()
{
    for (int32_t i = m_Count - 1; i >= 0; --i)
    {
        Entry& e = m_Entries[i];
        if (!e.cleanup)
            continue;
        e.cleanup(e.context);
        // What a clean-up undid is made again by the next start (the player can
        // be started again in one process); an init without a clean-up ran once for good.
        e.initialised = 0;
    }
}

StaticInitCleanupTable& GetStaticInitCleanupTable()
{
    static constinit StaticInitCleanupTable s_Table;
    return s_Table;
}

void RegisterStaticInitCleanup(StaticInitCleanupFunction init, StaticInitCleanupFunction cleanup, int32_t order, void* context)
{
    GetStaticInitCleanupTable().Register(init, cleanup, order, context);
}

void ExecuteStaticInitializers()
{
    GetStaticInitCleanupTable().ExecuteInitializers();
}

void ExecuteStaticCleanup()
{
    GetStaticInitCleanupTable().ExecuteCleanup();
}
