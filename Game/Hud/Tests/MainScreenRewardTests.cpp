// The main screen's reward chain: the offline progress's kept coins first; every follow-up reward together, then a reward
// of no type (not during a mode run), then a gem delivery, one a check; what the badge board claims (the pending reward, the
// listed chests) is left alone; a delivery is the player's before its window
// opens, and follow-ups the window could not take stay queued for a later check.
// After them, a level reached for the first time that opens an unlockable, once; then a mode tier reached.
// Before all of them, a server notice: asked for once its window may open, kept
// while it may not.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/UnlockableOps.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/RewardParts.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Content/Competitions.h"
#include "Game/AppServices/ServerNotices.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Config/BossHuntTables.h"
#include "Game/Hud/MainScreen/BossHuntMenu.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
struct MainScreenRewardWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CountedSaveFiles> saves = std::make_shared<CountedSaveFiles>();
    std::shared_ptr<ISaveFiles> keptSaves;

    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        model->player = std::make_shared<Player>();
        auto hero = std::make_shared<Character>();
        hero->Owner = model->player.get();
        model->player->characters.push_back(hero);
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        keptSaves = ISaveFiles::Current();
        ISaveFiles::Current() = saves;
        PresentationSeams::RewardFrames() = std::make_shared<RewardFrameFactsSeam>();
    }
    void TearDown() override
    {
        ISaveFiles::Current() = keptSaves;
        PresentationSeams::RewardFrames() = nullptr;
        ServiceRegistry::ClearServices();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }
    // A reward of the type paying the gems.
    std::shared_ptr<Reward> Queue(int32_t type, double gems = 0)
    {
        auto reward = std::make_shared<Reward>();
        reward->type = type;
        if (gems > 0)
            reward->kind2Shares = {gems};
        model->player->rewards.push_back(reward);
        return reward;
    }
    // Saves kept in memory, and what a reload of one needs: the record's hero and the tables its repairs read.
    std::shared_ptr<CountedSaveFiles> KeepSavesForReload()
    {
        auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
        prototypes->LoadJson(R"({"Id":"hero_knight","DisplayName":"hero","Kind":"Hero","Category":"Hero","Index":1})");
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        ServiceRegistry::set_Inventory(std::make_shared<Inventory>());
        ServiceRegistry::SetObject(GameService::Products, std::make_shared<Products>(TextTable::FromText("p1\n10\n\n0\n", "products")));
        const auto kept = std::make_shared<CountedSaveFiles>();
        ISaveFiles::Current() = kept;
        model->player->characters[0]->PrototypeName = "hero_knight";
        model->player->version = Player::kCurrentVersion;
        return kept;
    }
    // As the start-up's load does.
    static PlayerRef Reload(const std::string& text)
    {
        PlayerParseStatus status = PlayerParseStatus::NotSet;
        PlayerRef loaded = PlayerSaveLoader::Parse(text, status);
        if (loaded)
            loaded->InitializeAfterLoad();
        return loaded;
    }
    std::string Types() const
    {
        std::string out;
        for (const RewardRef& r : model->player->rewards)
            out += std::to_string(r->type) + " ";
        return out;
    }
};

TEST_F(MainScreenRewardWorld, TheFollowUpsComeTogetherBeforeADeliveryAndWhatTheBadgeBoardClaimsIsLeftAlone)
{
    Queue(Reward::kPendingType, 1000);
    Queue(9, 500);   // a listed chest
    Queue(MainScreenController::kFollowUpType, 100);
    Queue(MainScreenController::kGemDeliveryType, 7);
    Queue(MainScreenController::kFollowUpType, 100);
    Queue(MainScreenController::kGemDeliveryType, 40);
    Player& player = *model->player;
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    // No menu manager: every window is refused, as a busy one would be.
    struct Step
    {
        const char* left;   // the queue's types after the check
        double gems;        // held after it
        int32_t saves;      // writes so far
        const char* logged; // part of the chain's line
    };
    const Step steps[] = {
        // The follow-ups are the window's to grant: kept for one that can take them.
        {"2 9 16 28 16 28 ", 0, 0, "2 follow-up rewards are shown, each granted as it is passed; window 26 did not open"},
        {"2 9 16 28 16 28 ", 0, 0, "2 follow-up rewards are shown"},
    };
    for (const Step& s : steps)
    {
        ScriptLogCapture log;
        EXPECT_TRUE(screen->TryShowPendingRewards(player));
        EXPECT_EQ(Types(), s.left);
        EXPECT_EQ(player.GetCurrency(CurrencyKind::Gems), s.gems) << s.logged;
        EXPECT_EQ(saves->writes, s.saves) << s.logged;
        EXPECT_EQ(MessagesWith(log, s.logged).size(), 1u) << s.logged;
    }
    // The window granted the follow-ups as it showed them: the newest delivery is next, granted and
    // saved though its window is refused, then the older one, then nothing.
    std::erase_if(player.rewards, [](const RewardRef& r) { return r->type == MainScreenController::kFollowUpType; });
    const Step deliveries[] = {
        {"2 9 28 ", 40, 1, "a reward of type 28 is granted and shown; window 26 did not open"},
        {"2 9 ", 47, 2, "a reward of type 28 is granted and shown; window 26 did not open"},
    };
    for (const Step& s : deliveries)
    {
        ScriptLogCapture log;
        EXPECT_TRUE(screen->TryShowPendingRewards(player));
        EXPECT_EQ(Types(), s.left);
        EXPECT_EQ(player.GetCurrency(CurrencyKind::Gems), s.gems) << s.logged;
        EXPECT_EQ(saves->writes, s.saves) << s.logged;
        EXPECT_EQ(MessagesWith(log, s.logged).size(), 1u) << s.logged;
    }
    EXPECT_FALSE(screen->TryShowPendingRewards(player)) << "the pending reward and the chest are the badge board's to claim";
    EXPECT_EQ(Types(), "2 9 ");
}
TEST_F(MainScreenRewardWorld, ARewardOfNoTypeComesAfterTheFollowUpsGrantedAndSavedFirstAndWaitsOutAModeRun)
{
    Queue(MainScreenController::kGemDeliveryType, 7);
    Queue(0, 30);
    Queue(MainScreenController::kFollowUpType, 100);
    Player& player = *model->player;
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    auto mode = std::make_shared<ModeController>();
    Mode::ServiceRegistry::set_Controller(mode);
    struct Step
    {
        const char* name;
        bool modeActive;
        bool dropFollowUps;  // the follow-ups' window granted them
        const char* left;
        double gems;
        int32_t saves;
        const char* logged;
    };
    const Step steps[] = {
        {"the follow-ups first", false, false, "28 0 16 ", 0, 0, "1 follow-up rewards are shown"},
        {"during a mode run the delivery", true, true, "0 ", 7, 1, "a reward of type 28 is granted and shown"},
        {"outside it the untyped reward, granted and saved though its window is refused", false, false, "", 37, 2,
         "a reward of no type is granted and shown; window 26 did not open"},
    };
    for (const Step& s : steps)
    {
        mode->SetActive(s.modeActive);
        if (s.dropFollowUps)
            std::erase_if(player.rewards, [](const RewardRef& r) { return r->type == MainScreenController::kFollowUpType; });
        ScriptLogCapture log;
        EXPECT_TRUE(screen->TryShowPendingRewards(player)) << s.name;
        EXPECT_EQ(Types(), s.left) << s.name;
        EXPECT_EQ(player.GetCurrency(CurrencyKind::Gems), s.gems) << s.name;
        EXPECT_EQ(saves->writes, s.saves) << s.name;
        EXPECT_EQ(MessagesWith(log, s.logged).size(), 1u) << s.name;
    }
    EXPECT_FALSE(screen->TryShowPendingRewards(player));
    Mode::ServiceRegistry::set_Controller(nullptr);
}
TEST_F(MainScreenRewardWorld, AFirstReachedLevelThatOpensAnUnlockableIsAnnouncedOnceAfterTheRewards)
{
    UnlockableDefinitions::LoadText("# level\tname\n2\tEmber\n3\tGale\n3\tFrost\n", "unlockables");
    Player& player = *model->player;
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    struct Case
    {
        const char* name;
        bool special;        // the player's special feature flag
        int32_t highest;     // the highest floor the hero has reached
        FloorKind kind;
        int32_t floor;
        int32_t pending;     // the level kept to announce
        size_t unlocks;      // what the list holds for the level asked about
    };
    const Case cases[] = {
        {"a new floor whose level opens one", true, 1, FloorKind::Numbered, 2, 2, 1},
        {"a new floor whose level opens two", true, 2, FloorKind::Numbered, 3, 3, 2},
        {"without the special feature", false, 1, FloorKind::Numbered, 2, 0, 1},
        {"a floor reached before", true, 2, FloorKind::Numbered, 2, 0, 1},
        {"a new floor whose level opens nothing", true, 3, FloorKind::Numbered, 4, 0, 0},
        {"a standard floor", true, 1, FloorKind::Standard, 2, 0, 1},
        {"a special floor", true, 1, FloorKind::Special, 2, 0, 1},
    };
    for (const Case& c : cases)
    {
        MainScreenController& fresh = *OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
        player.flags.clear();
        if (c.special)
            player.flags.push_back(PlayerRules::kSpecialButtonFlag);
        player.characters[0]->Stats.HighestFloor = c.highest;
        auto definition = std::make_shared<FloorDefinition>();
        definition->Kind = c.kind;
        FloorState floor;
        floor.definition = definition;
        floor.floorNumber = c.floor;
        fresh.OnFloorPrepared(&floor);
        EXPECT_EQ(fresh.get_PendingLevel(), c.pending) << c.name;
    }
    // The list answers for the level asked about, and only rebuilds for another one.
    LevelUnlockList list;
    EXPECT_TRUE(list.BringsUnlock(player, 3));
    EXPECT_EQ(list.get_Names(), (std::vector<std::string>{"Gale", "Frost"}));
    EXPECT_FALSE(list.BringsUnlock(player, 5));
    EXPECT_TRUE(list.get_Names().empty());

    // Reached: the queued follow-up comes first, then the level (its window refused without a
    // menu manager, and not asked for again), then nothing.
    player.flags = {PlayerRules::kSpecialButtonFlag};
    player.characters[0]->Stats.HighestFloor = 1;
    auto definition = std::make_shared<FloorDefinition>();
    FloorState floor;
    floor.definition = definition;
    floor.floorNumber = 2;
    screen->OnFloorPrepared(&floor);
    Queue(MainScreenController::kFollowUpType, 100);
    {
        ScriptLogCapture log;
        EXPECT_TRUE(screen->TryShowPendingRewards(player));
        EXPECT_EQ(MessagesWith(log, "follow-up rewards are shown").size(), 1u);
        EXPECT_EQ(MessagesWith(log, "level 2").size(), 0u);
    }
    player.rewards.clear();
    {
        ScriptLogCapture log;
        EXPECT_TRUE(screen->TryShowPendingRewards(player));
        EXPECT_EQ(MessagesWith(log, "Main screen: level 2 is announced; window 27 did not open").size(), 1u);
    }
    EXPECT_EQ(screen->get_PendingLevel(), 0);
    EXPECT_FALSE(screen->TryShowPendingRewards(player));
    UnlockableDefinitions::Clear();
}
// A mode tier reached is announced once (window 27, content 69) with its reward queued before the window
// opens; a player's first check only notes the tier, the same tier again announces nothing, and a tier
// without a record (a hostile save's) is noted with one warning and never announced.
TEST_F(MainScreenRewardWorld, AModeTierReachedIsAnnouncedOnceWithItsRewardQueuedFirstAndTheFirstCheckOnlyNotesIt)
{
    Player& player = *model->player;
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    const std::vector<ModeTierRecord> records = {{1, "mode.tier.1", "level_icon1"}, {2, "mode.tier.2", "level_icon2"}, {3, "mode.tier.3", "level_icon3"}};
    std::vector<ModeTierRow> rows(2);
    rows[0].Tier = 2, rows[0].Threshold = 100, rows[0].RewardKey = ModeTierRow::kCurrencyKey, rows[0].Amount = 15;
    rows[1].Tier = 3, rows[1].Threshold = 300, rows[1].RewardKey = ModeTierRow::kCurrencyKey, rows[1].Amount = 40;
    struct Step
    {
        const char* name;
        int32_t tier;
        bool announced;      // the chain reports it acted
        size_t queued;       // rewards queued by then
        size_t warnings;
    };
    const Step steps[] = {
        {"the first check at tier 2: noted", 2, false, 0, 0},
        {"tier 2 again", 2, false, 0, 0},
        {"tier 3 reached", 3, true, 1, 0},
        {"tier 3 again: not asked for twice, though its window was refused", 3, false, 1, 0},
        {"tier 9 from a hostile save: no record", 9, false, 1, 1},
        {"tier 9 again", 9, false, 1, 0},
        {"back to tier 1: announced, no reward row for it", 1, true, 1, 0},
    };
    for (const Step& s : steps)
    {
        ScriptLogCapture log;
        player.modeState.tier = s.tier;
        player.modeState.points = 320;
        EXPECT_EQ(screen->ShowTierIfChanged(player, records, rows), s.announced) << s.name;
        EXPECT_EQ(player.storedInts.Get(MainScreenController::kAnnouncedTierKey), s.tier) << s.name;
        EXPECT_EQ(player.rewards.size(), s.queued) << s.name;
        EXPECT_EQ(MessagesWith(log, "has no tier record").size(), s.warnings) << s.name;
        EXPECT_EQ(MessagesWith(log, "is announced at 320 points").size(), s.announced ? 1u : 0u) << s.name;
    }
    // The queued reward is the tier's: gems of its row, a delivery the chain shows and grants next.
    ASSERT_EQ(player.rewards.size(), 1u);
    EXPECT_EQ(player.rewards[0]->type, MainScreenController::kGemDeliveryType);
    ASSERT_TRUE(player.rewards[0]->SharesOf(CurrencyKind::Gems));
    EXPECT_EQ(*player.rewards[0]->SharesOf(CurrencyKind::Gems), std::vector<double>{40});
}

TEST_F(MainScreenRewardWorld, ARunItsCompetitionLeftWithoutAResultIsAnnouncedCompletedAndEndedOnce)
{
    Player& player = *model->player;
    player.modeState.set_Owner(&player);
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    // The listed chest types, given back however the case ends.
    struct ListedTypes
    {
        std::vector<int32_t> kept = RewardQueue::ListedTypes();
        ListedTypes() { RewardQueue::ListedTypes() = {7}; }
        ~ListedTypes() { RewardQueue::ListedTypes() = kept; }
    } listed;
    const auto chest = [&](int32_t type, int32_t origin, const char* run) {
        auto reward = std::make_shared<Reward>();
        reward->type = type;
        reward->origin = origin;
        if (run)
            reward->originRef = JsonValue(run);
        player.rewards.push_back(reward);
    };
    struct Case
    {
        const char* name;
        int32_t state;
        bool active;     // the run is the active one
        bool completed;  // announced, completed and ended
    };
    const Case cases[] = {
        {"new", 0, true, false},       {"waiting for its start", 1, true, false}, {"missed", 2, true, true},
        {"withdrawn", 3, true, true},  {"running", 4, true, false},              {"finished", 5, true, false},
        {"completed", 6, true, false}, {"a hostile 9", 9, true, false},          {"a hostile -1", -1, true, false},
        {"missed, not the active run", 2, false, true},
    };
    for (const Case& c : cases)
    {
        player.rewards.clear();
        player.modeState.runs.Clear();
        player.modeState.completedIds.clear();
        auto run = std::make_shared<ModeRunRecord>();
        run->id = "cup-a";
        run->state = c.state;
        player.modeState.runs.Add("cup-a", run);
        player.modeState.SetActiveRun(c.active ? NullableText("cup-a") : NullableText());
        chest(7, Reward::kRunOrigin, "cup-a");   // the run's chest: shown only in its context
        chest(7, Reward::kRunOrigin, "cup-b");   // another run's
        chest(7, 0, nullptr);                    // the main game's
        chest(Reward::kPendingType, Reward::kRunOrigin, "cup-a");  // shown in any context
        const int32_t writes = saves->writes;
        ScriptLogCapture log;
        EXPECT_EQ(screen->ShowModeEntryIfDue(player), c.completed) << c.name;
        EXPECT_EQ(run->state, c.completed ? ModeRunRecord::kCompletedState : c.state) << c.name;
        EXPECT_EQ(player.modeState.completedIds, c.completed ? std::vector<std::string>{"cup-a"} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(player.modeState.get_IsRunActive(), c.active && !c.completed) << c.name;
        EXPECT_EQ(player.rewards.size(), c.completed ? 3u : 4u) << c.name;
        EXPECT_EQ(saves->writes - writes, c.completed ? 1 : 0) << c.name;
        EXPECT_EQ(MessagesWith(log, c.active ? ", completed and ended; window 27" : ", completed; window 27").size(), c.completed ? 1u : 0u) << c.name;
        // Once: the next check finds no run to end.
        EXPECT_FALSE(screen->ShowModeEntryIfDue(player)) << c.name;
    }
    // What the completion left: the other run's chest, the main game's and the pending reward.
    player.rewards.clear();
    player.modeState.runs.Clear();
    auto run = std::make_shared<ModeRunRecord>();
    run->state = 3;
    player.modeState.runs.Add("cup-a", run);
    player.modeState.SetActiveRun(NullableText("cup-a"));
    chest(7, Reward::kRunOrigin, "cup-a");
    chest(7, Reward::kRunOrigin, "cup-b");
    chest(7, 0, nullptr);
    chest(Reward::kPendingType, Reward::kRunOrigin, "cup-a");
    MainScreenController::CompleteModeEntry(player, "cup-a");
    MainScreenController::CompleteModeEntry(player, "cup-a");
    MainScreenController::CompleteModeEntry(player, "cup-unknown");
    ASSERT_EQ(player.rewards.size(), 3u);
    EXPECT_TRUE(RewardQueue::SameOrigin(player.rewards[0]->originRef, NullableText("cup-b")));
    EXPECT_EQ(player.rewards[1]->origin, 0);
    EXPECT_EQ(player.rewards[2]->type, Reward::kPendingType);
    EXPECT_EQ(player.modeState.completedIds, std::vector<std::string>{"cup-a"});
}

TEST_F(MainScreenRewardWorld, AFinishedCompetitionRunPaysItsReachedTiersOnceAndLeavesTheSave)
{
    Player& player = *model->player;
    player.name = NullableText("Ada");
    player.modeState.set_Owner(&player);
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    struct Case
    {
        const char* name;
        int32_t state;
        int32_t points;        // the player's score in the run
        int32_t claimedScore;  // the catalogue's stored claim mark
        int32_t coins1, gems2; // tier 1's coins (threshold 100) and tier 2's gems (300); tier 3 (900) pays 1000 coins
        bool known;            // the catalogue holds the competition
        bool claimed;
        double coins, gems;    // what the queued delivery pays
        int32_t mark;          // the claim mark after
        size_t warnings;
    };
    const Case cases[] = {
        {"two tiers reached", 5, 320, 0, 50, 5, true, true, 50, 5, 300, 0},
        {"the first claimed before", 5, 320, 100, 50, 5, true, true, 0, 5, 300, 0},
        {"every reached tier claimed", 5, 320, 300, 50, 5, true, true, 0, 0, 300, 0},
        {"no tier reached", 5, 40, 0, 50, 5, true, true, 0, 0, 0, 0},
        {"all three", 5, 5000, 0, 50, 5, true, true, 1050, 5, 900, 0},
        {"a hostile stored mark -50", 5, 320, -50, 50, 5, true, true, 50, 5, 300, 0},
        {"a hostile stored mark INT32_MAX", 5, 320, INT32_MAX, 50, 5, true, true, 0, 0, INT32_MAX, 0},
        {"hostile reward values", 5, 320, 0, -7, INT32_MAX, true, true, 0, CompetitionLimits::kTierReward, 300, 1},
        {"a competition not yet read", 5, 320, 0, 50, 5, false, false, 0, 0, 0, 0},
        {"new", 0, 320, 0, 50, 5, true, false, 0, 0, 0, 0},
        {"running", 4, 320, 0, 50, 5, true, false, 0, 0, 0, 0},
        {"completed", 6, 320, 0, 50, 5, true, false, 0, 0, 0, 0},
        {"a hostile 9", 9, 320, 0, 50, 5, true, false, 0, 0, 0, 0},
        {"a hostile -1", -1, 320, 0, 50, 5, true, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        player.rewards.clear();
        player.modeState.runs.Clear();
        player.modeState.completedIds.clear();
        auto run = std::make_shared<ModeRunRecord>();
        run->id = "cup-a";
        run->state = c.state;
        run->points = c.points;
        player.modeState.runs.Add("cup-a", run);
        player.modeState.SetActiveRun(NullableText("cup-a"));
        ModeContentEntry entry;
        entry.Owner = &player;
        entry.Definition.Id = "cup-a";
        entry.Definition.Tiers = {{100, {c.coins1, 0, "", 0, 0}}, {300, {0, c.gems2, "", 0, 0}}, {900, {1000, 0, "", 0, 0}}};
        entry.ClaimedScore = c.claimedScore;
        entry.SetParticipants({{"Ann", "", 0, 0, 0, 0, 0}, {"Ada", "", c.points, 0, 0, 0, 0}});
        const auto find = [&](const std::string& id) { return c.known && id == "cup-a" ? &entry : nullptr; };
        const int32_t writes = saves->writes;
        ScriptLogCapture log;
        EXPECT_EQ(screen->ClaimFinishedRun(player, find), c.claimed) << c.name;
        EXPECT_EQ(player.modeState.runs.ContainsKey("cup-a"), !c.claimed) << c.name;
        if (!c.claimed)
        {
            EXPECT_EQ(run->state, c.state) << c.name;
        }
        EXPECT_EQ(player.modeState.completedIds, c.claimed ? std::vector<std::string>{"cup-a"} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(player.modeState.get_IsRunActive(), !c.claimed) << c.name;
        EXPECT_EQ(saves->writes - writes, c.claimed ? 1 : 0) << c.name;
        const bool pays = c.coins > 0 || c.gems > 0;
        ASSERT_EQ(player.rewards.size(), pays ? 1u : 0u) << c.name;
        if (pays)
        {
            Reward& paid = *player.rewards[0];
            EXPECT_EQ(paid.type, MainScreenController::kGemDeliveryType) << c.name;
            const auto amount = [&paid](CurrencyKind kind) {
                double sum = 0;
                if (const std::vector<double>* shares = paid.SharesOf(kind))
                    for (double v : shares[0])
                        sum += v;
                return sum;
            };
            EXPECT_EQ(amount(CurrencyKind::Coins), c.coins) << c.name;
            EXPECT_EQ(amount(CurrencyKind::Gems), c.gems) << c.name;
        }
        if (c.claimed)
        {
            EXPECT_EQ(entry.ClaimedScore, c.mark) << c.name;
        }
        EXPECT_EQ(MessagesWith(log, "is claimed at").size(), c.claimed ? 1u : 0u) << c.name;
        EXPECT_EQ(MessagesWith(log, "they are clamped").size(), c.warnings) << c.name;
        // Never twice: a second check, and the same run brought back by a save from before the claim.
        EXPECT_FALSE(screen->ClaimFinishedRun(player, find)) << c.name;
        if (c.claimed)
        {
            player.rewards.clear();
            player.modeState.runs.Add("cup-a", run);
            run->state = ModeContentEntry::kRunFinished;
            EXPECT_TRUE(screen->ClaimFinishedRun(player, find)) << c.name;
            EXPECT_TRUE(player.rewards.empty()) << c.name << ": paid again";
        }
    }
}

// A finished run shows its standings first and pays nothing yet; their claim button pays the reached tiers once,
// each part its own delivery (an item the grant does not know left out, with one warning), and completes the run.
// Standings closed without the claim: the next check claims it all the same, in one delivery; nothing twice.
TEST_F(MainScreenRewardWorld, AFinishedRunsStandingsComeFirstAndTheirClaimPaysEachPartOnceOrTheNextCheckDoes)
{
    const std::shared_ptr<Player> player = model->player;
    player->name = NullableText("Ada");
    player->modeState.set_Owner(player.get());
    struct KnownItemsScope
    {
        std::function<bool(const std::string&)> kept = CompetitionItems::Known();
        ~KnownItemsScope() { CompetitionItems::Known() = kept; }
    } known;
    CompetitionItems::Known() = [](const std::string& key) { return key == "wolf"; };
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    ModeContentEntry entry;
    entry.Owner = player.get();
    entry.Definition.Id = "cup-a";
    entry.Definition.Tiers = {{100, {50, 0, "", 0, 0}}, {200, {0, 0, "wolf", 3, 0}}, {250, {0, 0, "sword", 2, 0}}, {300, {0, 5, "", 0, 0}},
                              {900, {1000, 0, "", 0, 0}}};
    const auto find = [&](const std::string& id) { return id == "cup-a" ? &entry : nullptr; };
    const auto start = [&] {
        player->rewards.clear();
        player->modeState.completedIds.clear();
        auto run = std::make_shared<ModeRunRecord>();
        run->id = "cup-a";
        run->state = ModeContentEntry::kRunFinished;
        run->points = 320;
        player->modeState.runs.Set("cup-a", run);
        player->modeState.SetActiveRun(NullableText("cup-a"));
        entry.ClaimedScore = 0;
        entry.SetParticipants({{"Ann", "", 10, 0, 0, 0, 0}, {"Ada", "", 320, 0, 0, 0, 0}});
    };
    const auto parts = [&] {
        std::string out;
        for (const std::shared_ptr<Reward>& r : player->rewards)
        {
            out += std::to_string(r->type) + ":";
            for (CurrencyKind kind : {CurrencyKind::Coins, CurrencyKind::Gems})
                if (const std::vector<double>* shares = r->SharesOf(kind))
                    for (double v : *shares)
                        out += (kind == CurrencyKind::Coins ? "coins " : "gems ") + std::to_string(static_cast<int>(v)) + " ";
            for (const ItemAmountRef& line : r->itemLines)
                out += line->id + " " + std::to_string(line->count) + " ";
            out += "| ";
        }
        return out;
    };

    start();
    const int32_t writes = saves->writes;
    ScriptLogCapture log;
    ASSERT_TRUE(screen->ShowFinishedRun(*player, find));
    EXPECT_EQ(screen->get_FeaturedShown(), std::optional<std::string>("cup-a"));
    EXPECT_TRUE(player->rewards.empty()) << "nothing is paid by the standings";
    EXPECT_EQ(player->modeState.runs.Get("cup-a")->state, ModeContentEntry::kRunFinished);
    EXPECT_EQ(saves->writes, writes);
    EXPECT_EQ(MessagesWith(log, "Main screen: the finished run of cup-a shows its standings at 330 points; window 27 did not open").size(), 1u);

    ASSERT_TRUE(screen->ClaimFeatured(player, "cup-a", find));
    EXPECT_FALSE(screen->get_FeaturedShown());
    EXPECT_EQ(parts(), "28:coins 50 | 28:gems 5 | 28:wolf 3 | ");
    EXPECT_EQ(entry.ClaimedScore, 300);
    EXPECT_FALSE(player->modeState.runs.ContainsKey("cup-a"));
    EXPECT_EQ(player->modeState.completedIds, std::vector<std::string>{"cup-a"});
    EXPECT_FALSE(player->modeState.get_IsRunActive());
    EXPECT_EQ(saves->writes, writes + 1) << "queued and completed in one save";
    EXPECT_EQ(MessagesWith(log, "the tiers of cup-a name no known item ('sword'); nothing is granted for them").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Main screen: the finished run of cup-a is claimed from its standings at 330 points: 4 tiers, 50 coins, 5 gems, 3 wolf "
                                "queued, completed and ended; window 27 did not open")
                  .size(),
              1u);
    // A second tap, and a second check: nothing more.
    EXPECT_FALSE(screen->ClaimFeatured(player, "cup-a", find));
    EXPECT_FALSE(screen->ShowFinishedRun(*player, find));
    EXPECT_EQ(player->rewards.size(), 3u);
    EXPECT_EQ(MessagesWith(log, "the run of cup-a has nothing left to claim").size(), 1u);
    // The same run brought back by a save from before the claim: the mark holds, nothing is paid again.
    player->rewards.clear();
    auto back = std::make_shared<ModeRunRecord>();
    back->id = "cup-a";
    back->state = ModeContentEntry::kRunFinished;
    back->points = 320;
    player->modeState.runs.Set("cup-a", back);
    ASSERT_TRUE(screen->ShowFinishedRun(*player, find));
    ASSERT_TRUE(screen->ClaimFeatured(player, "cup-a", find));
    EXPECT_TRUE(player->rewards.empty()) << "paid again";

    // Closed without the claim: the next check pays it, all in one delivery, and shows content 69.
    start();
    ASSERT_TRUE(screen->ShowFinishedRun(*player, find));
    EXPECT_TRUE(player->rewards.empty());
    ASSERT_TRUE(screen->ShowFinishedRun(*player, find));
    EXPECT_EQ(parts(), "28:coins 50 gems 5 wolf 3 | ");
    EXPECT_FALSE(player->modeState.runs.ContainsKey("cup-a"));
    EXPECT_FALSE(screen->get_FeaturedShown());
    EXPECT_EQ(MessagesWith(log, "is claimed at 330 points: 4 tiers, 50 coins, 5 gems, 3 wolf queued, completed and ended").size(), 1u);
    EXPECT_FALSE(screen->ShowFinishedRun(*player, find));
    EXPECT_EQ(player->rewards.size(), 1u);
}

// A restart makes a new player from a save that may predate the claim; the catalogue's entry lives
// on with its mark. Scores near 2^31 sum without wrapping below the tiers.
TEST_F(MainScreenRewardWorld, AClaimedRunBroughtBackByARestartsNewPlayerPaysNothingAndScoresNear2To31ClampNotWrap)
{
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    const auto start = [] {
        auto player = std::make_shared<Player>();
        player->name = NullableText("Ada");
        player->modeState.set_Owner(player.get());
        auto run = std::make_shared<ModeRunRecord>();
        run->id = "cup-a";
        run->state = ModeContentEntry::kRunFinished;
        run->points = INT32_MAX - 10;
        player->modeState.runs.Add("cup-a", run);
        return player;
    };
    std::shared_ptr<Player> first = start();
    ModeContentEntry entry;
    entry.Owner = first.get();
    entry.Definition.Id = "cup-a";
    entry.Definition.Tiers = {{100, {50, 0, "", 0, 0}}, {300, {0, 5, "", 0, 0}}, {INT32_MAX, {1000, 0, "", 0, 0}}};
    entry.SetParticipants({{"Ann", "", INT32_MAX, 0, 0, 0, 0}, {"Ada", "", INT32_MAX - 10, 0, 0, 0, 0}});
    const auto find = [&](const std::string& id) { return id == "cup-a" ? &entry : nullptr; };
    const auto paid = [](const Player& player, CurrencyKind kind) {
        double sum = 0;
        for (const std::shared_ptr<Reward>& reward : player.rewards)
            if (const std::vector<double>* shares = reward->SharesOf(kind))
                for (double v : shares[0])
                    sum += v;
        return sum;
    };
    ASSERT_TRUE(screen->ClaimFinishedRun(*first, find));
    EXPECT_EQ(paid(*first, CurrencyKind::Coins), 1050) << "the sum clamps at the top tier, it does not wrap below the first";
    EXPECT_EQ(paid(*first, CurrencyKind::Gems), 5);
    EXPECT_EQ(entry.ClaimedScore, INT32_MAX);
    // The restart: the old player gone, the new one loaded from the save written before the claim.
    first.reset();
    std::shared_ptr<Player> second = start();
    ScriptLogCapture log;
    EXPECT_TRUE(screen->ClaimFinishedRun(*second, find)) << "the run is completed";
    EXPECT_EQ(entry.Owner, second.get());
    EXPECT_TRUE(second->rewards.empty()) << "paid again after the restart";
    EXPECT_FALSE(second->modeState.runs.ContainsKey("cup-a"));
    EXPECT_EQ(second->modeState.completedIds, std::vector<std::string>{"cup-a"});
    EXPECT_EQ(MessagesWith(log, "0 tiers, nothing to pay").size(), 1u);
}

TEST_F(MainScreenRewardWorld, AnotherConfigurationDropsWhatTheLevelListKeptSoTheNextFloorReadsTheNewTable)
{
    App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
    UnlockableDefinitions::LoadText("# level\tname\n3\tGale\n", "unlockables");
    Player& player = *model->player;
    player.flags = {PlayerRules::kSpecialButtonFlag};
    player.characters[0]->Stats.HighestFloor = 1;
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    auto definition = std::make_shared<FloorDefinition>();
    FloorState floor;
    floor.definition = definition;
    floor.floorNumber = 3;
    screen->OnFloorPrepared(&floor);
    EXPECT_EQ(screen->get_Unlocks().get_Names(), (std::vector<std::string>{"Gale"}));

    // The new configuration comes with another table; making it current raises event 9.
    UnlockableDefinitions::LoadText("# level\tname\n3\tGale\n3\tFrost\n", "unlockables");
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    {
        ScriptLogCapture log;
        screen->OnFloorPrepared(&floor);
        EXPECT_EQ(screen->get_Unlocks().get_Names(), (std::vector<std::string>{"Gale", "Frost"}));
        EXPECT_EQ(MessagesWith(log, "Main screen: level 3 opens 2 unlockables").size(), 1u);
    }

    // A disabled screen no longer listens: its list stays as it was.
    screen->set_enabled(false);
    UnlockableDefinitions::LoadText("# level\tname\n4\tEmber\n", "unlockables");
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    EXPECT_EQ(screen->get_Unlocks().get_Names(), (std::vector<std::string>{"Gale", "Frost"}));
    UnlockableDefinitions::Clear();
    App::ServiceRegistry::Events() = nullptr;
}
// The coins the start-up's offline collection kept are paid before every other reward: added, cleared
// and saved in one write, then shown in window 26 with the preset of the walk's first positive counter
// (bonus floors, floors passed, floors advanced, uses), each positive counter highlighted in its text.
// A gain of neither floors passed nor uses is not shown; one of no coins is shown and cleared all the same, so
// its counters never join a later walk's. A second check pays nothing.
TEST_F(MainScreenRewardWorld, TheOfflineGainIsPaidOnceFirstWithThePresetOfItsFirstPositiveCounter)
{
    SavedTextTable savedTexts;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    for (int32_t n = 1; n <= 4; ++n)
    {
        texts->Add(MainScreenController::OfflinePreset(n).TitleKey, "Away " + std::to_string(n));
        texts->Add(*MainScreenController::OfflinePreset(n).ExtraKey, "b=$bonus$ p=$passed$ e=$extra$ a=$advanced$ u=$uses$");
    }
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    Player& player = *model->player;
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    const auto hi = [](int32_t n) { return MenuHelper::Colorize(std::to_string(n)); };
    struct Case
    {
        const char* name;
        OfflineGain gain;  // coins, bonus floors, passed, advanced, uses, extra
        double paid;
        bool shown;        // false: nothing paid, the gain kept
        int32_t variant;
        std::string description;
    };
    const Case cases[] = {
        {"bonus floors first", {40, 1, 2, 3, 12, 25.9}, 40, true, 1, "b=" + hi(1) + " p=" + hi(2) + " e=" + hi(25) + " a=" + hi(3) + " u=" + hi(12)},
        {"floors passed", {40, 0, 2, 3, 12, 0}, 40, true, 2, "b=0 p=" + hi(2) + " e=0 a=" + hi(3) + " u=" + hi(12)},
        {"floors advanced, whole coins only", {17.8, 0, 0, 3, 12, 0}, 17, true, 3, "b=0 p=0 e=0 a=" + hi(3) + " u=" + hi(12)},
        {"uses alone", {5, 0, 0, 0, 4, 0}, 5, true, 4, "b=0 p=0 e=0 a=0 u=" + hi(4)},
        {"floors advanced without a use or a pass", {40, 0, 0, 3, 0, 0}, 0, false, 0, ""},
        {"no coins", {0, 0, 2, 2, 8, 0}, 0, true, 2, "b=0 p=" + hi(2) + " e=0 a=" + hi(2) + " u=" + hi(8)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        player.SetCurrency(CurrencyKind::Coins, 100);
        player.offlineGain = c.gain;
        const int32_t writes = saves->writes;
        {
            ScriptLogCapture log;
            EXPECT_EQ(screen->TryShowPendingRewards(player), c.shown);
            EXPECT_EQ(player.GetCurrency(CurrencyKind::Coins), 100 + c.paid);
            EXPECT_EQ(saves->writes, writes + (c.shown ? 1 : 0)) << "paid and cleared in one write";
            EXPECT_EQ(player.offlineGain.coins, c.shown ? 0 : c.gain.coins);
            EXPECT_EQ(player.offlineGain.floorsAdvanced, c.shown ? 0 : c.gain.floorsAdvanced);
            const std::string line = "the offline progress pays " + std::to_string(static_cast<int64_t>(c.paid)) + " coins (variant " +
                                     std::to_string(c.variant) + ":";
            EXPECT_EQ(MessagesWith(log, line).size(), c.shown ? 1u : 0u);
            EXPECT_EQ(MessagesWith(log, "window 26 did not open").size(), c.shown ? 1u : 0u);
        }
        // Nothing is paid at the next check.
        EXPECT_FALSE(screen->TryShowPendingRewards(player));
        EXPECT_EQ(player.GetCurrency(CurrencyKind::Coins), 100 + c.paid);
        if (!c.shown)
            continue;
        const OrvanEngine::Ref<CeremonyInput> box = MainScreenController::BuildOfflineCeremony(c.gain, c.paid);
        EXPECT_EQ(box->value.CeremonyEntry, &MainScreenController::OfflinePreset(c.variant));
        EXPECT_EQ(box->value.Title, "AWAY " + std::to_string(c.variant));
        EXPECT_EQ(box->value.Description, c.description);
        ASSERT_TRUE(box->value.SingleReward);
        EXPECT_EQ(box->value.SingleReward->kind1Shares, std::vector<double>{c.paid}) << "the coins are shown, not queued";
        EXPECT_TRUE(box->value.SkipChest);
        EXPECT_TRUE(player.rewards.empty());
    }
    // Before the other rewards: the delivery waits for the next check.
    player.offlineGain = {30, 0, 1, 1, 6, 0};
    Queue(MainScreenController::kGemDeliveryType, 40);
    {
        ScriptLogCapture log;
        EXPECT_TRUE(screen->TryShowPendingRewards(player));
        EXPECT_EQ(MessagesWith(log, "the offline progress pays 30 coins").size(), 1u);
        EXPECT_EQ(Types(), "28 ");
    }
    EXPECT_TRUE(screen->TryShowPendingRewards(player));
    EXPECT_EQ(Types(), "");
    EXPECT_EQ(player.GetCurrency(CurrencyKind::Gems), 40);
}

// The offline ceremony's notice: with the balance's switch on and the player's goals offered, each goal not yet seen
// is marked seen as the gain is paid (event 111 once for each), their number goes to the window, and the save holds
// them seen; a second payment finds none. Off, or without the goals offered, nothing is marked and no notice shows.
TEST_F(MainScreenRewardWorld, TheOfflineCeremonyCountsTheGoalsNotSeenYetAndMarksEachSeenOnceAndSaved)
{
    const std::shared_ptr<CountedSaveFiles> kept = KeepSavesForReload();
    Player& player = *model->player;
    std::vector<Goal*> raised;
    ServiceRegistry::get_Events()->add_GoalFlagged(GameEvent111Handler::Lambda([&](Player* p, Goal* goal) {
        EXPECT_EQ(p, &player);
        raised.push_back(goal);
    }));
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    struct Case
    {
        const char* name;
        bool switchOn;
        bool goalFlag;
        std::vector<bool> flagged;  // the goals' seen flags before; a null entry stands among them
        int32_t notices;
    };
    const Case cases[] = {
        {"two of three new", true, true, {false, true, false}, 2},
        {"all seen already", true, true, {true, true, true}, 0},
        {"no goals", true, true, {}, 0},
        {"switch off", false, true, {false, false, false}, 0},
        {"goals not offered yet", true, false, {false, false, false}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Core::ServiceRegistry::get_Balance().NewGoalsNotice = c.switchOn;
        player.goalFlag = c.goalFlag;
        player.goals.Goals.clear();
        player.goals.Goals.push_back(nullptr);
        std::vector<Goal*> fresh;
        for (const bool seen : c.flagged)
        {
            auto goal = std::make_shared<Goal>();
            goal->Flagged = seen;
            if (!seen)
                fresh.push_back(goal.get());
            player.goals.Goals.push_back(goal);
        }
        raised.clear();
        player.offlineGain = {30, 0, 1, 1, 6, 0};
        {
            ScriptLogCapture log;
            EXPECT_TRUE(screen->TryShowPendingRewards(player));
            EXPECT_EQ(MessagesWith(log, "new goals are marked seen").size(), c.notices > 0 ? 1u : 0u);
            if (c.notices > 0)
            {
                EXPECT_EQ(MessagesWith(log, std::to_string(c.notices) + " new goals are marked seen for the ceremony's notice").size(), 1u);
            }
        }
        EXPECT_EQ(raised, c.notices > 0 ? fresh : std::vector<Goal*>{}) << "event 111 once for each goal marked, in their order";
        for (size_t i = 1; i < player.goals.Goals.size(); ++i)
            EXPECT_EQ(player.goals.Goals[i]->Flagged, c.notices > 0 || c.flagged[i - 1]) << "goal " << i;
        // The save the payment wrote holds them seen: none is new at its next payment.
        const PlayerRef loaded = Reload(kept->Last());
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->goals.Goals.size(), c.flagged.size());
        for (size_t i = 0; i < c.flagged.size(); ++i)
            EXPECT_EQ(loaded->goals.Goals[i]->Flagged, c.notices > 0 || c.flagged[i]) << "saved goal " << i;
        raised.clear();
        EXPECT_EQ(MainScreenController::MarkNewGoalsSeen(player), 0) << "marked once";
        EXPECT_TRUE(raised.empty());
        const OrvanEngine::Ref<CeremonyInput> box = MainScreenController::BuildOfflineCeremony(player.offlineGain, 30, c.notices);
        EXPECT_EQ(box->value.NoticeCount, c.notices);
    }
    Core::ServiceRegistry::get_Balance().NewGoalsNotice = true;
}

// The gain is the save's: a reload of the save a collection wrote pays it once, a reload of the save the
// payment wrote pays nothing. A hostile saved gain is bounded on load, one warning naming the field:
// below 0 or NaN reads 0 and pays nothing (shown and cleared all the same), infinity or an amount beyond
// the largest whole one pays that.
TEST_F(MainScreenRewardWorld, AKeptOfflineGainIsPaidOnceAcrossReloadsAndAHostileSavedAmountIsBounded)
{
    const std::shared_ptr<CountedSaveFiles> kept = KeepSavesForReload();
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    const auto reload = &MainScreenRewardWorld::Reload;
    Player& player = *model->player;
    player.offlineGain = {30, 0, 1, 1, 6, 0};
    SaveOps::Save(&player);
    const PlayerRef collected = reload(kept->Last());
    ASSERT_TRUE(collected);
    EXPECT_EQ(collected->offlineGain.coins, 30);
    EXPECT_EQ(collected->offlineGain.uses, 6);
    EXPECT_TRUE(screen->TryShowPendingRewards(*collected));
    EXPECT_EQ(collected->GetCurrency(CurrencyKind::Coins), 30);
    const PlayerRef paid = reload(kept->Last());
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->GetCurrency(CurrencyKind::Coins), 30);
    EXPECT_FALSE(screen->TryShowPendingRewards(*paid)) << "the payment's save holds no gain";
    EXPECT_EQ(paid->GetCurrency(CurrencyKind::Coins), 30);

    const std::string lead = std::string(PlayerSaveLoader::kRepairLead) + "the offline gain's ";
    struct Hostile
    {
        const char* gain;
        const char* warning;
        double coins;  // after the load, and paid
    };
    const Hostile cases[] = {
        {R"({"coins":-5,"uses":3})", "coins was -5; it is now 0", 0},
        {R"({"coins":NaN,"uses":3})", "coins was NaN; it is now 0", 0},
        {R"({"coins":Infinity,"uses":3})", "coins was Infinity; it is now ", PlayerSaveSettings::kLargestOfflineCoins},
        {R"({"coins":1e300,"uses":3})", "coins was 1E+300; it is now ", PlayerSaveSettings::kLargestOfflineCoins},
        {R"({"coins":12,"uses":-4,"floorsPassed":2})", "uses was -4; it is now 0", 12},
        {R"({"coins":12,"floorsPassed":2,"extra":-Infinity})", "extra was -Infinity; it is now 0", 12},
    };
    for (const Hostile& c : cases)
    {
        SCOPED_TRACE(c.gain);
        ScriptLogCapture log;
        const PlayerRef loaded = reload(std::string(R"({"version":9,"characters":[{"prototype":"hero_knight"}],"offlineGain":)") + c.gain + "}");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(MessagesWith(log, lead + c.warning).size(), 1u) << ::testing::PrintToString(log.Messages());
        EXPECT_EQ(MessagesWith(log, lead).size(), 1u) << "one warning, naming the field";
        EXPECT_EQ(loaded->offlineGain.coins, c.coins);
        EXPECT_TRUE(screen->TryShowPendingRewards(*loaded));
        EXPECT_EQ(loaded->GetCurrency(CurrencyKind::Coins), c.coins);
        EXPECT_FALSE(loaded->offlineGain.IsDue());
        EXPECT_TRUE(std::isfinite(loaded->GetCurrency(CurrencyKind::Coins)));
    }
}
TEST_F(MainScreenRewardWorld, AServerNoticeIsAskedForOnceItsWindowMayOpenAndKeptWhileItMayNot)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> app = OrvanEngine::New<OrvanEngine::GameObject>("App");
    Core::ServiceRegistry::set_AppBootstrap(app->AddComponent<Core::AppBootstrap>());
    const OrvanEngine::Ref<MenuManager> manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    const OrvanEngine::Ref<MainScreenController> screen = OrvanEngine::New<OrvanEngine::GameObject>("Main")->AddComponent<MainScreenController>();
    App::ServerNoticeHandler& notices = App::Notices();
    struct Case
    {
        const char* name;
        bool pending, manager, busy, console;
        bool opens;
    };
    const Case cases[] = {
        {"nothing pending", false, true, false, false, false},
        {"pending, the window free to open", true, true, false, false, true},
        {"no menu manager", true, false, false, false, false},
        {"the manager busy opening another window", true, true, true, false, false},
        {"a run driven by console lines", true, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        Ui::ServiceRegistry::set_MenuManager(c.manager ? manager : nullptr);
        manager->set_IsBusy(c.busy);
        screen->OffersEntry = !c.console;
        notices.set_NoticePending(c.pending);
        ScriptLogCapture log;
        EXPECT_EQ(screen->ShowServiceNoticeIfDue(), c.opens) << c.name;
        // Cleared only by the opening it asked for; kept for a later check otherwise.
        EXPECT_EQ(notices.get_NoticePending(), c.pending && !c.opens) << c.name;
        EXPECT_EQ(MessagesWith(log, "in window 28 with content 59").size(), c.opens ? 1u : 0u) << c.name;
        manager->set_IsBusy(false);
    }
    notices.set_NoticePending(false);
    Ui::ServiceRegistry::set_MenuManager(nullptr);
    Core::ServiceRegistry::ClearAppBootstrap();
    OrvanEngine::Object::DestroyImmediate(app);
}
} // namespace
} // namespace Game::test
