// Messages made of messages, and the requirement and task that lean on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/TutorialMessages/CompositeMessages.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Adds one to a counter that several tasks can share. The pointer is null until the test sets it,
// which must happen before the task runs.
class CountedInstantTask final : public InstantTaskMessage
{
public:
    int32_t* count = nullptr;
    void Apply() override { ++*count; }
};

// A requirement whose answers the case sets.
class FixedRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.test.FixedRequirement")
    bool met = false;
    // Never fails, so the result of a list made of these depends on their met flags alone.
    bool IsFailed() override { return false; }
    bool IsMet() override { return met; }
    void Fulfil(Player&) override {}
};

// The composites take references to the common base, so this wraps the same object again under the
// base type. No new task is made, and changes through either reference are seen by both.
template <class T>
OrvanEngine::Ref<TypedMessage> AsTask(const OrvanEngine::Ref<T>& t)
{
    return OrvanEngine::Ref<TypedMessage>(t.Get());
}
// The result refers into the routine and lives no longer than it does. The tests call MoveNext in
// the same expression, while the temporary returned by Run still exists.
OrvanEngine::IEnumerator& Steps(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine) { return *dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get()); }
} // namespace

struct TutorialComposites : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    void SetUp() override
    {
        GameWorld::SetUp();
        MessageFactory::RegisterTutorialMessages();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
    }
    void TearDown() override
    {
        ServiceRegistry::ClearEvents();
        ServiceRegistry::Clear(GameService::Game);
        GameWorld::TearDown();
    }
};

TEST_F(TutorialComposites, ASequenceRunsItsTasksInOneFrameSkipsAnEmptyOneAndStopsOnAFalseCondition)
{
    int32_t count = 0;
    std::vector<OrvanEngine::Ref<TypedMessage>> tasks;
    for (int i = 0; i < 3; ++i)
    {
        auto t = OrvanEngine::New<CountedInstantTask>();
        t->count = &count;
        tasks.push_back(AsTask(t));
    }
    auto sequence = OrvanEngine::New<TaskSequence>(nullptr, tasks);
    // A first MoveNext that returns false means the run ended without yielding once, so no frame
    // passed between the tasks. The null condition does not hold the sequence back.
    EXPECT_FALSE(Steps(sequence->Run()).MoveNext());
    EXPECT_EQ(count, 3);

    // An empty element: named, skipped, the rest still runs.
    tasks.insert(tasks.begin() + 1, nullptr);
    ScriptLogCapture log;
    EXPECT_FALSE(Steps(OrvanEngine::New<TaskSequence>(nullptr, tasks)->Run()).MoveNext());
    EXPECT_EQ(count, 6);
    EXPECT_EQ(MessagesWith(log, "no task at index 1").size(), 1u);

    // Both lists hold tasks that would raise the counter, so a count still at 6 shows that the
    // false condition stopped them. The run simply ends and does not wait for the condition to
    // turn true.
    EXPECT_FALSE(Steps(OrvanEngine::New<TaskSequence>([] { return false; }, tasks)->Run()).MoveNext());
    EXPECT_FALSE(Steps(OrvanEngine::New<ConditionalTask>([] { return false; }, tasks[0])->Run()).MoveNext());
    EXPECT_EQ(count, 6);
}

TEST_F(TutorialComposites, ARequirementListIsMetInOrderAndKeepsOnlyTheFirstUnmetOneStarted)
{
    std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>> parts;
    for (bool met : {true, false, true})
    {
        auto r = OrvanEngine::New<FixedRequirement>();
        r->met = met;
        parts.push_back(OrvanEngine::Ref<OrvanEngine::ScriptObject>(r.Get()));
    }
    auto list = OrvanEngine::New<RequirementList>(parts);
    // The list refers to these same objects and asks them anew on each call, so flipping a flag
    // here changes its next answer.
    dynamic_cast<FixedRequirement*>(parts[1].Get())->met = true;
    EXPECT_TRUE(list->IsMet());
    EXPECT_TRUE(list->get_Entries()[2].Started);
    // With the middle one unmet again, the check stops at index 1 and leaves it started, while
    // index 2, started by the call before, goes back to not started. Progress behind the first
    // unmet entry is lost.
    dynamic_cast<FixedRequirement*>(parts[1].Get())->met = false;
    EXPECT_FALSE(list->IsMet());
    EXPECT_TRUE(list->get_Entries()[1].Started);
    EXPECT_FALSE(list->get_Entries()[2].Started);
    auto empty = OrvanEngine::New<RequirementList>();
    EXPECT_TRUE(empty->IsMet());
    EXPECT_FALSE(empty->IsFailed());
}

TEST_F(TutorialComposites, PartsComeBackInOrderAndAConditionalTaskWithoutATaskStoresTheDefault)
{
    auto a = OrvanEngine::New<WaitSecondsTask>(0.25f, false);
    auto b = OrvanEngine::New<SetGameInputTask>(true);
    auto sequence = OrvanEngine::New<TaskSequence>(nullptr, std::vector<OrvanEngine::Ref<TypedMessage>>{AsTask(a), AsTask(b)});
    // Each part is stored under its index as text, which is how the order survives the trip.
    const std::shared_ptr<MessagePayload> written = sequence->ToPayload();
    EXPECT_TRUE(written->HasPayload("0") && written->HasPayload("1"));
    // The sequence inside a conditional task inside another: two levels of parts.
    auto inner = OrvanEngine::New<ConditionalTask>(nullptr, AsTask(sequence));
    auto outer = OrvanEngine::New<ConditionalTask>(nullptr, AsTask(inner));
    // Kept as a local because the raw pointers taken below point into the message it holds.
    const StoredMessage restored(outer->ToPayload());
    auto* back = dynamic_cast<ConditionalTask*>(restored.get_Message().Get());
    ASSERT_TRUE(back);
    auto* innerBack = dynamic_cast<ConditionalTask*>(back->Task.Get());
    ASSERT_TRUE(innerBack);
    auto* sequenceBack = dynamic_cast<TaskSequence*>(innerBack->Task.Get());
    ASSERT_TRUE(sequenceBack);
    ASSERT_EQ(sequenceBack->Tasks.size(), 2u);
    auto* first = dynamic_cast<WaitSecondsTask*>(sequenceBack->Tasks[0].Get());
    ASSERT_TRUE(first);
    // The exact comparison is sound because 0.25 has an exact binary representation.
    EXPECT_EQ(first->Seconds, 0.25f);
    EXPECT_TRUE(dynamic_cast<SetGameInputTask*>(sequenceBack->Tasks[1].Get()));

    auto bare = OrvanEngine::New<ConditionalTask>();
    // Storing is not a pure read: it puts a default task into bare itself, as the check on its
    // Task below shows.
    const StoredMessage stored(OrvanEngine::Ref<OrvanEngine::ScriptObject>(bare.Get()));
    EXPECT_TRUE(dynamic_cast<DefaultTask*>(bare->Task.Get()));
    EXPECT_EQ(*stored.get_Payload()->GetPayload(ConditionalTask::kTaskKey)->TypeName, DefaultTask::kTypeName);
    EXPECT_TRUE(dynamic_cast<DefaultTask*>(dynamic_cast<ConditionalTask*>(StoredMessage(stored.get_Payload()).get_Message().Get())->Task.Get()));
}

TEST_F(TutorialComposites, PlayerLevelRequirementFailsOnlyForEqualAboveTheLevel)
{
    struct Case
    {
        ComparisonMode mode;
        int32_t level;
        bool failed, met;
    };
    // The required level is 5. For Equal, 6 has failed because the player is already past it,
    // while 4 is merely not met yet. AtLeast has no failing level: 6 is met and 4 can still get
    // there.
    const Case cases[] = {{ComparisonMode::Equal, 6, true, false}, {ComparisonMode::Equal, 5, false, true}, {ComparisonMode::Equal, 4, false, false},
                          {ComparisonMode::AtLeast, 6, false, true}, {ComparisonMode::AtLeast, 4, false, false}};
    for (const Case& c : cases)
    {
        PlayerLevelRequirement r(5, c.mode);
        model->player->level = c.level;
        EXPECT_EQ(r.IsFailed(), c.failed) << c.level;
        EXPECT_EQ(r.IsMet(), c.met) << c.level;
        // Puts the player below the target in every case, so that Fulfil has to raise the level
        // from 1 to 5 whatever the mode.
        model->player->level = 1;
        r.Fulfil(*model->player);
        EXPECT_EQ(model->player->level, 5);
    }
    // A mode outside the enumeration gets through the constructor and is rejected only when the
    // requirement is evaluated.
    PlayerLevelRequirement odd(5, static_cast<ComparisonMode>(7));
    EXPECT_THROW(odd.IsMet(), OrvanEngine::ArgumentException);
}

TEST_F(TutorialComposites, TheGameEventWaitEndsWhenTheMenusAreFreeAndLeavesNoHandlerBehind)
{
    auto wait = OrvanEngine::New<WaitForGameEventTask>();
    // A leftover from an earlier run, set by hand. The run has to clear it, or the last check of
    // this test would fail.
    wait->Fired = true;
    // The same task object runs twice, since a second run must not depend on what the first left
    // behind. The log is captured per run, so one message is expected each time.
    for (int run = 0; run < 2; ++run)
    {
        ScriptLogCapture log;
        EXPECT_FALSE(Steps(wait->Run()).MoveNext());
        EXPECT_EQ(MessagesWith(log, WaitForGameEventTask::kFreeText).size(), 1u) << run;
        EXPECT_EQ(wait->Subscriptions, 0);
    }
    // A run dropped before its first step subscribed nothing; one dropped while it waits is covered
    // by the handler's guard, which the ended runs above went through.
    hub->RaiseProgressReborn(model->player.get(), 0, 0);
    // A handler still subscribed would have set the flag on this event, so false shows both that
    // the runs cleared it and that none of them is still listening.
    EXPECT_FALSE(wait->Fired);
}
} // namespace Game::test
