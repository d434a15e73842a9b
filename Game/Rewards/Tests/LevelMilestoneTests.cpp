// The level milestone: ready on the first floor entry at its level outside a mode run, claimed
// once for one ticket, and kept in the save.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Rewards/LevelMilestone.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
// Fixture that puts its own model, event hub, save files and config into the shared registries and
// keeps what it replaces. The milestone itself is not started here: a test first sets the floor
// and phase it wants on the player, then calls Install, so the milestone begins from those values.
struct MilestoneWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Character> hero = std::make_shared<Character>();
    std::shared_ptr<CountedSaveFiles> saves = std::make_shared<CountedSaveFiles>();
    // The save files that were current before SetUp, put back by TearDown so later tests do not
    // write into this fixture's counter.
    std::shared_ptr<ISaveFiles> keptSaves;
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    int32_t keptLevel = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        keptSaves = ISaveFiles::Current();
        ISaveFiles::Current() = saves;
        model->player = std::make_shared<Player>();
        hero->Owner = model->player.get();
        hero->Name = "Hero 0";
        model->player->characters.push_back(hero);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(hub);
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // The balance object is changed in place, so its old level has to be read before 12 is
        // written over it.
        keptLevel = Core::ServiceRegistry::get_Balance().LevelMilestoneLevel;
        Core::ServiceRegistry::get_Balance().LevelMilestoneLevel = 12;
    }
    void TearDown() override
    {
        // Cleared first, while the hub and the player that the milestone was bound to are still
        // registered and alive.
        LevelMilestone::Clear();
        Core::ServiceRegistry::get_Balance().LevelMilestoneLevel = keptLevel;
        ConfigProvider::Current().SetConfig(nullptr);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        ServiceRegistry::set_Game(nullptr);
        ISaveFiles::Current() = keptSaves;
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    // Binds the milestone to the player as it stands now. Calling it again inside one test starts
    // over from a changed phase, which the table-driven tests rely on.
    void Install()
    {
        LevelMilestone::Install(nullptr);
        LevelMilestone::Bind(model->player.get());
    }
    // The run record is stored under its key before that key is made active, so the active key has
    // a record behind it. An empty key stands for no active run.
    void InRun(bool on)
    {
        if (on)
        {
            player().modeState.runs.Set("r1", std::make_shared<ModeRunRecord>());
            player().modeState.SetActiveRun(std::string("r1"));
        }
        else
            player().modeState.SetActiveRun(std::string());
    }
};

TEST_F(MilestoneWorld, AFloorEntryAtTheLevelOutsideARunMakesItReadyOnceAndOnlyThen)
{
    struct Case
    {
        const char* what;
        int32_t level;
        bool run;
        int32_t phase;
    };
    const Case cases[] = {
        {"below the level", 11, false, 0},
        {"at the level in a mode run", 12, true, 0},
        {"at the level", 12, false, 1},
        {"above it", 30, false, 1},
    };
    for (const Case& c : cases)
    {
        player().levelRecord.HighestFloor = c.level;
        player().levelMilestonePhase = 0;
        InRun(c.run);
        Install();
        // Counting starts after Install, so a change raised by the binding itself would not be
        // mistaken for one caused by the floor entry.
        int32_t changes = 0;
        LevelMilestone::Current()->get_State()->add_Changed([&changes] { ++changes; });
        hub->RaiseFloorEntered(nullptr);
        EXPECT_EQ(player().levelMilestonePhase, c.phase) << c.what;
        EXPECT_EQ(LevelMilestone::Current()->IsReady(), c.phase == 1) << c.what;
        EXPECT_EQ(changes, c.phase == 1 ? 1 : 0) << c.what;
        // Ready: no longer watched, so later entries raise nothing.
        hub->RaiseFloorEntered(nullptr);
        EXPECT_EQ(changes, c.phase == 1 ? 1 : 0) << c.what;
    }
}

// The game's event hub is replaced (a restart, a new world) while the milestone watches: it follows
// the registry's hub, and the one it left may go without the milestone touching it again.
TEST_F(MilestoneWorld, AReplacedEventHubIsFollowedAndTheOldOneMayGo)
{
    player().levelRecord.HighestFloor = 12;
    Install();
    // A weak pointer watches the first hub without keeping it alive. Once the registry holds the
    // replacement and the fixture drops its own reference, it expires only if the milestone has
    // let go as well.
    std::weak_ptr<GameSignalHub> old = hub;
    auto replacement = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(replacement);
    hub.reset();
    ASSERT_NE(LevelMilestone::Current(), nullptr);
    EXPECT_TRUE(old.expired()) << "the hub it left is not kept";
    replacement->RaiseFloorEntered(nullptr);
    EXPECT_TRUE(LevelMilestone::Current()->IsReady()) << "an entry raised on the new hub is heard";
    // Stopping with the registry's hub gone touches nothing.
    player().levelMilestonePhase = 0;
    Install();
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
    replacement.reset();
    LevelMilestone::Clear();
    EXPECT_EQ(LevelMilestone::Current(), nullptr);
}

TEST_F(MilestoneWorld, AMilestoneLoadedReadyOrClaimedIsNotWatchedAndStaysAsSaved)
{
    for (int32_t phase : {1, 2})
    {
        // Floor 1 is below the level of 12, so a phase of 1 that is still ready afterwards comes
        // from the save and not from the entry.
        player().levelRecord.HighestFloor = 1;
        player().levelMilestonePhase = phase;
        Player loaded;
        PlayerJson::Read(PlayerJson::Write(player()), loaded);
        EXPECT_EQ(loaded.levelMilestonePhase, phase);
        Install();
        hub->RaiseFloorEntered(nullptr);
        EXPECT_EQ(player().levelMilestonePhase, phase) << "a saved milestone never goes back to open";
        EXPECT_EQ(LevelMilestone::Current()->IsReady(), phase == 1);
    }
}

TEST_F(MilestoneWorld, AClaimGivesOneTicketSavesOnceAndASecondClaimPaysNothing)
{
    player().levelRecord.HighestFloor = 12;
    Install();
    EXPECT_FALSE(LevelMilestone::Current()->Claim()) << "not ready yet";
    EXPECT_EQ(hero->Items.Values[4], 0);
    hub->RaiseFloorEntered(nullptr);
    // Starting from 2 shows that the claim adds to the stored count (2 + 1 = 3) and does not
    // overwrite it with 1.
    hero->Items.Values[4] = 2;
    int32_t changes = 0;
    LevelMilestone::Current()->get_State()->add_Changed([&changes] { ++changes; });
    EXPECT_TRUE(LevelMilestone::Current()->Claim());
    EXPECT_EQ(hero->Items.Values[4], 3);
    EXPECT_EQ(player().levelMilestonePhase, 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(saves->writes, 1);
    EXPECT_FALSE(LevelMilestone::Current()->Claim());
    EXPECT_EQ(hero->Items.Values[4], 3);
    EXPECT_EQ(saves->writes, 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(MilestoneWorld, APlayerSwappedInWithAClaimedMilestoneIsNotMadeReadyByTheEntryThatFindsIt)
{
    player().levelRecord.HighestFloor = 12;
    Install();
    // A new record (another account) whose milestone was claimed, noticed first inside the entry's handler.
    const std::shared_ptr<Player> first = model->player;
    auto claimed = std::make_shared<Player>();
    claimed->levelRecord.HighestFloor = 20;
    claimed->levelMilestonePhase = 2;
    auto other = std::make_shared<Character>();
    other->Owner = claimed.get();
    claimed->characters.push_back(other);
    model->player = claimed;
    // Both players stand at or above level 12, so a handler that judged the entry by the old
    // player's open phase could mark the new one ready. The new record's phase 2 must win.
    hub->RaiseFloorEntered(nullptr);
    EXPECT_EQ(claimed->levelMilestonePhase, 2);
    EXPECT_FALSE(LevelMilestone::Current()->Claim());
    EXPECT_EQ(other->Items.Values[4], 0);
}

TEST_F(MilestoneWorld, ASavedPhaseOutsideItsRangeIsKeptAndCountsAsClaimed)
{
    player().levelRecord.HighestFloor = 20;
    // One value above and one below the known phases 0 to 2. Repair reports each once but leaves
    // the number alone, and from then on the milestone neither becomes ready nor pays.
    for (int32_t stored : {9, -3})
    {
        player().levelMilestonePhase = stored;
        {
            ScriptLogCapture log;
            player().RepairValues();
            EXPECT_EQ(MessagesWith(log, std::string(PlayerSaveLoader::kRepairLead) + "the level milestone's phase is " + std::to_string(stored)).size(), 1u)
                << stored;
        }
        EXPECT_EQ(player().levelMilestonePhase, stored) << "kept as saved";
        Install();
        hub->RaiseFloorEntered(nullptr);
        EXPECT_FALSE(LevelMilestone::Current()->IsReady()) << stored;
        EXPECT_FALSE(LevelMilestone::Current()->Claim()) << stored;
        EXPECT_EQ(hero->Items.Values[4], 0) << stored;
        EXPECT_EQ(player().levelMilestonePhase, stored);
    }
}
} // namespace
} // namespace Game::test
