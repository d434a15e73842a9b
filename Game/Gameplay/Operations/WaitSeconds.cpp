#include "Game/Gameplay/Operations/WaitSeconds.h"

#include "ScriptApi/Time.h"

namespace Game
{
OrvanEngine::Enumerator WaitSeconds::Create(float seconds)
{
    // A NaN remaining compares false too, so a zero time scale ends the wait.
    float remaining = seconds;
    while (remaining > 0)
    {
        remaining -= OrvanEngine::Time::get_deltaTime() / OrvanEngine::Time::get_timeScale();
        co_yield nullptr;
    }
}

OrvanEngine::Enumerator WaitRoutine::Create(float seconds)
{
    OrvanEngine::Enumerator wait = WaitSeconds::Create(seconds);
    while (wait->MoveNext())
        co_yield wait->get_Current();
}
} // namespace Game
