// The countdown, the easing curves, path curves, keyframe-curve helpers and
// hash-based values, on the cases their rules give.
#include <gtest/gtest.h>

#include "ScriptApi/XxHash32.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Time.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/CurveUtil.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/PathMath.h"
#include "Game/Utilities/RandomHash.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Keyframe;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// ---- CountdownTimer ----------------------------------------------------------
TEST(CountdownTimer, RunsOutExactlyOnceOverTicks)
{
    // Remaining goes 0.6, 0.2, then below zero, where it is held at 0. Tick answers true only on
    // the call that crosses the end, so a caller can act on it once.
    CountdownTimer t(1.0f);
    EXPECT_FALSE(t.Tick(0.4f));
    EXPECT_FALSE(t.Tick(0.4f));
    EXPECT_TRUE(t.Tick(0.4f));
    EXPECT_EQ(t.get_Remaining(), 0.0f);
    EXPECT_TRUE(t.get_IsFinished());
    EXPECT_FALSE(t.Tick(0.4f)) << "a finished timer reports nothing more";
    EXPECT_EQ(t.get_Remaining(), 0.0f);

    CountdownTimer exact(0.5f);
    EXPECT_TRUE(exact.Tick(0.5f)) << "0 left counts as run out";
}

TEST(CountdownTimer, StartsFinishedWithoutADurationAndNotWithZero)
{
    // Without a duration, progress is a plain 1 and not the NaN that 0/0 would give.
    CountdownTimer none;
    EXPECT_TRUE(none.get_IsFinished());
    EXPECT_EQ(none.get_Progress(), 1.0f);
    EXPECT_EQ(none.get_Elapsed(), 0.0f);
    EXPECT_FALSE(none.Tick(0.1f));

    // A duration of zero still needs one tick to finish, and a tick of length zero is enough, so
    // the caller gets its single true.
    CountdownTimer zero(0.0f);
    EXPECT_FALSE(zero.get_IsFinished());
    EXPECT_TRUE(zero.Tick(0.0f));
}

TEST(CountdownTimer, AddedTimeIsCappedAndTakingItAllWaitsForTheNextTick)
{
    CountdownTimer t(2.0f);
    t.Tick(1.0f);
    // 1 second is left, and adding 5 would make 6; the sum is cut to the duration of 2.
    t.AddTime(5.0f);
    EXPECT_EQ(t.get_Remaining(), 2.0f) << "never beyond the duration";

    // 2 − 10 is held at 0. The finished state is separate from the remaining time, so the next
    // Tick can still report the end.
    t.AddTime(-10.0f);
    EXPECT_EQ(t.get_Remaining(), 0.0f);
    EXPECT_FALSE(t.get_IsFinished()) << "taking the time away does not finish it by itself";
    EXPECT_TRUE(t.Tick(0.1f));

    CountdownTimer finished(2.0f);
    // Finish leaves nothing remaining: the 0.5 added next is all the time the revived timer has.
    finished.Finish();
    finished.AddTime(0.5f);
    EXPECT_FALSE(finished.get_IsFinished()) << "time added revives it";
    EXPECT_EQ(finished.get_Remaining(), 0.5f);
    EXPECT_TRUE(finished.Tick(0.5f));
}

TEST(CountdownTimer, ProgressIsClampedAndElapsedIsNot)
{
    CountdownTimer t(4.0f);
    t.Tick(2.0f);
    EXPECT_EQ(t.get_Progress(), 0.5f);
    // A negative tick adds time and, unlike AddTime, is not capped: 2 + 4 = 6. Elapsed is then 4 −
    // 6 = −2, and progress, which would be −0.5, is held at 0.
    t.Tick(-4.0f);
    EXPECT_EQ(t.get_Remaining(), 6.0f);
    EXPECT_EQ(t.get_Progress(), 0.0f);
    EXPECT_EQ(t.get_Elapsed(), -2.0f);

    // Restart without an argument keeps the duration; with one it replaces it.
    t.Restart();
    EXPECT_EQ(t.get_Remaining(), 4.0f);
    t.Restart(3.0f);
    EXPECT_EQ(t.get_Duration(), 3.0f);
    EXPECT_FALSE(t.get_IsFinished());
}

// The wait needs the frame time that the test world supplies, hence a fixture for this test and
// not a plain TEST.
struct CountdownWaitWorld : GameWorld
{
};
// A quarter is exact in binary, so the frame steps themselves bring in no rounding.
float g_WaitDelta = 0.25f;
float WaitDelta() { return g_WaitDelta; }

TEST_F(CountdownWaitWorld, WaitsByUnscaledFramesAndEndsAtOnceWhenFinished)
{
    TestDevice::UnscaledDeltaTime() = WaitDelta();
    // The steps below are counted in frames of this length. If the getter reports another time the
    // counts mean nothing, so the test skips instead of failing.
    if (OrvanEngine::Time::get_unscaledDeltaTime() != WaitDelta())
        GTEST_SKIP() << "the frame time call resolved the engine's binding before the test world's stand-in";
    CountdownTimer finished;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> done = finished.WaitUntilFinished();
    // The wait comes back as a plain script object; stepping it by hand needs its IEnumerator
    // side, and the cast gives null if it has none.
    auto* doneSteps = dynamic_cast<OrvanEngine::IEnumerator*>(done.Get());
    ASSERT_NE(doneSteps, nullptr);
    EXPECT_FALSE(doneSteps->MoveNext()) << "no frame's wait for a finished timer";

    CountdownTimer t(0.6f);
    OrvanEngine::Ref<OrvanEngine::ScriptObject> wait = t.WaitUntilFinished();
    auto* steps = dynamic_cast<OrvanEngine::IEnumerator*>(wait.Get());
    // Each MoveNext takes one frame off the timer, the first included: 0.6 becomes 0.35, then 0.1,
    // and the third step runs it out.
    EXPECT_TRUE(steps->MoveNext());
    EXPECT_FALSE(steps->get_Current());
    EXPECT_TRUE(steps->MoveNext());
    EXPECT_NEAR(t.get_Remaining(), 0.1f, 1e-6f);
    EXPECT_FALSE(steps->MoveNext()) << "the third quarter second ends it";
    EXPECT_TRUE(t.get_IsFinished());
    // Stepping on past the end is harmless to the caller's loop: the answer stays false.
    EXPECT_FALSE(steps->MoveNext());
    EXPECT_THROW(steps->Reset(), OrvanEngine::NotSupportedException);

    t.Restart();
    OrvanEngine::Ref<OrvanEngine::ScriptObject> disposed = t.WaitUntilFinished();
    // Disposing before the first step ends the wait, so the following MoveNext must not tick the
    // restarted timer.
    dynamic_cast<OrvanEngine::IDisposable*>(disposed.Get())->Dispose();
    EXPECT_FALSE(dynamic_cast<OrvanEngine::IEnumerator*>(disposed.Get())->MoveNext());
    EXPECT_EQ(t.get_Remaining(), 0.6f) << "a disposed wait counts nothing";

    // A wait that outlives its timer raises instead of reading freed memory.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> orphan;
    {
        // The timer is held in an inner scope so that it dies while the wait made from it lives on
        // in orphan.
        auto owned = std::make_unique<CountdownTimer>(1.0f);
        orphan = owned->WaitUntilFinished();
        // A copy has its own remaining time, and a wait belongs to the timer it was asked from.
        // Stepping the copy's wait must leave the original at 1.
        CountdownTimer copy = *owned;
        EXPECT_TRUE(dynamic_cast<OrvanEngine::IEnumerator*>(copy.WaitUntilFinished().Get())->MoveNext());
        EXPECT_EQ(owned->get_Remaining(), 1.0f) << "the copy's wait counts the copy down";
    }
    EXPECT_THROW(dynamic_cast<OrvanEngine::IEnumerator*>(orphan.Get())->MoveNext(), OrvanEngine::NullReferenceException);
}

// ---- Easing ------------------------------------------------------------------
TEST(Easing, EndPointsOfEveryCurve)
{
    // The curves are numbered 0 to 20 without a gap. A new curve needs this bound raised, and the
    // first unknown number, 21, changed in the table below.
    for (int32_t type = 0; type <= 20; ++type)
    {
        // Two curves break the 0 to 1 rule: 11 falls from 1 to 0, and 12 starts halfway, at 0.5.
        const float start = type == 11 ? 1.0f : type == 12 ? 0.5f : 0.0f;
        const float end = type == 11 ? 0.0f : 1.0f;
        EXPECT_NEAR(Easing::Evaluate(type, 0.0f), start, 1e-6f) << type;
        EXPECT_NEAR(Easing::Evaluate(type, 1.0f), end, 1e-6f) << type;
    }
}

TEST(Easing, SinglePrecisionValuesAtChosenPoints)
{
    struct Case
    {
        int32_t type;
        float t;
        float expected;
        // 0 asks for exact equality; the other rows allow for rounding in single precision.
        float tolerance;
    };
    // The rows with type 21 and −1 show that an unknown number gives 0, even at t = 1 where the
    // known curves other than 11 give 1.
    const Case cases[] = {
        {1, 0.25f, 0.15625f, 0.0f},     // 0.0625 × 2.5, exact in floats
        {15, 0.5f, 0.765625f, 2e-7f},   // second bounce: 7.5625 × (1/22)² + 0.75
        {13, 0.5f, 0.375f, 0.0f},       // 2t² − t³
        {18, 0.5f, 1.015625f, 2e-6f},   // 2^-5 × sin(0.425 × 2π / 0.3) + 1
        {17, 0.25f, -0.0996818f, 2e-6f}, // back-in-out dip
        {17, 0.75f, 1.0996818f, 2e-6f},
        {2, 2.0f, 4.0f, 0.0f},          // not clamped
        {12, 0.0f, 0.5f, 0.0f},
        {21, 0.5f, 0.0f, 0.0f},         // no such curve
        {-1, 0.5f, 0.0f, 0.0f},
        {21, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        if (c.tolerance == 0.0f)
            EXPECT_EQ(Easing::Evaluate(c.type, c.t), c.expected) << c.type << " at " << c.t;
        else
            EXPECT_NEAR(Easing::Evaluate(c.type, c.t), c.expected, c.tolerance) << c.type << " at " << c.t;
    }
}

TEST(Easing, BackCurvesOvershootAndExpoEndsAreExact)
{
    // The start values are the opposite ends, so samples must move them. Steps of 0.01 can miss
    // the true peak slightly, which the tolerance of 0.001 covers.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i <= 100; ++i)
    {
        lowest = std::min(lowest, Easing::Evaluate(EaseType::BackIn, i / 100.0f));
        highest = std::max(highest, Easing::Evaluate(EaseType::BackOut, i / 100.0f));
    }
    EXPECT_NEAR(lowest, -0.1f, 0.001f);
    EXPECT_NEAR(highest, 1.1f, 0.001f);
    // The bare power would leave about 0.00098 at the start, a visible jump for a value that
    // should rest at 0, so the end points need exact answers.
    EXPECT_EQ(Easing::ExpoIn(0.0f), 0.0f) << "not 2^-10";
    EXPECT_EQ(Easing::ExpoOut(1.0f), 1.0f);
    // Orders outside 1 to 5 answer as the nearest end: 0 as 1, and 9 as 5. The check against 4
    // shows that 5 is still a curve of its own.
    EXPECT_EQ(Easing::SmoothStep(0.25f, 0), Easing::SmoothStep(0.25f, 1));
    EXPECT_EQ(Easing::SmoothStep(0.25f, 9), Easing::SmoothStep(0.25f, 5));
    EXPECT_NE(Easing::SmoothStep(0.25f, 5), Easing::SmoothStep(0.25f, 4));
    EXPECT_EQ(Easing::LinearFromFraction(0.0f, 1), 0.5f);
    // A NaN overshoot must come through in the result and not be replaced by a default.
    EXPECT_TRUE(std::isnan(Easing::BackOut(0.5f, std::numeric_limits<float>::quiet_NaN())));
}

// ---- PathMath ----------------------------------------------------------------
TEST(PathMath, BezierEndsAndQuinticWeights)
{
    // The coordinates are chosen so that weights in 32nds give whole numbers, and each weighted
    // term has its own size, which makes a swapped weight show up.
    const Vector2 p[6] = {{0, 0}, {32, 0}, {0, 32}, {64, 64}, {0, 320}, {3200, 0}};
    EXPECT_EQ(PathMath::Quadratic(0.0f, p[0], p[1], p[2]), p[0]);
    EXPECT_EQ(PathMath::Quadratic(1.0f, p[0], p[1], p[2]), p[2]);
    EXPECT_EQ(PathMath::Cubic(1.0f, p[0], p[1], p[2], p[3]), p[3]);
    EXPECT_EQ(PathMath::Quintic(1.0f, p[0], p[1], p[2], p[3], p[4], p[5]), p[5]);
    // 1/32, 5/32, 10/32, 10/32, 5/32, 1/32 of the points above.
    const Vector2 mid = PathMath::Quintic(0.5f, p[0], p[1], p[2], p[3], p[4], p[5]);
    // 32 × 5/32 = 5, 64 × 10/32 = 20 and 3200 × 1/32 = 100; the other points have x = 0.
    EXPECT_FLOAT_EQ(mid.x, 5.0f + 20.0f + 100.0f);
    EXPECT_FLOAT_EQ(mid.y, 10.0f + 20.0f + 50.0f);
    // Quadratic at 0.5: (P0 + 2 P1 + P2) / 4.
    const Vector3 q = PathMath::Quadratic(0.5f, Vector3(0, 0, 0), Vector3(4, 8, 0), Vector3(8, 0, 4));
    // x is (0 + 8 + 8) / 4 = 4, y is 16 / 4 = 4 and z is 4 / 4 = 1.
    EXPECT_EQ(q, Vector3(4, 4, 1));
}

TEST(PathMath, CatmullRomAndHermite)
{
    // The curve runs from the second point to the third; the outer two only shape its slope. With
    // even spacing the middle is plainly 1.5.
    const Vector3 a(0, 0, 0), b(1, 0, 0), c(2, 0, 0), d(3, 0, 0);
    EXPECT_EQ(PathMath::CatmullRom(0.0f, a, b, c, d), b);
    EXPECT_EQ(PathMath::CatmullRom(1.0f, a, b, c, d), c);
    EXPECT_FLOAT_EQ(PathMath::CatmullRom(0.5f, a, b, c, d).x, 1.5f);
    // Zero tangents: the smooth-step weight 3t² − 2t³.
    const Vector2 h = PathMath::Hermite(0.25f, Vector2(0, 0), Vector2(0, 0), Vector2(32, 0), Vector2(0, 0));
    // 3 × 0.0625 − 2 × 0.015625 = 0.15625, so x is 5.
    EXPECT_FLOAT_EQ(h.x, 32.0f * 0.15625f);
    // The tangent is half the difference of the two points: (4, 2) / 2.
    EXPECT_EQ(PathMath::Tangent(Vector2(2, 2), Vector2(6, 4)), Vector2(2, 1));
    // Not clamped: the quadratic through (0,0), (1,0), (2,0) at 1.5 is at 3.
    EXPECT_FLOAT_EQ(PathMath::Quadratic(1.5f, Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)).x, 3.0f);
}

// ---- RandomHash --------------------------------------------------------------
struct FixedHash final : RandomHash
{
    using RandomHash::GetHash;
    // The hash is simply the first value, so a test can choose the exact hash it wants; an empty
    // list throws. The using-declaration above keeps the base's other GetHash forms visible, which
    // this override would otherwise hide.
    uint32_t GetHash(const std::vector<int32_t>& values) const override { return static_cast<uint32_t>(values.at(0)); }
};

TEST(RandomHash, ValuesAndRangesAtTheEdgesOfTheHash)
{
    const FixedHash h;
    EXPECT_EQ(h.Value(0), 0.0f);
    EXPECT_EQ(h.Range(0, 5, 10), 5);
    // Float arguments select the float range and integers the whole-number one; they treat the
    // upper end differently.
    EXPECT_EQ(h.Range(0, 2.0f, 4.0f), 2.0f);
    // As a signed number this is −1, with all 32 bits set, the largest hash there is.
    const int32_t top = static_cast<int32_t>(0xFFFFFFFFu);
    EXPECT_EQ(h.Value(top), 1.0f) << "the top band rounds to 2^32";
    // Because the value can reach 1, the float range includes its maximum.
    EXPECT_EQ(h.Range(top, 2.0f, 4.0f), 4.0f);
    // Floats just below 2^32 lie 256 apart. 0xFFFFFF7F is under the halfway point 0xFFFFFF80 and
    // rounds down, so it stays below 1.
    EXPECT_LT(h.Value(static_cast<int32_t>(0xFFFFFF7Fu)), 1.0f);
    EXPECT_EQ(h.Range(7, 5, 10), 7);
    // 12 % 5 = 2, and 5 + 2 = 7, the same answer as for hash 7.
    EXPECT_EQ(h.Range(12, 5, 10), 7);
    // The unsigned remainder is 0, giving 5. Taken as signed, −1 % 5 would be −1 and the result 4,
    // below the minimum.
    EXPECT_EQ(h.Range(top, 5, 10), 5 + static_cast<int32_t>(0xFFFFFFFFu % 5u)) << "remainder of the unsigned hash";
    // The integer range excludes its maximum, unlike the float one.
    for (int32_t x = 0; x < 50; ++x)
        EXPECT_LT(h.Range(x, 5, 10), 10);
    // An empty range answers its minimum instead of dividing by zero.
    EXPECT_EQ(h.Range(12, 5, 5), 5);
    EXPECT_EQ(h.Range(top, -3, -3), -3);
}

TEST(RandomHash, XxHash32MatchesItsPublishedValuesAndTheFormsAgree)
{
    // The three inputs have 0, 3 and 39 bytes. Only the last is long enough for the algorithm's
    // 16-byte blocks, so the short ones alone would leave that loop untested.
    EXPECT_EQ(XxHash32::Hash("", 0, 0), 0x02CC5D05u);
    EXPECT_EQ(XxHash32::Hash("abc", 3, 0), 0x32D153FFu);
    const char* longer = "Nobody inspects the spammish repetition";
    EXPECT_EQ(XxHash32::Hash(longer, std::strlen(longer), 0), 0xE2293B2Fu);
    const XxHash32 h(7);
    EXPECT_EQ(h.GetHash(42), h.GetHash(std::vector<int32_t>{42}));
    EXPECT_EQ(h.Value(1, 2, 3), h.Value(std::vector<int32_t>{1, 2, 3}));
    // The position of a value counts, so swapped coordinates get hashes of their own.
    EXPECT_NE(h.GetHash(1, 2), h.GetHash(2, 1));
    EXPECT_NE(XxHash32(1).GetHash(5), XxHash32(2).GetHash(5));
}

TEST(RandomHash, XxHash32EqualsTheLibrarysOverSeedsAndLengths)
{
    // The library's answers (through the script API's hash) make the table.
    std::mt19937 random(11);
    // The edge seeds are fixed, and the generator's output for a given start is set by the
    // standard, so a failing seed and length can be repeated.
    std::vector<uint32_t> seeds{0u, 1u, 0xFFFFFFFFu};
    for (int i = 0; i < 5; ++i)
        seeds.push_back(static_cast<uint32_t>(random()));
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes.push_back(static_cast<char>(random()));
    // 8 seeds by 101 lengths cover each possible remainder after the 16-byte blocks several times.
    // ASSERT stops at the first mismatch instead of printing hundreds.
    for (uint32_t seed : seeds)
        for (size_t length = 0; length <= 100; ++length)
            ASSERT_EQ(XxHash32::Hash(bytes.data(), length, seed), OrvanEngine::XxHash32(std::string_view(bytes.data(), length), seed))
                << "seed " << seed << ", length " << length;
    // An integer array hashes as its little-endian bytes; one element as the single-integer form.
    const XxHash32 h(0xFFFFFFFFu);
    const std::vector<int32_t> values{-1, 0x01020304, 7};
    // −1 is four FF bytes, and 0x01020304 is stored lowest byte first, as 04 03 02 01.
    const unsigned char le[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 7, 0, 0, 0};
    EXPECT_EQ(h.GetHash(values), XxHash32::Hash(le, sizeof le, 0xFFFFFFFFu));
    for (int32_t v : {0, 1, -1, 123456789, INT32_MIN})
        EXPECT_EQ(h.GetHash(v), h.GetHash(std::vector<int32_t>{v})) << v;
    // The seed is the owner's to write; nothing else is kept between calls.
    XxHash32 writable(1);
    const uint32_t before = writable.GetHash(5);
    writable.seed = 2;
    EXPECT_EQ(writable.GetHash(5), XxHash32(2).GetHash(5));
    EXPECT_NE(writable.GetHash(5), before);
}

// ---- CurveUtil ---------------------------------------------------------------
struct CurveWorld : GameWorld
{
    // A key in braces is time, value, and optionally the in-tangent and out-tangent, in that
    // order.
    static CurveUtil::Curve Make(std::initializer_list<Keyframe> keys)
    {
        return OrvanEngine::New<OrvanEngine::AnimationCurve>(OrvanEngine::Array<Keyframe>::From(keys));
    }
    // Returns a snapshot: after each edit of the curve the keys must be fetched again.
    static std::vector<Keyframe> KeysOf(const CurveUtil::Curve& c)
    {
        auto keys = c->get_keys();
        return std::vector<Keyframe>(keys->begin(), keys->end());
    }
};

TEST_F(CurveWorld, MeasuresOfKeysAndSamples)
{
    const CurveUtil::Curve c = Make({{0.5f, 1.0f}, {2.0f, 3.0f}});
    EXPECT_EQ(CurveUtil::GetStartTime(c), 0.5f);
    EXPECT_EQ(CurveUtil::GetEndTime(c), 2.0f);
    EXPECT_EQ(CurveUtil::GetDuration(c), 1.5f);
    EXPECT_EQ(CurveUtil::GetKeyValueRange(c), 2.0f);
    // Samples at 0, 0.5, 1, 1.5: the window starts at 0, before the first key.
    const CurveUtil::Curve line = OrvanEngine::AnimationCurve::Linear(0.5f, 0.0f, 2.0f, 3.0f);
    EXPECT_EQ(CurveUtil::SampleMin(line, 3), line->Evaluate(0.0f));
    // The window is as long as the curve, 1.5, but starts at 0, so it ends before the last key at
    // 2 and the maximum is not the curve's 3.
    EXPECT_EQ(CurveUtil::SampleMax(line, 3), line->Evaluate(1.5f));
    // A step count of zero or less still takes the one sample at time 0.
    EXPECT_EQ(CurveUtil::SampleMin(line, 0), line->Evaluate(0.0f));
    EXPECT_EQ(CurveUtil::SampleMax(line, -2), line->Evaluate(0.0f));

    // With no keys the start and end keep the infinities a search for minimum and maximum begins
    // with. The duration is then minus infinity and the value range NaN, which a caller must test
    // for before using.
    const CurveUtil::Curve none = Make({});
    EXPECT_EQ(CurveUtil::GetStartTime(none), std::numeric_limits<float>::infinity());
    EXPECT_EQ(CurveUtil::GetEndTime(none), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(CurveUtil::GetDuration(none), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(CurveUtil::GetKeyValueRange(none)));
    const CurveUtil::Curve one = Make({{1.0f, 4.0f}});
    EXPECT_EQ(CurveUtil::GetDuration(one), 0.0f);
    EXPECT_EQ(CurveUtil::GetKeyValueRange(one), 0.0f);
    EXPECT_THROW(CurveUtil::GetStartTime(nullptr), OrvanEngine::NullReferenceException);
}

TEST_F(CurveWorld, EvaluationRescaleAndReverse)
{
    const CurveUtil::Curve line = OrvanEngine::AnimationCurve::Linear(1.0f, 2.0f, 3.0f, 6.0f);
    // 0 to 1 is mapped onto the key times 1 to 3, and input outside it is held at the nearest end.
    EXPECT_EQ(CurveUtil::EvaluateNormalized(line, 1.5f), line->Evaluate(3.0f));
    EXPECT_EQ(CurveUtil::EvaluateNormalized(line, -1.0f), line->Evaluate(1.0f));

    const CurveUtil::Curve c = Make({{1, 0, 0.5f, 0.25f}, {2, 1, 1, 1}, {3, 4, 2, 3}});
    // Times are stretched from the first key, which stays at 1: 1 + (2 − 1) × 2 = 3 and 1 + (3 −
    // 1) × 2 = 5. The factor 1 leaves the values alone.
    CurveUtil::Rescale(c, 2.0f, 1.0f);
    std::vector<Keyframe> k = KeysOf(c);
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[0].m_Time, 1.0f);
    EXPECT_EQ(k[1].m_Time, 3.0f);
    EXPECT_EQ(k[2].m_Time, 5.0f);
    EXPECT_EQ(k[2].m_Value, 4.0f);
    EXPECT_EQ(k[0].m_OutTangent, 0.25f);
    // One key: no span to stretch, and no NaN either.
    const CurveUtil::Curve single = Make({{1, 2}});
    // Neither number is simply multiplied by 3, which would give time 3 and value 6.
    CurveUtil::Rescale(single, 3.0f, 3.0f);
    EXPECT_EQ(KeysOf(single)[0].m_Time, 1.0f);
    EXPECT_EQ(KeysOf(single)[0].m_Value, 2.0f);

    const CurveUtil::Curve r = Make({{0, 0, 1, 2}, {1, 5, 3, 4}});
    // The key from time 0 lands at time 1 with its value. Running backwards swaps its two tangents
    // and turns their signs.
    CurveUtil::Reverse(r);
    k = KeysOf(r);
    EXPECT_EQ(k[0].m_Time, 0.0f);
    EXPECT_EQ(k[0].m_Value, 5.0f);
    EXPECT_EQ(k[1].m_Time, 1.0f);
    EXPECT_EQ(k[1].m_Value, 0.0f);
    EXPECT_EQ(k[1].m_InTangent, -2.0f) << "the out-tangent 2 mirrored";
    EXPECT_EQ(k[1].m_OutTangent, -1.0f);
}

TEST_F(CurveWorld, AppendClampSampleAndKeyEdits)
{
    const CurveUtil::Curve c = Make({{0, 0}, {4, 1}});
    auto extra = OrvanEngine::Array<Keyframe>::From({{0, 2}, {1, 3}});
    // The added keys are moved by the last key's time, 4, so 0 and 1 become 4 and 5. Two keys now
    // share time 4, and both are kept.
    CurveUtil::Append(c, extra);
    std::vector<Keyframe> k = KeysOf(c);
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(k[2].m_Time, 4.0f);
    EXPECT_EQ(k[3].m_Time, 5.0f);
    EXPECT_EQ((*extra)[1].m_Time, 5.0f) << "the caller's array holds the shifted times";
    // An empty curve has no last key to take the shift from, so it raises.
    EXPECT_THROW(CurveUtil::Append(Make({}), extra), OrvanEngine::ArgumentOutOfRangeException);

    const CurveUtil::Curve v = Make({{0, -1, 1, 1}, {1, 0.5f, 1, 1}, {2, 2, 1, 1}});
    // With false only values outside the band change: −1 becomes 0 and 2 becomes 1, while tangents
    // stay.
    CurveUtil::ClampValues(v, false, 0.0f, 1.0f);
    k = KeysOf(v);
    EXPECT_EQ(k[0].m_Value, 0.0f);
    EXPECT_EQ(k[1].m_Value, 0.5f);
    EXPECT_EQ(k[2].m_Value, 1.0f);
    EXPECT_EQ(k[1].m_InTangent, 1.0f);
    EXPECT_EQ(k[1].m_OutTangent, 1.0f);
    // Flattened: the first segment leaves the band, so its two keys go flat.
    const CurveUtil::Curve f = Make({{0, 0, 0, 10}, {1, 0.5f, 1, 1}, {2, 0.6f, 0, 0}});
    // The key values 0 and 0.5 already fit the band; the out-tangent of 10 is what lifts the curve
    // above 1 between them.
    CurveUtil::ClampValues(f, true, 0.0f, 1.0f);
    k = KeysOf(f);
    EXPECT_EQ(k[0].m_OutTangent, 0.0f);
    EXPECT_EQ(k[1].m_InTangent, 0.0f);

    const CurveUtil::Curve line = OrvanEngine::AnimationCurve::Linear(0, 0, 1, 8);
    // Four samples fall at 0.25, 0.5, 0.75 and 1: the start is left out and the end is included.
    auto samples = CurveUtil::Sample(line, 4, 0.0f, 1.0f);
    ASSERT_EQ(samples->Length(), 4);
    EXPECT_EQ((*samples)[0], line->Evaluate(0.25f));
    EXPECT_EQ((*samples)[3], line->Evaluate(1.0f));
    EXPECT_EQ(CurveUtil::Sample(line, 0, 0, 1)->Length(), 0);

    CurveUtil::SetKeyValue(line, 1, 3.0f);
    CurveUtil::SetKeyTime(line, 1, 2.0f);
    CurveUtil::SetKeyTangents(line, 0, 0.5f, 0.75f);
    EXPECT_EQ(CurveUtil::GetLastKey(line).m_Value, 3.0f);
    EXPECT_EQ(CurveUtil::GetLastKey(line).m_Time, 2.0f);
    EXPECT_EQ(CurveUtil::GetFirstKey(line).m_OutTangent, 0.75f);
    // The curve has two keys, so index 2 is the first one past the end.
    EXPECT_THROW(CurveUtil::SetKeyValue(line, 2, 1.0f), OrvanEngine::IndexOutOfRangeException);
    EXPECT_EQ(CurveUtil::GetLastKeyIndex(line), 1);
    EXPECT_EQ(CurveUtil::FindLastKeyIndex(line), 1);
    CurveUtil::RemoveAllKeys(line);
    EXPECT_EQ(line->get_length(), 0);
    // The two index methods agree until the curve is empty: one then answers −1, the other 0. An
    // answer of 0 from FindLastKeyIndex therefore does not prove that a key exists.
    EXPECT_EQ(CurveUtil::GetLastKeyIndex(line), -1);
    EXPECT_EQ(CurveUtil::FindLastKeyIndex(line), 0);
    EXPECT_THROW(CurveUtil::GetFirstKey(line), OrvanEngine::IndexOutOfRangeException);
    EXPECT_THROW(CurveUtil::GetLastKey(line), OrvanEngine::IndexOutOfRangeException);
}
} // namespace
} // namespace Game::test
