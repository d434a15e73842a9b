// The tutorial runner: its queue and direct slot (one queued routine at a
// time, interrupting starts, a raising routine that must not block the queue),
// what the floor's phases and results start, and the defeat countdown and the
// transition's target.
#include <climits>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/KeyedFloors.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/TutorialTasks.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using RunnerTrace = std::vector<std::string>;

// A routine of a number of one-frame steps that notes each one; a negative count raises at its first step.
OrvanEngine::Enumerator NotingRoutine(std::shared_ptr<RunnerTrace> trace, std::string name, int32_t steps)
{
    // This is a coroutine that runs on after its caller has returned, so it takes the trace and
    // the name by value; references could dangle by the time of a later step.
    if (steps < 0)
    {
        // The note is written before the throw, so the trace proves that the routine was reached.
        trace->push_back(name + " raises");
        ThrowInvalidOperation(name + " broke");
    }
    for (int32_t i = 0; i < steps; ++i)
    {
        // Each note comes before its yield, and "done" comes in the step after the last one. A
        // count of 2 therefore takes three steps, and a count of 0 notes "done" in its first.
        trace->push_back(name + " " + std::to_string(i));
        co_yield nullptr;
    }
    trace->push_back(name + " done");
}

// The runner sits on its own object with the screen overlay built beneath it, and is published so
// that other code can find it. Tests feed it through its queue, its direct slot or the hooks for
// floor results and phases, then let frames pass and read the trace, the queue length or the log.
// Starts take effect at an update, so a test must run a frame before it looks for a started
// routine. The choices about transitions, defeats and revives are plain functions that are called
// without any frames.
struct TutorialRunnerWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<TutorialRunner> runner;
    std::shared_ptr<RunnerTrace> trace = std::make_shared<RunnerTrace>();

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Runner");
        runner = go->AddComponent<TutorialRunner>();
        // Built as a child of the runner, which is how the tests find it again with
        // GetComponentInChildren.
        TutorialScreenOverlay::Build(runner->get_transform());
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, runner);
    }
    void TearDown() override
    {
        // Unpublished before it is destroyed, so the registry never hands out a dead runner.
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, nullptr);
        ServiceRegistry::set_Game(nullptr);
        if (runner)
            OrvanEngine::Object::DestroyImmediate(runner->get_gameObject());
        runner = nullptr;
        // The record was made in the world: it goes before the world does.
        model.reset();
        GameWorld::TearDown();
    }
    // The name serves twice: as the prefix of the trace notes and as the label the runner uses in
    // its log.
    void Enqueue(const std::string& name, int32_t steps) { runner->Enqueue(NotingRoutine(trace, name, steps), name); }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    }
    // The floor carries nothing but its kind, and replaces whatever floor the model had before.
    void EnterFloor(FloorKind kind)
    {
        auto definition = std::make_shared<FloorDefinition>();
        definition->Kind = kind;
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->definition = definition;
    }
};

TEST_F(TutorialRunnerWorld, PlaysQueuedRoutinesOneAfterAnotherAndTheDirectSlotBesideThem)
{
    // Two routines enqueued in one frame: nothing starts before the next update, then strictly in order.
    Enqueue("a", 2);
    Enqueue("b", 1);
    EXPECT_TRUE(trace->empty());
    EXPECT_FALSE(runner->get_IsRunning());
    // The first routine needs three steps and the second two; eight frames leave some to spare for
    // the change from one to the next.
    Frames(8);
    EXPECT_EQ(*trace, (RunnerTrace{"a 0", "a 1", "a done", "b 0", "b done"}));
    EXPECT_FALSE(runner->get_IsRunning());
    EXPECT_EQ(runner->get_QueueLength(), 0u);

    // A direct routine alone does not count as running; a queued start stops it.
    trace->clear();
    // Fifty steps are far more than the three frames run below, so if the routine is gone by then,
    // it was stopped and did not simply finish.
    runner->RunDirect(NotingRoutine(trace, "view", 50), "view");
    EXPECT_TRUE(runner->get_IsDirectRunning());
    EXPECT_FALSE(runner->get_IsRunning());
    Frames(2);
    Enqueue("c", 3);
    // One frame is needed, because enqueueing alone neither starts the new routine nor stops the
    // direct one.
    Frames(1);
    EXPECT_FALSE(runner->get_IsDirectRunning());
    EXPECT_TRUE(runner->get_IsRunning());
    // rfind with position 0 matches only at the start of the string, so this counts the notes that
    // begin with "view". The limit of six is loose on purpose: the exact frame of the stop is not
    // part of the rule.
    const size_t viewSteps = std::count_if(trace->begin(), trace->end(), [](const std::string& s) { return s.rfind("view", 0) == 0; });
    EXPECT_LT(viewSteps, 6u);
    EXPECT_EQ(std::count(trace->begin(), trace->end(), "view done"), 0);
}

TEST_F(TutorialRunnerWorld, AnInterruptingStartStopsThePlayingRoutineAndQueuesBehindTheOthers)
{
    Enqueue("long", 100);
    Frames(2);
    Enqueue("queued", 1);
    // What an interrupting start does: stop all, then append.
    runner->StopAll();
    // StopAll ends the routine that is playing but leaves the waiting ones in the queue, so
    // "queued" still comes before "new".
    Enqueue("new", 1);
    EXPECT_FALSE(runner->get_IsRunning());
    Frames(6);
    EXPECT_EQ(std::count(trace->begin(), trace->end(), "long done"), 0);
    // Just the last four notes are compared: the two short routines write two each, while the
    // number of steps "long" managed before the stop does not matter here.
    const RunnerTrace tail(trace->end() - 4, trace->end());
    EXPECT_EQ(tail, (RunnerTrace{"queued 0", "queued done", "new 0", "new done"}));
}

TEST_F(TutorialRunnerWorld, ARoutineThatRaisesOrEndsAtOnceLeavesNoHandleAndTheQueueGoesOn)
{
    ScriptLogCapture log;
    Ref<TutorialScreenOverlay> overlay = runner->GetComponentInChildren<TutorialScreenOverlay>();
    ASSERT_TRUE(overlay);
    // Puts the screen in the state a defeat routine could leave behind if it failed midway: dark,
    // with a caption.
    overlay->SetOverlay(true, 0.0f);
    overlay->SetCaption("DEFEAT");
    Enqueue("broken", -1);
    Enqueue("empty", 0);
    Enqueue("after", 1);
    // Neither the raising routine nor the one that ends in its first step ever yields. Both must
    // still free the running slot, or "after" would never get its turn.
    Frames(6);
    EXPECT_EQ(*trace, (RunnerTrace{"broken raises", "empty done", "after 0", "after done"}));
    EXPECT_FALSE(runner->get_IsRunning());
    // The exception stays inside the runner: it is logged once under the routine's label and does
    // not come out of the frame.
    EXPECT_EQ(MessagesWith(log, "Tutorial runner: broken failed").size(), 1u);
    // The screen the broken routine may have left dark is restored.
    EXPECT_FALSE(overlay->get_OverlayShown());
    EXPECT_EQ(overlay->get_Caption(), "");
}

TEST_F(TutorialRunnerWorld, FloorResultsStartTheirRoutineAndSetTheAfterDefeatFlag)
{
    struct Case
    {
        // A plain integer, not an enum, so that values outside the known outcomes, such as 4 and
        // -1, can be passed in.
        int32_t outcome;
        bool flagBefore;
        size_t queued;
        bool flagAfter;
    };
    // In the rows for known outcomes the flag starts at the opposite of its expected value, so a
    // result that failed to write it would be noticed. Outcome 4 appears with both values to show
    // that the flag is left alone, not set to a fixed one.
    const Case cases[] = {
        {0, true, 1, false}, // won
        {2, true, 1, false}, // won against the boss
        {1, false, 1, true}, // defeat
        {3, true, 1, false}, // run completion
        {4, true, 0, true},  // unknown outcomes start nothing and keep the flag
        {4, false, 0, false},
        {-1, true, 0, true},
    };
    for (const Case& c : cases)
    {
        TutorialRunner& r = *runner;
        r.StopAll();
        // StopAll does not empty the queue, so each round lets one frame take a waiting routine
        // off it and then stops that routine. Without this, the count below would include the
        // previous case's routine.
        while (r.get_QueueLength() > 0)
            Frames(1), r.StopAll();
        // Set after the draining, so that nothing a drained routine did in its frame can change
        // the starting value.
        r.set_AfterDefeat(c.flagBefore);
        Battlefield field;
        field.outcome = c.outcome;
        r.OnFloorResult(&field);
        EXPECT_EQ(r.get_QueueLength(), c.queued) << c.outcome;
        EXPECT_EQ(r.get_AfterDefeat(), c.flagAfter) << c.outcome;
    }
}

TEST_F(TutorialRunnerWorld, TheStartPhasesOfANonStandardFloorAndTheBossStagesOfAnyFloorStartTheStepChain)
{
    struct Case
    {
        FloorKind kind;
        FloorPhase phase;
        bool answers;
        size_t queued;
    };
    // Start and Intro depend on the floor's kind: a numbered floor queues the chain and a standard
    // one does not. Advance and Reward queue it for both kinds, Fight and Return for neither kind
    // tried here. With the answers switched off, even a matching phase queues nothing.
    const Case cases[] = {
        {FloorKind::Numbered, FloorPhase::Start, true, 1},  {FloorKind::Numbered, FloorPhase::Intro, true, 1},
        {FloorKind::Standard, FloorPhase::Start, true, 0},  {FloorKind::Standard, FloorPhase::Intro, true, 0},
        {FloorKind::Numbered, FloorPhase::Fight, true, 0},  {FloorKind::Numbered, FloorPhase::Return, true, 0},
        {FloorKind::Numbered, FloorPhase::Start, false, 0}, // console lines steer the phases
        // The boss stage's steps, on any floor.
        {FloorKind::Standard, FloorPhase::Advance, true, 1}, {FloorKind::Numbered, FloorPhase::Reward, true, 1},
        {FloorKind::Standard, FloorPhase::Reward, true, 1},  {FloorKind::Numbered, FloorPhase::Advance, false, 0},
    };
    for (const Case& c : cases)
    {
        EnterFloor(c.kind);
        runner->AnswersFloorStart = runner->AnswersBossStage = c.answers;
        // No frame runs between cases, so the queue only grows. The difference from this count is
        // what the one phase change added.
        const size_t before = runner->get_QueueLength();
        runner->OnPhaseChanged(FloorPhase::None, c.phase);
        EXPECT_EQ(runner->get_QueueLength() - before, c.queued) << static_cast<int32_t>(c.kind) << " " << static_cast<int32_t>(c.phase);
    }
    model->currentFloor.reset();
    const size_t before = runner->get_QueueLength();
    runner->OnPhaseChanged(FloorPhase::None, FloorPhase::Start);
    EXPECT_EQ(runner->get_QueueLength(), before) << "no floor in play";
}

TEST_F(TutorialRunnerWorld, TheDefeatCountdownTicksThreeTwoOneOnceEach)
{
    // The wait factory is shared static state, so it is saved here and put back once the countdown
    // has run.
    TutorialRoutines::WaitFactory saved = TutorialRoutines::Wait();
    std::vector<float> waits;
    // The replacement notes the requested seconds and then waits a single frame, so a countdown of
    // three seconds fits into ten frames. The outer lambda is no coroutine, so the note is made
    // when the wait is asked for, not at its first step.
    TutorialRoutines::Wait() = [&waits](float seconds) -> OrvanEngine::Enumerator {
        waits.push_back(seconds);
        // The inner coroutine captures nothing and gets its value as a parameter. A lambda's
        // captures live in the lambda object, which is gone after this statement, while parameters
        // are kept with the coroutine.
        return [](float) -> OrvanEngine::Enumerator { co_yield nullptr; }(seconds);
    };
    std::vector<int32_t> ticks;
    runner->Enqueue(TutorialRoutines::DefeatCountdown::Run([&ticks](int32_t n) { ticks.push_back(n); }), "countdown");
    Frames(10);
    // Restored only after the frames, because the routine asks for its waits while it runs.
    TutorialRoutines::Wait() = saved;
    EXPECT_EQ(ticks, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(waits, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(runner->get_IsRunning());
}

TEST_F(TutorialRunnerWorld, TheGameStartEntersNothingWhileAFloorIsInPlay)
{
    ScriptLogCapture log;
    // The main screen's start mode past the intro: no new player to send to the intro level.
    TutorialRoutines::StartSettings& settings = TutorialRoutines::StartSettings::Current();
    const TutorialRoutines::StartSettings saved = settings;
    // Puts the shared settings back in its destructor, so that they are restored however the test
    // is left.
    struct Restore
    {
        TutorialRoutines::StartSettings& settings;
        TutorialRoutines::StartSettings saved;
        ~Restore() { settings = saved; }
    } restore{settings, saved};
    settings.startMode = 2;
    settings.skipIntro = true;
    // One log covers both passes. Finding each of the two messages exactly once shows that the
    // passes ended for different reasons: the first by the floor in play, the second by the start
    // mode.
    for (const bool inPlay : {true, false})
    {
        if (inPlay)
            EnterFloor(FloorKind::Numbered);
        else
            model->currentFloor.reset();
        runner->StartGameStart();
        // In both passes the routine has to end by itself within three frames, so a refused start
        // does not hold up the queue.
        Frames(3);
        EXPECT_FALSE(runner->get_IsRunning());
    }
    EXPECT_EQ(MessagesWith(log, "the game start enters nothing: a floor is already being entered or played").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "the game start enters no floor: the main screen or the console lines choose it").size(), 1u);
}

// These values depend on the flag alone, so the test needs neither a world nor a runner.
TEST(FloorTransitionRoutine, TakesItsTimesAndSoundFromTheFastFlag)
{
    EXPECT_FLOAT_EQ(TutorialRoutines::FloorTransitionRoutine::TimeUnit(true), 0.3f);
    EXPECT_FLOAT_EQ(TutorialRoutines::FloorTransitionRoutine::TimeUnit(false), 0.8f);
    EXPECT_EQ(TutorialRoutines::FloorTransitionRoutine::DarkenSound(true), 179);
    EXPECT_EQ(TutorialRoutines::FloorTransitionRoutine::DarkenSound(false), 178);
}

TEST_F(TutorialRunnerWorld, TheTransitionTargetsFloorOneAfterAStandardFloorAndNotesAnAreaChange)
{
    auto levels = std::make_shared<DungeonLevelRegistry>();
    // Listed by index, so floors 1 and 2 share an area and floor 3 begins another.
    const BlockSet sets[] = {BlockSet::Crypt, BlockSet::Crypt, BlockSet::Caverns};
    const std::vector<FloorDefinitionRef>& floors = AddKeyedFloors(*levels, 3);
    for (int32_t i = 0; i < 3; ++i)
        floors[i]->BlockSetId = sets[i];
    // The target function receives the current floor's state and just a number for the next one,
    // so the registry has to be in place for it to compare the areas.
    ServiceRegistry::set_DungeonLevels(levels);
    struct Case
    {
        FloorKind kind;
        int32_t current, next;
        int32_t floor;
        bool areaChange;
    };
    // The area is compared with that of the floor finally chosen, not with the number passed in.
    // In the third row floor 3 asks for 4 but is sent to floor 1, so the change is from caverns to
    // crypt. In the last row 0 is raised to 1, which is the same floor and so no change.
    const Case cases[] = {
        {FloorKind::Numbered, 1, 2, 2, false}, // the next floor of the same area
        {FloorKind::Numbered, 2, 3, 3, true},  // into the caverns
        {FloorKind::Standard, 3, 4, 1, true},  // a standard floor goes back to floor 1
        {FloorKind::Numbered, 1, 0, 1, false}, // never below floor 1
    };
    for (const Case& c : cases)
    {
        FloorState state;
        // A copy is made so that changing the kind leaves the registry's own definition as it was
        // for the later cases. Floor numbers start at 1 and the list at 0.
        auto definition = std::make_shared<FloorDefinition>(*floors[c.current - 1]);
        definition->Kind = c.kind;
        state.definition = definition;
        const TutorialRoutines::TransitionTarget target = TutorialRoutines::ChooseTransitionTarget(state, c.next);
        EXPECT_EQ(target.floorNumber, c.floor) << c.current;
        EXPECT_EQ(target.areaChange, c.areaChange) << c.current;
    }
    // The fixture does not clear this registration, so the test has to.
    ServiceRegistry::set_DungeonLevels(nullptr);
}
TEST_F(TutorialRunnerWorld, AFloorWonForTheFirstTimeEndsInTheCompletionSequenceAndAFloorPlayedAgainInTheTransition)
{
    using TutorialRoutines::FloorEnd;
    struct Case
    {
        const char* name;
        FloorKind kind;
        int32_t floor, indexAtStart;
        FloorEnd expected;
    };
    // Completion needs three things: a numbered floor, a number of at least 1, and a number above
    // the index the player had at the start. Floor 3 with index 1 passes, floor 2 with index 2
    // does not. INT32_MAX stands for a start that was not seen, and no floor number is above it.
    // INT32_MIN calls for a direct comparison, since 1 minus that value would overflow.
    const Case cases[] = {
        {"a new player's first floor", FloorKind::Numbered, 1, -1, FloorEnd::Completion},
        {"the floor after the reach", FloorKind::Numbered, 2, 1, FloorEnd::Completion},
        {"a floor past a gap in the reach", FloorKind::Numbered, 3, 1, FloorEnd::Completion},
        {"the reached floor played again", FloorKind::Numbered, 2, 2, FloorEnd::Transition},
        {"an earlier floor played again", FloorKind::Numbered, 1, 3, FloorEnd::Transition},
        {"the intro level (floor 0)", FloorKind::Numbered, 0, -1, FloorEnd::Transition},
        {"a built-in floor", FloorKind::BuiltIn, 1, -1, FloorEnd::Transition},
        {"a special floor", FloorKind::Special, 1, -1, FloorEnd::Transition},
        {"a standard floor", FloorKind::Standard, 1, -1, FloorEnd::Transition},
        {"no start seen", FloorKind::Numbered, 1, INT32_MAX, FloorEnd::Transition},
        {"a hostile floor index", FloorKind::Numbered, 1, INT32_MIN, FloorEnd::Completion},
    };
    for (const Case& c : cases)
    {
        FloorState state;
        auto definition = std::make_shared<FloorDefinition>();
        definition->Kind = c.kind;
        state.definition = definition;
        state.floorNumber = c.floor;
        EXPECT_EQ(TutorialRoutines::ChooseFloorEnd(state, c.indexAtStart), c.expected) << c.name;
    }
    // Without a definition there is no kind to read, so the plain transition is the fallback even
    // with an index of -1.
    FloorState none;
    EXPECT_EQ(TutorialRoutines::ChooseFloorEnd(none, -1), FloorEnd::Transition) << "a floor without its definition";
}

TEST_F(TutorialRunnerWorld, ALostFloorGoesOnByTheReviveBonusOnceThePopupInABossFightOrTheCountdown)
{
    using TutorialRoutines::DefeatOutcome;
    struct Case
    {
        const char* name;
        TutorialRoutines::DefeatFacts facts;
        DefeatOutcome expected;
    };
    // The facts are, in order: boss fight, bonus already used on this floor, bonus count, mode
    // run, and the value checked against the offer floor. Without a boss fight the rest is
    // ignored. An unused bonus above zero comes first, even where the popup would be allowed too,
    // as in the second row. The popup then needs a mode run or a last value of 1; with 0 and no
    // mode run, the countdown is left. A count of -2 is treated as no bonus.
    const Case cases[] = {
        {"no boss fight, bonus and all", {false, false, 3, true, 5}, DefeatOutcome::Countdown},
        {"boss fight with a bonus", {true, false, 1, false, 1}, DefeatOutcome::BonusRevive},
        {"boss fight, bonus spent on this floor", {true, true, 1, false, 1}, DefeatOutcome::RevivePopup},
        {"boss fight without a bonus", {true, false, 0, false, 1}, DefeatOutcome::RevivePopup},
        {"boss fight below the offer floor", {true, false, 0, false, 0}, DefeatOutcome::Countdown},
        {"boss fight of a mode run below it", {true, false, 0, true, 0}, DefeatOutcome::RevivePopup},
        {"a negative bonus", {true, false, -2, false, 0}, DefeatOutcome::Countdown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TutorialRoutines::ChooseDefeatOutcome(c.facts), c.expected) << c.name;

    // The floor's boss: not its special character, nor a plain enemy.
    const auto character = [](bool enemy, bool boss, bool special) {
        Character c;
        c.IsEnemy = enemy;
        c.EnemyVariant2 = boss;
        c.EnemyVariant3 = special;
        return TutorialRoutines::IsFloorBoss(c);
    };
    // This is the one combination that passes; each of the three below changes a single flag and
    // must fail by that flag alone.
    EXPECT_TRUE(character(true, true, false));
    EXPECT_FALSE(character(true, true, true));
    EXPECT_FALSE(character(true, false, false));
    EXPECT_FALSE(character(false, true, false));

    // The revive's push: along the ground, unit length, and none for an enemy on the hero's own spot.
    const OrvanEngine::Vector3 away = TutorialRoutines::KnockBackDirection({1, 0, 1}, {4, 7, 5});
    // From (1, 0, 1) to (4, 7, 5) the difference is (3, 7, 4). The height is dropped, the length
    // of (3, 4) is 5, and the result is (0.6, 0, 0.8).
    EXPECT_FLOAT_EQ(away.x, 0.6f);
    EXPECT_FLOAT_EQ(away.y, 0.0f);
    EXPECT_FLOAT_EQ(away.z, 0.8f);
    // The two points differ in height only, so the length along the ground is 0. Dividing by it
    // would give no usable direction, hence the zero vector.
    const OrvanEngine::Vector3 none = TutorialRoutines::KnockBackDirection({2, 0, 3}, {2, 5, 3});
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

// The HUD's screen overlay is the runner's one full-screen overlay: shown in the colour given or the HUD's own, hidden,
// at once or over a time; without a runner there is nothing to show.
TEST_F(TutorialRunnerWorld, TheHudsScreenOverlayIsTheRunnersInTheColourGivenOrItsOwnAndNoneWithoutARunner)
{
    const Ref<TutorialScreenOverlay> overlay = runner->GetComponentInChildren<TutorialScreenOverlay>();
    ASSERT_TRUE(overlay && overlay->OverlayImage);
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
    const Ref<Hud::HudController> hud = go->AddComponent<Hud::HudController>();
    EXPECT_FALSE(hud->SetScreenOverlay(true, nullptr, 0.0f)) << "at once: no fade to wait for";
    EXPECT_TRUE(overlay->get_OverlayShown());
    // A null colour selects the HUD's own default.
    EXPECT_EQ(overlay->OverlayImage->get_color(), hud->DefaultOverlayColour);
    const OrvanEngine::Color white(1, 1, 1, 1);
    EXPECT_TRUE(hud->SetScreenOverlay(true, &white, 0.5f)) << "a fade's handle";
    // No frame has run since the call, so the colour is applied when the fade starts and not when
    // it ends.
    EXPECT_EQ(overlay->OverlayImage->get_color(), white);
    hud->SetScreenOverlay(false, nullptr, 0.0f);
    EXPECT_FALSE(overlay->get_OverlayShown());
    EXPECT_EQ(overlay->OverlayImage->get_color(), white) << "hiding keeps the colour";
    // The time given is half a second, but the overlay is already hidden, so the caller gets no
    // handle and has nothing to wait for.
    EXPECT_FALSE(hud->SetScreenOverlay(false, nullptr, 0.5f)) << "hiding what is hidden starts no fade";
    // The lift step hides it through the HUD, over its fade.
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
    hud->SetScreenOverlay(true, nullptr, 0.0f);
    const Ref<ScreenOverlayTask> lift = OrvanEngine::New<ScreenOverlayTask>();
    lift->Mode = ScreenOverlayMode::Lift;
    lift->FadeSeconds = 0.5f;
    // The step is driven by hand and no world frame runs in this loop. The check that follows thus
    // shows that the hide was asked for, not that the fade has played to its end.
    for (OrvanEngine::Enumerator step = lift->Execute(); step->MoveNext();)
        ;
    EXPECT_FALSE(overlay->get_OverlayShown()) << "lifted";
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
    // The runner still exists here and is merely unpublished, so the HUD must look it up at each
    // call; a reference kept from earlier would still show the overlay.
    Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, nullptr);
    EXPECT_FALSE(hud->SetScreenOverlay(true, nullptr, 0.5f));
    EXPECT_FALSE(overlay->get_OverlayShown()) << "no runner, no overlay";
    OrvanEngine::Object::DestroyImmediate(go);
}

TEST_F(TutorialRunnerWorld, APaidReviveTakesATokenBeforeGemsAndEachRevivePaysMore)
{
    // The fixture registers no hub, so this test brings its own for the currency and counter
    // changes and clears it when the cases are done.
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    ScriptLogCapture log;
    const auto gems = static_cast<CurrencyKind>(TutorialRoutines::kReviveCurrency);
    struct Case
    {
        const char* name;
        int32_t tokens, gemsHeld, revivesUsed;
        bool token;
        int32_t price;
        double gemsLeft;
        bool warned;
    };
    const int32_t base = TutorialRoutines::kRevivePriceBase, step = TutorialRoutines::kRevivePriceStep;
    // The price is the base plus one step for each revive already used on the floor, so the third
    // revive costs base + 2 * step. A token makes the price 0. Holding one gem too few does not
    // refuse the revive: the balance stops at 0 instead of going to -1, and a warning is logged.
    const Case cases[] = {
        {"a token, gems untouched", 2, 100, 0, true, 0, 100, false},
        {"no token: the base price", 0, 100, 0, false, base, 100.0 - base, false},
        {"the third revive on the floor", 0, 100, 2, false, base + 2 * step, 100.0 - base - 2 * step, false},
        {"exactly the price held", 0, base, 0, false, base, 0, false},
        {"short of gems: charged to 0 with a warning", 0, base - 1, 0, false, base, 0, true},
    };
    for (const Case& c : cases)
    {
        // The log is shared by all cases, so it is emptied to make the warning count belong to
        // this one.
        log.Clear();
        Player player;
        player.SetCurrency(gems, c.gemsHeld);
        Character hero;
        CharacterOps::AddValue(&hero, TutorialRoutines::kReviveTokenCounter, c.tokens);
        TutorialRoutines::ReviveLedger ledger;
        ledger.revivesUsed = c.revivesUsed;
        const TutorialRoutines::ReviveCharge charge = TutorialRoutines::ChargeRevive(player, hero, ledger);
        EXPECT_EQ(charge.token, c.token) << c.name;
        EXPECT_EQ(charge.price, c.price) << c.name;
        EXPECT_EQ(player.GetCurrency(gems), c.gemsLeft) << c.name;
        EXPECT_EQ(CharacterOps::GetValue(hero, TutorialRoutines::kReviveTokenCounter), c.token ? c.tokens - 1 : c.tokens) << c.name;
        // The count also goes up when a token paid, so a revive paid with a token still raises the
        // price of the next one paid in gems.
        EXPECT_EQ(ledger.revivesUsed, c.revivesUsed + 1) << c.name;
        EXPECT_EQ(MessagesWith(log, "more than the player holds").size(), c.warned ? 1u : 0u) << c.name;
    }
    ServiceRegistry::ClearEvents();

    // One ledger per floor state: the same state keeps its count, a new one starts at none.
    auto first = std::make_shared<FloorState>();
    // The function returns a reference to a stored ledger, which is why a value assigned through
    // one call is seen by the next.
    TutorialRoutines::ReviveLedgerFor(first).revivesUsed = 2;
    TutorialRoutines::ReviveLedgerFor(first).bonusUsed = true;
    EXPECT_EQ(TutorialRoutines::ReviveLedgerFor(first).revivesUsed, 2);
    // The first floor state is still alive here, so the second cannot be given its address and be
    // taken for the same floor.
    auto second = std::make_shared<FloorState>();
    EXPECT_EQ(TutorialRoutines::ReviveLedgerFor(second).revivesUsed, 0);
    EXPECT_FALSE(TutorialRoutines::ReviveLedgerFor(second).bonusUsed);
}
} // namespace
} // namespace Game::test
