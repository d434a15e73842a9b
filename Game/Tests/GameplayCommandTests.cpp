// The debug console's gameplay commands (their keywords, the words they read
// and the operation slots they run), the prototypes' category lookups with the
// block set's fallback, and the facts the configuration tables read of the model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/LevelTables.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorCommands.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeCommands.h"
#include "Game/Gameplay/Operations/AscensionOps.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayCommands.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Tests/CoroutineTestHost.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Stands in for another class that already owns a keyword. It ignores its words, and its Run hands
// back an empty enumerator, so the tests look at the class name it was registered under, not at
// any effect.
struct TakenCommand final : IGameOperation
{
    explicit TakenCommand(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override { return nullptr; }
};

// Fixture for tests that touch process-wide state: the command list, the operation slots and the
// service registry. SetUp replaces all three and TearDown puts back or clears them, so a test may
// register commands and fill slots freely. Tests declared with plain TEST further down get none of
// this and clean up for themselves.
struct GameplayCommandTest : GameWorld
{
    // Holds the command list saved by SetUp until TearDown moves it back. A test that overwrote it
    // would lose the process's commands for the tests that follow.
    std::vector<ConsoleCommands::Entry> registered;
    // The registry shares this same object, so a test that changes the player or currentFloor here
    // changes what the commands see.
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    OrvanEngine::Ref<CoroutineTestHost> host;
    // Built on the host's component, so the host has to exist first. Submit and RunLines take it
    // to run the operations.
    std::shared_ptr<CoroutineService> service;

    void SetUp() override
    {
        GameWorld::SetUp();
        static bool classes = false;
        if (!classes)
        {
            classes = true;
        }
        host = AddCoroutineTestHost(OrvanEngine::New<OrvanEngine::GameObject>("command host"));
        service = std::make_shared<CoroutineService>(host);
        // The process's commands step aside for the test and come back after it.
        registered = ConsoleCommands::All();
        // Starting from an empty list lets a test compare the list's size with the keyword count,
        // and lets it decide which class registers a word first.
        ConsoleCommands::Replace({});
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(std::shared_ptr<IGameModel>(model));
        // Drops slots filled earlier in the process; the test of an empty slot depends on nothing
        // being published for "next".
        ConsoleOperations::Reset();
    }
    // gtest also calls this when an ASSERT has ended the test body early, so the cleanup belongs
    // here and not at the end of the tests.
    void TearDown() override
    {
        // Slots filled by a test hold lambdas that capture the test body's locals by reference.
        // Those locals are gone by now, so the slots are emptied before anything else can call
        // them.
        ConsoleOperations::Reset();
        ConsoleCommands::Replace(std::move(registered));
        ServiceRegistry::ClearServices();
        if (host)
            OrvanEngine::Object::DestroyImmediate(host->get_gameObject());
        GameWorld::TearDown();
    }
    // Turns a typed line into its operation without running it. Select finds the command and the
    // words after the keyword, and Create reads them. An unknown keyword or an operation of
    // another type gives null, while a refusal thrown by Create passes through to the caller,
    // which the EXPECT_THROW checks rely on.
    template <class T>
    std::shared_ptr<T> Build(const std::string& line)
    {
        std::optional<ConsoleCommands::Selection> s = ConsoleCommands::Select(line);
        if (!s)
            return nullptr;
        return std::dynamic_pointer_cast<T>(s->Command->Create(s->Words));
    }
};

// Pins two rules of registration: the first class to take a word keeps it, and registering the
// same set again adds nothing.
TEST_F(GameplayCommandTest, EveryKeywordIsRegisteredOnceInAnyCaseAndAWordAnotherClassTookStaysWithIt)
{
    // Has to come before RegisterAll, because the test is about a word that is already taken when
    // the gameplay commands arrive.
    ConsoleCommands::Register(ConsoleCommandAttribute("damage"), "TakenCommand", [](const std::vector<std::string>& w) { return std::make_shared<TakenCommand>(w); });
    GameplayCommands::RegisterAll();
    GameplayCommands::RegisterAll();
    // TakenCommand fills the place of the game's own "damage" entry, so the total still equals the
    // number of keywords, even after two calls of RegisterAll.
    EXPECT_EQ(ConsoleCommands::All().size(), GameplayCommands::Keywords().size());
    EXPECT_EQ(ConsoleCommands::Select("damage 5")->Command->ClassName, "TakenCommand");
    for (const auto& [keyword, className] : GameplayCommands::Keywords())
    {
        // This word belongs to TakenCommand here, so its class name would not match the keyword
        // table.
        if (std::string(keyword) == "damage")
            continue;
        // Looks the word up in capitals, for example BOOST for boost, to show that the case of a
        // keyword does not matter.
        std::optional<ConsoleCommands::Selection> s = ConsoleCommands::Select(ToUpperInvariant(keyword));
        ASSERT_TRUE(s) << keyword;
        EXPECT_EQ(s->Command->ClassName, className);
    }
    // The keyword and the class name do not resemble each other, so the pairing is pinned by hand;
    // the loop above would follow a changed table without complaint.
    EXPECT_EQ(ConsoleCommands::Select("petinspect")->Command->ClassName, "RefreshChallengeBoardCommand");
}

// Checks what the constructors read, field by field. The keyword is not among the words they get:
// "boost 12" arrives as the single word "12".
TEST_F(GameplayCommandTest, CommandsReadTheirWordsByPositionAsTheirOperationsName)
{
    GameplayCommands::RegisterAll();
    EXPECT_EQ(Build<AddModeScoreCommand>("boost 12")->Amount, 12);
    // The target is the player of the published model, taken when the command is built.
    EXPECT_EQ(Build<AddModeScoreCommand>("boost 12")->Target, model->player);
    // Tier names are read in any case, unlike the phase names tested further down.
    EXPECT_EQ(Build<SetQualityTierCommand>("quality HIGH")->Tier, QualityTier::High);
    EXPECT_EQ(Build<SetQualityTierCommand>("quality ultra")->Tier, QualityTier::None) << "no tier: 0";
    EXPECT_EQ(Build<SetLanguageCommand>("language french")->Language, OrvanEngine::SystemLanguage::French);
    // A language word that does not read is not refused: the command is still built, with the
    // value 42.
    EXPECT_EQ(static_cast<int32_t>(Build<SetLanguageCommand>("language klingon")->Language), 42);
    EXPECT_EQ(Build<SimulateAbsenceCommand>("afk 90")->Minutes, 90);
    // Zero is the lowest number of minutes accepted; -1 below it is refused.
    EXPECT_EQ(Build<SimulateAbsenceCommand>("afk 0")->Minutes, 0);
    // Fewer than 0 minutes would leave a negative budget of away time: refused, as a missing or bad number is.
    for (const char* line : {"afk -1", "afk -100000000", "afk nan", "afk", "afk 9999999999"})
        EXPECT_THROW(Build<SimulateAbsenceCommand>(line), OrvanEngine::ArgumentException) << line;
    EXPECT_EQ(Build<JumpToFloorCommand>("floor 7")->FloorIndex, 7);
    EXPECT_EQ(Build<RenamePlayerCommand>("rename ann lee")->Name, "ann") << "as typed, one word";
    // A card as the player's cards spell it; one the player lacks is refused.
    auto card = std::make_shared<UpgradeCard>();
    // The card's key is in lower case, so building from "Warden" shows that the name comes from
    // the card and not from the typed word.
    card->key = "warden";
    model->player->upgradeCards.cards.push_back(card);
    EXPECT_EQ(Build<RankUpCommand>("rankup Warden")->Name, "warden");
    EXPECT_EQ(Build<RankUpCommand>("rankup warden")->Reason, 1);
    EXPECT_THROW(Build<RankUpCommand>("rankup wisp"), OrvanEngine::ArgumentException);
    // With no number typed, the count is 1.
    EXPECT_EQ(Build<GrantUnlockableCommand>("petup wolf")->Count, 1);
    {
        // Within this scope the random draws are answered from the queue, in order: the first
        // build meets 0.5 and gets table 1, the second meets 0.75 and gets table 0.
        ScopedRandomSource random;
        random.QueueFloat(0.5f);
        random.QueueFloat(0.75f);
        EXPECT_EQ(Build<GrantRunModifierCommand>("aug frenzy")->Table, 1);
        // Kept in a variable because another Build for the next checks would draw again, with the
        // queue already used.
        std::shared_ptr<GrantRunModifierCommand> second = Build<GrantRunModifierCommand>("aug frenzy");
        EXPECT_EQ(second->Table, 0);
        EXPECT_EQ(second->Key, "Frenzy");
        EXPECT_EQ(second->Level, 1);
    }
    // Group is 0 for "unlocks", 1 for "features" and -1 when the line has just a number. Complete
    // is true in the rows that name a group and false in the one that does not.
    const struct
    {
        const char* line;
        TimedEntryChoice expected;
    } entries[] = {
        {"completemission unlocks 2", {0, 2, true}},
        {"completemission features 1", {1, 1, true}},
        {"completemission 4", {-1, 4, false}},
    };
    for (const auto& c : entries)
    {
        const TimedEntryChoice got = Build<FinishTimedEntryCommand>(c.line)->Choice;
        EXPECT_EQ(got.Group, c.expected.Group) << c.line;
        EXPECT_EQ(got.Index, c.expected.Index) << c.line;
        EXPECT_EQ(got.Complete, c.expected.Complete) << c.line;
    }
    // The list word becomes a zero-based number, so "second" gives 1, while the index stays as
    // typed. Without a list word the list is -1.
    EXPECT_EQ(Build<RefreshDailyGoalCommand>("tug second 3")->Choice.List, 1);
    EXPECT_EQ(Build<RefreshDailyGoalCommand>("tug second 3")->Choice.Index, 3);
    EXPECT_EQ(Build<RefreshDailyGoalCommand>("tug 5")->Choice.List, -1);

    // The console drops a refused word and stays usable.
    EXPECT_TRUE(ConsoleCommands::Submit("boost many", *service));
}

// A word typed without its arguments, or with one that does not read, is refused with its usage
// line, as the console prints it, and runs nothing.
TEST_F(GameplayCommandTest, WordsWithoutOrWithBadArgumentsAreRefusedWithTheirUsage)
{
    // Both ways to a refusal are covered below: building each command directly, and sending all
    // the lines through the console.
    GameplayCommands::RegisterAll();
    const std::string mission = "usage: completemission N, or completemission unlocks|features N";
    const std::string goal = "usage: tug N, or tug first|second N";
    // The usage text is compared in full, so a changed wording in a command has to be changed here
    // as well. The number cases include one beyond the 32-bit range (99999999999), a fraction and
    // the words nan and inf.
    const struct
    {
        const char* line;
        std::string usage;
    } cases[] = {
        {"tug", goal},
        {"tug x", goal},
        {"tug first", goal},
        {"tug second 2.5", goal},
        {"startmission", "usage: startmission N, a whole number"},
        {"startmission 99999999999", "usage: startmission N, a whole number"},
        {"completemission", mission},
        {"completemission unlocks", mission},
        {"completemission features x", mission},
        {"completemission nan", mission},
        {"aug", "usage: aug MODIFIER"},
        {"boost", "usage: boost AMOUNT, a whole number"},
        {"boost many", "usage: boost AMOUNT, a whole number"},
        {"quality", "usage: quality TIER"},
        {"language", "usage: language LANGUAGE"},
        {"ascend", "usage: ascend AMOUNT, a whole number"},
        {"floor", "usage: floor N, a whole number"},
        {"floor inf", "usage: floor N, a whole number"},
        {"petup", "usage: petup NAME"},
        {"rename", "usage: rename NAME"},
    };
    // Counts any operation that runs. The five slots below are filled so that a bad line that got
    // through would raise it.
    int32_t ran = 0;
    ConsoleOperations& slots = ConsoleOperations::Get();
    slots.RefreshDailyGoal = [&ran](Player*, DailyGoalChoice) { ++ran; };
    slots.StartTimedEntry = [&ran](Player*, int32_t) { ++ran; };
    slots.FinishTimedEntry = [&ran](Player*, TimedEntryChoice) { ++ran; };
    slots.AddModeScore = [&ran](Player*, int32_t) { ++ran; };
    slots.JumpToFloor = [&ran](int32_t) { ++ran; };
    std::vector<std::string> lines;
    for (const auto& c : cases)
    {
        lines.push_back(c.line);
        // The keyword itself has to be found: the refusal is expected from Create, not from a
        // failed lookup.
        const std::optional<ConsoleCommands::Selection> s = ConsoleCommands::Select(c.line);
        ASSERT_TRUE(s) << c.line;
        try
        {
            // Reaching the line after this means the bad words were accepted, which is reported as
            // a failure.
            s->Command->Create(s->Words);
            ADD_FAILURE() << c.line << " was built";
        }
        catch (const OrvanEngine::ArgumentException& e)
        {
            EXPECT_EQ(std::string(e.what()), c.usage) << c.line;
        }
    }
    // Opened after the direct builds and before the console run, so it holds the messages of the
    // run that is being counted.
    ScriptLogCapture log;
    // All lines go in one call, and each has to leave exactly one refusal, which also shows that a
    // refused line does not stop the ones after it.
    StartupConsole::RunLines(lines, *service);
    for (const auto& c : cases)
        EXPECT_EQ(MessagesWith(log, std::string("Console: ") + c.line + " was refused: " + c.usage).size(), 1u) << c.line;
    // These fragments belong to the general index and number-format errors. Finding one would mean
    // that a command read a word without checking it first.
    EXPECT_TRUE(MessagesWith(log, "Index was outside").empty());
    EXPECT_TRUE(MessagesWith(log, "correct format").empty());
    EXPECT_EQ(ran, 0);
    // Good words still build.
    EXPECT_EQ(Build<RefreshDailyGoalCommand>("tug first 2")->Choice.Index, 2);
    // Runs after the refusals, to show that they leave the commands usable.
    EXPECT_EQ(Build<StartTimedEntryCommand>("startmission 3")->Index, 3);
}

// A dungeon without a special floor refuses "enter special" by name, not with the null-reference error.
TEST_F(GameplayCommandTest, EnterSpecialWithoutASpecialFloorIsRefusedByName)
{
    FloorCommands::RegisterAll();
    // The table holds one ordinary floor, f1, so a dungeon is published and the lookup of its
    // special floor is what fails.
    ServiceRegistry::set_DungeonLevels(DungeonLevelRegistry::FromTable(TextTable::FromText("f1\tn\t1\t0\t0\t0\t\tBeast\t\trat\n", "Config/Floors"), nullptr));
    // The type is the invalid-operation error and not the argument error used for bad words: the
    // word "special" is valid, but the dungeon cannot serve it.
    EXPECT_THROW(ConsoleCommands::Select("enter special")->Command->Create({"special"}), OrvanEngine::InvalidOperationException);
    ScriptLogCapture log;
    StartupConsole::RunLines({"enter special"}, *service);
    EXPECT_EQ(MessagesWith(log, "Console: enter special was refused: this dungeon has no special floor").size(), 1u);
    // "Object reference" opens the text of the null-reference error, so its absence shows that the
    // missing floor was noticed before it was used.
    EXPECT_TRUE(MessagesWith(log, "Object reference").empty());
}

// Covers the three ways a command can go: through a filled slot, through an empty one, and through
// behaviour built into the command itself.
TEST_F(GameplayCommandTest, ACommandRunsItsOperationSlotAndAnEmptySlotEndsTheRunWithTheNullReferenceError)
{
    GameplayCommands::RegisterAll();
    std::vector<std::string> calls;
    // Records the calls in order, so the check below proves both the index passed on and the
    // sequence.
    ConsoleOperations::Get().JumpToFloor = [&calls](int32_t index) { calls.push_back("jump " + std::to_string(index)); };
    EXPECT_TRUE(ConsoleCommands::Submit("Floor 3", *service));
    EXPECT_TRUE(ConsoleCommands::Submit("floor 4", *service));
    EXPECT_EQ(calls, (std::vector<std::string>{"jump 3", "jump 4"})) << "a delay of 0 runs inside the call";

    ScriptLogCapture log;
    // Submit returns true here although the run ends in an error, so its result does not tell
    // whether the operation worked; the log does.
    EXPECT_TRUE(ConsoleCommands::Submit("next", *service));
    EXPECT_EQ(MessagesWith(log, "No operation is published for the console's floor skip").size(), 1u);

    // Built in: the name, with event 99.
    int32_t renamed = 0;
    // The hub has to be published before the rename, since that is where the test listens for the
    // name change.
    ServiceRegistry::set_Events(GameObjectUtil::CreatePersistentChild<GameEventHub>(host->get_transform()));
    auto counter = GameEvent099Handler::Lambda([&renamed](Player*) { ++renamed; });
    // The handler is kept in a variable because the removal below needs the same one. It captures
    // a local by reference, so it must be off the hub before the test returns.
    ServiceRegistry::get_Events()->add_PlayerNameChanged(counter);
    EXPECT_TRUE(ConsoleCommands::Submit("rename Ann", *service));
    EXPECT_EQ(model->player->get_Name(), NullableText("Ann"));
    EXPECT_EQ(renamed, 1);
    ServiceRegistry::get_Events()->remove_PlayerNameChanged(counter);
}

// The words that act on the floor in play are refused with one message while there is none (in the
// hub, or while a floor has no battlefield yet), before anything of them runs.
TEST_F(GameplayCommandTest, FloorWordsWithNoFloorInPlayAreRefusedWithAMessageNotTheNullReferenceError)
{
    // The words in the list come from several command sets, so all three are registered; an
    // unregistered word would not give the expected refusal.
    FloorCommands::RegisterAll();
    GameplayCommands::RegisterAll();
    ModeCommands::RegisterAll();
    // "Phase Finish" has a capital on purpose: the refusal repeats the line as typed, not the
    // keyword as registered.
    const std::vector<std::string> lines{"phase Fight", "Phase Finish", "leave", "temp2", "bossend 0", "enter again", "damage 5", "defeatall"};
    // The first pass has no floor at all, the second a floor whose battlefield is still null. Both
    // must give the same message.
    for (const bool floorWithoutField : {false, true})
    {
        if (floorWithoutField)
            model->currentFloor = std::make_shared<FloorState>();
        // A fresh capture for each pass keeps the expected count at one; a shared one would hold
        // two messages per line after the second pass.
        ScriptLogCapture log;
        StartupConsole::RunLines(lines, *service);
        for (const std::string& line : lines)
            EXPECT_EQ(MessagesWith(log, "Console: " + line + " was refused: no floor is in play").size(), 1u) << line << (floorWithoutField ? " (no battlefield)" : "");
        EXPECT_TRUE(MessagesWith(log, "Object reference").empty());
        EXPECT_TRUE(MessagesWith(log, "Exception").empty());
    }
    // With a floor in play the words are built as before; a bad phase name is still its own error.
    model->currentFloor->battlefield = std::make_shared<Battlefield>();
    // These are built but not run, because the empty battlefield is there just to satisfy the
    // check for a floor in play.
    EXPECT_NO_THROW(ConsoleCommands::Select("phase Fight")->Command->Create({"Fight"}));
    EXPECT_NO_THROW(ConsoleCommands::Select("bossend 1")->Command->Create({"1"}));
    EXPECT_NO_THROW(ConsoleCommands::Select("defeatall")->Command->Create({}));
    // The phase name is case-sensitive, although the keyword before it is not: "Fight" builds and
    // "fight" is refused.
    EXPECT_THROW(ConsoleCommands::Select("phase fight")->Command->Create({"fight"}), OrvanEngine::ArgumentException);
    model->currentFloor.reset();
}

// Numbers the game would count on from (a banner's stage + 1, a start floor - 1) are refused at
// the integer's ends, and anywhere outside what the word takes, with the word's usage.
TEST_F(GameplayCommandTest, StageAndStartFloorWordsAreRefusedOutsideTheirRangeWithTheirUsage)
{
    ModeCommands::RegisterAll();
    // The accepted ranges are 0 to 100000 for announce and 1 to 100000 for ascension. Ascension
    // may also stand alone, while announce needs its number, and a second number is refused for
    // both. The largest 32-bit value matters because adding 1 to it would overflow.
    const struct
    {
        const char* line;
        bool built;
    } cases[] = {
        {"announce 0", true}, {"announce 1", true}, {"announce 100000", true}, {"announce 2147483647", false}, {"announce -1", false},
        {"announce -2147483648", false}, {"announce", false}, {"announce one", false}, {"announce 1 2", false},
        {"ascension", true}, {"ascension 1", true}, {"ascension 100000", true}, {"ascension -2147483648", false}, {"ascension 0", false},
        {"ascension 100001", false}, {"ascension 2147483647", false}, {"ascension 3 4", false},
    };
    for (const auto& c : cases)
    {
        // Split leaves the keyword in front. It is read to choose the way of building and then
        // erased, since the operation expects just the words after it.
        std::vector<std::string> words = Split(c.line, ' ');
        const bool ascension = words.front() == "ascension";
        words.erase(words.begin());
        // Ascension is constructed directly and announce goes through the command list. Both
        // returns must have the same type for the lambda, hence the explicit GameOperationRef. The
        // building is delayed until the call, so a throw happens inside the EXPECT that waits for
        // it.
        const auto build = [&] {
            if (ascension)
                return GameOperationRef(std::make_shared<AscendOperation>(words));
            std::optional<ConsoleCommands::Selection> s = ConsoleCommands::Select(c.line);
            return s ? s->Command->Create(s->Words) : nullptr;
        };
        if (c.built)
            EXPECT_NE(build(), nullptr) << c.line;
        else
            EXPECT_THROW(build(), OrvanEngine::ArgumentException) << c.line;
    }
    ScriptLogCapture log;
    StartupConsole::RunLines({"announce 2147483647"}, *service);
    EXPECT_EQ(MessagesWith(log, "Console: announce 2147483647 was refused: usage: announce STAGE with a stage from 0 to 100000").size(), 1u);
}

// ---- Category lookups -------------------------------------------------------

struct CryptCategories final : IBlockSetCategories
{
    // Counts the requests, including those that end in the throw, so a test can prove that the
    // fallback was not used.
    int32_t asked = 0;
    std::vector<CharacterCategory> GetCategories(int32_t blockSet) override
    {
        ++asked;
        // Block set 3 is the one known here; any other number shows how a failed lookup reaches
        // the caller.
        if (blockSet != 3)
            ThrowKeyNotFound("no floors of the block set");
        // The order is the order of the fallback: Demon is tried first, then Undead, then Beast.
        return {CharacterCategory::Demon, CharacterCategory::Undead, CharacterCategory::Beast};
    }
};

TEST(PrototypeCategories, AMissingCategoryFallsBackToTheFirstBlockSetCategoryTheTableHas)
{
    EnsureGameTestWorld();   // the random picks go through the engine's binding
    auto floors = std::make_shared<CryptCategories>();
    // Current() gives the process-wide holder itself, so this assignment outlasts the test unless
    // it is undone, as happens near the end.
    IBlockSetCategories::Current() = floors;
    CharacterPrototypeRegistry registry{CharacterPrototypeRegistry::Empty{}};
    // The bat's row differs from the wolf's in its id and its last column, and that column takes
    // it out of side 1. Each category has at most one id per side, so the random picks below have
    // a single possible result.
    registry.LoadCharacterTable("ghoul\tn\t\tUndead\tBrute\nwolf\tn\t\tBeast\tFighter\nbat\tn\t\tBeast\tFighter\t\t\t\t\t\t\t\t1\n", "Config/Characters");
    const CategoryTable& table = registry.GetCategoryTable(1);
    // The category itself: the floors are not asked.
    EXPECT_EQ(*CharacterPrototypeRegistry::FindCategoryIds(table, CharacterCategory::Beast, 99), (std::vector<std::string>{"wolf"}));
    // Block set 99 would have thrown if asked, so a category found directly needs no valid block
    // set.
    EXPECT_EQ(floors->asked, 0);
    // Demon is missing: Undead is the first of the block set's the table has.
    EXPECT_EQ(*CharacterPrototypeRegistry::FindCategoryIds(table, CharacterCategory::Demon, 3), (std::vector<std::string>{"ghoul"}));
    // Boss is not in the table and neither is Demon, so the search ends at Undead, whose one
    // character is the ghoul.
    EXPECT_EQ(registry.PickRandomIdForBlockSet(1, CharacterCategory::Boss, 3), NullableText("ghoul"));
    // Side 2 holds only the bat: Beast after the two missing ones.
    EXPECT_EQ(registry.PickRandomIdForBlockSet(2, CharacterCategory::Champion, 3), NullableText("bat"));
    // The error from the category source is passed on, not turned into an empty result.
    EXPECT_THROW(registry.PickRandomIdForBlockSet(1, CharacterCategory::Boss, 4), OrvanEngine::KeyNotFoundException);
    CharacterPrototypeRegistry empty{CharacterPrototypeRegistry::Empty{}};
    // With no characters to choose from the result is empty rather than an error, although block
    // set 3 is known.
    EXPECT_FALSE(empty.PickRandomIdForBlockSet(1, CharacterCategory::Boss, 3));
    IBlockSetCategories::Current() = nullptr;
    EXPECT_THROW(registry.PickRandomIdForBlockSet(1, CharacterCategory::Boss, 3), OrvanEngine::NullReferenceException);
}

// ---- Facts --------------------------------------------------------------------

TEST(GameplayFacts, StatRecordsAreTheStatisticsRecordsFieldForFieldAndSumThePlayerAndItsHero)
{
    Player player;
    player.characters.push_back(std::make_shared<Character>());
    Character& hero = *player.characters[0];
    // The values in the player's record all differ, so two fields swapped in the conversion would
    // show up in the checks.
    player.levelRecord.Event6Count = 3;
    player.levelRecord.DefeatCount = 10.5;
    player.levelRecord.CompletedCount = 2;
    player.levelRecord.ActionCountsByKind.Set("Runes", 4);
    player.levelRecord.Event57ValueCounts.Set(2, 6);
    player.levelRecord.SpecialEffectBCount = 5;
    player.levelRecord.ValuesByName.Set("Pets", 1.25);
    hero.Stats.Event6Count = 4;
    hero.Stats.CompletedCount = 1;
    hero.Int1 = 7;
    const ProgressRecord p = ToProgressRecord(player.levelRecord);
    EXPECT_EQ(p.Counter1, 3);
    EXPECT_EQ(p.Total1, 10.5);
    EXPECT_EQ(p.Counter4, 2);
    EXPECT_EQ(p.CountsByName.at("Runes"), 4);
    EXPECT_EQ(p.CountsByIndex.at(2), 6);
    // The count of special effect B lands at position 1 of the array.
    EXPECT_EQ(p.KindCounts[1], 5);
    EXPECT_EQ(p.AmountsByName.at("Pets"), 1.25);

    GameplayStatFacts facts;
    // The facts return the player's and the hero's records separately and the sum is made here: 3
    // + 4 = 7.
    EXPECT_EQ(facts.GetPlayerRecord(player)->Counter1 + facts.GetActiveCharacterRecord(player)->Counter1, 7);
    // This 7 is the hero's Int1 and has nothing to do with the sum above.
    EXPECT_EQ(facts.GetActiveCharacterStateA(player), 7);
    EXPECT_EQ(facts.GetActiveCharacterStateB(player), 0);
    // No run is active, which is answered with null and not with an error.
    EXPECT_EQ(facts.GetActiveRunRecord(), nullptr);
    // The player has one character, at index 0, so index 3 points past the list.
    player.activeCharacterIndex = 3;
    EXPECT_THROW(facts.GetActiveCharacterRecord(player), OrvanEngine::ScriptException) << "no active character";
}

TEST(GameplayFacts, ACharactersPerkAndItsPoolComeFromItsPrototype)
{
    auto registry = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    registry->LoadCharacterTable("wolf\tn\t\tBeast\tFighter\t0\tSwarm\t\t\t\t\tCritChance\n", "Config/Characters");
    // The perk facts are given no registry of their own; they find the prototypes through the
    // published service.
    ServiceRegistry::set_CharacterPrototypes(registry);
    GameplayCharacterPerkFacts facts;
    // Both results start at values other than the expected ones, so the checks prove that the call
    // filled them in.
    PerkType perk = PerkType::None;
    int32_t pool = 0;
    ASSERT_TRUE(facts.FindPrototype("wolf", perk, pool));
    EXPECT_EQ(perk, PerkType::CritChance);
    EXPECT_EQ(pool, 20);
    // An unknown prototype is reported by the return value, not by a throw.
    EXPECT_FALSE(facts.FindPrototype("bear", perk, pool));
    Player player;
    player.levelRecord.Event6Count = 9;
    EXPECT_EQ(facts.GetProgressCounter0(player), 9);
    ServiceRegistry::ClearServices();

    GameplayEncounterFacts encounter;
    Character enemy;
    enemy.IsEnemy = true;
    enemy.EnemyVariant1 = true;
    EXPECT_TRUE(encounter.HasEnemyFlag(enemy));
    EXPECT_TRUE(encounter.HasFlagAfterEnemy(enemy));
}
TEST(GameplayFacts, TheFloorLevelsAreTheRegistrysNumberedFloorsReadAgainWhenTheListChanges)
{
    // f1 ends with an entry, "rat", and f2 with an empty column, which is the difference
    // HasEntries reports below.
    auto table = DungeonLevelRegistry::FromTable(TextTable::FromText(
        "f1\tn\t1\t0\t0\t0\t\tBeast\t\trat\n"
        "f2\tn\t2\t0\t0\t0\t\tBeast\t\t\n",
        "Config/Floors"), nullptr);
    ServiceRegistry::set_DungeonLevels(table);
    GameplayFloorLevels floors;
    // Kept as a reference so that the next check can compare addresses: a second call has to
    // return the same list object, not an equal copy.
    const std::vector<std::string>& keys = floors.LevelKeys();
    EXPECT_EQ(keys, (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(&floors.LevelKeys(), &keys) << "one list while nothing changes";
    EXPECT_TRUE(floors.HasEntries("f1"));
    EXPECT_FALSE(floors.HasEntries("f2"));
    // A floor with no entries gives false, but a key that is not a floor at all throws.
    EXPECT_THROW(floors.HasEntries("f9"), OrvanEngine::ScriptException);
    // A registry with another floor list: its keys.
    auto other = DungeonLevelRegistry::FromTable(TextTable::FromText("g1\tn\t1\t0\t0\t0\t\tBeast\t\trat\n", "Config/Floors"), nullptr);
    ServiceRegistry::set_DungeonLevels(other);
    EXPECT_EQ(floors.LevelKeys(), std::vector<std::string>{"g1"});
    // Empties the first registry's list while another one is published, then publishes it again.
    // The old keys f1 and f2 must not come back.
    table->set_Floors({});
    ServiceRegistry::set_DungeonLevels(table);
    EXPECT_TRUE(floors.LevelKeys().empty());

    // A mode run's floor, a plain floor, none; no game model: the null-reference error.
    auto model = std::make_shared<GameModel>();
    ServiceRegistry::set_Game(model);
    EXPECT_FALSE(floors.CurrentFloorIsModeRun());
    model->currentFloor = std::make_shared<FloorState>();
    EXPECT_FALSE(floors.CurrentFloorIsModeRun());
    // The smallest possible mode run. Its presence on the floor is what counts, and the factor is
    // there because the interface demands it.
    struct Run final : IFloorModeRun
    {
        double GetRewardFactor() const override { return 1; }
    };
    model->currentFloor->modeRun = std::make_shared<Run>();
    EXPECT_TRUE(floors.CurrentFloorIsModeRun());
    // Removes the published game model, which the last check needs, and leaves no services behind
    // for later tests.
    ServiceRegistry::ClearServices();
    EXPECT_THROW(floors.CurrentFloorIsModeRun(), OrvanEngine::NullReferenceException);
}
} // namespace
} // namespace Game::test
