// The social-connect reward: granted once per record on a successful login
// while on a floor, handed to the receiver, marked and saved; a failed login, a
// second login or a missing receiver grants nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/SocialConnectReward.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Keeps each reward it is handed, so a test can count the grants by the vector's size and read
// what they held. The player passed along is ignored.
struct Receiver final : IRewardReceiver
{
    std::vector<RewardRef> received;
    void Receive(Player&, const RewardRef& reward) override { received.push_back(reward); }
};

// Puts in place what the component works with: a config, a model with a player, an event hub and a
// save hook that counts its calls.
struct SocialConnect : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        config = std::make_shared<GameConfig>();
        config->Balance.SocialInt1 = 40;
        ConfigProvider::Current().SetConfig(config);
        model = std::make_shared<GameModel>();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        // The lambda holds the fixture's this pointer, so TearDown has to clear the hook before
        // the fixture goes.
        GameplayHostSeams::SavePlayer() = [this](Player&) { ++saves; };
    }
    void TearDown() override
    {
        // The object is destroyed first, while the event hub, the login signal and the config it
        // worked with still exist.
        if (object)
            OrvanEngine::Object::DestroyImmediate(object);
        GameplayHostSeams::SavePlayer() = nullptr;
        // The login signal is static, so a listener left on it would carry over into the next
        // test.
        SocialManager::LoginResult().Clear();
        ServiceRegistry::ClearEvents();
        ServiceRegistry::ClearServices();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }
    // The object is inactive while the component is added and given its receiver, so the component
    // first becomes active with its settings complete. Passing null gives the case without a
    // receiver.
    OrvanEngine::Ref<SocialConnectReward> Make(std::shared_ptr<IRewardReceiver> target)
    {
        object = OrvanEngine::New<OrvanEngine::GameObject>("Social");
        object->SetActive(false);
        OrvanEngine::Ref<SocialConnectReward> c = object->AddComponent<SocialConnectReward>();
        c->Settings.facebookConnectReward = std::move(target);
        object->SetActive(true);
        return c;
    }
    IGameEvents& Events() { return *ServiceRegistry::get_Events(); }

    std::shared_ptr<GameConfig> config;
    std::shared_ptr<GameModel> model;
    int saves = 0;
    OrvanEngine::Ref<OrvanEngine::GameObject> object;
};
} // namespace

TEST_F(SocialConnect, TheFirstSuccessfulLoginGrantsOnceAndSaves)
{
    auto receiver = std::make_shared<Receiver>();
    Make(receiver);
    SocialManager::ReportLoginResult(true);
    EXPECT_TRUE(receiver->received.empty()) << "not listening off a floor";

    Events().RaiseFloorEntered(nullptr);
    Events().RaiseFloorEntered(nullptr);
    // Two entries with no exit between them still leave one listener; a second one would answer
    // the same login twice.
    EXPECT_EQ(SocialManager::LoginResult().Count(), 1);
    SocialManager::ReportLoginResult(false);
    EXPECT_TRUE(receiver->received.empty());
    EXPECT_EQ(saves, 0);

    SocialManager::ReportLoginResult(true);
    ASSERT_EQ(receiver->received.size(), 1u);
    // The single share of 40 is the SocialInt1 that SetUp put in the config.
    EXPECT_EQ(receiver->received[0]->kind2Shares, (std::vector<double>{40}));
    EXPECT_EQ(receiver->received[0]->displayText, "");
    EXPECT_TRUE(model->player->socialRewardGranted);
    EXPECT_EQ(saves, 1);

    SocialManager::ReportLoginResult(true);
    EXPECT_EQ(receiver->received.size(), 1u) << "once per record";
    EXPECT_EQ(saves, 1);

    Events().RaiseFloorExited(nullptr);
    EXPECT_EQ(SocialManager::LoginResult().Count(), 0);
}

TEST_F(SocialConnect, ADisabledComponentHearsNothing)
{
    auto receiver = std::make_shared<Receiver>();
    OrvanEngine::Ref<SocialConnectReward> c = Make(receiver);
    for (int i = 0; i < 3; ++i)
    {
        c->set_enabled(false);
        c->set_enabled(true);
    }
    // After three off-and-on cycles a single floor entry must still give exactly one login
    // listener.
    Events().RaiseFloorEntered(nullptr);
    EXPECT_EQ(SocialManager::LoginResult().Count(), 1);
    c->set_enabled(false);
    EXPECT_EQ(SocialManager::LoginResult().Count(), 0) << "disabling stops listening";
    // A disabled component ignores floor entries as well, so this one must not put its login
    // listener back.
    Events().RaiseFloorEntered(nullptr);
    SocialManager::ReportLoginResult(true);
    EXPECT_EQ(SocialManager::LoginResult().Count(), 0);
    EXPECT_TRUE(receiver->received.empty());
}

TEST_F(SocialConnect, AMissingReceiverOrPlayerGrantsNothing)
{
    OrvanEngine::Ref<SocialConnectReward> c = Make(nullptr);
    // The handler is called directly, with no floor entry. The exception comes before the player
    // is marked, so the reward is still open to a later login.
    EXPECT_THROW(c->OnLoginResult(true), OrvanEngine::ArgumentNullException);
    EXPECT_FALSE(model->player->socialRewardGranted);

    auto receiver = std::make_shared<Receiver>();
    // Here the receiver is present and the player is null; Validate alone must refuse it.
    ConnectRewardGrant noPlayer(std::make_shared<RewardReceiverWrapper>(receiver), nullptr, std::make_shared<Reward>());
    EXPECT_THROW(noPlayer.Validate(), OrvanEngine::ArgumentNullException);
    EXPECT_EQ(saves, 0);
}
} // namespace Game::test
