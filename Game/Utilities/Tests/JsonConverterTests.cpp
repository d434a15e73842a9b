// The JSON helper's converters: engine value types both ways, and the
// dictionaries configuration documents carry, read in the invariant culture
// with exact enumeration names, and written back as plain objects.
#include <gtest/gtest.h>

#include "Game/Config/BalanceConfig.h"
#include "Game/Generic/DictionaryJsonConverter.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
// Feeds literal JSON to Deserialize and compares the values read, the exception raised, or the
// text Serialize gives back. The enum, the record and the trait specialisations that mark their
// dictionaries must come first, because the dictionary aliases and tests below rely on them. The
// tests run from fixed engine structs through enum, number and text keys to writing and
// populating. They share no state, so each can run alone.
#define GAME_TEST_CONFIG_KEY(X) X(Speed, 0) X(Health, 1) X(Armor, 5)
// Armor is 5 although it is third in the list, so position and value differ. The key "5" is
// refused below even though it is Armor's number.
GAME_ENUM(ConfigTestKey, "Game.ConfigTestKey", false, GAME_TEST_CONFIG_KEY)

struct ConfigTestRecord
{
    int32_t count = 0;
    std::string label;
    // Each call pairs a JSON name with a member pointer and returns something callable again,
    // which is why the pairs chain.
    static void Describe(JsonFields<ConfigTestRecord>& f) { f("count", &ConfigTestRecord::count)("label", &ConfigTestRecord::label); }
};
} // namespace Game::test

namespace Game
{
// An explicit specialisation has to sit in a namespace enclosing its template and be declared
// before anything instantiates it, so Game::test is closed and Game reopened here.
template <>
struct JsonReadOnlyKeys<test::ConfigTestKey> : std::true_type
{
};
// Marked by value type: a text key alone would not tell this dictionary from
// OrderedDict<std::string, int32_t>, which the writing test uses as an ordinary one.
template <>
struct JsonReadOnlyTextRecords<test::ConfigTestRecord> : std::true_type
{
};
} // namespace Game

// A namespace of its own: its using-declarations stay out of Game::test, whose test
// types have a Color of their own when a unity blob joins the files.
namespace Game::test::jsonconverter
{
namespace
{
using OrvanEngine::Quaternion;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

struct Placed
{
    Vector3 position{};
    Vector2 offset{};
    Quaternion rotation{};
    OrvanEngine::Color tint{};
    static void Describe(JsonFields<Placed>& f)
    {
        f("position", &Placed::position)("offset", &Placed::offset)("rotation", &Placed::rotation)("tint", &Placed::tint);
    }
};

using KeyInts = OrderedDict<ConfigTestKey, int32_t>;
using KeyRecords = OrderedDict<ConfigTestKey, ConfigTestRecord>;
using KeyTexts = OrderedDict<ConfigTestKey, std::string>;
using IntDoubles = OrderedDict<int32_t, double>;
using IntInts = OrderedDict<int32_t, int32_t>;
using TextRecords = OrderedDict<std::string, ConfigTestRecord>;

// Adds nothing to GameWorld; googletest takes the suite's name from the fixture class.
class JsonConverters : public GameWorld
{
};

TEST_F(JsonConverters, EngineValueTypesRoundTripAsObjectsOfNumbers)
{
    Placed p;
    // 0.1f has no exact binary form, so finding "z":0.1 in the text shows that the float's short
    // form is written, not the digits of the widened double. Whole values keep a decimal, as in
    // -2.0.
    p.position = Vector3(1.5f, -2.0f, 0.1f);
    p.offset = Vector2(3.0f, 0.25f);
    p.rotation = Quaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    p.tint = OrvanEngine::Color(1.0f, 0.5f, 0.25f, 0.75f);
    const std::string json = JsonHelper::Serialize(p);
    EXPECT_NE(json.find(R"("position":{"x":1.5,"y":-2.0,"z":0.1})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("offset":{"x":3.0,"y":0.25})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("tint":{"r":1.0,"g":0.5,"b":0.25,"a":0.75})"), std::string::npos) << json;
    EXPECT_EQ(json.find(' '), std::string::npos) << "compact";
    // The comparisons after this are exact, so the text has to carry enough digits to give back
    // the same float. The rotation's text is not pinned above, only its values here.
    const Placed back = JsonHelper::Deserialize<Placed>(json);
    EXPECT_EQ(back.position.x, 1.5f);
    EXPECT_EQ(back.position.z, 0.1f);
    EXPECT_EQ(back.offset.y, 0.25f);
    EXPECT_EQ(back.rotation.y, 0.70710677f);
    EXPECT_EQ(back.rotation.w, 0.70710677f);
    EXPECT_EQ(back.tint.g, 0.5f);
    EXPECT_EQ(back.tint.a, 0.75f);
}

TEST_F(JsonConverters, MissingMembersNullsAndTextComponents)
{
    EXPECT_THROW(JsonHelper::Deserialize<Vector3>(std::string(R"({"x":1,"y":2})")), OrvanEngine::KeyNotFoundException);
    EXPECT_THROW(JsonHelper::Deserialize<OrvanEngine::Color>(std::string(R"({"r":1,"g":2,"b":3})")), OrvanEngine::KeyNotFoundException);
    // A member that is present but null counts as 0, while an absent one raises, as the two checks
    // above show. Quoted numbers are parsed.
    const Vector3 v = JsonHelper::Deserialize<Vector3>(std::string(R"({"x":null,"y":"2.5","z":3})"));
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 2.5f);
    EXPECT_EQ(v.z, 3.0f);
    // A vector component refuses true, whereas the text-keyed number table further down reads it
    // as 1.
    EXPECT_THROW(JsonHelper::Deserialize<Vector2>(std::string(R"({"x":true,"y":1})")), OrvanEngine::InvalidCastException);
    EXPECT_THROW(JsonHelper::Deserialize<Vector2>(std::string(R"({"x":"2,5","y":1})")), OrvanEngine::InvalidCastException);
}

TEST_F(JsonConverters, EnumKeyedDictionariesTakeExactNamesOnly)
{
    const auto d = JsonHelper::Deserialize<KeyInts>(std::string(R"({"Armor":3,"Speed":"7"})"));
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(At(d, ConfigTestKey::Armor), 3);
    EXPECT_EQ(At(d, ConfigTestKey::Speed), 7);
    // In turn: wrong case, unknown name, a value's number, a leading space, a repeated key, and a
    // fraction for an integer value. SystemException is the common base, so the cases may raise
    // different types.
    for (const char* bad : {R"({"armor":3})", R"({"Mana":3})", R"({"5":3})", R"({" Armor":3})", R"({"Armor":3,"Armor":4})", R"({"Armor":1.5})"})
        EXPECT_THROW(JsonHelper::Deserialize<KeyInts>(std::string(bad)), OrvanEngine::SystemException) << bad;

    const auto records = JsonHelper::Deserialize<KeyRecords>(std::string(R"({"Health":{"count":2,"label":"hp"}})"));
    EXPECT_EQ(At(records, ConfigTestKey::Health).label, "hp");
    const auto texts = JsonHelper::Deserialize<KeyTexts>(std::string(R"({"Speed":12,"Armor":"plate"})"));
    EXPECT_EQ(At(texts, ConfigTestKey::Speed), "12") << "a value's text form";
    EXPECT_EQ(At(texts, ConfigTestKey::Armor), "plate");
    // Null is refused as a text value, although the number table below turns it into 0.
    EXPECT_THROW(JsonHelper::Deserialize<KeyTexts>(std::string(R"({"Speed":null})")), OrvanEngine::ArgumentException);
}

TEST_F(JsonConverters, NumberKeyedDictionariesParseInTheInvariantCulture)
{
    const auto d = JsonHelper::Deserialize<IntDoubles>(std::string(R"({"1":0.5,"2":"1.25","-3":1e3})"));
    ASSERT_EQ(d.Count(), 3);
    EXPECT_EQ(At(d, 1), 0.5);
    EXPECT_EQ(At(d, 2), 1.25);
    EXPECT_EQ(At(d, -3), 1000.0);
    // Thousands separators, decimal commas and keys that are not decimal integers.
    for (const char* bad : {R"({"1":"1,000"})", R"({"1":"1.000,5"})", R"({"1":"2,5"})", R"({"1.5":1})", R"({"one":1})", R"({"99999999999":1})"})
        EXPECT_THROW(JsonHelper::Deserialize<IntDoubles>(std::string(bad)), OrvanEngine::SystemException) << bad;
    const auto ints = JsonHelper::Deserialize<IntInts>(std::string(R"({"10":4,"20":"-6"})"));
    EXPECT_EQ(At(ints, 20), -6);
    // The exact type is pinned here, where the loop above accepts whatever derives from
    // SystemException.
    EXPECT_THROW(JsonHelper::Deserialize<IntInts>(std::string(R"({"1":"1,000"})")), OrvanEngine::FormatException);

    const auto byText = JsonHelper::Deserialize<TextRecords>(std::string(R"({"a b":{"count":1}})"));
    EXPECT_EQ(At(byText, std::string("a b")).count, 1);
}

TEST_F(JsonConverters, TextKeyedNumberDictionariesGoThroughTheDictionaryConverterAndRefuseNonFiniteValues)
{
    using TextDoubles = TextDoubleMap;
    // Four kinds of value become doubles: a number, quoted text, true as 1 and null as 0.
    const auto d = JsonHelper::Deserialize<TextDoubles>(std::string(R"({"gold":12.5,"gems":"3","flag":true,"none":null})"));
    ASSERT_EQ(d.Count(), 4);
    EXPECT_EQ(d.Get("gold"), 12.5);
    EXPECT_EQ(d.Get("gems"), 3.0);
    EXPECT_EQ(d.Get("flag"), 1.0);
    EXPECT_EQ(d.Get("none"), 0.0);
    EXPECT_EQ(d.EntryAt(1).first, "gems") << "in the document's order";
    // The converter is chosen by comparing a type name as text, so a dictionary with another value
    // type is turned down.
    EXPECT_TRUE(DictionaryJsonConverter().CanConvert(DictionaryJsonConverter::kTypeName));
    EXPECT_FALSE(DictionaryJsonConverter().CanConvert("Dictionary<string, int>"));
    // Write raises, yet a table of this kind is serialised further down, so that text is produced
    // by another path.
    EXPECT_THROW(DictionaryJsonConverter().Write(), OrvanEngine::jsonkit::NotSupportedError);

    struct Bad
    {
        const char* json;
        const char* says;
    };
    // A value that cannot be a finite double names its key; so does a key given twice.
    for (const Bad& bad : {Bad{R"({"gold":"NaN"})", "'gold'"}, Bad{R"({"gold":"Infinity"})", "'gold'"}, Bad{R"({"gold":"-Infinity"})", "'gold'"},
                           Bad{R"({"a":1,"gold":[1]})", "'gold'"}, Bad{R"({"gold":{"x":1}})", "'gold'"}, Bad{R"({"gold":"1,5"})", "'gold'"},
                           Bad{R"({"gold":1,"gold":2})", "Key: gold"}})
    {
        // EXPECT_THROW cannot look at the message, hence the explicit try. ADD_FAILURE does not
        // end the test, so the remaining cases still run. The case with "a":1 ahead of the bad
        // entry shows that the message names the failing key, not the first one.
        try
        {
            JsonHelper::Deserialize<TextDoubles>(std::string(bad.json));
            ADD_FAILURE() << bad.json << " was read";
        }
        catch (const OrvanEngine::SystemException& e)
        {
            EXPECT_NE(std::string(e.what()).find(bad.says), std::string::npos) << bad.json << ": " << e.what();
        }
    }
    EXPECT_THROW(JsonHelper::Deserialize<TextDoubles>(std::string(R"({"gold":"NaN"})")), OrvanEngine::InvalidCastException);
    // The balance tables of the configuration document are read so, and written back as
    // plain objects that read the same.
    const BalanceConfig b = JsonHelper::Deserialize<BalanceConfig>(std::string(R"({"AscensionKind2Keys":{"b":2,"a":"0.5"}})"), true);
    // Fatal on purpose: the next line dereferences the field.
    ASSERT_TRUE(b.AscensionKind2Keys);
    // The entries keep the document's order, b before a, and the quoted "0.5" comes back as a bare
    // number.
    EXPECT_EQ(JsonHelper::Serialize(*b.AscensionKind2Keys), R"({"b":2.0,"a":0.5})");
    EXPECT_THROW(JsonHelper::Deserialize<BalanceConfig>(std::string(R"({"AscensionKind2Keys":{"b":"Infinity"}})"), true), OrvanEngine::InvalidCastException);
    // Nesting past the kit's depth limit is the format error, not a deep walk.
    const std::string deep = "{\"AscensionKind5Keys\":{\"a\":" + std::string(40, '[') + std::string(40, ']') + "}}";
    // The brackets balance, so only their depth is at fault. An array is refused as a table value
    // anyway; the exact type shows which check stopped it.
    EXPECT_THROW(JsonHelper::Deserialize<BalanceConfig>(deep, true), OrvanEngine::FormatException);
}

TEST_F(JsonConverters, ReadOnlyDictionariesAreWrittenAsPlainObjectsThatReadBack)
{
    // Their converters only read; a document holding one (a stored configuration
    // copy) writes it as a plain object of key names, which reads back the same.
    const auto keys = JsonHelper::Deserialize<KeyInts>(std::string(R"({"Health":3,"Speed":-2})"));
    // Health comes first as in the document, though the enum declares Speed before it.
    EXPECT_EQ(JsonHelper::Serialize(keys), R"({"Health":3,"Speed":-2})");
    const auto doubles = JsonHelper::Deserialize<IntDoubles>(std::string(R"({"10":0.5,"-3":2})"));
    // JSON keys are text, so the integer keys 10 and -3 have to survive being written as strings
    // and parsed again.
    const auto again = JsonHelper::Deserialize<IntDoubles>(JsonHelper::Serialize(doubles));
    EXPECT_EQ(At(again, 10), 0.5);
    EXPECT_EQ(At(again, -3), 2.0);
    const auto byText = JsonHelper::Deserialize<TextRecords>(std::string(R"({"a b":{"count":1}})"));
    const auto textsAgain = JsonHelper::Deserialize<TextRecords>(JsonHelper::Serialize(byText));
    EXPECT_EQ(At(textsAgain, std::string("a b")).count, 1);
    // An empty dictionary is written as an empty object, not as null.
    EXPECT_EQ(JsonHelper::Serialize(KeyTexts()), "{}");
    // Other dictionaries are written as before.
    OrderedDict<std::string, int32_t> plain;
    plain.Set("a", 1);
    EXPECT_EQ(JsonHelper::Serialize(plain), R"({"a":1})");
}

TEST_F(JsonConverters, CharSumAndPopulate)
{
    EXPECT_EQ(JsonHelper::CharSum(""), 0);
    // 97 for a plus 98 for b.
    EXPECT_EQ(JsonHelper::CharSum("ab"), 195);
    // The four UTF-8 bytes are one character, counted as two UTF-16 units: 55357 + 56832 = 112189.
    // Adding the raw bytes would give 679.
    EXPECT_EQ(JsonHelper::CharSum("\xF0\x9F\x98\x80"), 0xD83D + 0xDE00) << "UTF-16 units of a surrogate pair";
    Placed p;
    p.offset = Vector2(9.0f, 9.0f);
    // Fills the existing object instead of making a new one. A described struct may lack members,
    // where a Vector3 without its z raised above.
    JsonHelper::Populate(p, R"({"position":{"x":1,"y":2,"z":3}})");
    EXPECT_EQ(p.position.y, 2.0f);
    EXPECT_EQ(p.offset.x, 9.0f) << "members missing from the text keep their values";
}
} // namespace
} // namespace Game::test::jsonconverter
