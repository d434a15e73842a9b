// Promotion events: relative and fixed times, goal offsets at the event's end,
// offer entries from a record's text, goal lookups and the test event's shape.
#include <gtest/gtest.h>

#include "Game/Config/PromotionEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Answers the app services with a time the tests can set, in Unix seconds, so an event timed from
// the present has a start known in advance.
struct ServerClockStandIn final : IAppServices
{
    int64_t now = 5000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};
// The services seam is reached through a static call and outlives each fixture. It is therefore
// filled once the base world is up and cleared before that world goes down, or a later test would
// read this clock.
struct PromotionEvents : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        clock = std::make_shared<ServerClockStandIn>();
        GameplaySeams::AppServices() = clock;
    }
    void TearDown() override
    {
        GameplaySeams::Clear();
        GameWorld::TearDown();
    }
    std::shared_ptr<ServerClockStandIn> clock;
};
} // namespace

TEST_F(PromotionEvents, TimesFollowTheModeAndGoalOffsetsStopAtTheEnd)
{
    // In mode 1 the stored Start of 1 is ignored: the start is the clock's 5000 and the end is
    // 5000 + 30 = 5030.
    PromotionEventInfo relative;
    relative.TimingMode = 1;
    relative.Duration = 30;
    relative.Start = 1;
    EXPECT_EQ(relative.GetStart(), 5000) << "now";
    EXPECT_EQ(relative.GetEnd(), 5030);
    // With TimingMode left at its default, Start and End come back as stored and the clock plays
    // no part.
    PromotionEventInfo fixed;
    fixed.Start = 1000;
    fixed.End = 1100;
    EXPECT_EQ(fixed.GetStart(), 1000);
    EXPECT_EQ(fixed.GetEnd(), 1100);
    // An offset counts from the event's start. Here 1000 + 120 = 1120 lies past the end of 1100,
    // so the goal falls back to 0; with the end moved to 2000 the same 120 stands.
    EventGoal goal;
    goal.StartOffset = 120;
    EXPECT_EQ(goal.GetStartOffset(fixed), 0) << "past the end";
    fixed.End = 2000;
    EXPECT_EQ(goal.GetStartOffset(fixed), 120);
    goal.StartOffset = -50;
    EXPECT_EQ(goal.GetStartOffset(fixed), 0) << "never negative";
}

TEST_F(PromotionEvents, ARecordBuildsTheOfferFromItsPartsAndSharesTheGoalTemplate)
{
    RemoteEventRecord r;
    r.Timing = "Relative";
    // The text splits at the semicolons into "Gems", a blank and "Chest", and the spaces around
    // each label are trimmed. Icons are matched before blanks are dropped, so Chest is part three
    // and takes "c", not "b".
    r.EntryText = "Gems ;  ; Chest";
    r.EntryIcons = {SpriteRef("MainSheet", "a"), SpriteRef("MainSheet", "b"), SpriteRef("MainSheet", "c")};
    r.GoalTemplate.Size = 4;
    r.GoalTemplate.Items->push_back({"stat.kills", "", "", 3, 0, 5});
    r.GoalTemplate.Items->push_back({"stat.floors", "", "", 3, 60, 10});
    // Texts pair with goals by position, so this one pair belongs to stat.kills and stat.floors
    // gets an empty text.
    r.GoalTexts = {{"Slay", "Slay three"}};
    r.Hours = 2;
    const PromotionEventInfo e = PromotionEventInfo::FromRecord(r);
    EXPECT_EQ(e.TimingMode, 1);
    ASSERT_EQ(e.Offer.Entries.size(), 2u) << "the blank middle part is skipped";
    EXPECT_EQ(e.Offer.Entries[0].Label, "Gems");
    EXPECT_EQ(e.Offer.Entries[1].Label, "Chest");
    EXPECT_EQ(e.Offer.Entries[1].Icon->Sprite(), "c") << "the icon of its position, counting the blank part";
    // Hours become seconds: 2 × 3600 = 7200.
    EXPECT_EQ(e.Duration, 7200);
    // Both sides are pointers, so this checks identity. The event and its record share one list,
    // and a goal changed through either shows in both.
    EXPECT_EQ(e.Goals.Items, r.GoalTemplate.Items) << "the template's own list";
    EXPECT_EQ(*e.Goals.GetGoalTitle("stat.kills"), "Slay");
    EXPECT_EQ(*e.Goals.GetGoalDescription("stat.floors"), "") << "no text pair for the second goal";
    // A key without a goal gives an empty result rather than an exception, which keeps it apart
    // from a known goal whose text is merely empty.
    EXPECT_FALSE(e.Goals.FindGoal("stat.none"));
    EXPECT_FALSE(e.Goals.GetGoalTitle("stat.none"));
    r.Hours = 0;
    EXPECT_EQ(PromotionEventInfo::FromRecord(r).Duration, 0);
    r.IsEvent = false;
    EXPECT_THROW(PromotionEventInfo::FromRecord(r), OrvanEngine::InvalidCastException);
    // The flag is put back first, so the next exception can come from the unknown timing word
    // alone.
    r.IsEvent = true;
    r.Timing = "Sometimes";
    EXPECT_THROW(PromotionEventInfo::FromRecord(r), OrvanEngine::ArgumentException);
}

TEST_F(PromotionEvents, TheTestEventRunsFourteenDaysWithThreeGoalsAMinuteApart)
{
    const PromotionEventInfo& t = PromotionEventDefaults::TestEvent();
    EXPECT_FALSE(PromotionEventDefaults::InjectTestEvent);
    EXPECT_EQ(t.TimingMode, 1);
    // Fourteen days are 14 × 86,400 = 1,209,600 seconds. Duration is a separate number, and in
    // mode 1 it is what GetEnd adds to the present time.
    EXPECT_EQ(t.End - t.Start, 1209600);
    EXPECT_EQ(t.Duration, 30);
    EXPECT_EQ(t.Goals.Size, 11);
    ASSERT_EQ(t.Goals.Items->size(), 3u);
    EXPECT_EQ((*t.Goals.Items)[2].StartOffset, 120);
    EXPECT_EQ((*t.Goals.Items)[2].RewardValue, 15.0);
    EXPECT_EQ(t.Offer.Entries[2].Icon->Sheet(), SpriteRef::kSecondSheet);
    // The copy has to own its texts: if both tables shared one list, setting index 2 would change
    // both and they would still compare equal.
    EventTextTable same = t.Labels;
    EXPECT_TRUE(same.Equals(t.Labels));
    same.TextsByIndex.Set(2, "other");
    EXPECT_FALSE(same.Equals(t.Labels));
    // Copying afresh undoes the changed text, so Kind2 is the one difference left for Equals to
    // find.
    same = t.Labels;
    same.Kind2 = 1;
    EXPECT_FALSE(same.Equals(t.Labels));
}
} // namespace Game::test
