/*
 * Checks script animation curves through their public calls: how keys are taken in, what a curve
 * answers outside its keys, and what is raised for bad indices or missing native data. The fixture
 * prepares the script world and then the curve bindings, which the curves need before one can be
 * created. Failing calls go through Raised, which turns the expected exception into its message.
 * The last test takes the native pointer out of a curve and has to put it back before the curve is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Tests/ScriptWorld.h"

using namespace OrvanEngine;

namespace
{
class ScriptCurves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripttest::EnsureScriptWorld();
        RegisterCurveBindings();
    }
};

// Catches only E; an exception of another type goes on and fails the test. The text returned when
// nothing was raised cannot be mistaken for an exception with an empty message.
template <class E, class F>
std::string Raised(F f)
{
    try
    {
        f();
    }
    catch (const E& e)
    {
        return e.what();
    }
    return "(nothing raised)";
}
}

TEST_F(ScriptCurves, KeysAreCopiedFilteredAndSorted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three keys go in, out of order and one with a NaN time. That one is dropped, since it has no
    // place in an order by time, and the others come out as time 1, then 2.
    Ref<AnimationCurve> curve = New<AnimationCurve>(Array<Keyframe>::From({Keyframe(2, 20), Keyframe(nan, 5), Keyframe(1, 10)}));
    ASSERT_EQ(curve->get_length(), 2);
    EXPECT_EQ(curve->get_Item(0).get_time(), 1.0f);
    EXPECT_EQ(curve->get_Item(1).get_value(), 20.0f);
    Ref<Array<Keyframe>> keys = curve->get_keys();
    ASSERT_EQ(keys->Length(), 2);
    EXPECT_EQ((*keys)[1].get_time(), 2.0f);
    EXPECT_EQ(ScriptClassOf<Keyframe>(), keys->ElementClass());

    // The result is the index of the new key: 1.5 falls between 1 and 2, so it becomes key 1.
    EXPECT_EQ(curve->AddKey(Keyframe(1.5f, 15)), 1);
    EXPECT_EQ(curve->AddKey(Keyframe(1.5f, 99)), -1);  // a key already has that time
    EXPECT_EQ(curve->get_length(), 3);
    // The refused key changed nothing: the value is 15 and not 99.
    EXPECT_EQ(curve->get_Item(1).get_value(), 15.0f);

    // Null is taken as no keys at all. The curve stays usable, evaluates to 0 and returns an empty
    // array, not null.
    curve->set_keys(nullptr);
    EXPECT_EQ(curve->get_length(), 0);
    EXPECT_EQ(curve->Evaluate(3.0f), 0.0f);
    EXPECT_EQ(curve->get_keys()->Length(), 0);
}

TEST_F(ScriptCurves, EvaluationClampsOutsideTheKeys)
{
    Ref<AnimationCurve> one = New<AnimationCurve>(Array<Keyframe>::From({Keyframe(1, 7)}));
    EXPECT_EQ(one->Evaluate(-100), 7.0f);
    EXPECT_EQ(one->Evaluate(100), 7.0f);
    // From (0, 0) to (2, 4) the slope is 4 / 2 = 2, which both inner tangents must have; at 0.5
    // the curve is therefore at 1.
    Ref<AnimationCurve> line = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_EQ(line->get_Item(0).get_outTangent(), 2.0f);
    EXPECT_EQ(line->get_Item(1).get_inTangent(), 2.0f);
    EXPECT_NEAR(line->Evaluate(0.5f), 1.0f, 1e-6f);
    // Held at the last key's value; carried on along the slope it would be 6.
    EXPECT_EQ(line->Evaluate(3.0f), 4.0f);
    EXPECT_EQ(New<AnimationCurve>()->get_length(), 0);
}

TEST_F(ScriptCurves, BadIndicesAndReleasedCurves)
{
    Ref<AnimationCurve> curve = AnimationCurve::Linear(0, 0, 1, 1);
    // The curve has keys 0 and 1, so 2 is the first index past the end. The message is the name of
    // the native method that refused.
    EXPECT_EQ(Raised<IndexOutOfRangeException>([&] { curve->RemoveKey(2); }), "RemoveKey");
    EXPECT_EQ(Raised<IndexOutOfRangeException>([&] { curve->RemoveKey(-1); }), "RemoveKey");
    EXPECT_EQ(Raised<IndexOutOfRangeException>([&] { curve->get_Item(2); }), "GetKey");
    curve->RemoveKey(0);
    EXPECT_EQ(curve->get_length(), 1);

    // A curve whose native data is gone: "GetRef", except that a negative index is tested first.
    AnimationCurve released;
    // Kept aside and put back at the end of the test, so that the curve's destructor finds its
    // native data again and can free it.
    void* native = released.m_Ptr;
    released.m_Ptr = nullptr;
    EXPECT_EQ(Raised<NullReferenceException>([&] { released.Evaluate(0); }), "GetRef");
    EXPECT_EQ(Raised<NullReferenceException>([&] { released.get_length(); }), "GetRef");
    EXPECT_EQ(Raised<NullReferenceException>([&] { released.RemoveKey(0); }), "GetRef");
    EXPECT_EQ(Raised<IndexOutOfRangeException>([&] { released.RemoveKey(-1); }), "RemoveKey");
    released.m_Ptr = native;
}
