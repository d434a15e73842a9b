#include "Runtime/Animation/AnimatorControllerPlayable.h"

#include "Runtime/Animation/AnimatorController.h"

AnimatorControllerPlayable::AnimatorControllerPlayable() : Playable(kPlayableKindAnimation)
{
    SetPermissions(kPlayableCannotChangeInputs | kPlayableCannotSetWeights);
}

bool AnimatorControllerPlayable::CanRunOnWorkerThread() const
{
    const RuntimeAnimatorController* controller = GetController();
    return controller ? controller->GetMultiThreadedStateMachine() : true;
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller) { m_Controller = controller; }

RuntimeAnimatorController* AnimatorControllerPlayable::GetController() const { return m_Controller; }
