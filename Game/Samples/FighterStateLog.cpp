#include "Game/Samples/FighterStateLog.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
void FighterStateLog::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo, int32_t)
{
    // Told only while the fight is watched, as the swing and the blow are: a line costs some forty allocations.
    if (!animator || !WatchFightCommand::IsWatching())
        return;
    OrvanEngine::Ref<CharacterAnimationDriver> driver = animator->get_gameObject()->GetComponent<CharacterAnimationDriver>();
    if (driver && !driver->GetName().empty())
        Log(std::string(CharacterAnimationDriver::kLogPrefix) + "attack state " + driver->GetName());
}
} // namespace Game
