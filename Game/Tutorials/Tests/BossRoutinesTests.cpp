// The runner's boss routines: the boss stage's title, the boss banner once per
// floor state and the defeated routine after the floor's last boss, and the
// phases and caption of the defeated routine.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorClearRewards.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/PlayerFloorFacts.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/BossRoutines.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "Game/Tutorials/ViewRoutines.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Hands each phase to the floor at once and notes it.
class PhaseRecorder final : public ICoroutineService
{
public:
    // EnterFloor points this at each new floor. While it is null, phases are noted but written
    // nowhere.
    std::shared_ptr<FloorState> floor;
    std::vector<int32_t> phases;
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float) override
    {
        // Any operation that is not a KindValueArgs is dropped without being run, and a null one
        // fails the cast the same way. The delay is ignored, so a phase lands within the call that
        // asked for it.
        if (const auto phase = std::dynamic_pointer_cast<KindValueArgs>(operation))
        {
            phases.push_back(static_cast<int32_t>(phase->get_Phase()));
            // Writing the phase back lets the routines read it from the floor as their next
            // condition: a pause handed as 3 leaves the floor in 3 until the routine hands 4.
            if (floor)
                floor->phase = phases.back();
        }
        // Nothing is left running, so there is no handle to give. StopAndClear accordingly has
        // nothing to stop and just empties the caller's handle.
        return nullptr;
    }
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character&, GameOperationRef operation, float delay) override { return RunDelayed(operation, delay); }
    void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>&, OrvanEngine::Ref<OrvanEngine::Coroutine>& handle) override { handle = nullptr; }
};

// The view preset controller as the view routines drive it: each preset applied, by key.
class RecordingViewPresets final : public IModeViewPresets
{
public:
    // Each entry is the key and the duration in tenths of a second, cut to a whole number:
    // "boss_view" applied over 1.0 s reads "boss_view over 10". A null preset reads "none".
    std::vector<std::string> applied;
    std::shared_ptr<void> GetActive() override { return m_Active; }
    // Setting a target records nothing and leaves the active preset as it was; the change and the
    // entry both come with Apply.
    void SetTarget(std::shared_ptr<void> preset) override { m_Target = std::move(preset); }
    void Apply(float seconds) override
    {
        m_Active = m_Target;
        // The cast back from void is unchecked, so a target must be null or come from FindPreset
        // below, which stores a std::string.
        const auto* key = static_cast<const std::string*>(m_Active.get());
        applied.push_back((key ? *key : std::string("none")) + " over " + std::to_string(static_cast<int32_t>(seconds * 10)));
    }
    // Each lookup makes a new string, so two lookups of the same key give different pointers.
    // Compare presets by the key they hold, not by address.
    std::shared_ptr<void> FindPreset(const std::string& key) override { return key.empty() ? nullptr : std::make_shared<std::string>(key); }

private:
    std::shared_ptr<void> m_Active, m_Target;
};

// A world with one hero, one floor and a live runner. Phases and waits are answered at once and
// recorded, so a test reads a routine's course from recorder->phases and waits after a few frames.
struct BossRoutinesWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<PhaseRecorder> recorder = std::make_shared<PhaseRecorder>();
    Ref<TutorialRunner> runner;
    // The wait factory and the floor facts are process-wide, so the values found at set-up are
    // kept here and put back in TearDown; otherwise later tests would run with this world's.
    TutorialRoutines::WaitFactory savedWait;
    std::shared_ptr<IFloorStateFacts> savedFacts;
    std::vector<float> waits;
    CharacterRef hero;

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        hero = MakeCharacter("hero", false);
        model->player->characters.push_back(hero);
        model->player->activeCharacterIndex = 0;
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Coroutines(recorder);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        // The old facts must be saved before the next line, because Current() hands out the very
        // slot that is then overwritten.
        savedFacts = IFloorStateFacts::Current();
        IFloorStateFacts::Current() = std::make_shared<PlayerFloorStateFacts>();
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Runner");
        runner = go->AddComponent<TutorialRunner>();
        // The overlay is built below the runner's transform, which is where the defeated routine's
        // test finds it with GetComponentInChildren.
        TutorialScreenOverlay::Build(runner->get_transform());
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, runner);
        savedWait = TutorialRoutines::Wait();
        // Replaces real waiting: the length is noted when the wait is asked for, and the routine
        // given back yields once whatever the length. A 2 s wait therefore costs about a frame,
        // which is why small frame counts are enough in the tests.
        TutorialRoutines::Wait() = [this](float seconds) -> OrvanEngine::Enumerator {
            waits.push_back(seconds);
            // The length goes in as a parameter, which the coroutine frame copies. The inner
            // lambda is a temporary that is gone once the enumerator is returned, so anything it
            // captured would dangle when the routine is resumed.
            return [](float) -> OrvanEngine::Enumerator { co_yield nullptr; }(seconds);
        };
        // Comes last because it needs the model, the hero and the recorder set up above.
        EnterFloor();
    }
    void TearDown() override
    {
        TutorialRoutines::Wait() = savedWait;
        IFloorStateFacts::Current() = savedFacts;
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, nullptr);
        ServiceRegistry::set_Coroutines(nullptr);
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        // The runner goes after the registry has let go of the game, the events and the runner
        // itself, but while the fixture still holds the hero and the model.
        if (runner)
            OrvanEngine::Object::DestroyImmediate(runner->get_gameObject());
        runner = nullptr;
        hero.reset();
        model.reset();
        GameWorld::TearDown();
    }
    // A boss carries both IsEnemy and EnemyVariant2. An enemy with the first flag alone is a plain
    // one, which the banner test builds by hand.
    static CharacterRef MakeCharacter(const std::string& name, bool boss)
    {
        auto character = std::make_shared<Character>();
        character->Name = name;
        character->IsEnemy = boss;
        character->EnemyVariant2 = boss;
        character->Prototype = std::make_shared<CharacterPrototype>();
        character->Prototype->DisplayName = name + " the Great";
        return character;
    }
    // Puts a fresh FloorState in place, with the hero as the sole character on its battlefield.
    // Whatever is kept per floor state, such as the banner mark, starts anew, and the phase is the
    // default until a test sets it.
    void EnterFloor()
    {
        auto definition = std::make_shared<FloorDefinition>();
        definition->Kind = FloorKind::Numbered;
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->definition = definition;
        model->currentFloor->battlefield = std::make_shared<Battlefield>();
        model->currentFloor->battlefield->characters.push_back(hero);
        // The recorder must follow to the new floor. Left on the old one, it would write the
        // phases there and a routine reading the current floor would never see them.
        recorder->floor = model->currentFloor;
    }
    CharacterRef AddBoss(const std::string& name)
    {
        CharacterRef boss = MakeCharacter(name, true);
        // The boss starts out engaged on the hero; a test that needs it otherwise clears the
        // target afterwards. The target is given as a plain pointer, and the fixture keeps the
        // hero alive.
        boss->Target = hero.get();
        model->currentFloor->battlefield->characters.push_back(boss);
        return boss;
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    }
};

TEST(BossStageTitle, CarriesARunningStreaksPlaceAndTheContentTitleOnAFloorWithContent)
{
    const std::string plain = ToUpperInvariant(LocalizedText::Get(TutorialRoutines::kFloorBannerKey));
    const std::string content = ToUpperInvariant(LocalizedText::Get(TutorialRoutines::kFloorBannerContentKey));
    StreakRecord none;
    StreakRecord running;
    running.active = true;
    // The counter is zero-based while the title counts from one: counter 1 with 5 floors granted
    // gives 1 + 1 = 2, shown as " 2/5".
    running.floorCounter = 1;
    running.floorsGranted = 5;
    // The copy keeps the counter and the granted floors, so the missing suffix below can come from
    // nothing but the cleared active flag.
    StreakRecord ended = running;
    ended.active = false;
    EXPECT_EQ(TutorialRoutines::FloorBannerTitle(false, none), plain);
    EXPECT_EQ(TutorialRoutines::FloorBannerTitle(true, none), content);
    EXPECT_EQ(TutorialRoutines::FloorBannerTitle(false, running), plain + " 2/5");
    EXPECT_EQ(TutorialRoutines::FloorBannerTitle(false, ended), plain);
}

TEST(BossDefeatedPlan, PausesOnlyACalmFightInPlayAndCaptionsOnlyABossFallenToNoOne)
{
    struct Case
    {
        bool noKiller, blocked, inPlay;
        bool pause, caption, camera, hold;
    };
    // In these rows the pause needs a fight in play that is not blocked, the caption follows
    // noKiller alone, the camera moves unless blocked, and the caption is held where there is no
    // killer and the fight is blocked. Third row: {true, true, true} gives caption and hold,
    // without pause or camera.
    const Case cases[] = {
        {false, false, true, true, false, true, false}, {true, false, true, true, true, true, false},  {true, true, true, false, true, false, true},
        {false, true, true, false, false, false, false}, {false, false, false, false, false, true, false}, {true, false, false, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        const TutorialRoutines::BossDefeatedPlan plan = TutorialRoutines::PlanBossDefeated(c.noKiller, c.blocked, c.inPlay);
        // Names the failing row by its inputs: "110" is no killer, blocked, not in play.
        const std::string row = std::to_string(c.noKiller) + std::to_string(c.blocked) + std::to_string(c.inPlay);
        EXPECT_EQ(plan.pause, c.pause) << row;
        EXPECT_EQ(plan.caption, c.caption) << row;
        EXPECT_EQ(plan.cameraMove, c.camera) << row;
        EXPECT_EQ(plan.holdCaption, c.hold) << row;
    }
}

// The reward display's steps in order: icons, items, then the extra entries, which mode 0 shows
// unhurried only with the challenge running or the floor's reward taken before.
TEST(RewardDisplayPlan, ShowsIconsThenItemsThenExtrasOnlyWhereTheModeAndFloorAllowThem)
{
    using Kind = TutorialRoutines::RewardDisplayStep::Kind;
    // Three separate objects, so the pointer comparisons below can tell the listed item from the
    // single one. The extras list the same reward twice, since the plan is checked for their
    // number and order.
    const auto item = std::make_shared<Reward>(), single = std::make_shared<Reward>(), extra = std::make_shared<Reward>();
    const std::vector<std::shared_ptr<Reward>> extras = {extra, extra};
    struct Case
    {
        const char* name;
        double coins, gems;
        bool items, single, hasExtras;
        int32_t mode;
        bool fast, challenge, taken;
        std::vector<Kind> kinds;
        std::vector<float> waits;
    };
    // A comparison such as nan <= 0 is false, so a plan that merely turned away amounts of zero or
    // less would let this one through as an icon.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last list is the wait after each step. Icons and items wait 1 even when last, or 0 in a
    // fast run. Extras wait 1 between each other and 0 after the last, and a fast run does not
    // change that: two extras give {1, 0} either way.
    const Case cases[] = {
        {"nothing", 0, 0, false, false, false, 0, false, false, false, {}, {}},
        {"nan and negative amounts", nan, -3, false, false, false, 0, false, false, false, {}, {}},
        {"both icons", 25, 4, false, false, false, 0, false, false, false, {Kind::Icon, Kind::Icon}, {1, 1}},
        {"fast icons do not wait", 25, 0, false, true, false, 0, true, false, false, {Kind::Icon, Kind::Item}, {0, 0}},
        {"items before the single one", 0, 0, true, true, false, 0, false, false, false, {Kind::Item, Kind::Item}, {1, 1}},
        {"mode 0 keeps the extras back", 25, 0, false, false, true, 0, false, false, false, {Kind::Icon}, {1}},
        {"a running challenge shows them", 0, 0, false, false, true, 0, false, true, false, {Kind::Extra, Kind::Extra}, {1, 0}},
        {"a taken floor reward shows them", 0, 0, false, false, true, 0, false, false, true, {Kind::Extra, Kind::Extra}, {1, 0}},
        {"a fast run shows them", 0, 0, false, false, true, 0, true, false, false, {Kind::Extra, Kind::Extra}, {1, 0}},
        {"mode 1 shows them", 0, 0, false, true, true, 1, false, false, false, {Kind::Item, Kind::Extra, Kind::Extra}, {1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        TutorialRoutines::RewardDisplayInput input;
        input.currency1 = c.coins;
        input.currency4 = c.gems;
        if (c.items)
            input.items = {item};
        if (c.single)
            input.singleItem = single;
        // A null pointer stands for no extras. Otherwise the input borrows the vector above, which
        // has to outlive the Plan call.
        input.extras = c.hasExtras ? &extras : nullptr;
        input.mode = c.mode;
        input.fast = c.fast;
        input.challengeActive = c.challenge;
        input.floorRewardTaken = c.taken;
        const std::vector<TutorialRoutines::RewardDisplayStep> steps = TutorialRoutines::RewardDisplaySequence::Plan(input);
        std::vector<Kind> kinds;
        std::vector<float> waits;
        for (const TutorialRoutines::RewardDisplayStep& step : steps)
        {
            kinds.push_back(step.kind);
            waits.push_back(step.waitAfter);
        }
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(waits, c.waits) << c.name;
        // Picks out the "both icons" row to check that coins come before gems. The size test keeps
        // the indexing in range, because a failed EXPECT above does not end the test.
        if (c.coins == 25 && c.gems == 4 && steps.size() == 2)
        {
            EXPECT_EQ(steps[0].currency, TutorialRoutines::RewardIconStep::kCurrencyCoins);
            EXPECT_EQ(steps[1].currency, TutorialRoutines::RewardIconStep::kCurrencyGems);
        }
        // Holds for the row with both a listed and a single item, where the kinds are equal and
        // just the reward pointers show the order.
        if (c.items && steps.size() == 2)
        {
            EXPECT_EQ(steps[0].reward, item) << c.name;
            EXPECT_EQ(steps[1].reward, single) << c.name;
        }
    }
    // The clear's record: its pending amount is the coin icon and its extra reward the single item.
    FloorClearResult clear;
    clear.PendingAmount = 25;
    clear.ExtraReward = single;
    clear.ContentRewards = {item};
    const TutorialRoutines::RewardDisplayInput fromClear = TutorialRoutines::RewardDisplaySequence::FromClear(clear, 0, false);
    EXPECT_EQ(fromClear.currency1, 25);
    EXPECT_EQ(fromClear.singleItem, single);
    // The clear does have a content reward, yet with these arguments it reaches neither the items
    // nor the extras.
    EXPECT_TRUE(fromClear.items.empty());
    EXPECT_EQ(fromClear.extras, nullptr);
}

// Console lines that set a phase steer the floor themselves; one that only moves it to its boss
// stage leaves both to the runner, and only the fight's own phase takes the boss stage away.
TEST(BossStageConsole, OnlyAFightLineTakesTheBossStageAndOnlyTheBossStagesLinesLeaveTheStart)
{
    struct Case
    {
        const char* phase;
        bool start, bossStage;
    };
    // "Skip" and "None" steer the start without touching the boss stage, so the two answers are
    // independent: "Fight" gives yes to both, "Advance" and "Reward" no to both.
    const Case cases[] = {{"Fight", true, true}, {"Advance", false, false}, {"Reward", false, false}, {"Skip", true, false}, {"None", true, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(tutorial_runner_detail::SteersStart(c.phase), c.start) << c.phase;
        EXPECT_EQ(tutorial_runner_detail::SteersBossStage(c.phase), c.bossStage) << c.phase;
    }
}

// The banner comes once per floor state: a second boss engaging, a boss turning on
// someone else or a plain enemy start nothing; only the floor's last boss falling
// queues the defeated routine and lets a later boss be announced again.
TEST_F(BossRoutinesWorld, TheBossBannerComesOncePerFloorAndTheLastBossFallingQueuesTheDefeatedRoutine)
{
    TutorialRunner& r = *runner;
    const CharacterRef first = AddBoss("first"), second = AddBoss("second");
    const CharacterRef plain = MakeCharacter("plain", false);
    // Flagged as an enemy and aimed at the hero, it meets the other conditions for the banner and
    // fails on not being a boss.
    plain->IsEnemy = true;
    plain->Target = hero.get();
    r.OnBossEngaged(plain.get(), nullptr);
    EXPECT_EQ(r.get_QueueLength(), 0u);
    second->Target = nullptr;
    r.OnBossEngaged(second.get(), nullptr);
    EXPECT_EQ(r.get_QueueLength(), 0u) << "a boss not on the hero";
    r.OnBossEngaged(first.get(), nullptr);
    // No frame is stepped in this test, so nothing queued is played off and the length adds up: 1
    // for the banner, 2 with the defeated routine, 3 with the later boss's banner.
    EXPECT_EQ(r.get_QueueLength(), 1u);
    // The boss turned away above for its target now has the right one, so what refuses it here is
    // the banner already given on this floor state.
    second->Target = hero.get();
    r.OnBossEngaged(second.get(), nullptr);
    EXPECT_EQ(r.get_QueueLength(), 1u) << "one banner per floor state";

    // The flag is set before the death is reported, because the runner judges by the bosses still
    // standing on the battlefield when the report comes in.
    first->IsDead = true;
    r.OnCharacterDied(first.get(), hero.get(), false, SkillKind{});
    EXPECT_EQ(r.get_QueueLength(), 1u) << "a second boss still stands";
    second->IsDead = true;
    r.OnCharacterDied(second.get(), nullptr, false, SkillKind{});
    EXPECT_EQ(r.get_QueueLength(), 2u);
    // The mark is kept per floor state. It is cleared as the defeated routine is queued, not when
    // that routine has played, so the third boss below can be announced on the same floor.
    EXPECT_FALSE(TutorialRoutines::ReviveLedgerFor(model->currentFloor).bossBanner);
    r.OnCharacterDied(second.get(), nullptr, false, SkillKind{});
    EXPECT_EQ(r.get_QueueLength(), 2u) << "a second death report of the same boss";

    const CharacterRef third = AddBoss("third");
    r.OnBossEngaged(third.get(), nullptr);
    EXPECT_EQ(r.get_QueueLength(), 3u);
    // A run whose console lines steer the phases announces no boss.
    EnterFloor();
    // The floor is new and its banner still to come, so the flag alone keeps the fourth boss
    // unannounced.
    r.AnswersBossStage = false;
    r.OnBossEngaged(AddBoss("fourth").get(), nullptr);
    EXPECT_EQ(r.get_QueueLength(), 3u);
}

// In a calm fight the routine pauses it (phase 3) and resumes it (phase 4); in another
// phase it sets neither. A boss fallen to no one gets the caption, faded out at the end.
TEST_F(BossRoutinesWorld, TheDefeatedRoutinePausesAndResumesOnlyAFightInPlayAndCaptionsABossFallenToNoOne)
{
    struct Case
    {
        FloorPhase phase;
        bool noKiller;
        std::vector<int32_t> phases;
    };
    // The two fight rows differ in the caption alone. The last row still gets its caption though
    // no phase is handed, so the caption does not depend on the pause.
    const Case cases[] = {
        {FloorPhase::Fight, true, {3, 4}},
        {FloorPhase::Fight, false, {3, 4}},
        {FloorPhase::Finish, true, {}},
    };
    const std::string caption = ToUpperInvariant(LocalizedText::Get(TutorialRoutines::kBossDownKey));
    for (const Case& c : cases)
    {
        EnterFloor();
        model->currentFloor->phase = static_cast<int32_t>(c.phase);
        recorder->phases.clear();
        TutorialScreenOverlay& overlay = *runner->GetComponentInChildren<TutorialScreenOverlay>();
        // The overlay is shared by all rows. Without this the second row, which expects no
        // caption, would find the text left by the first.
        overlay.SetCaption("");
        runner->Enqueue(TutorialRoutines::BossDefeatedRoutine::Run(c.noKiller), "boss defeated routine");
        Frames(12);
        EXPECT_FALSE(runner->get_IsRunning());
        EXPECT_EQ(recorder->phases, c.phases) << static_cast<int32_t>(c.phase) << c.noKiller;
        // Fading out hides the caption but keeps its text, so the text can still be read after the
        // routine has ended.
        EXPECT_EQ(overlay.get_Caption(), c.noKiller ? caption : std::string()) << c.noKiller;
    }
    // A finished battlefield is not resumed even in phase 4.
    EnterFloor();
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
    model->currentFloor->battlefield->finished = 1;
    recorder->phases.clear();
    runner->Enqueue(TutorialRoutines::BossDefeatedRoutine::Run(false), "boss defeated routine");
    Frames(12);
    // Empty means that neither 3 nor 4 was handed: a finished battlefield keeps the routine from
    // pausing as well as from resuming.
    EXPECT_TRUE(recorder->phases.empty());
}

// Phase 5's banner heals the hero and hands phase 6; phase 6 waits for the battlefield's
// characters, shows the boss and hands phase 4; each only while the floor is still in its phase.
TEST_F(BossRoutinesWorld, TheBossStagesStepsHandTheirNextPhaseOnlyWhileTheFloorIsStillInTheirs)
{
    ScriptLogCapture log;
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Advance);
    // A fallen hero is not healed (the heal reads the fight's buffs, which this world lacks).
    hero->IsDead = true;
    runner->Enqueue(TutorialRoutines::FloorBannerStep::Run(), "floor banner step");
    Frames(8);
    // The recorder has also moved the floor to phase 6, so the panel step below starts in its own
    // phase without the test setting it.
    EXPECT_EQ(recorder->phases, (std::vector<int32_t>{6}));
    EXPECT_EQ(waits, (std::vector<float>{0.5f, 0.1f, 2.0f}));

    // With the battlefield empty the step has to keep waiting. Four frames later the phases still
    // end in 6, and it goes on once characters are there.
    model->currentFloor->battlefield->characters.clear();
    runner->Enqueue(TutorialRoutines::BossPanelStep::Run(), "boss panel step");
    Frames(4);
    EXPECT_EQ(recorder->phases, (std::vector<int32_t>{6})) << "no character yet";
    model->currentFloor->battlefield->characters.push_back(hero);
    AddBoss("keeper");
    Frames(4);
    EXPECT_EQ(recorder->phases, (std::vector<int32_t>{6, 4}));
    EXPECT_EQ(MessagesWith(log, "the HUD's character panel shows keeper").size(), 1u);

    // A console line moved the floor on meanwhile: the step leaves the phase alone.
    recorder->phases.clear();
    // The panel step left the floor in phase 4, so the banner step needs its own phase back before
    // it can run again.
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Advance);
    runner->Enqueue(TutorialRoutines::FloorBannerStep::Run(), "floor banner step");
    // One frame gets the step under way before the phase is changed beneath it. The eight frames
    // that follow are as many as the full run above had, so an empty list means the step declined,
    // not that it was still waiting.
    Frame();
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
    Frames(8);
    EXPECT_TRUE(recorder->phases.empty());
}

TEST(RunCompletionHold, WaitsForTheFinishedRunAndOnlyTheResultWindowsOrBusyMenusHoldItThen)
{
    struct Case
    {
        int32_t state;
        bool busy;
        int32_t top;
        bool holds;
    };
    const int32_t finished = IFloorModeRun::kFinishedState;
    // A run in any of the unfinished states listed holds even with the menus free. Once it is
    // finished, busy menus hold whatever is on top, and of the free rows just 76 and 77 hold; 75
    // and 78 mark both edges of that range.
    const Case cases[] = {
        {finished, false, 0, false}, {finished, false, 33, false}, {finished, false, 75, false}, {finished, false, 78, false},
        {finished, false, 76, true}, {finished, false, 77, true},  {finished, true, 0, true},    {finished, true, 33, true},
        {0, false, 0, true},         {5, false, 0, true},          {7, false, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TutorialRoutines::RunCompletionRoutine::Holds(c.state, c.busy, c.top), c.holds) << c.state << " " << c.busy << " " << c.top;
}

TEST_F(BossRoutinesWorld, TheRunCompletionSkipsOnlyOnceItsRunIsFinishedAndHandsOverToTheCompletionSequence)
{
    ScriptLogCapture log;
    const std::string handOver = "the run completion hands over to the floor completion \"" +
                                 ToUpperInvariant(LocalizedText::Get(TutorialRoutines::kRunCompleteTitleKey)) + "\"";
    // No mode run: a warning, and neither the phase nor the hand-over.
    runner->Enqueue(TutorialRoutines::RunCompletionRoutine::Run(), "run completion routine");
    Frames(3);
    EXPECT_EQ(MessagesWith(log, "a run completion without a mode run ends at once").size(), 1u);
    EXPECT_TRUE(recorder->phases.empty());
    EXPECT_FALSE(runner->get_IsRunning());

    // Supplies the one function the test has to define; the state and Finish come from the
    // interface's own base.
    struct PlainRun final : IFloorModeRun
    {
        double GetRewardFactor() const override { return 1; }
    };
    const auto run = std::make_shared<PlainRun>();
    model->currentFloor->modeRun = run;
    runner->Enqueue(TutorialRoutines::RunCompletionRoutine::Run(), "run completion routine");
    Frames(5);
    EXPECT_TRUE(recorder->phases.empty()) << "the run is not finished yet";
    EXPECT_TRUE(runner->get_IsRunning());
    EXPECT_TRUE(MessagesWith(log, handOver).empty());
    // The floor is left meanwhile: the routine still has its run.
    model->currentFloor->modeRun.reset();
    // The floor no longer refers to the run, so the routine can notice the finish only through the
    // reference it took when it started.
    run->Finish();
    // Stops at the frame that logs the hand-over. Further frames would play the sequence queued
    // then, and the queue length checked at the end would no longer show it. Ten frames bound the
    // loop if the hand-over never comes.
    for (int32_t frame = 0; frame < 10 && MessagesWith(log, handOver).empty(); ++frame)
        Frame();
    EXPECT_EQ(recorder->phases, (std::vector<int32_t>{static_cast<int32_t>(FloorPhase::Skip)}));
    EXPECT_EQ(MessagesWith(log, handOver).size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Tutorial runner: the floor is in phase Skip").size(), 1u);
    // One ending is from the run without a mode run at the top, the other from the run just
    // finished.
    EXPECT_EQ(MessagesWith(log, "Tutorial runner: run completion routine ended").size(), 2u);
    // What follows is the completion sequence, queued in its place.
    EXPECT_EQ(runner->get_QueueLength(), 1u);
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// The same world with recorded view presets and a fight in play, for the routines that the timed
// boost's start and end set off in the runner's direct slot.
struct ViewRoutinesWorld : BossRoutinesWorld
{
    std::shared_ptr<RecordingViewPresets> presets = std::make_shared<RecordingViewPresets>();
    std::shared_ptr<IModeViewPresets> savedPresets;
    void SetUp() override
    {
        // The base goes first, since it creates the floor whose phase is set below.
        BossRoutinesWorld::SetUp();
        savedPresets = ModePorts::Current().viewPresets;
        ModePorts::Current().viewPresets = presets;
        model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
    }
    void TearDown() override
    {
        // The shared port is restored before the base takes the rest of the world down, in the
        // reverse order of SetUp.
        ModePorts::Current().viewPresets = savedPresets;
        BossRoutinesWorld::TearDown();
    }
    // Goes through the event hub rather than calling the runner, so the tests also cover that the
    // runner is listening.
    void BoostStarts() { ServiceRegistry::get_Events()->RaiseBoostStarted(); }
    void BoostEnds() { ServiceRegistry::get_Events()->RaiseBoostEnded(); }
};

TEST_F(ViewRoutinesWorld, TheTimedBoostTurnsToTheBossViewWithAPauseAndBackToTheFloorsView)
{
    BoostStarts();
    EXPECT_TRUE(runner->get_IsDirectRunning());
    EXPECT_FALSE(runner->get_IsRunning()) << "the direct slot does not hold the queue";
    Frames(10);
    EXPECT_EQ(presets->applied, (std::vector<std::string>{"boss_view over 10"}));
    EXPECT_EQ(recorder->phases, (std::vector<int32_t>{3, 4}));
    // The camera's move is waited for through the presets' transition (at once here), then the banner's hold.
    EXPECT_EQ(waits, (std::vector<float>{TutorialRoutines::kBossViewHold}));
    EXPECT_FALSE(runner->get_IsDirectRunning());
    BoostEnds();
    Frames(2);
    // The list was not cleared in between, so it shows the whole course: to the boss view and
    // back, each over one second.
    EXPECT_EQ(presets->applied, (std::vector<std::string>{"boss_view over 10", "floor_view over 10"}));
}

TEST_F(ViewRoutinesWorld, ASecondViewEventReplacesTheFirstAndAQueuedRoutineCutsItOffWhereItStands)
{
    BoostStarts();
    BoostStarts();
    Frames(10);
    EXPECT_EQ(presets->applied, (std::vector<std::string>{"boss_view over 10"})) << "the first was stopped at its first step";
    // The first routine hands 3 within its own start, before any frame, and is then replaced. The
    // second hands 3 again, applies the preset and ends with 4, so 3 appears twice but the preset
    // once.
    EXPECT_EQ(recorder->phases, (std::vector<int32_t>{3, 3, 4}));

    // A queued routine starting stops the view routine midway: no banner, no phase 4.
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
    recorder->phases.clear();
    presets->applied.clear();
    BoostStarts();
    // One frame takes the view routine past its preset and no further, so the queued routine
    // catches it between the pause and the resume.
    Frame();
    runner->Enqueue([]() -> OrvanEngine::Enumerator { co_yield nullptr; }(), "queued");
    Frames(10);
    EXPECT_EQ(presets->applied, (std::vector<std::string>{"boss_view over 10"}));
    // Cutting the routine off does not undo its pause: 4 is never handed, and the floor stays in
    // phase 3.
    EXPECT_EQ(recorder->phases, (std::vector<int32_t>{3}));
    EXPECT_FALSE(runner->get_IsDirectRunning());
}

TEST_F(ViewRoutinesWorld, NeitherViewMovesOnAFloorBeingLeftOrForAFallenHero)
{
    struct Case
    {
        const char* what;
        bool heroDead;
        FloorPhase phase;
        bool boost;
    };
    // Each case has one obstacle: the hero is down though the fight is in play, or the hero stands
    // but the floor is in its outro.
    for (const Case& c : {Case{"the boss view for a fallen hero", true, FloorPhase::Fight, true},
                          Case{"the floor view in the walk-off", false, FloorPhase::Outro, false}})
    {
        hero->IsDead = c.heroDead;
        model->currentFloor->phase = static_cast<int32_t>(c.phase);
        presets->applied.clear();
        recorder->phases.clear();
        c.boost ? BoostStarts() : BoostEnds();
        Frames(10);
        EXPECT_TRUE(presets->applied.empty()) << c.what;
        EXPECT_TRUE(recorder->phases.empty()) << c.what;
        // The recorder sees just the phases handed through the coroutine service; comparing the
        // floor's own phase also catches one written to it directly.
        EXPECT_EQ(model->currentFloor->phase, static_cast<int32_t>(c.phase)) << c.what;
    }
    hero->IsDead = false;
}
} // namespace
} // namespace Game::test
