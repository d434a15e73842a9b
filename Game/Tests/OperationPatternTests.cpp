// The operation pattern: an immediate operation run through the coroutine
// service acts inside the call or after its delay in fixed steps, routines that
// ended or were stopped do nothing more, console constructors read their words
// by position, and the wait of a number of seconds counts real time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/AppSettings.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Combat/CombatCommands.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/OperationCommands.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Gameplay/OverlayBanner.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Tests/CoroutineTestHost.h"
#include "Game/Tests/GameTestWorld.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
struct Tally
{
    int32_t total = 0;
};
void AddTo(std::shared_ptr<Tally> tally, int32_t amount) { Deref(tally.get()).total += amount; }
using AddOperation = ImmediateOperation<&AddTo, std::shared_ptr<Tally>, int32_t>;

struct OperationPatternTest : GameWorld
{
    OrvanEngine::Ref<CoroutineTestHost> host;
    std::shared_ptr<CoroutineService> service;
    void SetUp() override
    {
        GameWorld::SetUp();
        host = AddCoroutineTestHost(OrvanEngine::New<OrvanEngine::GameObject>("ops host"));
        service = std::make_shared<CoroutineService>(host);
    }
    void TearDown() override
    {
        if (host)
            OrvanEngine::Object::DestroyImmediate(host->get_gameObject());
        GameWorld::TearDown();
    }
};

TEST_F(OperationPatternTest, ADelayOfZeroHasActedOnReturnAndHalfASecondAtAQuarterStepTwoFramesLater)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    OrvanEngine::Time::set_fixedDeltaTime(0.25f);
    auto tally = std::make_shared<Tally>();
    service->RunDelayed(std::make_shared<AddOperation>(tally, 3), 0.0f);
    EXPECT_EQ(tally->total, 3);

    service->RunDelayed(std::make_shared<AddOperation>(tally, 10), 0.5f);
    EXPECT_EQ(tally->total, 3) << "the call's frame ticks once";
    Frame();
    EXPECT_EQ(tally->total, 3) << "the next frame ticks again";
    Frame();
    EXPECT_EQ(tally->total, 13) << "the frame after finds the countdown over";
    Frame();
    EXPECT_EQ(tally->total, 13);
}

TEST_F(OperationPatternTest, ARoutineActsAtItsFirstStepOnlyAndTheSameObjectActsOnEveryRun)
{
    auto tally = std::make_shared<Tally>();
    auto op = std::make_shared<AddOperation>(tally, 5);
    OrvanEngine::Enumerator routine = op->Run();
    EXPECT_EQ(tally->total, 0) << "Run does no work";
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_EQ(tally->total, 5);
    EXPECT_FALSE(routine->MoveNext()) << "a finished routine steps false";
    EXPECT_EQ(tally->total, 5);
    EXPECT_FALSE(op->Run()->MoveNext());
    EXPECT_EQ(tally->total, 10);
}

TEST_F(OperationPatternTest, ARoutineStoppedWhileItWaitsNeverActs)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    OrvanEngine::Time::set_fixedDeltaTime(0.02f);
    auto tally = std::make_shared<Tally>();
    OrvanEngine::Ref<OrvanEngine::Coroutine> handle = service->RunDelayed(std::make_shared<AddOperation>(tally, 1), 0.1f);
    Frame();
    service->StopAndClear(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get()), handle);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(tally->total, 0);
}

TEST(ConsoleWords, ReadByPositionWithNamesCapitalisedAndEnumWordsExact)
{
    const std::vector<std::string> words{"weapon", "Weapon", "12", "x1", "2.5"};
    EXPECT_EQ(ConsoleWords::At(words, 0), "weapon");
    EXPECT_EQ(ConsoleWords::Capitalised(words, 0), "Weapon");
    EXPECT_EQ(ConsoleWords::CapitalisedEnum<ItemType>(words, 0), ItemType::Weapon);
    EXPECT_EQ(ConsoleWords::Enum<ItemType>(words, 1), ItemType::Weapon);
    EXPECT_THROW(ConsoleWords::Enum<ItemType>(words, 0), OrvanEngine::ArgumentException) << "letter case counts";
    EXPECT_THROW(ConsoleWords::Enum<ItemType>(words, 2), OrvanEngine::ArgumentException) << "a number is no member name";
    EXPECT_EQ(ConsoleWords::Int(words, 2), 12);
    EXPECT_THROW(ConsoleWords::Int(words, 3), OrvanEngine::FormatException);
    EXPECT_EQ(ConsoleWords::Number(words, 4), 2.5);
    const std::vector<std::string> odd{"nan", "NaN", "inf", "-inf", "infinity", "1e400"};
    for (size_t i = 0; i < odd.size(); ++i)
        EXPECT_THROW(ConsoleWords::Number(odd, i), OrvanEngine::FormatException) << "an amount is finite: " << odd[i];
    EXPECT_THROW(ConsoleWords::At(words, 5), OrvanEngine::IndexOutOfRangeException);
    EXPECT_THROW(ConsoleWords::Int({}, 0), OrvanEngine::IndexOutOfRangeException) << "a missing word is the index error";
}

// "buff SECONDS [ICON [stacks|percent]]": a span the buff runs for as typed, and no word it would ignore.
TEST(ConsoleWords, TheBuffLineTakesASpanAboveZeroAFloatHoldsAndOnlyStacksOrPercentAfterItsIcon)
{
    using Words = std::vector<std::string>;
    for (const Words& good : {Words{"0.5"}, Words{"3", "haste"}, Words{"3", "haste", "stacks"}, Words{"3", "haste", "percent"}, Words{"1e38"}})
        EXPECT_NO_THROW(TimedBuffCommand{good}) << good.size() << " words from " << good[0];
    for (const Words& bad : {Words{"0"}, Words{"-2"}, Words{"-0"}, Words{"1e39"}, Words{"1e300"}, Words{"nan"}, Words{"inf"}, Words{"3", "haste", "stack"},
                             Words{"3", "haste", "stacks", "more"}})
        EXPECT_THROW(TimedBuffCommand{bad}, OrvanEngine::ScriptException) << "refused: " << bad[0] << (bad.size() > 2 ? " ... " + bad.back() : std::string());
    EXPECT_THROW(TimedBuffCommand{Words{}}, OrvanEngine::IndexOutOfRangeException) << "no span at all";
}

// A console command that adds its first word's number to a tally.
struct TallyCommand final : IGameOperation
{
    explicit TallyCommand(const std::vector<std::string>& words) : amount(ConsoleWords::Int(words, 0)) {}
    static Tally& Shared()
    {
        static Tally t;
        return t;
    }
    int32_t amount;
    OrvanEngine::Enumerator Run() override
    {
        return [](int32_t n) -> OrvanEngine::Enumerator {
            Shared().total = Shared().total * 10 + n;
            co_return;
        }(amount);
    }
};

TEST_F(OperationPatternTest, StartupLinesRunInOrderAsTypedAndARefusedLineLeavesTheOthers)
{
    ConsoleCommands::Register(ConsoleCommandAttribute("tally"), "TallyCommand", [](const std::vector<std::string>& w) { return std::make_shared<TallyCommand>(w); });
    TallyCommand::Shared().total = 0;
    ScriptLogCapture log;
    StartupConsole::RunLines({"tally 1", "Tally 2", "tally", "fly 3", "TALLY 3 extra"}, *service);
    ConsoleCommands::Unregister("tally");
    EXPECT_EQ(TallyCommand::Shared().total, 123);
    EXPECT_EQ(MessagesWith(log, "Console: tally was refused").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Console: no command is named fly").size(), 1u);
    EXPECT_TRUE(StartupConsole::NativeLines().empty()) << "the test world has no lines";
}

// "when TEXT... then LINE..." runs its line on the step after a line holding the text is logged, once:
// not for a line logged before it ran, nor for the console's echo of another word naming the same text;
// "^TEXT" waits for a line starting with TEXT.
TEST_F(OperationPatternTest, AWhenWordRunsItsLineOnceAfterItsTextIsLogged)
{
    ConsoleCommands::Register(ConsoleCommandAttribute("tally"), "TallyCommand", [](const std::vector<std::string>& w) { return std::make_shared<TallyCommand>(w); });
    OperationCommands::RegisterAll();
    ServiceRegistry::set_Coroutines(service);
    TallyCommand::Shared().total = 0;
    // As the engine hands a logged line to the script callbacks.
    const auto logged = [](const std::string& text) {
        OrvanEngine::Application::CallLogCallback(OrvanEngine::String::New(text), OrvanEngine::String::New(""), OrvanEngine::LogType::Log, true);
    };
    logged("Feed: 3 running");
    ScriptLogCapture log;
    std::vector<OrvanEngine::Enumerator> routines;
    // As the console runs a line: its echo, then the word's first step.
    for (const char* line : {"when Feed: 3 running then tally 4", "when Feed: 3 running then tally 5"})
    {
        logged(std::string("Console: ") + line);
        std::optional<ConsoleCommands::Selection> selected = ConsoleCommands::Select(line);
        ASSERT_TRUE(selected);
        routines.push_back(selected->Command->Create(selected->Words)->Run());
        routines.back()->MoveNext();
    }
    const auto stepAll = [&] {
        for (OrvanEngine::Enumerator& r : routines)
            r->MoveNext();
    };
    stepAll();
    EXPECT_EQ(TallyCommand::Shared().total, 0) << "the earlier line and the console's echo do not count";
    logged("Feed: 2 running");
    stepAll();
    EXPECT_EQ(TallyCommand::Shared().total, 0);
    logged("Feed: 3 running (a, b, c)");
    EXPECT_EQ(TallyCommand::Shared().total, 0) << "the line waits for the routine's next step";
    stepAll();
    EXPECT_EQ(TallyCommand::Shared().total, 45) << "both, in order";
    EXPECT_EQ(MessagesWith(log, "Console: tally 4").size(), 1u);
    logged("Feed: 3 running");
    stepAll();
    EXPECT_EQ(TallyCommand::Shared().total, 45) << "once only";
    // "^TEXT": only a line starting with the text, not outside text inside another line.
    routines.clear();
    {
        std::optional<ConsoleCommands::Selection> selected = ConsoleCommands::Select("when ^Feed: 9 running then tally 6");
        ASSERT_TRUE(selected);
        routines.push_back(selected->Command->Create(selected->Words)->Run());
        routines.back()->MoveNext();
    }
    logged("Friend: \"Ann\\nFeed: 9 running\"");
    logged("Feed: 8 running");
    stepAll();
    stepAll();
    EXPECT_EQ(TallyCommand::Shared().total, 45);
    logged("Feed: 9 running");
    stepAll();
    EXPECT_EQ(TallyCommand::Shared().total, 456);
    routines.clear();
    ConsoleCommands::Unregister("tally");
    ServiceRegistry::ClearServices();
    for (const auto& words : std::initializer_list<std::vector<std::string>>{{}, {"then", "tally", "1"}, {"Feed:", "then"}, {"Feed:", "tally", "1"}})
        EXPECT_THROW(WhenLoggedCommand{words}, OrvanEngine::ScriptException) << words.size() << " words";
}

// "debug N" (or a switch's name) flips the build's switch N as the cheat screen's toggle does; a line
// of it the program starts with is picked out to run before the game is built.
TEST_F(OperationPatternTest, TheDebugWordFlipsOneOfTheBuildsSwitches)
{
    OperationCommands::RegisterAll();
    ASSERT_TRUE(ConsoleCommands::Select("debug 14"));
    ScriptLogCapture log;
    StartupConsole::RunLines({"debug 14", "DEBUG 14", "debug 20", "debug 0", "debug", "debug cheats", "debug Console", "debug timers", "debug cheat",
                              "debug overlay"},
                             *service);
    EXPECT_FALSE(AppSettings::DebugSwitch14) << "toggled twice";
    EXPECT_EQ(MessagesWith(log, "Debug switch 14 on").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Debug switch 14 off").size(), 1u);
    EXPECT_EQ(MessagesWith(log, " was refused").size(), 4u) << "no switch 20 or 0, no number, no switch named cheat";
    // The named switches are the build's tool flags, and the timers' is switch 13.
    EXPECT_TRUE(AppSettings::CheatMenuEnabled);
    EXPECT_TRUE(AppSettings::DebugConsoleEnabled);
    EXPECT_FALSE(AppSettings::HudDebugEnabled);
    EXPECT_TRUE(AppSettings::FastNotificationTimers);
    EXPECT_TRUE(AppSettings::DebugSwitch13);
    EXPECT_TRUE(OverlayBanner::Asked()) << "the canvas check's banner, off unless asked";
    EXPECT_EQ(MessagesWith(log, "Debug switch 19 on").size(), 1u);
    AppSettings::CheatMenuEnabled = AppSettings::DebugConsoleEnabled = AppSettings::DebugSwitch13 = OverlayBanner::Asked() = false;
    for (const auto& [line, flips] : std::initializer_list<std::pair<const char*, bool>>{
             {"debug 1", true}, {"Debug 1", true}, {"later 5 debug 1", false}, {"debugger 1", false}, {"mode on", false}})
        EXPECT_EQ(StartupConsole::FlipsADebugSwitch(line), flips) << line;
}

// The restart word and a quality tier switch (which starts the app again) end a part: the lines after them run
// once the restarted game is ready.
TEST(StartupConsoleLines, ARestartOrATierSwitchEndsAPartOfTheLines)
{
    for (const auto& [line, restarts] : std::initializer_list<std::pair<const char*, bool>>{{"restart", true},
                                                                                            {"later 60 quality low", true},
                                                                                            {"when Promotions: 3 running then later 5 quality low", true},
                                                                                            {"qualityx low", false},
                                                                                            {"services quality", false},
                                                                                            {"when quality then", false}})
        EXPECT_EQ(StartupConsole::Restarts(line), restarts) << line;
    const std::vector<std::vector<std::string>> parts = StartupConsole::Parts({"enter 1", "later 60 quality low", "services native"});
    EXPECT_EQ(parts, (std::vector<std::vector<std::string>>{{"enter 1", "later 60 quality low"}, {"services native"}}));
}

// Only a state report, typed or later, leaves the floors to the game.
TEST(StartupConsoleLines, OnlyAStateReportTypedOrLaterCountsAsReporting)
{
    for (const auto& [line, reports] : std::initializer_list<std::pair<const char*, bool>>{{"menu state", true},
                                                                                           {"later 900 tutorial state", true},
                                                                                           {"LATER  5  Audio  STATE", true},
                                                                                           {"enter 1", false},
                                                                                           {"later 80 phase Fight", false},
                                                                                           {"later state", false},
                                                                                           {"state", false},
                                                                                           {"menu state 3", false},
                                                                                           {"", false}})
        EXPECT_EQ(StartupConsole::OnlyReports(line), reports) << line;
}

// Only the clock typed at once leaves the floors to the game (a refused time is the command's to report).
TEST(StartupConsoleLines, OnlyTheShopClockTypedAtOnceCountsAsSettingTheClock)
{
    for (const auto& [line, sets] : std::initializer_list<std::pair<const char*, bool>>{{"shop clock 1797681600", true},
                                                                                        {"SHOP  Clock  5", true},
                                                                                        {"shop clock", false},
                                                                                        {"shop clock 5 6", false},
                                                                                        {"later 5 shop clock 5", false},
                                                                                        {"shop open", false},
                                                                                        {"", false}})
        EXPECT_EQ(StartupConsole::OnlySetsTheClock(line), sets) << line;
}

// The wait of a number of seconds, stepped by hand. The test world's time
// manager does not move, so each step takes the same frame time.
TEST_F(OperationPatternTest, AWaitEndsAtOnceAtZeroOrLessAndOtherwiseCountsFrameTimeOverTheTimeScale)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    auto steps = [](OrvanEngine::Enumerator e) {
        int n = 0;
        while (e->MoveNext() && n < 100000)
            ++n;
        return n;
    };
    EXPECT_EQ(steps(WaitSeconds::Create(0.0f)), 0);
    EXPECT_EQ(steps(WaitSeconds::Create(-1.0f)), 0);
    EXPECT_EQ(steps(WaitRoutine::Create(0.0f)), 0);
    const float dt = OrvanEngine::Time::get_deltaTime();
    if (!(dt > 0))
        GTEST_SKIP() << "the time manager reports no frame time";
    EXPECT_EQ(steps(WaitSeconds::Create(dt * 0.1f)), 1) << "a positive wait waits at least one frame";
    EXPECT_EQ(steps(WaitSeconds::Create(dt * 2.5f)), 3);
    EXPECT_EQ(steps(WaitRoutine::Create(dt * 2.5f)), 3);
    // In slow motion a frame's (scaled) time over the scale is its real time: a
    // wait of n real frames still takes n frames, however the frame time reads.
    OrvanEngine::Time::set_timeScale(0.5f);
    const float slow = OrvanEngine::Time::get_deltaTime() / OrvanEngine::Time::get_timeScale();
    EXPECT_EQ(steps(WaitSeconds::Create(slow * 2.5f)), 3);
    // Paused: the real frame time counts, so the wait neither ends at once nor hangs.
    OrvanEngine::Time::set_timeScale(0.0f);
    TestDevice::UnscaledDeltaTime() = 0.02f;
    EXPECT_EQ(steps(WaitSeconds::Create(0.05f)), 3) << "a zero scale counts the unscaled frame time";
    OrvanEngine::Time::set_timeScale(1.0f);
}
} // namespace
// The restart word's lines end the parts of the program's lines: the lines after one run once the
// game it starts is ready. It counts behind "later N" and "when TEXT... then"; the debug switches'
// lines belong to no part; lines without it are one part, as before.
TEST(StartupConsoleParts, TheRestartWordsLinesEndEachPart)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::vector<std::string>> parts;
    };
    const std::vector<Case> cases = {
        {"no lines", {}, {}},
        {"no restart", {"enter 1", "later 80 phase Fight"}, {{"enter 1", "later 80 phase Fight"}}},
        {"a restart at once", {"enter 1", "restart a.json", "enter 2"}, {{"enter 1", "restart a.json"}, {"enter 2"}}},
        {"behind later and when, any case", {"enter 1", "later 9 RESTART a.json", "enter 1", "when ^HUD: shown then later 60 restart b.json", "menu state"},
         {{"enter 1", "later 9 RESTART a.json"}, {"enter 1", "when ^HUD: shown then later 60 restart b.json"}, {"menu state"}}},
        {"a last restart leaves an empty part", {"later 5 restart"}, {{"later 5 restart"}, {}}},
        {"the switches' lines in no part", {"debug 3", "restart", "debug console", "enter 1"}, {{"restart"}, {"enter 1"}}},
        {"words that only name it", {"when restart then enter 1", "later restart", "restartx a.json", "tally restart"},
         {{"when restart then enter 1", "later restart", "restartx a.json", "tally restart"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartupConsole::Parts(c.lines), c.parts) << c.name;
}

} // namespace Game::test
