#pragma once
// The `Animator` (class 95): a director player that animates the hierarchy below
// its game object from a controller asset, through a controller playable it makes
// and owns (or a playable a script graph binds). It joins the director's schedule
// with a state pass (stage 3, or 0 in each fixed step for update mode 1) and a pose
// pass (stage 4, or 1); the evaluation itself is the table of AnimatorEvaluation.h.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimatorEvaluation.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Objects/UserList.h"
#include "Runtime/Serialize/PPtr.h"

class RuntimeAnimatorController;
class AnimatorControllerPlayable;
class GameObject;
namespace Orvan
{
class Component;
}

enum AnimatorUpdateMode : int32_t
{
    kAnimatorUpdateFrameTime = 0,
    kAnimatorUpdateFixedStep = 1,
    kAnimatorUpdateUnscaledFrameTime = 2,
};
enum AnimatorCullingMode : int32_t
{
    kAnimatorNoCulling = 0,
    kAnimatorCullPoseWrite = 1,
    kAnimatorCullAll = 2,
};
// The recorder: off, playing a recording back, recording.
enum AnimatorRecorderMode : int32_t
{
    kAnimatorRecorderOff = 0,
    kAnimatorRecorderPlayback = 1,
    kAnimatorRecorderRecord = 2,
};
// Bits of m_CallbackFlags while a step that calls scripts runs.
enum AnimatorCallbackFlag : int32_t
{
    kAnimatorInRootMotion = 2,
    kAnimatorInIK = 4,
    kAnimatorFiringEvents = 8,
};

class Animator : public DirectorPlayer
{
    ORVAN_DECLARE_OBJECT(Animator, DirectorPlayer)
    ORVAN_DECLARE_SERIALIZE(Animator)
public:
    Animator(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void CollectStageCallbacks(std::vector<DirectorStageCallbackPair>& callbacks) override;
    void OnGraphChanged(PlayableFrameData& frame, Playable* root, int32_t outputIndex) override;
    int32_t GetTimeMode() const override { return m_UpdateMode == kAnimatorUpdateUnscaledFrameTime ? 2 : 1; }
    void ApplyUpdateStage() override;
    void Play(Playable* root, OrvanEngine::ScriptObject* playerData) override;

    int32_t GetStateEvaluationStage() const { return m_UpdateMode == kAnimatorUpdateFixedStep ? 0 : 3; }
    int32_t GetPoseStage() const { return m_UpdateMode == kAnimatorUpdateFixedStep ? 1 : 4; }

    // Settings.
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    // The same controller again does nothing; another one drops the owned playable and makes a new one.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    Avatar* GetAvatar() const { return m_Avatar; }
    InstanceID GetAvatarID() const { return m_Avatar.GetInstanceID(); }
    void SetAvatar(Avatar* avatar) { m_Avatar = avatar; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    // Restarts the graph (new time mode and stages) when the mode changes.
    void SetUpdateMode(int32_t mode);
    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode);
    float GetSpeed() const { return m_Speed; }
    // Not above 0 (negative, zero, NaN) stores 0.
    void SetSpeed(float speed);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    // A humanoid's feet goals are held to the body's speed plus the clip's own foot speeds: a
    // foot its clip barely moves stays planted, one whose goal jumps follows at that speed.
    bool GetFeetCorrection() const { return m_FeetCorrection; }
    void SetFeetCorrection(bool on) { m_FeetCorrection = on; }
    // The last state pass's root motion in world space: the move, and the transform's new
    // rotation with its turn; false (zero move, the current rotation) without any.
    bool GetWorldRootMotion(Vector3f& move, Vector3f& position, Quaternionf& rotation) const;
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    // Takes effect when the animator binds its clips next (ClearEvaluationData binds them again).
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }

    // Recording (mode 2) keeps a frame of the pose and the controller memory at the end of each
    // pose pass, in a ring of that many frames (0: without bound), the recording made anew.
    // Playback (mode 1) starts at the recording's first frame: each state pass moves the
    // playback time by its delta and plays the frame for it instead of running the state
    // machines (no root motion, no events). Off (0) after playback runs the state machines on
    // from the frame played last. Other modes are refused (false).
    bool SetRecorderMode(int32_t mode, int32_t frameCount = 0);
    int32_t GetRecorderMode() const { return m_RecorderMode; }
    // While playing back; a time that is not finite is refused (false).
    bool SetPlaybackTime(float time);
    float GetPlaybackTime() const { return m_PlaybackTime; }
    // The time of the frame played last (-1 before any).
    float GetPlayedFrameTime() const { return m_PlayedFrameTime; }
    const AvatarPlayback& GetRecorder() const { return m_Recorder; }

    // Culling: what the renderers below report (none: only culling mode 0 counts as visible).
    void SetRendererVisibility(bool hasRenderers, bool anyVisible);
    bool IsVisible() const { return m_Visible; }
    int32_t GetCallbackFlags() const { return m_CallbackFlags; }
    bool GetUpdateOnceMore() const { return m_UpdateOnceMore; }

    // Plays a graph script code built (its first animation node is evaluated, clips and mixers
    // through their nodes). The animator keeps it from then on: scripts may not destroy its root,
    // and it goes with the animator or when another graph takes its place. Null is refused.
    void PlayGraph(Playable* root);
    Playable* GetScriptGraph() const { return m_ScriptGraph; }

    AnimatorControllerPlayable* GetOwnedControllerPlayable() const { return m_OwnedControllerPlayable; }
    Playable* GetControllerPlayable() const { return m_ControllerPlayable; }
    const std::vector<AnimatorControllerPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    float GetPassDelta() const { return m_DeltaTime; }
    // The evaluation's bindings of this animator (bound transforms, pose buffers).
    std::shared_ptr<void>& EvaluationData() { return m_EvaluationData; }
    // The evaluation's records of a graph without a controller (its clips, its output).
    std::shared_ptr<void>& GraphEvaluationData() { return m_GraphEvaluationData; }
    // Drops the bindings to the hierarchy (made again at the next pass); the skinned
    // renderers taking this animator's skeleton pose hear of it first.
    void ClearEvaluationData();
    // The fence of the jobs reading this animator's pose (the skinned renderers' matrix jobs
    // chain theirs onto it): waited for before the pose or its bindings change or go.
    JobFence& GetJobFence() { return m_JobFence; }
    void WaitForJobs();
    // "OnDidModifyAnimatorController": the controller or one of its clips changed or went.
    static void InitializeClass();

    // Parameters by id (the statuses of AnimatorEvaluation.h). A status other than
    // success is warned once per parameter and status ("Parameter 'Hash 5' does not exist.",
    // or by the name a setter was given: "Parameter 'Jump' does not exist.").
    uint32_t SetParameter(AnimatorParameterKind kind, int32_t id, const void* value, const char* name = nullptr);
    uint32_t GetParameter(AnimatorParameterKind kind, int32_t id, void* value);
    void ReportParameterError(uint32_t status, const char* name);
    void ReportParameterErrorForHash(uint32_t status, int32_t id);

    // The two passes over the scheduler's entries (forced: the culling catch-up).
    static void RunPasses(std::vector<DirectorStageEntry>& entries, bool statePass, bool posePass, bool force);
    static void StatePass(std::vector<DirectorStageEntry>& entries) { RunPasses(entries, true, false, false); }
    static void PosePass(std::vector<DirectorStageEntry>& entries) { RunPasses(entries, false, true, false); }

protected:
    ~Animator() override;

private:
    bool Prepare();
    void SetControllerPlayable(Playable* playable);
    void MakeOwnedControllerPlayable();
    void DestroyOwnedControllerPlayable();
    void ReleaseScriptGraph();
    void DoRootMotion();
    void ApplyBuiltinRootMotion();
    void DoAnimatorIK(int32_t layer);
    void RestartGraph();
    void UpdatePlayStateForCulling();

    bool m_Visible = false;
    int32_t m_CullingMode = kAnimatorNoCulling;
    int32_t m_UpdateMode = kAnimatorUpdateFrameTime;
    int32_t m_CallbackFlags = 0;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    // Set at run time only: the stored component keeps its layout.
    bool m_FeetCorrection = false;
    float m_Speed = 1.0f;
    bool m_HasRenderers = false;
    bool m_AnyRendererVisible = false;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_HasTransformHierarchy = true;
    bool m_UpdateOnceMore = false;
    float m_DeltaTime = 0;
    AvatarPlayback m_Recorder;
    int32_t m_RecorderMode = kAnimatorRecorderOff;
    float m_PlaybackTime = 0;
    float m_PlayedFrameTime = -1;
    std::vector<AnimatorControllerPlayable*> m_ControllerPlayables;
    AnimatorControllerPlayable* m_OwnedControllerPlayable = nullptr;
    Playable* m_ControllerPlayable = nullptr;
    Playable* m_ScriptGraph = nullptr;
    // Parameter warnings already given: (name, status).
    std::set<std::pair<std::string, uint32_t>> m_ReportedParameters;
    std::shared_ptr<void> m_EvaluationData;
    std::shared_ptr<void> m_GraphEvaluationData;
    JobFence m_JobFence;
    // In the controller's user list while the animator owns a playable of it.
    UserListNode m_ControllerUse{this};
};

// The animator that animates a game object: its own, else the nearest parent's; null for none.
// The player hands it to the skinned renderers (SetFindAnimatorForGameObject).
Orvan::Component* FindAnimatorForGameObject(GameObject& go);
