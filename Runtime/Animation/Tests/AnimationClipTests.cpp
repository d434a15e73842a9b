#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct ClipDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};

AnimationClip* NewClip(const char* name)
{
    AnimationClip* c = CreateObjectFromCode<AnimationClip>();
    c->SetName(name);
    return c;
}

Vector3Curve Linear3(const char* path, float t0, Vector3f v0, float t1, Vector3f v1)
{
    Vector3Curve c;
    c.path = path;
    const Vector3f slope = (v1 - v0) / (t1 - t0);
    c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(t0, v0, slope, slope));
    c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(t1, v1, slope, slope));
    c.curve.InvalidateCache();
    return c;
}

AnimationEvent Event(float time, const char* function)
{
    AnimationEvent e;
    e.time = time;
    e.functionName = function;
    return e;
}

TEST(AnimationClipAsset, RoundTripsCurvesEventsAndSettings)
{
    InitializeAnimationModuleClasses();
    std::unique_ptr<AnimationClip, ClipDeleter> a(NewClip("Bob"));
    a->SetLegacy(true);
    a->SetSampleRate(30);
    a->SetWrapMode(2);
    a->GetPositionCurves().push_back(Linear3("Child", 0, Vector3f(0, 0, 0), 2, Vector3f(4, 2, 0)));
    FloatCurve f;
    f.path = "";
    f.attribute = "material._Color.r";
    f.classID = 23;
    f.curve.m_Curve.push_back(KeyframeTpl<float>(0, 1));
    f.curve.m_Curve.push_back(KeyframeTpl<float>(1, 0));
    a->GetFloatCurves().push_back(f);
    a->GetEvents().push_back(Event(0.5f, "OnBeat"));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);

    std::unique_ptr<AnimationClip, ClipDeleter> b(NewClip(""));
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    EXPECT_STREQ(b->GetName(), "Bob");
    EXPECT_TRUE(b->IsLegacy());
    EXPECT_EQ(b->GetSampleRate(), 30.0f);
    EXPECT_EQ(b->GetWrapMode(), 2);
    ASSERT_EQ(b->GetPositionCurves().size(), 1u);
    EXPECT_EQ(b->GetPositionCurves()[0].path, "Child");
    const Vector3f mid = b->GetPositionCurves()[0].curve.EvaluateClamp(0.5f);
    EXPECT_NEAR(mid.x, 1.0f, 1e-6f);
    EXPECT_NEAR(mid.y, 0.5f, 1e-6f);
    ASSERT_EQ(b->GetFloatCurves().size(), 1u);
    EXPECT_EQ(b->GetFloatCurves()[0].attribute, "material._Color.r");
    EXPECT_EQ(b->GetFloatCurves()[0].classID, 23);
    ASSERT_EQ(b->GetEvents().size(), 1u);
    EXPECT_EQ(b->GetEvents()[0].functionName, "OnBeat");
    EXPECT_EQ(b->GetLength(), 2.0f);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(*b, again);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
}

// Keys arrive from a stored file: unsorted or non-finite ones would be searched and
// evaluated wrongly, so a loaded clip drops that curve and says which.
TEST(AnimationClipAsset, ALoadedCurveWithUnsortedOrNonFiniteKeysIsDropped)
{
    InitializeAnimationModuleClasses();
    std::unique_ptr<AnimationClip, ClipDeleter> a(NewClip("Broken"));
    Vector3Curve back = Linear3("Back", 1, Vector3f(0, 0, 0), 2, Vector3f(1, 0, 0));
    back.curve.m_Curve[1].time = 0.5f;
    Vector3Curve nan = Linear3("Nan", 0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0));
    nan.curve.m_Curve[0].value.y = std::nanf("");
    a->GetPositionCurves().push_back(back);
    a->GetPositionCurves().push_back(Linear3("Good", 0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)));
    a->GetPositionCurves().push_back(nan);
    a->GetEvents().push_back(Event(1.5f, "Late"));
    a->GetEvents().push_back(Event(0.5f, "Early"));
    a->GetEvents().push_back(Event(0.7f, ""));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);

    LogCapture log;
    std::unique_ptr<AnimationClip, ClipDeleter> b(NewClip(""));
    ReadObjectFromVector(*b, bytes);
    ASSERT_EQ(b->GetPositionCurves().size(), 1u);
    EXPECT_EQ(b->GetPositionCurves()[0].path, "Good");
    EXPECT_TRUE(log.ExpectMessages({"Animation clip 'Broken': the curve on 'Back' is not used: key times are not increasing.",
                                    "Animation clip 'Broken': the curve on 'Nan' is not used: a key time or value is not a finite number."}));
    // Events in time order; one without a function is never sent.
    ASSERT_EQ(b->GetEvents().size(), 2u);
    EXPECT_EQ(b->GetEvents()[0].functionName, "Early");
    EXPECT_EQ(b->GetEvents()[1].functionName, "Late");
}

TEST(LegacyAnimation, WrapModesMapPlayTimeToClipTime)
{
    struct Case
    {
        double time;
        float length;
        int32_t mode;
        float expected;
    };
    const Case cases[] = {
        {0.5, 2, 1, 0.5f},   {2.5, 2, 1, 2.0f},  {-1, 2, 0, 0.0f},   // once and default clamp
        {2.5, 2, 2, 0.5f},   {4.0, 2, 2, 0.0f},                      // loop: the end is the next start
        {2.5, 2, 4, 1.5f},   {4.5, 2, 4, 0.5f},                      // ping-pong comes back
        {9.0, 2, 8, 2.0f},                                           // clamp forever holds the end
        {3.0, 0, 2, 0.0f},   {3.0, 0, 4, 0.0f},                      // zero length: the start, never NaN
        {std::nan(""), 2, 2, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapAnimationTime(c.time, c.length, c.mode), c.expected) << c.time << " over " << c.length << " mode " << c.mode;
}

struct Fired
{
    std::vector<std::string> names;
    std::vector<float> times;
    std::function<void()> onEvent;
};
Fired* s_Fired = nullptr;
void RecordEvent(GameObject&, const AnimationEvent& e)
{
    s_Fired->names.push_back(e.functionName.c_str());
    s_Fired->times.push_back(e.time);
    if (s_Fired->onEvent)
        s_Fired->onEvent();
}

class LegacyAnimationPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeAnimationModuleClasses();
        const char* const components[] = {"Transform", nullptr};
        m_Root = CreateGameObjectWithComponents("Bob", components);
        m_Child = CreateGameObjectWithComponents("Child", components);
        m_Child->QueryComponent<Transform>()->SetParent(m_Root->QueryComponent<Transform>(), false);
        m_Clip = NewClip("Loop");
        m_Clip->SetWrapMode(2);
        m_Clip->GetPositionCurves().push_back(Linear3("Child", 0, Vector3f(0, 0, 0), 1, Vector3f(2, 0, 0)));
        m_Clip->GetEvents().push_back(Event(0.25f, "A"));
        m_Clip->GetEvents().push_back(Event(0.75f, "B"));
        m_Animation = static_cast<Animation*>(AddComponent(*m_Root, ClassID(Animation)));
        ASSERT_NE(m_Animation, nullptr);
        m_Animation->SetClip(m_Clip);
        // Enabled again with its clip, as a loaded component joins the manager.
        m_Animation->SetEnabled(false);
        m_Animation->SetEnabled(true);
        s_Fired = &m_Fired;
        SetAnimationEventSender(&RecordEvent);
    }
    void TearDown() override
    {
        SetAnimationEventSender(nullptr);
        s_Fired = nullptr;
        if (m_Root)
            DestroyGameObjectHierarchy(*m_Root);
        DestroyObject(m_Clip);
    }
    float ChildX() const { return m_Child->QueryComponent<Transform>()->GetLocalPosition().x; }

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    AnimationClip* m_Clip = nullptr;
    Animation* m_Animation = nullptr;
    Fired m_Fired;
};

TEST_F(LegacyAnimationPlay, PlaysAutomaticallySamplesThePathAndFiresEventsAcrossLoops)
{
    // Joining the manager with play-automatically starts the clip at time 0.
    EXPECT_TRUE(m_Animation->IsPlaying());
    EXPECT_EQ(GetLegacyAnimationCount(), 1u);
    // No time manager here: play started at time 0.
    UpdateLegacyAnimations(false, 0.25);
    EXPECT_NEAR(ChildX(), 0.5f, 1e-6f);
    // The from-time is excluded: A at 0.25 fired in the step that reached it, not again.
    EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"A"}));
    m_Fired.names.clear();
    UpdateLegacyAnimations(false, 0.5);
    EXPECT_TRUE(m_Fired.names.empty());
    // 0.5 to 2.3 over a 1 s loop: B, A, B, A in the order they are passed.
    UpdateLegacyAnimations(false, 2.3);
    EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"B", "A", "B", "A"}));
    EXPECT_NEAR(ChildX(), 0.6f, 1e-5f);
    // The fixed-step hook does not move a per-frame component.
    UpdateLegacyAnimations(true, 3.0);
    EXPECT_NEAR(ChildX(), 0.6f, 1e-5f);
}

// A handler that destroys the game object ends the update of that component
// without touching it again (AddressSanitizer watches the freed component).
TEST_F(LegacyAnimationPlay, AHandlerThatDestroysItsObjectEndsTheUpdate)
{
    m_Fired.onEvent = [this] {
        DestroyGameObjectHierarchy(*m_Root);
        m_Root = nullptr;
    };
    UpdateLegacyAnimations(false, 1.0);
    EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"A"}));
    EXPECT_EQ(GetLegacyAnimationCount(), 0u);
    UpdateLegacyAnimations(false, 2.0);
    EXPECT_EQ(m_Fired.names.size(), 1u);
}

TEST_F(LegacyAnimationPlay, AHandlerThatStopsTheStateFiresNoMore)
{
    m_Fired.onEvent = [this] { m_Animation->Stop(); };
    UpdateLegacyAnimations(false, 1.0);
    EXPECT_EQ(m_Fired.names, (std::vector<std::string>{"A"}));
    EXPECT_FALSE(m_Animation->IsPlaying());
}
} // namespace

namespace
{
// The transforms are found when play starts; one destroyed since is skipped, not written
// through a stale pointer (AddressSanitizer watches).
TEST_F(LegacyAnimationPlay, ATransformDestroyedWhilePlayingIsSkipped)
{
    UpdateLegacyAnimations(false, 0.1);
    EXPECT_NEAR(ChildX(), 0.2f, 1e-6f);
    DestroyGameObjectHierarchy(*m_Child);
    m_Child = nullptr;
    UpdateLegacyAnimations(false, 0.2);
    EXPECT_TRUE(m_Animation->IsPlaying());
    EXPECT_NEAR(m_Animation->GetTime(), 0.2, 1e-9);
}
} // namespace
