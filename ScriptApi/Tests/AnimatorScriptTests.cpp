// The animator from script code: each call reaches its engine call with its
// arguments, the short cross-fade's defaults, the controller, the records' name
// tests and parameter equality, and a call the engine does not offer.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ScriptApi/Animator.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestAnimator.h"

namespace OrvanEngine::scripttest
{
namespace
{
struct ScriptAnimators : ScriptWorld
{
    void SetUp() override
    {
        EnsureTestAnimator();
        ScriptWorld::SetUp();
        // Emptied before the animator is made, so whatever its creation records stays in the list;
        // a test that compares the whole list empties it again first.
        TestAnimatorCalls().clear();
        go = New<GameObject>("Hero");
        animator = go->AddComponent<Animator>();
        ASSERT_TRUE(animator);
    }
    void TearDown() override
    {
        // Destroyed at once and while the script world is still up; the clear after it also drops
        // anything the destruction recorded.
        Object::DestroyImmediate(go);
        TestAnimatorCalls().clear();
        ScriptWorld::TearDown();
    }
    Ref<GameObject> go;
    Ref<Animator> animator;
};

// Makes a new record on each call, with type, int and bool fixed, so two results differ only in
// name or default float and can't be equal by being the same object. A null name stays a null
// reference, not an empty string.
Ref<AnimatorControllerParameter> Parameter(const char* name, float defaultFloat)
{
    Ref<AnimatorControllerParameter> p = New<AnimatorControllerParameter>();
    p->m_Name = name ? String::New(name) : nullptr;
    p->m_Type = 1;
    p->m_DefaultFloat = defaultFloat;
    p->m_DefaultInt = 3;
    p->m_DefaultBool = true;
    return p;
}
} // namespace

TEST_F(ScriptAnimators, EachCallReachesItsEngineCallWithItsArguments)
{
    struct Case
    {
        std::function<void(Animator&)> call;
        std::string recorded;
    };
    // Captured by reference in the table below, so it has to outlive the loop.
    const Ref<String> jump = String::New("Jump");
    const Case cases[] = {
        {[&](Animator& a) { a.SetTrigger(jump); }, "SetTriggerString Jump"},
        {[](Animator& a) { a.SetTrigger(5); }, "SetTriggerID 5"},
        {[&](Animator& a) { a.ResetTrigger(jump); }, "ResetTriggerString Jump"},
        {[](Animator& a) { a.ResetTrigger(-6); }, "ResetTriggerID -6"},
        {[](Animator& a) { a.SetFloat(7, 0.25f); }, "SetFloatID 7 0.25"},
        {[](Animator& a) { EXPECT_EQ(a.GetFloat(7), 0.5f); }, "GetFloatID 7"},
        {[](Animator& a) { a.SetBool(8, true); }, "SetBoolID 8 true"},
        {[](Animator& a) { EXPECT_TRUE(a.GetBool(8)); }, "GetBoolID 8"},
        {[](Animator& a) { a.SetInteger(9, -2); }, "SetIntegerID 9 -2"},
        {[](Animator& a) { EXPECT_EQ(a.GetInteger(9), 7); }, "GetIntegerID 9"},
        {[](Animator& a) { a.Play(10, 1, 0.5f); }, "Play 10 1 0.5"},
        {[](Animator& a) { a.CrossFade(11, 0.2f, 2, 0.75f); }, "CrossFade 11 0.2 2 0.75"},
        {[](Animator& a) { a.CrossFade(12, 0.3f); }, "CrossFade 12 0.3 -1 -inf"},
        {[](Animator&) { EXPECT_EQ(Animator::StringToHash(String::New("Run")), 42); }, "StringToHash Run"},
        {[](Animator& a)
         {
             const AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(3);
             EXPECT_EQ(info.get_fullPathHash(), 11);
             EXPECT_TRUE(info.get_loop());
             EXPECT_EQ(info.get_shortNameHash(), 0) << "the rest zero-filled";
         },
         "GetCurrentAnimatorStateInfo 3"},
    };
    for (const Case& c : cases)
    {
        TestAnimatorCalls().clear();
        c.call(*animator);
        // Compares the whole list, so a second engine call fails the case just as a wrong argument
        // does.
        EXPECT_EQ(TestAnimatorCalls(), std::vector<std::string>{c.recorded});
    }
}

TEST_F(ScriptAnimators, TheControllerIsTheOneSetAndNullWithoutOne)
{
    EXPECT_TRUE(animator->get_runtimeAnimatorController() == nullptr);
    const Ref<RuntimeAnimatorController> controller = MakeTestAnimatorController();
    animator->set_runtimeAnimatorController(controller);
    EXPECT_TRUE(animator->get_runtimeAnimatorController() == controller);
    DestroyTestAnimatorController(controller);
    // No one set the controller back to null: the getter has to notice by itself that the object
    // it refers to was destroyed.
    EXPECT_TRUE(animator->get_runtimeAnimatorController() == nullptr) << "a destroyed controller is gone";
}

TEST_F(ScriptAnimators, ACallTheEngineDoesNotOfferRaisesWithItsSignature)
{
    // The message is built from the full type name, the method and the parameter types under their
    // System names, so a float shows as System.Single.
    EXPECT_EQ(RaisedMessage<MissingMethodException>([&] { (void)animator->get_layerCount(); }), "OrvanEngine.Animator::get_layerCount()");
    EXPECT_EQ(RaisedMessage<MissingMethodException>([&] { animator->set_speed(2.0f); }), "OrvanEngine.Animator::set_speed(System.Single)");
}

TEST_F(ScriptAnimators, StateNamesMatchAnyOfTheThreeHashesThroughTheEnginesHash)
{
    // The stand-in hashes every name to 42.
    struct Case
    {
        int32_t shortName, name, fullPath;
        bool matches;
    };
    // One matching hash is enough, whichever of the three it is; 1, 2, 3 all differ from 42 and
    // give no match.
    const Case cases[] = {{42, 0, 0, true}, {0, 42, 0, true}, {0, 0, 42, true}, {1, 2, 3, false}};
    for (const Case& c : cases)
    {
        AnimatorStateInfo info;
        info.m_Name = c.shortName;
        info.m_Path = c.name;
        info.m_FullPath = c.fullPath;
        EXPECT_EQ(info.IsName(String::New("Base.Idle")), c.matches);
    }
    AnimatorTransitionInfo transition;
    transition.m_FullPath = 42;
    // Drops the hashing done by the loop above, so the count below belongs to one IsName call.
    TestAnimatorCalls().clear();
    EXPECT_TRUE(transition.IsName(String::New("T")));
    EXPECT_EQ(TestAnimatorCalls().size(), 2u) << "the name is hashed for each comparison";
    // The same value has to answer false to one getter and true to the other, which would catch
    // the two being swapped.
    transition.m_TransitionType = 4;
    EXPECT_FALSE(transition.get_typeFlag1());
    EXPECT_TRUE(transition.get_typeFlag2());
}

TEST_F(ScriptAnimators, ParameterRecordsAreEqualByFieldsAndHashTheirName)
{
    EXPECT_TRUE(Parameter("Speed", 1.5f)->Equals(Parameter("Speed", 1.5f)));
    EXPECT_TRUE(Parameter(nullptr, 1.5f)->Equals(Parameter(nullptr, 1.5f))) << "two null names are equal";
    EXPECT_FALSE(Parameter("Speed", 1.5f)->Equals(Parameter("speed", 1.5f)));
    // NaN compares unequal to itself, so comparing the floats by value makes two otherwise
    // identical records differ.
    EXPECT_FALSE(Parameter("Speed", NAN)->Equals(Parameter("Speed", NAN))) << "a NaN default never equals";
    EXPECT_FALSE(Parameter("Speed", 1.5f)->Equals(String::New("Speed")));
    // The hash starts at 0 and takes h = 31 * h + unit: 'a' gives 97, then 'b' gives 31 * 97 + 98
    // = 3105.
    EXPECT_EQ(Parameter("ab", 0)->GetHashCode(), 31 * 97 + 98);
    // The two bytes C3 A9 are one UTF-16 unit, 233, so hashing the UTF-8 bytes would give another
    // result. 233 * 31^5 is already past 2^32, so the sum wraps by the sixth unit; the expected
    // value is computed unsigned, where wrapping is defined, and then cast.
    EXPECT_EQ(Parameter("\xC3\xA9t\xC3\xA9 longer than seven", 0)->GetHashCode(), [] {
        uint32_t h = 0;
        for (char16_t c : std::u16string(u"\u00e9t\u00e9 longer than seven"))
            h = 31u * h + c;
        return static_cast<int32_t>(h);
    }()) << "wraps at 32 bits over UTF-16 units";
    // Equals accepts a null name but hashing one raises, so such a record can be compared yet
    // can't serve as a hash key.
    EXPECT_FALSE(RaisedMessage<NullReferenceException>([] { (void)Parameter(nullptr, 0)->GetHashCode(); }).empty());
}
} // namespace OrvanEngine::scripttest
