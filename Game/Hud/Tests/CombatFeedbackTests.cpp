// The combat feedback rules: which triggers an event fires by its rules' priorities
// and conditions, the resets of keys 10 and 11, the locomotion state, the speed
// factor's bounds, and the router's handlers going with it.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using Hud::CombatAnimationRouter;
using Hud::CombatTrigger;

// Plays both parts a router needs, the target it drives and the source it asks, so a test passes
// the same object twice. One shared list also fixes the order between triggers, resets and
// locomotion.
struct FeedbackRecorder final : Hud::ICombatAnimationTarget, Hud::ICombatViewSource
{
    Character* character = nullptr;
    bool displayOnly = false;
    std::vector<std::string> calls;
    void SetLocomotion(int32_t state) override { calls.push_back("locomotion " + std::to_string(state)); }
    void FireTrigger(CombatTrigger t) override { calls.push_back(EnumText(t)); }
    void ResetState() override { calls.push_back("reset"); }
    Character* GetCharacter() override { return character; }
    bool IsDisplayOnly() override { return displayOnly; }
};

// A target and source that logs its triggers and resets under its name into a shared list; a
// trigger may run a step of the case (take a router away, rebind a source) as it fires.
struct NamedFeedbackTarget final : Hud::ICombatAnimationTarget, Hud::ICombatViewSource
{
    std::string name;
    Character* character = nullptr;
    std::vector<std::string>* fired = nullptr;
    std::function<void()> onFire;
    NamedFeedbackTarget(std::string n, Character* c, std::vector<std::string>* f) : name(std::move(n)), character(c), fired(f) {}
    void SetLocomotion(int32_t) override {}
    void FireTrigger(CombatTrigger t) override
    {
        // Logged before the step runs, so the line is there even when the step destroys the router
        // that is firing.
        fired->push_back(name + " " + EnumText(t));
        if (onFire)
            onFire();
    }
    void ResetState() override { fired->push_back(name + " reset"); }
    Character* GetCharacter() override { return character; }
    bool IsDisplayOnly() override { return false; }
};

// Answers the same for whatever character or bonus kind is asked, so a case decides the outcome by
// the two fields alone.
struct FeedbackFacts final : Hud::ICombatFacts
{
    bool suspended = false;
    int32_t bonus = 0;
    bool IsSuspended() override { return suspended; }
    int32_t TotalBonus(Character*, int32_t) override { return bonus; }
};

struct FeedbackHub : GameSignalHub
{
    GameEventChains& Chains() { return EventChains(); }
};

struct FeedbackUiHub : IUiEvents
{
    UiEventChains chains;
    UiEventChains& UiChains() override { return chains; }
};

// Each test starts with new hubs, because several tests expect exact handler counts.
struct FeedbackWorld : GameWorld
{
    std::shared_ptr<FeedbackHub> hub;
    std::shared_ptr<FeedbackUiHub> ui;
    void SetUp() override
    {
        GameWorld::SetUp();
        hub = std::make_shared<FeedbackHub>();
        ui = std::make_shared<FeedbackUiHub>();
        ServiceRegistry::set_Events(hub);
        Ui::ServiceRegistry::set_Events(ui);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::set_Events(nullptr);
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
};

// The defaults give the plainest rule: it takes whatever value the event carries, asks for no
// bonus, belongs to gameplay views and fires in a suspended game too.
std::shared_ptr<Hud::ICombatAnimationCondition> FeedbackCondition(int32_t priority, int32_t value1 = 0, int32_t bonusKind = 0, bool forDisplayOnly = false,
                                                          bool skipWhileSuspended = false)
{
    const OrvanEngine::Ref<Hud::CombatAnimationCondition> c = OrvanEngine::New<Hud::CombatAnimationCondition>();
    c->priority = priority;
    c->value1 = value1;
    c->bonusKind = bonusKind;
    c->forDisplayOnly = forDisplayOnly;
    c->skipWhileSuspended = skipWhileSuspended;
    // The pointer shares the engine object without deleting it: the deleter does nothing, but the
    // Ref it captured holds the object until the last shared owner lets go. Without that capture
    // the object would lose this Ref when the function returns.
    return std::shared_ptr<Hud::ICombatAnimationCondition>(c.Get(), [c](Hud::ICombatAnimationCondition*) {});
}

// A rule is a trigger, an event key and a condition. Of the rules that match, those with the
// highest priority fire, but a negative priority does not, even when it is the best there is. A
// null condition counts as priority 0, so it beats -2 and loses to 2.
TEST_F(FeedbackWorld, AnEventFiresTheMatchingRulesOfTheBestPriorityInListOrder)
{
    using Rule = CombatAnimationRouter::Rule;
    struct Case
    {
        const char* name;
        std::vector<Rule> rules;
        bool displayOnly, suspended;
        int32_t bonus;
        std::vector<std::string> fired;
    };
    // In the last two rows the effect raised below carries 7. Without a bonus the rule for 7 and
    // kind 87 stays silent; with a bonus of 1 it fires, while the rule for 8 fails on the value.
    const std::vector<Case> cases = {
        {"two of priority 5 fire in list order, the one of 3 does not",
         {{CombatTrigger::Hit, 0, FeedbackCondition(5)}, {CombatTrigger::Attack, 0, FeedbackCondition(3)}, {CombatTrigger::Cheer, 0, FeedbackCondition(5)}}, false, false, 0,
         {"Hit", "Cheer"}},
        {"only negative priorities: none fires", {{CombatTrigger::Hit, 0, FeedbackCondition(-1)}, {CombatTrigger::Attack, 0, FeedbackCondition(-4)}}, false, false, 0, {}},
        {"the default condition fires at 0 beside a negative rule", {{CombatTrigger::Hit, 0, nullptr}, {CombatTrigger::Attack, 0, FeedbackCondition(-2)}}, false, false,
         0, {"Hit"}},
        {"a configured rule above the default one wins", {{CombatTrigger::Hit, 0, nullptr}, {CombatTrigger::Attack, 0, FeedbackCondition(2)}}, false, false, 0,
         {"Attack"}},
        {"a rule for display-only views is passed over by a gameplay view", {{CombatTrigger::Hit, 0, FeedbackCondition(1, 0, 0, true)}}, false, false, 0, {}},
        {"and a gameplay rule by a display-only view", {{CombatTrigger::Hit, 0, FeedbackCondition(1)}, {CombatTrigger::Cheer, 0, FeedbackCondition(1, 0, 0, true)}}, true,
         false, 0, {"Cheer"}},
        {"a suspended game skips the rules that say so", {{CombatTrigger::Hit, 0, FeedbackCondition(1, 0, 0, false, true)}, {CombatTrigger::Attack, 0, FeedbackCondition(0)}},
         false, true, 0, {"Attack"}},
        {"value1 0 ignores the bonus kind", {{CombatTrigger::Hit, 0, FeedbackCondition(1, 0, 87)}}, false, false, 0, {"Hit"}},
        {"value1 with a bonus kind needs the bonus", {{CombatTrigger::Hit, 2, FeedbackCondition(1, 7, 87)}}, false, false, 0, {}},
        {"value1 with the bonus matches its kind", {{CombatTrigger::Hit, 2, FeedbackCondition(1, 7, 87)}, {CombatTrigger::Attack, 2, FeedbackCondition(1, 8)}}, false, false,
         1, {"Hit"}},
    };
    const auto character = std::make_shared<Character>();
    const auto other = std::make_shared<Character>();
    for (const Case& c : cases)
    {
        FeedbackRecorder recorder;
        recorder.character = character.get();
        recorder.displayOnly = c.displayOnly;
        auto facts = std::make_shared<FeedbackFacts>();
        facts->suspended = c.suspended;
        facts->bonus = c.bonus;
        OrvanEngine::scripttest::ScriptLogCapture log;
        // Made anew for each row and destroyed at its end, which takes its handlers off the hub,
        // so no row hears the rules of the one before.
        CombatAnimationRouter router(recorder, recorder, facts);
        for (const Rule& r : c.rules)
            router.AddRule(r);
        // An attack by somebody else comes first and must leave no line; were characters not told
        // apart, a rule that fires on an attack would appear twice.
        hub->RaiseAttackStarted(other.get(), nullptr);
        hub->RaiseAttackStarted(character.get(), nullptr);
        // Raised in all rows: key 2 listens to this event and key 0 to the attack, so a row hears
        // just the one its rules name.
        hub->RaiseStatusEffectStarted(character.get(), SkillKind(7), 1.0f, nullptr);
        EXPECT_EQ(recorder.calls, c.fired) << c.name;
    }
}

// Keys 10 and 11 are the revival and the hero cue. Their reset is built in and comes after
// whatever the rules fire, so it arrives even where no rule names the key.
TEST_F(FeedbackWorld, KeysTenAndElevenResetTheirCharactersModelWithoutAnyRuleAndABadKeyIsRefused)
{
    const auto character = std::make_shared<Character>();
    const auto other = std::make_shared<Character>();
    FeedbackRecorder recorder;
    recorder.character = character.get();
    CombatAnimationRouter router(recorder, recorder, std::make_shared<FeedbackFacts>());
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        router.AddRule({CombatTrigger::Hit, 14, FeedbackCondition(1)});
        EXPECT_EQ(MessagesWith(log, "no event has the key 14").size(), 1u);
    }
    // This rule subscribes key 11 by itself, which leaves key 10 for SubscribeResets to add.
    router.AddRule({CombatTrigger::Cheer, 11, FeedbackCondition(1)});
    router.SubscribeResets();
    EXPECT_EQ(hub->Chains().CharacterRevived.Count(), 1);
    EXPECT_EQ(hub->Chains().HeroCue.Count(), 1) << "a key a rule subscribed is not subscribed again";
    hub->RaiseCharacterRevived(other.get());
    hub->RaiseCharacterRevived(character.get());
    hub->RaiseHeroCue(character.get());
    // The other character's revival leaves nothing. The first "reset" is the revival, which has no
    // rule; then the hero cue fires its rule's Cheer and resets after it.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"reset", "Cheer", "reset"}));
    // Called while the router is still alive, so the zero below comes from this call and not from
    // the destructor.
    router.UnsubscribeAll();
    EXPECT_EQ(hub->Chains().CharacterRevived.Count() + hub->Chains().HeroCue.Count() + hub->Chains().AttackStarted.Count(), 0);
}

// The hub calls one handler a key; the event finds its character's routers in a table that
// must follow every change of a source's character, and routers that come and go mid-event.
TEST_F(FeedbackWorld, AnEventReachesTheRoutersOfItsCharacterAsItIsNowInTheOrderTheyWereMade)
{
    const auto a = std::make_shared<Character>();
    const auto b = std::make_shared<Character>();
    std::vector<std::string> fired;
    NamedFeedbackTarget first("first", a.get(), &fired), second("second", a.get(), &fired), third("third", b.get(), &fired);
    auto make = [](NamedFeedbackTarget& n) {
        auto router = std::make_unique<CombatAnimationRouter>(n, n, std::make_shared<FeedbackFacts>());
        router->AddRule({CombatTrigger::Attack, 0, FeedbackCondition(1)});
        router->SubscribeResets();
        return router;
    };
    std::unique_ptr<CombatAnimationRouter> r1 = make(first), r2 = make(second), r3 = make(third);
    EXPECT_EQ(hub->Chains().AttackStarted.Count(), 1) << "one handler for every router";
    hub->RaiseAttackStarted(a.get(), nullptr);
    EXPECT_EQ(fired, (std::vector<std::string>{"first Attack", "second Attack"}));

    fired.clear();
    // The source changes its answer silently; SourcesChanged is what tells the routers' table to
    // look again.
    second.character = b.get();
    CombatAnimationRouter::SourcesChanged();
    hub->RaiseAttackStarted(a.get(), nullptr);
    hub->RaiseAttackStarted(b.get(), nullptr);
    hub->RaiseCharacterRevived(b.get());
    // The attack of a now reaches first alone. The attack of b and then the revival each reach
    // second before third: second was bound to b later but made earlier.
    EXPECT_EQ(fired, (std::vector<std::string>{"first Attack", "second Attack", "third Attack", "second reset", "third reset"}));

    // A trigger that takes a later router away, and one that rebinds another source: the event
    // skips the router gone and goes on with the rest; the next one finds the new binding.
    fired.clear();
    // Runs inside the raise below, while the event is still going through b's routers, second and
    // then third.
    second.onFire = [&] {
        r3.reset();
        first.character = b.get();
        CombatAnimationRouter::SourcesChanged();
    };
    hub->RaiseAttackStarted(b.get(), nullptr);
    second.onFire = nullptr;
    hub->RaiseAttackStarted(b.get(), nullptr);
    // The first line is from the first attack: third is gone before its turn, and first, bound to
    // b only during the event, is not called in it. The other two are from the second attack.
    EXPECT_EQ(fired, (std::vector<std::string>{"second Attack", "first Attack", "second Attack"}));

    r1.reset();
    r2.reset();
    EXPECT_EQ(hub->Chains().AttackStarted.Count() + hub->Chains().CharacterRevived.Count() + hub->Chains().HeroCue.Count(), 0) << "the last router takes the handler";
}

// A revival's rule whose trigger takes its own model away: the reset after the rules is not
// sent to the router gone, and the next router of the character still gets both.
TEST_F(FeedbackWorld, ARouterTakenAwayByItsOwnResetKeyTriggerIsNotResetAfterwards)
{
    const auto a = std::make_shared<Character>();
    std::vector<std::string> fired;
    NamedFeedbackTarget gone("gone", a.get(), &fired), kept("kept", a.get(), &fired);
    auto make = [](NamedFeedbackTarget& n) {
        auto router = std::make_unique<CombatAnimationRouter>(n, n, std::make_shared<FeedbackFacts>());
        // The rule alone subscribes key 10; SubscribeResets is not called here, yet the built-in
        // reset still follows.
        router->AddRule({CombatTrigger::Attack, 10, FeedbackCondition(1)});
        return router;
    };
    std::unique_ptr<CombatAnimationRouter> first = make(gone), second = make(kept);
    // Destroys the router from within its own trigger call. The target is a local of the test and
    // stays alive, so only the router is gone when the call returns.
    gone.onFire = [&] { first.reset(); };
    hub->RaiseCharacterRevived(a.get());
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(fired, (std::vector<std::string>{"gone Attack", "kept Attack", "kept reset"}));
}

// The game's views bind and release characters through the character view; the events follow.
TEST_F(FeedbackWorld, AModelsEventsFollowTheCharacterItsViewIsBoundTo)
{
    // Asks the view at each call and keeps no character, so the answer is whatever the view is
    // bound to at that moment.
    struct ViewSource final : Hud::ICombatViewSource
    {
        CharacterView* view = nullptr;
        Character* GetCharacter() override { return view->get_Character(); }
        bool IsDisplayOnly() override { return false; }
    };
    const auto a = std::make_shared<Character>();
    const auto b = std::make_shared<Character>();
    const OrvanEngine::Ref<CharacterView> view = OrvanEngine::New<OrvanEngine::GameObject>("Model")->AddComponent<CharacterView>();
    ViewSource source;
    source.view = view.Get();
    FeedbackRecorder recorder;
    // The test does not call SourcesChanged itself, so Setup and Unbind of the view have to bring
    // the routers' table up to date.
    CombatAnimationRouter router(recorder, source, std::make_shared<FeedbackFacts>());
    router.AddRule({CombatTrigger::Attack, 0, FeedbackCondition(1)});
    struct Step
    {
        Character* bound;
        std::vector<std::string> fired;
    };
    // Going from a to b covers a change without an unbind, and a after none shows that a release
    // does not stop later bindings.
    for (const Step& step : {Step{a.get(), {"Attack"}}, Step{b.get(), {"Attack"}}, Step{nullptr, {}}, Step{a.get(), {"Attack"}}})
    {
        if (step.bound)
            view->Setup(step.bound, true);
        else
            view->Unbind();
        recorder.calls.clear();
        // First an attack by a character the view is not bound to; at the step with b that is the
        // one just left. With nothing bound the second attack carries null and must fire nothing
        // either.
        hub->RaiseAttackStarted(step.bound == a.get() ? b.get() : a.get(), nullptr);
        hub->RaiseAttackStarted(step.bound, nullptr);
        EXPECT_EQ(recorder.calls, step.fired) << (step.bound == a.get() ? "a" : step.bound ? "b" : "none");
    }
}

// The rows settle which fact wins: a display-only view gives 3 over busy and moving, held gives 0
// over both, busy gives 2 over moving, and moving gives 1.
TEST_F(FeedbackWorld, TheLocomotionStateFollowsTheCharacter)
{
    const auto character = std::make_shared<Character>();
    FeedbackRecorder recorder;
    recorder.character = character.get();
    CombatAnimationRouter router(recorder, recorder, std::make_shared<FeedbackFacts>());
    struct Case
    {
        bool held, busy, moving, displayOnly;
        const char* state;
    };
    const Case cases[] = {
        {false, false, false, false, "locomotion 0"}, {false, false, true, false, "locomotion 1"}, {false, true, true, false, "locomotion 2"},
        {true, true, true, false, "locomotion 0"},    {false, true, true, true, "locomotion 3"},
    };
    for (const Case& c : cases)
    {
        recorder.calls.clear();
        character->IsHeld = c.held;
        character->BusyAction = c.busy ? std::make_shared<int>(1) : nullptr;
        character->IsMoving = c.moving;
        recorder.displayOnly = c.displayOnly;
        router.UpdateLocomotion();
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.state}) << c.held << c.busy << c.moving << c.displayOnly;
    }
}

// Current 2 over base 1 is a ratio of 2; a blend of 0.5 takes it halfway from 1, to 1.5, and a
// blend of 0 leaves 1, which a curve of 2 makes 2. The result stays within 0.01 and 10, so a ratio
// of 20 gives 10.
TEST(CombatFeedbackSpeed, TheFactorIsTheBlendedRatioTimesTheCurveWithinItsBounds)
{
    // NaN fails every ordered comparison, so an ordinary clamp can let it through; here the factor
    // must come out as 0.01.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float current, base, blend, curve, factor;
    };
    // A base of 0 also gives 0.01: divided plainly, 1 / 0 would be infinite and end at the upper
    // bound instead.
    const Case cases[] = {
        {20, 1, 1, 1, 10}, {0, 1, 1, 1, 0.01f}, {2, 1, 0.5f, 1, 1.5f}, {2, 1, 0, 2, 2}, {1, 0, 1, 1, 0.01f}, {nan, 1, 1, 1, 0.01f}, {1, 1, 1, nan, 0.01f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Hud::CombatFeedbackView::SpeedFactor(0.5f, c.current, c.base, c.blend, c.curve), c.factor) << c.current << " / " << c.base;
}

TEST_F(FeedbackWorld, AModelWithoutAnimatorsDoesNothingAndAnswersAsEmpty)
{
    const OrvanEngine::Ref<Hud::CombatFeedbackView> view = OrvanEngine::New<OrvanEngine::GameObject>("Model")->AddComponent<Hud::CombatFeedbackView>();
    view->Initialize(nullptr);
    EXPECT_EQ(view->get_AnimatorCount(), 0u);
    EXPECT_FALSE(view->HasState(0, 12345)) << "no animator has the state";
    // These calls have no result to check; the test passes if none of them fails on the empty list
    // of animators.
    view->FireTrigger(CombatTrigger::Attack);
    view->PlayDefaultState();
    view->Update();
    // Enabled with its router: keys 10 and 11; disabled: nothing left.
    EXPECT_EQ(hub->Chains().CharacterRevived.Count(), 1);
    view->OnDisable();
    EXPECT_EQ(hub->Chains().CharacterRevived.Count() + hub->Chains().HeroCue.Count(), 0);
}
// The fired-trigger lines cost more than the triggers: they are told only once the console word asks.
TEST_F(FeedbackWorld, TheTriggersWordTurnsTheFiredTriggerLinesOnAndOffAndRefusesOtherWords)
{
    // The process's words and the switch come back after the test.
    struct Restore
    {
        // Copied when the struct is made, which has to come before Replace empties the list.
        std::vector<ConsoleCommands::Entry> words = ConsoleCommands::All();
        // A destructor, because a failed ASSERT returns from the test at once and code at its end
        // would not run.
        ~Restore()
        {
            Hud::CombatFeedbackView::SetTriggerTrace(false);
            ConsoleCommands::Replace(std::move(words));
        }
    } restore;
    ConsoleCommands::Replace({});
    Hud::CombatFeedbackView::RegisterConsoleWord();
    // The word itself is found, so Select succeeds; it is Create that throws on the words after
    // it.
    for (const char* line : {"triggers on", "triggers off now"})
    {
        const std::optional<ConsoleCommands::Selection> selected = ConsoleCommands::Select(line);
        ASSERT_TRUE(selected) << line;
        EXPECT_ANY_THROW(selected->Command->Create(selected->Words)) << line;
    }
    EXPECT_FALSE(Hud::CombatFeedbackView::TriggerTrace()) << "off until asked";
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Each row flips the switch from the one before, so a command without effect would be noticed;
    // the last also shows that the word is matched whatever its case.
    for (const auto& [line, on] : {std::pair<const char*, bool>{"triggers", true}, {"triggers off", false}, {"TRIGGERS", true}})
    {
        const std::optional<ConsoleCommands::Selection> selected = ConsoleCommands::Select(line);
        ASSERT_TRUE(selected) << line;
        // The command runs as an enumerator, so it is stepped to its end before the switch is
        // read.
        OrvanEngine::Enumerator run = selected->Command->Create(selected->Words)->Run();
        while (run->MoveNext())
        {
        }
        EXPECT_EQ(Hud::CombatFeedbackView::TriggerTrace(), on) << line;
    }
    EXPECT_TRUE(log.ExpectMessages({"Combat views: fired triggers are logged", "Combat views: fired triggers are not logged", "Combat views: fired triggers are logged"}));
}
} // namespace
} // namespace Game::test
