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
class JsonHelpers : public GameWorld
{
};

TEST_F(JsonHelpers, DeserializeDocumentsAndNulls)
{
    try
    {
        JsonHelper::Deserialize<Item>(std::nullopt);
        ADD_FAILURE();
    }
    catch (const OrvanEngine::NullReferenceException& e)
    {
        EXPECT_EQ(ErrorMessage(e), "The JSON text to read is missing.");
    }
    EXPECT_EQ(JsonHelper::Deserialize<std::shared_ptr<Item>>(std::string("null")), nullptr);
    const auto byName = JsonHelper::Deserialize<OrderedDict<std::string, Item>>(std::string(R"({"s":{"id":"sword","level":3},"b":{}})"));
    EXPECT_EQ(byName.Get("s").level, 3);
    EXPECT_EQ(byName.EntryAt(1).second.level, 1);
}

TEST_F(JsonHelpers, MembersAreFoundAtTheRootOnly)
{
    const std::string text = R"({"inner":{"level":9},"level":4})";
    EXPECT_EQ(JsonHelper::DeserializeMember<int32_t>(text, "level"), 4) << "the nested one comes first in the text";
    EXPECT_EQ(JsonHelper::DeserializeMember<int32_t>(R"({"level":2})", "level"), 2);
    ScriptLogCapture log;
    EXPECT_EQ(JsonHelper::DeserializeMember<int32_t>(R"({"a":{"level":1},"b":{"level":2}})", "level"), 0);
    EXPECT_EQ(JsonHelper::DeserializeMember<int32_t>(text, "missing"), 0);
    EXPECT_EQ(log.Count(), 2u) << "both misses are logged";
    EXPECT_EQ(JsonHelper::DeserializeMember<std::string>(R"({"x":{"id":"a"},"id":"root"})", "id"), "root");
}

TEST_F(JsonHelpers, ArraysThroughTheWrapper)
{
    EXPECT_TRUE(FromJsonArray<Item>("[]").empty());
    const std::vector<Item> items = FromJsonArray<Item>(R"([{"id":"a"},{"id":"b","level":2}])");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].level, 2);
    EXPECT_EQ(FromJsonArray<int32_t>("[1,2]"), (std::vector<int32_t>{1, 2}));
    EXPECT_THROW(FromJsonArray<int32_t>("[1,"), OrvanEngine::FormatException);
}

TEST_F(JsonHelpers, KeyPathsThroughNestedDictionaries)
{
    const JsonValue root = JsonRead<JsonValue>(R"({"user":{"verified":true,"name":"Ann","n":3},"flat":1,"verified":true})");
    const JsonValue::Object& o = root.AsObject();
    EXPECT_TRUE(FacebookManager::GetValueAtPath<bool>(o, {"user", "verified"}));
    EXPECT_FALSE(FacebookManager::GetValueAtPath<bool>(o, {"nobody", "verified"}));
    EXPECT_EQ(FacebookManager::GetValueAtPath<std::string>(o, {"user", "name"}), "Ann");
    EXPECT_EQ(FacebookManager::GetValueAtPath<std::string>(o, {"user", "n"}), "") << "another type: the default";
    EXPECT_TRUE(FacebookManager::GetValueAtPath<bool>(o, {"flat", "verified"})) << "a non-dictionary step keeps the current one";
    EXPECT_THROW(FacebookManager::GetValueAtPath<bool>(o, {}), OrvanEngine::ArgumentException);
}
} // namespace
} // namespace Game::test
