// Enum values in message payloads, enum text parsing of table texts, the
// compact key-value form, enum value lists and the table-row enum readers.
#include <gtest/gtest.h>

#include "Game/Generic/DataTableRead.h"
#include "Game/Generic/PayloadEnum.h"
#include "Game/Generic/TextParse.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"

namespace Game::test
{
namespace
{
// A payload of text entries, as the menu framework keeps them.
struct Payload : IMessagePayloadBuilder, IMessagePayload
{
    // A list and not a map, so that repeated keys stay visible and tests can check entries by
    // their position.
    std::vector<std::pair<std::string, std::string>> entries;
    IMessagePayloadBuilder& With(std::string_view key, std::string_view text) override
    {
        entries.emplace_back(key, text);
        return *this;
    }
    std::optional<std::string> FindEntry(std::string_view key) const override
    {
        // The first match wins, so a later write under the same key never hides an earlier one.
        for (const auto& [k, v] : entries)
            if (k == key)
                return v;
        return std::nullopt;
    }
};

TEST(PayloadEnums, RoundTripUnderComposedKeys)
{
    Payload p;
    // WithEnum returns the builder, so a plain With can follow. The plain "kind" becomes an entry
    // of its own at index 1, as the enum's key also carries its type name.
    PayloadEnum::WithEnum(&p, std::string_view("kind"), Color::Blue).With("kind", "plain");
    PayloadEnum::WithEnum(&p, std::string_view("kind"), Shape::Square);
    // No member of Color has the value 42; it must still come back as the same number.
    PayloadEnum::WithEnum(&p, std::string_view("odd"), static_cast<Color>(42));
    PayloadEnum::WithEnum(&p, std::string_view("flags"), static_cast<Flags>(5));
    PayloadEnum::WithEnum(&p, std::nullopt, Outer::Inner::Second);
    PayloadEnum::WithEnum(&p, std::string_view("kind"), Color::Green); // a second write under the same key
    // Entries are in order of writing: the null key was the sixth write, hence index 5, and its
    // composed key starts directly with the @.
    EXPECT_EQ(p.entries[0], (std::pair<std::string, std::string>{"kind@Game.Test.Color", "Blue"}));
    EXPECT_EQ(p.entries[5].first, "@Game.Test.Outer+Inner");
    EXPECT_EQ(PayloadEnum::GetEnum<Color>(&p, std::string_view("kind")), Color::Blue) << "the first written";
    EXPECT_EQ(PayloadEnum::GetEnum<Shape>(&p, std::string_view("kind")), Shape::Square) << "one key, two enum types";
    EXPECT_EQ(static_cast<int32_t>(PayloadEnum::GetEnum<Color>(&p, std::string_view("odd"))), 42);
    EXPECT_EQ(static_cast<int32_t>(PayloadEnum::GetEnum<Flags>(&p, std::string_view("flags"))), 5);
    EXPECT_EQ(PayloadEnum::GetEnum<Outer::Inner>(&p, std::string_view("")), Outer::Inner::Second) << "null key as the empty key";
    EXPECT_EQ(static_cast<int32_t>(PayloadEnum::GetEnum<Shape>(&p, std::string_view("missing"))), 0) << "0 even without a 0 member";

    Payload q;
    // These entries are written by hand under composed keys, to feed GetEnum texts that WithEnum
    // would not produce. An empty text reads as Red, blanks alone throw, blanks around a name are
    // trimmed, and case matters.
    q.With("e@Game.Test.Color", "");
    q.With("b@Game.Test.Color", "  ");
    q.With("s@Game.Test.Color", " Green ");
    q.With("c@Game.Test.Color", "green");
    q.With("kind", "Blue");
    EXPECT_EQ(PayloadEnum::GetEnum<Color>(&q, std::string_view("e")), Color::Red);
    EXPECT_THROW(PayloadEnum::GetEnum<Color>(&q, std::string_view("b")), OrvanEngine::ArgumentException);
    EXPECT_EQ(PayloadEnum::GetEnum<Color>(&q, std::string_view("s")), Color::Green);
    EXPECT_THROW(PayloadEnum::GetEnum<Color>(&q, std::string_view("c")), OrvanEngine::ArgumentException);
    EXPECT_EQ(PayloadEnum::GetEnum<Color>(&q, std::string_view("kind")), Color::Red) << "a bare-key entry is not found";
    EXPECT_THROW(PayloadEnum::GetEnum<Color>(nullptr, std::string_view("kind")), OrvanEngine::NullReferenceException);
}

TEST(TextParsing, EnumsListsAndMaps)
{
    EXPECT_EQ(TextParse::ParseEnum<Color>(std::string_view("")), Color::Red);
    EXPECT_EQ(TextParse::ParseEnum<Color>(std::nullopt), Color::Red);
    EXPECT_EQ(TextParse::ParseEnum<Color>(std::string_view(" Blue ")), Color::Blue);
    EXPECT_THROW(TextParse::ParseEnum<Color>(std::string_view("blue")), OrvanEngine::ArgumentException);

    // Order and duplicates are kept, and a carriage return at the end of the line does not spoil
    // the last name.
    EXPECT_EQ(TextParse::ParseEnumList<Color>(std::string_view("Blue;Red;Blue\r")), (std::vector<Color>{Color::Blue, Color::Red, Color::Blue}));
    EXPECT_TRUE(TextParse::ParseEnumList<Color>(std::string_view("")).empty());
    // An empty text is an empty list, but an empty piece between or after separators is an error,
    // although ParseEnum alone takes empty text as Red.
    EXPECT_THROW(TextParse::ParseEnumList<Color>(std::string_view("Blue;;Red")), OrvanEngine::ArgumentException);
    EXPECT_THROW(TextParse::ParseEnumList<Color>(std::string_view("Blue;")), OrvanEngine::ArgumentException);

    // Only the part between the first and second equals sign is the value, so "Blue=a=b" gives
    // "a". A name without a sign gets an empty text, and the map keeps text order, which puts Red
    // at index 2.
    const OrderedDict<Color, std::string> m = TextParse::ParseEnumMap<Color>(std::string_view("Blue=a=b;Green;Red=x"));
    EXPECT_EQ(m.Get(Color::Blue), "a");
    EXPECT_EQ(m.Get(Color::Green), "");
    EXPECT_EQ(m.EntryAt(2).first, Color::Red);
    EXPECT_THROW(TextParse::ParseEnumMap<Color>(std::string_view("Blue=a;;")), OrvanEngine::ArgumentException);

    EXPECT_EQ(EnumUtil::AllValuesExcept(Color::Red), (std::vector<Color>{Color::Green, Color::Blue}));
    EXPECT_EQ(EnumUtil::AllValues<Shape>().back(), Shape::Last);
}

// Describe ties the JSON names to the fields for the reader. A count of -1 marks a text that never
// set it, which a default of 0 could not show.
struct Settings
{
    std::string name;
    std::vector<std::string> tags;
    int32_t count = -1;
    static void Describe(JsonFields<Settings>& f) { f("name", &Settings::name)("tags", &Settings::tags)("count", &Settings::count); }
};

class KeyValueTexts : public GameWorld
{
};
TEST_F(KeyValueTexts, ReadThroughJsonAndSkipBadPieces)
{
    ScriptLogCapture log;
    // Five pieces, three of them good. "junk" has no equals sign and "x=1=2" has two, so both are
    // skipped with a warning each; the plus sign separates the items of a list.
    const std::optional<Settings> s = TextParse::FromKeyValueText<Settings>(std::string_view("name=Bo;tags=[a+b];junk;count=3;x=1=2"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "Bo");
    EXPECT_EQ(s->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s->count, 3);
    EXPECT_EQ(log.Count(), 2u) << "one warning per skipped piece, the last included";
    // Empty brackets give a list with one empty text, not an empty list.
    EXPECT_EQ(TextParse::FromKeyValueText<Settings>(std::string_view("tags=[]"))->tags, (std::vector<std::string>{""}));
    EXPECT_FALSE(TextParse::FromKeyValueText<Settings>(std::string_view("")));
    // The text becomes JSON on the way, so quotes and backslashes in a value have to be escaped,
    // both in a plain text and inside a list item.
    const std::optional<Settings> quoted = TextParse::FromKeyValueText<Settings>(std::string_view(R"(name=say "hi\";tags=[a"+b])"));
    EXPECT_EQ(quoted->name, R"(say "hi\")") << "a quote in a text cannot end the string";
    EXPECT_EQ(quoted->tags, (std::vector<std::string>{"a\"", "b"}));
    // The whole rest of the piece belongs to the name, quotes and comma included, so count keeps
    // its -1.
    EXPECT_EQ(TextParse::FromKeyValueText<Settings>(std::string_view(R"(name=x","count":"7)"))->count, -1) << "nor add members";
    // A missing value and an unclosed bracket are not skipped like the bad pieces above; they end
    // the read with an exception.
    EXPECT_THROW(TextParse::FromKeyValueText<Settings>(std::string_view("name=")), OrvanEngine::IndexOutOfRangeException);
    EXPECT_THROW(TextParse::FromKeyValueText<Settings>(std::string_view("tags=[")), OrvanEngine::ArgumentException);
}

struct Row
{
    std::vector<std::optional<std::string>> cells;
    size_t next = 0;
    // Past the last cell this returns no value and leaves next alone, so a short row reads as
    // missing cells.
    std::optional<std::string> NextCell() { return next < cells.size() ? cells[next++] : std::nullopt; }
};

TEST(TableRows, EnumReadersConsumeOneCell)
{
    Row row{{"Blue", "", std::nullopt, "green", "Green"}};
    EXPECT_EQ(DataTableRead::NextEnum<Color>(row), Color::Blue);
    EXPECT_EQ(DataTableRead::NextEnum(row, Color::Green), Color::Green) << "empty: the default";
    // The empty cell was consumed as well, although the default was used; otherwise later columns
    // would shift.
    EXPECT_EQ(row.next, 2u);
    EXPECT_EQ(DataTableRead::NextEnum(row, Color::Blue), Color::Blue) << "missing: the default";
    // The failed read has still moved on from "green": the next call returns Green from the fifth
    // cell, not the default Red.
    EXPECT_THROW(DataTableRead::NextEnum<Color>(row), OrvanEngine::ArgumentException);
    EXPECT_EQ(DataTableRead::NextEnum(row, Color::Red), Color::Green);
}
} // namespace
} // namespace Game::test
