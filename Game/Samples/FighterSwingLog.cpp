#include "Game/Samples/FighterSwingLog.h"

#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
void FighterSwingLog::OnTriggered(float time)
{
    // A log line costs the engine's stack trace (some forty allocations): a swing is told only while the fight is watched.
    if (!WatchFightCommand::IsWatching())
        return;
    const OrvanEngine::Ref<OrvanEngine::Animator>& animator = get_Animator();
    if (!animator)
        return;
    OrvanEngine::Ref<CharacterAnimationDriver> driver = animator->get_gameObject()->GetComponent<CharacterAnimationDriver>();
    if (!driver || !driver->Fights())
        return;
    char text[96];
    std::snprintf(text, sizeof text, " at %.2f state t %.3f", static_cast<double>(time),
                  static_cast<double>(animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime()));
    Log(std::string(CharacterAnimationDriver::kLogPrefix) + "swing " + driver->GetName() + text);
}
} // namespace Game
