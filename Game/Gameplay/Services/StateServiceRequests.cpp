/*
 * Counts state-service requests in one program-wide counter and logs each with the new total.
 */
#include "Game/Gameplay/Services/StateServiceRequests.h"

#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Services/GameplayServices.h"

namespace Game
{
namespace
{
int32_t& StateTriggers()
{
    static int32_t count = 0;
    return count;
}
} // namespace

void StateServiceRequests::Trigger(StateService* service)
{
    // Runs first, so a missing service raises the error before anything is counted.
    Deref(service);
    ++StateTriggers();
    Log("State service: triggered (" + std::to_string(StateTriggers()) + ")");
}

int32_t StateServiceRequests::TriggerCount() { return StateTriggers(); }
} // namespace Game
