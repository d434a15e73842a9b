/*
 * Runs animators through the director's stages: a state pass evaluates controllers and motion,
 * fires events and applies root motion, and a pose pass computes the pose and writes it out. The
 * evaluation sits behind a table of function pointers, so an entry is tested for null before it is
 * used. Evaluation steps can go to worker threads, while script callbacks and transform writes
 * stay on the calling thread. Both passes start from the evaluated playable, kept together with a
 * cached list of the controller playables below it. Callbacks can destroy animators, so the state
 * pass finds them again by instance ID afterwards.
 */
#include "Runtime/Animation/Animator.h"

#include <cmath>
#include <memory>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Held by address, so the table must outlive its use here. While it is null, Prepare fails and
// neither pass takes an animator along.
const AnimatorEvaluation* s_AnimatorEvaluation = nullptr;
AnimatorMessageSender s_AnimatorMessageSender = nullptr;

// Sets a callback bit for one step and clears it however the step ends.
class AnimatorCallbackScope
{
public:
    AnimatorCallbackScope(int32_t& flags, int32_t bit) : m_Flags(&flags), m_Bit(bit) { *m_Flags |= m_Bit; }
    ~AnimatorCallbackScope()
    {
        // The bit is cleared outright, not put back to its earlier value. A scope opened while the
        // bit is already set would end it for the outer one too; the event step avoids that by
        // testing the bit first.
        if (m_Flags)
            *m_Flags &= ~m_Bit;
    }
    // The animator went during the step (a script destroyed it): nothing is left to clear.
    void Disarm() { m_Flags = nullptr; }
    AnimatorCallbackScope(const AnimatorCallbackScope&) = delete;
    AnimatorCallbackScope& operator=(const AnimatorCallbackScope&) = delete;

private:
    int32_t* m_Flags;
    int32_t m_Bit;
};

// With no sender installed the answer is false, which callers read as "not handled": DoRootMotion
// then goes on to the built-in motion.
bool AnimatorSend(Animator& animator, const char* message, int32_t argument)
{
    return s_AnimatorMessageSender && s_AnimatorMessageSender(animator, message, argument);
}

// A pass's lists, kept from frame to frame so a steady pass allocates nothing; a
// pass run from inside another (a callback updating an animator) takes the next set.
struct AnimatorPassLists
{
    std::vector<Animator*> bound, writes, humans, rest, solved;
    std::vector<InstanceID> boundIDs, writeIDs;
    std::vector<uint8_t> written;
};
class AnimatorPassListsLease
{
public:
    AnimatorPassListsLease()
    {
        // The depth equals the number of sets when outer passes hold them all, and a new one is
        // added. The sets sit behind unique_ptr, so growing the vector does not move the lists an
        // outer pass still refers to.
        if (s_Depth == s_Sets.size())
            s_Sets.push_back(std::make_unique<AnimatorPassLists>());
        m_Lists = s_Sets[s_Depth++].get();
        // Emptied on entry: pointers left by the previous pass are dropped before use, while the
        // vectors keep their capacity.
        m_Lists->bound.clear();
        m_Lists->boundIDs.clear();
        m_Lists->writeIDs.clear();
        m_Lists->writes.clear();
        m_Lists->humans.clear();
        m_Lists->rest.clear();
        m_Lists->solved.clear();
        m_Lists->written.clear();
    }
    // The depth is both the number of sets in use and the index of the next free one, so leases
    // must end in the reverse of the order they began in, as scoped locals do.
    ~AnimatorPassListsLease() { --s_Depth; }
    AnimatorPassListsLease(const AnimatorPassListsLease&) = delete;
    AnimatorPassListsLease& operator=(const AnimatorPassListsLease&) = delete;
    AnimatorPassLists& Lists() const { return *m_Lists; }

private:
    // One stack of sets per thread, so passes on different threads share no lists and need no
    // lock.
    static inline thread_local std::vector<std::unique_ptr<AnimatorPassLists>> s_Sets;
    static inline thread_local size_t s_Depth = 0;
    AnimatorPassLists* m_Lists = nullptr;
};

// One job batch over the animators, waited for; inline without a job system.
using AnimatorJobStep = void (*)(Animator&);
// Lives on the stack of AnimatorRunBatch and is handed to the jobs by address.
struct AnimatorBatch
{
    std::vector<Animator*>* animators;
    AnimatorJobStep step;
};
// Handles the animator at one index. Calls may run at the same time, so a step should touch only
// the animator it is given.
void AnimatorBatchOne(void* userData, unsigned index)
{
    auto& batch = *static_cast<AnimatorBatch*>(userData);
    batch.step(*(*batch.animators)[index]);
}
void AnimatorRunBatch(std::vector<Animator*>& animators, AnimatorJobStep step)
{
    // An empty list or a missing step does nothing, which lets the passes hand over table entries
    // without testing them.
    if (animators.empty() || !step)
        return;
    AnimatorBatch batch{&animators, step};
    if (JobSystemExists())
    {
        JobFence fence;
        ScheduleJobForEach(fence, &AnimatorBatchOne, &batch, static_cast<uint32_t>(animators.size()));
        // The wait has to come before the return: the jobs read the batch on this stack frame and
        // the caller's list.
        SyncFence(fence);
    }
    else
        for (unsigned i = 0; i < animators.size(); ++i)
            AnimatorBatchOne(&batch, i);
}

// Pose writes touch transforms and their change lists: on the calling thread.
void AnimatorRunInline(std::vector<Animator*>& animators, AnimatorJobStep step)
{
    if (step)
        for (Animator* animator : animators)
            step(*animator);
}

// After script code ran: no object was destroyed meanwhile (the count moves when one goes),
// or the table still has the animator. Most frames destroy nothing, and skip the lookup.
bool AnimatorStillThere(InstanceID self, uint64_t destructions)
{
    // With a count of 41 before the callback and 41 after it, nothing went and no lookup is
    // needed. At 42 some object went, perhaps another one, and the ID lookup decides.
    return GetObjectDestructionCount() == destructions || FindObjectByInstanceID(self) != nullptr;
}

// Walks depth first and adds a controller before those below it, so index 0 is the first one met
// from the top; GetParameter and the triggers use that one. A node reached by two paths is listed
// twice. The depth limit bounds the recursion.
void AnimatorCollectControllerPlayables(Playable* node, std::vector<AnimatorControllerPlayable*>& out, int depth)
{
    if (!node || depth > 64)
        return;
    if (auto* controller = dynamic_cast<AnimatorControllerPlayable*>(node))
        out.push_back(controller);
    for (int32_t k = 0; k < node->GetInputCount(); ++k)
        AnimatorCollectControllerPlayables(node->GetInput(k), out, depth + 1);
}
} // namespace

void SetAnimatorEvaluation(const AnimatorEvaluation* evaluation) { s_AnimatorEvaluation = evaluation; }
const AnimatorEvaluation* GetAnimatorEvaluation() { return s_AnimatorEvaluation; }
void SetAnimatorMessageSender(AnimatorMessageSender sender) { s_AnimatorMessageSender = sender; }

Animator::Animator(MemoryLabel label, ObjectCreationMode mode) : DirectorPlayer(label, mode), m_Recorder(label) {}

Animator::~Animator()
{
    // A queued matrix job still reads the pose and the animator itself.
    WaitForJobs();
    // The order matters: once the owned playable is gone, ReleaseScriptGraph finds no owned
    // controller and stops playback before it destroys a graph. After CleanupBeforeDestroy both
    // pointers are null and the two calls have nothing left to destroy.
    DestroyOwnedControllerPlayable();
    ReleaseScriptGraph();
}

// Blocks until the queued job is done, then forgets the fence, so a repeated call costs little.
// Code that frees or rebuilds what a job reads calls this first.
void Animator::WaitForJobs()
{
    if (!m_JobFence.IsNull() && JobSystemExists())
        GetJobQueue().WaitForFence(m_JobFence);
    m_JobFence.Clear();
}

template <class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    // The two object references above are transferred in a remapping pass too; the plain settings
    // hold no references and are skipped by it.
    if constexpr (!TransferFunction::kIsRemapping)
    {
        constexpr uint32_t kNotAnimatable = 0x800000;
        transfer.Transfer(m_CullingMode, "m_CullingMode");
        transfer.Transfer(m_UpdateMode, "m_UpdateMode");
        transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kNotAnimatable);
        transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kNotAnimatable);
        // Data stored at version 3 keeps the m_UpdateMode read above. For version 2 or less the
        // flag decides and replaces it: true gives the fixed step, false the frame time.
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (transfer.StoredVersionAtMost(2))
            {
                // Older data kept the fixed-step choice as a flag.
                bool animatePhysics = false;
                transfer.Transfer(animatePhysics, "m_AnimatePhysics");
                m_UpdateMode = animatePhysics ? kAnimatorUpdateFixedStep : kAnimatorUpdateFrameTime;
            }
        // The padding is part of the stored layout, so fields must not be moved across the Align
        // calls without a change of version.
        transfer.Align();
        transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kNotAnimatable);
        transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization", kNotAnimatable);
        transfer.Align();
    }
}

ORVAN_IMPLEMENT_SERIALIZE(Animator)

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kAnimatorNoCulling;
    m_ApplyRootMotion = false;
    m_UpdateMode = kAnimatorUpdateFrameTime;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // An object activated again has joined its manager first and plays its graph: it keeps it.
    if (!IsAddedToManager())
    {
        m_ControllerPlayable = nullptr;
        m_ControllerPlayables.clear();
    }
    // An owned playable left from an earlier awake is kept together with its state; one is made
    // only when there is none and a controller is set.
    if (!m_OwnedControllerPlayable && GetRuntimeAnimatorController())
    {
        MakeOwnedControllerPlayable();
        // A loaded animator may join its manager before it wakes: it plays from here then.
        if (IsAddedToManager() && !m_ControllerPlayable)
            Play(m_OwnedControllerPlayable, nullptr);
    }
    // Set directly instead of through SetRendererVisibility, so waking up in view does not ask for
    // a catch-up update. Without culling the animator counts as visible even if it has no
    // renderers.
    m_Visible = m_CullingMode == kAnimatorNoCulling || (m_HasRenderers && m_AnyRendererVisible);
}

void Animator::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    DestroyOwnedControllerPlayable();
    ReleaseScriptGraph();
}

// A script's graph wins over the owned controller when both exist. Either may have been set while
// the animator was outside the manager, and it starts playing here.
void Animator::AddToManager()
{
    if (!IsAddedToManager())
        return;
    if (m_ScriptGraph)
        Play(m_ScriptGraph, nullptr);
    else if (m_OwnedControllerPlayable)
        Play(m_OwnedControllerPlayable, nullptr);
}

void Animator::PlayGraph(Playable* root)
{
    if (!root)
    {
        ErrorString("The playable you are trying to bind is null.");
        return;
    }
    if (root != m_ScriptGraph)
    {
        // The old graph goes before the new root is stored, because ReleaseScriptGraph destroys
        // whatever m_ScriptGraph points to.
        ReleaseScriptGraph();
        m_ScriptGraph = root;
        // The animator owns the graph from here on, and ReleaseScriptGraph is where it gets
        // destroyed. The flag is added to the permissions the root already has.
        root->SetPermissions(root->GetPermissions() | kPlayableCannotBeDestroyed);
    }
    // Passing the same root again skips the release and plays it anew. Outside the manager the
    // graph is just kept until AddToManager plays it.
    if (IsAddedToManager())
        Play(root, nullptr);
}

void Animator::ReleaseScriptGraph()
{
    if (!m_ScriptGraph)
        return;
    // Whatever plays now may lie inside the graph.
    if (!m_OwnedControllerPlayable || m_ControllerPlayable != m_OwnedControllerPlayable)
    {
        Stop();
        SetControllerPlayable(nullptr);
    }
    // Playback has been dealt with by now, but a job queued earlier can still be reading, so it
    // has to finish before the nodes are freed.
    WaitForJobs();
    DestroyPlayable(m_ScriptGraph);
    m_ScriptGraph = nullptr;
}

// The opposite test to AddToManager's: playback stops once the animator is no longer in its
// manager.
void Animator::RemoveFromManager()
{
    if (!IsAddedToManager())
        Stop();
}

void Animator::CollectStageCallbacks(std::vector<DirectorStageCallbackPair>& callbacks)
{
    callbacks.push_back(DirectorStageCallbackPair{&Animator::StatePass, GetStateEvaluationStage()});
    callbacks.push_back(DirectorStageCallbackPair{&Animator::PosePass, GetPoseStage()});
}

// Only the cached list is dropped; SetParameter and GetParameter fill it again when they find it
// empty.
void Animator::OnGraphChanged(PlayableFrameData&, Playable* root, int32_t)
{
    // The shape changed: the controller playables below are found again.
    if (root == m_ControllerPlayable || !m_ControllerPlayable)
        m_ControllerPlayables.clear();
}

// A playback that has started keeps its stage, so SetUpdateMode goes through a stop and a new Play
// instead.
void Animator::ApplyUpdateStage()
{
    if (GraphPlayback* playback = GetPlayback(); playback && !playback->started)
        playback->updateStage = GetStateEvaluationStage();
}

void Animator::Play(Playable* root, OrvanEngine::ScriptObject* playerData)
{
    DirectorPlayer::Play(root, playerData);
    // Runs before SetControllerPlayable, so the restart entry still sees the playable that was
    // evaluated before.
    if (const AnimatorEvaluation* e = s_AnimatorEvaluation; e && e->restart)
        e->restart(*this);
    // The evaluated playable: the first animation playable below the root.
    Playable* p = root;
    // Follows input 0 for at most 64 steps, so a chain that loops cannot hang here. If the inputs
    // run out, p is null and the animator has nothing to evaluate. The state pass replaces this
    // choice when the entry's output index leads to another playable.
    for (int step = 0; p && p->GetKind() != kPlayableKindAnimation && step < 64; ++step)
        p = p->GetInput(0);
    SetControllerPlayable(p);
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const { return m_Controller; }

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // Compared by instance ID, with null counted as 0, so setting the current controller again
    // does not restart it.
    if (m_Controller.GetInstanceID() == (controller ? controller->GetInstanceID() : 0))
        return;
    // Worked out before DestroyOwnedControllerPlayable clears these pointers. A script's graph
    // that is playing goes on when the controller is set to null, and is released below when a new
    // one takes over.
    const bool playingOwn = m_OwnedControllerPlayable && m_ControllerPlayable == m_OwnedControllerPlayable;
    if (playingOwn)
        Stop();
    DestroyOwnedControllerPlayable();
    m_Controller = controller;
    // The reported errors concerned the old controller's parameters; under the new one the same
    // name may warn again.
    m_ReportedParameters.clear();
    if (controller)
    {
        // The controller plays from now on, in place of a script's graph.
        ReleaseScriptGraph();
        MakeOwnedControllerPlayable();
        if (IsAddedToManager())
            Play(m_OwnedControllerPlayable, nullptr);
    }
}

void Animator::ClearEvaluationData()
{
    // With no data there is no event either, so repeated change messages cost nothing.
    if (!m_EvaluationData)
        return;
    // The order is fixed: jobs stop reading, listeners hear of the clearing while the data still
    // exists, and then it is freed.
    WaitForJobs();
    InvokeObjectEvent(kObjectEventAnimatorClear);
    m_EvaluationData.reset();
}

void Animator::InitializeClass()
{
    RegisterMessageCallback(ClassID(Animator), kMessageOnDidModifyAnimatorController,
                            [](Object* receiver, int, MessageData&) { static_cast<Animator*>(receiver)->ClearEvaluationData(); }, 0);
    // A clip of the graph it plays changed (the clips of its controller tell the controller).
    RegisterMessageCallback(ClassID(Animator), kMessageOnDidModifyMotion,
                            [](Object* receiver, int, MessageData&) { static_cast<Animator*>(receiver)->ClearEvaluationData(); }, 0);
}

void Animator::MakeOwnedControllerPlayable()
{
    // m_ControllerUse joins the controller's user list here and leaves it in
    // DestroyOwnedControllerPlayable.
    if (RuntimeAnimatorController* controller = GetRuntimeAnimatorController())
        controller->GetUserList().AddUser(m_ControllerUse);
    // Overwrites the pointer without freeing what it held, so a caller makes sure first that there
    // is no owned playable.
    m_OwnedControllerPlayable = new AnimatorControllerPlayable;
    m_OwnedControllerPlayable->SetController(GetRuntimeAnimatorController());
    // SetSpeed may have been called while no playable existed; the stored value is applied now.
    m_OwnedControllerPlayable->SetSpeed(m_Speed);
}

void Animator::DestroyOwnedControllerPlayable()
{
    m_ControllerUse.Clear();
    if (!m_OwnedControllerPlayable)
        return;
    // Cleared before the destruction, so that neither m_ControllerPlayable nor the cached list
    // keeps pointing at the freed playable.
    if (m_ControllerPlayable == m_OwnedControllerPlayable)
        SetControllerPlayable(nullptr);
    DestroyPlayable(m_OwnedControllerPlayable);
    m_OwnedControllerPlayable = nullptr;
}

// Changes the pointer and the cached list together so that they agree, then gives the new playable
// the play state that culling calls for. Null is accepted and leaves the list empty.
void Animator::SetControllerPlayable(Playable* playable)
{
    m_ControllerPlayable = playable;
    m_ControllerPlayables.clear();
    AnimatorCollectControllerPlayables(playable, m_ControllerPlayables, 0);
    UpdatePlayStateForCulling();
}

void Animator::SetUpdateMode(int32_t mode)
{
    // An unchanged mode returns here, since a restart would interrupt the playback in progress.
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    RestartGraph();
}

void Animator::RestartGraph()
{
    if (!IsAddedToManager())
        return;
    // Read before Stop, so what is started again does not depend on what stopping does to the
    // member.
    Playable* evaluated = m_ControllerPlayable;
    Stop();
    Play(evaluated, nullptr);
}

void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    // Passing the stored renderer state back in works out visibility under the new mode. Turning
    // culling off while out of view makes the animator visible and asks for a catch-up update.
    SetRendererVisibility(m_HasRenderers, m_AnyRendererVisible);
}

bool Animator::SetRecorderMode(int32_t mode, int32_t frameCount)
{
    // An unknown mode is refused before anything has changed.
    if (mode != kAnimatorRecorderOff && mode != kAnimatorRecorderPlayback && mode != kAnimatorRecorderRecord)
        return false;
    const AnimatorEvaluation* e = s_AnimatorEvaluation;
    if (m_RecorderMode == kAnimatorRecorderPlayback && mode != kAnimatorRecorderPlayback && e && e->endPlayback)
        e->endPlayback(*this);
    // Recording requested again sets the capacity again; a negative frame count counts as 0.
    if (mode == kAnimatorRecorderRecord)
        m_Recorder.SetCapacity(frameCount > 0 ? frameCount : 0);
    // Entering playback starts at the first recorded frame, or at 0 when there is none. The -1
    // marks that no frame has been shown yet. A request for playback while already in it keeps the
    // current position.
    if (mode == kAnimatorRecorderPlayback && m_RecorderMode != kAnimatorRecorderPlayback)
    {
        const int32_t first = m_Recorder.GetFirstIndex();
        m_PlaybackTime = first < 0 ? 0.0f : m_Recorder.GetFrameTime(static_cast<size_t>(first));
        m_PlayedFrameTime = -1;
    }
    m_RecorderMode = mode;
    return true;
}

bool Animator::SetPlaybackTime(float time)
{
    // NaN and infinity are refused because the state pass adds its delta to this time, and neither
    // would ever become a usable time again.
    if (m_RecorderMode != kAnimatorRecorderPlayback || !std::isfinite(time))
        return false;
    m_PlaybackTime = time;
    return true;
}

void Animator::SetSpeed(float speed)
{
    // Negative speeds become 0, and so does NaN, as its comparison with 0 is false.
    m_Speed = speed > 0.0f ? speed : 0.0f;
    if (m_OwnedControllerPlayable && GetRuntimeAnimatorController())
        m_OwnedControllerPlayable->SetSpeed(m_Speed);
}

void Animator::SetRendererVisibility(bool hasRenderers, bool anyVisible)
{
    m_HasRenderers = hasRenderers;
    m_AnyRendererVisible = anyVisible;
    const bool visible = m_CullingMode == kAnimatorNoCulling || (hasRenderers && anyVisible);
    // Coming into view: the next state pass takes it along once even while culled.
    if (visible && !m_Visible)
        m_UpdateOnceMore = true;
    m_Visible = visible;
    // Runs on each call, not just when visibility changes: switching to kAnimatorCullAll while out
    // of view leaves m_Visible false but must still pause the playable.
    UpdatePlayStateForCulling();
}

// Under the other culling modes the play state stays 1, so states go on advancing out of view
// while the pose pass, which tests m_Visible, writes nothing.
void Animator::UpdatePlayStateForCulling()
{
    // Culling everything pauses the evaluated playable while out of view, at once.
    if (m_ControllerPlayable)
        m_ControllerPlayable->SetPlayState(m_CullingMode == kAnimatorCullAll && !m_Visible ? 0 : 1);
}

bool Animator::Prepare()
{
    // Every pass that binds, evaluates or writes the pose prepares first.
    WaitForJobs();
    const AnimatorEvaluation* e = s_AnimatorEvaluation;
    // Without a table, a prepare entry or an evaluated playable the answer is false, and callers
    // leave the animator out of the step.
    return e && e->prepare && m_ControllerPlayable && e->prepare(*this);
}

void Animator::DoRootMotion()
{
    // The messages run script code: the animator may be gone after each.
    const InstanceID self = GetInstanceID();
    const uint64_t destructions = GetObjectDestructionCount();
    AnimatorCallbackScope scope(m_CallbackFlags, kAnimatorInRootMotion);
    bool handled = AnimatorSend(*this, "OnAnimatorMove", 0);
    // Without Disarm the scope's destructor would write to the flags of a destroyed animator.
    if (!AnimatorStillThere(self, destructions))
        return scope.Disarm();
    const AnimatorEvaluation* e = s_AnimatorEvaluation;
    // The behaviours are asked even if a handler has already answered. Either answer keeps the
    // built-in motion from being applied.
    if (e && e->dispatchStateMachineMessages && e->dispatchStateMachineMessages(*this, 8))
        handled = true;
    if (!AnimatorStillThere(self, destructions))
        return scope.Disarm();
    if (!handled && m_ApplyRootMotion)
    {
        // A body that moves itself (a rigid body, a character controller) takes the motion;
        // otherwise the transform does.
        const bool taken = AnimatorSend(*this, "OnAnimatorMoveBuiltin", 0);
        if (!AnimatorStillThere(self, destructions))
            return scope.Disarm();
        if (!taken)
            ApplyBuiltinRootMotion();
    }
}

// Gives the displacement in world space, the present position without it, and the rotation with
// this step's turn already in it. The result tells whether there is anything to apply. Without a
// transform, position and rotation are left unset.
bool Animator::GetWorldRootMotion(Vector3f& move, Vector3f& position, Quaternionf& rotation) const
{
    move = Vector3f::zero;
    const Transform* t = QueryComponent<Transform>();
    if (!t)
        return false;
    position = t->GetPosition();
    rotation = t->GetRotation();
    const AnimatorEvaluation* e = s_AnimatorEvaluation;
    Vector3f delta = Vector3f::zero;
    Quaternionf turn(0, 0, 0, 1);
    if (!e || !e->rootMotion || !e->rootMotion(*this, delta, turn))
        return false;
    // The clip's motion is in the animator's own space, scaled with it.
    const Vector3f s = t->GetLocalScale();
    // Scaled first, then turned: a delta of (0, 0, 1) with a local scale of (1, 1, 2) becomes (0,
    // 0, 2), and with the animator turned 90 degrees about Y it ends as (2, 0, 0) in the world.
    move = RotateVectorByQuat(rotation, Vector3f(delta.x * s.x, delta.y * s.y, delta.z * s.z));
    const bool moves = delta.x != 0.0f || delta.y != 0.0f || delta.z != 0.0f || turn.x != 0.0f || turn.y != 0.0f || turn.z != 0.0f;
    // The turn is on the right, so it is applied in the animator's own space. The product is
    // normalized to keep rounding errors from building up over many frames; if its length is
    // almost 0, the transform's rotation stays and nothing is divided by it.
    Quaternionf q = rotation * turn;
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n > 1e-6f)
        rotation = Quaternionf(q.x / n, q.y / n, q.z / n, q.w / n);
    return moves;
}

void Animator::ApplyBuiltinRootMotion()
{
    Vector3f move, position;
    Quaternionf rotation;
    // A step without motion returns here and leaves the transform unwritten.
    if (!GetWorldRootMotion(move, position, rotation))
        return;
    if (Transform* t = QueryComponent<Transform>())
        t->SetPositionAndRotation(position + move, rotation);
}

// Runs the script handler and then the state machine behaviours for one layer. Their answers are
// not used, as there is no built-in fallback to choose, unlike in root motion.
void Animator::DoAnimatorIK(int32_t layer)
{
    const InstanceID self = GetInstanceID();
    AnimatorCallbackScope scope(m_CallbackFlags, kAnimatorInIK);
    AnimatorSend(*this, "OnAnimatorIK", layer);
    if (!FindObjectByInstanceID(self))
        return scope.Disarm();
    const AnimatorEvaluation* e = s_AnimatorEvaluation;
    if (e && e->dispatchStateMachineMessages)
        e->dispatchStateMachineMessages(*this, 16);
    if (!FindObjectByInstanceID(self))
        scope.Disarm();
}

// Parallel batches are waited for before script callbacks or transform writes begin, so script
// code does not run alongside this pass's own jobs. force lets disabled animators take part but
// does not lift the visibility tests.
void Animator::RunPasses(std::vector<DirectorStageEntry>& entries, bool statePass, bool posePass, bool force)
{
    const AnimatorEvaluation* e = s_AnimatorEvaluation;
    if (entries.empty())
        return;
    // The first entry's frame stands for the whole pass: its delta serves animators without a
    // playback of their own, and a delta of 0 marks a pass that did not move time on.
    const PlayableFrameData& first = entries[0].playback->frame;
    const float passDelta = static_cast<float>(first.time - first.previousTime);
    const AnimatorPassListsLease lease;
    AnimatorPassLists& lists = lease.Lists();
    std::vector<Animator*>& bound = lists.bound;
    if (statePass)
    {
        for (DirectorStageEntry& entry : entries)
        {
            auto* animator = dynamic_cast<Animator*>(entry.player);
            if (!animator || !entry.root)
                continue;
            Playable* p = entry.root;
            // The output index picks the input of the root, and below that input 0 is followed.
            // With an index of 2 and two wrapping nodes, the path is the root's input 2, then that
            // node's input 0.
            int32_t port = entry.outputIndex;
            while (p && p->GetKind() != kPlayableKindAnimation)
            {
                p = p->GetInput(port);
                port = 0;
            }
            if (!p)
                continue;
            if (p != animator->m_ControllerPlayable)
                animator->SetControllerPlayable(p);
            // Out of view, an animator is left out only under kAnimatorCullAll and with no
            // catch-up pending.
            if ((animator->GetEnabled() || force) && animator->Prepare() &&
                (animator->m_UpdateOnceMore || animator->m_Visible || animator->m_CullingMode != kAnimatorCullAll))
                bound.push_back(animator);
        }
        for (Animator* animator : bound)
        {
            // Stored on the animator because the pose pass hands the same delta to recordFrame.
            animator->m_DeltaTime = static_cast<float>(animator->GetPlayback() ? animator->GetPlayback()->frame.time - animator->GetPlayback()->frame.previousTime
                                                                               : passDelta);
            // Played back: the recorded frame for the time, which the state machines leave as it is.
            if (animator->m_RecorderMode == kAnimatorRecorderPlayback && e && e->seekFrame)
            {
                // The first pass after entering playback shows the starting frame itself. From a
                // start of 1.5 with a delta of 0.02, it seeks 1.5, and the next pass seeks 1.52
                // once a frame time of 0 or more has been returned.
                if (animator->m_PlayedFrameTime >= 0)
                    animator->m_PlaybackTime += animator->m_DeltaTime;
                animator->m_PlayedFrameTime = e->seekFrame(*animator, animator->m_Recorder, animator->m_PlaybackTime);
            }
        }
        // Done for the whole list before any callback, so a script that looks at another animator
        // of this pass finds it evaluated as well.
        AnimatorRunBatch(bound, e ? e->evaluateStateAndMotion : nullptr);
        // Events and behaviours run script code, which may destroy any of these animators:
        // each is found again by its id from here on, once an object has been destroyed.
        std::vector<InstanceID>& boundIDs = lists.boundIDs;
        // Taken before the first callback, while the pointers are still known to be good.
        for (Animator* animator : bound)
            boundIDs.push_back(animator->GetInstanceID());
        const uint64_t destructions = GetObjectDestructionCount();
        // To be called again after each callback, as a pointer it gave before may have died since.
        // Null means the animator is gone.
        const auto find = [&](size_t i) {
            return GetObjectDestructionCount() == destructions ? bound[i] : dynamic_cast<Animator*>(FindObjectByInstanceID(boundIDs[i]));
        };
        for (size_t i = 0; i < boundIDs.size(); ++i)
        {
            auto* animator = find(i);
            if (!animator)
                continue;
            // A handler may start a nested pass over the same animator; this test keeps its events
            // from being fired again from inside themselves.
            if (!(animator->m_CallbackFlags & kAnimatorFiringEvents) && e && e->firePendingEvents)
            {
                AnimatorCallbackScope scope(animator->m_CallbackFlags, kAnimatorFiringEvents);
                e->firePendingEvents(*animator);
                if (!find(i))
                    scope.Disarm();
            }
            // Enter, exit and update, with the state machines' enter and exit.
            constexpr int32_t kStatePassMessages = 1 | 2 | 4 | 32 | 64;
            animator = find(i);
            // An event handler may have switched the animator or its object off: its behaviours then hear nothing.
            const bool live = animator && (animator->GetEnabled() || force) && (!animator->GetGameObjectPtr() || animator->IsActive());
            // Prepared again because a handler may have changed the controller or caused the
            // evaluation data to be cleared.
            if (live && animator->Prepare() && e && e->dispatchStateMachineMessages)
                e->dispatchStateMachineMessages(*animator, kStatePassMessages);
        }
        // A loop of its own, so root motion begins after the events and messages of the whole
        // list.
        for (size_t i = 0; i < boundIDs.size(); ++i)
            if (Animator* animator = find(i))
                if (animator->m_RecorderMode != kAnimatorRecorderPlayback)
                    animator->DoRootMotion();
    }
    if (posePass)
    {
        std::vector<Animator*>& writes = lists.writes;
        std::vector<Animator*>& humans = lists.humans;
        for (DirectorStageEntry& entry : entries)
        {
            auto* animator = dynamic_cast<Animator*>(entry.player);
            // Visibility is required under any culling mode here; without culling m_Visible is
            // true, so nothing is held back.
            if (animator && (animator->GetEnabled() || force) && animator->Prepare() && animator->m_Visible)
            {
                writes.push_back(animator);
                if (e && e->hasHumanAvatar && e->hasHumanAvatar(*animator))
                    humans.push_back(animator);
            }
        }
        // Every member is written once, the humanoids after each retarget.
        std::vector<uint8_t>& written = lists.written;
        // One mark for each entry of writes. The humanoids set theirs below, and the generic step
        // takes what is still 0.
        written.assign(writes.size(), 0);
        // A humanoid gets into this list only through the table, so e is not null inside this
        // branch.
        if (!humans.empty())
        {
            AnimatorRunBatch(humans, e->evaluatePose);
            if (e->retargetIK)
                for (Animator* h : humans)
                    e->retargetIK(*h, true);
            // Written before the IK callbacks run, so a handler reads transforms that already
            // carry this pass's pose.
            AnimatorRunInline(humans, e->writePose);
            // The union of the layer masks lets unused layers be skipped with a bit test: masks of
            // binary 001 and 101 give 101, so layers 0 and 2 run.
            uint32_t layers = 0;
            for (Animator* h : humans)
                layers |= e->ikLayers ? e->ikLayers(*h) : 0u;
            // Layers go in rising order, and each is solved and written for its animators before
            // the next begins, so callbacks of a higher layer run on top of the lower ones'
            // result.
            for (int32_t layer = 0; layer < 32; ++layer)
            {
                if (!(layers & (1u << layer)))
                    continue;
                std::vector<Animator*>& solved = lists.solved;
                solved.clear();
                for (Animator* h : humans)
                    if (e->ikLayers && (e->ikLayers(*h) & (1u << layer)) && h->Prepare())
                    {
                        h->DoAnimatorIK(layer);
                        solved.push_back(h);
                    }
                if (e->retargetIK)
                    for (Animator* h : solved)
                        e->retargetIK(*h, false);
                AnimatorRunInline(solved, e->writePose);
            }
            for (size_t i = 0; i < writes.size(); ++i)
                for (Animator* h : humans)
                    if (h == writes[i])
                        written[i] = 1;
        }
        std::vector<Animator*>& rest = lists.rest;
        for (size_t i = 0; i < writes.size(); ++i)
            if (!written[i])
                rest.push_back(writes[i]);
        // Generic animators: the pose on the workers, then the writes here.
        AnimatorRunBatch(rest, e ? e->evaluatePose : nullptr);
        AnimatorRunInline(rest, e ? e->writePose : nullptr);
        // The pose just written, and the memory it came from, into the recording.
        for (Animator* animator : writes)
            if (animator->m_RecorderMode == kAnimatorRecorderRecord && e && e->recordFrame)
                e->recordFrame(*animator, animator->m_Recorder, animator->m_DeltaTime);
        // A catch-up lasts until a pose pass that moved time on.
        for (Animator* animator : writes)
            if (passDelta != 0.0f)
                animator->m_UpdateOnceMore = false;
        // Last, as these writes may run script code: each animator found again by its id once
        // anything was destroyed.
        if (e && e->writeFloatValues)
        {
            std::vector<InstanceID>& writeIDs = lists.writeIDs;
            for (Animator* animator : writes)
                writeIDs.push_back(animator->GetInstanceID());
            // Read after the IDs are taken and before the first write, so a destruction caused
            // inside the loop shows up as a difference.
            const uint64_t destructions = GetObjectDestructionCount();
            for (size_t i = 0; i < writeIDs.size(); ++i)
                if (auto* animator = GetObjectDestructionCount() == destructions ? writes[i] : dynamic_cast<Animator*>(FindObjectByInstanceID(writeIDs[i])))
                    e->writeFloatValues(*animator);
        }
    }
}

uint32_t Animator::SetParameter(AnimatorParameterKind kind, int32_t id, const void* value, const char* name)
{
    if (!m_ControllerPlayable)
        return kParameterNoPlayable;
    // OnGraphChanged may have dropped the list, so it is filled again here on demand.
    if (m_ControllerPlayables.empty())
        AnimatorCollectControllerPlayables(m_ControllerPlayable, m_ControllerPlayables, 0);
    // A graph without a controller in it returns here, with no report.
    if (m_ControllerPlayables.empty())
        return 0;
    const AnimatorEvaluation* e = s_AnimatorEvaluation;
    if (!e || !e->setParameter)
        return kParameterNoPlayable;
    uint32_t status = 0;
    // With three controllers in the graph, a float is set on all three, while setting or resetting
    // a trigger goes to the first alone.
    const bool oneAnswer = kind == kAnimatorParameterTrigger || kind == kAnimatorParameterResetTrigger;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
    {
        status |= e->setParameter(*playable, kind, id, value);
        if (oneAnswer)
            break;
    }
    if (status != kParameterSucceeded)
    {
        if (name)
            ReportParameterError(status, name);
        else
            ReportParameterErrorForHash(status, id);
    }
    return status;
}

uint32_t Animator::GetParameter(AnimatorParameterKind kind, int32_t id, void* value)
{
    if (!m_ControllerPlayable)
        return kParameterNoPlayable;
    if (m_ControllerPlayables.empty())
        AnimatorCollectControllerPlayables(m_ControllerPlayable, m_ControllerPlayables, 0);
    const AnimatorEvaluation* e = s_AnimatorEvaluation;
    if (m_ControllerPlayables.empty() || !e || !e->getParameter)
        return kParameterNoPlayable;
    // Controllers in one graph may hold different values for the same parameter; the first in the
    // list answers.
    const uint32_t status = e->getParameter(*m_ControllerPlayables[0], kind, id, value);
    if (status != kParameterSucceeded)
        ReportParameterErrorForHash(status, id);
    return status;
}

void Animator::ReportParameterError(uint32_t status, const char* name)
{
    const char* format = status == kParameterIsControlledByCurve ? "Parameter '%s' is controlled by a curve."
                         : status == kParameterDoesNotExist      ? "Parameter '%s' does not exist."
                         : status == kParameterTypeMismatch      ? "Parameter type '%s' does not match."
                                                                 : nullptr;
    // A status outside the three above returns without a warning.
    if (!format)
        return;
    // Once for each parameter and status, so a script that asks every frame warns once.
    if (!m_ReportedParameters.insert({std::string(name), status}).second)
        return;
    WarningStringObject(FormatString(format, name).c_str(), GetInstanceID());
}

// The formatted hash stands in for the name in both the message and the record of what was
// reported: an id of 123 reads "Parameter 'Hash 123' does not exist." One parameter can therefore
// warn once by name and once by hash.
void Animator::ReportParameterErrorForHash(uint32_t status, int32_t id)
{
    ReportParameterError(status, FormatString("Hash %d", static_cast<int>(id)).c_str());
}

// Looks at the object itself and then at its ancestors, so the nearest animator wins, enabled or
// not. The walk ends with null after the topmost object, or at one that has no transform.
Orvan::Component* FindAnimatorForGameObject(GameObject& go)
{
    for (GameObject* g = &go; g;)
    {
        if (Animator* animator = g->QueryComponent<Animator>())
            return animator;
        Transform* t = g->QueryComponent<Transform>();
        Transform* parent = t ? t->GetParent() : nullptr;
        g = parent ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}
