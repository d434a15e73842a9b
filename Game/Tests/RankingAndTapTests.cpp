// Level rankings over fake friend and online sources, and the tap relay over a
// fake pointer and fake screen elements.
#include <gtest/gtest.h>

#include "Game/Gameplay/Progress/LevelRanking.h"
#include "Game/Gameplay/Progress/TapRelay.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Checks the level rankings and the tap relay against in-memory fakes. The ranking cases fill a
// Sources object that the fixture publishes through IRankingSources::Current(), so a ranking built
// without arguments finds it there, while the tap cases hand their fake pointer and elements
// straight to TapRelay. In both halves a test changes the public fields of a fake between calls,
// then reads the object under test or what the fake has recorded.
LevelRankingEntryRef Entry(const std::string& id, int32_t level, bool localized = false)
{
    auto e = std::make_shared<LevelRankingEntry>();
    e->Id = id;
    e->ShownName = id;
    e->Level = level;
    e->IsLocalizedName = localized;
    return e;
}

class Sources final : public IRankingSources
{
public:
    std::string name = "me";
    int32_t level = 5;
    std::vector<LevelRankingEntryRef> friends, online;
    OrderedDict<std::string, int32_t> known;
    int32_t climbs = 0;
    std::string PlayerName() override { return name; }
    int32_t PlayerLevel() override { return level; }
    std::string ProfileName() override { return "Me"; }
    std::vector<LevelRankingEntryRef> Friends() override { return friends; }
    bool OnlineAvailable() override { return true; }
    bool OnlineConnected() override { return true; }
    std::vector<LevelRankingEntryRef> OnlineEntries() override { return online; }
    std::string OnlineOwnId() override { return "me"; }
    std::string OnlineProfileName() override { return "Online me"; }
    // Handed out by reference, so levels the ranking records land in known, where the test reads
    // them back.
    OrderedDict<std::string, int32_t>& KnownLevels() override { return known; }
    void RaiseClimbed() override { ++climbs; }
};

struct RankingTest : GameWorld
{
    std::shared_ptr<Sources> sources = std::make_shared<Sources>();
    void SetUp() override
    {
        GameWorld::SetUp();
        // Has to be in place before the test body runs, because the rankings are constructed
        // without being given a source.
        IRankingSources::Current() = sources;
    }
    void TearDown() override
    {
        IRankingSources::Current().reset();
        GameWorld::TearDown();
    }
};

TEST_F(RankingTest, ThePlayerRanksBelowAnEqualLevelAndLocalisedNamesAfterPlainOnes)
{
    // Unsorted on purpose. Level 7 puts amy first; the rest tie at 5 with the player, so bob and
    // zed follow by name, the localised key comes after them and the player closes the list.
    sources->friends = {Entry("zed", 5), Entry("amy", 7), Entry("key", 5, true), Entry("bob", 5)};
    LevelRanking ranking;
    std::vector<std::string> order;
    for (const LevelRankingEntryRef& e : ranking.Entries)
        order.push_back(e->Id + ":" + std::to_string(e->Rank));
    EXPECT_EQ(order, (std::vector<std::string>{"amy:1", "bob:2", "zed:3", "key:4", "me:5"}));
    EXPECT_EQ(ranking.GetRank("me"), 5);
    EXPECT_EQ(ranking.GetEntryAbove("me")->Id, "key");
    EXPECT_EQ(ranking.GetEntryAbove("amy"), nullptr) << "the top has nobody above";
    EXPECT_EQ(ranking.GetRank("nobody"), -1);
    EXPECT_EQ(ranking.OwnEntry->ShownName, "Me");
    // Level 8 passes amy's 7, so the same ranking object has to move the player from rank 5 to
    // rank 1 without being rebuilt.
    ranking.SetOwnLevel(8);
    EXPECT_EQ(ranking.GetRank("me"), 1);
    LevelRankingEntry longName;
    longName.ShownName = std::string(40, 'x');
    EXPECT_EQ(longName.GetShownName().size(), 32u);
}

TEST_F(RankingTest, PassingAFriendRecordsItsLevelAndAKnownFriendThatClimbedIsAnnounced)
{
    // The own entry comes back from the service as well; it matches OnlineOwnId and is not counted
    // among the players ahead, which leaves ann and ben.
    sources->online = {Entry("me", 5), Entry("ann", 6), Entry("ben", 9)};
    sources->known.Set("ben", 7);
    OnlineRanking ranking;
    ranking.Start();
    ASSERT_TRUE(ranking.IsLoaded);
    EXPECT_EQ(ranking.PlayersAhead.size(), 2u);
    EXPECT_EQ(sources->climbs, 1) << "ben was known at 7 and is now 9";
    // Own level 8 passes ann at 6 but not ben at 9, so ann's level is recorded, ben stays ahead
    // and the rank becomes 2.
    ranking.SetOwnLevel(8);
    EXPECT_EQ(sources->known.Get("ann"), 6) << "passed";
    ASSERT_EQ(ranking.PlayersAhead.size(), 1u);
    EXPECT_EQ(ranking.PlayersAhead[0]->Id, "ben");
    EXPECT_EQ(ranking.GetRank(), 2);
}

class FakeInput final : public ITapInput
{
public:
    bool down = false, up = false, enabled = false;
    int32_t touches = 0, phase = 0;
    OrvanEngine::Vector2 pointer{5, 5};
    bool MouseButtonDown() override { return down; }
    bool MouseButtonUp() override { return up; }
    int32_t TouchCount() override { return touches; }
    int32_t TouchPhase() override { return phase; }
    OrvanEngine::Vector2 PointerPosition() override { return pointer; }
    bool get_InputEnabled() override { return enabled; }
    void set_InputEnabled(bool on) override { enabled = on; }
};

class FakeElement final : public ITapElement
{
public:
    bool alive = true;
    // Send reads through this pointer without a check, so an element that can receive an event
    // needs it set. It does not own the input; the test's shared pointer keeps that alive.
    FakeInput* input = nullptr;
    std::vector<std::string> events;
    std::vector<bool> enabledAtEvent;
    bool IsAlive() const override { return alive; }
    bool Contains(OrvanEngine::Vector2 p) const override { return p.x >= 0 && p.x <= 10 && p.y >= 0 && p.y <= 10; }
    void Send(TapEvent e) override
    {
        // Indexed by the enum's value, so the names must stay in the order of the TapEvent
        // members.
        static const char* names[] = {"enter", "down", "up", "submit"};
        events.push_back(names[static_cast<int>(e)]);
        // Sampled during the send, because the relay has put the flag back by the time Process
        // returns.
        enabledAtEvent.push_back(input->enabled);
    }
};

TEST(TapRelays, ATapInOneFrameSendsEnterDownUpSubmitAndOnlyTheFirstLiveTargetIsServed)
{
    auto input = std::make_shared<FakeInput>();
    auto gone = std::make_shared<FakeElement>();
    gone->alive = false;
    gone->input = input.get();
    auto element = std::make_shared<FakeElement>();
    element->input = input.get();
    auto second = std::make_shared<FakeElement>();
    second->input = input.get();
    // The pointer at (5, 5) lies inside all three elements, so liveness and list order alone
    // decide which one is served.
    auto targets = std::vector<std::shared_ptr<TapTarget>>{std::make_shared<TapTarget>(TapTarget{false, gone}),
                                                             std::make_shared<TapTarget>(TapTarget{false, element}),
                                                             std::make_shared<TapTarget>(TapTarget{false, second})};
    TapRelay relay(targets, input);
    input->down = input->up = true;
    relay.Process();
    EXPECT_EQ(element->events, (std::vector<std::string>{"enter", "down", "up", "submit"}));
    EXPECT_EQ(element->enabledAtEvent[0], true) << "the controller is on while the press is sent";
    EXPECT_FALSE(input->enabled) << "and back as it was";
    EXPECT_TRUE(targets[1]->Done);
    EXPECT_TRUE(gone->events.empty());
    EXPECT_TRUE(second->events.empty());
    // Done: a later release sends only pointer-up.
    input->down = false;
    relay.Process();
    EXPECT_EQ(element->events.back(), "up");
    EXPECT_EQ(element->events.size(), 5u);
}

TEST(TapRelays, APressOutsideSendsNothingAndACancelledTouchIsNoRelease)
{
    auto input = std::make_shared<FakeInput>();
    auto element = std::make_shared<FakeElement>();
    element->input = input.get();
    auto target = std::make_shared<TapTarget>(TapTarget{false, element});
    TapRelay relay({target}, input);
    input->pointer = OrvanEngine::Vector2(50, 50);
    // From here on the input is a touch; both mouse flags stay false.
    input->touches = 1;
    input->phase = 0;
    relay.Process();
    EXPECT_TRUE(element->events.empty());
    input->phase = 4;
    relay.Process();
    EXPECT_TRUE(element->events.empty()) << "a cancelled touch sends no pointer-up";
    input->pointer = OrvanEngine::Vector2(5, 5);
    input->phase = 3;
    relay.Process();
    // No enter or down, since the press fell outside. The target is not Done yet, so this release
    // also submits, unlike the late release in the case above.
    EXPECT_EQ(element->events, (std::vector<std::string>{"up", "submit"}));
}
} // namespace
} // namespace Game::test
