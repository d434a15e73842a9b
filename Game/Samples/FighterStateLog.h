#pragma once
// The state machine behaviour on the fighter controller's Attack state: each entry
// logs "Fight: attack state <name>" for the character the look is dressed for, while
// the fight is watched.
#include <cstdint>

#include "ScriptApi/StateMachineBehaviour.h"

namespace Game
{
class FighterStateLog : public OrvanEngine::StateMachineBehaviour
{
public:
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
};
} // namespace Game
