// The social network's graph answers as the game reads them: a profile's fields (missing,
// of another type, huge numbers, refused picture addresses), the friends list within its
// bounds, failed or malformed answers that keep nothing, the manager reading
// them after its log-in, and the first tab's own row named by the network's name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Game/AppServices/Social/RankingService.h"
#include "Game/AppServices/Social/SocialProfiles.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SocialTestKit.h"
#include "ScriptApi/MarketingKits.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using App::SocialProfiles;
using Kit = OrvanEngine::SocialKit;

struct SocialGraphAnswers : GameWorld
{
    static Kit::GraphResult Answer(std::string raw)
    {
        Kit::GraphResult r;
        r.raw = std::move(raw);
        return r;
    }
    static std::vector<std::string> Names(const std::vector<SocialProfiles::ProfileRef>& profiles)
    {
        std::vector<std::string> names;
        for (const SocialProfiles::ProfileRef& p : profiles)
            names.push_back(p->Id + ":" + p->Name);
        return names;
    }
};

TEST_F(SocialGraphAnswers, AProfileReadsItsFieldsAndAnyHostileOneAsNone)
{
    struct Case
    {
        const char* why;
        std::string json;
        const char* id;
        const char* name;
        const char* url;
    };
    const std::string longId = std::string(65, '7');
    const Case cases[] = {
        {"every field", R"({"id": "10", "name": "Ann", "picture": {"data": {"is_silhouette": false, "url": "https://img.example/a.png"}}})", "10", "Ann",
         "https://img.example/a.png"},
        {"a silhouette has no picture", R"({"id": "11", "name": "Bo", "picture": {"data": {"is_silhouette": true, "url": "https://img.example/b.png"}}})",
         "11", "Bo", ""},
        {"nothing there", "{}", "", "", ""},
        {"other types", R"({"id": 10, "name": ["Ann"], "picture": {"data": {"is_silhouette": "true", "url": 5}}})", "", "", ""},
        {"huge numbers", R"({"id": 1e308, "name": 18446744073709551616, "picture": {"data": -1e308}})", "", "", ""},
        {"an id too long", R"({"id": ")" + longId + R"(", "name": "Long"})", "", "Long", ""},
        {"an id with a control character", R"({"id": "a\u0001b", "name": "Ctl"})", "", "Ctl", ""},
        {"a number midway keeps the dictionary", R"({"id": "12", "picture": 5, "data": {"url": "http://img.example/c.png"}})", "12", "",
         "http://img.example/c.png"},
        {"the scheme's letter case", R"({"id": "13", "picture": {"data": {"url": "HTTPS://img.example/d.png"}}})", "13", "",
         "HTTPS://img.example/d.png"},
        {"another scheme", R"j({"id": "14", "picture": {"data": {"url": "javascript:alert(1)"}}})j", "14", "", ""},
        {"a file", R"({"id": "15", "picture": {"data": {"url": "file:///etc/passwd"}}})", "15", "", ""},
        {"no host", R"({"id": "16", "picture": {"data": {"url": "https:///x.png"}}})", "16", "", ""},
        {"a space", R"({"id": "17", "picture": {"data": {"url": "https://img.example/a b.png"}}})", "17", "", ""},
    };
    for (const Case& c : cases)
    {
        const JsonValue value = JsonRead<JsonValue>(c.json);
        size_t refused = 0;
        const SocialProfiles::ProfileRef p = SocialProfiles::ParseProfile(value.AsObject(), nullptr, &refused);
        ASSERT_TRUE(p) << c.why;
        EXPECT_EQ(p->Id, c.id) << c.why;
        EXPECT_EQ(p->Name, c.name) << c.why;
        EXPECT_EQ(p->PictureUrl, c.url) << c.why;
    }
    // A profile filled again loses the picture the new answer does not give.
    SocialProfiles::ProfileRef p = SocialProfiles::ParseProfile(JsonRead<JsonValue>(cases[0].json).AsObject(), nullptr);
    EXPECT_EQ(SocialProfiles::ParseProfile(JsonRead<JsonValue>(cases[1].json).AsObject(), p).Get(), p.Get());
    EXPECT_TRUE(p->PictureUrl.empty());
    EXPECT_FALSE(SocialProfiles::IsFetchableUrl("https://" + std::string(2041, 'a')));
    EXPECT_TRUE(SocialProfiles::IsFetchableUrl("https://" + std::string(2040, 'a')));
}

TEST_F(SocialGraphAnswers, TheFriendsAnswerKeepsUsableProfilesWithinItsBounds)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    SocialProfiles profiles;
    ASSERT_TRUE(profiles.OnOwnProfile(Answer(R"({"id": "me-1", "name": "Ada"})")));
    ASSERT_TRUE(profiles.OnFriends(Answer(R"({"data": [
        {"id": "f1", "name": "Ann", "picture": {"data": {"url": "https://img.example/ann.png"}}},
        7, "f9", null, [{"id": "f8"}],
        {"name": "no id"}, {"id": 42, "name": "a number"}, {"id": "", "name": "empty"},
        {"id": "me-1", "name": "the player again"},
        {"id": "f2", "name": "Bo", "picture": {"data": {"url": "ftp://img.example/bo.png"}}},
        {"id": "f1", "name": "Ann again"}
    ]})")));
    EXPECT_EQ(Names(profiles.FriendProfiles()), (std::vector<std::string>{"f1:Ann again", "f2:Bo"})) << "a friend named twice keeps its place";
    for (const SocialProfiles::ProfileRef& f : profiles.FriendProfiles())
        EXPECT_TRUE(f->IsFriend);
    EXPECT_FALSE(profiles.OwnProfile->IsFriend);
    EXPECT_EQ(profiles.OwnProfile->Name, "Ada");
    EXPECT_EQ(profiles.Profiles.size(), 3u);
    EXPECT_TRUE(profiles.Profiles.Get("f1")->PictureUrl.empty()) << "filled again without a picture";
    EXPECT_TRUE(profiles.Profiles.Get("f2")->PictureUrl.empty());
    EXPECT_EQ(MessagesWith(log, "Social: "), (std::vector<std::string>{
                                                  "Social: 4 of the friends answer's entries left out: no profile object",
                                                  "Social: 3 of the friends answer's entries left out: an id needs 1 to 64 characters",
                                                  "Social: 1 of the friends answer's entries left out: the player's own id",
                                                  "Social: 1 friends' picture addresses refused: only http and https addresses of at most 2048 characters",
                                                  "Social: the friends answer holds 2 friends",
                                              }));
    const std::vector<Kit::Friend> asked = profiles.AskableFriends();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].id, "f2");
    EXPECT_EQ(asked[1].name, "Bo");

    // 150 friends: the first 100 are kept, one line for the rest.
    std::string many = R"({"data": [)";
    for (int i = 0; i < 150; ++i)
        many += (i ? "," : "") + std::string(R"({"id": "p)") + std::to_string(i) + R"(", "name": "P"})";
    log.Clear();
    SocialProfiles big;
    ASSERT_TRUE(big.OnFriends(Answer(many + "]}")));
    EXPECT_EQ(big.FriendProfiles().size(), SocialProfiles::kMaxFriends);
    EXPECT_EQ(big.FriendProfiles().back()->Id, "p99");
    EXPECT_EQ(MessagesWith(log, "left out"), std::vector<std::string>{"Social: 50 of the friends answer's entries left out: at most 100 friends are kept"});
}

TEST_F(SocialGraphAnswers, AFailedCancelledOrMalformedAnswerKeepsNothing)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    Kit::GraphResult failed;
    failed.error = "network down";
    Kit::GraphResult cancelled;
    cancelled.cancelled = true;
    cancelled.raw = R"({"data": []})";
    struct Case
    {
        const char* why;
        bool own;   // the own profile's answer, else the friends'
        Kit::GraphResult answer;
        std::string line;
    };
    const std::string huge = R"({"data": [], "pad": ")" + std::string(SocialProfiles::kMaxAnswerBytes, 'x') + "\"}";
    const Case cases[] = {
        {"an error", true, failed, "Social: the own profile answer failed: network down"},
        {"cancelled", false, cancelled, "Social: the friends answer was cancelled"},
        {"no JSON", true, Answer("{\"id\": "), "Social: the own profile answer was refused: it is no JSON object"},
        {"a list", false, Answer("[]"), "Social: the friends answer was refused: it is no JSON object"},
        {"too long", false, Answer(huge), "Social: the friends answer was refused: " + std::to_string(huge.size()) + " bytes, at most 1048576 are read"},
        {"deep nesting", false, Answer(R"({"data": )" + std::string(10000, '[') + std::string(10000, ']') + "}"), "Social: the friends answer was refused: it is no JSON object"},
        {"data no list", false, Answer(R"({"data": {"id": "f1"}})"), "Social: the friends answer was refused: its data is no list"},
        {"an own profile without an id", true, Answer(R"({"name": "Ada"})"),
         "Social: the own profile answer was refused: its id needs 1 to 64 characters"},
    };
    for (const Case& c : cases)
    {
        Kit::Shared().Reset();
        Kit::Shared().SetGraphAnswer(c.own ? Kit::kOwnProfilePath : Kit::kFriendsPath, c.answer);
        if (!c.own)
            Kit::Shared().SetGraphAnswer(Kit::kOwnProfilePath, Answer(R"({"id": "me-1", "name": "Ada"})"));
        log.Clear();
        SocialProfiles profiles;
        EXPECT_FALSE(profiles.Load(Kit::Shared())) << c.why;
        EXPECT_TRUE(profiles.Profiles.empty()) << c.why;
        EXPECT_FALSE(profiles.OwnProfile) << c.why;
        std::vector<std::string> lines = {c.line};
        if (c.own)
            lines.push_back("Social: the friends answer holds 0 friends");
        lines.push_back("Social: the social data did not load; no friends are kept");
        EXPECT_EQ(MessagesWith(log, "Social: the"), lines) << c.why;
        EXPECT_EQ(Kit::Shared().Calls(), (std::vector<std::string>{"graph me", "graph me/friends"})) << c.why;
    }
}

// Another player's name of 1 000 characters with tags: 64 kept on a character's boundary, markup as typed,
// 32 shown; one warning for the answer, however many names it cut.
TEST_F(SocialGraphAnswers, AThousandCharacterNameIsCutToWhatFitsAndWarnedOnce)
{
    std::string name = "<size=500><b>";
    for (int i = 0; i < 1000; ++i)
        name += "\u00E9";
    SocialProfiles profiles;
    OrvanEngine::scripttest::ScriptLogCapture log;
    ASSERT_TRUE(profiles.OnFriends(Answer(R"({"data": [{"id": "f1", "name": ")" + name + R"("}, {"id": "f2", "name": ")" + name + R"("}, {"id": "f3", "name": "Bo"}]})")));
    const std::vector<SocialProfiles::ProfileRef> friends = profiles.FriendProfiles();
    ASSERT_EQ(friends.size(), 3u);
    const std::string kept = name.substr(0, 13 + (SocialProfiles::kMaxNameCharacters - 13) * 2);
    EXPECT_EQ(friends[0]->Name, kept);
    EXPECT_EQ(friends[1]->Name, kept);
    EXPECT_EQ(friends[2]->Name, "Bo");
    EXPECT_EQ(friends[0]->get_ShortName(), name.substr(0, 13 + (32 - 13) * 2));
    std::vector<std::string> warnings;
    for (const OrvanEngine::scripttest::ScriptLogRecord& r : log.Records())
        if (r.type == OrvanEngine::LogType::Warning)
            warnings.push_back(r.message);
    EXPECT_EQ(warnings, std::vector<std::string>{"Social: 2 friends' names cut to 64 characters"});
    // The own profile's name alone: warned as it is read.
    ScriptLogCapture own;
    ASSERT_TRUE(profiles.OnOwnProfile(Answer(R"({"id": "me", "name": ")" + name + R"("})")));
    EXPECT_EQ(profiles.OwnProfile->Name, kept);
    EXPECT_EQ(MessagesWith(own, "name was cut").size(), 1u);
}

TEST_F(SocialGraphAnswers, TheManagerReadsTheAnswersAfterItsLogInAFrameLater)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    const std::shared_ptr<SocialManager> social = SocialTestKit::Make();
    social->SetGraphAnswer(Kit::kOwnProfilePath, R"({"id": "me-7", "name": "Ada Social"})");
    social->SetGraphAnswer(Kit::kFriendsPath, R"({"data": [{"id": "f1", "name": "Ann"}, 3, {"id": "f2", "name": "Bo"}]})");
    EXPECT_TRUE(social->GetFriendProfiles().empty());
    EXPECT_FALSE(social->GetOwnProfile());
    SocialTestKit::NextLogin(false);
    social->Connect("test", nullptr);
    SocialTestKit::Settle();
    for (const std::string& call : Kit::Shared().Calls())
        EXPECT_NE(call.rfind("graph", 0), 0u) << "nothing is asked after a refused log-in: " << call;
    SocialTestKit::NextLogin(true);
    std::optional<bool> connected;
    social->Connect("test", [&](bool c) { connected = c; });
    EXPECT_FALSE(connected) << "the kit answers between frames";
    SocialTestKit::Settle();
    EXPECT_EQ(connected, std::optional<bool>(true));
    EXPECT_EQ(Names(social->GetFriendProfiles()), (std::vector<std::string>{"f1:Ann", "f2:Bo"}));
    ASSERT_TRUE(social->GetOwnProfile());
    EXPECT_EQ(social->GetOwnProfile()->Name, "Ada Social");
    // Scripted by names while connected: read again; an own answer that breaks leaves no friends.
    social->SetFriends({"Cy"});
    SocialTestKit::Settle();
    EXPECT_EQ(Names(social->GetFriendProfiles()), std::vector<std::string>{"friend-1:Cy"});
    social->SetGraphAnswer(Kit::kOwnProfilePath, "{}");
    SocialTestKit::Settle();
    EXPECT_TRUE(social->GetFriendProfiles().empty());
    EXPECT_FALSE(social->GetOwnProfile());
}

TEST_F(SocialGraphAnswers, TheFirstTabNamesRowsWithoutANameByTheProfiles)
{
    const std::vector<RankingEntry> rows = App::RankingService::ReadAnswer(
        JsonRead<JsonValue>(std::string(R"([{"level": 20, "player": {"id": "acc-1"}}, {"level": 9, "player": {"id": "f1"}}])")), "friends'");
    const std::vector<Kit::Friend> friends = {{"f1", "Ann"}};
    Player player;
    player.level = 4;
    struct Case
    {
        const char* why;
        const char* account;
        const char* chosen;
        const char* social;
        const char* ownName;
    };
    const Case cases[] = {
        {"the server's own row, the default name kept: the network's name", "acc-1", "", "Ada Social", "Ada Social"},
        {"a name the player chose stays", "acc-1", "Zed", "Ada Social", "Zed"},
        {"no name anywhere: the default one", "acc-1", "", "", RankingDefaults::kDefaultNameKey},
        {"no account: the added own row takes the network's name", nullptr, "", "Ada Social", "Ada Social"},
    };
    for (const Case& c : cases)
    {
        if (c.account)
            player.accountId = std::string(c.account);
        else
            player.accountId.reset();
        player.profile.displayText = c.chosen;
        const auto ranked = App::RankingService::MergeRanking(rows, friends, &player, c.social);
        size_t own = 0;
        bool ann = false;
        for (const RankedEntryRef& row : ranked)
        {
            if (row->Highlighted)
            {
                ++own;
                EXPECT_EQ(row->Entry.Name, c.ownName) << c.why;
                EXPECT_EQ(row->Score, 4) << c.why;
            }
            ann = ann || (row->Entry.Id == "f1" && row->Entry.Name == "Ann");
        }
        EXPECT_EQ(own, 1u) << c.why;
        EXPECT_TRUE(ann) << c.why << ": the friend's nameless row under the profile's name";
    }
}
} // namespace
} // namespace Game::test
