// The typed checks and comparisons of the in-scene test framework, and the
// factories that set a check up on a game object.
#include <gtest/gtest.h>

#include "Game/Generic/MemberChecks.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"
#include "ScriptApi/Serialization.h"
#include "ScriptApi/Vector3.h"

namespace Game::test
{
namespace
{
// The int32 comparison shows how a value type is handled, where neither the checked value nor the
// operand can be null.
struct IntEquals : SameTypeComparison<int32_t>
{
    bool CompareTyped(const int32_t& a, const int32_t& b) override { return a == b; }
};
// Used for its operand type only: the tests set its constant and read its accepted types, but
// never evaluate it.
struct FloatAbove : SameTypeComparison<float>
{
    bool CompareTyped(const float& a, const float& b) override { return a > b; }
};
// Compares only whether both references are null, not their text. It covers the reference type
// case, where null is a legal operand.
struct TextIsNull : SameTypeComparison<OrvanEngine::Ref<OrvanEngine::String>>
{
    // Shows that the null operand really reached CompareTyped instead of being answered earlier.
    bool sawNull = false;
    bool CompareTyped(const OrvanEngine::Ref<OrvanEngine::String>& a, const OrvanEngine::Ref<OrvanEngine::String>& b) override
    {
        sawNull = b.IsNullReference();
        return a.IsNullReference() == b.IsNullReference();
    }
};
// Treats two vectors as equal when their lengths differ by less than 0.001, whatever their
// directions.
struct Magnitude : ApproximateComparer<OrvanEngine::Vector3>
{
    bool CompareTyped(const OrvanEngine::Vector3& a, const OrvanEngine::Vector3& b) override
    {
        return ApproximatelyEqual(a.get_magnitude(), b.get_magnitude(), 0.001);
    }
};

// Registers the comparison classes as script classes and destroys the assets that the tests
// create.
class Checks : public GameWorld
{
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        // The registration outlasts a single test, while SetUp runs before each one. The static
        // flag makes the classes register once per process.
        static bool registered = false;
        if (registered)
            return;
        registered = true;
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameCheckTest.dll");
        img.Class<IntEquals>("Game.Test", "IntEquals").Base<MemberComparison>();
        img.Class<FloatAbove>("Game.Test", "FloatAbove").Base<MemberComparison>();
        img.Class<TextIsNull>("Game.Test", "TextIsNull").Base<MemberComparison>();
        img.Class<Magnitude>("Game.Test", "Magnitude").Base<MemberComparison>();
    }
    // CreateInstance needs T to be registered in SetUp. The new asset is also recorded in made,
    // which lets callers keep a plain reference to it until TearDown.
    template <class T>
    OrvanEngine::Ref<T> Make()
    {
        OrvanEngine::Ref<T> t = OrvanEngine::ScriptableObject::CreateInstance<T>();
        made.push_back(OrvanEngine::Ref<OrvanEngine::Object>(t.Get()));
        return t;
    }
    void TearDown() override
    {
        // The assets are destroyed explicitly, and while the base world still exists.
        for (const auto& o : made)
            OrvanEngine::Object::DestroyImmediate(o);
        made.clear();
        GameWorld::TearDown();
    }
    // Filled by Make, and by the factory test for the checks that the factories create themselves.
    std::vector<OrvanEngine::Ref<OrvanEngine::Object>> made;
};

// Covers how boxed operands are unpacked: the boxed type must match exactly, and null is accepted
// only for reference types.
TEST_F(Checks, TypedComparisonsConvertTheirOperandsOnce)
{
    IntEquals& eq = *Make<IntEquals>();
    EXPECT_EQ(eq.constant, 0);
    EXPECT_EQ(*static_cast<const int32_t*>(OrvanEngine::Unbox(eq.GetDefaultConstant().Get())), 0);
    eq.SetConstant(OrvanEngine::BoxValue<int32_t>(4));
    EXPECT_EQ(eq.constant, 4);
    eq.operandMode = ComparisonOperand::Constant;
    EXPECT_TRUE(eq.Evaluate(OrvanEngine::BoxValue<int32_t>(4)));
    EXPECT_FALSE(eq.Evaluate(OrvanEngine::BoxValue<int32_t>(5)));
    // 4.0f equals the constant in value, but a boxed float is not converted to int32, so the cast
    // fails.
    EXPECT_THROW(eq.Evaluate(OrvanEngine::BoxValue<float>(4.0f)), OrvanEngine::InvalidCastException);
    EXPECT_THROW(eq.Evaluate(nullptr), OrvanEngine::NullReferenceException);
    // In this mode the operand is null, which an int32 cannot hold, so evaluating raises an error
    // instead of comparing with 0.
    eq.operandMode = ComparisonOperand::Null;
    EXPECT_THROW(eq.Evaluate(OrvanEngine::BoxValue<int32_t>(4)), OrvanEngine::ArgumentException) << "a value type needs an operand";

    FloatAbove& above = *Make<FloatAbove>();
    EXPECT_THROW(above.SetConstant(OrvanEngine::BoxValue<int32_t>(1)), OrvanEngine::InvalidCastException) << "exactly the operand type";
    EXPECT_THROW(above.SetConstant(nullptr), OrvanEngine::NullReferenceException);
    EXPECT_EQ(above.GetAcceptedMemberTypes(), std::vector<CheckType>{OrvanEngine::GetCoreScriptClass(OrvanEngine::kCoreSingle)});
    EXPECT_TRUE(above.UsesCachedPath());

    TextIsNull& text = *Make<TextIsNull>();
    text.operandMode = ComparisonOperand::Null;
    EXPECT_TRUE(text.Evaluate(nullptr)) << "a reference operand may be null";
    EXPECT_TRUE(text.sawNull);
    EXPECT_THROW(text.Evaluate(OrvanEngine::BoxValue<int32_t>(1)), OrvanEngine::InvalidCastException);
    // Null is a valid constant for a reference type, whereas the same call on FloatAbove throws.
    text.SetConstant(nullptr);
    EXPECT_FALSE(text.constant);

    Magnitude& m = *Make<Magnitude>();
    m.operandMode = ComparisonOperand::Constant;
    // (0, 3, 4) has length sqrt(9 + 16) = 5, the same as (5, 0, 0), so they match although no
    // component does.
    m.constant = OrvanEngine::Vector3(0, 3, 4);
    EXPECT_TRUE(m.Evaluate(OrvanEngine::BoxValue(OrvanEngine::Vector3(5, 0, 0))));
}

// The difference must be strictly below the tolerance, so even 0 and 0 are unequal at tolerance 0.
// Any NaN, including a NaN tolerance, makes the comparison false. 1 and 1.00005 differ by about
// 0.00005 and pass at 0.0001; 1 and 1.001 do not.
TEST(ApproximateComparisons, NearZeroNearEachOtherAndNaN)
{
    using A = ApproximateComparer<float>;
    struct Case
    {
        float a, b;
        double tolerance;
        bool equal;
    };
    for (const Case& c : std::vector<Case>{{0.00005f, -0.00005f, 0.0001, true},
                                           {1.0f, 1.00005f, 0.0001, true},
                                           {1.0f, 1.001f, 0.0001, false},
                                           {0.0f, 0.0f, 0.0, false},
                                           {NAN, NAN, 1.0, false},
                                           {1.0f, 1.0f, NAN, false}})
        EXPECT_EQ(A::ApproximatelyEqual(c.a, c.b, c.tolerance), c.equal) << c.a << " " << c.b << " " << c.tolerance;
}

TEST_F(Checks, FactoriesSetTheCheckUpOnItsObject)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Checked");
    OrvanEngine::Ref<CheckHost> host;
    // The factory records the line it is called from. The call must stay on the line right after
    // this one, or the creationLine check below fails.
    const int line = __LINE__ + 1;
    OrvanEngine::Ref<IntEquals> check = CheckFactory::AddWithCheck<IntEquals>(host, 3, go, "health");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->get_gameObject().Get(), go.Get());
    EXPECT_EQ(host->events, 3);
    EXPECT_EQ(host->check.Get(), check.Get());
    EXPECT_EQ(check->target.Get(), go.Get());
    EXPECT_EQ(check->PathText(), "health");
    // The recorded path starts at Game/ and is not absolute, so moving this file means changing
    // the text here.
    EXPECT_EQ(host->creationFile, "Game/Tests/CheckTests.cpp");
    EXPECT_EQ(host->creationLine, line);

    OrvanEngine::Ref<CheckHost> h2;
    // A null constant switches the check to the Null operand mode, while a boxed value selects
    // Constant and is stored.
    auto withNull = CheckFactory::AddWithConstant<IntEquals>(h2, 1, go, "x", nullptr);
    EXPECT_EQ(withNull->operandMode, ComparisonOperand::Null);
    auto withConstant = CheckFactory::AddWithConstant<IntEquals>(h2, 1, go, "x", OrvanEngine::BoxValue<int32_t>(9));
    EXPECT_EQ(withConstant->operandMode, ComparisonOperand::Constant);
    EXPECT_EQ(withConstant->constant, 9);
    OrvanEngine::Ref<OrvanEngine::GameObject> other = OrvanEngine::New<OrvanEngine::GameObject>("Other");
    auto withOther = CheckFactory::AddWithOther<IntEquals>(h2, 1, go, "x", other, "y");
    EXPECT_EQ(withOther->otherTarget.Get(), other.Get());
    EXPECT_EQ(withOther->OtherPathText(), "y");
    // One host from AddWithCheck, two from AddWithConstant and one from AddWithOther. Reusing h2
    // only redirects the variable; each call still adds its own host.
    EXPECT_EQ(go->GetComponents<CheckHost>().Length(), 4);
    // This form does not hand the host back, yet it adds one like the others.
    CheckFactory::AddWithCheck<IntEquals, CheckHost>(1, go, "short");
    EXPECT_EQ(go->GetComponents<CheckHost>().Length(), 5);

    // Both variables start with other values, so the checks show that an empty site overwrites
    // them with an empty text and -1.
    std::string file = "x";
    int32_t noLine = 0;
    CheckFactory::RecordSite(file, noLine, SourceSite());
    EXPECT_EQ(file, "") << "no file information";
    EXPECT_EQ(noLine, -1);
    OrvanEngine::Ref<CheckHost> h3;
    EXPECT_THROW(CheckFactory::AddWithCheck<IntEquals>(h3, 1, OrvanEngine::Ref<OrvanEngine::GameObject>(), "x"), OrvanEngine::NullReferenceException);
    // These checks were not made through Make, so they are collected from their hosts for TearDown
    // to destroy.
    for (const OrvanEngine::Ref<CheckHost>& h : go->GetComponents<CheckHost>())
        made.push_back(OrvanEngine::Ref<OrvanEngine::Object>(h->check.Get()));
    EXPECT_TRUE(check) << "a registered data asset with its native object";
}
} // namespace
} // namespace Game::test
