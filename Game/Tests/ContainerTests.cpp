// The keyed registry, ordered map, enum value wrapper, typed pair and the
// placeholder records.
#include <gtest/gtest.h>

#include "Game/Generic/EnumValue.h"
#include "Game/Generic/KeyedRegistry.h"
#include "Game/Generic/OrderedMap.h"
#include "Game/Generic/PlaceholderRecords.h"
#include "Game/Generic/TypedPair.h"
#include "Game/Tests/TestTypes.h"

namespace Game::test
{
namespace
{
// Positions follow the order in which keys were first stored, not the order of the keys
// themselves, and a missing key and a bad position raise different exceptions.
TEST(KeyedRegistries, KeepStoringOrderAndRaiseForMissingKeys)
{
    KeyedRegistry<std::string, std::shared_ptr<JsonTestItem>> r;
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.begin(), r.end());
    // The keys go in unsorted on purpose. A container that sorted them would give "a" at position
    // 0, where the check below wants "b".
    for (const char* k : {"b", "a", "c"})
        r.Set(k, std::make_shared<JsonTestItem>(JsonTestItem{k, 1}));
    EXPECT_EQ(r.GetAt(0)->id, "b");
    EXPECT_EQ(r.GetAt(2)->id, "c");
    EXPECT_THROW(r.Get("d"), OrvanEngine::KeyNotFoundException);
    EXPECT_FALSE(r.ContainsKey("d"));
    // Three entries fill positions 0 to 2, so 3 is the first position past the end.
    EXPECT_THROW(r.GetAt(3), OrvanEngine::ArgumentOutOfRangeException);
    // A null value is still an entry: the count stays 3 and Get returns null instead of raising as
    // it does for "d".
    r.Set("a", nullptr);
    EXPECT_EQ(r.Count(), 3) << "Set replaces";
    EXPECT_EQ(r.Get("a"), nullptr);
    std::shared_ptr<JsonTestItem> found;
    EXPECT_FALSE(r.Items().TryGetValue("x", found));

    KeyedRegistry<Color, int32_t> byColor;
    byColor.Set(Color::Red, 4);
    EXPECT_EQ(byColor.Get(Color::Red), 4);
}

// Reaches the index to put it out of step with the key list.
struct ExposedMap : OrderedMap<std::string, int>
{
    // Empties the index alone, so the key list and the values still describe the entries that were
    // added.
    void DropIndex() { m_Index.clear(); }
};

TEST(OrderedMaps, PositionsIndexAndRemoval)
{
    OrderedMap<std::string, int> m;
    m.Add("x", 1);
    m.Add("y", 2);
    m.Add("z", 3);
    // Removing the middle entry moves "z" from position 2 to 1, and the lookup by key has to
    // follow that shift.
    m.Remove("y");
    EXPECT_EQ(m.GetKeyAt(1), "z");
    EXPECT_EQ(m.Get("z"), 3);
    // Set on a present key changes the value in place, so "x" stays at position 0. Set on a new
    // key appends, so "w" lands at position 2.
    m.Set("x", 10);
    EXPECT_EQ(m.Count(), 2);
    EXPECT_EQ(m.GetKeyAt(0), "x");
    m.Set("w", 4);
    EXPECT_EQ(m.GetKeyAt(2), "w");
    // Removing an absent key raises a range error, unlike Get, which raises the missing-key error,
    // and the three entries stay as they were.
    EXPECT_THROW(m.Remove("q"), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_EQ(m.Count(), 3);
    EXPECT_THROW(m.GetValueAt(3), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_THROW(m.Add("x", 0), OrvanEngine::ArgumentException);
    // The copy is taken before Clear, so finding "w" in it afterwards shows that it holds entries
    // of its own.
    OrderedMap<std::string, int> copy = OrderedMap<std::string, int>::CopyOf(&m);
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_THROW(m.Get("x"), OrvanEngine::KeyNotFoundException);
    EXPECT_EQ(copy.Get("w"), 4);
    using Map = OrderedMap<std::string, int>;
    EXPECT_THROW(Map::CopyOf(nullptr), OrvanEngine::NullReferenceException);

    ExposedMap e;
    e.Add("a", 1);
    e.Add("b", 2);
    // With the index empty, a lookup that trusted it alone would not find "b".
    e.DropIndex();
    EXPECT_EQ(e.Get("b"), 2) << "rebuilt from the key list";
}

TEST(EnumValues, KeepNameAndValueTogether)
{
    EnumValue<Color> zero(Color::Red);
    EXPECT_EQ(zero.get_Name(), "Red");
    EnumValue<Color> v(Color::Blue);
    // The value starts as Blue, so getting Red back shows that parsing an empty name really
    // assigns a value, and that the name is then rewritten to match.
    v.set_Name("");
    v.ParseName();
    EXPECT_EQ(v.get_Value(), Color::Red);
    EXPECT_EQ(v.get_Name(), "Red");
    // Names match by exact case. The failed parse must leave the value Red and the rejected text
    // "green" in place, with neither half updated alone.
    v.set_Name("green");
    EXPECT_THROW(v.ParseName(), OrvanEngine::ArgumentException);
    EXPECT_EQ(v.get_Value(), Color::Red) << "both members unchanged";
    EXPECT_EQ(v.get_Name(), "green");
    v.set_Name("Green");
    v.ParseName();
    EXPECT_EQ(v.get_Value(), Color::Green);
    const EnumValue<Color> other(Color::Green);
    EXPECT_TRUE(v == other);
    EXPECT_TRUE(v.Equals(&other));
    EXPECT_FALSE(v.Equals(nullptr));
    EXPECT_EQ(v.GetHashCode(), other.GetHashCode());
    // The static comparisons accept null on either side: two nulls are equal, and a null differs
    // from an object.
    EXPECT_TRUE(EnumValue<Color>::Equal(nullptr, nullptr));
    EXPECT_FALSE(EnumValue<Color>::NotEqual(nullptr, nullptr));
    EXPECT_TRUE(EnumValue<Color>::NotEqual(&v, nullptr));
}

TEST(TypedPairs, ReadFromConfigurationJsonAsSeparateObjects)
{
    using Step = TypedPair<int32_t, double>;
    // The first two elements have equal fields, so comparing their pointers shows that no object
    // is shared between them. The empty object leaves First at 0.
    const auto steps = JsonRead<std::vector<std::shared_ptr<Step>>>(R"([{"First":10,"Second":1.5},{"First":10,"Second":1.5},{}])");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0]->First, 10);
    EXPECT_EQ(steps[0]->Second, 1.5);
    EXPECT_NE(steps[0], steps[1]) << "equal fields, two elements";
    EXPECT_EQ(steps[2]->First, 0);
}

// The exact hash numbers pin each step of the calculation. Comparing two equal records would not
// notice a change that affects both alike.
TEST(PlaceholderRecords, EqualityHashAndText)
{
    // FNV basis, one or two zero field hashes, then the finishing steps.
    EXPECT_EQ(PlaceholderRecord15<int32_t>(0).GetHashCode(), -1873047837);
    using Two = PlaceholderRecord17<int32_t, int32_t>;
    EXPECT_EQ(Two(0, 0).GetHashCode(), -695375443);

    const PlaceholderRecord05<std::string, int32_t> a("Sword", 3), b("Sword", 3), c("Sword", 4);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_FALSE(a.Equals(&c));
    EXPECT_FALSE(a.Equals(nullptr));
    // The same two values in swapped order and in another record type, then the same record type
    // with a double in place of the integer. Neither may equal the first record.
    const PlaceholderRecord25<int32_t, std::string> otherType(3, "Sword");
    const PlaceholderRecord05<std::string, double> otherKinds("Sword", 3.0);
    EXPECT_FALSE(a.Equals(&otherType));
    EXPECT_FALSE(a.Equals(&otherKinds));
    const PlaceholderRecord17<int32_t, int32_t> p(1, 2), q(1, 2);
    const PlaceholderRecord18<int32_t, int32_t> sameValuesOtherType(1, 2);
    EXPECT_TRUE(p.Equals(&q));
    EXPECT_FALSE(p.Equals(&sameValuesOtherType)) << "never equal across record types";
    EXPECT_EQ(a.ToString(), "{ item = Sword, count = 3 }");

    // A null text and an empty text are different values here. The null prints as nothing, which
    // leaves two spaces before the closing brace.
    const PlaceholderRecord02<NullableText> none(std::nullopt), empty(NullableText(""));
    const PlaceholderRecord02<NullableText> none2(std::nullopt);
    EXPECT_EQ(none.ToString(), "{ target =  }");
    EXPECT_TRUE(none.Equals(&none2));
    EXPECT_FALSE(none.Equals(&empty)) << "null equals only null";
    // Fields are found by name and returned as text, so the integer 3 comes back as "3". An
    // unknown name gives false.
    std::string field;
    EXPECT_TRUE(a.TryGetField("count", field));
    EXPECT_EQ(field, "3");
    EXPECT_FALSE(a.TryGetField("price", field));
    using Time = PlaceholderRecord31<double, double>;
    EXPECT_EQ(Time(1.5, 0.0).FieldText(0), "1.5");
}
} // namespace
} // namespace Game::test
