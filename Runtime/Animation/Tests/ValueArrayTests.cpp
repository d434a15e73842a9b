/*
 * Checks how the value arrays are laid out from a constant, mixed by weight, layered, taken
 * relative to a reference, offset by a scaled difference and copied through index maps.
 * ValueFixture describes a constant with one value of each blended kind and hands out fresh arrays
 * and masks for it, so a test can change one array without touching another. The mixing tests keep
 * one order: weighted adds into an accumulator that share a mask and a weight set, then the
 * finishing call. The expected numbers are small enough to work out by hand.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/ValueArray.h"

namespace
{
using namespace rozezaz::animation;
using rozezaz::math::float4;
using rozezaz::memory::ChainedAllocator;

// One value of every blended kind: a float, an int, a position, a quaternion, a scale.
struct ValueFixture
{
    // What the fixture hands out is allocated here and no test frees it singly, so treat those
    // pointers as valid only while the fixture lives.
    ChainedAllocator alloc{1 << 16};
    ValueArrayConstant* constant = nullptr;
    ValueFixture()
    {
        // The constant starts as five floats with indices that run on, so the loop has to rewrite
        // both the type and the index of every entry.
        constant = CreateValueArrayConstant(kFloatType, 5, alloc);
        const uint32_t types[5] = {kFloatType, kInt32Type, kPositionType, kQuaternionType, kScaleType};
        for (uint32_t i = 0; i < 5; ++i)
        {
            constant->m_ValueArray[i].m_Type = types[i];
            // An index counts within its own kind, not over the whole constant. Each entry here is
            // the first of its kind, hence 0 for all five.
            constant->m_ValueArray[i].m_Index = 0;
        }
    }
    // Every call makes a new array that starts out with the default values.
    ValueArray* Values() { return CreateValueArray(*constant, alloc); }
    // Tests pass an all-true mask to let every value through, and an all-false one as the starting
    // state of the mask that goes with an accumulator or output.
    ValueArrayMask* Mask(bool flag)
    {
        ValueArrayMask* m = CreateValueArrayMask(*constant, alloc);
        FillValueArrayMask(*m, flag);
        return m;
    }
};

TEST(RozezazValueArray, CreationCountsEachKindWithItsDefaults)
{
    ChainedAllocator alloc;
    ValueArrayConstant* c = CreateValueArrayConstant(kTriggerType, 3, alloc);
    // Triggers and bools are counted together: two triggers and this bool give a bool count of 3,
    // so the index 2 given at creation still fits after the change of type.
    c->m_ValueArray[2].m_Type = kBoolType;
    EXPECT_EQ(c->m_ValueArray[2].m_Index, 2u);
    ValueArray* v = CreateValueArray(*c, alloc);
    ASSERT_EQ(v->m_BoolCount, 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(v->m_BoolValues[i]);
    EXPECT_EQ(v->m_FloatCount, 0u);
    // A kind with no values has a null pointer, so its count must be looked at before its values
    // are read.
    EXPECT_TRUE(v->m_FloatValues.IsNull());
    ValueArrayMask* m = CreateValueArrayMask(*c, alloc);
    EXPECT_EQ(m->m_BoolCount, 0u);   // masks cover no bools

    ValueFixture f;
    ValueArray* d = f.Values();
    // Zero-filled memory would fail here: a quaternion starts as the identity and a scale as 1,
    // while a position starts at 0.
    EXPECT_EQ(d->m_QuaternionValues[0].w, 1.0f);
    EXPECT_EQ(d->m_ScaleValues[0].y, 1.0f);
    EXPECT_EQ(d->m_PositionValues[0].x, 0.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d->m_QuaternionValues.Get()) % 16, 0u);
    // Asking for 2 of the 5 entries keeps the first two, the float and the int.
    ValueArrayConstant* copy = CopyValueArrayConstant(*f.constant, 2, f.alloc);
    ASSERT_EQ(copy->m_Count, 2u);
    EXPECT_EQ(copy->m_ValueArray[1].m_Type, uint32_t(kInt32Type));
}

TEST(RozezazValueArray, MixerWeightsFinishAgainstTheDefaults)
{
    ValueFixture f;
    struct Case
    {
        float w1, w2, expected;   // floats 4 and 8, default 100
    };
    // Weights summing to 1 take nothing of the default; 0.5 takes half of it.
    const Case cases[] = {{0.25f, 0.75f, 7.0f}, {0.25f, 0.25f, 53.0f}};
    for (const Case& c : cases)
    {
        // Everything is made anew for each case, since the accumulator, weights and mask carry
        // state from one add to the next.
        ValueArray* acc = f.Values();
        ValueArrayWeights* w = CreateValueArrayWeights(*f.constant, f.alloc);
        ValueArrayMask* m = f.Mask(false);
        ValueArrayMask* all = f.Mask(true);
        ValueArray* a = f.Values();
        ValueArray* b = f.Values();
        ValueArray* d = f.Values();
        a->m_FloatValues[0] = 4;
        b->m_FloatValues[0] = 8;
        d->m_FloatValues[0] = 100;
        // Case one gives 0.25 * 4 + 0.75 * 8 = 7. Case two gives 0.25 * 4 + 0.25 * 8 = 3, and
        // finishing adds 0.5 * 100 for the missing weight, 53 in all.
        ValueArrayWeightedAdd(*acc, *w, *m, *a, *all, c.w1);
        ValueArrayWeightedAdd(*acc, *w, *m, *b, *all, c.w2);
        // The exact comparison holds because 0.25 and 0.75 have exact float values. In the other
        // case the sum is still 3 at this point, so there is nothing to compare yet.
        if (c.w1 + c.w2 == 1.0f)
        {
            EXPECT_FLOAT_EQ(acc->m_FloatValues[0], c.expected) << "before finishing";
        }
        ValueArrayFinishWeighted(*acc, *m, *w, d);
        EXPECT_FLOAT_EQ(acc->m_FloatValues[0], c.expected) << c.w1 << " + " << c.w2;
    }
}

// q and -q are the same rotation, yet a plain sum of the two is zero. The add therefore has to
// turn the second input to the side already accumulated.
TEST(RozezazValueArray, OppositeQuaternionsAccumulateInOneHemisphere)
{
    ValueFixture f;
    ValueArray* acc = f.Values();
    ValueArrayWeights* w = CreateValueArrayWeights(*f.constant, f.alloc);
    ValueArrayMask* m = f.Mask(false);
    ValueArrayMask* all = f.Mask(true);
    ValueArray* a = f.Values();
    ValueArray* b = f.Values();
    // The squares of these components sum to 0.85, so they are normalised first; the finished
    // result is compared with q and has unit length.
    const float4 q = rozezaz::math::quatNormalize(float4(-0.2f, -0.4f, -0.1f, -0.8f));
    a->m_QuaternionValues[0] = q;
    b->m_QuaternionValues[0] = float4(-q.x, -q.y, -q.z, -q.w);
    ValueArrayWeightedAdd(*acc, *w, *m, *a, *all, 1);
    // An all-negative first input onto the empty accumulator is not flipped.
    EXPECT_FLOAT_EQ(acc->m_QuaternionValues[0].w, q.w);
    // The input -q is turned back to q, so the accumulator holds 2q rather than nothing.
    ValueArrayWeightedAdd(*acc, *w, *m, *b, *all, 1);
    EXPECT_FLOAT_EQ(acc->m_QuaternionValues[0].x, 2 * q.x);
    // Finishing brings the sum of length 2 back to length 1. The weights have passed 1, so no
    // defaults are needed and null is accepted.
    ValueArrayFinishWeighted(*acc, *m, *w, nullptr);
    EXPECT_NEAR(acc->m_QuaternionValues[0].x, q.x, 1e-6f);
    EXPECT_NEAR(acc->m_QuaternionValues[0].w, q.w, 1e-6f);

    EXPECT_NEAR(ReciprocalSqrtRefined(4.0f), 0.5f, 1e-7f);
}

TEST(RozezazValueArray, IntsTakeTheHeaviestInputAndALayerAboveHalf)
{
    ValueFixture f;
    ValueArray* acc = f.Values();
    ValueArrayWeights* w = CreateValueArrayWeights(*f.constant, f.alloc);
    ValueArrayMask* m = f.Mask(false);
    ValueArrayMask* all = f.Mask(true);
    ValueArray* a = f.Values();
    ValueArray* b = f.Values();
    a->m_IntValues[0] = 11;
    b->m_IntValues[0] = 22;
    // Ints are chosen, not averaged. At equal weights of 0.3 the second input does not replace the
    // first: it would have to be strictly heavier.
    ValueArrayWeightedAdd(*acc, *w, *m, *a, *all, 0.3f);
    ValueArrayWeightedAdd(*acc, *w, *m, *b, *all, 0.3f);
    EXPECT_EQ(acc->m_IntValues[0], 11) << "a tie keeps the first";

    struct Case
    {
        float weight;
        int32_t expected;
    };
    // The threshold is strict as well: at exactly 0.5 the 5 below stays, at 0.51 the layer's 9
    // takes over.
    for (const Case& c : {Case{0.5f, 5}, Case{0.51f, 9}})
    {
        ValueArray* defaults = f.Values();
        ValueArray* out = f.Values();
        ValueArray* layer = f.Values();
        // Nothing is pending, so the layer competes with the 5 already in the output and not with
        // the defaults.
        ValueArrayMask* pending = f.Mask(false);
        out->m_IntValues[0] = 5;
        layer->m_IntValues[0] = 9;
        ValueArrayBlendLayer(*defaults, *layer, *all, false, *out, *pending, c.weight);
        EXPECT_EQ(out->m_IntValues[0], c.expected) << c.weight;
    }
}

TEST(RozezazValueArray, LayersBlendOverrideAndAdditive)
{
    ValueFixture f;
    ValueArrayMask* all = f.Mask(true);
    ValueArray* defaults = f.Values();
    defaults->m_FloatValues[0] = 10;
    defaults->m_PositionValues[0] = float4(1, 1, 1, 0);
    ValueArray* layer = f.Values();
    layer->m_FloatValues[0] = 20;
    layer->m_PositionValues[0] = float4(3, 5, 7, 0);
    // One radian about y has y = sin(0.5). Half way from the identity is half a radian, which
    // gives the sin(0.25) checked below.
    layer->m_QuaternionValues[0] = rozezaz::math::quatAxisAngle(rozezaz::math::float3(0, 1, 0), 1.0f);

    // Pending values blend against the defaults, and stop being pending.
    ValueArray* out = f.Values();
    ValueArrayMask* pending = f.Mask(true);
    // At weight 0.5 the float goes from the default 10 towards 20 and gives 15; the position's y
    // goes from 1 towards 5 and gives 3.
    ValueArrayBlendLayer(*defaults, *layer, *all, false, *out, *pending, 0.5f);
    EXPECT_FLOAT_EQ(out->m_FloatValues[0], 15.0f);
    EXPECT_FLOAT_EQ(out->m_PositionValues[0].y, 3.0f);
    EXPECT_FALSE(pending->m_FloatValues[0]);
    EXPECT_NEAR(out->m_QuaternionValues[0].y, std::sin(0.25f), 1e-6f);   // half way: n(identity + q) / 2

    // Additive at weight 0 leaves the base (the layer quaternion's w positive).
    ValueArray* base = f.Values();
    base->m_FloatValues[0] = 2;
    base->m_PositionValues[0] = float4(4, 4, 4, 0);
    base->m_QuaternionValues[0] = rozezaz::math::quatAxisAngle(rozezaz::math::float3(1, 0, 0), 0.3f);
    const float4 q0 = base->m_QuaternionValues[0];
    ValueArrayMask* none = f.Mask(false);
    ValueArrayBlendLayer(*defaults, *layer, *all, true, *base, *none, 0.0f);
    EXPECT_FLOAT_EQ(base->m_FloatValues[0], 2.0f);
    EXPECT_FLOAT_EQ(base->m_PositionValues[0].x, 4.0f);
    EXPECT_NEAR(base->m_QuaternionValues[0].x, q0.x, 1e-6f);
    EXPECT_NEAR(base->m_QuaternionValues[0].w, q0.w, 1e-6f);
    // The same base is used again, so these numbers rely on the weight 0 call having changed
    // nothing. The layer is added whole, not as its distance from the defaults: 2 + 20 = 22 and 4
    // + 7 = 11.
    ValueArrayBlendLayer(*defaults, *layer, *all, true, *base, *none, 1.0f);
    EXPECT_FLOAT_EQ(base->m_FloatValues[0], 22.0f);
    EXPECT_FLOAT_EQ(base->m_PositionValues[0].z, 11.0f);
}

TEST(RozezazValueArray, ReferenceAndLoopDifference)
{
    ValueFixture f;
    ValueArrayMask* all = f.Mask(true);
    ValueArray* ref = f.Values();
    ValueArray* v = f.Values();
    ref->m_FloatValues[0] = 3;
    v->m_FloatValues[0] = 10;
    ref->m_QuaternionValues[0] = rozezaz::math::quatAxisAngle(rozezaz::math::float3(0, 0, 1), 0.4f);
    v->m_QuaternionValues[0] = rozezaz::math::quatAxisAngle(rozezaz::math::float3(0, 0, 1), 1.0f);
    // The second array is changed in place: 10 - 3 = 7, and 1.0 - 0.4 = 0.6 radians about z, whose
    // half angle gives sin(0.3).
    ValueArraySubtractReference(*ref, *v, *all);
    EXPECT_FLOAT_EQ(v->m_FloatValues[0], 7.0f);
    EXPECT_NEAR(v->m_QuaternionValues[0].z, std::sin(0.3f), 1e-6f);

    ValueArray* e = f.Values();
    ValueArray* s = f.Values();
    ValueArray* o = f.Values();
    e->m_PositionValues[0] = float4(2, 0, 0, 0);
    o->m_PositionValues[0] = float4(1, 1, 1, 0);
    e->m_QuaternionValues[0] = rozezaz::math::quatAxisAngle(rozezaz::math::float3(0, 1, 0), 0.8f);
    // Adds the weighted step from s to e onto o. With s at its defaults, x becomes 1 + 0.5 * (2 -
    // 0) = 2 and the rotation gains half of 0.8 radians.
    ValueArrayAddDifference(*e, *s, *o, *all, 0.5f);
    EXPECT_FLOAT_EQ(o->m_PositionValues[0].x, 2.0f);
    EXPECT_NEAR(std::atan2(o->m_QuaternionValues[0].y, o->m_QuaternionValues[0].w) * 2, 0.4f, 0.02f);
}

TEST(RozezazValueArray, GatherAndScatterByMap)
{
    ChainedAllocator alloc;
    ValueArrayConstant* src = CreateValueArrayConstant(kFloatType, 3, alloc);
    ValueArrayConstant* dst = CreateValueArrayConstant(kFloatType, 2, alloc);
    ValueArray* s = CreateValueArray(*src, alloc);
    ValueArray* d = CreateValueArray(*dst, alloc);
    s->m_FloatValues[0] = 1;
    s->m_FloatValues[1] = 2;
    s->m_FloatValues[2] = 3;
    // Gathering has one entry per destination, naming its source: d[0] takes s[2] = 3, and -1
    // leaves d[1] as it was.
    const int32_t gather[2] = {2, -1};
    GatherValues(*src, *s, *dst, *d, gather);
    EXPECT_EQ(d->m_FloatValues[0], 3.0f);
    EXPECT_EQ(d->m_FloatValues[1], 0.0f);
    // Scattering has one entry per source, naming its destination: s[0] = 1 goes to d[1], and -1
    // drops s[1].
    const int32_t scatter[3] = {1, -1, 7};   // 7: outside, passed over
    ScatterValues(*src, *s, *dst, *d, scatter);
    EXPECT_EQ(d->m_FloatValues[1], 1.0f);
}
} // namespace
