#pragma once
// OrvanEngine.StateMachineBehaviour: the base of script behaviours that animator
// states carry, a data asset of its own. The engine gives such a behaviour no
// component callbacks while it is an asset template; a class marked with
// SharedBetweenAnimatorsAttribute has one instance for every animator, any other
// one a copy for each.
//
// The engine calls the state and state machine messages a class registers by name
// (its own or a base's, never this class's), in the short or the long form:
//
//   img.Class<DoorLog>("Game", "DoorLog").Base<StateMachineBehaviour>()
//       .Method("OnStateEnter", &DoorLog::OnStateEnter);
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
// The messages are plain members of the deriving class (no virtuals here: one
// overload declared would hide the other form):
//   void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t layer);
//   void OnStateEnter(Ref<Animator>, AnimatorStateInfo, int32_t layer, Experimental::Director::AnimatorControllerPlayable);
//   void OnStateMachineEnter(Ref<Animator>, int32_t stateMachinePathHash);
// and likewise OnStateUpdate, OnStateExit, OnStateMove, OnStateIK, OnStateMachineExit.
class StateMachineBehaviour : public ScriptableObject
{
};

class SharedBetweenAnimatorsAttribute : public ScriptObject
{
};

void RegisterStateMachineBehaviourClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
