// The tutorial's auto player: which routines it prepares, starts and refuses,
// and the interruption latch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
// A routine of no tasks that plays for a number of frames; its requirements are two flags.
class FramesRoutine final : public ITutorialRoutine, public std::enable_shared_from_this<FramesRoutine>
{
public:
    FramesRoutine(std::string name, int32_t frames) : m_Name(std::move(name)), m_Frames(frames) {}
    const std::string& get_Name() const override { return m_Name; }
    const std::vector<IRequirementMessage*>& GetRequirements() override { return m_None; }
    const std::vector<OrvanEngine::Ref<TypedMessage>>& GetTasks() override { return m_NoTasks; }
    bool HasFailedRequirement() override { return failed; }
    bool AreRequirementsMet() override { return met; }
    void FulfilRequirements(Player&) override { ++fulfilled; }
    // shared_from_this needs an object that a shared_ptr already owns and throws otherwise, so
    // routines have to be created through Routine() below and not on the stack.
    OrvanEngine::Enumerator Play() override { return Frames(shared_from_this()); }
    int32_t get_TaskNumber() const override { return 0; }

    // The flags are the answers a test wants from the requirement questions. The counters record
    // how often the requirements were fulfilled and how often the routine's body was entered.
    bool failed = false, met = true;
    int32_t fulfilled = 0, played = 0;

private:
    // A static coroutine that takes the routine by value. The coroutine frame then holds its own
    // share, so the routine stays alive until the run ends, even if the player's lists have been
    // replaced by then. With 0 frames the body finishes without yielding.
    static OrvanEngine::Enumerator Frames(std::shared_ptr<FramesRoutine> self)
    {
        ++self->played;
        for (int32_t i = 0; i < self->m_Frames; ++i)
            co_yield nullptr;
    }
    std::string m_Name;
    int32_t m_Frames;
    // These two stay empty. They are members because the getters return references, which must
    // still be valid after the call.
    std::vector<IRequirementMessage*> m_None;
    std::vector<OrvanEngine::Ref<TypedMessage>> m_NoTasks;
};

std::shared_ptr<FramesRoutine> Routine(const std::string& name, int32_t frames = 0) { return std::make_shared<FramesRoutine>(name, frames); }
} // namespace

// Fixture with a model that has a player and a floor, a signal hub and the auto player on its own
// object. Model and hub are registered before the component is added.
struct TutorialPlayerWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    OrvanEngine::Ref<TutorialAutoPlayer> player;
    // Names in the order in which the hub announced them, so a test can check the sequence as well
    // as the set.
    std::vector<std::string> started, completed;

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        model->currentFloor = std::make_shared<FloorState>();
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        hub->add_TutorialStarted(GameEvent065Handler::Lambda([this](Player*, const std::string& name) { started.push_back(name); }));
        hub->add_TutorialCompleted(GameEvent066Handler::Lambda([this](Player*, const std::string& name) { completed.push_back(name); }));
        go = OrvanEngine::New<OrvanEngine::GameObject>("Tutorial");
        player = go->AddComponent<TutorialAutoPlayer>();
    }
    void TearDown() override
    {
        // The switch is static, so it is reset here for every test. Otherwise the one test that
        // sets it would change the behaviour of those that run after it.
        AppSettings::DebugSwitch2 = false;
        OrvanEngine::Object::DestroyImmediate(go);
        ServiceRegistry::ClearEvents();
        ServiceRegistry::Clear(GameService::Game);
        GameWorld::TearDown();
    }
};

TEST_F(TutorialPlayerWorld, PreparingTheThirdRoutineMarksTheFirstTwoAndPlaysTheThirdAgain)
{
    const auto c = Routine("c");
    const TutorialRoutineList list{Routine("a"), Routine("b"), c};
    Player& p = *model->player;
    p.completedRoutines = {"b", "c"};
    // Routine "a" is missing and gets appended, "b" is already there and is not added twice, and
    // "c" is taken out so that it can play again. That turns {"b", "c"} into {"b", "a"}.
    EXPECT_TRUE(TutorialAutoPlayer::PrepareRoutine(list, "c", p));
    EXPECT_EQ(p.completedRoutines, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(c->fulfilled, 1);
    // No routine of the name: every one ends up completed.
    EXPECT_FALSE(TutorialAutoPlayer::PrepareRoutine(list, "z", p));
    // The search passes all three routines without a match, and "c" is the only one not yet
    // marked, so it goes to the end.
    EXPECT_EQ(p.completedRoutines, (std::vector<std::string>{"b", "a", "c"}));
}

// A floor's entry loads the routines again: the same text keeps the routine objects (and what their
// requirements have seen), lists set by hand are read again.
TEST_F(TutorialPlayerWorld, TheSameRoutineTextKeepsItsRoutinesAcrossLoadsAndListsSetByHandAreReadAgain)
{
    OrvanEngine::scripttest::TestResourceFile file{"routines.assets"};
    file.AddText(1, "IntroRoutines", R"({"routines": [{"name": "intro.a", "tasks": []}]})");
    file.AddText(2, "OnDemandRoutines", R"({"routines": [{"name": "ondemand.b", "tasks": []}, {"name": "ondemand.c", "tasks": []}]})");
    // The manager keeps its paths in lower case.
    file.AddPath("tutorial/introroutines", 1);
    file.AddPath("tutorial/ondemandroutines", 2);
    ASSERT_TRUE(file.Open("routines"));
    player->LoadRoutines();
    ASSERT_EQ(player->get_IntroRoutines().size(), 1u);
    ASSERT_EQ(player->get_OnDemandRoutines().size(), 2u);
    // Copies of the lists, taken before the second load. The comparisons below go by the routine
    // objects and not by their names, so equality means that the same objects were kept.
    const TutorialRoutineList intro = player->get_IntroRoutines(), onDemand = player->get_OnDemandRoutines();
    player->LoadRoutines();
    EXPECT_EQ(player->get_IntroRoutines(), intro);
    EXPECT_EQ(player->get_OnDemandRoutines(), onDemand);
    // Although the text in the file has not changed, setting the lists by hand has to make the
    // next load read it again. Otherwise "x" would stay in place of "intro.a".
    player->SetRoutines({Routine("x")}, {});
    player->LoadRoutines();
    ASSERT_EQ(player->get_IntroRoutines().size(), 1u);
    EXPECT_EQ(player->get_IntroRoutines()[0]->get_Name(), "intro.a");
    EXPECT_NE(player->get_IntroRoutines(), intro) << "read again: new objects";
    EXPECT_EQ(player->get_OnDemandRoutines().size(), 2u);
    player->SetRoutines({}, {});
    file.Close();
}

TEST_F(TutorialPlayerWorld, AnInterruptionOfKindTwoClosesForGood)
{
    EXPECT_TRUE(player->AllowsInterruption(0));
    EXPECT_FALSE(player->AllowsInterruption(2));
    // Kind 0 was allowed two lines up. The refusal of kind 2 changed the player's state, so asking
    // is not free of side effects and the order of these calls matters.
    EXPECT_FALSE(player->AllowsInterruption(0));
    EXPECT_FALSE(player->AllowsInterruption(1));
}

TEST_F(TutorialPlayerWorld, OnDemandRoutinesStartOnlyInTheFightWithNothingRunningAndOnce)
{
    // "failed" stands first in the list but reports a failed requirement, so it has to be skipped
    // in favour of "due". The 3 frames of "due" keep it running while the checks below are made.
    const auto failed = Routine("failed"), due = Routine("due", 3), later = Routine("later");
    failed->failed = true;
    player->SetRoutines({}, {failed, due, later});
    // Phase 4 is the one that permits a start, so the refusal on the next line can only come from
    // Begin not having been called.
    model->currentFloor->phase = 4;
    EXPECT_FALSE(player->CanStartOnDemand()) << "before the first floor entry";
    player->Begin();
    for (int32_t phase : {1, 3, 5})
    {
        model->currentFloor->phase = phase;
        EXPECT_FALSE(player->CanStartOnDemand()) << phase;
    }
    model->currentFloor->phase = 4;
    ASSERT_TRUE(player->CanStartOnDemand());
    player->TryStartOnDemand();
    EXPECT_EQ(player->get_OnDemandRoutineName(), "due");
    // Compared by address: while an on-demand routine runs, the active step is the on-demand
    // slot's own object and not a copy of it.
    EXPECT_EQ(&player->GetActiveStep(), &player->GetStep(TutorialAutoPlayer::kOnDemandSlot));
    EXPECT_FALSE(player->CanStartOnDemand());
    // Run by name meanwhile: a warning, nothing started.
    ScriptLogCapture log;
    player->RunRoutine("later");
    EXPECT_EQ(MessagesWith(log, TutorialAutoPlayer::kBusyWarning).size(), 1u);
    EXPECT_EQ(later->played, 0);
    // The component's own frames: "due" plays out, then "later" is the next due one.
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(player->get_OnDemandRoutineName(), "");
    EXPECT_EQ(due->played, 1);
    EXPECT_EQ(later->played, 1);
    EXPECT_EQ(failed->played, 0);
    EXPECT_EQ(started, (std::vector<std::string>{"due", "later"}));
    EXPECT_EQ(completed, (std::vector<std::string>{"due", "later"}));
    // Two routines are completed and the third has failed, so the request finds nothing to start
    // and the name stays empty.
    player->TryStartOnDemand();
    EXPECT_EQ(player->get_OnDemandRoutineName(), "");
}

TEST_F(TutorialPlayerWorld, UnderTheSecondDebugSwitchNoIntroStartsAndEveryRoutineCountsAsCompleted)
{
    const auto intro = Routine("intro", 2), offered = Routine("offered");
    player->SetRoutines({intro}, {offered});
    // Set before Begin, which would otherwise start the intro.
    AppSettings::DebugSwitch2 = true;
    player->Begin();
    model->currentFloor->phase = 4;
    // Asks again in each frame, as a running game would, so that a start that comes late would
    // also show up in the counters below.
    for (int i = 0; i < 4; ++i)
    {
        if (player->CanStartOnDemand())
            player->TryStartOnDemand();
        Frame();
    }
    EXPECT_FALSE(player->get_IsSequenceRunning());
    EXPECT_EQ(intro->played + offered->played, 0);
    // No list holds a routine of this name, so the answer comes from the switch and not from the
    // player's completed routines.
    EXPECT_TRUE(model->player->HasCompletedRoutine("anything"));
    EXPECT_TRUE(started.empty());
}
} // namespace Game::test
