// The online content's fuzz targets on their seeds and the hostile cases:
// deep nesting, 64-bit overflow in priorities, windows and deadlines, a 10 MB
// feed and a list of 100,000 promotions. None may crash or hold on to input
// without bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/OnlineContentFuzzTargets.h"
#include "Game/AppServices/Promotions/PromotionFeed.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
// Hands over the text with its size, so zero bytes inside it reach the target. The target returns
// nothing: the check is that the call comes back at all.
void RunOnlineFuzzText(void (*target)(const uint8_t*, size_t), const std::string& text)
{
    target(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

struct OnlineContentFuzzSeeds : GameWorld
{
};

TEST_F(OnlineContentFuzzSeeds, HostileFeedsConditionsCommandsAndWordsEndQuietly)
{
    // Stays in scope for the whole case, so what the refused inputs log is captured here.
    OrvanEngine::scripttest::ScriptLogCapture quiet;
    // The brackets balance, so the parser meets depth as such and not a syntax error.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The numbers sit on or past the edges of their types: 2147483648 is one more than the largest
    // 32-bit int, and the window from the lowest to the highest 64-bit value has a length that no
    // 64-bit int can hold.
    const std::vector<std::string> feeds = {
        "",
        "[]",
        "{}",
        deep,
        R"({"promotions":[{"id":"a","data":{"kind":"gift","priority":"2147483648","reward-Coins":"9999999999"}}]})",
        R"({"promotions":[{"id":"a","data":{"kind":"announcement","priority":"2147483647"}},{"id":"b","data":{"kind":"announcement","priority":"-2147483648"}}]})",
        R"({"promotions":[{"id":"w","window":{"start":-9223372036854775808,"end":9223372036854775807},"data":{"kind":"announcement"}}]})",
        R"({"promotions":[{"id":"w","window":{"start":1e300,"end":-1e300},"data":{"kind":"announcement","durationHours":"2147483647"}}]})",
        R"({"promotions":[{"id":"t","data":{"kind":"triggered","trigger":{"a":[1,2]},"conditions":",,,=,>,a=,b>x"}}]})",
        R"({"promotions":[{"id":"r","data":{"kind":"link","need:level":"1","need:level ":"2","link":"javascript:x"}}]})",
        R"({"promotions":[{"id":"d","data":{"kind":"custom","need:a":"1","a":"x","need:":"1","":""}}]})",
        R"({"promotions":[{"id":"s","substitutions":[{"key":"a"}],"data":{"kind":"announcement"}}]})",
        R"({"promotions":[{"id":"s","texts":{"pair1":"a;b","pair2":"a;c"},"data":{"kind":"event","step1":"a;1e999;99999999999999999999;-0"}}]})",
    };
    for (const std::string& feed : feeds)
        RunOnlineFuzzText(App::Fuzz::FeedAnswer, feed);

    // 10 MB in one text field, and 100,000 promotions of which only the first part is read.
    RunOnlineFuzzText(App::Fuzz::FeedAnswer, R"({"promotions":[{"id":"big","texts":{"text1":")" + std::string(10 * 1024 * 1024, 'x') +
                                       R"("},"data":{"kind":"announcement"}}]})");
    std::string many = R"({"promotions":[)";
    for (int i = 0; i < 100000; ++i)
        many += std::string(i ? "," : "") + R"({"id":"p)" + std::to_string(i) + R"(","data":{"kind":"announcement"}})";
    many += "]}";
    // Read through ReadAnswer and not through the fuzz target, because the target gives back no
    // list whose size could be compared with the bound.
    const std::vector<App::PromotionRef> read = App::PromotionFeed::ReadAnswer(JsonRead<JsonValue>(many));
    EXPECT_EQ(read.size(), App::PromotionFeed::kMaxPromotions) << "an answer's list is read only up to its bound";

    // Texts with missing halves, doubled operators and a number too large for an int, which the
    // condition parser has to take without raising.
    for (const char* conditions : {"", ",", "a=b=c", "a>=5", "=5", ">", "x=99999999999999999999", "a= 1 ,b >2"})
        RunOnlineFuzzText(App::Fuzz::ConditionsText, conditions);
    // Nothing but separators: 100,000 commas stand around 100,001 empty parts.
    RunOnlineFuzzText(App::Fuzz::ConditionsText, std::string(100000, ','));

    // The first byte goes with the command kinds, such as 1 with a currency and 8 with an item,
    // and the JSON payload follows. The hex escape ends at the brace or bracket, since neither is
    // a hex digit.
    for (const std::string& command : {std::string("\x01{\"currency\":\"Coins\",\"amount\":\"1e400\"}"), std::string("\x07{\"amount\":\"99999999999\"}"),
                                       std::string("\x0c{\"count\":\"2147483647\",\"amount\":\"1\"}"), std::string("\x0e{}"), std::string("\x04[]"),
                                       std::string("\x08{\"item\":5}"), std::string("\x02") + deep})
        RunOnlineFuzzText(App::Fuzz::CommandPayload, command);

    // The explicit length of 16 fixes the size of the mixed word whatever bytes it holds. "abc"
    // has three bytes, fewer than one 64-bit word needs.
    const std::vector<std::string> words = {std::string(16, '\xff'), std::string(16, '\0'), std::string("\x01\x02\x03\x04\x05\x06\x07\x80\xff\xff\xff\xff\xff\xff\xff\x7f", 16), "abc"};
    for (const std::string& word : words)
        RunOnlineFuzzText(App::Fuzz::StateWord, word);

    // Message answers: deep nesting, a 10 MB body, 100,000 messages (read up to the answer's bound), bad fields.
    std::string messages = "[";
    // The comma goes in front of every entry but the first, so the list stays valid JSON and the
    // bound, not a parse error, ends the reading.
    for (int i = 0; i < 100000; ++i)
        messages += std::string(i ? "," : "") + R"({"id":"m)" + std::to_string(i) + R"(","actions":[{"label":"a","link":"b"}]})";
    messages += "]";
    EXPECT_EQ(App::GameServerApi::ParseAnswer(messages).size(), App::GameServerApi::kMaxMessages);
    // The elements are written as std::string so that the braced list has a single type. The last
    // one puts a null before a good message, so a reader that expects objects meets something else
    // first.
    for (const std::string& answer : {std::string(), std::string("[]"), std::string("{}"), deep, messages,
                                      R"([{"id":"a","body":")" + std::string(10 * 1024 * 1024, 'x') + R"("}])",
                                      std::string(R"([{"id":"a","actions":[{"label":"x"},{"label":"y"},{"label":"z"},{"label":"w"}]}])"),
                                      std::string(R"([{"id":"\u0000/..%2F","title":1e999}])"), std::string(R"([null,{"id":"b"}])")})
        RunOnlineFuzzText(App::Fuzz::MessageAnswer, answer);
}
} // namespace
} // namespace Game::test
