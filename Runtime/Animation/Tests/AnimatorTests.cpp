// The animator against a recording stand-in of its evaluation: defaults and stored
// form, stages and time modes, controllers, culling, the two passes and their
// callbacks, speed and parameters with their warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// What the evaluation was asked, in order.
struct AnimatorRecord
{
    // The tests compare this list whole or count entries in it, so a call that is missing, extra
    // or out of order shows up.
    std::vector<std::string> calls;
    // Read at the moment the animator asks, so a test can turn a generic animator into a humanoid
    // between two frames.
    bool human = false;
    // One bit per layer: 0b101 stands for layers 0 and 2, and layer 1 gets no IK message.
    uint32_t ikLayers = 0;
    bool throwOnEvents = false;
    // An event handler switching the animator (or its object) off.
    std::function<void(Animator&)> onEvents;
    // Answers are keyed by the playable's address. A playable that is not listed answers
    // kParameterDoesNotExist, so an empty list makes every parameter unknown.
    std::vector<std::pair<AnimatorControllerPlayable*, uint32_t>> parameterAnswers;
    // Sampled while the events fire, because the flags are back to 0 once the pass has ended.
    int32_t flagsSeenInEvents = 0;
};
AnimatorRecord g_AnimatorRecord;

// Builds the table of callbacks the animator calls during its passes. The callbacks log or answer
// from g_AnimatorRecord and compute no animation, so the tests see the order of the passes and not
// their result.
AnimatorEvaluation AnimatorStandIn()
{
    AnimatorEvaluation e;
    // Agrees to run and leaves no entry in the log, which is why the expected lists begin with
    // "state".
    e.prepare = [](Animator&) { return true; };
    e.evaluateStateAndMotion = [](Animator&) { g_AnimatorRecord.calls.push_back("state"); };
    e.evaluatePose = [](Animator&) { g_AnimatorRecord.calls.push_back("pose"); };
    e.retargetIK = [](Animator&, bool first) { g_AnimatorRecord.calls.push_back(first ? "retarget first" : "retarget"); };
    e.writePose = [](Animator&) { g_AnimatorRecord.calls.push_back("write"); };
    e.firePendingEvents = [](Animator& a) {
        // The order inside this callback matters: the call is logged and the flags are sampled
        // first, then the handler may switch the animator off, and the throw comes last. A failing
        // handler therefore still leaves its evidence in the record.
        g_AnimatorRecord.calls.push_back("events");
        g_AnimatorRecord.flagsSeenInEvents = a.GetCallbackFlags();
        if (g_AnimatorRecord.onEvents)
            g_AnimatorRecord.onEvents(a);
        if (g_AnimatorRecord.throwOnEvents)
            throw std::runtime_error("handler failed");
    };
    // The mask goes into the log as a decimal number, so passes that address the behaviours with
    // different masks can be told apart in the expected lists. The result is false whatever the
    // mask.
    e.dispatchStateMachineMessages = [](Animator&, int32_t mask) {
        g_AnimatorRecord.calls.push_back("behaviours " + std::to_string(mask));
        return false;
    };
    e.hasHumanAvatar = [](const Animator&) { return g_AnimatorRecord.human; };
    e.ikLayers = [](const Animator&) { return g_AnimatorRecord.ikLayers; };
    // Looks the playable up by address and returns the first status listed for it. Kind, hash and
    // value are ignored, so a test controls the outcome through parameterAnswers alone.
    e.setParameter = [](AnimatorControllerPlayable& p, AnimatorParameterKind, int32_t, const void*) {
        for (const auto& [playable, status] : g_AnimatorRecord.parameterAnswers)
            if (playable == &p)
                return status;
        return uint32_t(kParameterDoesNotExist);
    };
    // The value is written before the status is looked up, so 2.5 arrives even with a failing
    // status. It is written as a float, so the caller's buffer must be one.
    e.getParameter = [](AnimatorControllerPlayable& p, AnimatorParameterKind, int32_t, void* value) {
        *static_cast<float*>(value) = 2.5f;
        for (const auto& [playable, status] : g_AnimatorRecord.parameterAnswers)
            if (playable == &p)
                return status;
        return uint32_t(kParameterDoesNotExist);
    };
    return e;
}

// The one message name for which the receiver reports that it was handled; it answers false to the
// others.
std::string g_AnimatorHandled;
// A receiver of this message destroys the animator (a script's immediate destroy).
std::string g_AnimatorDestroyedBy;
bool AnimatorRecordMessage(Animator& animator, const char* message, int32_t argument)
{
    // The argument is logged for OnAnimatorIK alone, where it is the layer, as in "OnAnimatorIK
    // 2". Other messages appear under their bare name.
    g_AnimatorRecord.calls.push_back(std::string(message) + (std::string(message) == "OnAnimatorIK" ? " " + std::to_string(argument) : ""));
    if (g_AnimatorDestroyedBy == message)
        DestroyObject(&animator);
    // Reads nothing but the global and the message text, because the animator may have been
    // destroyed on the line before.
    return g_AnimatorHandled == message;
}

// Lets a unique_ptr own engine objects, which are given back through DestroyObject and not through
// delete. It takes the base class, so one deleter serves both the animator and the controller.
struct AnimatorObjectDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};

struct AnimatorFixture : ::testing::Test
{
    void SetUp() override
    {
        InitializeAnimationModuleClasses();
        // The scheduler exists before the animator is created and until after it is destroyed,
        // since playing and stopping go through it.
        CreateDirectorScheduler();
        g_AnimatorRecord = AnimatorRecord();
        g_AnimatorHandled.clear();
        g_AnimatorDestroyedBy.clear();
        evaluation = AnimatorStandIn();
        // The table is a member of the fixture, so it stays alive for as long as it is installed,
        // up to the null in TearDown.
        SetAnimatorEvaluation(&evaluation);
        SetAnimatorMessageSender(&AnimatorRecordMessage);
        animator.reset(CreateObjectFromCode<Animator>());
        controller.reset(CreateObjectFromCode<AnimatorController>());
    }
    void TearDown() override
    {
        animator.reset();
        controller.reset();
        GetDirectorScheduler()->DrainQueues();
        SetAnimatorEvaluation(nullptr);
        SetAnimatorMessageSender(nullptr);
        DestroyDirectorScheduler();
    }
    Animator& A() { return *animator; }
    // Plays the owned controller playable and runs one frame's two passes.
    void Frame(double delta = 0.1)
    {
        DirectorScheduler& s = *GetDirectorScheduler();
        // Time advances once per frame and both stages run on that same step. The stages are asked
        // from the animator each time, so Frame follows a change of the update mode.
        s.AdvanceFrameTime(delta, delta, 1.0f);
        s.RunStage(A().GetStateEvaluationStage());
        s.RunStage(A().GetPoseStage());
    }
    void PlayOwn()
    {
        // The controller has to be set before the next line asks for the owned playable that is to
        // be played.
        A().SetRuntimeAnimatorController(controller.get());
        A().Play(A().GetOwnedControllerPlayable(), nullptr);
    }
    AnimatorEvaluation evaluation;
    std::unique_ptr<Animator, AnimatorObjectDeleter> animator;
    std::unique_ptr<AnimatorController, AnimatorObjectDeleter> controller;
};

// The stored form of version 2 (or another): the fixed-step flag after the blending flag.
struct AnimatorStoredV2
{
    // Supplies the part of the base class, which is transferred from a real animator so that the
    // stored bytes begin as the reader expects them.
    Animator* animator;
    bool animatePhysics;
    // When false the field is left out of the data and its type tree altogether, which is
    // different from storing it as false.
    bool withFlag;
    int32_t version = 2;
    // Takes the animator's own type name, so the tree made from this struct is accepted when an
    // Animator is read by it.
    static const char* GetTypeString() { return "Animator"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Animator& a = *animator;
        a.DirectorPlayer::Transfer(transfer);
        transfer.SetVersion(version);
        PPtr<Avatar> avatar;
        PPtr<RuntimeAnimatorController> controller;
        // Both values differ from the animator's defaults of 0, so a field that was not read
        // cannot pass for one that was.
        int32_t culling = 1, update = 2;
        bool flag = false, yes = true;
        transfer.Transfer(avatar, "m_Avatar");
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(culling, "m_CullingMode");
        transfer.Transfer(update, "m_UpdateMode");
        transfer.Transfer(flag, "m_ApplyRootMotion");
        transfer.Transfer(flag, "m_LinearVelocityBlending");
        if (withFlag)
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        // The padding follows the optional flag, so the group holds two or three flags before it
        // and the next field starts aligned in either case.
        transfer.Align();
        transfer.Transfer(yes, "m_HasTransformHierarchy");
        transfer.Transfer(yes, "m_AllowConstantClipSamplingOptimization");
        transfer.Align();
    }
};
} // namespace

TEST_F(AnimatorFixture, DefaultsResetAndTheStoredPartOfFortyBytes)
{
    // A fresh animator, before anything is set or read into it.
    EXPECT_EQ(A().GetCullingMode(), 0);
    EXPECT_EQ(A().GetUpdateMode(), 0);
    EXPECT_FALSE(A().GetApplyRootMotion());
    EXPECT_TRUE(A().GetHasTransformHierarchy());
    EXPECT_TRUE(A().GetAllowConstantClipSamplingOptimization());
    EXPECT_EQ(A().GetSpeed(), 1.0f);
    EXPECT_EQ(A().GetRuntimeAnimatorController(), nullptr);

    std::unique_ptr<Animator, AnimatorObjectDeleter> bare(CreateObjectFromCode<Animator>());
    dynamic_array<uint8_t> playerPart(kMemTempAlloc);
    {
        // The base class part is written by itself to learn its size. CompleteWriting has to run
        // before the size of the buffer is used.
        MemoryCacheWriter sink(playerPart);
        BinaryWriteTransfer t;
        t.GetCachedWriter().InitWrite(sink);
        bare->DirectorPlayer::Transfer(t);
        t.GetCachedWriter().CompleteWriting();
    }
    // Subtracting the base part leaves the animator's own fields, so the 40 does not move when the
    // stored form of DirectorPlayer grows.
    EXPECT_EQ(rozezaz_test::Write(*bare, nullptr).size() - playerPart.size(), 40u);

    // Version 2: the flag decides the update mode; without it the mode is 0 whatever was stored.
    // Version 3 keeps its stored mode (2) and passes over the flag.
    for (const auto& [withFlag, physics, mode, version] :
         {std::tuple{true, true, 1, 2}, {true, false, 0, 2}, {false, false, 0, 2}, {true, true, 2, 3}, {true, false, 2, 3}})
    {
        // Only lends its base class part to the stored data; the modes come from the constants in
        // AnimatorStoredV2.
        std::unique_ptr<Animator, AnimatorObjectDeleter> source(CreateObjectFromCode<Animator>());
        AnimatorStoredV2 old{source.get(), physics, withFlag, version};
        TypeTree tree;
        // The tree describes the layout that was actually written, with or without the flag, and
        // ReadByTree matches the fields of a current animator against it.
        rozezaz_test::Tree(old, "Animator", tree);
        std::unique_ptr<Animator, AnimatorObjectDeleter> read(CreateObjectFromCode<Animator>());
        ASSERT_TRUE(rozezaz_test::ReadByTree(*read, "Animator", rozezaz_test::Write(old, nullptr), tree, nullptr));
        EXPECT_EQ(read->GetUpdateMode(), mode) << withFlag << physics << " version " << version;
        // Stored as 1 in all five cases and 0 by default, so this shows that the stored data was
        // really read, also where the update mode ends up at 0.
        EXPECT_EQ(read->GetCullingMode(), 1);
    }
}

TEST_F(AnimatorFixture, StagesAndTimeModesFollowTheUpdateModeAndTheSameControllerChangesNothing)
{
    // Update mode 0 evaluates states in stage 3 and poses in stage 4. The fixed step further down
    // moves the pair to stages 0 and 1.
    EXPECT_EQ(A().GetStateEvaluationStage(), 3);
    EXPECT_EQ(A().GetPoseStage(), 4);
    EXPECT_EQ(A().GetTimeMode(), 1);
    PlayOwn();
    AnimatorControllerPlayable* owned = A().GetOwnedControllerPlayable();
    ASSERT_NE(owned, nullptr);
    // An exact comparison: the owned playable carries these two restrictions and no other
    // permission bit.
    EXPECT_EQ(owned->GetPermissions(), uint32_t(kPlayableCannotChangeInputs | kPlayableCannotSetWeights));
    EXPECT_EQ(A().GetControllerPlayable(), owned);
    // Setting the same controller again must keep the playable, since a new one would lose its
    // current states and parameters.
    A().SetRuntimeAnimatorController(controller.get());
    EXPECT_EQ(A().GetOwnedControllerPlayable(), owned);

    A().SetUpdateMode(kAnimatorUpdateFixedStep);
    EXPECT_EQ(A().GetStateEvaluationStage(), 0);
    EXPECT_EQ(A().GetPoseStage(), 1);
    // The callbacks come as a pair in running order, state evaluation before pose.
    std::vector<DirectorStageCallbackPair> callbacks;
    A().CollectStageCallbacks(callbacks);
    ASSERT_EQ(callbacks.size(), 2u);
    EXPECT_EQ(callbacks[0].stage, 0);
    EXPECT_EQ(callbacks[1].stage, 1);
    A().SetUpdateMode(kAnimatorUpdateUnscaledFrameTime);
    EXPECT_EQ(A().GetTimeMode(), 2);
    // Speed: not above 0 stores 0, also in the owned playable.
    A().SetSpeed(-1.0f);
    EXPECT_EQ(A().GetSpeed(), 0.0f);
    EXPECT_EQ(owned->GetSpeed(), 0.0f);
}

TEST_F(AnimatorFixture, CullingDecidesVisibilityAndCullingAllPausesAtOnce)
{
    PlayOwn();
    EXPECT_TRUE(A().IsVisible()) << "no culling counts as visible without renderers";
    // No renderer has reported itself visible yet, so either culling mode makes the animator
    // invisible.
    for (int32_t mode : {kAnimatorCullPoseWrite, kAnimatorCullAll})
    {
        A().SetCullingMode(mode);
        EXPECT_FALSE(A().IsVisible()) << mode;
    }
    // The loop ended on kAnimatorCullAll. No stage has run since, so the pause comes from setting
    // the mode and not from a later pass.
    EXPECT_EQ(A().GetOwnedControllerPlayable()->GetPlayState(), 0) << "paused as soon as it culls everything";
    // Becoming visible resumes the playable and asks for one more update, which brings the pose up
    // to date after the time spent culled.
    A().SetRendererVisibility(true, true);
    EXPECT_TRUE(A().IsVisible());
    EXPECT_EQ(A().GetOwnedControllerPlayable()->GetPlayState(), 1);
    EXPECT_TRUE(A().GetUpdateOnceMore());
    // A pose pass at zero delta keeps the catch-up; one that moves time on ends it.
    Frame(0.0);
    EXPECT_TRUE(A().GetUpdateOnceMore());
    Frame(0.1);
    EXPECT_FALSE(A().GetUpdateOnceMore());
}

TEST_F(AnimatorFixture, AnAnimatorItsRootMotionReceiverDestroysIsLeftAtOnce)
{
    PlayOwn();
    // From here on the message receiver destroys the animator in the middle of its state pass.
    g_AnimatorDestroyedBy = "OnAnimatorMove";
    DirectorScheduler& s = *GetDirectorScheduler();
    s.AdvanceFrameTime(0.1, 0.1, 1.0f);
    // The stage is read while the fixture still holds the animator. Ownership is then released,
    // because the receiver destroys the object and TearDown would otherwise destroy it a second
    // time.
    const int32_t stage = A().GetStateEvaluationStage();
    (void)animator.release();
    s.RunStage(stage);
    // Neither the move message to its behaviours nor anything after it.
    EXPECT_EQ(g_AnimatorRecord.calls, (std::vector<std::string>{"state", "events", "behaviours 103", "OnAnimatorMove"}));
}

TEST_F(AnimatorFixture, ThePassesCallTheEvaluationAsCullingAndCallbacksSay)
{
    PlayOwn();
    Frame();
    // A generic animator's pose is evaluated before it is written.
    EXPECT_EQ(g_AnimatorRecord.calls, (std::vector<std::string>{"state", "events", "behaviours 103", "OnAnimatorMove", "behaviours 8", "pose", "write"}));

    // Culling the pose write while invisible: events fire, no transform is written.
    A().SetCullingMode(kAnimatorCullPoseWrite);
    g_AnimatorRecord.calls.clear();
    Frame();
    // The pose evaluation is skipped along with the write, while the state stage runs in full.
    EXPECT_EQ(g_AnimatorRecord.calls, (std::vector<std::string>{"state", "events", "behaviours 103", "OnAnimatorMove", "behaviours 8"}));
    // Culling everything: nothing at all.
    A().SetCullingMode(kAnimatorCullAll);
    g_AnimatorRecord.calls.clear();
    Frame();
    EXPECT_TRUE(g_AnimatorRecord.calls.empty());

    // Root motion: a handled OnAnimatorMove skips the builtin step; unhandled, it is sent.
    A().SetCullingMode(kAnimatorNoCulling);
    // The builtin step needs root motion switched on and a receiver that did not handle
    // OnAnimatorMove. The two frames below differ only in the receiver's answer.
    A().SetApplyRootMotion(true);
    g_AnimatorHandled = "OnAnimatorMove";
    g_AnimatorRecord.calls.clear();
    Frame();
    EXPECT_EQ(std::count(g_AnimatorRecord.calls.begin(), g_AnimatorRecord.calls.end(), "OnAnimatorMoveBuiltin"), 0);
    g_AnimatorHandled.clear();
    g_AnimatorRecord.calls.clear();
    Frame();
    EXPECT_EQ(std::count(g_AnimatorRecord.calls.begin(), g_AnimatorRecord.calls.end(), "OnAnimatorMoveBuiltin"), 1);

    // A humanoid with two IK layers: retargeted and written three times, IK between.
    g_AnimatorRecord.human = true;
    // Bits 0 and 2 are set, so the messages below carry 0 and 2.
    g_AnimatorRecord.ikLayers = 0b101;
    g_AnimatorRecord.calls.clear();
    A().SetApplyRootMotion(false);
    // Runs the pose stage alone, without moving time on, so the list holds no state or event
    // entries.
    GetDirectorScheduler()->RunStage(A().GetPoseStage());
    // The first retargeting is told that it is the first. Each layer then adds its message, the
    // behaviours, a retargeting and a write, which gives 1 + 2 = 3 writes for two layers.
    EXPECT_EQ(g_AnimatorRecord.calls, (std::vector<std::string>{"pose", "retarget first", "write", "OnAnimatorIK 0", "behaviours 16", "retarget", "write",
                                                                "OnAnimatorIK 2", "behaviours 16", "retarget", "write"}));

    // Without an evaluation the animator is not bound: nothing is called, nothing logged.
    SetAnimatorEvaluation(nullptr);
    g_AnimatorRecord.calls.clear();
    // Set up before the frame runs, so that a warning from either stage would be caught.
    LogCapture log;
    Frame();
    EXPECT_TRUE(g_AnimatorRecord.calls.empty());
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(AnimatorFixture, AThrowingCallbackLeavesNoCallbackFlagSet)
{
    PlayOwn();
    g_AnimatorRecord.throwOnEvents = true;
    // The exception passes from the events callback through the stage run to the test, so the pose
    // stage of this frame is not reached.
    EXPECT_THROW(Frame(), std::runtime_error);
    // While the handler ran, the firing flag was set and no other.
    EXPECT_EQ(g_AnimatorRecord.flagsSeenInEvents, int32_t(kAnimatorFiringEvents));
    // The flag must be cleared on the way out of an exception too, or the animator would still
    // count as firing events. The scheduler likewise must not stay marked as updating.
    EXPECT_EQ(A().GetCallbackFlags(), 0);
    EXPECT_FALSE(GetDirectorScheduler()->IsInUpdate());
}

TEST_F(AnimatorFixture, ParametersOrTheirStatusesAndWarnOncePerParameterAndStatus)
{
    // Two controller playables below one animation playable.
    auto* root = new Playable(kPlayableKindAnimation);
    auto* first = new AnimatorControllerPlayable;
    auto* second = new AnimatorControllerPlayable;
    ConnectPlayables(first, root, -1, -1);
    ConnectPlayables(second, root, -1, -1);
    A().Play(root, nullptr);
    // Both controllers are found although neither is the root that is played.
    ASSERT_EQ(A().GetControllerPlayables().size(), 2u);
    // Only the first playable knows the parameter; the second falls back to
    // kParameterDoesNotExist.
    g_AnimatorRecord.parameterAnswers = {{first, kParameterSucceeded}};
    const float one = 1.0f;
    {
        LogCapture log;
        // A set goes to both playables and the result joins their bits: success from the first, a
        // missing parameter from the second.
        EXPECT_EQ(A().SetParameter(kAnimatorParameterFloat, 123, &one), uint32_t(kParameterSucceeded | kParameterDoesNotExist));
        EXPECT_TRUE(log.ExpectNothing()) << "a combination of bits has no text";
    }
    float value = 0;
    // A get is not joined in this way: the success of the first playable comes back alone, with
    // its value.
    EXPECT_EQ(A().GetParameter(kAnimatorParameterFloat, 123, &value), uint32_t(kParameterSucceeded));
    EXPECT_EQ(value, 2.5f);
    g_AnimatorRecord.parameterAnswers.clear();
    {
        // Four calls leave three records. The repeated call for 123 is silent, the new status for
        // 123 warns again, and so does the same status for -7. A parameter without a known name is
        // shown by its hash.
        LogCapture log;
        A().SetParameter(kAnimatorParameterTrigger, 123, nullptr);
        A().SetParameter(kAnimatorParameterTrigger, 123, nullptr);
        g_AnimatorRecord.parameterAnswers = {{first, kParameterTypeMismatch}};
        A().SetParameter(kAnimatorParameterTrigger, 123, nullptr);
        A().SetParameter(kAnimatorParameterTrigger, -7, nullptr);
        EXPECT_TRUE(log.ExpectRecords({{"Parameter 'Hash 123' does not exist.", kLogTypeWarning},
                                       {"Parameter type 'Hash 123' does not match.", kLogTypeWarning},
                                       {"Parameter type 'Hash -7' does not match.", kLogTypeWarning}}));
    }
    // The animator lets go of the graph built by hand before that graph is destroyed.
    A().Stop();
    DestroyPlayable(root);
    // Without an evaluated playable: 64, silently.
    std::unique_ptr<Animator, AnimatorObjectDeleter> idle(CreateObjectFromCode<Animator>());
    LogCapture log;
    EXPECT_EQ(idle->SetParameter(kAnimatorParameterFloat, 1, &one), uint32_t(kParameterNoPlayable));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(AnimatorFixture, AnEnabledAnimatorOnAGameObjectPlaysItsControllerAndIsFoundFromBelow)
{
    // The list of component names ends with a null pointer.
    const char* const components[] = {"Transform", nullptr};
    GameObject* root = CreateGameObjectWithComponents("Rig", components);
    GameObject* bone = CreateGameObjectWithComponents("Bone", components);
    bone->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), false);
    // Neither the bone nor its parent has an animator yet, so the search upwards ends with null.
    EXPECT_EQ(FindAnimatorForGameObject(*bone), nullptr);
    auto* animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(FindAnimatorForGameObject(*bone), animator);
    // The search starts at the object itself and not at its parent.
    EXPECT_EQ(FindAnimatorForGameObject(*root), animator);
    // Joining the manager with a controller plays the owned playable at the animator's stages.
    animator->SetRuntimeAnimatorController(controller.get());
    // Switching off and on makes the animator leave its manager and join again, this time with a
    // controller already set.
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    EXPECT_TRUE(animator->IsPlaying());
    EXPECT_EQ(animator->GetControllerPlayable(), animator->GetOwnedControllerPlayable());
    // The earlier playback (from setting the controller) goes at the next stage run.
    GetDirectorScheduler()->DrainQueues();
    // The two counts together cover stage 3, and one entry in total means that no second playback
    // of the same animator is left to run there.
    EXPECT_EQ(GetDirectorScheduler()->GetEntryCount(3, true) + GetDirectorScheduler()->GetEntryCount(3, false), 1u);
    // The update mode it has already: the same playback plays on; another mode starts the graph anew.
    const GraphPlayback* playback = animator->GetPlayback();
    ASSERT_NE(playback, nullptr);
    animator->SetUpdateMode(animator->GetUpdateMode());
    EXPECT_EQ(animator->GetPlayback(), playback);
    animator->SetUpdateMode(kAnimatorUpdateUnscaledFrameTime);
    EXPECT_NE(animator->GetPlayback(), playback);
    EXPECT_TRUE(animator->IsPlaying());
    // Leaving the manager stops the playback at once, before any stage runs.
    animator->SetEnabled(false);
    EXPECT_FALSE(animator->IsPlaying());
    // Destroys the bone and the animator along with the root, which is why this animator is held
    // by a plain pointer.
    DestroyGameObjectHierarchy(*root);
}

// A pooled object is switched off and on again: its animator joins its manager before it
// wakes, and must still play its own controller, so the states and parameters set after
// the activation reach the playable.
TEST_F(AnimatorFixture, AnObjectActivatedAgainKeepsPlayingItsOwnControllerPlayable)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject* root = CreateGameObjectWithComponents("Pooled", components);
    auto* animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
    ASSERT_NE(animator, nullptr);
    // The object is active and the animator enabled, so setting the controller starts playback
    // without a call to Play.
    animator->SetRuntimeAnimatorController(controller.get());
    ASSERT_EQ(animator->GetControllerPlayable(), animator->GetOwnedControllerPlayable());
    // Tied to the address of the owned playable. If an activation left another playable in its
    // place, the parameter calls below would answer kParameterDoesNotExist.
    g_AnimatorRecord.parameterAnswers = {{animator->GetOwnedControllerPlayable(), kParameterSucceeded}};
    // The second round shows that an activation leaves the animator fit to be switched off and on
    // again.
    for (int round = 0; round < 2; ++round)
    {
        root->SetActive(false);
        EXPECT_FALSE(animator->IsPlaying());
        root->SetActive(true);
        EXPECT_TRUE(animator->IsPlaying()) << round;
        EXPECT_EQ(animator->GetControllerPlayable(), animator->GetOwnedControllerPlayable()) << round;
        const float speed = 0.0f;
        // Equality with plain success also rules out a second controller playable in the graph,
        // whose unknown status would be joined to the result.
        EXPECT_EQ(animator->SetParameter(kAnimatorParameterFloat, 7, &speed), uint32_t(kParameterSucceeded)) << round;
    }
    DestroyGameObjectHierarchy(*root);
}

// An animation event's handler switches the animator or its object off mid-pass: the state
// machines' behaviours hear nothing more from it that frame, and none while it stays off.
TEST_F(AnimatorFixture, BehavioursHearNothingFromAnAnimatorSwitchedOffByItsEvents)
{
    const char* const components[] = {"Transform", nullptr};
    struct Case
    {
        // Printed with a failed expectation to tell which way of switching off broke.
        const char* name;
        std::function<void(Animator&)> off;
    };
    // Either way is taken from inside the events callback, while the state pass is still running.
    const Case cases[] = {
        {"disables the animator", [](Animator& a) { a.SetEnabled(false); }},
        {"deactivates the object", [](Animator& a) { a.GetGameObjectPtr()->SetActive(false); }},
    };
    for (const Case& c : cases)
    {
        GameObject* root = CreateGameObjectWithComponents("Fighter", components);
        auto* a = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
        ASSERT_NE(a, nullptr);
        a->SetRuntimeAnimatorController(controller.get());
        DirectorScheduler& s = *GetDirectorScheduler();
        g_AnimatorRecord.calls.clear();
        // Installed after the controller is set, so the animator is playing and goes off only when
        // its events fire.
        g_AnimatorRecord.onEvents = c.off;
        s.AdvanceFrameTime(0.1, 0.1, 1.0f);
        s.RunStage(a->GetStateEvaluationStage());
        // Proves that the handler ran; without this check the zero below could come from a pass
        // that was never started.
        EXPECT_EQ(std::count(g_AnimatorRecord.calls.begin(), g_AnimatorRecord.calls.end(), "events"), 1) << c.name;
        EXPECT_EQ(std::count(g_AnimatorRecord.calls.begin(), g_AnimatorRecord.calls.end(), "behaviours 103"), 0) << c.name;
        // Removed so that an empty list in the second frame depends on the animator's state alone.
        g_AnimatorRecord.onEvents = nullptr;
        g_AnimatorRecord.calls.clear();
        s.AdvanceFrameTime(0.1, 0.1, 1.0f);
        // The switched-off animator still exists and can be asked for its stage, but it has no
        // part in running it.
        s.RunStage(a->GetStateEvaluationStage());
        EXPECT_TRUE(g_AnimatorRecord.calls.empty()) << c.name;
        DestroyGameObjectHierarchy(*root);
        // Clears what the destroyed animator left in the scheduler, so the next case starts
        // without its entries.
        s.DrainQueues();
    }
}
