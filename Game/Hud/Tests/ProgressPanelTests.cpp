// The HUD's progress panel: the bar of kills made, the enemies' bar, the markers'
// icons, which view shows, and the panel over a floor of the game model (its
// text, its bar and its views as kills are made and the floor's boss may come).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Hud/Hud/HudProgressPanel.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Tests/ParticleFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Graphics/Image.h"

namespace Game::test
{
namespace
{
using Hud::FloorMarkerIcon;
using Hud::KillBar;
using Hud::ProgressPanelView;
using OrvanEngine::Ref;

// The expected value is the share of the required kills already made, (required - remaining) /
// required, held between 0 and 1 and raised to 0.1 as soon as one kill counts. With 20 of 25 left
// it is 5 / 25 = 0.2. With 24 left it would be 0.04, so a tenth shows instead.
TEST(HudKillBar, ShowsTheKillsMadeWithATenthOnceStartedAndIsFullWhenNoneRemain)
{
    // The rows past the plain fractions pin the edges. A required count of 0 must give a full bar
    // instead of a division by zero, a remaining count above the required one must not give a
    // negative value, and a negative one must not pass 1. The last row has equal int32 maxima,
    // which must still come out as exactly nothing made.
    const struct
    {
        const char* name;
        int32_t remaining, required;
        KillBar bar;
    } cases[] = {
        {"nothing killed yet", 25, 25, {0.0f, false}},
        {"one kill of 50 shows a tenth, not 0.02", 49, 50, {0.1f, false}},
        {"one kill of 25 shows a tenth", 24, 25, {0.1f, false}},
        {"a fifth made", 20, 25, {0.2f, false}},
        {"none left: full and ready", 0, 25, {1.0f, true}},
        {"a floor asking no kills is done", 0, 0, {1.0f, true}},
        {"a floor asking no kills is done whatever is left", 3, 0, {1.0f, true}},
        {"more left than asked: nothing made", 30, 25, {0.0f, false}},
        {"a negative count is none left", -3, 25, {1.0f, true}},
        {"the largest counts", std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), {0.0f, false}},
    };
    for (const auto& c : cases)
    {
        const KillBar bar = Hud::KillBarFor(c.remaining, c.required);
        EXPECT_FLOAT_EQ(bar.value, c.bar.value) << c.name;
        EXPECT_EQ(bar.ready, c.bar.ready) << c.name;
    }
}

// The value is current / maximum, held between 0.075 and 1 while the count is above 0. The count
// is decided first: with no enemy the bar is 0 even though the health given is 10 of 10.
TEST(HudEnemyBar, IsEmptyWithoutEnemiesAndNeverBelowItsLeastWhileOneStands)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A sliver must stay visible for an enemy that stands, so 0.01 / 100 = 0.0001 becomes 0.075. A
    // maximum of 0 and a NaN health take that same least value, so neither a division by zero nor
    // a NaN reaches the slider, while an infinite sum is cut to 1.
    const struct
    {
        const char* name;
        int32_t count;
        double current, maximum;
        float value;
    } cases[] = {
        {"no active enemy", 0, 10, 10, 0.0f},
        {"half their health", 2, 5, 10, 0.5f},
        {"a tiny ratio shows the least", 1, 0.01, 100, 0.075f},
        {"more than their maximum is full", 1, 200, 100, 1.0f},
        {"no maximum", 1, 5, 0, 0.075f},
        {"not a number", 1, nan, 100, 0.075f},
        {"an infinite sum is full", 1, std::numeric_limits<double>::infinity(), 100, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Hud::EnemyBarValue(c.count, c.current, c.maximum), c.value) << c.name;
}

// The rows fix an order of precedence. A special definition gives the special icon outside a run
// too. Entries give the alternative icon, which a mode run turns into the special one. A floor
// with neither falls back to its number, and floor 0 gets an icon although no definition is known
// for it.
TEST(HudFloorMarker, ChoosesItsIconByTheFloorsDefinitionAndTheModeRun)
{
    const struct
    {
        const char* name;
        int32_t floor;
        bool known, special, entries, run;
        FloorMarkerIcon icon;
    } cases[] = {
        {"a special floor", 3, true, true, false, false, FloorMarkerIcon::Special},
        {"a floor with entries", 2, true, false, true, false, FloorMarkerIcon::Alternative},
        {"a floor with entries in a mode run", 2, true, false, true, true, FloorMarkerIcon::Special},
        {"a floor without entries shows its number", 2, true, false, false, false, FloorMarkerIcon::None},
        {"a floor beyond the table shows its number", 9, false, false, false, true, FloorMarkerIcon::None},
        {"floor 0 always has an icon", 0, false, false, false, false, FloorMarkerIcon::Alternative},
        {"floor 0 in a run", 0, false, false, false, true, FloorMarkerIcon::Special},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hud::ChooseMarkerIcon(c.floor, c.known, c.special, c.entries, c.run), c.icon) << c.name;
}

// The facts are listed in the order blocked, input forced off, finished, boss ready, phase, top
// menu. The first three each hide the panel before the boss is looked at, which is why the
// finished row expects Hidden with the boss ready.
TEST(HudProgressView, HidesWhenBlockedOrFinishedAndShowsTheDifficultyOnlyInTheFight)
{
    // Phases 3 and 4 count as the fight. Phases 2 and 5 bracket them, so a boss that is ready just
    // outside gives DifficultyHidden, a view of its own that differs from Hidden in the boss bar's
    // rule. Menu 9 on top gives the same result even in phase 4.
    const struct
    {
        const char* name;
        Hud::ProgressFacts facts;
        ProgressPanelView view;
    } cases[] = {
        {"kills remain", {false, false, false, false, 4, 0}, ProgressPanelView::Progress},
        {"blocked", {true, false, false, false, 4, 0}, ProgressPanelView::Hidden},
        {"input forced off", {false, true, false, true, 4, 0}, ProgressPanelView::Hidden},
        {"finished, the boss ready", {false, false, true, true, 4, 0}, ProgressPanelView::Hidden},
        {"the boss ready in the fight", {false, false, false, true, 4, 0}, ProgressPanelView::Difficulty},
        {"the boss ready in phase 3", {false, false, false, true, 3, 0}, ProgressPanelView::Difficulty},
        {"the boss ready while menu 9 is on top", {false, false, false, true, 4, 9}, ProgressPanelView::DifficultyHidden},
        {"the boss ready before the fight", {false, false, false, true, 2, 0}, ProgressPanelView::DifficultyHidden},
        {"the boss ready after it", {false, false, false, true, 5, 0}, ProgressPanelView::DifficultyHidden},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hud::DecideProgressView(c.facts), c.view) << c.name;
}

// The bar goes when exactly one of the two views is Progress, with one exception: Progress to
// Hidden leaves it. Moves among the difficulty views leave it too, so a boss shown by its stage is
// not lost when the fight begins.
TEST(HudBossBar, GoesOnlyWhenTheKillsViewComesOrGoes)
{
    using V = ProgressPanelView;
    const struct
    {
        V before, after;
        bool hides;
    } cases[] = {
        {V::Hidden, V::Progress, true},       {V::Difficulty, V::Progress, true},    {V::Progress, V::Difficulty, true},
        {V::Progress, V::DifficultyHidden, true}, {V::Progress, V::Progress, false}, {V::Difficulty, V::DifficultyHidden, false},
        {V::DifficultyHidden, V::Difficulty, false}, {V::Difficulty, V::Difficulty, false}, {V::Hidden, V::Difficulty, false},
        {V::Progress, V::Hidden, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hud::HudProgressPanel::HidesBossBar(c.before, c.after), c.hides) << static_cast<int>(c.before) << " to " << static_cast<int>(c.after);
}

// The floor option: the record's outside a mode run, the run's own inside one; stored with each.
TEST(HudFloorOption, IsOfferedOnNumberedFloorsAndLivesInTheRecordOrTheActiveRun)
{
    // The option belongs to floors above 0. Both int32 limits are tried so that the check rests on
    // the sign of the number and not on arithmetic that could overflow.
    const struct
    {
        int32_t floor;
        bool offered;
    } floors[] = {{0, false}, {-1, false}, {1, true}, {2, true}, {std::numeric_limits<int32_t>::max(), true}, {std::numeric_limits<int32_t>::min(), false}};
    for (const auto& c : floors)
        EXPECT_EQ(Player::IsFloorToggleAvailable(c.floor), c.offered) << "floor " << c.floor;

    Player player;
    EXPECT_FALSE(player.GetFloorToggle()) << "a new record's option is off";
    player.SetFloorToggle(true);
    EXPECT_TRUE(player.floorToggle);
    // The record's option is on at this point and the new run's is off. Reading off through the
    // player therefore proves that the getter has moved to the active run and does not fall back
    // to the record.
    const auto run = std::make_shared<ModeRunRecord>();
    player.modeState.runs.Set("run", run);
    player.modeState.SetActiveRun(std::string("run"));
    EXPECT_FALSE(player.GetFloorToggle()) << "a run starts with its own option";
    player.SetFloorToggle(true);
    player.SetFloorToggle(false);
    player.SetFloorToggle(true);
    EXPECT_TRUE(run->floorToggle);
    // The run's field is changed directly, behind the setter, to show that the getter reads the
    // run itself and keeps no copy of the value.
    run->floorToggle = false;
    EXPECT_FALSE(player.GetFloorToggle());
    EXPECT_TRUE(player.floorToggle) << "the run's changes leave the record's";
    run->floorToggle = true;

    // Both options are on when the player is written, and a fresh player starts with them off, so
    // each value found on after reading must have come through the JSON.
    Player back;
    PlayerJson::Read(PlayerJson::Write(player), back);
    EXPECT_TRUE(back.floorToggle);
    ASSERT_TRUE(back.modeState.runs.ContainsKey("run"));
    EXPECT_TRUE(back.modeState.runs.Get("run")->floorToggle);
    Player older;
    // This save has a run but no option in either place. Reading must accept that and leave both
    // off, and it must still create the run.
    PlayerJson::Read(R"({"version":9,"level":2,"modeState":{"runs":{"run":{"id":"run"}}}})", older);
    EXPECT_FALSE(older.floorToggle) << "older saves read it off";
    ASSERT_TRUE(older.modeState.runs.ContainsKey("run"));
    EXPECT_FALSE(older.modeState.runs.Get("run")->floorToggle);
}

// Opens the hub's event chains to the tests, so that the handlers on each chain can be counted
// from outside.
struct ProgressHub : GameSignalHub
{
    GameEventChains& Chains() { return EventChains(); }
};

// A small world around one panel: a game model with one hero on numbered floor 1 in phase 4, and
// the panel with its views, texts and bars wired by hand. Tests change the model directly and then
// call the panel's frame methods themselves, so each test decides when a refresh happens.
struct ProgressWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<FloorDefinition> definition = std::make_shared<FloorDefinition>();
    // The balance is shared by the whole process, so the copy taken in SetUp is put back in
    // TearDown. Without it these small allowances would leak into later tests.
    ProgressBalance savedBalance;
    Ref<Hud::HudProgressPanel> panel;
    Ref<OrvanEngine::GameObject> progressView, difficultyView;
    Ref<OrvanEngine::UI::Text> remaining;
    Ref<AnimatedSlider> bar;
    Ref<OrvanEngine::GameObject> bossBar, noMode, mode;
    Ref<OrvanEngine::UI::Text> bossName;
    Ref<AnimatedSlider> bossHealth;
    Ref<OrvanEngine::ParticleSystem> ready;

    // The order matters. The base world comes first, then the balance and texts, then the model
    // that the panel reads through the registry, and last the panel itself. Awake is called by
    // hand once the references are assigned, because it works on the objects they name.
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureParticleFacingBindings();
        savedBalance = ProgressBalance::Current();
        // The tests rely on two of these: the first is what floor kind 1 asks, 25 kills, and the
        // last is the default of 3 for a kind that has no entry.
        ProgressBalance::Current().allowances = {25, 0, 0, 0, 0, 3};
        for (const auto& [key, text] : {std::pair{Hud::HudProgressPanel::kNoneLeftKey, "No kills left"}, {Hud::HudProgressPanel::kOneLeftKey, "1 kill left"},
                                        {Hud::HudProgressPanel::kSeveralLeftKey, "$count$ kills left"}})
            if (!LocalizedText::ActiveTable().ContainsKey(key))   // the table outlives a test
                LocalizedText::ActiveTable().Add(key, text);
        ServiceRegistry::set_Game(model);
        model->player = std::make_shared<Player>();
        model->player->characters.push_back(std::make_shared<Character>());
        definition->Kind = FloorKind::Numbered;
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->definition = definition;
        model->currentFloor->battlefield = std::make_shared<Battlefield>();
        model->currentFloor->floorNumber = 1;
        model->currentFloor->phase = 4;
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Progress");
        panel = go->AddComponent<Hud::HudProgressPanel>();
        progressView = Child(go, "ProgressView");
        difficultyView = Child(go, "DifficultyView");
        remaining = Child(progressView, "Remaining")->AddComponent<OrvanEngine::UI::Text>();
        const Ref<OrvanEngine::GameObject> barObject = Child(progressView, "Bar");
        barObject->AddComponent<OrvanEngine::UI::Slider>();
        bar = barObject->AddComponent<AnimatedSlider>();
        panel->ProgressView = progressView;
        panel->DifficultyView = difficultyView;
        panel->RemainingText = remaining;
        panel->ProgressBar = bar;
        bossBar = Child(go, "BossBar");
        bossName = Child(bossBar, "Name")->AddComponent<OrvanEngine::UI::Text>();
        const Ref<OrvanEngine::GameObject> health = Child(bossBar, "Health");
        health->AddComponent<OrvanEngine::UI::Slider>();
        bossHealth = health->AddComponent<AnimatedSlider>();
        ready = Child(progressView, "Ready")->AddComponent<OrvanEngine::ParticleSystem>();
        noMode = Child(go, "NoModeMark");
        mode = Child(go, "ModeMark");
        panel->CharacterBar = bossBar;
        panel->CharacterName = bossName;
        panel->CharacterHealth = bossHealth;
        panel->ReadyEffect = ready;
        panel->NoModeObject = noMode;
        panel->ModeObject = mode;
        panel->Awake();
    }
    // Undoes what the tests leave in shared state before the base world goes: the balance, the
    // floor switch, the game model and any event hub that a test has registered.
    void TearDown() override
    {
        ProgressBalance::Current() = savedBalance;
        PlayerRules::FloorDebug() = false;
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // Makes a named object under the parent. The false passed to SetParent keeps the child's local
    // transform as it is and does not recompute it to hold a world position.
    static Ref<OrvanEngine::GameObject> Child(const Ref<OrvanEngine::GameObject>& parent, const char* name)
    {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }
    // A kill of an enemy by the hero, as the floor counts it.
    void Kill()
    {
        Player& player = *model->player;
        player.SetUseCount(player.GetUseCount(false) + 1, false);
        Character enemy;
        enemy.IsEnemy = true;
        panel->OnCharacterDied(&enemy, player.characters[0].get(), false, {});
    }
    // An unset text reads as an empty string, so a test can compare against "" before the panel
    // has written any count.
    std::string Text() const { return remaining->get_text() ? remaining->get_text()->ToUTF8() : std::string(); }
};

// A boss is ready when the floor names one and no kills remain. The test moves each condition on
// its own: first the name with the kills done, then the kills with the name kept.
TEST_F(ProgressWorld, ThePlayerCountsTheFloorKindsKillsAndTheBossComesOnceNoneRemain)
{
    Player& player = *model->player;
    FloorState& floor = *model->currentFloor;
    EXPECT_EQ(player.GetRequiredKills(1, false, false), 25);
    EXPECT_EQ(player.GetRemainingKills(1, false, false), 25);
    EXPECT_EQ(player.GetRequiredKills(7, false, false), 3) << "an unknown kind asks the default";
    EXPECT_EQ(player.GetRequiredKills(1, false, true), 0) << "the run flag asks none";
    // 30 kills against an allowance of 25 would leave -5. The result is held at 0, which also
    // meets the boss's condition for the checks that follow.
    player.SetUseCount(30, false);
    EXPECT_EQ(player.GetRemainingKills(1, false, false), 0) << "never below 0";
    EXPECT_FALSE(player.IsBossReady(floor)) << "an unnamed floor has no boss";
    floor.bossKey = "rat";
    EXPECT_TRUE(player.IsBossReady(floor)) << "the boss the floor's entry picked names it";
    // On a built-in floor the picked boss key is ignored but the floor's name still counts. The
    // kind and both texts are put back afterwards, so that the next check rests on the name of a
    // numbered floor.
    definition->Kind = FloorKind::BuiltIn;
    EXPECT_FALSE(player.IsBossReady(floor)) << "the intro level's pick is no boss to come";
    floor.name = "golem";
    EXPECT_TRUE(player.IsBossReady(floor)) << "a name still names it";
    floor.name.clear();
    definition->Kind = FloorKind::Numbered;
    floor.bossKey.clear();
    floor.name = "golem";
    EXPECT_TRUE(player.IsBossReady(floor));
    // Three kills leave 22 of 25, so the named boss is held back until the floor switch overrides
    // the count. The switch is static, hence the reset straight after its check.
    player.SetUseCount(3, false);
    EXPECT_FALSE(player.IsBossReady(floor));
    PlayerRules::FloorDebug() = true;
    EXPECT_TRUE(player.IsBossReady(floor)) << "the floor switch brings it";
    PlayerRules::FloorDebug() = false;

    // A player without characters is asked for 0 kills and so has 0 remaining. Code that shows the
    // count must tell this from a finished floor, since the numbers are the same.
    Player heroless;
    EXPECT_EQ(heroless.GetRequiredKills(1, false, false), 0) << "no hero, nothing asked, no error";
    EXPECT_EQ(heroless.GetRemainingKills(1, false, false), 0);
}

// Event handlers set a dirty flag and Update does the work, so several kills in one frame cost one
// refresh. The view is another matter: Update follows changes of phase, name and battlefield that
// no handler announced.
TEST_F(ProgressWorld, TheTextAndTheBarFollowTheKillsOnceAFrameAndTheDifficultyReplacesThemWhenTheBossMayCome)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    EXPECT_FALSE(progressView->get_activeSelf()) << "hidden until the first refresh";
    // Before the floor's entry is done its allowance is not set: no count, not "none left".
    model->currentFloor->phase = 0;
    panel->Update();
    EXPECT_TRUE(progressView->get_activeSelf());
    EXPECT_EQ(Text(), "");
    model->currentFloor->phase = 4;
    panel->Update();
    EXPECT_FALSE(difficultyView->get_activeSelf());
    EXPECT_EQ(Text(), "25 kills left");
    EXPECT_FLOAT_EQ(bar->get_TargetValue(), 0.0f);

    // Two kills come before one Update, so the text goes from 25 straight to 23.
    Kill();
    Kill();
    EXPECT_TRUE(panel->get_ProgressDirty());
    EXPECT_EQ(Text(), "25 kills left") << "a handler only marks the panel";
    panel->Update();
    EXPECT_FALSE(panel->get_ProgressDirty());
    EXPECT_EQ(Text(), "23 kills left");
    // 2 / 25 is 0.08, which the least value of a started bar raises to 0.1.
    EXPECT_FLOAT_EQ(bar->get_TargetValue(), 0.1f) << "two of 25 show a tenth";
    // A frame without a change must not log. The two expected lines are for 25 and 23, so the
    // refresh in phase 0, which had no count to show, added none either.
    panel->Update();
    EXPECT_EQ(MessagesWith(log, "progress panel reads").size(), 2u) << "one line a change, not one a frame";

    // The count is set to 24 directly, and the kill then makes it 25 and marks the panel, so the
    // last step reaches the panel the way a real kill does.
    model->player->SetUseCount(24, false);
    Kill();
    panel->Update();
    EXPECT_EQ(Text(), "No kills left");
    EXPECT_FLOAT_EQ(bar->get_TargetValue(), 1.0f);
    EXPECT_TRUE(progressView->get_activeSelf()) << "an unnamed floor has no boss to rate";

    // A named floor with none left: the difficulty view in the fight, nothing before it.
    model->currentFloor->name = "golem";
    model->currentFloor->phase = 2;
    panel->Update();
    EXPECT_FALSE(progressView->get_activeSelf());
    EXPECT_FALSE(difficultyView->get_activeSelf());
    model->currentFloor->phase = 4;
    panel->Update();
    EXPECT_TRUE(difficultyView->get_activeSelf());
    EXPECT_FALSE(progressView->get_activeSelf());

    // The fight's end hides both.
    model->currentFloor->battlefield->finished = 2;
    panel->Update();
    EXPECT_FALSE(difficultyView->get_activeSelf());
    EXPECT_FALSE(progressView->get_activeSelf());
}

// Follows one boss bar through view changes that must keep it and one that must hide it, and
// checks that the ready effect belongs to the animated refresh that reaches zero.
TEST_F(ProgressWorld, TheBossStagesBarStaysThroughItsFightAndTheReadyEffectPlaysOnTheKillThatEndsTheCount)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    if (!LocalizedText::ActiveTable().ContainsKey("character.rat.name"))
        LocalizedText::ActiveTable().Add("character.rat.name", "Rat");
    Character boss;
    boss.Name = "Unit 7";
    boss.Prototype = std::make_shared<CharacterPrototype>();
    boss.Prototype->DisplayName = "character.rat.name";
    EXPECT_FALSE(bossBar->get_activeSelf()) << "hidden from the start";
    // The first Update takes the view from Hidden to Progress, a change that hides the boss bar.
    // It has to run before SetCharacter, or the bar just shown would be hidden again by the next
    // frame.
    panel->Update();
    ASSERT_TRUE(progressView->get_activeSelf());

    // The boss stage shows its character while kills remain; the kills' view staying does not hide it.
    panel->SetCharacter(&boss);
    EXPECT_TRUE(bossBar->get_activeSelf());
    EXPECT_EQ(bossName->get_text()->ToUTF8(), "RAT") << "its display name, upper-cased";
    EXPECT_FLOAT_EQ(bossHealth->get_TargetValue(), 1.0f);
    // From here the view goes from Progress to Progress, so the rule for hiding is not met however
    // many frames pass.
    for (int frame = 0; frame < 3; ++frame)
        panel->Update();
    EXPECT_TRUE(bossBar->get_activeSelf());

    // The kill that ends the count: the ready effect, on the animated update only.
    model->player->SetUseCount(23, false);
    panel->UpdateProgress(true);
    Kill();
    panel->Update();
    EXPECT_EQ(Text(), "1 kill left");
    EXPECT_TRUE(MessagesWith(log, "the progress panel's ready effect plays").empty());
    Kill();
    panel->Update();
    EXPECT_EQ(Text(), "No kills left");
    EXPECT_TRUE(ready->get_isPlaying());
    EXPECT_EQ(MessagesWith(log, "the progress panel's ready effect plays").size(), 1u);
    // The count is still 0 here, so a refresh that looked at the count alone would play the effect
    // a second time.
    panel->UpdateProgress(true);
    EXPECT_EQ(MessagesWith(log, "the progress panel's ready effect plays").size(), 1u) << "not on an instant update";

    // The named floor's boss may come: the kills' view goes, and the bar with it, once.
    model->currentFloor->name = "rat";
    panel->Update();
    EXPECT_TRUE(difficultyView->get_activeSelf());
    EXPECT_FALSE(bossBar->get_activeSelf());
    // The stage shows its boss again: the difficulty view waiting for the fight, then showing, keeps it.
    panel->SetCharacter(&boss);
    // Phase 6 gives DifficultyHidden and phase 4 gives Difficulty again. Neither change involves
    // the Progress view, so the bar shown a moment ago stays through both.
    model->currentFloor->phase = 6;
    panel->Update();
    model->currentFloor->phase = 4;
    panel->Update();
    EXPECT_TRUE(bossBar->get_activeSelf());
    // Two lines match the two SetCharacter calls. The single hidden line is the move to the
    // difficulty view, which means that the first Update, finding the bar already hidden, logged
    // nothing.
    EXPECT_EQ(MessagesWith(log, "the progress panel's boss bar shows \"RAT\" (Unit 7)").size(), 2u);
    EXPECT_EQ(MessagesWith(log, "the progress panel's boss bar is hidden").size(), 1u);
    // A null character is how a caller takes the bar away, whatever the view is.
    panel->SetCharacter(nullptr);
    EXPECT_FALSE(bossBar->get_activeSelf());
}

// Entering a floor hides the boss bar directly, without a view change, and sets the two marks as
// opposites from whether a run is active.
TEST_F(ProgressWorld, TheModeMarksFollowTheModeRunAndTheBossBarGoesWhenAFloorIsEntered)
{
    Character boss;
    boss.Name = "Unit 3";
    panel->SetCharacter(&boss);
    ASSERT_TRUE(bossBar->get_activeSelf());
    EXPECT_EQ(bossName->get_text()->ToUTF8(), "UNIT 3") << "without a prototype, its own name";
    auto record = std::make_shared<ModeRunRecord>();
    record->id = "run";
    model->player->modeState.runs.Set("run", record);
    // Ending on false checks that the marks switch back after a run, and not just that they can be
    // switched on.
    for (const bool run : {false, true, false})
    {
        model->player->modeState.SetActiveRun(run ? NullableText(std::string("run")) : NullableText());
        ASSERT_EQ(model->player->modeState.get_IsRunActive(), run);
        panel->OnFloorEntered(model->currentFloor.get());
        EXPECT_FALSE(bossBar->get_activeSelf());
        EXPECT_EQ(noMode->get_activeSelf(), !run);
        EXPECT_EQ(mode->get_activeSelf(), run);
    }
}

// The two dirty flags are separate. The kills' flag needs a fallen character that is not a hero
// and a killer, while the enemies' bar has to be worked out again for an enemy's death however it
// came.
TEST_F(ProgressWorld, OnlyKillsByAnyoneOfNonHeroesMarkTheBarAndAHerolessPlayerShowsNothing)
{
    // Settles the flags left by the set-up, so that any flag found later was raised by the handler
    // called just before it.
    panel->Update();
    Character hero;
    hero.IsHero = true;
    Character enemy;
    enemy.IsEnemy = true;
    panel->OnCharacterDied(&hero, &enemy, false, {});
    EXPECT_FALSE(panel->get_ProgressDirty()) << "a fallen hero";
    EXPECT_TRUE(panel->get_EnemyBarDirty() == false);
    panel->OnCharacterDied(&enemy, nullptr, false, {});
    EXPECT_FALSE(panel->get_ProgressDirty()) << "no killer";
    EXPECT_TRUE(panel->get_EnemyBarDirty()) << "an enemy less on the floor";
    panel->OnFloorsAdvanced(model->player.get(), 1, 2, 0);
    EXPECT_TRUE(panel->get_ProgressDirty());

    // Without a hero the remaining count is 0, which would read as a finished floor. The refresh
    // must leave the old text alone in that case.
    model->player->characters.clear();
    panel->UpdateProgress(true);
    EXPECT_EQ(Text(), "25 kills left") << "no count without a hero, rather than \"none left\"";
}

// The toggle and the stored option feed each other, so the log is used to prove that showing a
// value does not store it and that one change is stored once.
TEST_F(ProgressWorld, TheFloorOptionsRowShowsOnNumberedFloorsWithTheStoredValueAndItsToggleAndCaptionStoreTheChange)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    if (!LocalizedText::ActiveTable().ContainsKey(Hud::HudProgressPanel::kFirstLabelKey))
        LocalizedText::ActiveTable().Add(Hud::HudProgressPanel::kFirstLabelKey, "Floor option");
    const Ref<OrvanEngine::GameObject> row = Child(panel->get_gameObject(), "ToggleRow");
    const Ref<OrvanEngine::GameObject> toggleObject = Child(row, "Toggle");
    const Ref<OrvanEngine::UI::Toggle> toggle = toggleObject->AddComponent<OrvanEngine::UI::Toggle>();
    const Ref<OrvanEngine::UI::Text> caption = Child(row, "Caption")->AddComponent<OrvanEngine::UI::Text>();
    const Ref<OrvanEngine::UI::Text> shadow = Child(row, "CaptionShadow")->AddComponent<OrvanEngine::UI::Text>();
    panel->ToggleRow = row;
    panel->FloorToggle = toggle;
    panel->LabelA = caption;
    panel->LabelB = shadow;
    // Awake runs a second time because the row and its labels were assigned after the fixture's
    // own call. This run fills both labels from the table in upper case.
    panel->Awake();
    EXPECT_EQ(caption->get_text()->ToUTF8(), "FLOOR OPTION");
    EXPECT_EQ(shadow->get_text()->ToUTF8(), "FLOOR OPTION") << "the shadow reads the caption's text";

    Player& player = *model->player;
    // The option is stored before the floor is bound, so SetFloor has to turn the toggle on
    // itself. The empty log then shows that this did not come back as a change by the player.
    player.floorToggle = true;
    panel->SetFloor(0);
    EXPECT_FALSE(row->get_activeSelf()) << "floor 0 offers no option";
    panel->SetFloor(2);
    EXPECT_TRUE(row->get_activeSelf());
    EXPECT_TRUE(toggle->get_isOn()) << "the toggle shows what is stored";
    EXPECT_TRUE(MessagesWith(log, "the floor option is set").empty()) << "showing the stored value stores nothing";
    EXPECT_EQ(MessagesWith(log, "floor option is offered on floor 2 and reads on").size(), 1u);

    // Changing the toggle goes through its change handler, as a click would, and the handler
    // writes to the player.
    toggle->set_isOn(false);
    EXPECT_FALSE(player.floorToggle) << "the player's switch is stored";
    EXPECT_EQ(MessagesWith(log, "the floor option is set off on floor 2").size(), 1u);
    // A flip stores the value and then moves the toggle to match. If that move were handled as a
    // change too, the count would be 3 instead of 2.
    panel->FlipFloorToggle();
    EXPECT_TRUE(player.floorToggle);
    EXPECT_TRUE(toggle->get_isOn()) << "the toggle shows the flipped value";
    EXPECT_EQ(MessagesWith(log, "the floor option is set").size(), 2u) << "a flip is one change, not two";

    // In a mode run the run's own option shows and changes; the record's stays.
    const auto run = std::make_shared<ModeRunRecord>();
    player.modeState.runs.Set("run", run);
    player.modeState.SetActiveRun(std::string("run"));
    // Binding the floor again reads the option of the run, which is off, while the toggle still
    // stands on from the record.
    panel->SetFloor(3);
    EXPECT_FALSE(toggle->get_isOn());
    toggle->set_isOn(true);
    EXPECT_TRUE(run->floorToggle);
    EXPECT_EQ(MessagesWith(log, "the floor option is set on in the mode run on floor 3").size(), 1u);
    player.modeState.SetActiveRun(std::nullopt);
}

// The panel takes one handler on each of six chains. Enabling twice must still leave one, since a
// doubled handler would run twice for each event.
TEST_F(ProgressWorld, SubscriptionsComeAndGoWithEnableAndDisable)
{
    // The hub is registered after the panel was built, so the first OnDisable meets a hub on which
    // the panel has no handlers. It must leave the counts at 0 and not go below or fail.
    auto hub = std::make_shared<ProgressHub>();
    ServiceRegistry::set_Events(hub);
    const auto counts = [&] {
        GameEventChains& c = hub->Chains();
        return std::vector<int32_t>{c.FloorEntered.Count(), c.FloorPhaseChanged.Count(), c.DamageDealt.Count(),
                                    c.CharacterDied.Count(), c.FloorsAdvanced.Count(), c.AugmentAdded.Count()};
    };
    const std::vector<int32_t> none(6, 0), one(6, 1);
    panel->OnDisable();
    EXPECT_EQ(counts(), none);
    panel->OnEnable();
    EXPECT_EQ(counts(), one);
    panel->OnDisable();
    EXPECT_EQ(counts(), none);
    panel->OnEnable();
    panel->OnEnable();
    EXPECT_EQ(counts(), one);
    panel->OnDisable();
}
// The difficulty view takes the look of its rating: the name in lower case, the icon, the colour and
// the pulse; the same rating again changes nothing, and a rating without a look is logged once.
TEST_F(ProgressWorld, TheDifficultyViewTakesItsRatingsLookOnceAndLogsARatingWithoutOne)
{
    // The override is static, so the old value is kept here and put back in the last line of the
    // test.
    const int32_t keptTier = AppSettings::TierOverride;
    AppSettings::TierOverride = 3;
    for (const auto& [key, text] : {std::pair{"test.rating.mild", "Mild"}, {"test.rating.grim", "GRIM"}})
        if (!LocalizedText::ActiveTable().ContainsKey(key))
            LocalizedText::ActiveTable().Add(key, text);
    const Ref<OrvanEngine::GameObject> iconObject = Child(difficultyView, "Icon");
    const Ref<OrvanEngine::UI::Image> icon = iconObject->AddComponent<OrvanEngine::UI::Image>();
    // The object is off while the pulse is added, so the pulse cannot be enabled before its source
    // image is set.
    iconObject->SetActive(false);
    const Ref<UiPulse> pulse = iconObject->AddComponent<UiPulse>();
    pulse->SourceImage = icon;
    iconObject->SetActive(true);
    const Ref<OrvanEngine::UI::Text> name = Child(difficultyView, "Name")->AddComponent<OrvanEngine::UI::Text>();
    panel->DifficultyGraphic = icon;
    panel->DifficultyName = name;
    panel->DifficultyPulse = pulse;
    // Two separate sprites let the checks compare by identity and tell which entry's icon is
    // shown.
    const Ref<OrvanEngine::Sprite> mildIcon = OrvanEngine::New<OrvanEngine::Sprite>(), grimIcon = OrvanEngine::New<OrvanEngine::Sprite>();
    // Builds one look as a child of the difficulty view. The key is what a rating is matched by,
    // and the name key is what the shown text is looked up with.
    auto entry = [&](const char* key, const char* nameKey, const Ref<OrvanEngine::Sprite>& sprite, OrvanEngine::Color colour, bool pulses) {
        const Ref<Hud::HudDifficultyEntry> e = Child(difficultyView, key)->AddComponent<Hud::HudDifficultyEntry>();
        e->Key = OrvanEngine::String::New(key);
        e->NameKey = OrvanEngine::String::New(nameKey);
        e->Icon = sprite;
        e->Colour = colour;
        e->Pulse = pulses;
        return e;
    };
    // Two looks are filled in, easy and deadly. No entry has the key rating.fair, which the error
    // case further down depends on.
    panel->Difficulty0 = entry("rating.easy", "test.rating.mild", mildIcon, OrvanEngine::Color(1, 1, 1, 1), false);
    panel->Difficulty2 = entry("rating.deadly", "test.rating.grim", grimIcon, OrvanEngine::Color(1, 0.5f, 0.25f, 1), true);
    // A named floor with all 25 kills used makes the boss ready, and the fixture's phase 4 puts
    // the difficulty view on screen, where a rating is applied.
    model->currentFloor->name = "golem";
    model->player->SetUseCount(25, false);

    OrvanEngine::scripttest::ScriptLogCapture log;
    // Counts the messages that begin with this text: rfind with position 0 can match nowhere but
    // at the start.
    auto ratings = [&log] {
        const std::vector<std::string> messages = log.Messages();
        return std::count_if(messages.begin(), messages.end(), [](const std::string& m) { return m.rfind("HUD: the progress panel rates", 0) == 0; });
    };
    const std::string deadly = "rating.deadly", easy = "rating.easy", fair = "rating.fair";
    panel->set_DifficultyOverride(&deadly);
    panel->Update();
    ASSERT_TRUE(difficultyView->get_activeSelf());
    EXPECT_EQ(name->get_text()->ToUTF8(), "grim");
    EXPECT_EQ(icon->get_sprite(), grimIcon);
    EXPECT_EQ(icon->get_color(), OrvanEngine::Color(1, 0.5f, 0.25f, 1));
    EXPECT_TRUE(pulse->get_enabled());
    EXPECT_TRUE(pulse->get_IsPlayingTemporary()) << "a new rating plays the pulse";
    EXPECT_EQ(panel->get_DifficultyKey(), deadly);
    EXPECT_EQ(ratings(), 1);

    // The same rating in later frames: nothing is set or logged again.
    name->set_text(OrvanEngine::String::New("kept"));
    panel->Update();
    panel->Update();
    EXPECT_EQ(name->get_text()->ToUTF8(), "kept");
    EXPECT_EQ(ratings(), 1);

    panel->set_DifficultyOverride(&easy);
    panel->Update();
    EXPECT_EQ(name->get_text()->ToUTF8(), "mild");
    EXPECT_EQ(icon->get_sprite(), mildIcon);
    EXPECT_EQ(icon->get_color(), OrvanEngine::Color(1, 1, 1, 1));
    EXPECT_FALSE(pulse->get_enabled()) << "this look does not pulse";

    // A rating with no look: one error, the view as it was.
    log.Clear();
    // Two frames give one error because the panel takes fair as its shown key even though no look
    // was found, so the second frame sees no change. The name and icon stay those of the easy
    // rating, and a caller must not read the shown key as proof of what is on screen.
    panel->set_DifficultyOverride(&fair);
    panel->Update();
    panel->Update();
    EXPECT_TRUE(log.ExpectRecords({{"HUD: the progress panel has no difficulty entry rating.fair", OrvanEngine::LogType::Error}}));
    EXPECT_EQ(name->get_text()->ToUTF8(), "mild");
    EXPECT_EQ(panel->get_ShownDifficultyKey(), fair);

    // With no override and none of the rating's services there is nothing to rate: the view keeps its look.
    log.Clear();
    // With nothing to rate the current key is empty, but the shown key keeps its last value. The
    // empty key is therefore not handled as a new rating, and no missing entry is logged for it.
    panel->set_DifficultyOverride(nullptr);
    panel->Update();
    EXPECT_EQ(panel->get_DifficultyKey(), "");
    EXPECT_EQ(panel->get_ShownDifficultyKey(), fair);
    EXPECT_TRUE(log.ExpectNothing());
    AppSettings::TierOverride = keptTier;
}

// The panel settles once after each binding, in the fight's phases, never while a menu moves.
TEST_F(ProgressWorld, TheLateRefreshRunsOnceABindingInTheFightAndWaitsForAnIdleMenuManager)
{
    const Ref<MenuManager> menus = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    Ui::ServiceRegistry::set_MenuManager(menus);
    const struct
    {
        const char* name;
        int32_t phase;
        bool busy;
        bool done;
    } cases[] = {
        {"before the fight", 2, false, false},
        {"in the fight while a menu moves", 4, true, false},
        {"in phase 3", 3, false, true},
        {"in the fight", 4, false, true},
        {"after it", 5, false, false},
    };
    OrvanEngine::scripttest::ScriptLogCapture log;
    for (const auto& c : cases)
    {
        // Binding the floor clears the done flag, so each row starts fresh. Without it the flag
        // set in phase 3 would carry into the rows after it.
        panel->SetFloor(1);
        model->currentFloor->phase = c.phase;
        menus->set_IsBusy(c.busy);
        panel->LateUpdate();
        EXPECT_EQ(panel->get_LateRefreshDone(), c.done) << c.name;
    }
    // Once done it waits for the next binding.
    log.Clear();
    panel->LateUpdate();
    EXPECT_TRUE(log.ExpectNothing());
    panel->SetFloor(2);
    EXPECT_FALSE(panel->get_LateRefreshDone());
    // The fixture's TearDown names the game and the events but not the menu manager, so the test
    // takes its own out of the UI registry.
    menus->set_IsBusy(false);
    Ui::ServiceRegistry::set_MenuManager(nullptr);
}
} // namespace
} // namespace Game::test
