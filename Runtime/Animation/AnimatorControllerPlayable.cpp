#include "Runtime/Animation/AnimatorControllerPlayable.h"

#include "Runtime/Animation/AnimatorController.h"

namespace
{
// A mixer of the controller's own graph: no script callbacks, so it never keeps the
// animator's graph off the job workers.
class ControllerGraphNode final : public Playable
{
public:
    ControllerGraphNode() : Playable(kPlayableKindAnimation)
    {
        SetPermissions(kPlayableCannotChangeInputs | kPlayableCannotSetWeights | kPlayableCannotBeDestroyed);
    }
    bool CanRunOnWorkerThread() const override { return true; }
};

Playable* AppendControllerGraphNode(Playable& destination, float weight)
{
    Playable* node = new ControllerGraphNode;
    ConnectPlayables(node, &destination, 0, -1);
    SetPlayableInputWeight(&destination, destination.GetInputCount() - 1, weight);
    return node;
}
} // namespace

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

void AnimatorControllerPlayable::RebuildPlayableGraph(uint32_t layerCount)
{
    for (int32_t k = GetInputCount() - 1; k >= 0; --k)
        if (Playable* input = GetInput(k))
        {
            DisconnectPlayableInput(this, k);
            DestroyPlayable(input);
        }
    if (layerCount == 0)
        return;
    Playable* mixer = new ControllerGraphNode;
    ConnectPlayables(mixer, this, 0, GetInputCount() > 0 ? 0 : -1);
    SetPlayableInputWeight(this, 0, 1.0f);
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        Playable* root = AppendControllerGraphNode(*mixer, 1.0f);
        AppendControllerGraphNode(*root, 1.0f);
        AppendControllerGraphNode(*root, 0.0f);
        AppendControllerGraphNode(*root, 0.0f);
    }
}

void AnimatorControllerPlayable::SetLayerGraphWeights(uint32_t layer, float layerWeight, float current, float next, float interruption)
{
    Playable* mixer = GetInput(0);
    Playable* root = mixer ? mixer->GetInput(static_cast<int32_t>(layer)) : nullptr;
    if (!root)
        return;
    SetPlayableInputWeight(mixer, static_cast<int32_t>(layer), layerWeight);
    SetPlayableInputWeight(root, 0, current);
    SetPlayableInputWeight(root, 1, next);
    SetPlayableInputWeight(root, 2, interruption);
}
