#pragma once
// OrvanEngine.StateMachineBehaviour: the base of script behaviours that animator
// states carry, a data asset of its own. The engine gives such a behaviour no
// component callbacks while it is an asset template; a class marked with
// SharedBetweenAnimatorsAttribute has one instance for every animator.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class StateMachineBehaviour : public ScriptableObject
{
};

class SharedBetweenAnimatorsAttribute : public ScriptObject
{
};

void RegisterStateMachineBehaviourClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
