// The rebirth: the swirl's values along its countdown, the one fade to white,
// the runner's interrupting start and the console word's start floor.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/EntryRoutine.h"
#include "Game/Tutorials/RebirthRoutine.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using TutorialRoutines::RebirthSwirl;

// Checks the swirl's formulas at fixed points first, then drives the start condition through a
// whole countdown as a routine would.
TEST(RebirthSwirl, TheEmissionGrowsFromTwentyToSixtyAndTheWhiteStartsOnceAtThreeQuartersWithTheFaderIdle)
{
    struct Row
    {
        float progress, emission, gravity;
    };
    // Both values grow linearly with progress: emission is 20 + 40 * progress and gravity is 30000
    // * progress. At 0.75 that makes 50 and 22500.
    for (const Row& r : {Row{0.0f, 20.0f, 0.0f}, Row{0.5f, 40.0f, 15000.0f}, Row{0.75f, 50.0f, 22500.0f}, Row{1.0f, 60.0f, 30000.0f}})
    {
        EXPECT_FLOAT_EQ(RebirthSwirl::Emission(r.progress), r.emission) << r.progress;
        EXPECT_FLOAT_EQ(RebirthSwirl::Gravity(r.progress), r.gravity) << r.progress;
    }
    struct Gate
    {
        float progress;
        bool busy, started, starts;
    };
    // The threshold includes 0.75 itself. A busy fader or an earlier start blocks it at 0.9, and
    // at 1.0 it may still start, so a fader that stays busy past three quarters delays the white
    // instead of losing it.
    for (const Gate& g : {Gate{0.74f, false, false, false}, Gate{0.75f, false, false, true}, Gate{0.9f, true, false, false},
                          Gate{0.9f, false, true, false}, Gate{1.0f, false, false, true}})
        EXPECT_EQ(RebirthSwirl::StartsWhite(g.progress, g.busy, g.started), g.starts) << g.progress << " " << g.busy << " " << g.started;

    // The countdown as the routine steps it, a 60th of a second a frame, the fader busy for the first second.
    CountdownTimer swirl(RebirthSwirl::kSeconds);
    int32_t frame = 0, starts = 0;
    float startedAt = -1.0f;
    bool started = false;
    while (!swirl.get_IsFinished())
    {
        // Busy for frames 0 to 59, well before three quarters, so in this run the fader doesn't
        // push the start back.
        const bool busy = frame < 60;
        // Tested before the tick, so progress is that of the time elapsed so far. Frame 112 is at
        // about 1.867 s, short of 1.875; frame 113, at about 1.883 s, is the one that starts it.
        if (RebirthSwirl::StartsWhite(swirl.get_Progress(), busy, started))
        {
            // Fed back into the condition on later frames; without it every remaining frame would
            // count as another start.
            started = true;
            ++starts;
            startedAt = swirl.get_Elapsed();
        }
        swirl.Tick(1.0f / 60.0f);
        ++frame;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_GE(startedAt, 0.75f * RebirthSwirl::kSeconds);
    EXPECT_LT(startedAt, 0.75f * RebirthSwirl::kSeconds + 1.0f / 60.0f) << "the first frame at three quarters, about 1.875 s in";
}

// Sets up a registered runner, a player and a floor table of three floors, with the console word
// registered. The table's size is the upper limit that the console test checks against.
struct RebirthWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    OrvanEngine::Ref<TutorialRunner> runner;

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        runner = OrvanEngine::New<OrvanEngine::GameObject>("Runner")->AddComponent<TutorialRunner>();
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, runner);
        auto levels = std::make_shared<DungeonLevelRegistry>();
        levels->set_Floors({std::make_shared<FloorDefinition>(), std::make_shared<FloorDefinition>(), std::make_shared<FloorDefinition>()});
        ServiceRegistry::set_DungeonLevels(levels);
        TutorialRunner::RegisterConsoleWord();
    }
    void TearDown() override
    {
        ServiceRegistry::set_DungeonLevels(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, nullptr);
        ServiceRegistry::set_Game(nullptr);
        // The runner is missing if SetUp stopped before creating it, and TearDown still runs then.
        if (runner)
            OrvanEngine::Object::DestroyImmediate(runner->get_gameObject());
        runner = nullptr;
        model.reset();
        GameWorld::TearDown();
    }
};

// Yields far more often than a test has frames, so it stands for a routine still playing. The flag
// is set only when the loop runs out, and it is shared by value so that the coroutine's frame
// keeps it alive on its own.
OrvanEngine::Enumerator EndlessRebirthTestRoutine(std::shared_ptr<bool> ended)
{
    for (int32_t i = 0; i < 1000; ++i)
        co_yield nullptr;
    *ended = true;
}

TEST_F(RebirthWorld, TheRebirthStopsWhatPlaysAndQueuesItself)
{
    auto ended = std::make_shared<bool>(false);
    runner->Enqueue(EndlessRebirthTestRoutine(ended), "long");
    // The queued routine is started by the frame update, not by Enqueue, so frames must pass
    // before it counts as running.
    Frame();
    Frame();
    ASSERT_TRUE(runner->get_IsRunning());
    runner->StartRebirth(std::nullopt);
    EXPECT_FALSE(runner->get_IsRunning()) << "interrupting: the long routine stopped at once";
    // The rebirth is in the queue and not yet running: StartRebirth stops the old routine at once
    // but leaves the start of the new one to a later frame.
    EXPECT_EQ(runner->get_QueueLength(), 1u);
    // Without a floor the rebirth ends at its first step; it leaves no handle behind.
    Frame();
    Frame();
    EXPECT_FALSE(runner->get_IsRunning());
    // Tells a stopped routine from a finished one: it was cut off before its last line.
    EXPECT_FALSE(*ended);
}

TEST_F(RebirthWorld, AnOverlayLeftWhiteIsBlackAgainOnceEverythingIsHidden)
{
    // A rebirth that raised after turning the overlay white must not leave a white restart behind it.
    const OrvanEngine::Ref<TutorialScreenOverlay> overlay = TutorialScreenOverlay::Build(runner->get_transform());
    overlay->SetOverlayColour(OrvanEngine::Color(1, 1, 1, 1));
    overlay->SetOverlay(true, 0.0f);
    overlay->HideAll();
    const OrvanEngine::Color colour = overlay->OverlayImage->get_color();
    // The colour is back to opaque black although the overlay is hidden, so being shown is kept
    // apart from the colour's alpha, and the next time it is shown it starts out black.
    EXPECT_TRUE(colour.r == 0.0f && colour.g == 0.0f && colour.b == 0.0f && colour.a == 1.0f);
    EXPECT_FALSE(overlay->get_OverlayShown());
}

TEST_F(RebirthWorld, TheConsoleWordTakesAStartFloorWithinTheFloorTableOnly)
{
    struct Case
    {
        std::string line;
        bool accepted;
    };
    // With three floors, 1 to 3 are accepted, and so is no floor at all. 0, -2 and 4 lie outside
    // the table, 99999999999 doesn't fit a 32-bit integer, "two" is no number and "1 2" has a word
    // too many.
    for (const Case& c : {Case{"rebirth", true}, Case{"rebirth 1", true}, Case{"rebirth 3", true}, Case{"rebirth 0", false}, Case{"rebirth -2", false},
                          Case{"rebirth 4", false}, Case{"rebirth 99999999999", false}, Case{"rebirth two", false}, Case{"rebirth 1 2", false}})
    {
        // Selecting looks at the command word, so it succeeds for the bad lines too; the arguments
        // are judged in Create, which refuses them by throwing.
        const std::optional<ConsoleCommands::Selection> selection = ConsoleCommands::Select(c.line);
        ASSERT_TRUE(selection && selection->Command) << c.line;
        bool accepted = true;
        try
        {
            (void)selection->Command->Create(selection->Words);
        }
        catch (const std::exception&)
        {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.line;
    }
}
// The screens' entry into a mode run interrupts what plays like the rebirth; a run the mode state does
// not hold, or none active for a resume, starts nothing and changes nothing.
TEST_F(RebirthWorld, TheEntryStopsWhatPlaysAndEntersOnlyARunTheModeStateHolds)
{
    // Stays false if the long routine is interrupted, as in the rebirth test.
    auto ended = std::make_shared<bool>(false);
    runner->Enqueue(EndlessRebirthTestRoutine(ended), "long");
    Frame();
    ASSERT_TRUE(runner->get_IsRunning());
    ScriptLogCapture log;
    runner->StartEntry(std::string("frost"), "THE HUNT BEGINS");
    EXPECT_FALSE(runner->get_IsRunning()) << "interrupting: the long routine stopped at once";
    // These frames let the first entry run as far as its log message. The next StartEntry
    // interrupts whatever is queued or playing, so called straight away it could cut the first one
    // off before it reports.
    Frame();
    Frame();
    // No run id means resuming the active run, and there is none here.
    runner->StartEntry(std::nullopt, "BACK");
    Frame();
    Frame();
    EXPECT_EQ(MessagesWith(log, "the entry \"THE HUNT BEGINS\" starts nothing: the mode state holds no run frost").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "the entry \"BACK\" starts nothing: no run is active").size(), 1u);
    EXPECT_FALSE(runner->get_IsRunning());
    // A refused entry must leave the mode state as it was: no run active and no run id noted.
    EXPECT_FALSE(model->player->modeState.get_IsRunActive());
    EXPECT_FALSE(model->player->modeState.activeRunId);
    EXPECT_FALSE(*ended);
}

TEST(EntryRoutine, TheRunsFloorIsKeptWithinTheFloorTable)
{
    struct Case
    {
        int32_t index, floors, number;
    };
    // A zero-based index becomes a one-based floor number held between 1 and the floor count:
    // index 2 of 3 gives 3, and so does index 3, while -5 gives 1. INT32_MAX must also give 3,
    // which rules out adding one before limiting, as that would overflow. An empty table gives 0,
    // meaning no floor.
    for (const Case& c : {Case{0, 3, 1}, Case{2, 3, 3}, Case{3, 3, 3}, Case{INT32_MAX, 3, 3}, Case{-5, 3, 1}, Case{0, 0, 0}})
        EXPECT_EQ(TutorialRoutines::EntryRoutine::RunFloorNumber(c.index, c.floors), c.number) << c.index << " of " << c.floors;
}
} // namespace
} // namespace Game::test
