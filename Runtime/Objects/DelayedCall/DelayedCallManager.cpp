#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Calls(&FindObjectByInstanceID)
{
}

void DelayedCallManager::CleanupBeforeDestroy()
{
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
