#pragma once
// The legacy `Animation` component: owns a list of clips, plays them through
// `AnimationState`s (several at once, in layers, weighted or additive, faded,
// queued) and writes the blended values onto its hierarchy once a frame (or in
// each fixed step when it animates physics). Clip events reach the game
// object's script components when play passes them.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

class Animation : public Behaviour
{
    ORVAN_DECLARE_OBJECT(Animation, Behaviour)
    ORVAN_DECLARE_SERIALIZE(Animation)
public:
    // Play modes: stop the other states of the target's layer, or of every layer; queued.
    enum PlayMode : int32_t
    {
        kPlayReplaceLayer = 0,
        kPlayQueued = 1,
        kPlayReplaceAll = 4,
    };
    enum CullingType : int32_t
    {
        kCullingNone = 0,
        kCullingByRendererVisibility = 1,
    };
    static constexpr size_t kMaxActiveStates = 32;

    Animation(MemoryLabel label, ObjectCreationMode mode);

    // The default clip and the clip list.
    AnimationClip* GetClip() const { return m_Animation; }
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool physics);
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode);
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type);
    bool IsVisible() const { return m_Visible; }

    // The states, built from the clip list on first use.
    void BuildAnimationStates();
    AnimationState* GetState(const core::string& name);
    AnimationState* GetStateAtIndex(int index);
    int GetStateCount();
    AnimationState* FindStateByClip(const AnimationClip* clip);
    bool HasState(const AnimationState* state) const;
    // Adds `clip` under `name`: a copy when the name is not the clip's, cut to the frames
    // [first, last] of its rate (moved to begin at 0) when they are given, with a copy of each
    // curve's first key one frame after the end for the loop frame.
    static constexpr int32_t kAddClipWholeFirst = -2147483647 - 1;
    static constexpr int32_t kAddClipWholeLast = 2147483647;
    void AddClip(AnimationClip* clip, const core::string& name, int32_t firstFrame = kAddClipWholeFirst, int32_t lastFrame = kAddClipWholeLast,
                 bool addLoopFrame = false);
    void RemoveClip(AnimationClip* clip);
    int GetClipCount() const;
    AnimationClip* CheckClipIsLegacy(AnimationClip* clip);

    // Playback.
    bool Play(const core::string& name, int32_t mode);
    bool PlayDefaultAnimation(int32_t mode);
    void PlayByName(const core::string& name, int32_t mode, float fadeLength);
    AnimationState* QueueByName(const core::string& name, bool playNow, int32_t mode, float fadeLength);
    void PlayState(AnimationState* target, int32_t mode, bool processQueue, float fadeLength);
    AnimationState* QueueState(AnimationState* state, bool playNow, int32_t mode, float fadeLength);
    void CrossFade(const core::string& name, float fadeLength, int32_t mode) { PlayByName(name, mode, fadeLength); }
    // Queue mode 0 waits for the others to complete, 2 plays now.
    AnimationState* CrossFadeQueued(const core::string& name, float fadeLength, int32_t queueMode, int32_t mode)
    {
        return QueueByName(name, queueMode == 2, mode, fadeLength);
    }
    void Blend(const core::string& name, float targetWeight, float fadeLength);
    void BlendState(AnimationState* state, float targetWeight, float fadeLength);
    void Rewind(const core::string& name);
    void RewindAll();
    void Stop(const core::string& name);
    void StopAll();
    void Stop() { StopAll(); }
    // Writes the states' current values without moving time or firing events.
    void Sample();
    bool IsPlaying();
    bool IsPlaying(const core::string& name);
    size_t GetQueueLength() const { return m_Queue.size(); }

    // One update to the global time: steps the states, starts queued ones, samples.
    void UpdateAnimation(double time);
    // Sends one event to the game object's scripts, immediate destruction refused meanwhile.
    void FireAnimationEvent(const AnimationEvent& event, AnimationState* sender);

    // The bound curves (for tests and the benchmark).
    const std::vector<LegacyBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    // The bound object-reference curves (path, class, attribute, script unique), for tests.
    size_t GetBoundObjectCurveCount() const { return m_ObjectCurves.size(); }
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    bool IsInManagerList(bool fixedStep) const { return m_ManagerList == (fixedStep ? 1 : 0); }

    void AwakeAfterLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void CheckConsistency() override;
    void Deactivate(int deactivateOperation) override;
    void CleanupBeforeDestroy() override;

protected:
    ~Animation() override;

private:
    struct QueuedAnimation
    {
        int32_t mode;
        float fadeLength;
        AnimationState* state;
    };
    AnimationState* MakeQueuedClone(AnimationState* state);
    void DestroyState(AnimationState* state);
    void ReapStates();
    bool ProcessQueue();
    void RemoveFromQueue(const AnimationState* state);

    void SampleStates();
    void CheckBoundTargets();
    void RebindCurves();
    void SortStates();
    bool BuildActiveStates();
    void BlendActiveStates();
    void BlendAllStates();
    void BlendAdditive();
    void WriteObjectCurves();
    void FreeBoundCurves();

    void RegisterRenderers();
    void UnregisterRenderers();
    void SetVisible(bool visible);
    static void RendererEvent(void* userData, void* sender, int eventKind);
    // The bound targets are watched for their destruction instead of being looked up every sample.
    void WatchTargets();
    void UnwatchTargets();
    static void TargetEvent(void* userData, void* sender, int eventKind);
    void ReportNotFound(const core::string& name);
    void ReportNotAttached(const AnimationState* state);

    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int32_t m_CullingType = 0;

    std::vector<Object*> m_WatchedRenderers;
    std::vector<Object*> m_WatchedTargets;
    bool m_TargetDied = false;
    // Scratch of the outermost update (nested ones use their own).
    std::vector<AnimationState*> m_StepStates;
    std::vector<AnimationState*> m_StepStopped;
    std::vector<LegacyBoundCurve> m_BoundCurves;
    // Object references are not blended: the heaviest weighted state holding the curve sets it.
    struct ObjectCurve
    {
        core::string path;
        core::string attribute;
        int32_t classID = 0;
        InstanceID script = 0;
        LegacyBoundCurve bound;
    };
    std::vector<ObjectCurve> m_ObjectCurves;
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveStateCount = 0;
    uint32_t m_DirtyFlags = 0;
    std::vector<QueuedAnimation> m_Queue;
    // States removed while an update (and its event handlers) runs: freed when it ends.
    std::vector<AnimationState*> m_Removed;
    int m_UpdateDepth = 0;
    // -1 in no manager list, else 0 the frame list, 1 the fixed-step list.
    int m_ManagerList = -1;
};

// The two loop hooks: every component on the frame list, or on the fixed-step list,
// at the time manager's current time.
void UpdateLegacyAnimations(bool fixedStep, double time);
size_t GetLegacyAnimationCount();

// Where clip events go: the player sends them to the game object's script
// components; without a sender they are dropped. Called with the event's function name.
class GameObject;
using AnimationEventSender = void (*)(GameObject& target, const AnimationEvent& event);
void SetAnimationEventSender(AnimationEventSender sender);
AnimationEventSender GetAnimationEventSender();
// The legacy state whose event is being sent, null outside a legacy dispatch (an animator's).
AnimationState* GetFiringAnimationState();

// The weight of each of `count` states (in sort order: higher layers first) on one curve:
// each layer takes what the layers above it left, and the weights are normalised.
// `contributes[i]` false gives state i no weight.
void ComputeLegacyBlendWeights(const AnimationState* const* states, const bool* contributes, int count, float* weights);
