// Random and weighted picks, extremes, enum stepping, dictionary and list
// helpers, statistics and dictionary texts.
#include <gtest/gtest.h>

#include "ScriptApi/Tests/TestFrameDriver.h"

#include <cmath>
#include <memory>

#include "Game/Generic/AppServiceCalls.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
// Adds nothing to the base world; it only groups the tests under one name.
class Collections : public GameWorld
{
};

// The pick walks the entries in order, adding up weights, and stops at the first whose running sum
// reaches the roll. A roll passed in may be 0, which a leading weight-0 entry already satisfies; a
// drawn roll starts at 1.
TEST_F(Collections, IntegerWeightedPicksWithFixedRolls)
{
    // The total is 5, so a given roll is taken modulo 6. 6 becomes 0 and picks A. -1 is 4294967295
    // as an unsigned number, which leaves 3 and picks B.
    const OrderedDict<std::string, int32_t> w{{"A", 0}, {"B", 5}};
    struct Case
    {
        int32_t roll;
        const char* picked;
    };
    // A given roll wraps into [0, total] as an unsigned number.
    for (const Case& c : std::vector<Case>{{0, "A"}, {6, "A"}, {1, "B"}, {3, "B"}, {5, "B"}, {-1, "B"}})
        EXPECT_EQ(CollectionUtil::PickWeighted(w, c.roll), c.picked) << c.roll;
    // The running sums are 2, 2 and 5, and 5 is the first to reach the roll of 3.
    EXPECT_EQ(CollectionUtil::PickWeighted(OrderedDict<std::string, int32_t>{{"A", 2}, {"B", 0}, {"C", 3}}, 3), "C")
        << "a weight-0 entry in the middle is passed by";
    EXPECT_EQ(CollectionUtil::PickWeighted(OrderedDict<std::string, int32_t>{}, 0), "");

    // Drawn rolls cover [1, total]: a weight-0 entry is never drawn.
    ScopedRandomSource fixed;
    // Queued numbers are offsets from the lowest possible draw: 0 means a roll of 1, and 4 means a
    // roll of 5, the total.
    fixed.QueueInt(0);
    EXPECT_EQ(CollectionUtil::PickWeighted(w), "B") << "the lowest draw";
    fixed.QueueInt(4);
    EXPECT_EQ(CollectionUtil::PickWeighted(w), "B") << "the highest draw";
    fixed.QueueInt(0);
    EXPECT_EQ(CollectionUtil::PickWeighted(OrderedDict<int32_t, int32_t>{{7, 1}, {8, 1}}), 7);
    fixed.QueueInt(1);
    EXPECT_EQ(CollectionUtil::PickWeighted(OrderedDict<int32_t, int32_t>{{7, 1}, {8, 1}}), 8);
}

TEST_F(Collections, ProbabilityPicksCheckTheirTotal)
{
    {
        // The weights add up to 0.6 rather than 1, so nothing is picked and one message is logged.
        // The block ends the capture before the valid picks.
        ScriptLogCapture log;
        EXPECT_EQ(CollectionUtil::PickWeighted(OrderedDict<std::string, float>{{"A", 0.3f}, {"B", 0.3f}}), "");
        EXPECT_EQ(log.Count(), 1u);
    }
    ScopedRandomSource fixed;
    // The running sums are about 0.333, 0.666 and 1. A roll of 0.5 lands on B, and the two ends of
    // the range, 0 and 1, must still find A and C.
    const OrderedDict<std::string, float> p{{"A", 0.333f}, {"B", 0.333f}, {"C", 0.334f}};
    fixed.QueueFloat(0.5f);
    EXPECT_EQ(CollectionUtil::PickWeighted(p), "B");
    fixed.QueueFloat(1.0f);
    EXPECT_EQ(CollectionUtil::PickWeighted(p), "C");
    fixed.QueueFloat(0.0f);
    EXPECT_EQ(CollectionUtil::PickWeighted(p), "A");
}

// Each queued integer is used as an index, so the outcome of every pick and shuffle can be worked
// out by hand.
TEST_F(Collections, UniformPicksShufflesAndEnumSteps)
{
    ScopedRandomSource fixed;
    const std::vector<std::string> list{"x", "y", "z"};
    fixed.QueueInt(2);
    EXPECT_EQ(CollectionUtil::PickRandom(list), "z");
    EXPECT_THROW(CollectionUtil::PickRandom(std::vector<int>{}), OrvanEngine::IndexOutOfRangeException);
    fixed.QueueInt(1);
    EXPECT_EQ(CollectionUtil::RandomEnumValue<Shape>(), Shape::Square);

    std::vector<int> one{1};
    // The draw count matters because an unneeded draw would shift all later results of a fixed
    // random sequence.
    const int before = fixed.Draws();
    CollectionUtil::Shuffle(one);
    std::vector<int> none;
    CollectionUtil::Shuffle(none);
    EXPECT_EQ(fixed.Draws(), before) << "0 or 1 element: no draw";
    std::vector<int> two{1, 2};
    // Position 1 swaps with position 0. A list of n elements needs n - 1 draws, here one.
    fixed.QueueInt(0);
    CollectionUtil::Shuffle(two);
    EXPECT_EQ(fixed.Draws(), before + 1);
    EXPECT_EQ(two, (std::vector<int>{2, 1}));
    // Position 3 swaps with itself, position 2 with position 0, giving 3, 2, 1, 4, and position 1
    // with itself.
    std::vector<int> four{1, 2, 3, 4};
    for (int k : {3, 0, 1}) // positions 3, 2, 1 take the element at k
        fixed.QueueInt(k);
    CollectionUtil::Shuffle(four);
    EXPECT_EQ(four, (std::vector<int>{3, 2, 1, 4}));

    // Stepping wraps at both ends: after the last value comes the first, and before the first
    // comes the last.
    EXPECT_EQ(CollectionUtil::NextEnumValue(Shape::Last), Shape::Circle);
    EXPECT_EQ(CollectionUtil::PreviousEnumValue(Shape::Circle), Shape::Last);
    EXPECT_EQ(CollectionUtil::NextEnumValue(Shape::Circle), Shape::Square);
    EXPECT_EQ(CollectionUtil::NextEnumValue(static_cast<Shape>(40)), Shape::Circle) << "unnamed: the first";
    EXPECT_EQ(CollectionUtil::PreviousEnumValue(static_cast<Shape>(40)), Shape::Last) << "unnamed: the last";
    // Parsing is case-sensitive. A name that does not match, or no name at all, gives Red instead
    // of an error.
    EXPECT_EQ(CollectionUtil::ParseEnum<Color>(std::string("blue")), Color::Red);
    EXPECT_EQ(CollectionUtil::ParseEnum<Color>(std::string("Blue")), Color::Blue);
    EXPECT_EQ(CollectionUtil::ParseEnum<Color>(std::nullopt), Color::Red);
}

TEST_F(Collections, ExtremesTextsAndComparisons)
{
    // On a tie the earlier key wins, because a later value must be strictly greater to replace it.
    EXPECT_EQ(CollectionUtil::KeyOfMax(OrderedDict<std::string, double>{{"a", 1}, {"b", 3}, {"c", 3}}), "b");
    EXPECT_EQ(CollectionUtil::KeyOfMax(OrderedDict<std::string, double>{}), "");
    // The search starts from the lowest integer and needs something greater, so an entry holding
    // exactly that value is never chosen.
    EXPECT_EQ(CollectionUtil::KeyOfMax(OrderedDict<std::string, int32_t>{{"a", INT32_MIN}}), "") << "only the lowest integer";
    EXPECT_EQ(CollectionUtil::Capitalize(std::string("a")), "A");
    EXPECT_EQ(CollectionUtil::Capitalize(std::string("ab")), "Ab");
    EXPECT_EQ(CollectionUtil::Capitalize(std::string("")), "");
    EXPECT_EQ(CollectionUtil::Capitalize(std::nullopt), std::nullopt);
    EXPECT_TRUE(MathUtil::IsBetween(1, 1, 3));
    EXPECT_TRUE(MathUtil::IsBetween(3, 1, 3));
    EXPECT_FALSE(MathUtil::IsBetween(4, 1, 3));
    // The sizes must agree, and then each element of the first list is looked up in the second.
    // Both 1s find the same 1, and the unmatched 2 goes unnoticed.
    EXPECT_TRUE(CollectionUtil::SameElements(std::vector<int>{1, 1}, std::vector<int>{1, 2})) << "duplicates are not matched one to one";
    EXPECT_FALSE(CollectionUtil::SameElements(std::vector<int>{1}, std::vector<int>{1, 1}));
    EXPECT_TRUE(CollectionUtil::SameElements(std::vector<int>{}, std::vector<int>{}));
    // Both bounds belong to the range, so 0 to 5 holds six values: 6 wraps to 0 and -1 to 5.
    EXPECT_EQ(MathUtil::Wrap(6, 0, 5), 0);
    EXPECT_EQ(MathUtil::Wrap(-1, 0, 5), 5);
    EXPECT_EQ(MathUtil::Wrap(3, 0, 5), 3);
}

TEST_F(Collections, DictionaryAndListHelpers)
{
    // The keys are inserted out of alphabetical order, so the checks show that first means first
    // inserted, not smallest.
    OrderedDict<std::string, int32_t> d{{"b", 2}, {"a", 1}};
    EXPECT_EQ(CollectionUtil::FirstKey(d), "b");
    EXPECT_EQ(CollectionUtil::FirstValue(d), 2);
    EXPECT_EQ(CollectionUtil::FirstKey(OrderedDict<std::string, int32_t>{}), std::nullopt);
    ScopedRandomSource fixed;
    fixed.QueueInt(1);
    EXPECT_EQ(CollectionUtil::RandomKey(d), "a");
    // A missing key gives the value type's default, 0 for an integer, unless the caller supplies
    // its own as GetValueOr does.
    EXPECT_EQ(CollectionUtil::GetValueOrDefault(d, std::string("z")), 0);
    EXPECT_EQ(CollectionUtil::GetValueOrDefault(OrderedDict<std::string, float>{{"x", 1.5f}}, std::string("x")), 1.5f);
    EXPECT_EQ(CollectionUtil::GetValueOr(d, std::string("z"), 9), 9);
    // The first call adds the key and the second overwrites it, so the count grows by one only.
    CollectionUtil::SetOrAdd(d, std::string("c"), 3);
    CollectionUtil::SetOrAdd(d, std::string("c"), 4);
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(d.Get("c"), 4);
    // The key exists, so only the update function runs and the missing add function does no harm:
    // 4 * 10 = 40.
    CollectionUtil::AddOrUpdate<std::string, int32_t>(d, "c", nullptr, [](const int32_t& v) { return v * 10; });
    EXPECT_EQ(d.Get("c"), 40);
    // A new key needs the add function. The call fails before anything is inserted, so the
    // dictionary stays as it was.
    EXPECT_THROW((CollectionUtil::AddOrUpdate<std::string, int32_t>(d, "q", nullptr, nullptr)), OrvanEngine::NullReferenceException);
    EXPECT_FALSE(d.ContainsKey("q"));

    OrderedDict<std::string, int32_t> target{{"a", 100}};
    // The last argument decides what happens to keys present on both sides: true keeps the
    // target's 100, false replaces it with the 1 from d.
    CollectionUtil::CopyEntries(target, d, true);
    EXPECT_EQ(target.Get("a"), 100) << "skip-existing keeps the target's value";
    CollectionUtil::CopyEntries(target, d, false);
    EXPECT_EQ(target.Get("a"), 1);

    std::vector<int> list{1, 2};
    EXPECT_FALSE(CollectionUtil::IsValidIndex<int>(nullptr, -1)) << "a negative index never looks at the list";
    EXPECT_FALSE(CollectionUtil::IsValidIndex(&list, 2));
    EXPECT_TRUE(CollectionUtil::IsValidIndex(&list, 1));
    // Two missing lists give no list at all, not an empty one, while a single missing list counts
    // as empty.
    EXPECT_EQ(CollectionUtil::Merge<int>(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(*CollectionUtil::Merge<int>(&list, nullptr), list);
    EXPECT_EQ(*CollectionUtil::Merge(&list, &list), (std::vector<int>{1, 2, 1, 2})) << "a concatenation";
    // The element that matches is replaced in place, so 2 becomes 5. Nothing matches 9, so 7 is
    // appended.
    CollectionUtil::ReplaceOrAdd(list, 5, [](int v) { return v == 2; });
    CollectionUtil::ReplaceOrAdd(list, 7, [](int v) { return v == 9; });
    EXPECT_EQ(list, (std::vector<int>{1, 5, 7}));
    EXPECT_EQ(CollectionUtil::RemoveLast(list), 7);
    std::vector<int> empty;
    EXPECT_THROW(CollectionUtil::RemoveLast(empty), OrvanEngine::ArgumentOutOfRangeException);

    std::vector<int> dest{9, 9};
    // A missing source and an empty one differ: the first leaves the destination alone, the second
    // clears it.
    CollectionUtil::CopyInto<std::vector<int>>(nullptr, dest);
    EXPECT_EQ(dest, (std::vector<int>{9, 9})) << "a missing source leaves it";
    const std::vector<int> src{};
    CollectionUtil::CopyInto(&src, dest);
    EXPECT_TRUE(dest.empty());

    JsonValue::Object table;
    table.Add("1", JsonValue(int32_t(5)));
    table.Add("2", JsonValue("x"));
    // One value that does not parse as a number fails the whole conversion. Once it is removed,
    // the text key 1 becomes the integer key 1.
    EXPECT_THROW((CollectionUtil::ToDictionary<int32_t, int32_t>(table)), OrvanEngine::FormatException);
    table.Remove("2");
    EXPECT_EQ((CollectionUtil::ToDictionary<int32_t, int32_t>(table).Get(1)), 5);
}

// The free function must go through StartCooldown and not set the cooldown itself; the counter
// shows that the method was called.
struct Store
{
    CooldownEnd cooldown;
    int started = 0;
    void StartCooldown()
    {
        ++started;
        cooldown.Start();
    }
};
// Counts its calls, so the test can see that each question reaches the object.
struct Gate
{
    bool open = false;
    int asked = 0;
    bool IsAvailable()
    {
        ++asked;
        return open;
    }
};

TEST_F(Collections, ServiceCallsReachTheirObjectOrRaiseForAMissingOne)
{
    // The engine's own clock: a stand-in for it would stay resolved for every later test.
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    OrvanEngine::scripttest::RunTestFrame();
    Store store;
    StartCooldownOf(&store);
    EXPECT_EQ(store.started, 1);
    EXPECT_FLOAT_EQ(store.cooldown.endTime, OrvanEngine::Time::get_time() + 3.0f) << "game time plus three seconds";
    // The null needs a typed pointer, so that the call knows which class it is for.
    Store* missingStore = nullptr;
    EXPECT_THROW(StartCooldownOf(missingStore), OrvanEngine::NullReferenceException);

    auto shared = std::make_shared<Gate>();
    EXPECT_FALSE(IsAvailableOf(shared));
    // The second call must see the changed flag. Two calls counted means the first answer was not
    // cached.
    shared->open = true;
    EXPECT_TRUE(IsAvailableOf(shared));
    EXPECT_EQ(shared->asked, 2);
    EXPECT_THROW(IsAvailableOf(std::shared_ptr<Gate>()), OrvanEngine::NullReferenceException);
}

TEST_F(Collections, SubsetsAndStatistics)
{
    const std::vector<int> list{10, 20, 30};
    std::vector<int> scratch;
    // When the whole list is asked for, the result is a reference to the list itself, so the
    // addresses match and nothing is copied.
    EXPECT_EQ(&MathUtil::PickRandomSubset(list, 3, scratch), &list) << "the very list";
    ScopedRandomSource fixed;
    for (float u : {0.0f, 1.0f}) // index 2 taken (2/3 > 0), index 1 not (1/2 < 1), index 0 taken (needed == remaining)
        fixed.QueueFloat(u);
    // The list is walked from the back, so 30 comes before 10. The last needed element takes no
    // draw, which is why two queued numbers are enough.
    EXPECT_EQ(MathUtil::PickRandomSubset(list, 2, scratch), (std::vector<int>{30, 10}));
    EXPECT_TRUE(MathUtil::PickRandomSubset(list, -1, scratch).empty());

    auto id = [](int v) { return static_cast<int32_t>(v); };
    auto asFloat = [](float v) { return v; };
    const std::vector<int> none;
    // An empty or missing integer list gives 0. A caller cannot tell this from a real maximum of
    // 0, whereas the float versions below return NaN.
    EXPECT_EQ(MathUtil::MaxOf(&none, id), 0);
    EXPECT_EQ(MathUtil::MaxOf<std::vector<int>>(nullptr, id), 0);
    const std::vector<int> lowest{INT32_MIN};
    EXPECT_EQ(MathUtil::MaxOf(&lowest, id), INT32_MIN);
    EXPECT_EQ(MathUtil::MinOf(&list, id), 10);
    const std::vector<float> noFloats, nans{NAN, NAN}, floats{1.0f, NAN, 3.0f};
    EXPECT_TRUE(std::isnan(MathUtil::MaxOf(&noFloats, asFloat)));
    EXPECT_TRUE(std::isnan(MathUtil::MinOf(&noFloats, asFloat)));
    // NaN never compares greater, so the lowest float that the search starts from remains. In the
    // mixed list NaN is passed over and 3 is found.
    EXPECT_EQ(MathUtil::MaxOf(&nans, asFloat), -3.4028235e38f);
    EXPECT_EQ(MathUtil::MaxOf(&floats, asFloat), 3.0f);
    // The average of nothing is 0, unlike the float maximum and minimum.
    EXPECT_EQ(MathUtil::AverageOf(&noFloats, asFloat), 0.0f);
    const std::vector<int> oneTwo{1, 2};
    // The division is done in floating point: 3 / 2 gives 1.5, not 1.
    EXPECT_EQ(MathUtil::AverageOf(&oneTwo, id), 1.5f);

    const OrderedDict<std::string, int32_t> d{{"a", 1}};
    EXPECT_EQ(CollectionUtil::ToEntryText(d), "[a: 1]");
    EXPECT_EQ(CollectionUtil::ToEntryText(OrderedDict<std::string, int32_t>{{"a", 1}, {"b", 2}}), "[a: 1], [b: 2]");
    // The flag chooses a line break or a semicolon and space after each entry. The separator also
    // follows the last entry, unlike in ToEntryText.
    EXPECT_EQ(CollectionUtil::ToLinesText(d, true), "a = 1\n");
    EXPECT_EQ(CollectionUtil::ToLinesText(OrderedDict<Color, int32_t>{{Color::Blue, 1}, {Color::Red, 2}}, false), "Blue = 1; Red = 2; ");
}
} // namespace
} // namespace Game::test
