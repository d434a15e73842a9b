#include "Game/Gameplay/Operations/WaitSeconds.h"

#include "ScriptApi/Time.h"

namespace Game
{
OrvanEngine::Enumerator WaitSeconds::Create(float seconds)
{
    // While the game is paused (time scale 0) the frame time over the scale
    // would be 0 / 0: the wait counts the real frame time instead.
    float remaining = seconds;
    while (remaining > 0)
    {
        const float scale = OrvanEngine::Time::get_timeScale();
        remaining -= scale != 0.0f ? OrvanEngine::Time::get_deltaTime() / scale : OrvanEngine::Time::get_unscaledDeltaTime();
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
