// Settings that reload the app and the simulated absence: each acts only in the
// hub (a current floor with its battlefield, in phase 4, and a player), saves
// what it changed and then reloads; a request that changes nothing (tier 0 or
// the device's tier, no language or the current one) neither saves nor reloads.
// Also the new day (00:00 of the server clock's day), the input switch and the
// profile's rename through its console word.
#include <gtest/gtest.h>

#include "Game/Tests/CountedSaveFiles.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/DeviceTier.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Events/Missions.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Floors/FloorRollContext.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Operations/ModelOperations.h"
#include "Game/Gameplay/Operations/PlayerStartupOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/GameplayCommands.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/CoreServices/AppServices.h"
#include "ScriptApi/GameObject.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"

namespace Game::test
{
namespace
{
// The tests share process-wide hooks: the save files, the reload action, the tier override and the
// service registries. SetUp swaps in counting or fresh ones and TearDown puts back or clears each,
// so a test reads `files->writes` and `reloads` as plain counts from zero.
struct SettingsOpsWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<ISaveFiles> realFiles;
    std::shared_ptr<CountedSaveFiles> files = std::make_shared<CountedSaveFiles>();
    std::function<void()> realReload;
    int32_t reloads = 0;
    int32_t tierBefore = 0;
    std::shared_ptr<TextLocalizer> localizer;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The device queries the tier reads, whichever tests ran before.
        CoreTestDevice::Reset();
        // The real object has to be taken before the next line overwrites the slot it came from,
        // or TearDown would have nothing to put back. The reload action below follows the same
        // order.
        realFiles = ISaveFiles::Current();
        ISaveFiles::Current() = files;
        realReload = SettingsOps::Reload();
        // The lambda holds this fixture's address, so it must be out of the slot before the
        // fixture is destroyed; TearDown sees to that.
        SettingsOps::Reload() = [this] { ++reloads; };
        tierBefore = AppSettings::TierOverride;
        model->player = std::make_shared<Player>();
        HubFloor();
        ServiceRegistry::set_Game(model);
        // With the localizer set to English, a request for English counts as the current language
        // and one for French as a change.
        localizer = std::make_shared<TextLocalizer>();
        localizer->set_Language(OrvanEngine::SystemLanguage::English);
        Core::ServiceRegistry::set_Localizer(localizer);
    }
    void TearDown() override
    {
        Core::ServiceRegistry::set_Localizer(nullptr);
        // What the published operations filled: a later case's currency gain would level up through them.
        CurrencyOps::LevelUpStep() = nullptr;
        ILootFacts::Current().reset();
        IFloorRollFacts::Current().reset();
        Player::RewardGrant() = nullptr;
        AppSettings::TierOverride = tierBefore;
        SettingsOps::Reload() = realReload;
        ISaveFiles::Current() = realFiles;
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    // Builds a fresh floor each time, which lets a test damage the floor and come back to a valid
    // hub with one call.
    void HubFloor()
    {
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->battlefield = std::make_shared<Battlefield>();
        model->currentFloor->phase = 4;
    }
};

TEST_F(SettingsOpsWorld, OutsideTheHubNothingChangesIsSavedOrReloaded)
{
    struct Case
    {
        const char* what;
        // Breaks one of the hub's conditions in the model it is given and leaves the player in
        // place.
        std::function<void(GameModel&)> spoil;
    };
    const std::vector<Case> cases = {
        {"another phase", [](GameModel& m) { m.currentFloor->phase = 3; }},
        {"no battlefield", [](GameModel& m) { m.currentFloor->battlefield.reset(); }},
        {"no floor", [](GameModel& m) { m.currentFloor.reset(); }},
    };
    for (const Case& c : cases)
    {
        // The round before left a damaged floor. Without the rebuild the second case would still
        // carry phase 3, and it would no longer be the missing battlefield alone that stops the
        // request.
        HubFloor();
        c.spoil(*model);
        // Picks a tier that differs from the device's (1 gives 2, anything else gives 1). The
        // request would be a real change in the hub, so nothing but the damaged floor can hold it
        // back.
        const int32_t otherTier = DeviceTier::Get() == 1 ? 2 : 1;
        SettingsOps::SetQualityTier(otherTier);
        SettingsOps::SetLanguage(OrvanEngine::SystemLanguage::French);
        ProgressOps::SimulateAbsence(360);
        EXPECT_EQ(AppSettings::TierOverride, tierBefore) << c.what;
        EXPECT_TRUE(player().storedLanguage.empty()) << c.what;
        EXPECT_EQ(player().progressBudget, 0) << c.what;
        // Both counters run on over all the cases, so one write or reload in an early case also
        // fails the later ones.
        EXPECT_EQ(files->writes, 0) << c.what;
        EXPECT_EQ(reloads, 0) << c.what;
    }
}

TEST_F(SettingsOpsWorld, ATierOrLanguageThatChangesNothingIsIgnoredAndAChangeIsSavedThenReloaded)
{
    // Four requests in a row, two tiers and two languages, and the counts are read once after
    // them: any one of them saving or reloading would show.
    SettingsOps::SetQualityTier(0);
    SettingsOps::SetQualityTier(DeviceTier::Get());
    SettingsOps::SetLanguage(OrvanEngine::SystemLanguage::Unknown);
    SettingsOps::SetLanguage(OrvanEngine::SystemLanguage::English);
    EXPECT_EQ(files->writes, 0);
    EXPECT_EQ(reloads, 0);

    // 3 becomes 2 and any other tier becomes 3, so the request differs from the device's tier
    // whatever the device reports.
    const int32_t otherTier = DeviceTier::Get() == 3 ? 2 : 3;
    SettingsOps::SetQualityTier(otherTier);
    EXPECT_EQ(AppSettings::TierOverride, otherTier);
    EXPECT_EQ(files->writes, 1);
    EXPECT_EQ(reloads, 1);

    // Through the console word, as typed.
    ConsoleOperations::Get().SetLanguage(OrvanEngine::SystemLanguage::French);
    // The language is stored by its name as text, not by its number.
    EXPECT_EQ(player().storedLanguage, "French");
    EXPECT_EQ(files->writes, 2);
    EXPECT_EQ(reloads, 2);
}

TEST_F(SettingsOpsWorld, AnAbsenceAddsToTheBudgetAndMovesEveryRunningTimerAndClaimWaitBack)
{
    // TearDown does not restore this seam, so the test keeps the old object and puts it back
    // itself once the operation has run.
    const std::shared_ptr<IPlayerGoals> keptGoals = GameplaySeams::Players();
    GameplaySeams::Players() = std::make_shared<PlayerGoalState>();
    // Starting at 10 tells adding from setting: the result must be 21610, not 21600.
    player().progressBudget = 10;
    player().timers.Set("Potion", 100000);
    // Shorter than the absence on purpose: 5000 - 21600 is -16600, so a timer may go below zero
    // and is not held at it.
    player().timers.Set("Chest", 5000);
    // A goal whose claim wait runs, one whose wait has not started, and a mission's running one.
    auto waiting = std::make_shared<Goal>();
    // Claimable together with a completion time is what makes the wait a running one. The idle
    // goal below has a completion time too but is not claimable, which is why it must not move.
    waiting->Claimable = true;
    waiting->CompletionTime = 90000;
    waiting->ClaimWait = 3600;
    auto idle = std::make_shared<Goal>();
    idle->CompletionTime = 70000;
    player().goals.Goals = {waiting, idle};
    auto mission = std::make_shared<MissionRecord>();
    auto missionGoal = std::make_shared<Goal>();
    missionGoal->Claimable = true;
    missionGoal->CompletionTime = 80000;
    mission->Goals.Goals = {missionGoal};
    // Goals inside a mission hang off a different list than the player's own, so this one shows
    // that the operation walks both.
    player().missions.ByKey.Set("event.a", mission);
    SimulateAbsenceOp op(360);
    // The first MoveNext runs the routine up to its first pause. False means it ended there, so
    // all its effects are in place for the checks below.
    EXPECT_FALSE(op.Run()->MoveNext());
    GameplaySeams::Players() = keptGoals;
    // The absence is given in minutes and the budget is kept in seconds: 360 * 60 = 21600, the
    // same amount every time below moves back by.
    EXPECT_EQ(player().progressBudget, 10 + 360 * 60);
    EXPECT_EQ(player().timers.Get("Potion"), 100000 - 21600);
    EXPECT_EQ(player().timers.Get("Chest"), 5000 - 21600);
    EXPECT_EQ(waiting->CompletionTime, 90000 - 21600) << "a running claim wait started that much earlier";
    EXPECT_EQ(waiting->ClaimWait, 3600);
    EXPECT_EQ(idle->CompletionTime, 70000) << "a wait that does not run stays";
    EXPECT_EQ(missionGoal->CompletionTime, 80000 - 21600);
    EXPECT_EQ(files->writes, 1);
    EXPECT_EQ(reloads, 1);
}
TEST_F(SettingsOpsWorld, ANewDayStartsAtMidnightOfTheClocksDayAndTheInputSwitchTogglesBack)
{
    // The last pair needs division that rounds down: one second before zero belongs to the day
    // starting at -86400, where plain integer division would give 0. For 1700000000 the whole days
    // are 19675, and 19675 * 86400 = 1699920000.
    const std::vector<std::pair<int64_t, int64_t>> days = {
        {0, 0}, {86399, 0}, {86400, 86400}, {1700000000, 1699920000}, {-1, -86400}};
    for (const auto& [time, start] : days)
        EXPECT_EQ(DayOps::StartOfDay(time), start) << time;

    player().dailyTotal = 12;
    // Read before the operation runs. Should midnight pass in between, the stored start is one day
    // later, hence the range below; together with the remainder check just two values can pass.
    const int64_t before = DayOps::StartOfDay(App::ServiceRegistry::Clock().GetUnixTime());
    StartNewDayOperation day(model->player);
    EXPECT_FALSE(day.Run()->MoveNext());
    EXPECT_EQ(player().dailyTotal, 0);
    EXPECT_GE(player().dailyResetTime, before);
    EXPECT_LE(player().dailyResetTime, before + 86400);
    EXPECT_EQ(player().dailyResetTime % 86400, 0);

    OrvanEngine::Ref<GameplayInput> input = OrvanEngine::New<OrvanEngine::GameObject>("input")->AddComponent<GameplayInput>();
    // The toggle finds its component through the service registry, so the component has to be
    // registered before the first call.
    ServiceRegistry::SetComponent(GameService::Input, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(input.Get()));
    InputOps::Toggle();
    EXPECT_FALSE(input->get_Enabled());
    // The second switch goes through the operation instead of the direct call, and must undo what
    // the first one did.
    ToggleInputOperation toggle;
    EXPECT_FALSE(toggle.Run()->MoveNext());
    EXPECT_TRUE(input->get_Enabled());
    OrvanEngine::Object::DestroyImmediate(input->get_gameObject());
}
TEST_F(SettingsOpsWorld, ARenameCountsOnlyANewNameAndKeepsTheNameCustomBackAtTheDefault)
{
    SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    // This text is the default name that differsFromDefault is measured against.
    texts->Add(Player::kDefaultNameKey, "Wanderer");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    int32_t renamed = 0;
    ServiceRegistry::get_Events()->add_PlayerNameChanged(GameEvent099Handler::Lambda([&renamed](Player*) { ++renamed; }));
    ConsoleOperations::Reset();
    ModelOperations::Publish();
    PlayerProfile& profile = player().profile;
    profile.displayText = "Wanderer";

    // The expected renames are running totals, not the increase of a step: Ann gives 1, Ann again
    // stays at 1, Wanderer gives 2.
    struct Step
    {
        const char* name;
        int32_t renames;
        bool differs;
    };
    // The console word passes the name as typed; the same name again counts nothing.
    for (const Step& step : {Step{"Ann", 1, true}, Step{"Ann", 1, true}, Step{"Wanderer", 2, false}})
    {
        EXPECT_FALSE(RenamePlayerCommand(std::vector<std::string>{step.name}).Run()->MoveNext());
        EXPECT_EQ(profile.displayText, step.name);
        EXPECT_EQ(profile.renameCount, step.renames) << step.name;
        // Stays true even for the last step, where the name is the default again: it records that
        // a name was chosen, while differsFromDefault compares the texts.
        EXPECT_TRUE(profile.customName) << step.name;
        EXPECT_EQ(profile.differsFromDefault, step.differs) << step.name;
    }
    // The event is raised for each of the three runs, also for the repeated name, although the
    // rename count reached just 2.
    EXPECT_EQ(renamed, 3);
    EXPECT_FALSE(player().get_Name()) << "the account name is the online services'";
    // Without the events hub the rename still happens, quietly.
    ServiceRegistry::set_Events(std::shared_ptr<GameSignalHub>());
    // The count goes from 2 to 3 with no hub to tell, so the operation has to allow for a null
    // events hub.
    EXPECT_FALSE(RenamePlayerOperation(model->player, "Bo").Run()->MoveNext());
    EXPECT_EQ(profile.renameCount, 3);
    // The text table and the console operations are not covered by TearDown, so the test resets
    // them itself.
    saved.Restore();
    ConsoleOperations::Reset();
}
} // namespace
} // namespace Game::test
