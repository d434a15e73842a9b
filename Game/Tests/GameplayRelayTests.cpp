// The companion refresh trigger: which of events 105, 14 and 47 rebuild the
// player's companion, and that a disposed trigger hears none of them.
#include <vector>

#include <gtest/gtest.h>

#include "Game/Gameplay/Combat/GameplayRelays.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/CombatTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game::test
{
namespace
{
// Appends the player of each notification in call order and keeps repeats, so a test can check
// both who was refreshed and how often.
class RecordingFloorService final : public FloorService
{
public:
    std::vector<Player*> refreshed;
    void OnCompanionChanged(Player* player) override { refreshed.push_back(player); }
};

// Adds a floor service living as a component on its own game object, because the trigger is given
// a reference to a component of the scene.
struct RelayWorld : CombatWorld
{
    OrvanEngine::Ref<RecordingFloorService> service;
    OrvanEngine::Ref<OrvanEngine::GameObject> serviceBody;

    void SetUp() override
    {
        CombatWorld::SetUp();
        // SetUp runs again for each test in the process, so the static flag keeps the script image
        // from being registered twice. The class has to be known before AddComponent creates it
        // below.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameplayRelayTests.dll");
            img.Class<RecordingFloorService>("Game.Test", "RecordingFloorService").Base<FloorService>();
        }
        serviceBody = OrvanEngine::New<OrvanEngine::GameObject>("floor service");
        service = serviceBody->AddComponent<RecordingFloorService>();
    }
    void TearDown() override
    {
        // The service's body goes before the base world is torn down, while the world it was
        // created in still stands.
        if (serviceBody)
            OrvanEngine::Object::DestroyImmediate(serviceBody);
        CombatWorld::TearDown();
    }
};

TEST_F(RelayWorld, TheCompanionIsRebuiltOnASelectionTheActiveHerosReturnAndACompanionRewardInPlay)
{
    auto trigger = std::make_shared<CompanionRefreshTrigger>(hub.get(), OrvanEngine::Ref<FloorService>(service.Get()));
    hub->RaiseCompanionSelected(player.get(), nullptr);
    EXPECT_EQ(service->refreshed, std::vector<Player*>{player.get()});

    // Only the owner's active hero counts.
    service->refreshed.clear();
    // A hero with the right owner that is not the player's active one. Together with the enemy it
    // shows that neither ownership nor a revival alone is enough.
    auto other = Make(OrvanEngine::Vector3());
    other->IsHero = true;
    other->Owner = player.get();
    auto enemy = Enemy(OrvanEngine::Vector3());
    hub->RaiseCharacterRevived(other.get());
    hub->RaiseCharacterRevived(enemy.get());
    EXPECT_TRUE(service->refreshed.empty());
    hub->RaiseCharacterRevived(hero.get());
    EXPECT_EQ(service->refreshed.size(), 1u);

    // A companion reward refreshes except while the floor leaves or returns.
    Reward companion;
    companion.sourceId = CompanionRefreshTrigger::CompanionSourceId;
    Reward coins;
    coins.sourceId = "coins";
    // Both rewards are granted in each phase, so a count of 1 in phases 4 and 1 also proves that
    // the coins added nothing.
    for (auto [phase, refreshes] : {std::pair{4, true}, {8, false}, {10, false}, {11, false}, {1, true}})
    {
        service->refreshed.clear();
        floor->phase = phase;
        hub->RaiseRewardGranted(player.get(), &companion);
        hub->RaiseRewardGranted(player.get(), &coins);
        EXPECT_EQ(service->refreshed.size(), refreshes ? 1u : 0u) << "phase " << phase;
    }

    trigger->Dispose();
    service->refreshed.clear();
    // Phase 4 let a companion reward through above, so the silence that follows comes from Dispose
    // and not from the phase.
    floor->phase = 4;
    hub->RaiseCompanionSelected(player.get(), nullptr);
    hub->RaiseCharacterRevived(hero.get());
    hub->RaiseRewardGranted(player.get(), &companion);
    EXPECT_TRUE(service->refreshed.empty());
}
} // namespace
} // namespace Game::test
