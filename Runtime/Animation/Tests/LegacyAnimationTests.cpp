// The legacy Animation component: states, wrap modes and events, weighted and
// additive blending over layers, the play queue and cross-fades, and handlers that
// change the component under its feet.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
namespace legacytest
{
AnimationClip* MakeClip(const char* name, int32_t wrap = 0)
{
    AnimationClip* c = CreateObjectFromCode<AnimationClip>();
    c->SetName(name);
    c->SetLegacy(true);
    c->SetWrapMode(wrap);
    return c;
}

Vector3Curve LinearPosition(const char* path, float t0, Vector3f v0, float t1, Vector3f v1)
{
    Vector3Curve c;
    c.path = path;
    const Vector3f slope = (v1 - v0) / (t1 - t0);
    c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(t0, v0, slope, slope));
    c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(t1, v1, slope, slope));
    c.curve.InvalidateCache();
    return c;
}

// A position held at v from 0 to `length`.
Vector3Curve HeldPosition(const char* path, Vector3f v, float length = 1.0f) { return LinearPosition(path, 0, v, length, v); }

AnimationEvent MakeEvent(float time, const char* function)
{
    AnimationEvent e;
    e.time = time;
    e.functionName = function;
    return e;
}

struct FiredEvents
{
    std::vector<std::string> names;
    std::function<void()> onEvent;
};
FiredEvents* s_LegacyFired = nullptr;
void RecordLegacyEvent(GameObject&, const AnimationEvent& e)
{
    s_LegacyFired->names.push_back(e.functionName.c_str());
    if (s_LegacyFired->onEvent)
        s_LegacyFired->onEvent();
}

// A root with a child "Child"; an Animation on the root; clips made by each test.
class LegacyAnimation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeAnimationModuleClasses();
        const char* const components[] = {"Transform", nullptr};
        m_Root = CreateGameObjectWithComponents("Root", components);
        m_Child = CreateGameObjectWithComponents("Child", components);
        m_Child->QueryComponent<Transform>()->SetParent(m_Root->QueryComponent<Transform>(), false);
        m_Animation = static_cast<Animation*>(AddComponent(*m_Root, ClassID(Animation)));
        ASSERT_NE(m_Animation, nullptr);
        s_LegacyFired = &m_Fired;
        SetAnimationEventSender(&RecordLegacyEvent);
    }
    void TearDown() override
    {
        SetAnimationEventSender(nullptr);
        s_LegacyFired = nullptr;
        if (m_Root)
            DestroyGameObjectHierarchy(*m_Root);
        for (AnimationClip* c : m_Clips)
            if (c)
                DestroyObject(c);
    }
    AnimationClip* Add(AnimationClip* clip)
    {
        m_Clips.push_back(clip);
        m_Animation->AddClip(clip, clip->GetName());
        return clip;
    }
    Vector3f ChildPosition() const { return m_Child->QueryComponent<Transform>()->GetLocalPosition(); }
    float ChildX() const { return ChildPosition().x; }
    void Update(double t) { UpdateLegacyAnimations(false, t); }

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    Animation* m_Animation = nullptr;
    std::vector<AnimationClip*> m_Clips;
    FiredEvents m_Fired;
};

TEST(LegacyAnimationState, WrapTimeMapsPlayTimeByMode)
{
    struct Case
    {
        float s, e;
        int32_t mode;
        float t, expected;
    };
    const Case cases[] = {
        {0, 2, 2, 2.0f, 0.0f}, {0, 2, 2, -0.5f, 1.5f},                        // loop: the end is the start
        {0, 2, 4, 3.0f, 1.0f}, {0, 2, 4, 4.0f, 0.0f}, {0, 2, 4, 5.0f, 1.0f},  // back and forth
        {0, 2, 0, 3.0f, 3.0f},                                                // unset never clamps
        {0, 2, 1, 3.0f, 2.0f}, {0, 2, 8, -1.0f, 0.0f}, {1, 2, 1, 0.5f, 1.0f}, // once and hold clamp
        {0, 2, 3, 7.0f, 7.0f},                                                // unknown: unchanged
        {1, 1, 2, 5.0f, 1.0f}, {1, 1, 4, 5.0f, 1.0f},                         // no range: its start, never NaN
        {0, 2, 2, NAN, 0.0f},  {0, 2, 4, INFINITY, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnimationState::WrapTime(c.s, c.e, c.mode, c.t), c.expected) << "[" << c.s << ", " << c.e << "] mode " << c.mode << " at " << c.t;
}

TEST(LegacyAnimationState, FadesStopAndSpeedsFollowTheirRules)
{
    AnimationState s;
    s.Init("S", nullptr, 1, 0.0);
    // A fade of length 0 reaches its target in one step.
    s.FadeTo(false, 1, 0);
    EXPECT_TRUE(s.IsFading());
    s.SetWeightImmediate(false, 0.4f);
    EXPECT_FALSE(s.IsFading());
    EXPECT_FLOAT_EQ(s.GetWeight(), 0.4f);
    // Stop rewinds and keeps the weight.
    s.SetEnabled(true);
    s.SetTime(0.7f);
    s.Stop();
    EXPECT_FALSE(s.IsEnabled());
    EXPECT_EQ(s.GetTime(), 0.0);
    EXPECT_FLOAT_EQ(s.GetWeight(), 0.4f);
    // Values that are not finite numbers are refused: a NaN would reach every blended value.
    s.SetWeight(NAN);
    s.SetSpeed(INFINITY);
    s.SetSpeed(NAN);
    s.SetTime(NAN);
    s.FadeTo(false, NAN, 1);
    s.SetWeightImmediate(false, -INFINITY);
    EXPECT_FLOAT_EQ(s.GetWeight(), 0.4f);
    EXPECT_FLOAT_EQ(s.GetSpeed(), 1.0f);
    EXPECT_EQ(s.GetTime(), 0.0);
    // The stop time follows the speed's sign for a clip that plays once.
    s.SetSpeed(-1);
    EXPECT_EQ(s.GetStopTime(), s.GetClipStart());
    s.SetWrapMode(2);
    EXPECT_EQ(s.GetStopTime(), -INFINITY);
}

TEST_F(LegacyAnimation, PlaysSamplesAndFiresEventsExactlyAtTheirEdges)
{
    AnimationClip* clip = MakeClip("Loop", 2);
    clip->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(0, 0, 0), 1, Vector3f(2, 0, 0)));
    clip->GetEvents().push_back(MakeEvent(0.25f, "A"));
    clip->GetEvents().push_back(MakeEvent(0.75f, "B"));
    clip->ClipWasModified();
    Add(clip);
    m_Animation->SetClip(clip);
    ASSERT_TRUE(m_Animation->PlayDefaultAnimation(Animation::kPlayReplaceAll));
    EXPECT_EQ(GetLegacyAnimationCount(), 1u);
    Update(0.25);
    EXPECT_NEAR(ChildX(), 0.5f, 1e-6f);
    // The to-time is included, the from-time excluded.
    EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"A"}));
    m_Fired.names.clear();
    Update(0.5);
    EXPECT_TRUE(m_Fired.names.empty());
    // 0.5 to 2.3 over a 1 s loop: B, A, B, A in the order passed.
    Update(2.3);
    EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"B", "A", "B", "A"}));
    EXPECT_NEAR(ChildX(), 0.6f, 1e-5f);
    // The fixed-step hook does not move a per-frame component.
    UpdateLegacyAnimations(true, 3.0);
    EXPECT_NEAR(ChildX(), 0.6f, 1e-5f);
    // Played backwards: 0.3 to 0.2 passes A at 0.25 once.
    m_Fired.names.clear();
    m_Animation->GetState("Loop")->SetSpeed(-1);
    Update(2.34);
    EXPECT_TRUE(m_Fired.names.empty());
    Update(2.4);
    EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"A"}));
}

// A looping clip of no length has one place to be: each update fires the events there once,
// forward or backward, and never spins over loops of length 0.
TEST_F(LegacyAnimation, ALoopingClipOfNoLengthFiresItsEventsOncePerUpdate)
{
    for (const int32_t wrap : {2, 4})
    {
        SCOPED_TRACE(wrap == 2 ? "loop" : "ping-pong");
        AnimationClip* clip = Add(MakeClip(wrap == 2 ? "Point" : "PingPoint", wrap));
        Vector3Curve held;
        held.path = "Child";
        held.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0, Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        held.curve.InvalidateCache();
        clip->GetPositionCurves().push_back(held);
        clip->GetEvents().push_back(MakeEvent(0.0f, "A"));
        clip->GetEvents().push_back(MakeEvent(0.0f, "B"));
        clip->ClipWasModified();
        const char* name = clip->GetName();
        m_Animation->Play(name, Animation::kPlayReplaceAll);
        const double start = wrap == 2 ? 0.0 : 10.0;
        for (const double t : {0.1, 0.2, 5.0})
        {
            m_Fired.names.clear();
            Update(start + t);
            EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"A", "B"})) << "at " << t;
            EXPECT_FLOAT_EQ(m_Animation->GetState(name)->GetWrappedTime(), 0.0f) << "at " << t;
            EXPECT_NEAR(ChildX(), 1.0f, 1e-6f) << "at " << t;
        }
        m_Animation->GetState(name)->SetSpeed(-1);
        m_Fired.names.clear();
        Update(start + 5.5);
        EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"B", "A"}));
    }
}

TEST_F(LegacyAnimation, AClipThatPlaysOnceShowsItsLastFrameAndStops)
{
    AnimationClip* clip = Add(MakeClip("Once", 1));
    clip->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(0, 0, 0), 1, Vector3f(2, 0, 0)));
    clip->ClipWasModified();
    m_Animation->Play("Once", Animation::kPlayReplaceLayer);
    Update(0.5);
    EXPECT_NEAR(ChildX(), 1.0f, 1e-6f);
    Update(1.5);
    EXPECT_NEAR(ChildX(), 2.0f, 1e-6f);
    EXPECT_FALSE(m_Animation->IsPlaying());
    // Disabled now: later updates write nothing.
    m_Child->QueryComponent<Transform>()->SetLocalPosition(Vector3f(9, 0, 0));
    Update(2.0);
    EXPECT_EQ(ChildX(), 9.0f);
}

TEST_F(LegacyAnimation, ANameWithoutAStateIsReportedAndPlayStillAnswersTrue)
{
    LogCapture log;
    EXPECT_TRUE(m_Animation->Play("Nothing", Animation::kPlayReplaceLayer));
    EXPECT_TRUE(log.ExpectMessages({"The animation state Nothing could not be played because it couldn't be found!\\nPlease attach an animation clip with the "
                                    "name 'Nothing' or call this function only for existing animations."}));
}

// Position of the child under two states on one property, by their layers and weights.
TEST_F(LegacyAnimation, WeightsFollowLayersAndAreNormalised)
{
    AnimationClip* a = Add(MakeClip("A", 2));
    a->GetPositionCurves().push_back(HeldPosition("Child", Vector3f(10, 0, 0)));
    AnimationClip* b = Add(MakeClip("B", 2));
    b->GetPositionCurves().push_back(HeldPosition("Child", Vector3f(20, 0, 0)));
    // Only B animates the root: it keeps B's value whatever the child's blend.
    b->GetPositionCurves().push_back(HeldPosition("", Vector3f(0, 5, 0)));
    a->ClipWasModified();
    b->ClipWasModified();
    struct Case
    {
        int32_t layerA;
        float weightA;
        int32_t layerB;
        float weightB;
        float expectedX;
    };
    const Case cases[] = {
        {0, 0.3f, 0, 0.0f, 10.0f},   // one state at 0.3 drives at full value
        {1, 1.0f, 0, 1.0f, 10.0f},   // a layer at sum 1 takes all
        {1, 0.25f, 0, 1.0f, 17.5f},  // 0.25 of the upper, 0.75 of the lower
        {0, 1.0f, 0, 1.0f, 15.0f},   // one layer: half each
    };
    for (const Case& c : cases)
    {
        AnimationState* sa = m_Animation->GetState("A");
        AnimationState* sb = m_Animation->GetState("B");
        for (AnimationState* s : {sa, sb})
            s->SetEnabled(true);
        sa->SetLayer(c.layerA);
        sb->SetLayer(c.layerB);
        sa->SetWeight(c.weightA);
        sb->SetWeight(c.weightB);
        if (c.weightB == 0)
            sb->SetEnabled(false);
        m_Animation->Sample();
        EXPECT_NEAR(ChildX(), c.expectedX, 1e-4f) << "layers " << c.layerA << "/" << c.layerB << " weights " << c.weightA << "/" << c.weightB;
        if (c.weightB > 0)
        {
            EXPECT_NEAR(m_Root->QueryComponent<Transform>()->GetLocalPosition().y, 5.0f, 1e-5f);
        }
    }
}

// Two states in one layer give the child half of each rotation; q and -q are one rotation.
TEST_F(LegacyAnimation, RotationsOnOppositeHemispheresBlendAfterTheFlip)
{
    const auto held = [](Quaternionf q) {
        QuaternionCurve c;
        c.path = "Child";
        c.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(0, q));
        c.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(1, q));
        c.curve.InvalidateCache();
        return c;
    };
    const float h = std::sqrt(0.5f);
    const Quaternionf quarter(0, 0, h, h);   // 90 degrees about z
    AnimationClip* a = Add(MakeClip("A", 2));
    a->GetRotationCurves().push_back(held(quarter));
    AnimationClip* b = Add(MakeClip("B", 2));
    b->GetRotationCurves().push_back(held(Quaternionf(-quarter.x, -quarter.y, -quarter.z, -quarter.w)));
    a->ClipWasModified();
    b->ClipWasModified();
    m_Animation->Blend("A", 1, 0);
    m_Animation->Blend("B", 1, 0);
    Update(0.1);
    const Quaternionf r = m_Child->QueryComponent<Transform>()->GetLocalRotation();
    EXPECT_NEAR(std::fabs(Dot(r, quarter)), 1.0f, 1e-5f);
}

TEST_F(LegacyAnimation, AnAdditiveStateAddsItsChangeClampedToWeightOne)
{
    AnimationClip* base = Add(MakeClip("Base", 2));
    base->GetPositionCurves().push_back(HeldPosition("Child", Vector3f(1, 0, 0)));
    AnimationClip* add = Add(MakeClip("Add", 2));
    add->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(5, 0, 0), 1, Vector3f(7, 0, 0)));
    FloatCurve active;
    active.path = "Child";
    active.classID = 1;
    active.attribute = "m_IsActive";
    active.curve.m_Curve.push_back(Keyframe(0, 0));
    active.curve.m_Curve.push_back(Keyframe(1, 0));
    add->GetFloatCurves().push_back(active);
    base->ClipWasModified();
    add->ClipWasModified();
    m_Animation->Play("Base", Animation::kPlayReplaceLayer);
    AnimationState* s = m_Animation->GetState("Add");
    s->SetBlendMode(1);
    s->SetLayer(1);
    m_Animation->Blend("Add", 2, 0);
    Update(0.5);
    // Base's 1 plus the whole change from the first key (6 - 5); the float curve is not applied.
    EXPECT_NEAR(ChildX(), 2.0f, 1e-5f);
    EXPECT_TRUE(m_Child->IsSelfActive());
}

// Beyond 32 contributing states the masks cannot hold them: the all-states path blends
// them with the same rule; the fast path below it gives the closed form too.
TEST_F(LegacyAnimation, ManyStatesBlendByTheSameRuleOnBothPaths)
{
    for (int n : {20, 40})
    {
        for (AnimationClip* c : m_Clips)
        {
            m_Animation->RemoveClip(c);
            DestroyObject(c);
        }
        m_Clips.clear();
        float sum = 0;
        for (int i = 0; i < n; ++i)
        {
            const std::string name = "S" + std::to_string(i);
            AnimationClip* c = Add(MakeClip(name.c_str(), 2));
            c->GetPositionCurves().push_back(HeldPosition("Child", Vector3f(static_cast<float>(i), 0, 0)));
            c->ClipWasModified();
            sum += static_cast<float>(i);
        }
        for (int i = 0; i < n; ++i)
            m_Animation->Blend(core::string(("S" + std::to_string(i)).c_str()), 1, 0);
        Update(0.1 * n);
        EXPECT_NEAR(ChildX(), sum / static_cast<float>(n), 1e-4f) << n << " states";
        EXPECT_EQ(m_Animation->GetActiveStateCount(), n <= 32 ? n : 0);
    }
}

TEST_F(LegacyAnimation, CrossFadeMovesTheWeightAndStopsTheOther)
{
    AnimationClip* a = Add(MakeClip("A", 2));
    a->GetPositionCurves().push_back(HeldPosition("Child", Vector3f(10, 0, 0)));
    AnimationClip* b = Add(MakeClip("B", 2));
    b->GetPositionCurves().push_back(HeldPosition("Child", Vector3f(20, 0, 0)));
    a->ClipWasModified();
    b->ClipWasModified();
    m_Animation->Play("A", Animation::kPlayReplaceLayer);
    Update(0.0);
    m_Animation->CrossFade("B", 0.5f, Animation::kPlayReplaceLayer);
    Update(0.25);
    // Halfway: A at 0.5, B at 0.5.
    EXPECT_NEAR(ChildX(), 15.0f, 1e-3f);
    Update(0.6);
    // A's fade ended in this step: its last frame is shown once more at weight 1e-4.
    EXPECT_NEAR(ChildX(), 20.0f, 2e-3f);
    EXPECT_FALSE(m_Animation->GetState("A")->IsEnabled());
    EXPECT_FLOAT_EQ(m_Animation->GetState("B")->GetWeight(), 1.0f);
    // A fade that is not a number plays at once.
    m_Animation->CrossFade("A", NAN, Animation::kPlayReplaceLayer);
    Update(0.7);
    EXPECT_NEAR(ChildX(), 10.0f, 1e-4f);
    // Blend to 0.5 over 0.2 s keeps the others.
    m_Animation->Blend("B", 0.5f, 0.2f);
    Update(0.8);
    Update(0.95);
    EXPECT_FLOAT_EQ(m_Animation->GetState("B")->GetWeight(), 0.5f);
    EXPECT_TRUE(m_Animation->GetState("A")->IsEnabled());
}

TEST_F(LegacyAnimation, AQueuedCloneStartsWhenTheLayerHasNoTimeLeft)
{
    AnimationClip* once = Add(MakeClip("Once", 1));
    once->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)));
    AnimationClip* next = Add(MakeClip("Next", 1));
    next->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(10, 0, 0), 1, Vector3f(11, 0, 0)));
    once->ClipWasModified();
    next->ClipWasModified();
    m_Animation->Play("Once", Animation::kPlayReplaceLayer);
    Update(0.5);
    m_Animation->Play("Next", Animation::kPlayQueued);
    EXPECT_EQ(m_Animation->GetQueueLength(), 1u);
    ASSERT_NE(m_Animation->GetState("Next - Queued Clone"), nullptr);
    Update(0.9);
    EXPECT_EQ(m_Animation->GetQueueLength(), 1u);
    EXPECT_NEAR(ChildX(), 0.9f, 1e-5f);
    Update(1.1);
    // Once stopped in this step; the clone starts at its time 0 (Once's last frame at weight 1e-4).
    EXPECT_EQ(m_Animation->GetQueueLength(), 0u);
    EXPECT_TRUE(m_Animation->IsPlaying("Next"));
    EXPECT_NEAR(ChildX(), 10.0f, 2e-3f);
    // The clone is destroyed once it stops.
    Update(3.0);
    Update(3.1);
    EXPECT_EQ(m_Animation->GetState("Next - Queued Clone"), nullptr);
    // A looping state keeps a queued entry waiting forever.
    once->SetWrapMode(2);
    m_Animation->AddClip(once, "Looping");
    m_Clips.push_back(m_Animation->GetState("Looping")->GetClip());
    m_Animation->Play("Looping", Animation::kPlayReplaceLayer);
    m_Animation->Play("Next", Animation::kPlayQueued);
    for (double t = 3.2; t < 8; t += 0.5)
        Update(t);
    EXPECT_EQ(m_Animation->GetQueueLength(), 1u);
}

// A queued clone whose clip is destroyed stays a state without a clip: the queue holds
// no freed record and starting it samples nothing (AddressSanitizer watches).
TEST_F(LegacyAnimation, AQueueOutlivesTheClipOfItsClone)
{
    AnimationClip* once = Add(MakeClip("Once", 1));
    once->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)));
    AnimationClip* next = Add(MakeClip("Next", 1));
    next->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(10, 0, 0), 1, Vector3f(11, 0, 0)));
    once->ClipWasModified();
    next->ClipWasModified();
    m_Animation->Play("Once", Animation::kPlayReplaceLayer);
    m_Animation->Play("Next", Animation::kPlayQueued);
    Update(0.2);
    DestroyObject(next);
    m_Clips[1] = nullptr;
    EXPECT_EQ(m_Animation->GetState("Next - Queued Clone")->GetClip(), nullptr);
    Update(1.2);
    Update(1.5);
    EXPECT_NEAR(ChildX(), 1.0f, 1e-5f);
    // Removing the playing clip while it fades drops its states from the queue and the list.
    m_Animation->Play("Once", Animation::kPlayReplaceLayer);
    m_Animation->CrossFadeQueued("Once", 0.3f, 0, Animation::kPlayReplaceLayer);
    m_Animation->RemoveClip(once);
    EXPECT_EQ(m_Animation->GetQueueLength(), 0u);
    EXPECT_EQ(m_Animation->GetState("Once"), nullptr);
    Update(2.0);
}

TEST_F(LegacyAnimation, HandlersThatChangeTheComponentLeaveNoStalePointer)
{
    AnimationClip* clip = Add(MakeClip("Loop", 2));
    clip->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(0, 0, 0), 1, Vector3f(2, 0, 0)));
    clip->GetEvents().push_back(MakeEvent(0.25f, "A"));
    clip->GetEvents().push_back(MakeEvent(0.75f, "B"));
    clip->ClipWasModified();
    struct Case
    {
        const char* what;
        std::function<void()> handler;
        bool playingAfter;
    };
    const Case cases[] = {
        {"stops its state", [this] { m_Animation->Stop("Loop"); }, false},
        {"removes its clip", [this, clip] { m_Animation->RemoveClip(clip); }, false},
        {"deactivates the object", [this] { m_Root->SetActive(false); }, false},
        {"destroys the object (refused at once: both events fire)", [this] { DestroyObjectChecked(m_Root); }, true},
    };
    for (const Case& c : cases)
    {
        m_Root->SetActive(true);
        if (!m_Animation->GetState("Loop"))
            m_Animation->AddClip(clip, "Loop");
        m_Animation->GetState("Loop")->SetTime(0);
        m_Animation->Play("Loop", Animation::kPlayReplaceAll);
        Update(10.0);
        m_Fired.names.clear();
        m_Fired.onEvent = c.handler;
        LogCapture log;
        Update(11.0);
        m_Fired.onEvent = nullptr;
        EXPECT_EQ(m_Fired.names, c.playingAfter ? (std::vector<std::string>{"A", "B"}) : (std::vector<std::string>{"A"})) << c.what;
        EXPECT_EQ(m_Animation->IsPlaying(), c.playingAfter) << c.what << ": " << (log.Count() ? log.Messages()[0] : "");
        Update(12.0);
    }
    m_Root->SetActive(true);
    // Engine code that destroys the object anyway ends the update without touching it again.
    m_Animation->Play("Loop", Animation::kPlayReplaceAll);
    Update(20.0);
    m_Fired.onEvent = [this] {
        DestroyGameObjectHierarchy(*m_Root);
        m_Root = nullptr;
    };
    Update(21.0);
    EXPECT_EQ(GetLegacyAnimationCount(), 0u);
}

// A handler that tells the clip it changed (as a script setting its wrap mode does): the walk
// goes on from the event after the one that fired, and events of one time each fire once.
TEST_F(LegacyAnimation, AHandlerThatChangesTheClipLetsTheWalkGoOnFromItsCursor)
{
    AnimationClip* clip = Add(MakeClip("Loop", 2));
    clip->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(0, 0, 0), 1, Vector3f(2, 0, 0)));
    for (const char* name : {"A", "B", "C"})
        clip->GetEvents().push_back(MakeEvent(name[0] == 'A' ? 0.25f : 0.75f, name));
    clip->ClipWasModified();
    m_Animation->Play("Loop", Animation::kPlayReplaceAll);
    m_Fired.onEvent = [clip] { clip->ClipWasModified(); };
    Update(0.8);
    EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"A", "B", "C"}));
    m_Fired.names.clear();
    Update(1.3);
    EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"A"}));
    m_Fired.onEvent = nullptr;
}

TEST_F(LegacyAnimation, ADestroyedTargetIsBoundAgainBeforeTheNextSample)
{
    AnimationClip* clip = Add(MakeClip("Loop", 2));
    clip->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(0, 0, 0), 1, Vector3f(2, 0, 0)));
    clip->ClipWasModified();
    m_Animation->Play("Loop", Animation::kPlayReplaceLayer);
    Update(0.1);
    EXPECT_NEAR(ChildX(), 0.2f, 1e-6f);
    DestroyGameObjectHierarchy(*m_Child);
    m_Child = nullptr;
    Update(0.2);
    EXPECT_TRUE(m_Animation->IsPlaying());
    EXPECT_EQ(m_Animation->GetBoundCurves().size(), 1u);
    EXPECT_EQ(m_Animation->GetBoundCurves()[0].bindType, kLegacyUnbound);
    EXPECT_NEAR(m_Animation->GetState("Loop")->GetTime(), 0.2, 1e-6);
}

TEST_F(LegacyAnimation, AChildsActiveStateFollowsItsCurve)
{
    AnimationClip* clip = Add(MakeClip("Blink", 2));
    FloatCurve active;
    active.path = "Child";
    active.classID = 1;
    active.attribute = "m_IsActive";
    active.curve.m_Curve.push_back(Keyframe(0, 1, 0, INFINITY));
    active.curve.m_Curve.push_back(Keyframe(1, 0, INFINITY, 0));
    active.curve.m_Curve.push_back(Keyframe(2, 0));
    active.curve.InvalidateCache();
    clip->GetFloatCurves().push_back(active);
    clip->ClipWasModified();
    m_Animation->Play("Blink", Animation::kPlayReplaceLayer);
    Update(0.5);
    EXPECT_TRUE(m_Child->IsSelfActive());
    Update(1.5);
    EXPECT_FALSE(m_Child->IsSelfActive());
    Update(2.5);
    EXPECT_TRUE(m_Child->IsSelfActive());
}

// AddClip with frames: a copy cut to [first, last] / rate (either order), moved to start at 0
// and held at its ends; a curve left too short goes; the loop frame repeats the first key a
// frame after the end, a rotation on the hemisphere of the key before.
TEST_F(LegacyAnimation, AddClipWithFramesPlaysTheCutPartOfTheClip)
{
    AnimationClip* clip = Add(MakeClip("Walk", 2));
    clip->SetSampleRate(10);
    clip->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(0, 0, 0), 2, Vector3f(2, 0, 0)));
    clip->GetPositionCurves().push_back(LinearPosition("", 0, Vector3f(0, 0, 0), 0.2f, Vector3f(1, 0, 0)));
    QuaternionCurve turn;
    turn.path = "Child";
    turn.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)));
    turn.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(2, Quaternionf(0, 0, 0.6f, -0.8f), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)));
    turn.curve.InvalidateCache();
    clip->GetRotationCurves().push_back(turn);
    clip->GetEvents().push_back(MakeEvent(0.5f, "Step"));
    clip->ClipWasModified();

    // The clip's own name and no range: the clip itself.
    m_Animation->AddClip(clip, "Walk");
    EXPECT_EQ(m_Animation->GetState("Walk")->GetClip(), clip);

    for (const auto& [first, last] : {std::pair{5, 15}, std::pair{15, 5}})
    {
        m_Animation->AddClip(clip, "Cut", first, last);
        AnimationClip* cut = m_Animation->GetState("Cut")->GetClip();
        ASSERT_NE(cut, clip);
        m_Clips.push_back(cut);
        ASSERT_EQ(cut->GetPositionCurves().size(), 1u) << "the root's curve ends before the cut";
        const AnimationCurveVec3& x = cut->GetPositionCurves()[0].curve;
        ASSERT_EQ(x.GetKeyCount(), 2);
        EXPECT_NEAR(x.GetKey(0).time, 0.0f, 1e-6f);
        EXPECT_NEAR(x.GetKey(0).value.x, 0.5f, 1e-6f);
        EXPECT_NEAR(x.GetKey(1).time, 1.0f, 1e-6f);
        EXPECT_NEAR(x.GetKey(1).value.x, 1.5f, 1e-6f);
        EXPECT_EQ(cut->GetPositionCurves()[0].path, "Child");
        EXPECT_EQ(x.m_PreInfinity, WrapModeFromScript(1));
        EXPECT_EQ(x.m_PostInfinity, WrapModeFromScript(1));
        EXPECT_EQ(cut->GetEvents().size(), 1u);
        EXPECT_FLOAT_EQ(cut->GetLength(), 1.0f);
    }
    EXPECT_EQ(m_Animation->GetClipCount(), 2) << "the second cut replaced the first";
    m_Animation->Play("Cut", Animation::kPlayReplaceAll);
    Update(0);
    Update(0.5);
    EXPECT_NEAR(ChildX(), 1.0f, 1e-5f);

    m_Animation->AddClip(clip, "Loop", 0, 20, true);
    AnimationClip* loop = m_Animation->GetState("Loop")->GetClip();
    m_Clips.push_back(loop);
    const AnimationCurveVec3& x = loop->GetPositionCurves()[0].curve;
    ASSERT_EQ(x.GetKeyCount(), 3);
    EXPECT_NEAR(x.GetKey(2).time, 2.1f, 1e-5f);
    EXPECT_EQ(x.GetKey(2).value.x, 0.0f);
    const AnimationCurveQuat& q = loop->GetRotationCurves()[0].curve;
    ASSERT_EQ(q.GetKeyCount(), 3);
    EXPECT_EQ(q.GetKey(2).value.w, -1.0f) << "the repeated first key turned to the last key's side";
}

// Version 2 stored culling as a flag, once named m_AnimateIfVisible: it gives the culling type
// unless a stored m_CullingType says otherwise; a stored 2 or 3 reads as 1.
struct OlderAnimationLayout
{
    Animation* animation;
    int version;
    bool animateIfVisible;
    int32_t culling;
    static const char* GetTypeString() { return "Animation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        animation->Behaviour::Transfer(transfer);
        transfer.SetVersion(version);
        transfer.Transfer(animateIfVisible, "m_AnimateIfVisible");
        transfer.Align();
        transfer.Transfer(culling, "m_CullingType");
    }
};

TEST_F(LegacyAnimation, OlderComponentsReadTheirCullingFromTheVisibilityFlag)
{
    struct Case
    {
        int version;
        bool flag;
        bool storedCulling;
        int32_t culling;
        int32_t expected;
    };
    const Case cases[] = {
        {2, true, false, 0, 1}, {2, false, false, 0, 0}, {2, true, true, 0, 0},   // the stored type wins
        {3, true, false, 0, 0},                                                  // the flag is version 2's
        {3, false, true, 3, 1}, {2, false, true, 2, 1},
    };
    for (const Case& c : cases)
    {
        OlderAnimationLayout older{m_Animation, c.version, c.flag, c.culling};
        TypeTree tree;
        rozezaz_test::Tree(older, "Animation", tree);
        if (!c.storedCulling)
            tree.SetFieldName(static_cast<size_t>(rozezaz_test::FindNode(tree, "m_CullingType")), "m_Retired");
        const dynamic_array<uint8_t> bytes = rozezaz_test::Write(older, nullptr);
        Animation* read = CreateObjectFromCode<Animation>();
        EXPECT_TRUE(ReadObjectFromVectorByTypeTree(*read, bytes, tree));
        EXPECT_EQ(read->GetCullingType(), c.expected) << "version " << c.version << " flag " << c.flag << " culling " << c.culling;
        DestroyObject(read);
    }
}

TEST(LegacyCurveBinding, MaterialAttributesParseByTheBracketAndSuffixGrammar)
{
    struct Case
    {
        const char* text;
        bool binds;
        int32_t index, kind, component;
        const char* property;
    };
    const Case cases[] = {
        {"[1]._Color.a", true, 1, kLegacyMaterialVector, 3, "_Color"},
        {"_Color.r", true, 0, kLegacyMaterialVector, 0, "_Color"},
        {"_Color.red", false, 0, 0, 0, ""},
        {"_MainTex.offset.y", true, 0, kLegacyMaterialScaleOffset, 3, "_MainTex"},
        {"_MainTex.scale.x", true, 0, kLegacyMaterialScaleOffset, 0, "_MainTex"},
        {"_Glossiness", true, 0, kLegacyMaterialFloat, 0, "_Glossiness"},
        {"_Vec.w", true, 0, kLegacyMaterialVector, 3, "_Vec"},
        {"_Color.q", false, 0, 0, 0, ""},
        {"[1]", false, 0, 0, 0, ""},
        {"[]._Color.r", false, 0, 0, 0, ""},
        {"[2147483648]._Color.r", false, 0, 0, 0, ""},   // beyond int32: refused, never wrapped
        {"[99999999999999999999]._Color.r", false, 0, 0, 0, ""},
        {"[1x]._Color.r", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        MaterialAttribute m;
        EXPECT_EQ(ParseMaterialAttribute(c.text, m), c.binds) << c.text;
        if (!c.binds)
            continue;
        EXPECT_EQ(m.materialIndex, c.index) << c.text;
        EXPECT_EQ(m.kind, c.kind) << c.text;
        EXPECT_EQ(m.component, c.component) << c.text;
        EXPECT_EQ(m.property, c.property) << c.text;
    }
}

// A stand-in for renderers: the child's Transform plays a one-material renderer.
struct FakeRendererWorld
{
    Object* renderer = nullptr;
    bool visible = false;
    std::vector<std::string> writes;
};
FakeRendererWorld* s_FakeRenderers = nullptr;
const LegacyRendererAccess kFakeRendererAccess = {
    [](GameObject& go) -> Object* { return s_FakeRenderers->renderer && go.GetTransform() == s_FakeRenderers->renderer ? s_FakeRenderers->renderer : nullptr; },
    [](Object&) -> int32_t { return 1; },
    [](const char* name) -> int32_t { return name[1] == 'C' ? 7 : 8; },
    [](Object&, int32_t index, int32_t kind, int32_t id, int32_t component, float value) {
        s_FakeRenderers->writes.push_back(std::to_string(index) + " " + std::to_string(kind) + " " + std::to_string(id) + " " + std::to_string(component) +
                                          " " + std::to_string(value));
        return true;
    },
    [](Object&) { return s_FakeRenderers->visible; },
};

class LegacyAnimationRenderers : public LegacyAnimation
{
protected:
    void SetUp() override
    {
        LegacyAnimation::SetUp();
        m_World.renderer = m_Child->GetTransform();
        s_FakeRenderers = &m_World;
        SetLegacyRendererAccess(&kFakeRendererAccess);
    }
    void TearDown() override
    {
        LegacyAnimation::TearDown();
        SetLegacyRendererAccess(nullptr);
        s_FakeRenderers = nullptr;
    }
    FakeRendererWorld m_World;
};

TEST_F(LegacyAnimationRenderers, MaterialCurvesWriteTheirSlotAndRefuseOneOutOfRange)
{
    AnimationClip* clip = Add(MakeClip("Tint", 2));
    for (const char* attribute : {"_Color.r", "[1]._Color.a"})
    {
        FloatCurve f;
        f.path = "Child";
        f.classID = 21;
        f.attribute = attribute;
        f.curve.m_Curve.push_back(Keyframe(0, 0.25f));
        f.curve.m_Curve.push_back(Keyframe(1, 0.25f));
        clip->GetFloatCurves().push_back(f);
    }
    clip->ClipWasModified();
    m_Animation->Play("Tint", Animation::kPlayReplaceLayer);
    Update(0.5);
    ASSERT_EQ(m_Animation->GetBoundCurves().size(), 2u);
    // Both bind; only slot 0 exists, so slot 1 is never written.
    EXPECT_EQ(m_Animation->GetBoundCurves()[1].bindType, kLegacyMaterialVector);
    EXPECT_FALSE(SetLegacyBoundCurveValue(m_Animation->GetBoundCurves()[1], 1.0f));
    EXPECT_EQ(m_World.writes, (std::vector<std::string>{"0 11 7 0 0.250000"}));
}

TEST_F(LegacyAnimationRenderers, ACulledComponentWaitsForItsRendererToBeSeen)
{
    AnimationClip* clip = Add(MakeClip("Loop", 2));
    clip->GetPositionCurves().push_back(LinearPosition("Child", 0, Vector3f(0, 0, 0), 1, Vector3f(2, 0, 0)));
    clip->ClipWasModified();
    m_Animation->SetCullingType(Animation::kCullingByRendererVisibility);
    m_Animation->Play("Loop", Animation::kPlayReplaceLayer);
    EXPECT_EQ(GetLegacyAnimationCount(), 0u);
    Update(0.5);
    EXPECT_EQ(ChildX(), 0.0f);
    // Seen: it joins the manager and shows its pose at once.
    m_World.visible = true;
    m_World.renderer->InvokeObjectEvent(kObjectEventBecameVisible);
    EXPECT_EQ(GetLegacyAnimationCount(), 1u);
    m_World.visible = false;
    m_World.renderer->InvokeObjectEvent(kObjectEventBecameInvisible);
    EXPECT_EQ(GetLegacyAnimationCount(), 0u);
}

TEST(LegacyClipCurves, SetCurveMergesTransformComponentsAndReplacesFloatCurves)
{
    InitializeAnimationModuleClasses();
    std::unique_ptr<AnimationClip, void (*)(AnimationClip*)> clip(MakeClip("Edit"), [](AnimationClip* c) { DestroyObject(c); });
    AnimationCurve f;
    f.m_Curve.push_back(Keyframe(0, 1));
    f.m_Curve.push_back(Keyframe(2, 3));
    f.InvalidateCache();
    clip->SetCurve("A", 4, 0, "localPosition.x", &f);
    ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
    EXPECT_EQ(clip->GetPositionCurves()[0].curve.GetKey(1).value.y, 0.0f);
    clip->SetCurve("A", 4, 0, "localPosition.y", &f);
    clip->SetCurve("A", 4, 0, "localPosition.z", &f);
    ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
    const Vector3f end = clip->GetPositionCurves()[0].curve.GetKey(1).value;
    EXPECT_EQ(end.x, 3.0f);
    EXPECT_EQ(end.y, 3.0f);
    EXPECT_EQ(end.z, 3.0f);
    clip->SetCurve("B", 4, 0, "m_LocalScale.y", &f);
    EXPECT_EQ(clip->GetScaleCurves()[0].curve.GetKey(0).value.x, 1.0f);
    clip->SetCurve("C", 4, 0, "m_LocalRotation.w", &f);
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(0).value.x, 0.0f);
    // A rect transform's position is a float curve; its scale is a scale curve.
    clip->SetCurve("D", 224, 0, "m_LocalPosition.x", &f);
    clip->SetCurve("D", 224, 0, "m_LocalScale.x", &f);
    EXPECT_EQ(clip->GetFloatCurves().size(), 1u);
    EXPECT_EQ(clip->GetScaleCurves().size(), 2u);
    // The same float property again replaces; another script makes a second curve.
    clip->SetCurve("D", 224, 0, "m_LocalPosition.x", &f);
    clip->SetCurve("D", 224, 5, "m_LocalPosition.x", &f);
    EXPECT_EQ(clip->GetFloatCurves().size(), 2u);
    float first = 0, last = 0;
    clip->GetRange(first, last);
    EXPECT_EQ(last, 2.0f);

    LogCapture log;
    clip->SetCurve("C", 4, 0, "m_LocalRotation.x", nullptr);
    EXPECT_EQ(clip->GetRotationCurves().size(), 1u);
    clip->SetCurve("C", 4, 0, "localRotation", nullptr);
    EXPECT_EQ(clip->GetRotationCurves().size(), 0u);
    clip->SetCurve("E", 4, 0, "m_LocalRotation", &f);
    EXPECT_EQ(clip->GetRotationCurves().size(), 1u);
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKeyCount(), 0);
    clip->SetCurve("E", -1, 0, "x", &f);
    clip->SetLegacy(false);
    clip->SetCurve("E", 4, 0, "localPosition.x", &f);
    EXPECT_TRUE(log.ExpectMessages({"Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation curve with "
                                    "m_LocalRotation.",
                                    "Can't assign curve because m_LocalRotation is not a valid Transform property.",
                                    "Can't assign curve because the type does not inherit from Component.",
                                    "Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"}));
}
} // namespace legacytest
} // namespace

namespace
{
// Takes object-reference curves named "m_Face" on a transform; records the objects written.
class FaceBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve&) const override { return 0; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    void SetPPtrValue(const AnimationBoundCurve& curve, int32_t instanceID) const override
    {
        targets.push_back(curve.target);
        written.push_back(instanceID);
    }
    int32_t GetPPtrValue(const AnimationBoundCurve&) const override { return written.empty() ? 0 : written.back(); }
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override
    {
        out.hash = 3;
        out.isObjectReference = true;
        return isObjectReference && path == "m_Face";
    }
    int32_t GetValueType(const AnimationGenericBinding&, uint32_t& valueOut) const override
    {
        valueOut = 3;
        return ClassID(Sprite);
    }
    mutable std::vector<Object*> targets;
    mutable std::vector<int32_t> written;
};

class LegacyObjectCurves : public legacytest::LegacyAnimation
{
protected:
    void SetUp() override
    {
        legacytest::LegacyAnimation::SetUp();
        GetGenericAnimationBindingCache().RegisterCustomBinding(ClassID(Transform), 24, &m_Faces);
    }
    void TearDown() override
    {
        GetGenericAnimationBindingCache().UnregisterBinding(ClassID(Transform), 24);
        legacytest::LegacyAnimation::TearDown();
    }
    // Keys (time, instance ID) on the child's "m_Face".
    AnimationClip* FaceClip(const char* name, int32_t wrap, std::initializer_list<std::pair<float, InstanceID>> keys)
    {
        AnimationClip* clip = legacytest::MakeClip(name, wrap);
        PPtrCurve c;
        c.path = "Child";
        c.classID = ClassID(Transform);
        c.attribute = "m_Face";
        for (const auto& [t, id] : keys)
            c.curve.push_back(PPtrKeyframe{t, PPtr<Object>::FromInstanceID(id)});
        clip->GetPPtrCurves().push_back(c);
        clip->ClipWasModified();
        return Add(clip);
    }
    int32_t Face() const { return m_Faces.written.empty() ? -1 : m_Faces.written.back(); }
    FaceBinding m_Faces;
};

// The key at or before the state's time sets the object: forward and backward, across loop ends
// and ping-pong turns. A clip runs from its first key to a frame (1/60 s) past its last, so a
// cycle here is 1 + 1/60 s long.
TEST_F(LegacyObjectCurves, TheKeyAtOrBeforeTheTimeSetsTheObjectBothWaysAndAcrossLoops)
{
    FaceClip("Swap", 2, {{0, 11}, {0.5f, 12}, {1, 13}});
    ASSERT_TRUE(m_Animation->Play("Swap", Animation::kPlayReplaceAll));
    // 1.25 is 0.233 into the second cycle, 1.75 is 0.733 into it.
    const std::pair<double, int32_t> forward[] = {{0.125, 11}, {0.5, 12}, {1.0, 13}, {1.25, 11}, {1.75, 12}};
    for (const auto& [t, id] : forward)
    {
        Update(t);
        EXPECT_EQ(Face(), id) << "forward at " << t;
    }
    EXPECT_EQ(m_Animation->GetBoundObjectCurveCount(), 1u);
    EXPECT_EQ(m_Faces.targets.back(), m_Child->GetTransform());
    // Backward from state time 1.75: 1.5 (0.483 into its cycle), 0.75, 0.125, then -0.01, which is
    // 1.0067 into the cycle before: the last key's object.
    m_Animation->GetState("Swap")->SetSpeed(-1);
    const std::pair<double, int32_t> backward[] = {{2.0, 11}, {2.75, 12}, {3.375, 11}, {3.51, 13}};
    for (const auto& [t, id] : backward)
    {
        Update(t);
        EXPECT_EQ(Face(), id) << "backward at " << t;
    }
}

TEST_F(LegacyObjectCurves, APingPongClipTurnsBackThroughItsKeys)
{
    FaceClip("Bounce", 4, {{0, 21}, {0.4f, 22}, {0.5f, 22}});
    ASSERT_TRUE(m_Animation->Play("Bounce", Animation::kPlayReplaceAll));
    // Length L = 0.5 + 1/60: 0.7 plays at 2L - 0.7 = 0.333 on the way back, 1.2 at 0.167 forward
    // again, 1.5 at 0.467, 1.75 at 0.317 back.
    const std::pair<double, int32_t> cases[] = {{0.3, 21}, {0.45, 22}, {0.7, 21}, {1.2, 21}, {1.5, 22}, {1.75, 21}};
    for (const auto& [t, id] : cases)
    {
        Update(t);
        EXPECT_EQ(Face(), id) << t;
    }
}

// Objects are not blended: the heavier state sets them, and a destroyed target is dropped.
TEST_F(LegacyObjectCurves, TheHeavierStateSetsTheObjectAndADestroyedTargetIsNotWritten)
{
    FaceClip("Light", 2, {{0, 31}, {1, 31}});
    FaceClip("Heavy", 2, {{0, 41}, {1, 41}});
    m_Animation->GetState("Light")->SetEnabled(true);
    m_Animation->GetState("Light")->SetWeight(0.25f);
    m_Animation->GetState("Heavy")->SetEnabled(true);
    m_Animation->GetState("Heavy")->SetWeight(0.75f);
    Update(0.2);
    EXPECT_EQ(Face(), 41);
    m_Animation->GetState("Heavy")->SetWeight(0.1f);
    Update(0.3);
    EXPECT_EQ(Face(), 31);
    const size_t writes = m_Faces.written.size();
    DestroyGameObjectHierarchy(*m_Child);
    m_Child = nullptr;
    Update(0.4);
    EXPECT_EQ(m_Faces.written.size(), writes);
}
} // namespace
