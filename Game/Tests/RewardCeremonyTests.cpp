// Granting a reward with its ceremony, a floor's value for a first run, and the
// reset of the HUD's ability buttons when a floor starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/RewardCeremony.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::test
{
namespace
{
struct RewardCeremonyHud final : IHudAbilityView
{
    std::vector<std::string> calls;
    std::vector<int32_t> entries{7, 9};
    std::vector<std::string> GetAbilityButtonKeys() override { return {"a", "b"}; }
    void ClearButtonCooldown(const std::string& key) override { calls.push_back("clear " + key); }
    std::vector<int32_t> GetAbilityEntries() override { return entries; }
    void RefreshAbilityEntry(int32_t entry) override
    {
        calls.push_back("refresh " + std::to_string(entry));
        entries.clear();   // a refresh that changes the HUD's list must not cut the walk short
    }
    void RefreshLayout() override { calls.push_back("layout 1"); }
    void RefreshSecondLayout() override { calls.push_back("layout 2"); }
};

struct RewardCeremonyWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CountedSaveFiles> saves = std::make_shared<CountedSaveFiles>(CountedSaveFiles::Existing::Written);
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
    }
    void TearDown() override
    {
        RewardCeremony::OpenMenu() = nullptr;
        HudAbilityReset::Hud() = nullptr;
        ISaveFiles::Current() = keptSaves;
        ServiceRegistry::ClearServices();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }
};
} // namespace

// The reward is granted and leaves the queue, the player is saved with it, and only
// then the ceremony menu opens with the upper-cased title, the text, the flag and the reward.
TEST_F(RewardCeremonyWorld, TheCeremonyGrantsSavesThenOpensItsMenu)
{
    Player& player = *model->player;
    auto reward = std::make_shared<Reward>();
    reward->kind1Shares = {40};
    player.rewards.push_back(reward);
    int32_t menu = -1, option = -1;
    size_t savesWhenOpened = 0;
    CeremonyParameters opened;
    RewardCeremony::OpenMenu() = [&](int32_t m, int32_t o, const CeremonyParameters& p) {
        menu = m;
        option = o;
        opened = p;
        savesWhenOpened = saves->written.size();
    };
    RewardCeremony ceremony;
    ceremony.titleKey = "ceremony.title";
    ceremony.textKey = "ceremony.text";
    ceremony.flag = true;
    ceremony.GrantAndShow(&player, reward.get());

    EXPECT_EQ(player.GetCurrency(CurrencyKind::Coins), 40);
    EXPECT_TRUE(player.rewards.empty()) << "the granted reward leaves the queue";
    ASSERT_EQ(saves->written.size(), 1u);
    EXPECT_NE(saves->written[0].find(R"("Coins":40)"), std::string::npos) << "the save holds the grant";
    EXPECT_EQ(savesWhenOpened, 1u) << "saved before the menu opens";
    EXPECT_EQ(menu, RewardCeremony::kCeremonyMenu);
    EXPECT_EQ(option, 0);
    EXPECT_EQ(opened.title, ToUpperInvariant(LocalizedText::Get("ceremony.title")));
    EXPECT_EQ(opened.text, LocalizedText::Get("ceremony.text"));
    EXPECT_TRUE(opened.flag);
    EXPECT_EQ(opened.reward, reward.get());

    RewardCeremony::OpenMenu() = nullptr;
    EXPECT_THROW(ceremony.GrantAndShow(&player, std::make_shared<Reward>().get()), OrvanEngine::NullReferenceException) << "no menu manager";
}

// Before any level progress the floor's first-run entry gives the value; with
// progress, or without such an entry, the fallback.
TEST_F(RewardCeremonyWorld, TheFirstRunValueIsTheFloorsEntryUntilTheFirstLevelProgress)
{
    FloorDefinition floor;
    floor.Modifiers = std::make_shared<std::vector<IdValuePair>>(std::vector<IdValuePair>{{12, 3.0f}, {FirstRunValue::kEntryId, 0.25f}, {FirstRunValue::kEntryId, 9.0f}});
    Player& player = *model->player;
    EXPECT_DOUBLE_EQ(FirstRunValue::Get(floor, player, 1.0), 0.25) << "the first matching entry";
    floor.Modifiers->erase(floor.Modifiers->begin() + 1, floor.Modifiers->end());
    EXPECT_DOUBLE_EQ(FirstRunValue::Get(floor, player, 1.0), 1.0) << "no entry of the id";
    player.levelRecord.CompletedCount = 1;
    floor.Modifiers.reset();
    EXPECT_DOUBLE_EQ(FirstRunValue::Get(floor, player, 1.0), 1.0) << "with level progress the list is not read";
}

// Every button's cooldown is cleared and every listed entry refreshed, the floor's
// reward joins the player's floor rewards, then the two layout refreshes run.
TEST_F(RewardCeremonyWorld, TheHudResetClearsRefreshesAndPreparesTheFloorsReward)
{
    EXPECT_THROW(HudAbilityReset::Run(0), OrvanEngine::NullReferenceException) << "no HUD";
    auto hud = std::make_shared<RewardCeremonyHud>();
    HudAbilityReset::Hud() = hud;
    // Floor 0 has no reward table: the reward stays empty but still joins the list.
    HudAbilityReset::Run(0);
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"clear a", "clear b", "refresh 7", "refresh 9", "layout 1", "layout 2"}));
    EXPECT_EQ(model->player->floorRewards.size(), 1u);
}
} // namespace Game::test
