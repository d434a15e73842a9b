// The competitions' fuzz targets on their seeds and hostile cases: deep
// nesting, 64-bit overflow in times and scores, a 10 MB text, 100,000 records
// and participants. None may crash or keep more than its bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/AppServices/Content/CompetitionFuzzTargets.h"
#include "Game/AppServices/Content/Competitions.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
// Hands the target the text's bytes and their count without the closing zero, so the empty answer
// arrives as a size of 0 with a valid pointer.
void RunCompetitionFuzzText(void (*target)(const uint8_t*, size_t), const std::string& text)
{
    target(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

struct CompetitionFuzzSeeds : GameWorld
{
};

TEST_F(CompetitionFuzzSeeds, HostileAnswersAndCachesEndQuietlyWithinTheirBounds)
{
    OrvanEngine::scripttest::ScriptLogCapture quiet;
    // 100,000 opening brackets and as many closing ones: the brackets balance, so the depth is the
    // hostile part, not the syntax.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // From nothing at all, through wrong shapes, to well-formed records whose numbers sit at the
    // edge of their types. The largest start plus 2147483647 minutes, for example, has no 64-bit
    // end.
    const std::vector<std::string> answers = {
        "",
        "[]",
        "{}",
        deep,
        R"({"Records":{}})",
        R"({"Records":[1,"x",null,[]]})",
        R"({"Records":[{"Definition":{"Id":"a","StartTime":9223372036854775807,"DurationMinutes":2147483647,"PlayWindowMinutes":2147483647},"JoinTime":9223372036854775807,"Status":0}]})",
        R"({"Records":[{"Definition":{"Id":"b","StartTime":-9223372036854775808,"DurationMinutes":1},"Status":3},{"Definition":{"Id":"c","StartTime":9223372036854775807},"Status":1}]})",
        R"({"Records":[{"Definition":{"Id":"s","TierStep":2147483647,"Tiers":[{"Threshold":0},{"Threshold":0},{"Threshold":0}]},"Status":0,"Participants":[{"Name":"a","Score":2147483647},{"Name":"b","Score":2147483647},{"Name":"c","Score":-2147483648}]}]})",
        R"({"Records":[{"Definition":{"Id":"f","RewardFactor":1e308},"Status":0},{"Definition":{"Id":"g","StartTime":1e30},"Status":0}]})",
        R"({"Records":[{"Definition":{"Id":"h"},"Status":0,"Feed":[{"Id":"1","Type":99},{"Id":"1","Type":-5},{"Type":2,"Parameter":"99999999999999999999"}]}]})",
    };
    // The answer and the cache are separate ways in, so each text goes through both.
    for (const std::string& answer : answers)
    {
        RunCompetitionFuzzText(App::Fuzz::ExchangeAnswer, answer);
        RunCompetitionFuzzText(App::Fuzz::RecordCache, answer);
    }
    // The same depth again, this time below an object's member instead of at the top of the text.
    RunCompetitionFuzzText(App::Fuzz::RecordCache, R"({"a":)" + deep + "}");

    // 10 MB in one name: kept to its bound.
    const std::string big = R"({"Records":[{"Definition":{"Id":"big","NameKey":")" + std::string(10 * 1024 * 1024, 'x') + R"("},"Status":0}]})";
    // The target returns nothing to look at, so the text is read a second time below to see what
    // was kept.
    RunCompetitionFuzzText(App::Fuzz::ExchangeAnswer, big);
    EXPECT_EQ(ReadCompetitionAnswer(JsonRead<JsonValue>(big)).Get("big").Definition.NameKey.size(), CompetitionLimits::kText);

    // 100,000 records, and one record of 100,000 participants: only the bounds are kept.
    std::string many = R"({"Records":[)";
    // The comma goes before each record but the first, which gives the ids r0 to r99999.
    for (int i = 0; i < 100000; ++i)
        many += std::string(i ? "," : "") + R"({"Definition":{"Id":"r)" + std::to_string(i) + R"("},"Status":1})";
    many += "]}";
    // Equal to the bound, not just below it: the surplus is cut and the rest of the answer still
    // counts.
    EXPECT_EQ(ReadCompetitionAnswer(JsonRead<JsonValue>(many)).size(), CompetitionLimits::kRecords);
    std::string crowd = R"({"Records":[{"Definition":{"Id":"crowd"},"Status":0,"Participants":[)";
    for (int i = 0; i < 100000; ++i)
        crowd += std::string(i ? "," : "") + R"({"Name":"n)" + std::to_string(i) + R"(","Score":)" + std::to_string(i) + "}";
    crowd += "]}]}";
    RunCompetitionFuzzText(App::Fuzz::ExchangeAnswer, crowd);
    // The one record survives its oversized list, cut to the bound.
    EXPECT_EQ(ReadCompetitionAnswer(JsonRead<JsonValue>(crowd)).Get("crowd").Participants.size(), CompetitionLimits::kParticipants);
}
} // namespace
} // namespace Game::test
