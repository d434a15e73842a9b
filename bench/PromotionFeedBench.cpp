// bench-deps: OrvanGame
// The promotion feed's answer of 200 promotions read into promotion records
// with their kinds, texts, contents and open conditions, against a RapidJSON
// DOM walk that reads the same fields into plain structs, in the same run.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchPair.h"
#include "Game/AppServices/Promotions/PromotionFeed.h"

namespace
{
// Builds the answer as text, varying kind, priority and conditions with the index. Promotion 5 is
// a "link" of priority 5 with the conditions "floor.entered,floor>5,level=3". A count of 0 gives
// an empty list.
std::string MakeFeed(int count)
{
    const char* kinds[] = {"gift", "link", "announcement", "triggered"};
    std::string text = R"({"promotions":[)";
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        // The comma goes before every record but the first, which keeps the list valid JSON.
        // Window times are JSON numbers while the values under "data" are strings, and ReadPlain
        // relies on that difference.
        text += (i ? "," : "") + std::string(R"({"id":"promo-)") + n + R"(","window":{"start":1700000000,"end":1900000000},"data":{"kind":")" +
                kinds[i % 4] + R"(","priority":")" + std::to_string(i % 17) + R"(","durationHours":"48","conditions":"floor.entered,floor>)" + n +
                R"(,level=3","trigger":"floor_reached","icon":"main.gift","link":"https://example.invalid/)" + n +
                R"(","reward-Coins":"120","reward-Gems":"3","item-Gems":"3","need:level":"2"},"texts":{"text1":"Title )" + n +
                R"(","text2":"Line two","text4":"Claim","pair1":"a;b"}})";
    }
    return text + "]}";
}

struct PlainCondition
{
    std::string key;
    // Stays 'n' for a condition without an operator, such as "floor.entered"; otherwise it is '='
    // or '>'.
    char op = 'n';
    int value = 0;
};
struct PlainPromotion
{
    std::string id, kind, trigger, icon, link, text1, text2, text4, pair;
    long long start = 0, end = 0;
    int priority = 0, hours = 0;
    std::vector<PlainCondition> conditions;
    std::vector<std::pair<std::string, int>> rewards, items;
};

// A missing member or one that is not a string gives an empty string, which atoi then turns into
// 0. FindMember is used because indexing a missing name would trip the library's assertion.
std::string StringOr(const rapidjson::Value& object, const char* key)
{
    const auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString(), it->value.GetStringLength()) : std::string();
}

// Reads only text of MakeFeed's shape: the list, the windows and the nested objects are indexed
// without a check, so a feed lacking one of them breaks the library's preconditions.
std::vector<PlainPromotion> ReadPlain(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    std::vector<PlainPromotion> out;
    const auto& list = doc["promotions"];
    out.reserve(list.Size());
    for (const auto& record : list.GetArray())
    {
        PlainPromotion p;
        p.id = StringOr(record, "id");
        const auto& window = record["window"];
        p.start = window["start"].GetInt64();
        p.end = window["end"].GetInt64();
        const auto& data = record["data"];
        p.kind = StringOr(data, "kind");
        p.priority = std::atoi(StringOr(data, "priority").c_str());
        p.hours = std::atoi(StringOr(data, "durationHours").c_str());
        p.trigger = StringOr(data, "trigger");
        p.icon = StringOr(data, "icon");
        p.link = StringOr(data, "link");
        const std::string conditions = StringOr(data, "conditions");
        size_t start = 0;
        // In "floor.entered,floor>5,level=3" the parts start at 0, 14 and 22. The last ends at the
        // length, 29, so start becomes 30 and the loop stops. Because of <=, an empty text yields
        // one condition with an empty key.
        while (start <= conditions.size())
        {
            size_t end = conditions.find(',', start);
            if (end == std::string::npos)
                end = conditions.size();
            const std::string part = conditions.substr(start, end - start);
            PlainCondition c;
            // Splits at the first '=' or '>': "floor>5" becomes key "floor", operator '>' and
            // value 5.
            const size_t at = part.find_first_of("=>");
            if (at == std::string::npos)
                c.key = part;
            else
            {
                c.key = part.substr(0, at);
                c.op = part[at];
                c.value = std::atoi(part.c_str() + at + 1);
            }
            p.conditions.push_back(std::move(c));
            start = end + 1;
        }
        // Reward and item names are part of the member name, so they cannot be looked up and every
        // member is walked. "reward-Coins" with "120" becomes the pair Coins, 120.
        for (auto it = data.MemberBegin(); it != data.MemberEnd(); ++it)
        {
            const std::string key(it->name.GetString(), it->name.GetStringLength());
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Names with neither prefix, such as "need:level", are passed over.
            if (key.rfind("reward-", 0) == 0)
                p.rewards.emplace_back(key.substr(7), std::atoi(it->value.GetString()));
            else if (key.rfind("item-", 0) == 0)
                p.items.emplace_back(key.substr(5), std::atoi(it->value.GetString()));
        }
        const auto& texts = record["texts"];
        p.text1 = StringOr(texts, "text1");
        p.text2 = StringOr(texts, "text2");
        p.text4 = StringOr(texts, "text4");
        p.pair = StringOr(texts, "pair1");
        out.push_back(std::move(p));
    }
    return out;
}

void PromotionFeedAnswer(benchmark::State& state)
{
    const std::string text = MakeFeed(200);
    // Both readers are tried once before the timing, so a reader that drops records ends the
    // benchmark with an error instead of looking fast.
    if (Game::App::PromotionFeed::ReadAnswer(Game::JsonRead<Game::JsonValue>(text)).size() != 200 || ReadPlain(text).size() != 200)
    {
        state.SkipWithError("the feed did not read 200 promotions");
        return;
    }
    benchpair::RunPair(
        state, 2,
        [&] {
            // Parsing the JSON is part of the timed work here, as it is inside ReadPlain, so both
            // sides start from the same raw text.
            auto read = Game::App::PromotionFeed::ReadAnswer(Game::JsonRead<Game::JsonValue>(text));
            benchmark::DoNotOptimize(read.data());
        },
        [&] {
            auto read = ReadPlain(text);
            benchmark::DoNotOptimize(read.data());
        });
}
BENCHMARK(PromotionFeedAnswer)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
