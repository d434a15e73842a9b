/*
 * Implements the clip playable and the controller playable with the graph of mixers and clips
 * below it. A clip playable is bound to find its clip's index, moved on by each frame and sampled
 * at its time. The stretch its frames covered is gathered until a collector reads it and ends it.
 * The controller playable builds its graph by appending nodes in a fixed order, and the weight
 * setter and the mixer lookup rely on those port numbers.
 */
#include "Runtime/Animation/AnimatorControllerPlayable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Core/Log/Log.h"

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

// Connects the node, or a new plain mixer if none is given, as the last input of the destination.
// The weight is then set on the last port, which is the right one only because the node was
// appended.
Playable* AppendControllerGraphNode(Playable& destination, float weight, Playable* node = nullptr)
{
    if (!node)
        node = new ControllerGraphNode;
    ConnectPlayables(node, &destination, 0, -1);
    SetPlayableInputWeight(&destination, destination.GetInputCount() - 1, weight);
    return node;
}

// Clip ports come first and the held values last: with clipPorts 3 the mixer has four inputs,
// clips at 0 to 2 and held values at 3. All start at weight 0.
void AppendStateMixer(Playable& root, float weight, uint32_t clipPorts)
{
    Playable* mixer = AppendControllerGraphNode(root, weight);
    for (uint32_t k = 0; k < clipPorts; ++k)
        AppendControllerGraphNode(*mixer, 0.0f, new AnimationClipPlayable(true));
    // The state's held values.
    AppendControllerGraphNode(*mixer, 0.0f);
}
} // namespace

AnimationClipPlayable::AnimationClipPlayable(bool ownedByController)
{
    // The base version is called by name because this class's own SetDuration only warns.
    Playable::SetDuration(0.0);
    if (!ownedByController)
        return;
    SetPermissions(kPlayableCannotChangeInputs | kPlayableCannotSetWeights | kPlayableCannotBeDestroyed);
    Playable::SetPlayState(0);
}

// m_Prepared is needed beside the frame number: m_LastPreparedFrame starts at 0, so a first frame
// numbered 0 would otherwise look already done.
void AnimationClipPlayable::PrepareFrame(const PlayableFrameData& frame)
{
    // Reached twice in a frame (two mixers share it), it moves on once.
    if (GetPlayStateValue() == 0 || (m_Prepared && frame.updateCount == m_LastPreparedFrame))
        return;
    const double delta = frame.time - frame.previousTime;
    m_PreviousTime = m_Time;
    if (std::isfinite(delta) && delta != 0.0)
    {
        // Only the first advance since the last collection sets the start. From time 1.0, two
        // frames of 0.5 give one range from 1.0 to 2.0, not two.
        if (!m_Advanced)
            m_RangeFrom = m_Time;
        m_Advanced = true;
        m_Time += delta;
        if (m_Phase == 0)
            m_Phase = 1;
    }
    m_LastPreparedFrame = frame.updateCount;
    m_Prepared = true;
}

// Reading the range does not consume it; it keeps growing until EndAnimationRange is called.
bool AnimationClipPlayable::GetAnimationRange(AnimationClipRange& range) const
{
    if (!m_Advanced)
        return false;
    // Taken also when the binding lacks the clip, so that the range does not stretch on.
    range.clip = m_ClipIndex < 0 ? UINT32_MAX : static_cast<uint32_t>(m_ClipIndex);
    range.from = m_RangeFrom;
    range.to = m_Time;
    range.entering = m_Phase == 1;
    return true;
}

void AnimationClipPlayable::EndAnimationRange()
{
    // The next advance starts a new range at the time then current. Moving from phase 1 to 2 means
    // that only the first collected range is marked as entering.
    m_Advanced = false;
    if (m_Phase == 1)
        m_Phase = 2;
}

void AnimationClipPlayable::SetDuration(double)
{
    WarningString("Cannot set duration on AnimationClipPlayable, the duration is inherited from its AnimationClip");
}

void AnimationClipPlayable::SetTime(double time)
{
    // A time that is not finite becomes 0. The phase is kept, so a jump before the first
    // collection still leaves the next range marked as entering.
    m_PreviousTime = m_Time;
    m_Time = std::isfinite(time) ? time : 0.0;
    // A jump: nothing between the two times is played.
    m_Advanced = false;
}

void AnimationClipPlayable::SetClip(const AnimationClip* clip)
{
    // Setting the same clip again, or null when there is none, changes nothing and keeps the
    // binding. A new clip does not reset the time.
    if (m_Clip.GetInstanceID() == (clip ? clip->GetInstanceID() : InstanceID()))
        return;
    m_Clip = clip;
    Playable::SetDuration(clip ? clip->GetLength() : 0.0);
    // Bound again for the new clip.
    ReleaseAnimation();
}

AnimationClip* AnimationClipPlayable::GetClip() const { return m_Clip; }

Object* AnimationClipPlayable::GetAnimationAsset() const { return GetClip(); }

// Looks the clip's ID up among the binding's clips: with IDs 40, 52 and 61, clip 52 gets index 1.
// No clip, or one not in the list, leaves -1.
void AnimationClipPlayable::BindAnimation(const AnimationEvaluationConstant& constant)
{
    if (BoundTo(constant))
        return;
    m_ClipIndex = -1;
    const InstanceID id = GetClipID();
    for (uint32_t k = 0; id && k < constant.clipCount; ++k)
        if (constant.clipIDs[k] == id)
        {
            m_ClipIndex = static_cast<int32_t>(k);
            break;
        }
    // Marked even when the clip was not found, so the search is not repeated for the same binding.
    MarkBound(constant);
}

void AnimationClipPlayable::ReleaseAnimation()
{
    // Without an index EvaluateAnimation writes no values until the playable is bound again.
    m_ClipIndex = -1;
    AnimationPlayable::ReleaseAnimation();
}

void AnimationClipPlayable::EvaluateAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, AnimationEvaluationOutput& output)
{
    AnimationNodeOutput& out = *output.output;
    // Cleared before the checks below, so an early return leaves no value marked from an earlier
    // evaluation.
    std::fill(out.mask.begin(), out.mask.end(), uint8_t(0));
    // A clip the binding does not hold writes nothing: the defaults stand.
    if (m_ClipIndex < 0 || static_cast<uint32_t>(m_ClipIndex) >= constant.clipCount || !constant.sampleClip)
        return;
    constant.sampleClip(constant.context, static_cast<uint32_t>(m_ClipIndex), m_Time, input.additive, out);
}

void AnimationClipPlayable::CollectAnimationClips(std::vector<InstanceID>& out) const
{
    // Appends without looking for duplicates, so a clip used by two playables is listed twice.
    if (const InstanceID id = GetClipID())
        out.push_back(id);
}

AnimatorControllerPlayable::AnimatorControllerPlayable()
{
    SetPermissions(kPlayableCannotChangeInputs | kPlayableCannotSetWeights);
    // The graph below is the state machines' mirror for scripts: its clips are paused and timed by
    // them, its nodes have no callbacks, so the director's walks need not visit it every frame.
    HideInputsFromTraversal();
}

bool AnimatorControllerPlayable::CanRunOnWorkerThread() const
{
    // Without a controller there is no state machine setting to respect, so a worker may run it.
    const RuntimeAnimatorController* controller = GetController();
    return controller ? controller->GetMultiThreadedStateMachine() : true;
}

Object* AnimatorControllerPlayable::GetAnimationAsset() const { return GetController(); }

// Only stores the reference; the graph below stays as it was until RebuildPlayableGraph is called.
void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller) { m_Controller = controller; }

RuntimeAnimatorController* AnimatorControllerPlayable::GetController() const { return m_Controller; }

void AnimatorControllerPlayable::RebuildPlayableGraph(uint32_t layerCount, const uint32_t* clipPorts)
{
    // Counts down so that removing an input cannot shift those still to be visited. Each is
    // disconnected before it is destroyed.
    for (int32_t k = GetInputCount() - 1; k >= 0; --k)
        if (Playable* input = GetInput(k))
        {
            DisconnectPlayableInput(this, k);
            DestroyPlayable(input);
        }
    if (layerCount == 0)
        return;
    Playable* mixer = new ControllerGraphNode;
    // Port 0 is used again if the playable still has one, otherwise a port is appended. Either way
    // the layer mixer ends up at input 0, where the other methods look for it.
    ConnectPlayables(mixer, this, 0, GetInputCount() > 0 ? 0 : -1);
    SetPlayableInputWeight(this, 0, 1.0f);
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        // Roots are appended in layer order, so a layer's number is also its port. With clipPorts
        // of 3 and 1, both state mixers of layer 0 get four inputs and those of layer 1 get two.
        Playable* root = AppendControllerGraphNode(*mixer, 1.0f);
        const uint32_t ports = clipPorts ? clipPorts[l] : 0;
        // The current state starts with full weight; the next state and the held pose start at 0
        // until SetLayerGraphWeights changes them.
        AppendStateMixer(*root, 1.0f, ports);
        AppendStateMixer(*root, 0.0f, ports);
        AppendControllerGraphNode(*root, 0.0f);
    }
}

void AnimatorControllerPlayable::SetLayerGraphWeights(uint32_t layer, float layerWeight, float current, float next, float interruption)
{
    Playable* mixer = GetInput(0);
    Playable* root = mixer ? mixer->GetInput(static_cast<int32_t>(layer)) : nullptr;
    if (!root)
        return;
    // The layer's weight sits on the layer mixer, the other three on the layer's root, in the port
    // order in which RebuildPlayableGraph appended them.
    SetPlayableInputWeight(mixer, static_cast<int32_t>(layer), layerWeight);
    SetPlayableInputWeight(root, 0, current);
    SetPlayableInputWeight(root, 1, next);
    SetPlayableInputWeight(root, 2, interruption);
}

Playable* AnimatorControllerPlayable::GetStateMixer(uint32_t layer, uint32_t which) const
{
    // Returns null while no graph is built or the layer does not exist. Port 2 is refused as well,
    // since it holds the interrupted pose and not a state mixer.
    Playable* mixer = GetInputCount() > 0 ? GetInput(0) : nullptr;
    if (!mixer || which > 1 || layer >= static_cast<uint32_t>(mixer->GetInputCount()))
        return nullptr;
    Playable* root = mixer->GetInput(static_cast<int32_t>(layer));
    return root && root->GetInputCount() > static_cast<int32_t>(which) ? root->GetInput(static_cast<int32_t>(which)) : nullptr;
}
