/*
 * Tests evaluation, wrapping, key editing and the helper operations of the animation curves.
 * Expected values come from tables of reference samples, from Hermite arithmetic done by hand, or
 * from EvaluateWithoutCache, which serves as the yardstick for the cached paths. Several tests
 * read or overwrite m_Cache, m_ClampCache and m_Curve directly, so they depend on the cache layout
 * as well as on results. Evaluate updates its cache even on a const curve, which makes the order
 * of calls within a test matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Tests/MathReferenceValues.h"
#include "Runtime/Core/Math/Tests/MathTestUtils.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

// The wrap arguments are script numbers, not the internal kWrap values; the default 1 is stored as
// clamp. Keys go through AddKey, so a repeated time in the list would be refused rather than
// stored.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int preScript = 1, int postScript = 1)
{
    AnimationCurve c;
    for (const Keyframe& k : keys)
        c.AddKey(k);
    c.SetPreInfinity(preScript);
    c.SetPostInfinity(postScript);
    return c;
}

// Each table row gives time, value, in-slope and out-slope. Unlike MakeCurve, this leaves the wrap
// modes as the curve's constructor set them.
AnimationCurve ReferenceCurve()
{
    AnimationCurve c;
    for (const auto& k : kCurveKeys)
        c.AddKey(Keyframe(k[0], k[1], k[2], k[3]));
    return c;
}

// Script wrap numbers: 2 loop (repeat), 4 ping-pong, 8 clamp-forever, 0 default.
const int kScriptRepeat = 2, kScriptPingPong = 4, kScriptClamp = 8;
}

TEST(AnimationCurve, HermiteSegmentsMatchClosedForm)
{
    const AnimationCurve ramp = MakeCurve({Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0)});
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.5f), 0.5f);
    // With flat slopes the segment is 3t² − 2t³: at 0.25 that is 0.1875 − 0.03125 = 0.15625. The
    // midpoint alone would not tell this from a straight line.
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.25f), 0.15625f);

    // Forwards and backwards through the cache, and without it.
    const AnimationCurve c = ReferenceCurve();
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 8; ++i)
        {
            // The second pass visits the samples from 7 down to 0, so segments are also entered
            // from the right with a cache left by a later one.
            const int j = pass == 0 ? i : 7 - i;
            EXPECT_NEAR(c.Evaluate(kCurveSampleTimes[j]), kCurveSampleValues[j], 2e-6f) << kCurveSampleTimes[j];
            EXPECT_NEAR(c.EvaluateWithoutCache(kCurveSampleTimes[j]), kCurveSampleValues[j], 2e-6f);
            EXPECT_NEAR(c.EvaluateClamp(kCurveSampleTimes[j]), kCurveSampleValues[j], 2e-6f);
        }
    }
}

TEST(AnimationCurve, CacheCoversTheEvaluatedSegment)
{
    const AnimationCurve c = ReferenceCurve();
    c.Evaluate(1.5f);
    // Time 1.5 lies between key 1 at time 1 and key 2 at time 3, so the cache holds index 1 and
    // that span.
    EXPECT_EQ(c.m_Cache.index, 1);
    EXPECT_EQ(c.m_Cache.time, 1.0f);
    EXPECT_EQ(c.m_Cache.timeEnd, 3.0f);
    // 0.5 is outside the cached span 1 to 3, which forces a new search and moves the index back.
    c.Evaluate(0.5f);
    EXPECT_EQ(c.m_Cache.index, 0);

    // Two keys 0.00005 apart: the polynomial uses a length of 1e-4, the cache the true span.
    const AnimationCurve close = MakeCurve({Keyframe(0, 0, 0, 0), Keyframe(0.00005f, 1, 0, 0)});
    close.Evaluate(0.00002f);
    EXPECT_EQ(close.m_Cache.time, 0.0f);
    EXPECT_EQ(close.m_Cache.timeEnd, 0.00005f);
    // For a rise of 1 with flat slopes the cubic term is −2 / length³ and the square term 3 /
    // length². The length is raised to 1e-4, giving 1e-12 and 1e-8 as divisors.
    EXPECT_FLOAT_EQ(close.m_Cache.coeff[0], -2.0f / 1e-12f);
    EXPECT_FLOAT_EQ(close.m_Cache.coeff[1], 3.0f / 1e-8f);
}

TEST(AnimationCurve, StepsHoldTheLeftValue)
{
    // The first segment steps because of key 0's out-slope, the second because of key 2's
    // in-slope; one infinite slope on either side is enough.
    const AnimationCurve c = MakeCurve({Keyframe(0, 3, 0, kInf), Keyframe(1, 7, 0, 0), Keyframe(2, 9, kInf, 0)});
    EXPECT_EQ(c.Evaluate(0.0f), 3.0f);
    EXPECT_EQ(c.Evaluate(0.99f), 3.0f);
    EXPECT_EQ(c.EvaluateWithoutCache(0.5f), 3.0f);
    EXPECT_EQ(c.Evaluate(1.5f), 7.0f);  // the right key's in-slope steps too
}

TEST(AnimationCurve, WrapModes)
{
    const AnimationCurve repeat = MakeCurve({Keyframe(0, 0, 1, 1), Keyframe(2, 1, 0, 0)}, kScriptRepeat, kScriptRepeat);
    // Taken from the uncached path, so that the wrapped results below are compared with a value
    // the cache had no part in.
    const float at1 = repeat.EvaluateWithoutCache(1.0f);
    // The period is 2, so 5.0 wraps to 5 − 4 = 1.
    EXPECT_FLOAT_EQ(repeat.Evaluate(5.0f), at1);
    // The cache covers the period that holds t.
    EXPECT_EQ(repeat.m_Cache.time, 4.0f);
    EXPECT_EQ(repeat.m_Cache.timeEnd, 6.0f);
    EXPECT_FLOAT_EQ(repeat.Evaluate(5.5f), repeat.EvaluateWithoutCache(1.5f));
    // Times before the first key wrap too: −1 + 2 = 1.
    EXPECT_FLOAT_EQ(repeat.Evaluate(-1.0f), at1);

    const AnimationCurve pingPong = MakeCurve({Keyframe(0, 0, 1, 1), Keyframe(2, 1, 0, 0)}, kScriptPingPong, kScriptPingPong);
    // Ping-pong runs backwards in its second period, so 3.0 mirrors to 4 − 3 = 1; 5.0 is in a
    // forward period again and gives 5 − 4 = 1.
    EXPECT_FLOAT_EQ(pingPong.Evaluate(3.0f), at1);
    EXPECT_FLOAT_EQ(pingPong.Evaluate(5.0f), at1);
    EXPECT_FLOAT_EQ(pingPong.Evaluate(-0.5f), pingPong.EvaluateWithoutCache(0.5f));
    EXPECT_FALSE(pingPong.m_Cache.IsValid());  // ping-pong does not cache

    AnimationCurve clamp = MakeCurve({Keyframe(0, 4, 1, 1), Keyframe(2, 1, 0, 0)}, kScriptClamp, kScriptClamp);
    EXPECT_EQ(clamp.Evaluate(-10.0f), 4.0f);
    // Before the first key the cached constant span reaches from 1000 before the asked time up to
    // that key: −10 − 1000 = −1010.
    EXPECT_EQ(clamp.m_Cache.time, -1010.0f);
    EXPECT_EQ(clamp.m_Cache.timeEnd, 0.0f);
    EXPECT_EQ(clamp.Evaluate(2.0f), 1.0f);  // exactly at the last key
    // The last key's own time already belongs to the constant span after the curve, which has no
    // end; 1e30 below therefore still falls inside it.
    EXPECT_EQ(clamp.m_Cache.timeEnd, kInf);
    EXPECT_EQ(clamp.Evaluate(1e30f), 1.0f);

    // EvaluateClamp ignores the wrap modes.
    EXPECT_EQ(repeat.EvaluateClamp(5.0f), 1.0f);
    EXPECT_EQ(repeat.EvaluateClamp(-3.0f), 0.0f);
    // EvaluateClamp keeps its own cache, with the same margin: −3 − 1000 = −1003. Sharing m_Cache
    // would mix clamped and wrapped spans.
    EXPECT_EQ(repeat.m_ClampCache.time, -1003.0f);
}

TEST(AnimationCurve, DegenerateCurvesAndTimes)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateWithoutCache(1.0f), 0.0f);
    float begin, end;
    empty.GetRange(begin, end);
    // The range of no keys is inside out, begin above end, so taking the minimum and maximum with
    // another range yields that other range.
    EXPECT_EQ(begin, kInf);
    EXPECT_EQ(end, -kInf);
    EXPECT_FALSE(empty.IsValid());

    const AnimationCurve single = MakeCurve({Keyframe(1, 5, 0, 0)});
    EXPECT_EQ(single.Evaluate(-100.0f), 5.0f);
    EXPECT_EQ(single.EvaluateClamp(100.0f), 5.0f);

    AnimationCurve infiniteEnd;
    // Sets m_Curve directly, so no AddKey call handles the infinite time. The invalid curve must
    // evaluate to 0.
    infiniteEnd.m_Curve = {Keyframe(0, 1, 0, 0), Keyframe(kInf, 2, 0, 0)};
    EXPECT_FALSE(infiniteEnd.IsValid());
    EXPECT_EQ(infiniteEnd.Evaluate(1.0f), 0.0f);

    const AnimationCurve c = ReferenceCurve();
    EXPECT_TRUE(std::isnan(c.Evaluate(NAN)));
    // A stale hint after keys were changed directly is not trusted.
    AnimationCurve edited = ReferenceCurve();
    edited.Evaluate(2.5f);
    // Leaves keys 0 and 1, so the segment around 0.5 is unchanged while the cached index set next
    // points past the end of the array.
    edited.m_Curve.resize(2);
    edited.m_Cache.index = 5;
    // A start of 100 puts 0.5 outside the cached span. Evaluation has to search again, and must
    // not index the keys with 5 while doing so.
    edited.m_Cache.time = 100.0f;  // pretend-valid cache far away
    EXPECT_NEAR(edited.Evaluate(0.5f), kCurveSampleValues[2], 2e-6f);
}

TEST(AnimationCurve, KeyEditing)
{
    AnimationCurve c = ReferenceCurve();
    c.Evaluate(0.5f);
    // Time 1 is already taken, so the new key is refused with −1 and the old value 2 stays.
    EXPECT_EQ(c.AddKey(Keyframe(1.0f, 99.0f)), -1);
    EXPECT_EQ(c.GetKeyCount(), 3);
    EXPECT_EQ(c.GetKey(1).value, 2.0f);
    EXPECT_FALSE(c.m_Cache.IsValid());  // AddKey invalidates even when refusing
    // The result is the index at which the key was inserted: 2 goes before the key at time 3, and
    // −1 goes to the front.
    EXPECT_EQ(c.AddKey(Keyframe(2.0f, 0.0f)), 2);
    EXPECT_EQ(c.AddKey(Keyframe(-1.0f, 0.0f)), 0);
    EXPECT_EQ(c.GetKey(3).time, 2.0f);

    // Drops the first two keys, leaving times 1, 2 and 3.
    c.RemoveKeys(0, 2);
    EXPECT_EQ(c.GetKeyCount(), 3);
    EXPECT_EQ(c.GetKey(0).time, 1.0f);
    c.RemoveKeys(2, 100);  // clipped to the key count
    EXPECT_EQ(c.GetKeyCount(), 2);

    // Only a key's time and value decide; an infinite slope is a step and stays.
    AnimationCurve invalid;
    // Three keys must go: the NaN value at time 1, the infinite time, and the infinite value at
    // time 4. Those at 0, 3 and 5 stay in order.
    invalid.m_Curve = {Keyframe(0, 1, 0, 0), Keyframe(1, NAN, 0, 0), Keyframe(kInf, 1, 0, 0), Keyframe(3, 1, 0, kInf),
                       Keyframe(4, -kInf, 0, 0), Keyframe(5, 2, kInf, 1)};
    invalid.RemoveInvalidKeys();
    const Keyframe kept[] = {Keyframe(0, 1, 0, 0), Keyframe(3, 1, 0, kInf), Keyframe(5, 2, kInf, 1)};
    ASSERT_EQ(invalid.GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(invalid.GetKey(i).time, kept[i].time) << i;
        EXPECT_EQ(invalid.GetKey(i).value, kept[i].value) << i;
        EXPECT_EQ(invalid.GetKey(i).inSlope, kept[i].inSlope) << i;
        EXPECT_EQ(invalid.GetKey(i).outSlope, kept[i].outSlope) << i;
    }

    AnimationCurve scaled = ReferenceCurve();
    // Doubling the times halves the slopes, which keeps the shape: the last key moves from 3 to 6,
    // and time 3 now reads what 1.5 gave before.
    scaled.ScaleTime(2.0f);
    EXPECT_EQ(scaled.GetKey(2).time, 6.0f);
    EXPECT_EQ(scaled.GetKey(1).inSlope, -0.5f);
    EXPECT_NEAR(scaled.Evaluate(3.0f), kCurveSampleValues[5], 2e-6f);
}

TEST(AnimationCurve, ScriptWrapNumbering)
{
    // Each row pairs a script number with the stored mode. Numbers without a mode of their own,
    // such as 3, 5 and −1, become clamp.
    const int setTable[][2] = {{0, kWrapDefault}, {1, kWrapClamp}, {2, kWrapRepeat}, {3, kWrapClamp},
                               {4, kWrapPingPong}, {8, kWrapClamp}, {-1, kWrapClamp}, {5, kWrapClamp}};
    AnimationCurve c;
    for (const auto& row : setTable)
    {
        c.SetPreInfinity(row[0]);
        c.SetPostInfinity(row[0]);
        EXPECT_EQ(c.m_PreInfinity, row[1]) << row[0];
        EXPECT_EQ(c.m_PostInfinity, row[1]) << row[0];
    }
    // The opposite direction, from stored value to script number; the unknown values 7 and −3 read
    // back as 8.
    const int getTable[][2] = {{0, 4}, {1, 2}, {2, 8}, {3, 0}, {7, 8}, {-3, 8}};
    for (const auto& row : getTable)
    {
        c.m_PreInfinity = row[0];
        c.m_PostInfinity = row[0];
        EXPECT_EQ(c.GetPreInfinity(), row[1]);
        EXPECT_EQ(c.GetPostInfinity(), row[1]);
    }
    // 8 survives the round trip. Script number 1 would not: it is stored as the same clamp mode
    // and so reads back as 8.
    c.SetPostInfinity(8);
    EXPECT_EQ(c.GetPostInfinity(), 8);
}

TEST(AnimationCurve, SmoothTangentsTreatsCurveAsClosed)
{
    // The slopes start at 9, a value no case below produces, so a slope left untouched would show.
    AnimationCurve c = MakeCurve({Keyframe(0, 0, 9, 9), Keyframe(1, 2, 9, 9), Keyframe(3, 3, 9, 9)});
    c.SmoothTangents(1, 0.0f);
    // Weight 0 averages the slopes to both neighbours: (2 − 0) / 1 = 2 and (3 − 2) / 2 = 0.5 give
    // 1.25. Weight 1 keeps only the previous one, −1 only the next.
    EXPECT_FLOAT_EQ(c.GetKey(1).inSlope, 0.5f * 2.0f + 0.5f * 0.5f);
    EXPECT_EQ(c.GetKey(1).outSlope, c.GetKey(1).inSlope);
    c.SmoothTangents(1, 1.0f);
    EXPECT_FLOAT_EQ(c.GetKey(1).outSlope, 2.0f);
    // Key 0: previous is key count − 2 (key 1), next is key 1.
    c.SmoothTangents(0, 0.0f);
    EXPECT_FLOAT_EQ(c.GetKey(0).inSlope, 0.5f * ((0.0f - 2.0f) / (0.0f - 1.0f)) + 0.5f * 2.0f);
    // The last key: next is key 1.
    c.SmoothTangents(2, -1.0f);
    EXPECT_FLOAT_EQ(c.GetKey(2).outSlope, (2.0f - 3.0f) / (1.0f - 3.0f));

    // A lone key has no neighbour to take a slope from, so its slopes remain as they were.
    AnimationCurve one = MakeCurve({Keyframe(0, 1, 4, 4)});
    one.SmoothTangents(0, 0.0f);
    EXPECT_EQ(one.GetKey(0).inSlope, 4.0f);
}

TEST(AnimationCurve, CloseLoopAndAlignQuaternion)
{
    AnimationCurve c = MakeCurve({Keyframe(0, 1, 0, 2), Keyframe(1, 3, 0, 0)});
    CloseLoop(c, 2.0f);
    ASSERT_EQ(c.GetKeyCount(), 3);
    EXPECT_EQ(c.GetKey(2).time, 2.0f);
    EXPECT_EQ(c.GetKey(2).value, 1.0f);
    // The added key repeats the first value at time 2 and is smoothed as the last key of a closed
    // curve. Both neighbour slopes are −2 here, and so is their average.
    EXPECT_FLOAT_EQ(c.GetKey(2).inSlope, 0.5f * ((1.0f - 3.0f) / 1.0f) + 0.5f * ((3.0f - 1.0f) / (1.0f - 2.0f)));

    AnimationCurveQuat q;
    q.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    // This value points away from key 0 (their dot product is −0.99). Negating all four components
    // keeps the rotation and avoids interpolating the long way round.
    q.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0, -0.1f, -0.99f)));
    AlignLastKeyQuaternion(q);
    EXPECT_EQ(q.GetKey(1).value, Quaternionf(0, 0, 0.1f, 0.99f));
}

TEST(AnimationCurve, CropMovesRangeToZero)
{
    const AnimationCurve source = MakeCurve({Keyframe(0, 0, 0, 1), Keyframe(10, 4, 2, 0)});
    AnimationCurve cropped;
    // Both bounds fall inside the single segment, so both keys are computed; subtracting the start
    // moves 2 and 5 to 0 and 3.
    ASSERT_TRUE(CropCurve(source, cropped, 2.0f, 5.0f));
    ASSERT_EQ(cropped.GetKeyCount(), 2);
    EXPECT_EQ(cropped.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(cropped.GetKey(1).time, 3.0f);
    EXPECT_NEAR(cropped.GetKey(0).value, source.EvaluateWithoutCache(2.0f), 1e-5f);
    EXPECT_NEAR(cropped.GetKey(1).value, source.EvaluateWithoutCache(5.0f), 1e-5f);
    // Slopes are the curve's derivative there.
    const float h = 1e-3f;
    EXPECT_NEAR(cropped.GetKey(0).outSlope, (source.EvaluateWithoutCache(2 + h) - source.EvaluateWithoutCache(2 - h)) / (2 * h), 1e-3f);
    // Cropped time 1.5 is source time 3.5. Matching in the interior shows that the new end values
    // and slopes rebuild the same cubic.
    EXPECT_NEAR(cropped.Evaluate(1.5f), source.EvaluateWithoutCache(3.5f), 1e-4f);

    // Keys inside are kept; a bound within 0.001 of a key uses the key itself.
    const AnimationCurve three = MakeCurve({Keyframe(0, 0, 0, 0), Keyframe(4, 1, 0, 0), Keyframe(8, 5, 0, 0)});
    // The key at 4 moves to 3. The end 8.0005 is within 0.001 of the key at 8, so that key is used
    // with its exact value 5 and moves to 7.
    ASSERT_TRUE(CropCurve(three, cropped, 1.0f, 8.0005f));
    ASSERT_EQ(cropped.GetKeyCount(), 3);
    EXPECT_EQ(cropped.GetKey(1).time, 3.0f);
    EXPECT_EQ(cropped.GetKey(2).time, 7.0f);
    EXPECT_EQ(cropped.GetKey(2).value, 5.0f);

    // A stepped curve crops to stepped keys: the step markers are kept.
    const AnimationCurve stepped = MakeCurve({Keyframe(0, 1, 0, kInf), Keyframe(4, 2, kInf, kInf), Keyframe(8, 3, kInf, 0)});
    // Source time 2 still holds 1 and time 6 holds 2, while the key at 4 lands on 2; hence times
    // 0, 2, 4 and values 1, 2, 2.
    ASSERT_TRUE(CropCurve(stepped, cropped, 2.0f, 6.0f));
    ASSERT_EQ(cropped.GetKeyCount(), 3);
    const float times[] = {0, 2, 4}, values[] = {1, 2, 2};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(cropped.GetKey(i).time, times[i]) << i;
        EXPECT_EQ(cropped.GetKey(i).value, values[i]) << i;
        EXPECT_EQ(cropped.GetKey(i).outSlope, kInf) << i;
    }
    EXPECT_EQ(cropped.GetKey(1).inSlope, kInf);
    EXPECT_EQ(cropped.Evaluate(1.9f), 1.0f);
    EXPECT_EQ(cropped.Evaluate(3.0f), 2.0f);

    // A span of 0.0005, a reversed span and an empty source are each refused with false.
    EXPECT_FALSE(CropCurve(three, cropped, 3.0f, 3.0005f));
    EXPECT_FALSE(CropCurve(three, cropped, 6.0f, 2.0f));
    EXPECT_FALSE(CropCurve(AnimationCurve(), cropped, 0.0f, 1.0f));
}

TEST(AnimationCurve, CombineComponentsIntoVectorCurve)
{
    const AnimationCurve x = MakeCurve({Keyframe(0, 1, 0, 0), Keyframe(2, 3, 0, 0)}, kScriptPingPong, kScriptClamp);
    AnimationCurve y = MakeCurve({Keyframe(1, 5, 0, 0)});
    y.m_RotationOrder = kOrderXYZ;
    AnimationCurveVec3 v;
    // The destination is empty, so it takes its keys and wrap modes from x, and the other two
    // components from the default vector (8 and 9).
    CombineCurve(x, 0, Vector3f(7, 8, 9), v);
    ASSERT_EQ(v.GetKeyCount(), 2);
    EXPECT_EQ(v.GetKey(1).value, Vector3f(3, 8, 9));
    EXPECT_EQ(v.m_PreInfinity, kWrapPingPong);
    EXPECT_EQ(v.m_PostInfinity, kWrapClamp);

    // y's key at 1 is new to the destination; one source key gives its value everywhere.
    CombineCurve(y, 1, Vector3f(0, 0, 0), v);
    ASSERT_EQ(v.GetKeyCount(), 3);
    EXPECT_EQ(v.GetKey(1).time, 1.0f);
    // The new key must not bend the x curve: halfway between 1 and 3 with flat slopes the value is
    // 2.
    EXPECT_NEAR(v.GetKey(1).value.x, 2.0f, 1e-6f);  // computed inside x's segment
    EXPECT_EQ(v.GetKey(0).value.y, 5.0f);
    EXPECT_EQ(v.GetKey(2).value.y, 5.0f);

    // An invalid source writes zeros.
    CombineCurve(AnimationCurve(), 2, Vector3f(0, 0, 0), v);
    EXPECT_EQ(v.GetKey(0).value.z, 0.0f);

    AnimationCurveQuat q;
    // Component 3 is w, so 5 lands there and the default fills the rest; the source's rotation
    // order is copied along.
    CombineCurve(y, 3, Quaternionf(0, 0, 0, 1), q);
    ASSERT_EQ(q.GetKeyCount(), 1);
    EXPECT_EQ(q.GetKey(0).value, Quaternionf(0, 0, 0, 5));
    EXPECT_EQ(q.m_RotationOrder, kOrderXYZ);
}

TEST(AnimationCurve, VectorAndQuaternionStepRules)
{
    AnimationCurveVec3 v;
    // Only x has an infinite slope. Vector components step one by one, unlike the quaternion
    // below, where one infinite slope in y holds the whole value.
    v.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(kInf, 0, 0)));
    v.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 1, 1)));
    const Vector3f mid = v.Evaluate(0.5f);
    EXPECT_EQ(mid.x, 0.0f);   // stepped component
    EXPECT_EQ(mid.y, 0.5f);   // the others interpolate
    EXPECT_EQ(v.EvaluateClamp(0.5f), mid);

    AnimationCurveQuat q;
    q.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0), Quaternionf(0, kInf, 0, 0)));
    q.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(1, 1, 1, 0)));
    EXPECT_EQ(q.Evaluate(0.5f), Quaternionf(0, 0, 0, 1));  // all four hold
}
