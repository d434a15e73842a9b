// The time helpers, the transform helpers and the tweens with their sequencer,
// driven by hand in the headless world (unscaled frame time set per case).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Presentation/Tweens/TimeUtils.h"
#include "Game/Presentation/Tweens/TransformExtensions.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Keyframe.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Quaternion;
using OrvanEngine::Ref;
using OrvanEngine::Transform;
using OrvanEngine::Vector3;

// Time is set by hand here, so each expected position or count can be worked out on paper. Tweens
// are first advanced directly, to check timing, axes, rotations and curves. They are then queued
// in a sequencer, which plays one after another and reports start, completion and stop through
// callbacks. The tweens take the constant below as their time source, which makes them read the
// unscaled frame time that the fixture writes. That frame time is static, so a case sets it before
// the steps that depend on it.
constexpr int32_t kTweenUnscaled = static_cast<int32_t>(DeltaTimeKind::Unscaled);

// A second is 10,000,000 ticks, so 2.5 gives 25,000,000 ticks after 1970. The fraction of a second
// survives, which the rounding checks need.
OrvanEngine::DateTime TimeTestAt1970(double seconds) { return OrvanEngine::DateTime{TimeUtils::kTicksAt1970 + static_cast<int64_t>(seconds * 1e7), OrvanEngine::DateTimeKind::Utc}; }

TEST(TimeUtils, ConvertsTicksAndUnixTimes)
{
    // This conversion drops the fraction, where the rounded one below would give 2.
    EXPECT_EQ(TimeUtils::ToUnixTime(TimeTestAt1970(1.9)), 1);
    // Halves to even.
    EXPECT_EQ(TimeUtils::ToUnixSecondsRounded(TimeTestAt1970(2.5)), 2);
    EXPECT_EQ(TimeUtils::ToUnixSecondsRounded(TimeTestAt1970(3.5)), 4);
    EXPECT_EQ(TimeUtils::FromUnixTime(0).ticks, TimeUtils::kTicksAt1970);
    // The two conversions mark their dates differently: from seconds without a zone, from
    // milliseconds as UTC.
    EXPECT_EQ(TimeUtils::FromUnixTime(0).kind, OrvanEngine::DateTimeKind::NoZone);
    EXPECT_EQ(TimeUtils::FromUnixMilliseconds(1500).ticks, TimeUtils::kTicksAt1970 + 15000000);
    EXPECT_EQ(TimeUtils::FromUnixMilliseconds(1500).kind, OrvanEngine::DateTimeKind::Utc);
    // Far outside what a date holds: the last date, not an overflowed one.
    EXPECT_EQ(TimeUtils::FromUnixTime(INT64_MAX / 2).ticks, OrvanEngine::DateTime::kMaxTicks);
    // The arguments are start and end. An end before the start, or a NaN, counts as no time
    // elapsed rather than a negative or NaN span.
    EXPECT_EQ(TimeUtils::ElapsedBetween(5, 3), 0.0f);
    EXPECT_EQ(TimeUtils::ElapsedBetween(3, 5), 2.0f);
    EXPECT_EQ(TimeUtils::ElapsedBetween(NAN, 5), 0.0f);
    // -1.5 s is cut towards zero; rounding down would give -2.
    EXPECT_EQ(TimeUtils::TicksToSeconds(-15000000), -1);
    EXPECT_EQ(TimeUtils::DaysToTicks(2), 1728000000000);
    // The product does not fit in 32 bits, so the expected value is widened before it is
    // multiplied.
    EXPECT_EQ(TimeUtils::SecondsToTicks(INT32_MAX), int64_t{INT32_MAX} * 10000000);
}

struct PresentationWorld : GameWorld
{
    Ref<GameObject> Make(const char* name, const Ref<Transform>& parent = nullptr)
    {
        Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        if (parent)
            go->get_transform()->SetParent(parent, false);
        return go;
    }
    // Writes the static frame time, which stays in force for later steps until it is set again.
    static void FrameTime(float seconds) { TestDevice::UnscaledDeltaTime() = seconds; }
};

TEST_F(PresentationWorld, FixedWaitsCountFixedStepsTimesTheScale)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    // 0.125 and its half are exact in binary, so the steps add up without rounding error and the
    // yield counts are exact.
    OrvanEngine::Time::set_fixedDeltaTime(0.125f);
    // Counts how often the wait yields before it ends. The limit of 1000 is needed for a time
    // scale of 0, where the wait makes no progress.
    auto yields = [](float seconds) {
        OrvanEngine::Enumerator e = TimeUtils::WaitForFixedSeconds(seconds);
        int n = 0;
        while (e->MoveNext() && n < 1000)
            ++n;
        return n;
    };
    struct Case
    {
        float scale, seconds;
        int yields;
    };
    // A step counts as 0.125 s times the scale: 0.5 / 0.125 = 4 yields, and at half scale 0.5 /
    // 0.0625 = 8. Zero or negative seconds do not yield at all, and the last row runs into the
    // limit.
    const Case cases[] = {{1.0f, 0.5f, 4}, {0.5f, 0.5f, 8}, {1.0f, 0.0f, 0}, {1.0f, -1.0f, 0}, {0.0f, 0.5f, 1000}};
    for (const Case& c : cases)
    {
        OrvanEngine::Time::set_timeScale(c.scale);
        EXPECT_EQ(yields(c.seconds), c.yields) << c.scale << " " << c.seconds;
    }
    // The last row left the scale at 0.
    OrvanEngine::Time::set_timeScale(1.0f);
    // Kinds outside the known range, above or below, fall back to the maximum delta time; kind 1
    // is the fixed step set above.
    EXPECT_EQ(TimeUtils::GetDeltaTime(3), OrvanEngine::Time::get_maximumDeltaTime());
    EXPECT_EQ(TimeUtils::GetDeltaTime(-1), OrvanEngine::Time::get_maximumDeltaTime());
    EXPECT_EQ(TimeUtils::GetDeltaTime(1), 0.125f);
}

TEST_F(PresentationWorld, TransformHelpersWalkSortAndScale)
{
    // The tree is A with children b and a, in that order, and C under b. The mixed order and case
    // of the names let the checks tell walking order from sorted order.
    Ref<GameObject> a = Make("A");
    Ref<GameObject> b = Make("b", a->get_transform());
    Make("C", b->get_transform());
    Ref<GameObject> d = Make("a", a->get_transform());
    std::vector<std::string> names;
    for (const auto& t : TransformExtensions::GetChildren(a->get_transform(), true))
        names.push_back(t->get_name()->ToUTF8());
    // Depth first in the order of creation: C comes right after its parent b and before b's
    // sibling a.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "C", "a"}));
    // The index counts direct children sorted by name, so 0 is "a" although "b" was added first.
    // There are two of them, so index 2 gives null.
    EXPECT_EQ(TransformExtensions::GetChildByIndex(a->get_transform(), 0), d->get_transform());
    EXPECT_EQ(TransformExtensions::GetChildByIndex(a->get_transform(), 2), nullptr);
    EXPECT_TRUE(TransformExtensions::GetSiblings(a->get_transform()).empty());
    // Two roots count as siblings because both lack a parent, yet the sibling list of a root is
    // empty.
    EXPECT_TRUE(TransformExtensions::IsSiblingOf(a->get_transform(), Make("Other")->get_transform()));
    EXPECT_EQ(TransformExtensions::FindByName(a->get_transform(), "A"), a->get_transform());
    // C itself stays active; it is the inactive parent that hides it from FindByName. The pattern
    // search with true still reaches it.
    b->SetActive(false);
    EXPECT_EQ(TransformExtensions::FindByName(a->get_transform(), "C"), nullptr) << "inactive descendants are not found";
    EXPECT_EQ(TransformExtensions::FindChildMatching(a->get_transform(), "^C$", true)->get_name()->ToUTF8(), "C");
    // The unclosed group is no valid pattern, and the error reaches the caller instead of reading
    // as "not found".
    EXPECT_ANY_THROW(TransformExtensions::FindChildMatching(a->get_transform(), "(", false));

    // World scale under a parent of (4, 0, 1): the 0 axis stays undivided.
    Ref<GameObject> parent = Make("Parent");
    parent->get_transform()->set_localScale(Vector3(4, 0, 1));
    Ref<GameObject> child = Make("Child", parent->get_transform());
    TransformExtensions::SetLossyScale(child->get_transform(), 2, 2, 2);
    const Vector3 s = child->get_transform()->get_localScale();
    // Local scale is the wanted world scale divided by the parent's: 2 / 4 = 0.5 on x and 2 / 1 =
    // 2 on z. On y the division by 0 is left out and 2 is written as it is.
    EXPECT_FLOAT_EQ(s.x, 0.5f);
    EXPECT_FLOAT_EQ(s.y, 2.0f);
    EXPECT_FLOAT_EQ(s.z, 2.0f);

    // The deferred destroy reaches inactive descendants too.
    TransformExtensions::DestroyChildrenImmediate(a->get_transform());
    EXPECT_EQ(a->get_transform()->get_childCount(), 0);
}

TEST_F(PresentationWorld, TweensHonourDurationDelayAxesAndRotationKinds)
{
    Ref<GameObject> go = Make("Moved");
    Ref<Transform> t = go->get_transform();

    // Duration 0: the end values at the first step, complete.
    auto zero = std::make_shared<Tween>(t, kTweenUnscaled, 0.0f, 0.0f);
    // The second argument is the ease; 0 moves evenly, which is why the positions below are plain
    // fractions of the way.
    zero->MoveTo(true, 0, 3, 0, 0);
    FrameTime(0.02f);
    zero->Advance();
    EXPECT_TRUE(zero->get_IsComplete());
    EXPECT_FLOAT_EQ(t->get_localPosition().x, 3.0f);

    // A 0.5 s delay at 0.2 s frames: two frames change nothing, the third moves 0.1 s in.
    t->set_localPosition(Vector3());
    auto delayed = std::make_shared<Tween>(t, kTweenUnscaled, 1.0f, 0.5f);
    delayed->MoveTo(true, 0, 10, 0, 0);
    FrameTime(0.2f);
    delayed->Advance();
    delayed->Advance();
    EXPECT_EQ(delayed->get_Elapsed(), 0.0f);
    EXPECT_FLOAT_EQ(t->get_localPosition().x, 0.0f);
    delayed->Advance();
    // The third frame brings the time to 0.6 s, and the 0.1 s beyond the delay counts as movement:
    // 10 * 0.1 / 1 = 1.
    EXPECT_NEAR(delayed->get_Elapsed(), 0.1f, 1e-5f);
    EXPECT_NEAR(t->get_localPosition().x, 1.0f, 1e-4f);
    // Configured after it moved: refused with an error.
    ScriptLogCapture log;
    delayed->ScaleTo(true, 0, 2, 2, 2);
    EXPECT_EQ(MessagesWith(log, Tween::kConfiguredAfterStart).size(), 1u);

    // y axis off: a y set meanwhile stays.
    t->set_localPosition(Vector3());
    auto axes = std::make_shared<Tween>(t, kTweenUnscaled, 1.0f, 0.0f);
    axes->MoveTo(true, 0, 4, 4, 4);
    axes->SetPositionAxes(true, false, true);
    FrameTime(0.5f);
    // Set after MoveTo was configured, so only the switched-off axis can keep 7 from being driven
    // towards 4.
    t->set_localPosition(Vector3(0, 7, 0));
    axes->Advance();
    EXPECT_FLOAT_EQ(t->get_localPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(t->get_localPosition().y, 7.0f);

    // RotateBy (0, 360, 0) turns once; RotateTo the same end does not turn.
    t->set_localRotation(Quaternion::get_identity());
    auto by = std::make_shared<Tween>(t, kTweenUnscaled, 1.0f, 0.0f);
    by->RotateBy(true, 0, Vector3(0, 360, 0));
    FrameTime(0.5f);
    by->Advance();
    // By turns through angles, so half the time gives 180 degrees.
    EXPECT_NEAR(t->get_localEulerAngles().y, 180.0f, 0.01f);
    auto to = std::make_shared<Tween>(t, kTweenUnscaled, 1.0f, 0.0f);
    t->set_localRotation(Quaternion::get_identity());
    // A quaternion holds an orientation, not a number of turns: 360 degrees is the same
    // orientation as the start, so nothing is left to turn.
    to->RotateTo(true, 0, Quaternion::Euler(0, 360, 0));
    to->Advance();
    EXPECT_NEAR(Quaternion::Angle(t->get_localRotation(), Quaternion::get_identity()), 0.0f, 0.01f);

    // An overshooting ease passes the end and the last frame writes t = 1.
    t->set_localPosition(Vector3());
    auto back = std::make_shared<Tween>(t, kTweenUnscaled, 1.0f, 0.0f);
    back->MoveTo(true, static_cast<int32_t>(EaseType::BackOut), 1, 0, 0);
    // The overshoot happens on the way and is gone at the end, so the highest x is kept while the
    // ten 0.1 s frames fill the 1 s duration.
    float peak = 0.0f;
    FrameTime(0.1f);
    for (int i = 0; i < 10; ++i)
    {
        back->Advance();
        peak = std::max(peak, t->get_localPosition().x);
    }
    EXPECT_GT(peak, 1.0f);
    EXPECT_FLOAT_EQ(t->get_localPosition().x, 1.0f);
    // Non-finite timings count as 0.
    auto broken = std::make_shared<Tween>(t, kTweenUnscaled, NAN, INFINITY);
    broken->Advance();
    EXPECT_TRUE(broken->get_IsComplete());
}

TEST_F(PresentationWorld, CurveTweensSampleTheCurveAndRefuseOneWithoutKeys)
{
    Ref<Transform> t = Make("Curved")->get_transform();
    using OrvanEngine::Keyframe;
    auto curve = OrvanEngine::New<OrvanEngine::AnimationCurve>(OrvanEngine::Array<Keyframe>::From({Keyframe(2, 5), Keyframe(4, 9)}));
    // The constructor rescales the values of the curve it is given to 0..1 and leaves the times
    // alone: 5 becomes 0 and 9 becomes 1. The caller's own curve object is changed, as the next
    // two checks read.
    auto tween = std::make_shared<Tween>(t, curve, kTweenUnscaled, 1.0f, 0.0f);
    EXPECT_EQ(curve->get_keys()->operator[](0).m_Value, 0.0f);
    EXPECT_EQ(curve->get_keys()->operator[](1).m_Value, 1.0f);
    // QuadIn would give 8 * 0.25 = 2 at half time; it is set here to show that the curve takes
    // precedence.
    tween->MoveTo(true, static_cast<int32_t>(EaseType::QuadIn), 8, 0, 0);
    FrameTime(0.5f);
    tween->Advance();
    // The curve (times 2..4) at its middle, not the channel's ease.
    EXPECT_NEAR(t->get_localPosition().x, 8.0f * curve->Evaluate(3.0f), 1e-4f);

    ScriptLogCapture log;
    auto empty = OrvanEngine::New<OrvanEngine::AnimationCurve>();
    t->set_localPosition(Vector3());
    // The refusal is logged by the constructor, so the capture has to exist before it. Without a
    // curve the channel's own ease applies, and half of 8 is 4.
    auto uneased = std::make_shared<Tween>(t, empty, kTweenUnscaled, 1.0f, 0.0f);
    EXPECT_EQ(MessagesWith(log, Tween::kEmptyCurve).size(), 1u);
    EXPECT_EQ(uneased->get_Duration(), 1.0f) << "the timing is set although the curve was refused";
    uneased->MoveTo(true, 0, 8, 0, 0);
    uneased->Advance();
    EXPECT_NEAR(t->get_localPosition().x, 4.0f, 1e-4f);
}

TEST_F(PresentationWorld, SequencerPlaysInTurnsAndReportsStartCompleteAndStop)
{
    Ref<GameObject> go = Make("Panel");
    Ref<TweenSequencer> seq = go->AddComponent<TweenSequencer>();
    Ref<Transform> t = go->get_transform();
    std::vector<std::string> trace;
    FrameTime(0.5f);
    auto a = std::make_shared<Tween>(t, kTweenUnscaled, 1.0f, 0.0f);
    a->MoveTo(true, 0, 2, 0, 0);
    a->set_OnStart([&](const Ref<TweenSequencer>&) { trace.push_back("start A"); });
    a->set_OnComplete([&](const Ref<TweenSequencer>&) { trace.push_back("complete A"); });
    auto b = std::make_shared<Tween>(t, kTweenUnscaled, 1.0f, 0.0f);
    b->MoveTo(true, 0, 5, 0, 0);
    b->set_OnStart([&](const Ref<TweenSequencer>&) { trace.push_back("start B"); });
    b->set_OnComplete([&](const Ref<TweenSequencer>&) { trace.push_back("complete B"); });
    const int32_t idA = seq->Enqueue(a);
    const int32_t idB = seq->Enqueue(b);
    EXPECT_EQ(idA, 1);
    EXPECT_EQ(idB, 2);
    seq->Step();
    seq->Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"start A", "complete A"}));
    EXPECT_FLOAT_EQ(t->get_localPosition().x, 2.0f);
    // B is already current once A completes, though its onStart has not run yet.
    EXPECT_EQ(seq->GetCurrentId(), idB);
    // B starts the frame after A completed, from where A left the transform.
    seq->Step();
    EXPECT_EQ(trace.back(), "start B");
    // Halfway from 2 to 5 is 3.5. Had the start been taken when B was configured, at x = 0, this
    // would be 2.5.
    EXPECT_FLOAT_EQ(t->get_localPosition().x, 3.5f);
    seq->Step();
    EXPECT_EQ(trace.back(), "complete B");
    EXPECT_FALSE(seq->get_IsPlaying());

    // Stop on the playing tween: its onStop, the transform stays, the next plays next.
    std::vector<int32_t> stopped;
    // A completed tween has to be rewound before it can play again; the same object is then queued
    // under the id that Enqueue returns.
    a->Rewind();
    a->set_OnStop([&](int32_t id) { stopped.push_back(id); });
    const int32_t idA2 = seq->Enqueue(a);
    seq->Enqueue(b);
    b->Rewind();
    seq->Step();
    const float where = t->get_localPosition().x;
    EXPECT_TRUE(seq->Stop(idA2));
    // The id has left the queue, so a second Stop finds nothing and must not call onStop again.
    EXPECT_FALSE(seq->Stop(idA2));
    EXPECT_EQ(stopped, std::vector<int32_t>{idA2});
    EXPECT_EQ(t->get_localPosition().x, where);
    // Stopping one tween leaves the queue going: b is still waiting.
    EXPECT_TRUE(seq->get_IsPlaying());
    seq->StopAll();
    EXPECT_FALSE(seq->get_IsPlaying());

    // Paused: nothing advances.
    b->Rewind();
    seq->Enqueue(b);
    seq->Pause();
    seq->Step();
    EXPECT_EQ(b->get_Elapsed(), 0.0f);
    seq->Resume();
    // A target destroyed under a queued tween: it completes without writing.
    auto orphan = std::make_shared<Tween>(Make("Gone")->get_transform(), kTweenUnscaled, 1.0f, 0.0f);
    orphan->MoveTo(true, 0, 1, 1, 1);
    OrvanEngine::Object::DestroyImmediate(orphan->get_Target()->get_gameObject());
    // b is still queued from the pause check and would otherwise take the next step in place of
    // the orphan.
    seq->Clear();
    seq->Enqueue(orphan);
    EXPECT_NO_THROW(seq->Step());
    // One 0.5 s step ends a tween of 1 s, because a missing target completes it at once instead of
    // letting its time run out.
    EXPECT_FALSE(seq->get_IsPlaying());

    // A panel that goes inactive drops what it was playing.
    b->Rewind();
    seq->Enqueue(b);
    go->SetActive(false);
    // No step is run in between: deactivation itself empties the sequencer.
    EXPECT_FALSE(seq->get_IsPlaying());
}
} // namespace
} // namespace Game::test
