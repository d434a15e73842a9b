// The HUD: what an ability button shows from the ability service's answers, the
// checks a tap passes in their order, the coin counter's text for hostile
// amounts, a button bound to an ability without a definition, and the HUD's
// subscriptions coming and going with enable and disable.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "Game/Hud/Hud/UiPulse.h"
#include "Game/Config/AppSettings.h"
#include "Game/Base/Enum.h"
#include "Game/Base/Text.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Game/Utilities/SmallComponents.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Config/HudTextKeys.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Events/GameEvents.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudPorts.h"
#include "Game/Hud/Hud/DebugKeyShortcuts.h"
#include "Game/Hud/Hud/HudSpeedButton.h"
#include "Game/Menus/MenuBase.h"
#include "UILibrary/Layout/CanvasScaler.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/RectTransform.h"
#include <set>
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
using Hud::HudAbilityLook;
using Hud::HudButtonState;

// One row: the arguments of DecideAbilityLook in their order, then the look expected. The last two
// values of the look are the fill and the countdown in whole seconds.
struct LookCase
{
    const char* name;
    bool available, ready, special, known;
    float remaining, readiness;
    HudAbilityLook look;
};

TEST(HudAbilityLook, FollowsTheServiceAnswersAndTheSlotState)
{
    // Stands for both the remaining time and the readiness in one row, where neither may leak into
    // the fill or the countdown: the look expected is that of a slot with no cool-down, fill 1 and
    // count 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fill is what readiness leaves over: 0.25 gives 0.75 and 1 gives 0. The countdown rounds
    // up, 2.2 to 3 and 0.4 to 1, so a running cool-down does not read 0, and it stops at 1000000
    // to stay within an integer.
    const LookCase cases[] = {
        {"an unavailable slot is locked", false, true, false, true, 0, 1, {HudButtonState::Locked, false, false, false, 1, 0}},
        {"a slot without an ability is locked even when available", true, true, false, false, 0, 1, {HudButtonState::Locked, false, false, false, 1, 0}},
        {"the special button, ready", true, true, true, false, 5, 0, {HudButtonState::Special, true, false, false, 1, 0}},
        {"the special button, held back: full fill", true, false, true, false, 0, 0, {HudButtonState::Special, false, false, true, 1, 0}},
        {"a cool-down of exactly 0 is none", true, true, false, true, 0, 0, {HudButtonState::Ability, true, false, false, 1, 0}},
        {"no cool-down but held back: full fill", true, false, false, true, 0, 1, {HudButtonState::Ability, false, false, true, 1, 0}},
        {"recharging: countdown rounded up, fill of what is left", true, true, false, true, 2.2f, 0.25f,
         {HudButtonState::Ability, false, true, true, 0.75f, 3}},
        {"ready while the countdown still runs: interactable, empty fill", true, true, false, true, 0.4f, 1.0f,
         {HudButtonState::Ability, true, true, true, 0, 1}},
        {"a NaN remaining reads as no cool-down", true, true, false, true, nan, nan, {HudButtonState::Ability, true, false, false, 1, 0}},
        {"a huge remaining stays a finite countdown", true, true, false, true, 3.0e38f, 0, {HudButtonState::Ability, false, true, false, 1, 1000000}},
    };
    // Looks are compared as a whole. The fills in the table are exact in binary (1 - 0.25 is
    // exactly 0.75), so no tolerance is needed.
    for (const LookCase& c : cases)
        EXPECT_EQ(Hud::DecideAbilityLook(c.available, c.ready, c.special, c.known, c.remaining, c.readiness), c.look) << c.name;
}

TEST(HudAbilityTap, IsRefusedByTheFirstCheckThatFails)
{
    using R = Hud::HudTapRefusal;
    // The facts of a tap that passes. The first three must hold (the fight, the ability, the
    // hero); the other five are obstacles and must be false.
    const Hud::HudTapFacts ok{true, true, true, false, false, false, false, false};
    struct Case
    {
        const char* name;
        Hud::HudTapFacts facts;
        R refusal;
    };
    // Changes a copy of the passing facts, so a row differs from a valid tap just in what its
    // lambda sets, and ok itself stays as it is for the next row.
    auto with = [&](auto change) {
        Hud::HudTapFacts f = ok;
        change(f);
        return f;
    };
    // Rows that set one fact tie it to its refusal; rows that set two fix the order. Not fighting
    // comes before a running use, a dead or held hero before a busy one and before the input lock,
    // and a running use before the lock. Swapping two such checks in CheckAbilityTap makes the
    // matching row fail.
    const Case cases[] = {
        {"every check passes", ok, R::None},
        {"outside the fight, even with a use waiting", with([](auto& f) { f.fighting = false, f.useRunning = true; }), R::NotFighting},
        {"a button without an ability", with([](auto& f) { f.hasAbility = false; }), R::NoAbility},
        {"no active hero", with([](auto& f) { f.hasHero = false; }), R::NoHero},
        {"the hero dead or held", with([](auto& f) { f.heroDeadOrHeld = true, f.heroBusy = true; }), R::HeroUnable},
        {"the hero has a current action", with([](auto& f) { f.heroBusy = true; }), R::Busy},
        {"an effect of that ability runs", with([](auto& f) { f.effectActive = true; }), R::EffectActive},
        {"a use waits for its aim", with([](auto& f) { f.useRunning = true; }), R::UseRunning},
        {"a use waiting outranks the hero's animation lock", with([](auto& f) { f.useRunning = true, f.inputLocked = true; }), R::UseRunning},
        {"the hero's animation holds the input", with([](auto& f) { f.inputLocked = true; }), R::InputLocked},
        {"the hero held outranks the lock", with([](auto& f) { f.heroDeadOrHeld = true, f.inputLocked = true; }), R::HeroUnable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hud::CheckAbilityTap(c.facts), c.refusal) << c.name;
}

// The builder refuses a language table without one of these: the list holds every key the HUD's classes name.
TEST(HudTextKeys, HoldTheKeysTheHudsClassesName)
{
    const std::vector<std::string> keys = HudTextKeys();
    // Collected from the classes' own constants, so a renamed key is followed here without an
    // edit. A class that gains a key needs an entry in this list as well.
    std::vector<std::string> named = {Hud::HudController::kUnlimitedKey, Hud::HudController::kFloorKey, Hud::HudController::kDefeatsKey,
                                      Hud::HudProgressPanel::kNoneLeftKey, Hud::HudProgressPanel::kOneLeftKey, Hud::HudProgressPanel::kSeveralLeftKey,
                                      Hud::CountBanner::kTitleKey, Hud::CountBanner::kSpecialTitleKey, Hud::PlayerLevelBar::kLevelKey,
                                      Hud::PlayerLevelBar::kMaxKey, std::string(Hud::CountBanner::kTierKeyPrefix) + Hud::CountBanner::kSpecialLabel};
    // The tier keys are numbered from 3: index 0 gives the suffix "3" and the last one is
    // kTierCount + 2.
    for (int32_t i = 0; i < Hud::CountBanner::kTierCount; ++i)
        named.push_back(std::string(Hud::CountBanner::kTierKeyPrefix) + std::to_string(i + 3));
    for (const std::string& key : named)
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    // The loop proves that each named key is in the list; equal sizes then leave no room for a
    // further one. This holds as long as neither side has a key twice.
    EXPECT_EQ(keys.size(), named.size()) << "a key no class names";
}

// The rise runs from age 0, also during the hold: 0.5 s gives 50 units. The alpha falls in
// quarters, rounded up: at 1.1 s 0.4 of the fade is left and shows as 0.5, at 1.3 s 0.2 is left
// and shows as 0.25. At 0.5 + 1 = 1.5 s the popup is done. A negative or NaN age counts as age 0.
TEST(HudPopupText, HoldsThenRisesAndFadesToItsEnd)
{
    struct Case
    {
        float age;
        Hud::PopupFrame frame;
    };
    // Held 0.5 s, faded over 1 s, rising 100 units a second.
    const Case cases[] = {{0, {0, 1, false}}, {0.5f, {50, 1, false}}, {1.0f, {100, 0.5f, false}}, {1.1f, {110, 0.5f, false}}, {1.2f, {120, 0.5f, false}}, {1.3f, {130, 0.25f, false}}, {1.5f, {150, 0, true}},
                          {-3, {0, 1, false}}, {std::numeric_limits<float>::quiet_NaN(), {0, 1, false}}};
    for (const Case& c : cases)
    {
        const Hud::PopupFrame f = Hud::PopupAt(c.age, 0.5f, 1.0f, 100.0f);
        // Rise and alpha are compared with a tolerance of a few units in the last place, since
        // ages such as 1.1f have no exact binary form.
        EXPECT_FLOAT_EQ(f.rise, c.frame.rise) << c.age;
        EXPECT_FLOAT_EQ(f.alpha, c.frame.alpha) << c.age;
        EXPECT_EQ(f.done, c.frame.done) << c.age;
    }
    // No fade: gone as soon as the hold is over.
    EXPECT_TRUE(Hud::PopupAt(0.6f, 0.5f, 0.0f, 1.0f).done);
}

// Puts back the state that is shared by the whole process, so that a HUD of one test does not
// reach the next through its ports or events.
struct HudWorld : GameWorld
{
    // A copy of the current ports, taken once the base fixture is set up and written back in
    // TearDown.
    ModePorts keptPorts;
    void SetUp() override
    {
        GameWorld::SetUp();
        keptPorts = ModePorts::Current();
    }
    void TearDown() override
    {
        ModePorts::Current() = keptPorts;
        // PublishHudPorts fills this slot; emptying it keeps a port from outliving the HUD it was
        // made for.
        HudAbilityReset::Hud() = nullptr;
        Ui::ServiceRegistry::set_Events(nullptr);
        GameWorld::TearDown();
    }
};

// Fractions are cut off and not rounded: 123.7 gives "123". Fifteen nines still appear as digits,
// being well below 2^53 (about 9.0e15), up to which a double holds every whole number. The largest
// double, infinity and NaN all give the unlimited text.
TEST_F(HudWorld, TheCoinCounterShowsWholeCoinsAndTheUnlimitedTextBeyondThem)
{
    // Looked up the same way at run time, so the test does not depend on the wording of the
    // language table.
    const std::string unlimited = LocalizedText::Get(Hud::HudController::kUnlimitedKey);
    EXPECT_EQ(Hud::FormatCounter(0), "0");
    EXPECT_EQ(Hud::FormatCounter(123.7), "123");
    EXPECT_EQ(Hud::FormatCounter(999999999999999.0), "999999999999999");
    EXPECT_EQ(Hud::FormatCounter(1.7976931348623157e308), unlimited);
    EXPECT_EQ(Hud::FormatCounter(std::numeric_limits<double>::infinity()), unlimited);
    EXPECT_EQ(Hud::FormatCounter(std::numeric_limits<double>::quiet_NaN()), unlimited);
}

// Knows no ability, yet reports 7 s remaining and a readiness of 0. A button that used these
// numbers without asking Knows first would show a countdown, and the test below would see a state
// other than Locked.
class NoAbilities final : public Hud::IHudAbilityQueries
{
public:
    bool Knows(int32_t) const override { return false; }
    float Remaining(int32_t) const override { return 7; }
    float Readiness(int32_t) const override { return 0; }
};

TEST_F(HudWorld, AButtonOfAnAbilityWithoutDefinitionWarnsOnceAndStaysLocked)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    OrvanEngine::Ref<Hud::HudAbilityButton> button = OrvanEngine::New<OrvanEngine::GameObject>("Button")->AddComponent<Hud::HudAbilityButton>();
    button->Setup(9999, false);
    const NoAbilities none;
    // Three frames with the same answers: a warning given on each Refresh would be logged three
    // times, while the check below accepts one.
    for (int frame = 0; frame < 3; ++frame)
        button->Refresh(true, true, none);
    EXPECT_FALSE(button->get_IsKnown());
    EXPECT_EQ(button->get_Look().state, HudButtonState::Locked);
    EXPECT_FALSE(button->get_Look().interactable);
    EXPECT_EQ(MessagesWith(log, "HUD: the ability 9999 has no definition").size(), 1u);
}

// Opens the hub's event chains to the test, which counts their subscribers. The hub otherwise
// behaves as its base class does.
struct CountingHub : GameSignalHub
{
    GameEventChains& Chains() { return EventChains(); }
};
// Supplies the UI chains as a plain public member, so the test can count the subscribers without
// raising an event.
struct CountingUiHub final : IUiEvents
{
    UiEventChains chains;
    UiEventChains& UiChains() override { return chains; }
};

TEST_F(HudWorld, SubscriptionsComeAndGoWithEnableAndDisable)
{
    auto hub = std::make_shared<CountingHub>();
    // Both hubs are registered before OnEnable, which is where the HUD subscribes; a hub set later
    // would show no subscribers.
    ServiceRegistry::set_Events(hub);
    auto uiHub = std::make_shared<CountingUiHub>();
    Ui::ServiceRegistry::set_Events(uiHub);
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
    OrvanEngine::Ref<Hud::HudController> hud = go->AddComponent<Hud::HudController>();
    // Reads the chains anew on each call: four from the UI hub, then 23 from the game's hub, one
    // number for each event. A failing comparison prints the whole vector, and the position of the
    // odd number names the event.
    const auto counts = [&] {
        GameEventChains& c = hub->Chains();
        UiEventChains& u = uiHub->chains;
        return std::vector<int32_t>{u.MenuChanging.Count(), u.MenuChanged.Count(), u.RewardPopupFinished.Count(), u.RewardCollectedInWorld.Count(),c.CurrencyChanged.Count(),     c.CharacterDied.Count(),      c.FloorEntered.Count(),
                                    c.FloorExited.Count(),         c.CharacterHealed.Count(),    c.CharacterAbilitiesChanged.Count(),
                                    c.DamageDealt.Count(),         c.MultiHitBonusGranted.Count(), c.BuffAdded.Count(),
                                    c.BuffRemoving.Count(),        c.RewardGranted.Count(),      c.PlayerLevelledUp.Count(),
                                    c.FloorPhaseChanging.Count(),  c.BoostEnded.Count(),         c.ItemUpgraded.Count(),
                                    c.EffectCooldownCleared.Count(), c.TutorialCompleted.Count(), c.CompanionGranted.Count(),
                                    c.CompanionLevelled.Count(),   c.CompanionUnlocked.Count(),  c.ItemMarked.Count(),
                                    c.FloorPhaseChanged.Count(),   c.ItemSold.Count()};
    };
    // 27 is the length of the vector that counts returns, 4 + 23. An event added there needs both
    // numbers raised. The parentheses matter too: with braces these would be vectors of two
    // elements.
    const std::vector<int32_t> none(27, 0), one(27, 1);
    hud->OnEnable();
    EXPECT_EQ(counts(), one);
    hud->OnDisable();
    EXPECT_EQ(counts(), none);
    // Enabled twice without a disable between, the HUD still holds one subscription to each event;
    // doubled ones would run each handler twice.
    hud->OnEnable();
    hud->OnEnable();
    EXPECT_EQ(counts(), one);
    hud->OnDisable();
    // HudWorld's TearDown resets the UI events but not the game's, so the test clears these
    // itself.
    ServiceRegistry::ClearEvents();
}

// A fight on floor 1 with one hero, and the skill table's rows for Cleave (kind 1) and Whirl (kind 2).
struct HudFightWorld : HudWorld
{
    // The table in force before the test. Definitions gives access to shared state, so TearDown
    // must write this one back.
    std::shared_ptr<SkillTable> savedTable;
    std::shared_ptr<GameModel> model;
    OrvanEngine::Ref<Hud::HudController> hud;
    void SetUp() override
    {
        HudWorld::SetUp();
        savedTable = TuningConfig::Definitions();
        TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(
            "Cleave\t0\t10\t0\t0.5\t0.25\t0\ttrue\tfalse\tfalse\t2\tt\tt\tt\tt\t\n"
            "Whirl\t0\t6\t0\t0\t0\t0\ttrue\tfalse\tfalse\t1\tt\tt\tt\tt\t\n",
            "skills"));
        model = std::make_shared<GameModel>();
        model->player = std::make_shared<Player>();
        model->player->characters.push_back(std::make_shared<Character>());
        model->player->SetCurrency(CurrencyKind::Coins, 100);
        model->currentFloor = std::make_shared<FloorState>();
        // The floor keeps its phase as a plain integer, hence the casts wherever these tests set
        // it.
        model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
        // The game is registered before the HUD is created and initialised, so the HUD has a
        // player, a hero and a running fight from its first Update.
        ServiceRegistry::set_Game(model);
        hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
        hud->Initialize(nullptr);
    }
    void TearDown() override
    {
        // The HUD is destroyed while the services and the model still exist. The check covers a
        // SetUp that ended before the HUD was made.
        if (hud)
            OrvanEngine::Object::DestroyImmediate(hud->get_gameObject());
        hud = nullptr;
        ServiceRegistry::ClearServices();
        model.reset();
        TuningConfig::Definitions() = savedTable;
        HudWorld::TearDown();
    }
    // The one character that SetUp puts in the list. It is a reference into the model, so a change
    // made through it is what the HUD sees on its next Update.
    Character& Hero() { return *model->player->characters[0]; }
};

// Left waiting when the fight pauses or the hero falls, an aimed use would refuse every later tap
// with the warning: the HUD ends the wait then, so the next tap starts a new one.
TEST_F(HudFightWorld, AnAimedUseStillWaitingEndsWhenTheFightPausesOrTheHeroFalls)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Declares every ability aimed, so a tap starts a wait instead of using the ability at once.
    hud->IsAimed = [](int32_t) { return true; };
    Hero().AbilityIds = {1, 2};
    // Update carries the hero's ability ids over to the buttons. The taps below need both buttons
    // known, or they would be refused for want of an ability before the wait is looked at.
    hud->Update();
    ASSERT_EQ(hud->get_Buttons().size(), 4u);
    ASSERT_TRUE(hud->get_Buttons()[0]->get_IsKnown());
    ASSERT_TRUE(hud->get_Buttons()[1]->get_IsKnown());
    FloorState& floor = *model->currentFloor;
    // Each case gives a way to break off the wait and the way back to a state in which a tap is
    // accepted. The lambdas work on the live floor and hero, not on copies.
    struct Case
    {
        const char* name;
        std::function<void()> interrupt, resume;
    };
    const Case cases[] = {
        {"the floor leaves the fight", [&] { floor.phase = static_cast<int32_t>(FloorPhase::Pause); },
         [&] { floor.phase = static_cast<int32_t>(FloorPhase::Fight); }},
        {"the hero falls", [&] { Hero().IsDead = true; }, [&] { Hero().IsDead = false; }},
    };
    // Counts over the whole log, which is not emptied between the cases. That is why expected
    // carries on: 1 after the first case, 2 after the second.
    const auto warnings = [&] { return MessagesWith(log, Hud::HudController::kUseRunningWarning).size(); };
    size_t expected = 0;
    for (const Case& c : cases)
    {
        hud->OnAbilityButtonTapped(0);
        EXPECT_EQ(warnings(), expected) << c.name << ": the first tap waits for its aim";
        hud->OnAbilityButtonTapped(1);
        EXPECT_EQ(warnings(), ++expected) << c.name << ": a second tap on any button while it waits";
        // The Update between interrupt and resume is essential: the HUD notices the interruption
        // there. Undone before an Update, it would pass unseen and the wait would go on.
        c.interrupt();
        hud->Update();
        c.resume();
        hud->Update();
        hud->OnAbilityButtonTapped(0);
        EXPECT_EQ(warnings(), expected) << c.name << ": the wait was ended, the tap waits anew";
        // An aim ends the new wait (without an ability service nothing is used).
        hud->SetAimDirection(1, 0, 0);
        hud->Update();
    }
    // Outside the fight a tap does nothing, also with no warning while a use waits.
    hud->OnAbilityButtonTapped(0);
    // The tap before this one leaves a use waiting. The fight check comes first, so the next tap
    // is refused for the phase and does not reach the check that warns.
    floor.phase = static_cast<int32_t>(FloorPhase::Reward);
    hud->OnAbilityButtonTapped(0);
    EXPECT_EQ(warnings(), expected);
}

// A saved hero without abilities: every ability button shows the locked look, frame after frame, with
// no warning or error on the way.
TEST_F(HudFightWorld, AHeroWithoutAbilitiesLocksTheBarWithoutAWord)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    hud->OnEnable();
    for (int frame = 0; frame < 5; ++frame)
        hud->Update();
    // Covers the three ability buttons and leaves out index 3, the special button, which is not
    // bound to the hero's abilities.
    for (int32_t i = 0; i < 3; ++i)
    {
        const OrvanEngine::Ref<Hud::HudAbilityButton>& button = hud->get_Buttons()[static_cast<size_t>(i)];
        // Ability id 0 means that the slot holds none.
        EXPECT_EQ(button->get_Ability(), 0) << i;
        EXPECT_EQ(button->get_Look().state, HudButtonState::Locked) << i;
        hud->OnAbilityButtonTapped(i);
    }
    EXPECT_TRUE(MessagesWith(log, "HUD: ability button tapped").empty());
    // Looks at every record and not just the HUD's own, so a warning or an error from any class on
    // the way fails the test too.
    for (const OrvanEngine::scripttest::ScriptLogRecord& r : log.Records())
        EXPECT_TRUE(r.type == OrvanEngine::LogType::Log) << r.message;
    hud->OnDisable();
}

// A base screen (33 or 34) whose opening takes a few frames, as a window's slide does.
class BaseScreenProbe : public CanvasMenuBase
{
public:
    // Set from outside once the component exists, since AddComponent takes no arguments for the
    // constructor.
    int32_t id = 0;
    // Counts the openings, which tells a window that stayed open from one that was closed and
    // opened again.
    int32_t opened = 0;
    int32_t MenuId() const override { return id; }
    // Each yield hands control back for a frame, so the manager stays busy for several frames. The
    // test needs this stretch of time to place its taps in.
    OrvanEngine::Enumerator OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>) override
    {
        ++opened;
        for (int i = 0; i < 3; ++i)
            co_yield nullptr;
    }
};

void RegisterHudTestClasses()
{
    // A local static is initialised on the first call alone, so any number of tests may call this
    // and the class is registered once for the process.
    static const bool done = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameHudTest.dll");
        img.Class<BaseScreenProbe>("Game.Test", "BaseScreenProbe").Base<CanvasMenuBase>();
        return true;
    }();
    (void)done;
}

// The base-screen button: a tap while a window opens opens nothing, then or later; a tap with window 33
// or 34 on top closes it rather than opening 33.
TEST_F(HudWorld, TheBaseScreenButtonTogglesAndATapWhileAWindowOpensIsDropped)
{
    // Bindings and script classes are registered before the first object is made, as the windows
    // below are built from canvas components and the probe class.
    OrvanEngine::scripttest::EnsureUIFacingBindings();
    OrvanEngine::UI::RegisterUIScriptClasses();
    RegisterHudTestClasses();
    const OrvanEngine::Ref<MenuManager> manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    Ui::ServiceRegistry::set_MenuManager(manager);
    std::vector<OrvanEngine::Ref<BaseScreenProbe>> screens;
    // Window 33 becomes screens[0] and 34 screens[1]; the checks on opened below go by that
    // position.
    for (int32_t id : {33, 34})
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window" + std::to_string(id));
        go->AddComponent<OrvanEngine::RectTransform>();
        go->AddComponent<OrvanEngine::Canvas>();
        go->AddComponent<OrvanEngine::UI::CanvasScaler>();
        go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
        const OrvanEngine::Ref<BaseScreenProbe> screen = go->AddComponent<BaseScreenProbe>();
        // The id is set before AddMenu, so the manager does not meet the screen under its initial
        // id 0.
        screen->id = id;
        manager->AddMenu(screen);
        screens.push_back(screen);
    }
    const OrvanEngine::Ref<Hud::HudController> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
    // Runs frames until the manager is free, 30 at the most. A transition that does not end thus
    // leads to a failed check and not to an endless loop.
    const auto settle = [&] {
        for (int i = 0; i < 30 && manager->get_IsBusy(); ++i)
            Frame();
    };
    hud->OnMenuButtonTapped();
    // Makes sure the two taps that follow really fall into the opening; without it the test could
    // pass without trying what it is for.
    ASSERT_TRUE(manager->get_IsBusy());
    // Twice more while window 33 opens: dropped, not kept for later.
    hud->OnMenuButtonTapped();
    Frame();
    hud->OnMenuButtonTapped();
    settle();
    // Ten frames more give a tap that was kept back the time to act. It would close window 33 or
    // open it again, and the two checks below would notice.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(manager->GetTopMenuId(), 33);
    EXPECT_EQ(screens[0]->opened, 1);
    // Open: the next tap closes it.
    hud->OnMenuButtonTapped();
    settle();
    // A top id of 0 means that no window is open.
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    // Window 34 on top: the tap closes 34 and opens nothing.
    manager->OpenMenu(34);
    settle();
    ASSERT_EQ(manager->GetTopMenuId(), 34);
    hud->OnMenuButtonTapped();
    settle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    // Still the single opening from the start: neither the tap that closed 33 nor the one that
    // closed 34 opened it again.
    EXPECT_EQ(screens[0]->opened, 1);
    Ui::ServiceRegistry::set_MenuManager(nullptr);
}

TEST_F(HudWorld, WithoutAGameTheHudStaysHiddenAndATapDoesNothing)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    OrvanEngine::Ref<Hud::HudController> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
    hud->Initialize(nullptr);
    // The bar is built even without a game: three ability buttons and the special one at index 3.
    // So the taps below reach existing buttons and are turned down for the missing game, not for a
    // missing button.
    ASSERT_EQ(hud->get_Buttons().size(), 4u);
    EXPECT_TRUE(hud->get_Buttons()[3]->get_IsSpecial());
    hud->Update();
    for (int32_t i = 0; i < 4; ++i)
        hud->OnAbilityButtonTapped(i);
    hud->OnMenuButtonTapped();
    hud->OnShopButtonTapped();
    EXPECT_FALSE(hud->get_IsShown());
    // A refused tap must leave no trace in the log, neither as a tap that was taken nor as an
    // exception that was caught.
    EXPECT_TRUE(MessagesWith(log, "HUD: ability button tapped").empty());
    EXPECT_TRUE(MessagesWith(log, "Exception").empty());
}
TEST_F(HudWorld, TheHudStartsHiddenAlsoWhenItHasSubscribedBeforeItsSetUp)
{
    // A hub is registered so that OnEnable has something to subscribe to, which is the situation
    // the test is about.
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
    const OrvanEngine::Ref<OrvanEngine::GameObject> content = OrvanEngine::New<OrvanEngine::GameObject>("Content");
    content->AddComponent<OrvanEngine::RectTransform>();
    content->get_transform()->SetParent(go->get_transform(), false);
    OrvanEngine::Ref<Hud::HudController> hud = go->AddComponent<Hud::HudController>();
    // The content is a child object, so the HUD can hide it and still be updated itself. As turns
    // the object's transform into the RectTransform that the field asks for.
    hud->Content = content->get_transform().As<OrvanEngine::RectTransform>();
    // An instantiated prefab wakes and subscribes before the bootstrap sets it up.
    hud->OnEnable();
    hud->Initialize(nullptr);
    EXPECT_FALSE(hud->get_IsShown());
    EXPECT_FALSE(content->get_activeSelf());
    // An Update without a game must not bring the content into view either.
    hud->Update();
    EXPECT_FALSE(content->get_activeSelf());
    hud->OnDisable();
    ServiceRegistry::ClearEvents();
}
TEST_F(HudWorld, TheEndOfARewardPopupBuildsTheBarAgainRightAfterEmptyingIt)
{
    // The hub has to be in place before OnEnable, or the HUD would not hear the popup's end.
    Ui::ServiceRegistry::set_Events(std::make_shared<UiEventHub>());
    OrvanEngine::Ref<Hud::HudController> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
    hud->Initialize(nullptr);
    hud->OnEnable();
    // Kept for comparing identity: a bar that was refilled in place would still have this button
    // at index 0.
    const OrvanEngine::Ref<Hud::HudAbilityButton> before = hud->get_Buttons()[0];
    // The handler runs inside this call. No Update comes before the checks, so a bar that was
    // emptied here and rebuilt a frame later would fail them.
    Ui::ServiceRegistry::get_Events()->RaiseRewardPopupFinished();
    ASSERT_EQ(hud->get_Buttons().size(), 4u);
    EXPECT_NE(hud->get_Buttons()[0].Get(), before.Get());
    EXPECT_TRUE(hud->get_Buttons()[3]->get_IsSpecial());
    hud->OnDisable();
}

// Does nothing and is told apart by its type alone: it plays a mode HUD that another subsystem has
// already published.
class OtherModeHud final : public IModeHud
{
public:
    void SetButtonFlag(int32_t, bool) override {}
    void ApplyButtonSet(bool) override {}
    void ShowModeWidgets(bool) override {}
    IModeHudView* ModeWidget() override { return nullptr; }
};

TEST_F(HudWorld, TheHudTakesTheModesPortsFromTheStandInsAndKeepsAnotherSubsystems)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    OrvanEngine::Ref<Hud::HudController> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
    ModePorts ports;
    Ui::UiModePorts::Publish(ports);
    const auto standIn = std::dynamic_pointer_cast<Ui::LoggedModeHud>(ports.hud);
    ASSERT_TRUE(standIn);
    Hud::PublishHudPorts(hud, ports);
    ASSERT_TRUE(std::dynamic_pointer_cast<Hud::HudModePort>(ports.hud));
    ASSERT_TRUE(std::dynamic_pointer_cast<Hud::HudIntroViews>(ports.introViews));
    EXPECT_EQ(ports.hud->ModeWidget(), standIn->ModeWidget());
    ports.introViews->AnimateSideButtons(false);
    EXPECT_FALSE(hud->get_SideButtonsShown());
    // The intro's steps are still told as the stand-in told them.
    EXPECT_EQ(MessagesWith(log, "Mode HUD: side buttons out").size(), 1u);
    ASSERT_TRUE(HudAbilityReset::Hud());
    EXPECT_TRUE(HudAbilityReset::Hud()->GetAbilityEntries().empty());
    // A name that matches no ability kind has to be passed over; the test would end here if it
    // threw.
    HudAbilityReset::Hud()->ClearButtonCooldown("not a kind");

    // Fresh ports whose HUD slot is already taken by a foreign type. Publishing must not overwrite
    // it.
    ModePorts other;
    other.hud = std::make_shared<OtherModeHud>();
    Hud::PublishHudPorts(hud, other);
    EXPECT_TRUE(std::dynamic_pointer_cast<OtherModeHud>(other.hud));
}
// Plays the keyboard from two sets that the test refills between the steps, so each Step sees
// exactly the keys of one frame.
class ScriptedKeys final : public Hud::IDebugKeys
{
public:
    std::set<int32_t> pressed, held;
    bool Pressed(int32_t code) override { return pressed.count(code) != 0; }
    // A key that goes down in this frame also counts as held, so 'w' in the pressed set is enough
    // to move the camera. The step with M relies on that.
    bool Held(int32_t code) override { return held.count(code) != 0 || pressed.count(code) != 0; }
};

TEST_F(HudWorld, TheSpeedButtonStepsThroughItsTableAndActsOnlyUnderTheDeveloperSwitch)
{
    using Hud::HudSpeedButton;
    struct Case
    {
        float current, next;
        const char* text;
    };
    // The table round to its start; a scale not in it (a pause's, slow motion's) goes to the second entry.
    for (const Case& c : {Case{1.0f, 2.0f, "2.0x"}, Case{2.0f, 4.0f, "4.0x"}, Case{4.0f, 0.5f, "0.5x"}, Case{0.5f, 1.0f, "1.0x"}, Case{0.001f, 2.0f, "2.0x"},
                          Case{0.7f, 2.0f, "2.0x"}})
    {
        // The steps form a ring, 1 to 2 to 4 to 0.5 and back to 1. The values 0.001 and 0.7 are
        // not in it and both lead to 2.
        EXPECT_FLOAT_EQ(HudSpeedButton::NextSpeedStep(c.current), c.next) << c.current;
        EXPECT_EQ(HudSpeedButton::SpeedText(c.next), c.text) << c.current;
    }
    // A NaN is written as zero and does not reach the label as "nan".
    EXPECT_EQ(HudSpeedButton::SpeedText(std::numeric_limits<float>::quiet_NaN()), "0.0x");
    OrvanEngine::scripttest::ScriptLogCapture log;
    // The switch is global, so its value is kept here and put back after the last tap.
    const bool kept = AppSettings::DebugSwitch1;
    AppSettings::DebugSwitch1 = false;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Speed");
    const OrvanEngine::Ref<HudSpeedButton> button = go->AddComponent<HudSpeedButton>();
    button->Awake();
    EXPECT_FALSE(go->get_activeSelf()) << "out of sight without the switch";
    // Calls the handler directly, since a hidden button gets no tap from the screen; the handler
    // has to check the switch for itself.
    button->OnTapped();
    EXPECT_TRUE(MessagesWith(log, "speed").empty()) << "inert without the switch";
    // Under the switch with no gameplay input to take it: nothing is told as taken, and a warning says so.
    AppSettings::DebugSwitch1 = true;
    button->OnTapped();
    AppSettings::DebugSwitch1 = kept;
    // With nothing to take the speed, the tap gives one warning and no line that reports a change
    // as done.
    EXPECT_EQ(MessagesWith(log, " was not taken").size(), 1u);
    EXPECT_TRUE(MessagesWith(log, ", at frame").empty());
}

TEST_F(HudWorld, DebugKeysTakeEachGroupsFirstKeyAndOneOfTheRestAFrame)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    OrvanEngine::Ref<Hud::DebugKeyShortcuts> keys = OrvanEngine::New<OrvanEngine::GameObject>("Keys")->AddComponent<Hud::DebugKeyShortcuts>();
    ScriptedKeys frame;
    // F1, a number key and X in one frame: the ability button, the count and the switch.
    frame.pressed = {Hud::DebugKeyShortcuts::kF1, '4', '0', 'x', 'c'};
    // The keys of a group exclude one another: '4' is taken before '0', so the count is 4 and not
    // 10, and 'x' before 'c', so switch C stays off. F1 is handled in the same frame as well.
    keys->Step(frame, 0.5f);
    EXPECT_EQ(MessagesWith(log, "Debug keys: F1 taps ability button 0").size(), 1u);
    EXPECT_EQ(keys->get_LastCount(), 4);
    EXPECT_TRUE(keys->get_SwitchX());
    EXPECT_FALSE(keys->get_SwitchC());
    // W and S held together: only W.
    frame.pressed.clear();
    frame.held = {'w', 's'};
    keys->Step(frame, 0.5f);
    // Half a second of W moves the offset by 6. Had S been applied too, it would have worked
    // against W in the same step.
    EXPECT_FLOAT_EQ(keys->get_CameraDistanceOffset(), 6.0f);
    frame.held.clear();
    frame.pressed = {'0'};
    keys->Step(frame, 0.5f);
    // The key '0' stands for a count of ten, not of zero.
    EXPECT_EQ(keys->get_LastCount(), 10);
    // M steps the game's speed from the engine's; with no gameplay input to take it, a warning says so.
    const std::string next = ToText(Hud::DebugKeyShortcuts::NextSpeed(OrvanEngine::Time::get_timeScale()));
    frame.pressed = {'m', 'w'};
    keys->Step(frame, 0.5f);
    EXPECT_EQ(MessagesWith(log, "Debug keys: speed " + next).size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Debug keys: no gameplay input takes the speed " + next).size(), 1u);
    // 'w' is down in this frame and would move the offset on from 6; it stays because M is handled
    // first and ends the step.
    EXPECT_FLOAT_EQ(keys->get_CameraDistanceOffset(), 6.0f) << "M ends the frame's keys";
    // Counted beforehand because the M step may have logged a line that matches this text too.
    // What is checked is the growth by one.
    const size_t speedOnes = MessagesWith(log, "Debug keys: no gameplay input takes the speed 1").size();
    frame.pressed = {'r'};
    // R puts the offset back to 0 even with a NaN frame time, so the time does not get into the
    // result.
    keys->Step(frame, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(keys->get_SwitchX());
    EXPECT_FLOAT_EQ(keys->get_CameraDistanceOffset(), 0.0f);
    EXPECT_EQ(MessagesWith(log, "Debug keys: no gameplay input takes the speed 1").size(), speedOnes + 1) << "R sets the speed back to 1";
    // Without the developer switch the engine's keys are not read at all.
    keys->Update();
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
TEST_F(HudWorld, TheBuffRowShowsOnlyWhileTheNextPhaseFightsAndOnlyWithHeroes)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    auto hub = std::make_shared<GameSignalHub>();
    // The row is driven by events alone here, with no Update, so the hub must be registered before
    // OnEnable.
    ServiceRegistry::set_Events(hub);
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    ServiceRegistry::set_Game(model);
    OrvanEngine::Ref<Hud::HudController> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
    const OrvanEngine::Ref<OrvanEngine::GameObject> row = OrvanEngine::New<OrvanEngine::GameObject>("Buffs");
    hud->BuffRow = row->AddComponent<OrvanEngine::RectTransform>();
    hud->OnEnable();
    // No hero yet: the row stays as it is.
    hub->RaiseFloorPhaseChanging(FloorPhase::Fight, FloorPhase::Finish, 0.0f);
    EXPECT_TRUE(row->get_activeSelf());
    model->player->characters.push_back(std::make_shared<Character>());
    struct Case
    {
        FloorPhase next;
        bool shown;
    };
    // Fight, Advance and Reward show the row and the other nine hide it. The order counts for the
    // log: the row changes at Start, at Fight and at Finish, and the remaining rows repeat a state
    // it already has.
    const Case cases[] = {{FloorPhase::Start, false}, {FloorPhase::Intro, false}, {FloorPhase::Skip, false}, {FloorPhase::Fight, true},
                          {FloorPhase::Advance, true}, {FloorPhase::Reward, true},  {FloorPhase::Finish, false}, {FloorPhase::Return, false},
                          {FloorPhase::Pause, false},  {FloorPhase::Outro, false},  {FloorPhase::Leave, false},  {FloorPhase::None, false}};
    for (const Case& c : cases)
    {
        // The phase being left is Fight in every row, so the result can come from the next phase
        // alone.
        hub->RaiseFloorPhaseChanging(FloorPhase::Fight, c.next, 0.5f);
        EXPECT_EQ(row->get_activeSelf(), c.shown) << EnumText(c.next);
    }
    // One line a change: shown at Fight, hidden at Finish, and the None row keeps it hidden.
    EXPECT_EQ(MessagesWith(log, "HUD: buff row shown for phase Fight").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "HUD: buff row hidden for phase Finish").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "HUD: buff row").size(), 3u) << "hidden at Start, shown at Fight, hidden at Finish";
    hud->OnDisable();
    ServiceRegistry::ClearServices();
    ServiceRegistry::ClearEvents();
}

TEST_F(HudWorld, APaidUpgradeResetsTheCountersOnceNoIconIsInTheAirAndAFreeOneDoesNot)
{
    auto hub = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(hub);
    OrvanEngine::Ref<Hud::HudController> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
    hud->OnEnable();
    // The last argument marks the upgrade as free. Nothing was paid, so no reset is noted; the two
    // null pointers show that the handler does without the item and its owner.
    hub->RaiseItemUpgraded(nullptr, nullptr, 1, true);
    EXPECT_FALSE(hud->get_CurrencyFeedbackPending());
    // A paid upgrade just notes the reset. The next Update carries it out once no layer is busy,
    // which is already so here, and one call is enough.
    hub->RaiseItemUpgraded(nullptr, nullptr, 2, false);
    EXPECT_TRUE(hud->get_CurrencyFeedbackPending());
    hud->Update();
    EXPECT_FALSE(hud->get_CurrencyFeedbackPending()) << "no layer is busy";
    hud->OnDisable();
    ServiceRegistry::ClearEvents();
}

TEST_F(HudWorld, AReadyAbilityEchoesTheFirstOnScreenButtonOfItsKindForTheActiveHeroOnly)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    OrvanEngine::scripttest::EnsureUIFacingBindings();
    OrvanEngine::UI::RegisterUIScriptClasses();
    // The override is global, so its old value is kept and written back at the end of the test.
    const int32_t keptTier = AppSettings::TierOverride;
    AppSettings::TierOverride = 3;
    auto hub = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(hub);
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    model->player->characters.push_back(std::make_shared<Character>());
    ServiceRegistry::set_Game(model);
    Character& hero = *model->player->characters[0];
    // A character outside the player's list, so it cannot be the active hero; an event for it must
    // leave the bar alone.
    Character other;
    OrvanEngine::Ref<Hud::HudController> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
    hud->Initialize(nullptr);
    hud->OnEnable();
    ASSERT_EQ(hud->get_Buttons().size(), 4u);
    // Buttons 0 and 2 show Whirl (kind 2), button 1 Cleave (kind 1); each with its icon's echo.
    const int32_t kinds[] = {2, 1, 2};
    std::vector<OrvanEngine::Ref<UiPulse>> pulses;
    for (size_t i = 0; i < 3; ++i)
    {
        const OrvanEngine::Ref<Hud::HudAbilityButton>& button = hud->get_Buttons()[i];
        // Binds the button directly, without going through the hero's ability ids, which are left
        // unset in this test.
        button->Setup(kinds[i], false);
        const OrvanEngine::Ref<OrvanEngine::GameObject> icon = OrvanEngine::New<OrvanEngine::GameObject>("Icon");
        icon->AddComponent<OrvanEngine::RectTransform>()->SetParent(button->get_transform(), false);
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Pulse");
        // The object stays inactive until its pulse has its image and its flags, so the component
        // is not switched on half set up.
        go->SetActive(false);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(button->get_transform(), false);
        button->Pulse = go->AddComponent<UiPulse>();
        button->Pulse->SourceImage = icon->AddComponent<OrvanEngine::UI::Image>();
        button->Pulse->Loop = false;
        // Keeps the pulse from starting by itself when the object is switched on; the first checks
        // below need all three idle.
        button->Pulse->StartFirst = false;
        go->SetActive(true);
        button->get_gameObject()->SetActive(true);
        pulses.push_back(button->Pulse);
    }
    // The state of the three pulses in the order of the buttons, so one comparison shows which
    // pulse runs and also that the others do not.
    const auto busy = [&] {
        std::vector<bool> out;
        for (const OrvanEngine::Ref<UiPulse>& p : pulses)
            out.push_back(p->IsBusy(0));
        return out;
    };
    hub->RaiseEffectCooldownCleared(&other, SkillKind(2));
    EXPECT_EQ(busy(), (std::vector<bool>{false, false, false})) << "another character's";
    hub->RaiseEffectCooldownCleared(&hero, SkillKind(7));
    EXPECT_EQ(busy(), (std::vector<bool>{false, false, false})) << "a kind no button shows";
    // Whirl is on buttons 0 and 2. The search ends at the first match, so the result is true for
    // index 0 and false for index 2.
    hub->RaiseEffectCooldownCleared(&hero, SkillKind(2));
    EXPECT_EQ(busy(), (std::vector<bool>{true, false, false})) << "the first button of the kind only";
    EXPECT_EQ(MessagesWith(log, "HUD: ability button 0 pulses").size(), 1u);
    // Off screen: nothing, and the later buttons of the kind are not asked instead.
    hud->get_Buttons()[1]->get_gameObject()->SetActive(false);
    hub->RaiseEffectCooldownCleared(&hero, SkillKind(1));
    // Button 1 is the one that shows kind 1, but it is switched off, so neither its pulse nor a
    // log line may appear.
    EXPECT_FALSE(pulses[1]->IsBusy(0));
    EXPECT_TRUE(MessagesWith(log, "HUD: ability button 1 pulses").empty());
    hud->OnDisable();
    AppSettings::TierOverride = keptTier;
    ServiceRegistry::ClearServices();
    ServiceRegistry::ClearEvents();
}

// A global, because the registered calls are plain functions and have no object in which to keep a
// count.
int32_t g_HudReviewRequests = 0;
void HudRecordReviewRequest() { ++g_HudReviewRequests; }
bool HudReviewAvailable() { return true; }
// This and the empty function below take the place of the two recording ones at the end of the
// test.
bool HudReviewUnavailable() { return false; }
void HudNoReviewRequest() {}

TEST_F(HudWorld, TheEndOfATimedBoostAsksForARatingAsTheHudsMoment)
{
    auto hub = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(hub);
    // Both calls are registered before the prompt is initialised, so it finds a review available
    // whenever it asks.
    OrvanEngine::RegisterInternalCall(StoreReview::kRequestCall, &HudRecordReviewRequest);
    OrvanEngine::RegisterInternalCall(StoreReview::kAvailableCall, &HudReviewAvailable);
    auto prompt = std::make_shared<Ui::RatingPrompt>();
    prompt->Initialize();
    Ui::ServiceRegistry::set_RatingPrompt(prompt);
    OrvanEngine::Ref<Hud::HudController> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Hud::HudController>();
    hud->OnEnable();
    // Set to zero just before the event, so that the count holds nothing from the set-up above.
    g_HudReviewRequests = 0;
    hub->RaiseBoostEnded();
    // The reason shows which moment asked for the rating, and the count shows that the request
    // really went through to the registered call.
    EXPECT_EQ(prompt->get_Reason(), Ui::RatingPrompt::kReasonHud);
    EXPECT_EQ(g_HudReviewRequests, 1);
    hud->OnDisable();
    // The same event after OnDisable: the count stays at 1, so the subscription is gone, and the
    // request was not caused by the prompt listening to the event itself.
    hub->RaiseBoostEnded();
    EXPECT_EQ(g_HudReviewRequests, 1) << "nothing heard once disabled";
    Ui::ServiceRegistry::set_RatingPrompt(nullptr);
    // Calls stay registered for the process: later cases find a device without the system's review again.
    OrvanEngine::RegisterInternalCall(StoreReview::kRequestCall, &HudNoReviewRequest);
    OrvanEngine::RegisterInternalCall(StoreReview::kAvailableCall, &HudReviewUnavailable);
    ServiceRegistry::ClearEvents();
}
} // namespace
} // namespace Game::test
