#pragma once
// The playable an animator makes for its controller: an animation playable
// (kind 0) whose inputs script code may not change nor weigh, evaluated on a job
// worker only when its controller's state machines allow it.
//
// Under it hangs the controller's graph as scripts walk it: input 0 a layer mixer
// whose input i is layer i's root, a mixer of three: the current state's mixer, the
// next state's and the pose an interrupted transition holds. Each state mixer has as
// many clip playables as the layer's largest blend tree has nodes, then a pose node.
// The evaluation reads the state machines themselves; these nodes carry the clips,
// times and weights they give, for scripts, and none of them may be rewired, weighed
// or destroyed by script code.
#include <cstdint>
#include <memory>

#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Serialize/PPtr.h"

class AnimationClip;
class RuntimeAnimatorController;

// One clip and its time in seconds (its length is the duration). A controller's state mixers
// hold paused ones whose time the state machine sets; one a script makes plays by itself, its
// time moved on by the frame's time once a frame however often the graph reaches it.
class AnimationClipPlayable final : public AnimationPlayable
{
public:
    // Owned by a controller's graph: paused, and not to be rewired or destroyed by scripts.
    explicit AnimationClipPlayable(bool ownedByController = true);

    void PrepareFrame(const PlayableFrameData& frame) override;
    // The duration is the clip's length.
    void SetDuration(double duration) override;
    void SetTime(double time) override;
    double GetTime() const override { return m_Time; }
    void SetClip(const AnimationClip* clip);
    AnimationClip* GetClip() const;
    InstanceID GetClipID() const { return m_Clip.GetInstanceID(); }
    double GetPreviousTime() const { return m_PreviousTime; }

    void BindAnimation(const AnimationEvaluationConstant& constant) override;
    void EvaluateAnimation(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input, AnimationEvaluationOutput& output) override;
    void CollectAnimationClips(std::vector<InstanceID>& out) const override;
    void ReleaseAnimation() override;
    Object* GetAnimationAsset() const override;
    // What the frames moved it over since the last collection; a time a script set is a jump.
    bool GetAnimationRange(AnimationClipRange& range) const override;
    void EndAnimationRange() override;

private:
    PPtr<AnimationClip> m_Clip;
    double m_Time = 0;
    double m_PreviousTime = 0;
    // Where the frames' advance since the last collection started, and whether there was one.
    double m_RangeFrom = 0;
    bool m_Advanced = false;
    // 0: never moved; 1: its first range not yet collected; 2: after.
    uint8_t m_Phase = 0;
    // The clip's place among the binding's clips, -1 for none.
    int32_t m_ClipIndex = -1;
    int32_t m_LastPreparedFrame = 0;
    bool m_Prepared = false;
};

class AnimatorControllerPlayable final : public AnimationPlayable
{
public:
    AnimatorControllerPlayable();

    bool CanRunOnWorkerThread() const override;
    // Kept here alone: the clips inside stay paused, timed by the state machines.
    void SetPlayState(int32_t state) override { StorePlayState(state); }
    void CollectControllerPlayables(std::vector<AnimatorControllerPlayable*>& out) override { out.push_back(this); }
    Object* GetAnimationAsset() const override;
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const;
    InstanceID GetControllerID() const { return m_Controller.GetInstanceID(); }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    // The evaluation's per-playable records (controller memory, workspaces), made when it binds.
    std::shared_ptr<void>& EvaluationData() { return m_EvaluationData; }

    // The graph below for a controller of this many layers, layer l's state mixers with
    // clipPorts[l] clip playables each (no layers: the graph is removed).
    void RebuildPlayableGraph(uint32_t layerCount, const uint32_t* clipPorts = nullptr);
    // Layer l's port weight in the layer mixer and its root's three port weights.
    void SetLayerGraphWeights(uint32_t layer, float layerWeight, float current, float next, float interruption);
    // Layer l's state mixer (0 the current state, 1 the next one), or null.
    Playable* GetStateMixer(uint32_t layer, uint32_t which) const;

private:
    std::shared_ptr<void> m_EvaluationData;
    PPtr<RuntimeAnimatorController> m_Controller;
    float m_Speed = 1.0f;
};
