/*
 * Wraps one DelayedCalls list in a global manager, whose Update drives the passes and whose
 * CleanupBeforeDestroy empties the list while its clean-ups can still run; the free functions
 * reach the same list through the manager table.
 */
#pragma once
// The global manager that runs delayed calls (manager-table slot 8).
#include "Runtime/Objects/DelayedCall/DelayedCalls.h"
#include "Runtime/Objects/GameManager.h"

class DelayedCallManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager)
public:
    void CleanupBeforeDestroy() override;
    // Added slot.
    virtual void Update(int32_t passMode) { m_Calls.Update(passMode); }

    DelayedCalls& GetCalls() { return m_Calls; }
    void ClearAll() { m_Calls.ClearAll(); }

protected:
    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

private:
    // The constructor may publish this member's address to the object-table callback, so it has to
    // stay in place until the destructor withdraws it.
    DelayedCalls m_Calls;
};

// The manager in its table slot; null before it exists.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();

void CallDelayed(DelayedCallFunction function, InstanceID object, void* userData, DelayedCallCleanup cleanup,
                 int32_t modes, float delaySeconds, float repeatRate);
// A null predicate matches every call of that object and function.
void CancelCallDelayed(InstanceID object, DelayedCallFunction function, DelayedCallPredicate predicate = nullptr, void* predicateData = nullptr);
void CancelCallDelayed2(InstanceID object, DelayedCallFunction a, DelayedCallFunction b);
bool HasDelayedCall(InstanceID object, DelayedCallFunction function, DelayedCallPredicate predicate = nullptr, void* predicateData = nullptr);
