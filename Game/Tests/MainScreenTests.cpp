// The main screen's pieces: the loading window's tip turn over stored indices
// (hostile ones included), what one opening shows, the floor the entry offers,
// end-of-floor flows that fail on the way, the victory storm's frames and when
// the mode's introduction is due.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/UiStyle.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Events/GameEvents.h"
#include "Game/Hud/MainScreen/EndOfFloorFlow.h"
#include "Game/Hud/MainScreen/FloorActionContent.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Tests/KeyedFloors.h"
#include "UILibrary/Controls/Button.h"
#include "Game/Hud/MainScreen/FloorCompletionSequence.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Hud/MainScreen/LevelProgressBar.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Graphics/Image.h"
#include "Game/Hud/MainScreen/ModeIntroPresenter.h"
#include "Game/Screens/Windows/KeyedChoiceDialog.h"
#include "Game/Hud/MainScreen/PlayerLevelContent.h"
#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

TEST(LoadingWindowTips, TurnsTheStoredIndexIntoTheTipShownAndTheNextOne)
{
    // The first two numbers go into the call and the last two are what must come back. A shown
    // value of -1 stands for no tip at all, which is why the empty-list row can still give a valid
    // next index of 0.
    struct Case
    {
        int32_t stored, count, shown, next;
    };
    const Case cases[] = {
        {0, 24, 0, 1},          // the first opening
        {7, 24, 7, 8},          // successive openings go on
        {23, 24, 23, 0},        // wraps after the last tip
        {-3, 24, 0, 1},         // a hostile saved index below the list
        {INT_MAX, 24, 23, 0},   // one beyond it: the last tip, then the first again
        {0, 1, 0, 0},           // a single tip stays
        {5, 0, -1, 0},          // an empty list shows none and starts again at 0
    };
    for (const Case& c : cases)
    {
        // The stored index has to be brought inside the list before one is added: INT_MAX with 24
        // tips becomes 23, and (23 + 1) wraps to 0. Adding first would overflow a signed 32-bit
        // integer.
        const LevelProgressBar::TipTurn turn = LevelProgressBar::TurnTip(c.stored, c.count);
        EXPECT_EQ(turn.shown, c.shown) << c.stored << " of " << c.count;
        EXPECT_EQ(turn.next, c.next) << c.stored << " of " << c.count;
    }
}

TEST(PlayerLevelProgress, TheExperienceHeldAgainstTheLevelsPriceNeverBelowNothingNorBeyondFull)
{
    // The sample's price rule, base 10 growth 1.5: the level-up spends it, so the save holds
    // only what came since the last level.
    BalanceConfig balance;
    // With these two values the price follows 10 * 1.5^level: level 1 costs 15, level 3 costs
    // 33.75 and level 5 costs 75.9375. The table below expects the whole part of each, so 15, 33
    // and 75.
    balance.ExponentialBase = 10;
    balance.ExponentialGrowth = 1.5f;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        int32_t level;
        double experience, within, needed;
    };
    // Both amounts are cut to whole numbers, so 40.7 held against 75.9375 reads 40 of 75. The cap
    // row takes its expectation from the same balance call as the test, so both sides share any
    // float rounding, and 1e12 held is limited to the price itself.
    const Case cases[] = {
        {"level 1 part-way", 1, 9, 9, 15},
        {"a middle level, none yet (the goldens' save)", 5, 0, 0, 75},
        {"a middle level, a fraction held", 5, 40.7, 40, 75},
        {"the cap level holding more than its price", 50, 1e12, std::floor(balance.GetExponentialValue(50)), std::floor(balance.GetExponentialValue(50))},
        {"a hostile negative amount", 3, -2000, 0, 33},
        {"a hostile non-number", 3, nan, 0, 33},
    };
    for (const Case& c : cases)
    {
        // The experience comes first and the price second. Both are plain doubles, so swapping
        // them would still compile and would turn 9 of 15 into a full bar.
        const PlayerLevelContent::Progress p = PlayerLevelContent::ProgressOf(c.experience, balance.GetExponentialValue(c.level));
        EXPECT_EQ(p.within, c.within) << c.what;
        EXPECT_EQ(p.needed, c.needed) << c.what;
    }
    // No price configured: nothing towards nothing, never a negative amount.
    for (double price : {0.0, -5.0, nan, std::numeric_limits<double>::infinity()})
    {
        // The experience here is an ordinary positive 120, so a zero on both sides can come only
        // from the price. Returning the 120 against a price of 0 would leave a caller with a
        // division by zero.
        const PlayerLevelContent::Progress p = PlayerLevelContent::ProgressOf(120, price);
        EXPECT_EQ(p.within, 0) << price;
        EXPECT_EQ(p.needed, 0) << price;
    }
    struct Text
    {
        double amount;
        const char* shown;
    };
    // Amounts are rounded down, not towards zero: 2.5 gives 2 but -2.5 gives -3. Negative amounts
    // keep their sign here, unlike in the progress above. NaN and minus infinity read as 0, and
    // 1e300 stops at a fixed largest text because it would not fit a 64-bit integer.
    for (const Text& t : {Text{150, "150"}, Text{-50, "-50"}, Text{2.5, "2"}, Text{-2.5, "-3"}, Text{nan, "0"}, Text{1e300, "9000000000000000"},
                          Text{-std::numeric_limits<double>::infinity(), "0"}})
        EXPECT_EQ(PlayerLevelContent::AmountText(t.amount), t.shown) << t.amount;
}

// Shared by the tests below that need a player or the loading window. It registers a game model
// with an empty player and builds a window object whose references are filled by hand, in place of
// what a prefab would supply.
struct MainScreenWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<LevelProgressBar> bar;

    // Parents the new label under the bar, so the bar must already exist when this is called. The
    // caller stores the returned component in the field it wants to test.
    Ref<OrvanEngine::UI::Text> Label(const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->get_transform()->SetParent(bar->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }
    static std::string TextOf(const Ref<OrvanEngine::UI::Text>& label) { return OrvanEngine::ToUTF8(label->get_text()); }

    // The order matters: the base world comes first, the player is in the model before the model
    // is registered, and the bar is made before the labels that hang under it.
    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window31");
        bar = go->AddComponent<LevelProgressBar>();
        bar->TipText = Label("Tip");
        bar->MessageText = Label("Message");
        bar->MessageGroup = OrvanEngine::New<OrvanEngine::GameObject>("MessageGroup");
        bar->PlainA = OrvanEngine::New<OrvanEngine::GameObject>("PlainA");
        bar->MessageIcon = OrvanEngine::New<OrvanEngine::GameObject>("Icon")->AddComponent<OrvanEngine::UI::Image>();
        // Two separate sprites, so that a comparison with get_sprite can tell the flag's icon from
        // the message's. One shared sprite would let a wrong choice pass.
        bar->FlagIconSprite = OrvanEngine::scripttest::MakeTestSprite({});
        bar->MessageIconSprite = OrvanEngine::scripttest::MakeTestSprite({});
    }
    // The registry is static and would carry this test's model into the next one. It is emptied
    // while the base world still stands, because the services may hold objects of that world.
    void TearDown() override
    {
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    // Stands for one opening of the window. New parameters are made each time, so nothing set for
    // one opening can leak into the next.
    void Fill(bool flag, const std::string& message)
    {
        Ref<LevelProgressBar::InputParameters> p = OrvanEngine::New<LevelProgressBar::InputParameters>();
        p->Flag = flag;
        p->MessageText = message;
        bar->Fill(p);
    }
};

TEST_F(MainScreenWorld, AnOpeningShowsItsMessageAndTheNextTipAndMovesThePlayersIndexOn)
{
    const std::vector<std::string>& keys = UiStyle::TipKeys();
    // The test below counts with a literal 23 and a modulo of 24. A changed number of tips stops
    // it here, instead of failing later on a wrong text.
    ASSERT_EQ(keys.size(), 24u);
    struct Case
    {
        bool flag;
        std::string message;
        bool plain;
        std::string shown;   // the message line; empty: untouched
    };
    const Case cases[] = {
        {false, "", true, ""},
        {false, "Onwards", false, "Onwards"},
        // A set flag shows the flag message, not the one given with it.
        {true, "Onwards", false, ToUpperInvariant(LocalizedText::Get(LevelProgressBar::kFlagMessageKey))},
    };
    // Starts from an index far beyond the list, so the three openings show tips 23, 0 and 1 and
    // leave 0, 1 and 2 behind in the player.
    model->player->nextTipIndex = INT_MAX;
    int32_t expectedTip = 23;
    for (const Case& c : cases)
    {
        // A marker text put in before each opening. Where the case expects no message line,
        // finding the marker again proves the label was not written, not even with an empty
        // string.
        bar->MessageText->set_text(OrvanEngine::String::New("before"));
        Fill(c.flag, c.message);
        EXPECT_EQ(bar->PlainA->get_activeSelf(), c.plain) << c.message;
        EXPECT_EQ(bar->MessageGroup->get_activeSelf(), !c.plain) << c.message;
        EXPECT_EQ(TextOf(bar->MessageText), c.shown.empty() ? "before" : c.shown) << c.message;
        // The flag's icon with the flag set, else the message's (also with no message line).
        EXPECT_EQ(bar->MessageIcon->get_sprite(), c.flag ? bar->FlagIconSprite : bar->MessageIconSprite) << c.message;
        EXPECT_EQ(TextOf(bar->TipText), LocalizedText::Get(keys[static_cast<size_t>(expectedTip)])) << c.message;
        // The tip just checked was the one for this opening. The expectation moves on only now,
        // and the next line compares it with the index the window has saved in the player.
        expectedTip = (expectedTip + 1) % 24;
        EXPECT_EQ(model->player->nextTipIndex, expectedTip);
        EXPECT_EQ(bar->get_LastProgress(), 0.0f);
    }
    model->player->nextTipIndex = -3;
    Fill(false, "");
    EXPECT_EQ(bar->get_Tip(), LocalizedText::Get(keys[0]));
    EXPECT_EQ(model->player->nextTipIndex, 1);
}

// A tip's figures are the player's record with the active hero's added (a count
// summed, the highest floor the higher one); another hero's record is not in it.
TEST_F(MainScreenWorld, ATipShowsThePlayersRecordWithTheActiveHerosAdded)
{
    SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    // The placeholders stand out of order on purpose: {0} and {1} are the defeats label and
    // figure, {2} and {3} the floor label and figure. A fill that went by position in the text
    // instead of by number would swap them.
    texts->Add(UiStyle::TipKeys()[0], "{2} {3}, {0}: {1}");
    texts->Add("record.label.1", "Defeats");
    texts->Add("record.label.2", "Floor");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    Player& player = *model->player;
    player.levelRecord.DefeatCount = 3;
    player.levelRecord.HighestFloor = 4;
    // The first hero has 5 defeats and the second 100. With the first one active the tip must read
    // 3 + 5 = 8 defeats and the higher of floors 4 and 6. Adding the second hero as well would
    // give 108.
    for (int32_t defeats : {5, 100})
    {
        auto hero = std::make_shared<Character>();
        hero->Stats.DefeatCount = defeats;
        hero->Stats.HighestFloor = 6;
        player.characters.push_back(hero);
    }
    player.activeCharacterIndex = 0;
    player.nextTipIndex = 0;
    Fill(false, "");
    // Labels and figures are highlighted one by one, while the blanks, the comma and the colon of
    // the tip's own text stay plain. The expected strings are therefore put together from
    // separately coloured pieces.
    const auto hl = [](const std::string& text) { return MenuHelper::Colorize(text); };
    EXPECT_EQ(bar->get_Tip(), hl("Floor") + " " + hl("6") + ", " + hl("Defeats") + ": " + hl("8"));
    EXPECT_EQ(TextOf(bar->TipText), bar->get_Tip());
    // No hero at the active index: the player's record alone.
    player.activeCharacterIndex = 7;
    // The opening before moved the index on to 1. It is set back so that the replaced tip, which
    // is the first in the list, is shown again.
    player.nextTipIndex = 0;
    Fill(false, "");
    EXPECT_EQ(bar->get_Tip(), hl("Floor") + " " + hl("4") + ", " + hl("Defeats") + ": " + hl("3"));
}

TEST_F(MainScreenWorld, TheEntryOffersTheFloorAfterThePlayersLastOneWithinTheTable)
{
    auto levels = std::make_shared<DungeonLevelRegistry>();
    // The definitions stay empty because only their number counts here: three floors make 3 the
    // highest number that can be offered.
    levels->set_Floors({std::make_shared<FloorDefinition>(), std::make_shared<FloorDefinition>(), std::make_shared<FloorDefinition>()});
    ServiceRegistry::set_DungeonLevels(levels);
    struct Case
    {
        int32_t floorIndex, offered;
    };
    // A won floor leaves its number as the index; a saved index is trusted only within the table of three floors.
    for (const Case& c : {Case{-1, 1}, Case{-5, 1}, Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 3}, Case{INT_MAX, 3}})
    {
        // Index 2 offers floor 3, and index 3 offers 3 again because there is no fourth. Negative
        // indices fall back to floor 1. For INT_MAX the limit has to act before the addition,
        // which would overflow.
        model->player->floorIndex = c.floorIndex;
        EXPECT_EQ(MainScreenController::NextFloorNumber(), c.offered) << c.floorIndex;
    }
    // With no game registered there is no index to read, and the first floor is offered instead of
    // the call failing.
    ServiceRegistry::set_Game(nullptr);
    EXPECT_EQ(MainScreenController::NextFloorNumber(), 1);
}
TEST_F(MainScreenWorld, AFlowGoesOnToTheModesOwnFloorWhileTheModeIsOnAndToTheMainFloorsOtherwise)
{
    auto levels = std::make_shared<DungeonLevelRegistry>();
    AddKeyedFloors(*levels, 3);
    auto own = std::make_shared<FloorDefinition>();
    own->levelKey = "floor_survival";
    ServiceRegistry::set_DungeonLevels(levels);
    auto controller = std::make_shared<ModeController>();
    Mode::ServiceRegistry::set_Controller(controller);
    auto run = std::make_shared<ModeRunRecord>();
    // The run is stored under a name, and each case then makes that name the active run or clears
    // it. The record is shared, so setting its floor index inside the loop changes what the
    // player's mode state sees.
    model->player->modeState.runs.Set("run", run);
    model->player->floorIndex = 1;
    struct Case
    {
        bool modeOn, ownFloor, runActive;
        int32_t runIndex;
        int32_t number;
        const char* key;
    };
    // The main floors give 1 + 1 = 2 from the player's index in each case that uses them. In the
    // mode a run index of 3 gives number 4 although only one definition exists, so the mode's
    // numbers are not held to the table. INT32_MAX stays as it is, since one more would overflow.
    const Case cases[] = {
        {false, true, false, 0, 2, "floor_2"},            // the main floors: the one after the player's last
        {true, true, false, 0, 1, "floor_survival"},      // into the mode: its first floor
        {true, true, true, 0, 1, "floor_survival"},
        {true, true, true, 3, 4, "floor_survival"},       // a won mode floor: the mode's next
        {true, true, true, -3, 1, "floor_survival"},      // a hostile saved index
        {true, true, true, INT32_MAX, INT32_MAX, "floor_survival"},
        {true, false, true, 3, 2, "floor_2"},             // no floor of the mode: the main floors, with a warning
        {false, true, true, 3, 2, "floor_2"},             // the mode off: its run's index is not the main one
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.runIndex) + (c.modeOn ? " mode on" : " mode off"));
        controller->SetActive(c.modeOn);
        levels->set_SpecialFloor(c.ownFloor ? own : nullptr);
        model->player->modeState.SetActiveRun(c.runActive ? NullableText("run") : std::nullopt);
        run->floorIndex = c.runIndex;
        // A new capture for each case, so that the warning count checked below belongs to this
        // case alone and not to the rows before it.
        ScriptLogCapture log;
        const EndOfFloorFlow::NextFloor next = EndOfFloorFlow::ChooseNextFloor(model->player.get());
        EXPECT_EQ(next.number, c.number);
        EXPECT_EQ(next.key, c.key);
        EXPECT_EQ(next.mode, std::string(c.key) == "floor_survival");
        EXPECT_EQ(MessagesWith(log, "no floor of its own").size(), c.modeOn && !c.ownFloor ? 1u : 0u);
    }
    // The mode's controller sits in a registry class of its own, not the one the fixture's
    // TearDown names, so it is taken out by hand before the test ends.
    model->player->modeState.SetActiveRun(std::nullopt);
    Mode::ServiceRegistry::set_Controller(nullptr);
}

TEST_F(MainScreenWorld, AFlowWhosePartsFailStillRaisesTheCueAndTheSequencesEndAndLogsEachFailure)
{
    // No coroutine service, floor table or menus: every part fails as it starts.
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    int32_t cues = 0, ends = 0;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    // Counts the raise whoever it names. No player was handed to the flow, so the character in the
    // cue is left unread.
    hub.add_HeroCue(GameEvent015Handler::Lambda([&cues](Character*) { ++cues; }));
    hub.add_ModeSequenceFinished(GameEvent132Handler::Lambda([&ends]() { ++ends; }));
    ScriptLogCapture log;
    const std::shared_ptr<EndOfFloorFlow> flow = EndOfFloorFlow::CreateForMainFloor(nullptr, "On");
    OrvanEngine::Enumerator routine = flow->Run();
    // The routine is advanced by hand, one step per frame, because no coroutine service is
    // registered. The limit of 1000 steps turns a routine that never finishes into failed
    // expectations instead of a hung run.
    int32_t steps = 0;
    while (routine->MoveNext() && ++steps < 1000)
        Frame();
    EXPECT_TRUE(flow->get_Failed());
    EXPECT_EQ(cues, 1);
    EXPECT_EQ(ends, 1);
    // A failure in one part must not end the routine: the later parts still run and log theirs.
    // Exactly one message each also shows that no part is tried twice.
    for (const char* part : {"the walk-off failed", "the load of the next floor failed", "the close of the loading window failed"})
        EXPECT_EQ(MessagesWith(log, part).size(), 1u) << part;
    EXPECT_EQ(MessagesWith(log, "events 15 and 132 raised; no floor is in play after an error").size(), 1u);
}
TEST(EndOfFloorHero, TheFlowsCueGoesToTheActiveHeroAndToNoneForAnIndexNamingNoCharacter)
{
    auto player = std::make_shared<Player>();
    auto hero = std::make_shared<Character>();
    player->characters.push_back(hero);
    struct Case
    {
        int32_t index;
        Character* hero;
    };
    // Only index 0 names the single character. Index 1 is the first one past the end, and the two
    // extreme values would reach far outside the list if only one side were checked.
    for (const Case& c : {Case{0, hero.get()}, Case{-1, nullptr}, Case{1, nullptr}, Case{INT32_MAX, nullptr}, Case{INT32_MIN, nullptr}})
    {
        player->activeCharacterIndex = c.index;
        EXPECT_EQ(EndOfFloorFlow::ActiveHero(player.get()), c.hero) << "index " << c.index;
    }
    player->characters.clear();
    player->activeCharacterIndex = 0;
    EXPECT_EQ(EndOfFloorFlow::ActiveHero(player.get()), nullptr) << "no character";
    EXPECT_EQ(EndOfFloorFlow::ActiveHero(nullptr), nullptr);
}
TEST(FloorCompletionStorm, TheWhiteFadeStartsOnceFromThreeQuartersAndTheStormStaysBelowItsTop)
{
    struct Case
    {
        float progress;
        bool fading;
        float gravity, rate;
        bool starts;
    };
    // The expected values follow two straight lines over the clamped progress: gravity is 30000 *
    // p and the rate is 20 + 40 * p. At 0.75 that is 22500 and 50. The fade starts from 0.75 on,
    // provided none is running, so a frame that jumps straight to 1.0 still starts it.
    const Case cases[] = {
        {0.0f, false, 0.0f, 20.0f, false},
        {0.5f, false, 15000.0f, 40.0f, false},
        {0.7499f, false, 22497.0f, 49.996f, false},
        {0.75f, false, 22500.0f, 50.0f, true},   // the frame the fade begins
        {0.8f, true, 24000.0f, 52.0f, false},    // a running fade is not started again
        {1.0f, false, 30000.0f, 60.0f, true},
        {-2.0f, false, 0.0f, 20.0f, false},      // outside 0..1: clamped
        {7.0f, true, 30000.0f, 60.0f, false},
    };
    for (const Case& c : cases)
    {
        const FloorCompletionSequence::StormFrame f = FloorCompletionSequence::Storm(c.progress, c.fading);
        EXPECT_NEAR(f.gravity, c.gravity, 0.5f) << c.progress;
        // The tolerance is small enough to tell 49.996, just before the threshold, from the 50 at
        // it. Gravity is allowed half a unit because its values run up to 30000.
        EXPECT_NEAR(f.rate, c.rate, 0.001f) << c.progress;
        EXPECT_EQ(f.startsFade, c.starts) << c.progress;
    }
}

TEST_F(MainScreenWorld, TheModesIntroductionIsDueOnlyForAPlayerWhoHasNotSeenItWithTheModeOn)
{
    auto controller = std::make_shared<ModeController>();
    struct Case
    {
        bool player, seen, controller, active, due;
    };
    // The first row meets all the conditions. The others each take away a needed part: the unseen
    // flag, the running mode, the controller or the player.
    const Case cases[] = {
        {true, false, true, true, true},
        {true, true, true, true, false},     // seen once: never again
        {true, false, true, false, false},   // the mode is off
        {true, false, false, false, false},  // no mode at all
        {false, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        model->player->modeIntroSeen = c.seen;
        controller->SetActive(c.active);
        Mode::ServiceRegistry::set_Controller(c.controller ? controller : nullptr);
        EXPECT_EQ(EndOfFloorFlow::ShouldShowModeIntro(c.player ? model->player.get() : nullptr), c.due) << c.seen << c.controller << c.active;
    }
    // Not due: the routine ends at once and leaves the flag alone.
    model->player->modeIntroSeen = false;
    // The mode is off but the flag says not seen. The first advance must end the routine without
    // setting the flag, or the player would lose the introduction before ever having had it.
    controller->SetActive(false);
    OrvanEngine::Enumerator routine = EndOfFloorFlow::ModeIntroRoutine(model->player.get());
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_FALSE(model->player->modeIntroSeen);
    Mode::ServiceRegistry::set_Controller(nullptr);
}

TEST_F(MainScreenWorld, AModeFlowWithoutAModeControllerLogsItsLoadAndStillRaisesBothEvents)
{
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    int32_t ends = 0;
    ServiceRegistry::get_Events()->add_ModeSequenceFinished(GameEvent132Handler::Lambda([&ends]() { ++ends; }));
    ScriptLogCapture log;
    const std::shared_ptr<EndOfFloorFlow> flow = EndOfFloorFlow::CreateForMode(true, "On");
    OrvanEngine::Enumerator routine = flow->Run();
    int32_t steps = 0;
    // Same hand-driven loop as for the main floor's flow, with a frame between steps and an upper
    // limit against a routine that does not end.
    while (routine->MoveNext() && ++steps < 1000)
        Frame();
    EXPECT_TRUE(flow->get_Failed());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(MessagesWith(log, "the load of the next floor failed").size(), 1u);
    // With no controller the flow must not report the mode as on, and the introduction stays
    // unseen, so it can still be shown in a later session of the mode.
    EXPECT_TRUE(MessagesWith(log, "the mode is on").empty());
    EXPECT_FALSE(model->player->modeIntroSeen);
}
TEST(ModeIntroDataRead, TakesTheThreeKindsOfKeyAndRefusesAMissingOrMistypedFieldAndMoreEntriesThanSlots)
{
    const ModeIntroData data = ModeIntroData::Read(R"({"titleKey": "t", "textKey": "x", "entryKeys": ["a", "b"]})");
    EXPECT_EQ(data.titleKey, "t");
    EXPECT_EQ(data.textKey, "x");
    EXPECT_EQ(data.entryKeys, (std::vector<std::string>{"a", "b"}));
    // In order: a missing title, an empty title, a number for the text, a single string for the
    // list, a number inside the list, five entries, and an array where an object is needed. Each
    // must throw, not yield half-filled data.
    const char* refused[] = {
        R"({"textKey": "x", "entryKeys": []})",
        R"({"titleKey": "", "textKey": "x", "entryKeys": []})",
        R"({"titleKey": "t", "textKey": 2, "entryKeys": []})",
        R"({"titleKey": "t", "textKey": "x", "entryKeys": "a"})",
        R"({"titleKey": "t", "textKey": "x", "entryKeys": ["a", 1]})",
        R"({"titleKey": "t", "textKey": "x", "entryKeys": ["a", "b", "c", "d", "e"]})",
        R"([])",
    };
    for (const char* text : refused)
        EXPECT_THROW(ModeIntroData::Read(text), std::exception) << text;
}

TEST_F(MainScreenWorld, TheIntroductionFillsEachOpeningOfDialog80UntilItsPresenterIsDisposed)
{
    Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Content80");
    Ref<KeyedChoiceDialog> dialog = root->AddComponent<KeyedChoiceDialog>();
    const auto child = [](const Ref<OrvanEngine::GameObject>& parent, const std::string& name) {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    };
    // Builds a named holder with a child called Label that carries the text. Callers get the text,
    // and reach the holder through its parent, which is the object switched on and off later.
    const auto labelled = [&child](const Ref<OrvanEngine::GameObject>& parent, const std::string& name) {
        Ref<OrvanEngine::GameObject> go = child(parent, name);
        return child(go, "Label")->AddComponent<OrvanEngine::UI::Text>();
    };
    Ref<OrvanEngine::UI::Text> title = labelled(root, "Title");
    dialog->TitleHolder = title->get_transform()->get_parent()->get_gameObject();
    dialog->ElementHolder = child(root, "Elements");
    Ref<OrvanEngine::UI::Text> text = labelled(dialog->ElementHolder, "Text");
    std::vector<Ref<OrvanEngine::UI::Text>> entries;
    for (int32_t i = 0; i < ModeIntroPresenter::kEntrySlots; ++i)
        entries.push_back(labelled(dialog->ElementHolder, "Entry" + std::to_string(i)));
    labelled(dialog->ElementHolder, "First");
    labelled(dialog->ElementHolder, "Second");

    ModeIntroData data;
    data.titleKey = "modeintro.title";
    data.textKey = "modeintro.text";
    data.entryKeys = {"modeintro.entry.1", "modeintro.entry.2"};
    std::shared_ptr<ModeIntroPresenter> presenter = ModeIntroPresenter::Make(data);
    // The presenter has to be bound before the dialog opens, since it fills the dialog in answer
    // to the opening. No other code in this test writes these labels.
    presenter->Bind();
    ScriptLogCapture log;
    dialog->OnOpened(nullptr);
    EXPECT_EQ(TextOf(title), ToUpperInvariant(LocalizedText::Get("modeintro.title")));
    EXPECT_EQ(TextOf(text), ToUpperInvariant(LocalizedText::Get("modeintro.text")));
    EXPECT_EQ(TextOf(entries[1]), LocalizedText::Get("modeintro.entry.2"));
    // Two entry keys were given, so the first two holders are on and the remaining ones off. The
    // holder is checked and not the label, because an unused slot must vanish as a whole.
    for (int32_t i = 0; i < ModeIntroPresenter::kEntrySlots; ++i)
        EXPECT_EQ(entries[static_cast<size_t>(i)]->get_transform()->get_parent()->get_gameObject()->get_activeSelf(), i < 2) << i;
    EXPECT_EQ(MessagesWith(log, "with 2 entries").size(), 1u);
    // A key the dialog has no label for is logged and changes nothing.
    dialog->SetLabel("Entry9", "x");
    EXPECT_EQ(MessagesWith(log, "no label for \"Entry9\"").size(), 1u);

    presenter->Dispose();
    // The marker shows that an opening after Dispose writes nothing. The log capture is still the
    // same one, so a count that stays at 1 proves the presenter did not run again.
    title->set_text(OrvanEngine::String::New("before"));
    dialog->OnOpened(nullptr);
    EXPECT_EQ(TextOf(title), "before");
    EXPECT_EQ(MessagesWith(log, "with 2 entries").size(), 1u);
}
// The floor's operations arrive at the coroutine service; this one only counts the floor leaves.
class FloorActionRecorder final : public ICoroutineService
{
public:
    int32_t leaves = 0;
    // Runs nothing: it looks at the type of the operation and hands back no coroutine. Of the
    // operations passed, ObjectKindArgs is the type counted as a floor leave, and others are
    // ignored.
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float) override
    {
        leaves += std::dynamic_pointer_cast<ObjectKindArgs>(operation) ? 1 : 0;
        return nullptr;
    }
    // Passes on to the call above, so a leave started on a character would be counted as well.
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character&, GameOperationRef operation, float delay) override { return RunDelayed(operation, delay); }
    void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>&, OrvanEngine::Ref<OrvanEngine::Coroutine>& handle) override { handle = nullptr; }
};

TEST_F(MainScreenWorld, TheFloorActionHoldsInputUntilItsButtonStartsTheActionOnceAndNeverOnAStandardFloor)
{
    auto recorder = std::make_shared<FloorActionRecorder>();
    ServiceRegistry::set_Coroutines(recorder);
    Ref<OrvanEngine::GameObject> inputObject = OrvanEngine::New<OrvanEngine::GameObject>("Input");
    Ref<GameplayInput> input = inputObject->AddComponent<GameplayInput>();
    ServiceRegistry::SetComponent(GameService::Input, input);
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content6");
    Ref<FloorActionContent> content = go->AddComponent<FloorActionContent>();
    content->StartButton = OrvanEngine::New<OrvanEngine::GameObject>("Start")->AddComponent<OrvanEngine::UI::Button>();
    struct Case
    {
        const char* name;
        bool floor;
        FloorKind kind;
        bool usable;
    };
    // Two of the three kinds of floor let the action be used. The last row has a usable kind but
    // no floor in play, so the kind listed there is never applied.
    const Case cases[] = {
        {"a numbered floor", true, FloorKind::Numbered, true},
        {"a special floor", true, FloorKind::Special, true},
        {"a standard floor", true, FloorKind::Standard, false},
        {"no floor in play", false, FloorKind::Numbered, false},
    };
    for (const Case& c : cases)
    {
        recorder->leaves = 0;
        model->currentFloor = nullptr;
        if (c.floor)
        {
            model->currentFloor = std::make_shared<FloorState>();
            auto definition = std::make_shared<FloorDefinition>();
            definition->Kind = c.kind;
            model->currentFloor->definition = definition;
        }
        // Opening alone leaves input on, as the next expectations show. The hold begins with the
        // LateUpdate call, which the test makes itself.
        content->OnOpened(nullptr);
        EXPECT_EQ(content->StartButton->get_interactable(), c.usable) << c.name;
        EXPECT_TRUE(input->get_Enabled()) << c.name;
        // Held off from the next late update on, every frame, until the button is used.
        content->LateUpdate();
        EXPECT_FALSE(input->get_Enabled()) << c.name;
        content->OnStartClicked();
        // A second press straight after the first, as a double tap would give. The leave count of
        // 1 shows that the first press used the action up.
        content->OnStartClicked();
        EXPECT_EQ(recorder->leaves, c.usable ? 1 : 0) << c.name;
        EXPECT_EQ(content->get_Used(), c.usable) << c.name;
        // Input is switched on from outside to see who turns it off again. After a used action
        // LateUpdate leaves it on; on a floor where the action cannot be used the hold goes on and
        // it is off again.
        input->set_Enabled(true);
        content->LateUpdate();
        EXPECT_EQ(input->get_Enabled(), c.usable) << c.name;
        EXPECT_EQ(content->StartButton->get_interactable(), false) << c.name;
    }
    ServiceRegistry::set_Coroutines(nullptr);
    ServiceRegistry::SetComponent(GameService::Input, nullptr);
}
} // namespace
} // namespace Game::test
