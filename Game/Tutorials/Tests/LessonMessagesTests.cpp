// The lessons' steps on the hero and the rewards: the hero's record requirements, the composites
// gated by the lesson switches and the player's standing, the entry waits (kind and id, a replay
// waiting again, the handler and the pending entry gone with the run) and the hero's view steps.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/LessonMessages.h"
#include "Game/Tutorials/TutorialTasks.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Gives each test a model with one player and one default-built hero, published through the
// service registries. The two lesson switches live in a balance object that outlasts the test, so
// their values are kept in SetUp and put back in TearDown; otherwise one test's switches would
// leak into the next.
struct LessonWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    bool keptA = false, keptB = false;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The round trips in these tests rebuild messages from a type name such as
        // "Game.IfSwitchBTask", so the tutorial messages have to be registered before a test body
        // runs.
        MessageFactory::RegisterTutorialMessages();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        model->player = std::make_shared<Player>();
        model->player->characters.push_back(std::make_shared<Character>());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        keptA = Core::ServiceRegistry::get_Balance().LessonSwitchA;
        keptB = Core::ServiceRegistry::get_Balance().LessonSwitchB;
    }
    // Undoes SetUp from the inside out: the switches are restored first, then the events, the game
    // and the config are withdrawn, and the base world goes last.
    void TearDown() override
    {
        Core::ServiceRegistry::get_Balance().LessonSwitchA = keptA;
        Core::ServiceRegistry::get_Balance().LessonSwitchB = keptB;
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        ServiceRegistry::set_Game(nullptr);
        ConfigProvider::Current().Reset();
        model.reset();
        GameWorld::TearDown();
    }
    // Returns a reference into the model, so it is valid after SetUp has added the hero and until
    // TearDown resets the model.
    Character& hero() { return *model->player->characters[0]; }
    // Counts the yields of a run. A run that finishes without yielding gives 0, one that yields
    // once gives 1, and one that goes on forever is cut off at 100 instead of hanging the test. An
    // exception thrown while stepping passes through to the caller, which the refusal test relies
    // on.
    static int32_t StepsOf(const OrvanEngine::Enumerator& e)
    {
        int32_t steps = 0;
        while (e->MoveNext() && ++steps < 100)
        {
        }
        return steps;
    }
};

// A task that counts its runs.
class CountedTask final : public PayloadTask
{
public:
    static constexpr const char* kTypeName = "Game.DefaultTask";
    const char* get_TypeName() const override { return kTypeName; }
    int32_t runs = 0;
    // The co_return makes this a coroutine with no yield in it, so it adds one to runs and
    // finishes in a single pass; StepsOf reports 0 for it although it did run.
    OrvanEngine::Enumerator Execute() override
    {
        ++runs;
        co_return;
    }
};

TEST_F(LessonWorld, TheHerosRecordRequirementsCompareItsOwnCountersAndOnlyProgressIsFulfilled)
{
    // A counter value held against a target of 5, with the answers expected from both
    // requirements.
    struct Case
    {
        int32_t counter;
        bool atLeast;
        bool met;
        bool failed;
    };
    // "At least 5" is met by 5 and 6 and has no failed state, since a counter of 4 can still grow.
    // "Exactly 5" is open at 4, met at 5 and failed at 6, because the counter has already gone
    // past the target.
    const Case cases[] = {
        {4, true, false, false}, {5, true, true, false}, {6, true, true, false},
        {4, false, false, false}, {5, false, true, false}, {6, false, false, true},
    };
    for (const Case& c : cases)
    {
        // Both counters get the same value so that one table can drive the level and the progress
        // requirement; they are told apart further down.
        hero().Stats.CompletedCount = c.counter;
        hero().Stats.HighestFloor = c.counter;
        const auto level = OrvanEngine::New<CharacterLevelRequirement>(5, c.atLeast ? CharacterLevelComparison::AtLeast : CharacterLevelComparison::Exactly);
        const auto progress =
            OrvanEngine::New<CharacterProgressRequirement>(5, c.atLeast ? CharacterProgressComparison::AtLeast : CharacterProgressComparison::Exactly);
        EXPECT_EQ(level->IsMet(), c.met) << c.counter << c.atLeast;
        EXPECT_EQ(level->IsFailed(), c.failed) << c.counter << c.atLeast;
        EXPECT_EQ(progress->IsMet(), c.met) << c.counter << c.atLeast;
        EXPECT_EQ(progress->IsFailed(), c.failed) << c.counter << c.atLeast;
    }
    // Each counter is its own: the level one reads the completed floors only.
    hero().Stats.CompletedCount = 1;
    // With 1 completed and 9 as the highest floor, a level requirement of 2 would pass if it read
    // the wrong counter.
    hero().Stats.HighestFloor = 9;
    EXPECT_FALSE(OrvanEngine::New<CharacterLevelRequirement>(2, CharacterLevelComparison::AtLeast)->IsMet());
    // Fulfilling: the progress one sets the hero's highest floor, the level one leaves it all.
    OrvanEngine::New<CharacterLevelRequirement>(7, CharacterLevelComparison::AtLeast)->Fulfil(*model->player);
    EXPECT_EQ(hero().Stats.CompletedCount, 1);
    // The highest floor stands at 9 here, so ending at 3 shows that fulfilling sets the value
    // outright, downwards too, and doesn't merely raise it.
    OrvanEngine::New<CharacterProgressRequirement>(3, CharacterProgressComparison::Exactly)->Fulfil(*model->player);
    EXPECT_EQ(hero().Stats.HighestFloor, 3);
    // Another comparison value is the argument error; without a hero nothing is met or failed.
    EXPECT_THROW(OrvanEngine::New<CharacterLevelRequirement>(1, static_cast<CharacterLevelComparison>(2))->IsMet(), std::exception);
}

TEST_F(LessonWorld, TheGatedCompositesRunTheirTasksOnlyWhileTheirSwitchOrThePlayersStandingAllows)
{
    // Held by reference: the composites and requirements read the switches from this same object,
    // so writing them here changes what the next Execute or IsMet sees.
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    struct Case
    {
        bool a, b;
        int32_t aOff, bOn, aOn;
    };
    // The expected runs follow directly from the switches: aOff is 1 when A is off, bOn when B is
    // on, aOn when A is on. With A on and B off that gives 0, 0, 1; with both on, 0, 1, 1.
    const Case cases[] = {{false, false, 1, 0, 0}, {true, false, 0, 0, 1}, {false, true, 1, 1, 0}, {true, true, 0, 1, 1}};
    for (const Case& c : cases)
    {
        balance.LessonSwitchA = c.a;
        balance.LessonSwitchB = c.b;
        // New counters for every case, so a count is 0 or 1 and cannot carry over from the row
        // before.
        const Ref<CountedTask> aOff = OrvanEngine::New<CountedTask>(), bOn = OrvanEngine::New<CountedTask>(), aOn = OrvanEngine::New<CountedTask>();
        const auto ifAOff = OrvanEngine::New<IfSwitchAOffTask>();
        // The composite refers to the very object the test holds, which is why the run can be read
        // from aOff afterwards.
        ifAOff->Task = Ref<TypedMessage>(aOff.Get());
        const auto ifBOn = OrvanEngine::New<IfSwitchBOnTask>();
        ifBOn->Task = Ref<TypedMessage>(bOn.Get());
        const auto ifAOn = OrvanEngine::New<IfSwitchAOnTask>();
        ifAOn->Task = Ref<TypedMessage>(aOn.Get());
        // The casts give the braced list a single element type; the three composites are different
        // classes and the list could not be deduced without them.
        for (PayloadTask* t : {static_cast<PayloadTask*>(ifAOff.Get()), static_cast<PayloadTask*>(ifBOn.Get()), static_cast<PayloadTask*>(ifAOn.Get())})
            StepsOf(t->Execute());
        EXPECT_EQ(aOff->runs, c.aOff) << c.a << c.b;
        EXPECT_EQ(bOn->runs, c.bOn) << c.a << c.b;
        EXPECT_EQ(aOn->runs, c.aOn) << c.a << c.b;
        // The switch requirements read the same switches.
        EXPECT_EQ(BalanceSwitchOnRequirement().IsMet(), c.a) << c.a << c.b;
        EXPECT_EQ(BalanceSwitchOffRequirement().IsMet(), !c.a) << c.a << c.b;
        EXPECT_EQ(BalanceSecondSwitchRequirement().IsMet(), c.b) << c.a << c.b;
    }
    // The second name of the B switch's task makes the same class.
    EXPECT_TRUE(dynamic_cast<IfSwitchBOnTask*>(StoredMessage(std::make_shared<MessagePayload>(std::string("Game.IfSwitchBTask"))).get_Message().Get()));

    // The gated sequence: a player in a floor streak (its counter past 0) skips it; the factory's blank one holds no task.
    const Ref<CountedTask> inner = OrvanEngine::New<CountedTask>();
    // The sequence is gated by the player's streak and not by a lesson switch, so the switch
    // values left by the last case don't matter here.
    const auto gated = OrvanEngine::New<GatedTaskSequence>();
    EXPECT_TRUE(gated->Tasks.empty());
    gated->Tasks.push_back(Ref<TypedMessage>(inner.Get()));
    StepsOf(gated->Execute());
    EXPECT_EQ(inner->runs, 1);
    // The counter is changed between two runs of the same sequence: inner stays at 1, so the gate
    // is read on each Execute and not fixed when the sequence is made.
    model->player->streak.floorCounter = 2;
    StepsOf(gated->Execute());
    EXPECT_EQ(inner->runs, 1);
    model->player->streak.floorCounter = 0;
    // The gate survives the payload: a restored sequence is still gated.
    const Ref<OrvanEngine::ScriptObject> restored = StoredMessage(StoredMessage(Ref<OrvanEngine::ScriptObject>(gated.Get())).get_Payload()).get_Message();
    auto* copy = dynamic_cast<GatedTaskSequence*>(restored.Get());
    ASSERT_TRUE(copy);
    // The nested task has to come through the payload along with its sequence, hence one entry in
    // the rebuilt list.
    ASSERT_EQ(copy->Tasks.size(), 1u);
    model->player->streak.floorCounter = 1;
    EXPECT_EQ(StepsOf(copy->Execute()), 0);
    model->player->streak.floorCounter = 0;
}

TEST_F(LessonWorld, AnEntryWaitEndsOnlyForItsKindAndIdWaitsAgainOnAReplayAndLeavesNothingBehind)
{
    IGameEvents& events = *ServiceRegistry::get_Events();
    // The wait under test is for kind 2 with the id "helm_iron". The rewards below miss it by one
    // property at a time, so a failure shows which comparison broke.
    EntryMatchRecord entry;
    entry.kind = 2;
    entry.id = std::string("helm_iron");
    Reward otherKind;
    otherKind.type = 3;
    otherKind.itemIds = {"helm_iron"};
    Reward otherId;
    otherId.type = 2;
    otherId.itemIds = {"sword_iron"};
    // Carries no itemIds; the id is found only through the stack's ItemId, so this reward also
    // proves that the match looks into the item stacks.
    Reward byStack;
    byStack.type = 2;
    auto stack = std::make_shared<ItemStack>();
    stack->ItemId = "helm_iron";
    byStack.itemStacks.push_back(stack);

    const auto dropped = OrvanEngine::New<AwaitEntryEventTask>(entry);
    {
        // The enumerator is scoped to this block because its destruction is part of what is
        // tested: a later block lets a run die halfway.
        const OrvanEngine::Enumerator run = dropped->Execute();
        // The first step takes the run to its wait and publishes the pending entry. It has to come
        // before the drops are raised, or there would be no waiting run to hear them.
        ASSERT_TRUE(run->MoveNext());
        ASSERT_TRUE(AwaitEntryEventTask::PendingEntry());
        EXPECT_EQ(AwaitEntryEventTask::PendingEntry()->id, NullableText("helm_iron"));
        events.RaiseRewardDropped(nullptr, OrvanEngine::Vector3(), &otherKind);
        events.RaiseRewardDropped(nullptr, OrvanEngine::Vector3(), &otherId);
        ASSERT_TRUE(run->MoveNext()) << "another kind or another id does not end the wait";
        events.RaiseRewardDropped(nullptr, OrvanEngine::Vector3(), &byStack);
        // Raising the event doesn't resume the run by itself; the match is noticed on the next
        // step, which then finishes.
        EXPECT_FALSE(run->MoveNext());
        EXPECT_FALSE(AwaitEntryEventTask::PendingEntry()) << "the pending entry goes with the run";
    }
    // A replay waits again; a run stopped from outside hears no more drops and keeps no pending entry.
    {
        // The same task object is executed a second time. It finished its first run, so Done
        // reading false below shows that a new run clears the old result.
        const OrvanEngine::Enumerator run = dropped->Execute();
        ASSERT_TRUE(run->MoveNext());
        EXPECT_FALSE(dropped->Done);
    }
    // The block above destroyed the enumerator while it was still waiting, so the pending entry
    // can only have been cleared by the run's own clean-up, not by its normal end.
    EXPECT_FALSE(AwaitEntryEventTask::PendingEntry());
    events.RaiseRewardDropped(nullptr, OrvanEngine::Vector3(), &byStack);
    // The drop matches the entry, so a handler still attached would have set Done.
    EXPECT_FALSE(dropped->Done) << "the stopped run's handler was dropped";

    // The granted wait: the grant, then the ceremony's wait (no menus here: it ends there).
    const auto granted = OrvanEngine::New<AwaitEntryCeremonyTask>(entry);
    const OrvanEngine::Enumerator run = granted->Execute();
    ASSERT_TRUE(run->MoveNext());
    events.RaiseRewardDropped(nullptr, OrvanEngine::Vector3(), &byStack);
    ASSERT_TRUE(run->MoveNext()) << "a drop is not a grant";
    // A copy of the reward that was just dropped, so the event raised is the single difference
    // between the step that waits on and the step that ends.
    Reward granting = byStack;
    events.RaiseRewardGranted(model->player.get(), &granting);
    EXPECT_FALSE(run->MoveNext());
    EXPECT_TRUE(granted->Done);

    // The payload keeps the three values; an absent number reads -1.
    entry.number = 4;
    // Goes from object to payload and back to a new object, the way a stored message would be read
    // again.
    const Ref<OrvanEngine::ScriptObject> copy = StoredMessage(StoredMessage(Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<AwaitEntryCeremonyTask>(entry).Get())).get_Payload()).get_Message();
    auto* back = dynamic_cast<AwaitEntryCeremonyTask*>(copy.Get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Entry.kind, 2);
    EXPECT_EQ(back->Entry.id, NullableText("helm_iron"));
    EXPECT_EQ(back->Entry.number, 4);
    auto blank = OrvanEngine::New<AwaitEntryEventTask>();
    blank->FromPayload(MessagePayload(std::string("Game.AwaitEntryEventTask")));
    // The payload holds a type name and no values, and -1 keeps "no number" apart from a real 0.
    EXPECT_EQ(blank->Entry.number, -1);
}

TEST_F(LessonWorld, TheHerosViewStepsPassOverAMissingViewAndRefuseAnotherSelector)
{
    const auto hide = OrvanEngine::New<CharacterViewVisibilityTask>(CharacterSelector::ActiveCharacter, false);
    EXPECT_EQ(StepsOf(hide->Execute()), 0) << "no view: skipped without a frame";
    // The cast makes a selector value other than ActiveCharacter. StepsOf both executes and steps
    // the task, so the error is caught whether it comes on creation or on the first step.
    const auto other = OrvanEngine::New<CharacterViewVisibilityTask>(static_cast<CharacterSelector>(1), false);
    EXPECT_THROW(StepsOf(other->Execute()), std::exception);
    // A wait for a view that doesn't exist ends at once; without this, a lesson played with no
    // hero on stage would stall on it.
    EXPECT_EQ(StepsOf(OrvanEngine::New<WaitForCharacterViewTask>()->Execute()), 0);
    const Ref<OrvanEngine::ScriptObject> copy =
        StoredMessage(StoredMessage(Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<CharacterViewVisibilityTask>(CharacterSelector::ActiveCharacter, true).Get())).get_Payload())
            .get_Message();
    auto* back = dynamic_cast<CharacterViewVisibilityTask*>(copy.Get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Visible);
    EXPECT_EQ(back->Selector, CharacterSelector::ActiveCharacter);
}
} // namespace
} // namespace Game::test
