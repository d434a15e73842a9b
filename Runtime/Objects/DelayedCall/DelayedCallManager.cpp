/*
 * Connects the delayed-call list to the engine: the manager hands its list the object look-up and
 * the script-instance function, and hooks the object table so that the list can forget objects
 * that leave it. The free functions at the end fetch the manager from its table slot and forward
 * to the list. Scheduling needs the manager to exist, while cancelling does nothing and asking
 * answers false without it.
 */
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"

#include <atomic>

#include "Runtime/Core/Threads/Thread.h"

namespace
{
// The list that keeps the objects its look-ups answered: told when one leaves the table.
std::atomic<DelayedCalls*> gListeningCalls{nullptr};

void ObjectLeftTable(InstanceID id)
{
    DelayedCalls* calls = gListeningCalls.load(std::memory_order_acquire);
    if (!calls)
        return;
    // The list's targets have no lock, so only the main thread may edit them; another thread just
    // raises a flag that the list acts on at its next resolve.
    if (Thread::CurrentThreadIsMainThread())
        calls->ForgetObject(id);
    else
        calls->ForgetAllObjectsFromAnyThread();
}

// Coroutines and invokes run script code on the object's script instance.
const void* ScriptInstanceOf(Object* object)
{
    return object->GetCachedScriptingObject();
}
} // namespace

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Calls(&FindObjectByInstanceID, &ScriptInstanceOf)
{
    // One list hears of objects leaving the table; another one looks its objects up every time.
    DelayedCalls* none = nullptr;
    if (gListeningCalls.compare_exchange_strong(none, &m_Calls, std::memory_order_acq_rel))
        SetObjectLeftTableCallback(&ObjectLeftTable);
    else
        m_Calls.SetKeepsObjects(false);
}

DelayedCallManager::~DelayedCallManager()
{
    // A failed exchange writes the current holder into its first argument, hence the local copy. A
    // manager that never won the slot leaves the other list's pointer in place.
    DelayedCalls* mine = &m_Calls;
    gListeningCalls.compare_exchange_strong(mine, nullptr);
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    // Runs before the base class cleans up; destroying m_Calls later would drop the calls without
    // their functions or clean-ups.
    m_Calls.ClearAll();
    Super::CleanupBeforeDestroy();
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerIfExists(kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GetManager(kDelayedCallManager));
}

void CallDelayed(DelayedCallFunction function, InstanceID object, void* userData, DelayedCallCleanup cleanup,
                 int32_t modes, float delaySeconds, float repeatRate)
{
    GetDelayedCallManager().GetCalls().CallDelayed(function, object, userData, cleanup, modes, delaySeconds, repeatRate);
}

void CancelCallDelayed(InstanceID object, DelayedCallFunction function, DelayedCallPredicate predicate, void* predicateData)
{
    if (DelayedCallManager* m = GetDelayedCallManagerPtr())
        m->GetCalls().CancelCallDelayed(object, function, predicate, predicateData);
}

void CancelCallDelayed2(InstanceID object, DelayedCallFunction a, DelayedCallFunction b)
{
    if (DelayedCallManager* m = GetDelayedCallManagerPtr())
        m->GetCalls().CancelCallDelayed2(object, a, b);
}

bool HasDelayedCall(InstanceID object, DelayedCallFunction function, DelayedCallPredicate predicate, void* predicateData)
{
    DelayedCallManager* m = GetDelayedCallManagerPtr();
    return m && m->GetCalls().HasDelayedCall(object, function, predicate, predicateData);
}
