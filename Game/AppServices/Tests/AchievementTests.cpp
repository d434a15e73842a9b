// The achievement table as it enters, and the reporter: reached ones reported
// once, a refused one again at the next check, a key without a platform id
// under its own name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Achievements/AchievementReporter.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using App::AchievementDefinition;
using App::AchievementReporter;
using App::AchievementTable;

TEST(AchievementTable, ABadRowIsRefusedNamingTheRowAndTheField)
{
    struct Case
    {
        const char* rows;
        const char* names;
    };
    // Row numbers in the messages count from 1, so a key repeated in the second row is named as
    // achievement 2. The last target, 1e30, fits no integer type, and for it only the file name is
    // expected in the message.
    const Case cases[] = {
        {R"({"key":"","measure":"floor","target":1})", "achievement 1, field key"},
        {R"({"key":"a","measure":"floor","target":1},{"key":"a","measure":"level","target":2})", "achievement 2, field key: a is listed twice"},
        {R"({"key":"a","measure":"gold","target":1})", "field measure: gold"},
        {R"({"key":"a","measure":"kills","target":0})", "field target: 0 is below 1"},
        {R"({"key":"a","measure":"kills","target":1e30})", "Achievements.json"},
    };
    for (const Case& c : cases)
    {
        try
        {
            // Each case holds only the array's elements, and the surrounding object is added here.
            // The second argument is the name that the error messages carry.
            AchievementTable::Parse(std::string(R"({"achievements":[)") + c.rows + "]}", "Achievements.json");
            // Reached only when Parse did not throw. The failure is recorded without leaving the
            // test, so the remaining rows are still tried.
            ADD_FAILURE() << c.rows << " was read";
        }
        catch (const std::exception& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
    }
    // The platform id is the one field left out here: the second row is still read and its
    // PlatformId stays empty.
    const auto table = AchievementTable::Parse(R"({"achievements":[{"key":"a","platformId":"p.a","measure":"floor","target":5},{"key":"b","measure":"level","target":2}]})", "x");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].PlatformId, "p.a");
    EXPECT_EQ(table[1].PlatformId, "");
}

struct AchievementWorld : GameWorld
{
    OrvanEngine::Ref<OrvanEngine::GameObject> app;
    OrvanEngine::Ref<Core::TestGameCenterService> service;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Player> player = std::make_shared<Player>();

    void SetUp() override
    {
        GameWorld::SetUp();
        app = OrvanEngine::New<OrvanEngine::GameObject>("App");
        Core::ServiceRegistry::set_AppBootstrap(app->AddComponent<Core::AppBootstrap>());
        service = app->AddComponent<Core::TestGameCenterService>();
        Core::ServiceRegistry::set_GameCenter(service);
        model->player = player;
        ServiceRegistry::set_Game(model);
        AchievementReporter::Reported().clear();
        // Each row is key, platform id, measure and target. The row named own has no platform id
        // and is reached at level 1.
        AchievementTable::SetForTesting({{"level_3", "p.level3", "level", 3}, {"kills_10", "p.kills10", "kills", 10}, {"own", "", "level", 1}});
    }
    void TearDown() override
    {
        AchievementTable::Clear();
        AchievementReporter::Reported().clear();
        ServiceRegistry::set_Game(nullptr);
        // The registries let go of the service and the bootstrap before the object that carries
        // both components is destroyed.
        Core::ServiceRegistry::set_GameCenter(OrvanEngine::Ref<Core::TestGameCenterService>());
        Core::ServiceRegistry::ClearAppBootstrap();
        OrvanEngine::Object::DestroyImmediate(app);
        GameWorld::TearDown();
    }
};

TEST_F(AchievementWorld, AReachedOneIsReportedOnceARefusedOneAgainAndAnUnmappedOneUnderItsKey)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    player->level = 2;
    player->killCount = 9;
    // One refusal is armed. With level 2 and 9 kills only own is reached, since the others need
    // level 3 and 10 kills, so the refusal falls on it.
    service->AchievementRefusals = 1;
    AchievementReporter::CheckAll();
    // The first report (the unmapped one, reached at level 1) is refused.
    EXPECT_TRUE(AchievementReporter::Reported().empty());
    AchievementReporter::CheckAll();
    EXPECT_EQ(AchievementReporter::Reported(), (std::set<std::string>{"own"}));
    player->level = 3;
    player->killCount = 10;
    AchievementReporter::CheckAll();
    // The second check in a row must send nothing new, because the three keys are already in
    // Reported().
    AchievementReporter::CheckAll();
    EXPECT_EQ(AchievementReporter::Reported(), (std::set<std::string>{"own", "level_3", "kills_10"}));
    // The refused call is recorded too, so own stands twice. The other two follow in the table's
    // order.
    EXPECT_EQ(service->ReportedIds, (std::vector<std::string>{"own", "own", "p.level3", "p.kills10"})) << "each once after the refusal";
    // 10 kills of a target of 40 give 0.25.
    EXPECT_DOUBLE_EQ(AchievementReporter::Progress(*player, {"k", "", "kills", 40}), 0.25);
}

// A restart loads another player: its reached achievements are reported for it, once, even those
// the player before it had reported.
TEST_F(AchievementWorld, AnotherPlayerLoadedHasItsReachedAchievementsReportedAgainOnce)
{
    service->AchievementRefusals = 0;
    player->level = 3;
    AchievementReporter::CheckAll();
    AchievementReporter::CheckAll();
    // Level 3 reaches level_3 and own in one check, and they are sent in the table's order. The
    // second check adds nothing.
    EXPECT_EQ(service->ReportedIds, (std::vector<std::string>{"p.level3", "own"}));
    auto next = std::make_shared<Player>();
    next->level = 1;
    next->killCount = 10;
    // Only the model's player changes and nothing clears the reporter by hand, so CheckAll itself
    // has to notice the other player.
    model->player = next;
    AchievementReporter::CheckAll();
    AchievementReporter::CheckAll();
    EXPECT_EQ(AchievementReporter::Reported(), (std::set<std::string>{"own", "kills_10"}));
    EXPECT_EQ(service->ReportedIds, (std::vector<std::string>{"p.level3", "own", "p.kills10", "own"}));
    // Back to the first player: the keys reported are always those of the player in the game.
    model->player = player;
    AchievementReporter::CheckAll();
    EXPECT_EQ(AchievementReporter::Reported(), (std::set<std::string>{"own", "level_3"}));
    // Four ids were sent before. Back at the first player p.level3 and own are sent once more,
    // which makes six.
    EXPECT_EQ(service->ReportedIds.size(), 6u);
}
} // namespace
} // namespace Game::test
