// The time-scale controller: the request of highest priority reaches the
// engine's scale, ramps ease over their frames, each real change is announced
// before and after, and a device clock set back by more than 120 s is reported.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Abilities/TimeScaleController.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/Hud/DebugKeyShortcuts.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
// Puts a controller on an object of its own, with a hub, model and device clock the test owns.
// Setters and clock changes take effect as the test steps frames, and what the hub raises lands in
// heard.
struct TimeScaleTest : GameWorld
{
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    OrvanEngine::Ref<OrvanEngine::GameObject> object;
    OrvanEngine::Ref<TimeScaleController> controller;
    int64_t clock = 1'800'000'000;
    // The clock function found at set-up, put back by TearDown.
    std::function<int64_t()> deviceClock;
    // "70:0.5", "71:0.5", "72:1", "102:-121" in the order raised.
    std::vector<std::string> heard;
    // The scales from the 71 events alone, as numbers, so ramps can be compared with a tolerance.
    std::vector<float> changes;

    void SetUp() override
    {
        GameWorld::SetUp();
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>();
        OrvanEngine::Time::set_timeScale(1.0f);
        // Services, clock and handlers are in place before the controller is added further down,
        // so whatever it reads or raises from its first moment meets them.
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        ServiceRegistry::set_Game(model);
        deviceClock = TimeScaleController::Clock();
        // The lambda captures this fixture while the clock function is static, so it must be
        // replaced before the fixture goes; TearDown does that.
        TimeScaleController::Clock() = [this] { return clock; };
        hub->add_TimeScaleChanging(GameEvent070Handler::Lambda([this](float s) { heard.push_back("70:" + Text(s)); }));
        hub->add_TimeScaleChanged(GameEvent071Handler::Lambda([this](float s) {
            heard.push_back("71:" + Text(s));
            changes.push_back(s);
        }));
        hub->add_ToggleBChanged(GameEvent072Handler::Lambda([this](bool v) { heard.push_back(std::string("72:") + (v ? "1" : "0")); }));
        hub->add_ToggleCChanged(GameEvent073Handler::Lambda([this](bool v) { heard.push_back(std::string("73:") + (v ? "1" : "0")); }));
        hub->add_ClockRewound(GameEvent102Handler::Lambda([this](int64_t d) { heard.push_back("102:" + std::to_string(d)); }));
        object = OrvanEngine::New<OrvanEngine::GameObject>("time");
        controller = object->AddComponent<TimeScaleController>();
    }
    void TearDown() override
    {
        // The object goes first, while the time manager, the services and the test clock it may
        // use still exist.
        if (object)
            OrvanEngine::Object::DestroyImmediate(object);
        OrvanEngine::Time::set_timeScale(1.0f);
        time.reset();
        TimeScaleController::Clock() = deviceClock;
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    static std::string Text(float v)
    {
        char b[32];
        // %g keeps six significant digits, so 0.001f reads "0.001" and 1.0f reads "1", which the
        // expected strings rely on.
        std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
        return b;
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    }
    int32_t Count(const std::string& line) const { return static_cast<int32_t>(std::count(heard.begin(), heard.end(), line)); }
};

TEST_F(TimeScaleTest, PauseNearlyStopsAtTheNextStepWithOnePairOfEventsAndReleasingItRestoresOne)
{
    EXPECT_TRUE(heard.empty()) << "the first pass applies 1, which is no change";
    controller->set_Paused(true);
    controller->set_Paused(true);
    // The toggle's own event is raised inside the setter; the scale events 70 and 71 wait for the
    // next frame.
    EXPECT_EQ(heard, (std::vector<std::string>{"72:1"})) << "an unchanged value raises nothing";
    Frames(1);
    EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 0.001f);
    Frames(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"72:1", "70:0.001", "71:0.001"})) << "the hold does not apply the scale again";
    controller->set_Paused(false);
    Frames(1);
    EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 1.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"72:1", "70:0.001", "71:0.001", "72:0", "70:1", "71:1"}));
}

TEST_F(TimeScaleTest, HaltAndSlowMotionEaseOverTheirFramesAndAnnounceOnlyRealChanges)
{
    struct Case
    {
        const char* what;
        void (TimeScaleController::*set)(bool);
        std::vector<float> expected;
    };
    std::vector<float> halt;
    // The halt takes twelve frames of 1/12 each: 11/12 after the first, 1/12 after the eleventh.
    // The twelfth lands on 0.001 instead of 0.
    for (int32_t i = 1; i <= 11; ++i)
        halt.push_back(1.0f - static_cast<float>(i) * (1.0f / 12.0f));
    halt.push_back(0.001f);
    // Slow motion moves by 0.125 a frame: 0.875, 0.75, and then 0.7, since a full third step to
    // 0.625 would pass its target.
    const std::vector<Case> cases{
        {"halt", &TimeScaleController::set_Halted, halt},
        {"slow motion", &TimeScaleController::set_SlowMotion, {0.875f, 0.75f, 0.7f}},
    };
    for (const Case& c : cases)
    {
        // Drops the return to 1 that the previous case announced, so the count below covers this
        // ramp alone.
        changes.clear();
        (controller.Get()->*c.set)(true);
        // Thirty frames outlast both ramps, so an announcement repeated during the hold would show
        // up as an extra change.
        Frames(30);
        // An assert, not an expect, because the loop below indexes the expected list by the size
        // of changes.
        ASSERT_EQ(changes.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < changes.size(); ++i)
            EXPECT_NEAR(changes[i], c.expected[i], 1e-6) << c.what << " change " << i;
        (controller.Get()->*c.set)(false);
        Frames(2);
        EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 1.0f) << c.what;
    }
    // Both cases together raise 73 once for on and once for off, so only one of the two flags is
    // announced by it.
    EXPECT_EQ(Count("73:1"), 1);
    EXPECT_EQ(Count("73:0"), 1);
}

TEST_F(TimeScaleTest, ARampRunsItsFramesWhatTheFlagsDoAndPauseComesFirstAtTheNextPass)
{
    controller->set_Halted(true);
    Frames(3);
    controller->set_Halted(false);
    controller->set_Paused(true);
    // Three frames before the release and eight after make eleven ramp steps, 11/12 down to 1/12.
    // The pause is already requested but has to wait for the ramp to end.
    Frames(8);
    EXPECT_EQ(changes.size(), 11u) << "the halt ramp goes on to 1/12 with its flag cleared";
    // The halt also ends at 0.001, but with its flag cleared only the pause can still hold that
    // value four frames on.
    Frames(4);
    EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 0.001f) << "then the pause holds";
}

TEST_F(TimeScaleTest, ACustomScaleHoldsAndANewValueWhileItHoldsIsTakenAtTheNextFrame)
{
    controller->SetCustomScale(0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 0.5f);
    controller->SetCustomScale(0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 0.25f) << "the held request takes its new value";
    // These frames hold 0.25 without announcing it again, so changes keeps two entries.
    Frames(4);
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 0.25f})) << "straight from one value to the next, without 1 between";
    controller->SetCustomScale(0.25f);
    Frames(2);
    EXPECT_EQ(changes.size(), 2u) << "the same value again is no change";
    controller->ClearCustomScale();
    Frames(2);
    EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 1.0f);
}

TEST_F(TimeScaleTest, ABaseScaleOtherThanOneHoldsSteadilyBelowTheRequests)
{
    controller->set_BaseScale(2.0f);
    Frames(6);
    EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 2.0f);
    EXPECT_EQ(changes, (std::vector<float>{2.0f})) << "one change, then the base holds frame after frame";
    struct Case
    {
        const char* what;
        std::function<void(bool)> request;
        float held;
    };
    // Both requests win over the base of 2 although their scales are lower: priority decides, not
    // the larger value.
    const std::vector<Case> cases{
        {"pause", [this](bool on) { controller->set_Paused(on); }, 0.001f},
        {"custom", [this](bool on) { on ? controller->SetCustomScale(0.5f) : controller->ClearCustomScale(); }, 0.5f},
    };
    for (const Case& c : cases)
    {
        c.request(true);
        Frames(3);
        EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), c.held) << c.what;
        c.request(false);
        // Cleared after the release but before the next frame, which is when the scale moves. A
        // single 2 in the list then shows that the scale does not pass through 1 on its way back.
        changes.clear();
        Frames(4);
        EXPECT_EQ(changes, (std::vector<float>{2.0f})) << c.what << ": released, the base comes back and stays";
    }
    controller->set_BaseScale(1.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 1.0f);
}

TEST_F(TimeScaleTest, TheGameplayInputsSpeedIsTheBaseScaleAndTheDevelopersKeyStepsThroughTheSpeeds)
{
    ScriptLogCapture log;
    const OrvanEngine::Ref<GameplayInput> input = object->AddComponent<GameplayInput>();
    struct Case
    {
        float speed;
        bool kept;
        float scale;
    };
    // The cases build on each other: 250, NaN and 0 are refused, so the scale stays at the 2 kept
    // by the first case. The last case leaves it at 1, where the key presses below start.
    for (const Case& c : {Case{2.0f, true, 2.0f}, Case{250.0f, false, 2.0f}, Case{std::numeric_limits<float>::quiet_NaN(), false, 2.0f},
                          Case{0.0f, false, 2.0f}, Case{0.5f, true, 0.5f}, Case{1.0f, true, 1.0f}})
    {
        EXPECT_EQ(input->SetSpeed(c.speed), c.kept) << c.speed;
        Frames(2);
        EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), c.scale) << c.speed;
    }
    EXPECT_EQ(MessagesWith(log, "Gameplay input: speed ").size(), 3u) << "only kept speeds are told";

    // Each M goes to the next speed of the table, round to its start; a scale outside it (a pause's) goes to 1.
    using Keys = Hud::DebugKeyShortcuts;
    const float speeds[] = {0.5f, 1.0f, 2.0f, 3.0f, 5.0f};
    for (size_t i = 0; i < Keys::kSpeeds.size(); ++i)
    {
        EXPECT_FLOAT_EQ(Keys::kSpeeds[i], speeds[i]);
        // The modulo closes the circle: after 5, at index 4, comes index 0, which is 0.5.
        EXPECT_FLOAT_EQ(Keys::NextSpeed(speeds[i]), speeds[(i + 1) % 5]);
    }
    EXPECT_FLOAT_EQ(Keys::NextSpeed(0.001f), 1.0f);
    EXPECT_FLOAT_EQ(Keys::NextSpeed(0.75f), 1.0f);
    ServiceRegistry::SetComponent(GameService::Input, input);
    const OrvanEngine::Ref<Keys> keys = object->AddComponent<Keys>();
    changes.clear();
    // Five presses from 1 go once round the table and end on 1 again. The frame after each press
    // lets the controller apply the new speed, so every step is announced.
    for (int32_t press = 0; press < 5; ++press)
    {
        keys->CycleTimeScale();
        Frames(1);
    }
    EXPECT_EQ(changes, (std::vector<float>{2.0f, 3.0f, 5.0f, 0.5f, 1.0f}));
    ServiceRegistry::SetComponent(GameService::Input, nullptr);
}

TEST_F(TimeScaleTest, AScaleTheEngineCannotHoldIsRefusedAndNeverAnnounced)
{
    ScriptLogCapture log;
    // NaN needs its own case because each ordered comparison with it is false, so a check written
    // as "below 0 or above 100" would let it through.
    for (float bad : {-2.0f, 100.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        controller->SetCustomScale(bad);
        Frames(2);
        EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 1.0f) << bad;
    }
    EXPECT_TRUE(heard.empty()) << "nothing the engine does not hold is announced";
    // Each bad value is stepped for two frames, yet three values give three messages: a refusal is
    // logged once, not once a frame.
    EXPECT_EQ(MessagesWith(log, "is refused, a scale from 0 to 100 is expected").size(), 3u);
    // A base scale the engine refuses: the engine keeps 1, and listeners hear nothing.
    for (float bad : {250.0f, 0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        controller->set_BaseScale(bad);
        Frames(2);
        // The refused value is not stored either, so the base still reads 1 and cannot come back
        // on a later frame.
        EXPECT_FLOAT_EQ(controller->get_BaseScale(), 1.0f) << bad;
        EXPECT_FLOAT_EQ(OrvanEngine::Time::get_timeScale(), 1.0f) << bad;
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(changes.empty());
    // The lower bound differs from that of a custom scale: 0 is refused here, while the custom
    // message counts 0 as in range.
    EXPECT_EQ(MessagesWith(log, "is refused, a scale above 0 and up to 100 is expected").size(), 5u);
}

TEST_F(TimeScaleTest, TheConsoleWordRefusesAMissingOrBadValueWithItsUsage)
{
    // Covers a missing value for each word, custom values out of range or not a number, a switch
    // value other than on or off, an unknown word, and no words at all.
    const std::vector<std::vector<std::string>> bad{
        {"pause"}, {"halt"}, {"slow"}, {"custom"}, {"custom", "-2"}, {"custom", "101"}, {"custom", "nan"}, {"custom", "x"}, {"pause", "yes"}, {"fast", "on"}, {}};
    for (const std::vector<std::string>& words : bad)
    {
        try
        {
            // The constructor does the checking, so a bad line is refused before there is a
            // command to run.
            TimeScaleCommand command(words);
            ADD_FAILURE() << "taken: " << (words.empty() ? "" : words[0]) << " " << words.size();
        }
        catch (const OrvanEngine::ArgumentException& e)
        {
            // The message must carry the usage text. Another exception type is not caught here and
            // fails the test.
            EXPECT_NE(std::string(e.what()).find(TimeScaleCommand::kUsage), std::string::npos) << e.what();
        }
    }
    // After custom, "off" is accepted as well as a number.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{"pause", "on"}, {"slow", "off"}, {"custom", "0.5"}, {"custom", "off"}})
        EXPECT_NO_THROW(TimeScaleCommand{words}) << words[0] << " " << words[1];
}

TEST_F(TimeScaleTest, AClockSetBackBy121SecondsIsReportedOnceAnd120IsNot)
{
    // The controller watches the clock only while the model has a player.
    model->player = std::make_shared<Player>();
    struct Case
    {
        int64_t back;
        int32_t reports;
    };
    for (const Case& c : {Case{120, 0}, Case{121, 1}, Case{3600, 1}})
    {
        heard.clear();
        // Lets the controller take the current clock as its last value, so the step back is
        // measured from there.
        Frames(1);
        clock -= c.back;
        // The limit is exclusive: 120 s back is let pass, 121 s raises one "102:-121". The first
        // of the three frames reports it and keeps the new clock, so the other two see no
        // difference.
        Frames(3);
        EXPECT_EQ(Count("102:" + std::to_string(-c.back)), c.reports) << "set back " << c.back << " s";
        EXPECT_EQ(static_cast<int32_t>(heard.size()), c.reports) << "the next frames compare with the new clock";
    }
    // Without a player record the clock is not watched and its last value stays.
    model->player = nullptr;
    heard.clear();
    clock -= 500;
    // These frames leave the last value alone, so when a player is back the first frame still
    // finds the clock 500 s behind it and reports the whole step.
    Frames(2);
    model->player = std::make_shared<Player>();
    Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"102:-500"}));
}

TEST_F(TimeScaleTest, AGameReadyEventComparesTheClockWithTheSavedTime)
{
    model->player = std::make_shared<Player>();
    for (int64_t ahead : {120, 121})
    {
        heard.clear();
        // The difference is the clock minus the saved time, so a save 121 s ahead gives -121.
        model->player->savedTime = clock + ahead;
        // No frame is stepped here: the comparison runs within the event itself.
        hub->RaiseGameReady();
        EXPECT_EQ(static_cast<int32_t>(heard.size()), ahead == 121 ? 1 : 0) << "saved " << ahead << " s ahead";
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"102:-121"}));
}
} // namespace
} // namespace Game::test
