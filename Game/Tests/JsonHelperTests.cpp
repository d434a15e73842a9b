// The typed JSON entry points: documents, values at an index, root members
// found in the text, arrays through the wrapper, and key paths.
#include <gtest/gtest.h>

#include "Game/Generic/JsonHelper.h"
#include "Game/Generic/SmallHelpers.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"

namespace Game::test
{
namespace
{
// The fixture adds nothing to GameWorld and resets no JSON settings itself. The settings behind
// JsonHelper::Shared() outlive a case, so a case that depends on their null option has to allow
// for another case having made them first.
class JsonHelpers : public GameWorld
{
};

TEST_F(JsonHelpers, DeserializeDocumentsAndNulls)
{
    try
    {
        // A missing text is an error, while the text null in the next step is a value and reads as
        // a null pointer. The try block is used in place of EXPECT_THROW because the message is
        // checked too.
        JsonHelper::Deserialize<JsonTestItem>(std::nullopt);
        ADD_FAILURE();
    }
    catch (const OrvanEngine::NullReferenceException& e)
    {
        EXPECT_EQ(ErrorMessage(e), "The JSON text to read is missing.");
    }
    EXPECT_EQ(JsonHelper::Deserialize<std::shared_ptr<JsonTestItem>>(std::string("null")), nullptr);
    const auto byName = JsonHelper::Deserialize<OrderedDict<std::string, JsonTestItem>>(std::string(R"({"s":{"id":"sword","level":3},"b":{}})"));
    EXPECT_EQ(byName.Get("s").level, 3);
    // Entry 1 is b, the second key in the text. Its empty object sets nothing, so level stays at
    // the item's default of 1, not 0.
    EXPECT_EQ(byName.EntryAt(1).second.level, 1);
}

TEST_F(JsonHelpers, SettingsAreMadeOnceAndKeepTheFirstNullOption)
{
    // The lists are compared as vectors, so the order of the converters counts as well as their
    // names. A reader has the writer's four first, then seven of its own.
    const std::vector<std::string> writerConverters = {"Vector3JsonConverter", "Vector2JsonConverter", "QuaternionJsonConverter", "ColorJsonConverter"};
    std::vector<std::string> readerConverters = writerConverters;
    for (const char* c : {"EnumIntDictionaryConverter", "EnumRecordDictionaryConverter", "IntDoubleDictionaryConverter", "IntIntDictionaryConverter",
                          "TextRecordDictionaryConverter", "EnumTextDictionaryConverter", "DictionaryJsonConverter"})
        readerConverters.push_back(c);

    // Each pass starts with fresh settings and asks for both options, in opposite orders. That
    // shows the kept option is the one of the first call, not a fixed value or the latest one
    // asked for.
    for (const bool first : {false, true})
    {
        JsonSharedSettings shared;
        const JsonReaderSettings& made = shared.Reader(first);
        const JsonReaderSettings& again = shared.Reader(!first);
        EXPECT_EQ(&made, &again) << "never replaced";
        EXPECT_EQ(again.allowNullForValueTypes, first) << "the option of the call that made them";
        EXPECT_EQ(again.converters, readerConverters);
        const JsonWriterSettings& writer = shared.Writer();
        EXPECT_EQ(&writer, &shared.Writer());
        EXPECT_TRUE(writer.compact);
        EXPECT_EQ(writer.converters, writerConverters);

        // The option decides how a reader over these settings takes a null.
        const JsonReader reader(R"({"level":null})", again);
        // With the option on, null sets level to 0, which differs from the default of 1, so the
        // null was really applied and not skipped.
        if (first)
            EXPECT_EQ(reader.Read<JsonTestItem>().level, 0);
        else
            EXPECT_THROW(reader.Read<JsonTestItem>(), OrvanEngine::InvalidCastException);
    }

    // The helper's own settings are shared by every reader and writer it makes,
    // and the typed reads take them as they are.
    const JsonReader a = JsonHelper::CreateReader("1", true);
    // This call asks for no nulls yet gets the settings already made. The expectations below
    // therefore hold only when the first maker of the shared settings in this process passed true.
    const JsonReader b = JsonHelper::CreateReader("2", false);
    EXPECT_EQ(&a.Settings(), &b.Settings());
    EXPECT_EQ(&a.Settings(), &JsonHelper::Shared().Reader(false));
    EXPECT_TRUE(b.Settings().allowNullForValueTypes);
    EXPECT_EQ(JsonHelper::Deserialize<JsonTestItem>(std::string(R"({"level":null})"), false).level, 0);
    // The index counts characters, not array elements: position 1 is the n just after the bracket.
    EXPECT_EQ(JsonHelper::DeserializeAt<int32_t>("[null]", 1, false), 0);
    std::string one, two;
    EXPECT_EQ(&JsonHelper::CreateWriter(one).Settings(), &JsonHelper::CreateWriter(two).Settings());
}

TEST_F(JsonHelpers, SerializeWithWritesThroughTheGivenWriter)
{
    // The builder starts with a bracket so that the returned text can show whether it is the whole
    // builder or just what the last call wrote.
    std::string builder = "[";
    JsonWriter writer = JsonHelper::CreateWriter(builder);
    EXPECT_EQ(JsonHelper::SerializeWith(OrvanEngine::Vector2(1.0f, 2.0f), writer), R"([{"x":1.0,"y":2.0})");
    EXPECT_EQ(builder, R"([{"x":1.0,"y":2.0})") << "into the caller's builder";
    // The comma goes straight into the string between two writes. The writer adds no separator
    // itself and carries on after whatever the string holds by then.
    builder += ",";
    EXPECT_EQ(JsonHelper::SerializeWith(JsonTestItem{"a", 2}, writer), R"([{"x":1.0,"y":2.0},{"id":"a","level":2})") << "the writer's whole text";
    EXPECT_EQ(JsonHelper::Serialize(JsonTestItem{"b", 3}), R"({"id":"b","level":3})");
}

TEST_F(JsonHelpers, PopulateFillsThroughAReader)
{
    // The shared settings exist by now in a running game (every caller passes true); made
    // here too, so the case holds when it runs alone in its process.
    JsonHelper::CreateReader("{}", true);
    // Both values differ from the defaults, so a kept id and a level changed to 0 can be told from
    // a freshly made item. The text's extra member, other, matches nothing and is passed over.
    JsonTestItem item{"keep", 7};
    JsonTestItem& filled = JsonHelper::Populate(item, R"({"level":null,"other":1})", false);
    EXPECT_EQ(&filled, &item);
    EXPECT_EQ(item.id, "keep") << "a member missing from the text keeps its value";
    EXPECT_EQ(item.level, 0) << "null is zero under the shared settings";

    // A reader keeps its own copy of the text.
    const JsonReader reader = JsonHelper::CreateReader(std::string(R"({"id":"a"} {"id":"b"})"), true);
    EXPECT_EQ(reader.Read<JsonTestItem>().id, "a");
    // The first object takes characters 0 to 9 and the space is character 10, so the second object
    // starts at 11.
    EXPECT_EQ(reader.ReadAt<JsonTestItem>(11).id, "b");
    JsonTestItem other;
    // Reading moves no position in the reader: after the read at 11, Populate starts at the
    // beginning again and gets a.
    EXPECT_EQ(reader.Populate(other).id, "a");
    EXPECT_EQ(other.level, 1);
    EXPECT_THROW(JsonHelper::Populate(other, "{\"id\":"), OrvanEngine::FormatException) << "errors reach the caller";
}

TEST_F(JsonHelpers, MembersAreFoundAtTheRootOnly)
{
    // A plain search for the name would stop at the nested 9; the root's own member is 4.
    const std::string text = R"({"inner":{"level":9},"level":4})";
    EXPECT_EQ(JsonHelper::DeserializeMember<int32_t>(text, "level"), 4) << "the nested one comes first in the text";
    EXPECT_EQ(JsonHelper::DeserializeMember<int32_t>(R"({"level":2})", "level"), 2);
    ScriptLogCapture log;
    // Both levels lie inside nested objects, so the name counts as missing at the root. A miss
    // gives the type's zero value and a log line, not an exception.
    EXPECT_EQ(JsonHelper::DeserializeMember<int32_t>(R"({"a":{"level":1},"b":{"level":2}})", "level"), 0);
    EXPECT_EQ(JsonHelper::DeserializeMember<int32_t>(text, "missing"), 0);
    EXPECT_EQ(log.Count(), 2u) << "both misses are logged";
    EXPECT_EQ(JsonHelper::DeserializeMember<std::string>(R"({"x":{"id":"a"},"id":"root"})", "id"), "root");
}

TEST_F(JsonHelpers, ArraysThroughTheWrapper)
{
    EXPECT_TRUE(FromJsonArray<JsonTestItem>("[]").empty());
    const std::vector<JsonTestItem> items = FromJsonArray<JsonTestItem>(R"([{"id":"a"},{"id":"b","level":2}])");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].level, 2);
    EXPECT_EQ(FromJsonArray<int32_t>("[1,2]"), (std::vector<int32_t>{1, 2}));
    EXPECT_THROW(FromJsonArray<int32_t>("[1,"), OrvanEngine::FormatException);
}

TEST_F(JsonHelpers, KeyPathsThroughNestedDictionaries)
{
    // The root also has a verified of true. That tells two kinds of bad step apart: nobody is
    // missing and ends the walk with the default false, while flat exists but is the number 1, so
    // the walk stays on the root and finds true. The reference taken next points into root, which
    // must stay alive.
    const JsonValue root = JsonRead<JsonValue>(R"({"user":{"verified":true,"name":"Ann","n":3},"flat":1,"verified":true})");
    const JsonValue::Object& o = root.AsObject();
    EXPECT_TRUE(FacebookManager::GetValueAtPath<bool>(o, {"user", "verified"}));
    EXPECT_FALSE(FacebookManager::GetValueAtPath<bool>(o, {"nobody", "verified"}));
    EXPECT_EQ(FacebookManager::GetValueAtPath<std::string>(o, {"user", "name"}), "Ann");
    EXPECT_EQ(FacebookManager::GetValueAtPath<std::string>(o, {"user", "n"}), "") << "another type: the default";
    EXPECT_TRUE(FacebookManager::GetValueAtPath<bool>(o, {"flat", "verified"})) << "a non-dictionary step keeps the current one";
    // An empty path has no last key to read, which is an error of the caller and not a miss.
    EXPECT_THROW(FacebookManager::GetValueAtPath<bool>(o, {}), OrvanEngine::ArgumentException);
}
} // namespace
} // namespace Game::test
