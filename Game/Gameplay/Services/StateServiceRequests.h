#pragma once
// What a spent kind-1 counter asks of the gameplay state service. Nothing in the
// fight answers the request yet, so it is counted and logged; the service never
// reports itself busy with one.
#include <cstdint>

namespace Game
{
class StateService;

struct StateServiceRequests
{
    // A missing service is the null-reference error.
    static void Trigger(StateService* service);
    static bool IsActive(const StateService*) { return false; }
    // Requests made since the program started (tests compare before and after).
    static int32_t TriggerCount();
};
} // namespace Game
