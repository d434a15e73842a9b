#pragma once
// The state machine behaviour on the fighter controller's Attack state: a marker
// the builder checks as a StateMachineBehaviour; its messages come with the animator.
#include "ScriptApi/StateMachineBehaviour.h"

namespace Game
{
class FighterStateLog : public OrvanEngine::StateMachineBehaviour
{
};
} // namespace Game
