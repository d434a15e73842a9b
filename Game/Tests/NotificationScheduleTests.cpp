// The local notifications scheduled when the player leaves: the fixed pair, the
// two delays that follow the player's progress (one with its minimum), the
// shortest goal wait, a timed content entry named in the body, test acceleration,
// and the one-shot set-up that holds the menu input while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/StaticTables.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/CoreServices/NotificationSchedule.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/StartupHosts.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
struct ScheduleClock final : IAppServices
{
    int64_t now = 5000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

// Floors 1 to 5; floor 2 has no entries, so the walk goes on without a pass.
struct ScheduleFloors final : IFloorLevels
{
    std::vector<std::string> keys{"f1", "f2", "f3", "f4", "f5"};
    const std::vector<std::string>& LevelKeys() override { return keys; }
    bool HasEntries(const std::string& key) override { return key != "f2"; }
    bool IsMarked(const std::string&) override { return false; }
    bool CurrentFloorIsModeRun() override { return false; }
};

struct NotificationSchedules : GameWorld
{
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    // The texts are added to the active table: the ones there before come back after.
    SavedTextTable texts;
    std::shared_ptr<ScheduleClock> clock = std::make_shared<ScheduleClock>();
    std::shared_ptr<Core::NotificationSetupTrigger> trigger;
    ProgressBalance savedBalance;

    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(config);
        GameplaySeams::AppServices() = clock;
        GameplaySeams::FloorLevels() = std::make_shared<ScheduleFloors>();
        savedBalance = ProgressBalance::Current();
        ProgressBalance& walk = ProgressBalance::Current();
        walk.useCost = 10;
        walk.rewardedUses = 100;
        walk.useReward = [](int32_t floorNumber) { return static_cast<double>(floorNumber); };
        walk.floorPassCost = 20;
        walk.floorPasses = 5;
        walk.allowances = {2, 2, 2, 2, 2, 2};
        walk.rewardMultiplier = 1;
        // The walk from floor 1 with the hero capped at floor 3: floor 1's two uses and
        // its pass (two more), floor 2's two, floor 3's two, then the rest of the 100
        // rewarded uses: 1 floor passed, 100 uses, 6 of them from the allowances.
        model->player = std::make_shared<Player>();
        model->player->characters.push_back(std::make_shared<Character>());
        model->player->levelRecord.HighestFloor = 3;
        model->player->floorIndex = 0;
        ServiceRegistry::set_Game(model);
        BalanceConfig& balance = config->Balance;
        balance.Setting027 = 30;
        balance.Setting030 = 1800;
        balance.Setting220 = 7200;
        balance.Setting221 = true;
        trigger = std::make_shared<Core::NotificationSetupTrigger>();
        trigger->Done = true;
        Core::ServiceRegistry::set_NotificationSetup(trigger);
        App::ServiceRegistry::Catalog() = std::make_shared<App::ContentCatalog>();
        Core::NotificationManager& manager = Core::NotificationManager::Instance();
        manager.UsePlatform = false;
        manager.Pending.clear();
        manager.SetupCalls.clear();
        LocalizedText::ActiveTable().Add("notify.event.body", "The $content$ event ends soon");
        LocalizedText::ActiveTable().Add("group.mage.title", "mage");
    }
    void TearDown() override
    {
        texts.Restore();
        Core::NotificationManager::Instance().Pending.clear();
        Core::NotificationManager::Instance().UsePlatform = true;
        AppSettings::DebugSwitch13 = false;
        ProgressBalance::Current() = savedBalance;
        Core::ServiceRegistry::ClearAll();
        App::ServiceRegistry::ClearAll();
        Ui::ServiceRegistry::set_Input(nullptr);
        ServiceRegistry::ClearServices();
        GameplaySeams::Clear();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    // "<id> <seconds>" of every pending notification, in scheduling order.
    static std::vector<std::string> Pending()
    {
        std::vector<std::string> r;
        for (const Core::NotificationManager::Scheduled& n : Core::NotificationManager::Instance().Pending)
        {
            std::string id;
            for (const NotificationTemplate& t : NotificationTemplates::All())
                if (Core::NotificationSchedule::IdentifierOf(t.Id) == n.Identifier)
                    id = t.Id;
            r.push_back((id.empty() ? std::to_string(n.Identifier) : id) + " " + std::to_string(n.SecondsFromNow));
        }
        return r;
    }
    void AddClaimableGoal(int64_t wait)
    {
        auto goal = std::make_shared<Goal>();
        goal->Claimable = true;
        goal->CompletionTime = clock->now;
        goal->ClaimWait = wait;
        player().goals.Goals.push_back(goal);
    }
};
} // namespace

TEST_F(NotificationSchedules, TheProgressDelaysFollowTheWalkAndTheFirstKeepsItsMinimum)
{
    struct Case
    {
        double useSeconds;
        float passSeconds;
        bool accelerated;
        std::vector<std::string> pending;
    };
    const std::string day = "notify.day 86400", week = "notify.week 604800";
    const Case cases[] = {
        // A: max(7200, 6 x 30 + 1 x 1800 = 1980); B: 100 x 30 + 1800.
        {30, 1800, false, {day, week, "notify.energy 7200", "notify.chest 4800"}},
        // Above the minimum: A 6 x 1000 + 1800; B 100 x 1000 + 1800.
        {1000, 1800, false, {day, week, "notify.energy 7800", "notify.chest 101800"}},
        // B rounds to 0 and is left out; A still has its minimum.
        {0, 0, false, {day, week, "notify.energy 7200"}},
        // Hours become seconds: 7200 s is 2, 4800 s is 1 (whole seconds / 3600).
        {30, 1800, true, {"notify.day 24", "notify.week 168", "notify.energy 2", "notify.chest 1"}},
    };
    for (const Case& c : cases)
    {
        config->Balance.Setting027 = c.useSeconds;
        config->Balance.Setting030 = c.passSeconds;
        AppSettings::DebugSwitch13 = c.accelerated;
        EXPECT_TRUE(Core::NotificationSchedule::ScheduleAll());
        EXPECT_EQ(Pending(), c.pending) << c.useSeconds;
    }
    // Scheduling again replaces the set; without a player only the fixed pair remains.
    AppSettings::DebugSwitch13 = false;
    model->player = nullptr;
    EXPECT_TRUE(Core::NotificationSchedule::ScheduleAll());
    EXPECT_EQ(Pending(), (std::vector<std::string>{day, week}));
    // Before the set-up has run nothing is scheduled.
    trigger->Done = false;
    Core::NotificationManager::Instance().Pending.clear();
    EXPECT_FALSE(Core::NotificationSchedule::ScheduleAll());
    EXPECT_TRUE(Pending().empty());
}

TEST_F(NotificationSchedules, TheGoalWaitAndTheContentNoticeComeLastAndAModeRunKeepsTheNoticeBack)
{
    config->Balance.Setting027 = 1000;
    AddClaimableGoal(900);
    auto entry = std::make_shared<App::ContentEntry>();
    entry->KindName = "Mage";
    entry->EndsAt = App::ServiceRegistry::Clock().GetUnixTime() + 3000;
    App::ServiceRegistry::Catalog()->Entries.push_back(entry);
    Core::NotificationSchedule::ScheduleAll();
    const std::vector<std::string> all = Pending();
    ASSERT_EQ(all.size(), 6u) << ::testing::PrintToString(all);
    EXPECT_EQ(all[4], "notify.offer 900");
    EXPECT_EQ(all[5].substr(0, all[5].find(' ')), "notify.event");
    EXPECT_NEAR(std::stoi(all[5].substr(all[5].find(' ') + 1)), 3000, 1);
    EXPECT_EQ(Core::NotificationManager::Instance().Pending.back().Body, "The mage event ends soon");

    // The goal switch off, or no claimable goal: no goal notification.
    config->Balance.Setting221 = false;
    Core::NotificationSchedule::ScheduleAll();
    EXPECT_EQ(Pending().size(), 5u);
    config->Balance.Setting221 = true;
    player().goals.Goals.front()->Claimable = false;
    Core::NotificationSchedule::ScheduleAll();
    EXPECT_EQ(Pending().size(), 5u);

    // A mode run under way: the four before the notice, no notice.
    auto run = std::make_shared<ModeRunRecord>();
    run->floorIndex = 0;
    player().modeState.runs.Add("run", run);
    player().modeState.SetActiveRun(std::string("run"));
    ASSERT_TRUE(player().modeState.get_IsRunActive());
    Core::NotificationSchedule::ScheduleAll();
    const std::vector<std::string> inRun = Pending();
    EXPECT_EQ(inRun.size(), 4u) << ::testing::PrintToString(inRun);
    EXPECT_TRUE(std::none_of(inRun.begin(), inRun.end(), [](const std::string& p) { return p.rfind("notify.event", 0) == 0; }));
    player().modeState.SetActiveRun(std::nullopt);

    // An entry that ended is not announced; a kind the tables do not know is the
    // null-reference error, and what was scheduled before it stays.
    entry->EndsAt = 0;
    Core::NotificationSchedule::ScheduleAll();
    EXPECT_EQ(Pending().size(), 4u);
    entry->EndsAt = App::ServiceRegistry::Clock().GetUnixTime() + 3000;
    entry->KindName = "";
    EXPECT_THROW(Core::NotificationSchedule::ScheduleAll(), OrvanEngine::NullReferenceException);
    EXPECT_EQ(Pending().size(), 4u);
}

TEST_F(NotificationSchedules, TheSetUpHoldsTheMenuInputUntilTheNextFrameAndRunsOnce)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> inputObject = OrvanEngine::New<OrvanEngine::GameObject>("Input");
    Ui::ServiceRegistry::set_Input(inputObject->AddComponent<Ui::InputController>());
    // The release runs on the app services' host.
    OrvanEngine::Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("Services");
    App::ServiceRegistry::set_Bootstrap(host->AddComponent<App::ServicesBootstrap>());
    auto fresh = std::make_shared<Core::NotificationSetupTrigger>();
    EXPECT_FALSE(fresh->Done) << "the player has no set-up flag";
    fresh->OnSignal(nullptr, "another.flag");
    EXPECT_FALSE(fresh->Done);
    Core::NotificationManager::Instance().SetupCalls.clear();
    fresh->OnSignal(nullptr, Core::NotificationSetupTrigger::kSetupFlag);
    EXPECT_TRUE(fresh->Done);
    Ui::InputController& input = *Ui::ServiceRegistry::get_Input();
    EXPECT_EQ(input.GetInputOverride(Core::NotificationSetupTrigger::kInputSlot), 2);
    EXPECT_FALSE(input.get_InputEnabled());
    const std::vector<std::string> calls = Core::NotificationManager::Instance().SetupCalls;
    EXPECT_EQ(calls, (std::vector<std::string>{"permissions 1 0 0", "badge 1", "remote 0"}));
    // The release waits one frame, then releases the slot every frame of its countdown.
    Frame();
    EXPECT_TRUE(input.get_InputEnabled());
    EXPECT_EQ(input.GetInputOverride(Core::NotificationSetupTrigger::kInputSlot), 0);
    // Done: a second signal runs nothing.
    fresh->Run(true);
    EXPECT_EQ(Core::NotificationManager::Instance().SetupCalls, calls);
    EXPECT_EQ(input.GetInputOverride(Core::NotificationSetupTrigger::kInputSlot), 0);
    OrvanEngine::Object::DestroyImmediate(host);
}
} // namespace Game::test
