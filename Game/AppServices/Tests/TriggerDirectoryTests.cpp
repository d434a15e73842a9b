// The promotions' trigger names: the two lists the directory keeps from the
// feed, and the promotion service's reverse look-up through them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/AppServices/Promotions/TriggerDirectory.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using App::Promotion;
using App::PromotionRef;
using App::TriggerDirectory;
using Names = std::vector<std::string>;

// A promotion service and a trigger directory joined to a list that the test owns. The directory
// asks the service, the service asks the list, so a test changes the feed by assigning the list.
struct TriggerWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::vector<PromotionRef> list;
    std::shared_ptr<App::PromotionService> service = std::make_shared<App::PromotionService>();
    std::shared_ptr<TriggerDirectory> directory = std::make_shared<TriggerDirectory>();

    void SetUp() override
    {
        GameWorld::SetUp();
        // Cleared before anything is installed, so what an earlier test registered cannot answer
        // for this one.
        App::ServiceRegistry::ClearAll();
        App::Registry::ClearAll();
        App::OnlineContent::ClearAll();
        App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
        model->player = std::make_shared<Player>();
        Game::ServiceRegistry::set_Game(model);
        // Hands out the list's address, not a copy, so a list assigned later is seen at the next
        // call.
        service->List = [this] { return &list; };
        // A fixed time, so no result depends on when the test runs.
        service->Now = [] { return int64_t{1800000000}; };
        service->CurrentPlayer = [this] { return model->player.get(); };
        // Nothing is stored: these tests check names, not what a player keeps.
        service->Save = [](Player&) {};
        directory->Service = [this] { return service; };
    }
    void TearDown() override
    {
        App::OnlineContent::ClearAll();
        App::Registry::ClearAll();
        App::ServiceRegistry::ClearAll();
        // The registry is shared beyond this test, so it must not keep the model once the fixture
        // goes.
        Game::ServiceRegistry::set_Game(nullptr);
        GameWorld::TearDown();
    }
    // Parses one promotion and initializes it, so the list holds objects ready for use. The result
    // is used without a check, so the text has to describe a valid promotion.
    static PromotionRef Make(const std::string& json)
    {
        PromotionRef p = Promotion::FromJson(JsonRead<JsonValue>(json));
        p->Initialize();
        return p;
    }
};

// Underscores become dots, so "floor_reached" is listed as "floor.reached", and a name found twice
// is listed once. Of the second promotion's keys only shop_sale and gems.offer1 count as values;
// priority, trigger, image2, need:level and durationHours are settings, as are closable and
// autoShow in the third.
TEST_F(TriggerWorld, TheListsHoldTheContentsTriggersThenTheTriggeredValueKeysWithoutTheSettings)
{
    list = {Make(R"({"id":"a","data":{"kind":"announcement","trigger":"floor_reached"}})"),
            Make(R"({"id":"b","data":{"kind":"triggered","priority":"2","trigger":"tier.1","image2":"https://x.invalid/p.png",
                                      "need:level":"3","durationHours":"4","shop_sale":"on","gems.offer1":"on"}})"),
            Make(R"({"id":"c","data":{"kind":"triggered","gems.offer1":"on","closable":"true","autoShow":"false"}})"),
            Make(R"({"id":"d","data":{"kind":"link","link":"https://x.invalid/n","trigger":"floor_reached"},"texts":{"text4":"x"}})")};
    // A refresh before Start must leave the lists empty, although the feed already has four
    // promotions.
    directory->Refresh();
    EXPECT_TRUE(directory->ContentTriggers().empty()) << "nothing before the start";
    directory->Start();
    EXPECT_EQ(directory->ContentTriggers(), (Names{"floor.reached", "tier.1"}));
    EXPECT_EQ(directory->ValueTriggers(), (Names{"shop.sale", "gems.offer1"}));
    // Counts promotions, not list entries: "floor.reached" stands once in the list but is named by
    // a and d. A setting such as "priority" is named by none.
    EXPECT_EQ(directory->NamedBy("floor.reached"), 2);
    EXPECT_EQ(directory->NamedBy("gems.offer1"), 2);
    EXPECT_EQ(directory->NamedBy("priority"), 0);
    EXPECT_EQ(directory->StateLine(), "Triggers: started true contents [floor.reached, tier.1] values [shop.sale, gems.offer1]");
    // Stopping empties both lists as well as ending the updates, so no stale name can be found
    // afterwards.
    directory->Stop();
    EXPECT_FALSE(directory->IsStarted());
    EXPECT_TRUE(directory->ValueTriggers().empty());
    EXPECT_EQ(directory->StateLine(), "Triggers: started false contents [] values []");
}

TEST_F(TriggerWorld, ARefreshRebuildsOnlyWhenTheFeedsPromotionsChanged)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Started while the feed is still empty, which makes the first of the three builds counted at
    // the end.
    directory->Start();
    list = {Make(R"({"id":"a","data":{"kind":"triggered","old_key":"1"}})")};
    // Two refreshes over an unchanged list must cost one build; the second finds nothing new.
    directory->Refresh();
    directory->Refresh();
    EXPECT_EQ(directory->ValueTriggers(), (Names{"old.key"}));
    // The same promotion id downloaded again is a new object, maybe at the freed one's address.
    list = {Make(R"({"id":"a","data":{"kind":"triggered","new_key":"1"}})")};
    directory->Refresh();
    EXPECT_EQ(directory->ValueTriggers(), (Names{"new.key"}));
    int built = 0;
    // Adds 1 for a message that begins with the directory's prefix and also speaks of promotions;
    // rfind with position 0 tests the beginning only. Other lines of the directory are not
    // counted.
    for (const std::string& m : log.Messages())
        built += m.rfind("Trigger directory: ", 0) == 0 && m.find(" promotions") != std::string::npos;
    EXPECT_EQ(built, 3) << "the start's empty feed, then each of the two lists once: " << ::testing::PrintToString(log.Messages());
}

// A promotion's own trigger key wins. Without one, its value keys are tried in order, and the
// first that leads back to this very promotion is its name, so two promotions sharing a key do not
// get the same answer.
TEST_F(TriggerWorld, ATriggeredPromotionWithoutATriggerKeyIsOpenedByItsFirstValueKeyThatFindsIt)
{
    const PromotionRef first = Make(R"({"id":"first","data":{"kind":"triggered","shared_key":"1"}})");
    const PromotionRef second = Make(R"({"id":"second","data":{"kind":"triggered","shared_key":"1","own_key":"2"}})");
    const PromotionRef keyed = Make(R"({"id":"keyed","data":{"kind":"triggered","trigger":"tier.1","shared_key":"1"}})");
    const PromotionRef plain = Make(R"({"id":"plain","data":{"kind":"triggered","priority":"1"}})");
    list = {first, second, keyed, plain};
    // The directory exists by now, but the service looks for it in the registry, so without the
    // registration there are no names to try.
    EXPECT_EQ(service->GetTriggerName(*second), std::nullopt) << "no directory in the registry";
    App::Registry::TriggerDirectory() = directory;
    directory->Start();
    // The promotion called keyed also holds shared_key, yet its trigger key decides. The one
    // called plain has nothing but a setting, so it has no name at all.
    const struct
    {
        PromotionRef promotion;
        NullableText name;
    } cases[] = {
        {first, std::string("shared.key")},
        // The shared key finds the first; its own key is the next name that finds it.
        {second, std::string("own.key")},
        {keyed, std::string("tier.1")},
        {plain, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(service->GetTriggerName(*c.promotion), c.name) << c.promotion->Id;
    // Stopped at the teardown: the look-up finds no value names any more.
    directory->Stop();
    // Still registered but stopped, the directory has no value names left, so a promotion that had
    // a name a moment ago now has none.
    EXPECT_EQ(service->GetTriggerName(*first), std::nullopt);
}
} // namespace
} // namespace Game::test
