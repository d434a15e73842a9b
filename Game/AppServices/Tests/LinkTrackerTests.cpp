// Link tracking: the query parse and id extraction (broken links count
// nothing instead of raising), the first tracked link of a message, the
// counts' bounds in the record and in the save, and the report's totals.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Game/AppServices/Messages/LinkTracker.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
using App::LinkTracker;

// An empty fixture: it names the suite, while the set-up and tear-down around each case come from
// GameWorld.
struct LinkTracking : GameWorld
{
};

// Each link becomes one action of the message, in the order given, so "the first tracked link" in
// a case means the first one in its list. An empty list makes a message without actions.
App::ServerMessageItem MessageWithLinks(const std::vector<std::string>& links)
{
    App::ServerMessageRecord record;
    record.id = "m1";
    for (const std::string& link : links)
        record.actions.push_back({"Go", link});
    return App::ServerMessageItem(record);
}

TEST_F(LinkTracking, TheQueryKeepsEveryValueInOrderAndABrokenPartParsesNothing)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(LinkTracker::ParseQuery("?p=abc&q=1"), (Pairs{{"p", "abc"}, {"q", "1"}}));
    // A URL keeps its path in front of the first name.
    EXPECT_EQ(LinkTracker::ParseQuery("https://x.invalid/a?track=msg-a"), (Pairs{{"https://x.invalid/a?track", "msg-a"}}));
    // Names and values are trimmed, what follows a second '=' is dropped, and a repeated name
    // stays a pair of its own: " a = 1 =2" gives ("a", "1") and " a=3" adds ("a", "3").
    EXPECT_EQ(LinkTracker::ParseQuery(" a = 1 =2& a=3"), (Pairs{{"a", "1"}, {"a", "3"}}));
    // One part without '=' spoils the whole query, even after a good one. "p=1&" ends in an empty
    // part, and the empty text is itself one such part, so both give nullopt and not an empty
    // list.
    for (const char* broken : {"p", "p=1&q", "p=1&", ""})
        EXPECT_EQ(LinkTracker::ParseQuery(broken), std::nullopt) << broken;
}

TEST_F(LinkTracking, TheIdRunsFromThePrefixToTheFirstUnderscore)
{
    struct Case
    {
        const char* value;
        std::optional<std::string> id;
    };
    // An empty id and no id are different answers: "msg-_x" has its underscore right after the
    // prefix and gives "", while "ms" is shorter than the prefix and gives nullopt.
    const Case cases[] = {{"msg-summer_2", "summer"}, {"msg-summer", "summer"}, {"msg-_x", ""}, {"msg-a_b_c", "a"}, {"msg-", ""},
                          // A '_' before the prefix ends: no id, where it used to raise.
                          {"ms_-a", std::nullopt}, {"ms", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(LinkTracker::ExtractId(c.value), c.id) << c.value;
}

TEST_F(LinkTracking, ALinkIsTrackedByItsFirstPrefixedValue)
{
    struct Case
    {
        const char* link;
        bool found;
        const char* id;
    };
    // In the first row the path is swallowed by the name of the first pair, "ref", so "track" is
    // still found as the second. In the row with "broken" the part without '=' makes the parse
    // fail, and the good pair behind it is lost with it.
    const Case cases[] = {
        {"https://x.invalid/news?ref=app&track=msg-summer_2", true, "summer"},
        {"a=1&TRACK=other&track=msg-first&track=msg-second", true, "first"},
        {"track=msg-summer_2", true, "summer"},
        {"https://x.invalid/news?track=msg-summer", false, ""},   // the name holds the path
        {"a=1&track=other", false, ""},
        {"a=1&broken&track=msg-summer", false, ""},
        {"track=msg-a&track=ms_-b", true, "a"},
    };
    for (const Case& c : cases)
    {
        const std::optional<App::TrackingResult> r = LinkTracker::ParseLink(c.link);
        EXPECT_EQ(r.has_value(), c.found) << c.link;
        // A mismatch has been reported by the check above; this guard only keeps an empty result
        // from being dereferenced.
        if (r && c.found)
        {
            EXPECT_EQ(r->Id, c.id) << c.link;
        }
    }
    // A message: the first of its links that is tracked; none of them gives not found.
    App::ServerMessageItem message = MessageWithLinks({"settings", "", "https://x.invalid/?a=1&track=msg-b_1", "track=msg-c"});
    // The empty link is left out, and links that carry no tracking, such as "settings", stay in
    // the list.
    EXPECT_EQ(LinkTracker::GetLinkTexts(message), (std::vector<std::string>{"settings", "https://x.invalid/?a=1&track=msg-b_1", "track=msg-c"}));
    // The id as the link gives it; counting refuses one that would garble the report.
    EXPECT_EQ(LinkTracker::ParseLink("https://x.invalid/?a=1&track=msg-a:5,b_1")->Id, "a:5,b");
    // "settings" has no '=' and parses to nothing, so the search goes on to the third link;
    // "track=msg-c" would match as well but comes later.
    const App::TrackingResult first = LinkTracker::FindTrackingId(message);
    EXPECT_TRUE(first.Found);
    EXPECT_EQ(first.Id, "b");
    EXPECT_FALSE(LinkTracker::FindTrackingId(MessageWithLinks({"settings", "https://x.invalid/news"})).Found);
    EXPECT_FALSE(LinkTracker::FindTrackingId(MessageWithLinks({})).Found);
}

TEST_F(LinkTracking, CountsStayWithinTheirBoundsAndTheReportCarriesTheirTotals)
{
    Player player;
    JsonValue::Object empty;
    // A player without counts still gets both keys, with a total of 0 and an empty list.
    LinkTracker::WriteReport(&player, empty);
    EXPECT_EQ(empty.Get(LinkTracker::kTotalKey).AsNumber(), 0);
    EXPECT_EQ(empty.Get(LinkTracker::kListKey).AsString(), "");

    EXPECT_TRUE(LinkTracker::Count(player, "summer"));
    EXPECT_TRUE(LinkTracker::Count(player, "summer"));
    EXPECT_TRUE(LinkTracker::Count(player, "b"));
    EXPECT_FALSE(LinkTracker::Count(player, ""));
    EXPECT_FALSE(LinkTracker::Count(player, std::string(65, 'x')));
    // An id that would read as more entries in the joined list, or is still encoded, is not counted.
    for (const char* bad : {"a:5,b", "a,b", "a b", "a%2Cb", "a#b", "a\nb"})
        EXPECT_FALSE(LinkTracker::Count(player, bad)) << bad;
    EXPECT_TRUE(LinkTracker::Count(player, "Spring-2.b"));
    // The three are "summer", "b" and "Spring-2.b": a second count adds no entry, and neither does
    // a refused id.
    EXPECT_EQ(player.linkCounts.Counts.size(), 3u);
    // Offers more new ids than the map has room for; the known ones counted before must stay.
    for (int i = 0; i < 40; ++i)
        LinkTracker::Count(player, "id" + std::to_string(i));
    EXPECT_EQ(player.linkCounts.Counts.size(), LinkTracker::kMaxIds);
    EXPECT_TRUE(LinkTracker::Count(player, "summer")) << "a known id is counted at the bound";
    // The count is set directly, since reaching the largest int by counting would take over two
    // billion calls.
    player.linkCounts.Counts.Set("b", std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(LinkTracker::Count(player, "b"));
    EXPECT_EQ(*player.linkCounts.Counts.TryGet("b"), std::numeric_limits<int32_t>::max()) << "a count stops at the largest int";
    // The entry for "b" is at the largest int by itself, so adding the other counts would overflow
    // a plain 32-bit sum.
    EXPECT_EQ(LinkTracker::Total(&player), std::numeric_limits<int32_t>::max()) << "the sum stops there too";

    Player small;
    LinkTracker::Count(small, "summer");
    LinkTracker::Count(small, "summer");
    LinkTracker::Count(small, "b");
    JsonValue::Object body;
    LinkTracker::WriteReport(&small, body);
    EXPECT_EQ(body.Get(LinkTracker::kTotalKey).AsNumber(), 3);
    // The list is id:count joined by commas, which is why ids holding ':' or ',' are refused
    // above.
    EXPECT_EQ(body.Get(LinkTracker::kListKey).AsString(), "summer:2,b:1");
    // A body that already holds the totals keeps its own.
    JsonValue::Object taken;
    // The total's key alone is enough to hold back the list's key too, so a body never mixes one
    // source's total with another's list.
    taken.Set(LinkTracker::kTotalKey, JsonValue(7));
    LinkTracker::WriteReport(&small, taken);
    EXPECT_EQ(taken.Get(LinkTracker::kTotalKey).AsNumber(), 7);
    EXPECT_FALSE(taken.ContainsKey(LinkTracker::kListKey));
}

TEST_F(LinkTracking, TheSaveKeepsTheCountsAndItsReaderRefusesWhatTheTrackerWouldNotCount)
{
    Player player;
    LinkTracker::Count(player, "summer");
    const std::string text = PlayerJson::Write(player);
    // Checked as text because a round trip alone would not notice a changed key or layout in the
    // save.
    EXPECT_NE(text.find(R"("linkCounts":{"summer":1})"), std::string::npos) << text;
    Player back;
    PlayerJson::Read(text, back);
    EXPECT_EQ(LinkTracker::ListText(&back), "summer:1");

    Player older;
    PlayerJson::Read(R"({"version":9,"level":4})", older);
    EXPECT_TRUE(older.linkCounts.Counts.empty());

    // After "ok" each entry breaks one rule: a negative count, a fraction, a number too large for
    // an int, a text, ids with characters the tracker refuses, an id of 65 characters and an empty
    // one.
    std::string many = R"({"version":9,"linkCounts":{"ok":2,"neg":-1,"nan":1.5,"big":1e300,"text":"3","a:5,b":1,"a b":1,")" + std::string(65, 'x') + R"(":1,"":1)";
    for (int i = 0; i < 40; ++i)
        many += ",\"k" + std::to_string(i) + "\":1";
    many += "}}";
    Player hostile;
    PlayerJson::Read(many, hostile);
    EXPECT_EQ(hostile.linkCounts.Counts.size(), LinkTracker::kMaxIds);
    EXPECT_EQ(*hostile.linkCounts.Counts.TryGet("ok"), 2);
    for (const char* refused : {"neg", "nan", "big", "text", "", "a:5,b", "a b"})
        EXPECT_EQ(hostile.linkCounts.Counts.TryGet(refused), nullptr) << refused;
    // "ok" brings 2 and the k entries 1 each. With 32 ids kept, 31 of the 40 k entries fit beside
    // "ok".
    EXPECT_EQ(LinkTracker::Total(&hostile), 2 + 31);
}
} // namespace
} // namespace Game::test
