/*
 * Keeps fixed-size lists of callbacks and uses them in the one-time start of the engine's static
 * modules. The shared instance lives in a holder that creates it on demand and registers its
 * destruction with the static clean-up table. StartStaticModules registers modules, runs the
 * table's initialisers, tells the listeners and then marks the start as done, so later calls
 * return at once.
 */
#include "Runtime/Core/Utilities/StaticLifecycleCallbacks.h"

#include "Runtime/Core/Utilities/CallbackArray.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

bool StaticLifecycleCallbacks::Register(List list, Callback callback) { return Add(list, callback, nullptr, false); }

bool StaticLifecycleCallbacks::Register(List list, Callback callback, void* userData) { return Add(list, callback, userData, true); }

bool StaticLifecycleCallbacks::Add(List list, Callback callback, void* userData, bool hasUserData)
{
    // A bad list or null callback is refused silently; only a full list is reported.
    if (list < 0 || list >= kListCount || !callback)
        return false;
    int32_t& count = m_Counts[list];
    if (count >= kMaxCallbacks)
    {
        ReportCallbackRegistrationFailed();
        return false;
    }
    m_Entries[list][count] = Entry{callback, userData, hasUserData};
    ++count;
    return true;
}

void StaticLifecycleCallbacks::Invoke(List list, void* argument) const
{
    if (list < 0 || list >= kListCount)
        return;
    // The count is read at every step: a callback may register another.
    for (int32_t i = 0; i < m_Counts[list]; ++i)
    {
        // The entry is copied, so the call does not depend on the list's storage while the
        // callback runs.
        const Entry e = m_Entries[list][i];
        // The flag, not a null test, makes the choice: a callback registered with null user data
        // receives null, while one registered without any receives the argument.
        e.callback(e.hasUserData ? e.userData : argument);
    }
}

int StaticLifecycleCallbacks::GetCount(List list) const { return list >= 0 && list < kListCount ? m_Counts[list] : 0; }

namespace
{
    StaticObjectHolder<StaticLifecycleCallbacks>& Holder()
    {
        // Made on first use, so a module registering from its own static start finds it.
        static StaticObjectHolder<StaticLifecycleCallbacks> s_Holder(kMemManager, 16, "Core", "StaticLifecycleCallbacks",
                                                                     kStaticObjectCreateManually, 0);
        return s_Holder;
    }

    void InvokeRegisterModules() { GetEngineCallbacks().registerModules.Invoke(); }
}

StaticLifecycleCallbacks& GetStaticLifecycleCallbacks()
{
    StaticObjectHolder<StaticLifecycleCallbacks>& holder = Holder();
    // Checked on every call because the table's clean-up destroys the object; the next call after
    // that makes a new one.
    if (!holder.Exists())
        holder.Create();
    return *holder.Get();
}

void StartStaticModules(StaticLifecycleCallbacks& callbacks, void (*registerModules)(), StaticInitCleanupTable& table)
{
    if (callbacks.AreModulesStarted())
        return;
    // Must come before the initialisers, so that entries the modules add to the table are there
    // when it is sorted by order.
    if (registerModules)
        registerModules();
    table.ExecuteInitializers();
    callbacks.Invoke(StaticLifecycleCallbacks::kModulesStarted, &callbacks);
    callbacks.SetModulesStarted();
}

void StartStaticModules() { StartStaticModules(GetStaticLifecycleCallbacks(), &InvokeRegisterModules, GetStaticInitCleanupTable()); }
