/*
 * Breaks a reward into the flat list of icons that stand for it. Build walks the reward's parts in
 * a fixed order, which is also the order of the icons, and skips parts that are absent. The level
 * step's amount and sprite come from two replaceable functions, so a caller can swap in fixed
 * values for the player's level and the random pick.
 */
#include "Game/Rewards/RewardIconList.h"

#include <cmath>

#include "Game/Base/GameRandom.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
std::function<double()>& RewardIconList::LevelStepAmount()
{
    static auto* amount = new std::function<double()>([] {
        const std::shared_ptr<Player> player = OperationModelPlayer();
        const int32_t level = player ? player->level : 0;
        return std::floor(Core::ServiceRegistry::get_Balance().GetExponentialValue(level) * RewardRules::ExperienceGrantFactor()) / 3.0;
    });
    return *amount;
}

std::function<int32_t()>& RewardIconList::PickSprite()
{
    static auto* pick = new std::function<int32_t()>([] { return GameRandom::RangeInt(0, 3); });
    return *pick;
}

RewardIcon RewardIconList::CurrencyOneIcon(double amount) { return {RewardIcons::CurrencyIcon(1), amount, 0, true, 1}; }

RewardIcon RewardIconList::CurrencyFourIcon(double amount) { return {RewardIcons::CurrencyIcon(4), amount, 3, true, 4}; }

RewardIcon RewardIconList::LevelStepIcon(double amount)
{
    const int32_t pick = PickSprite() ? PickSprite()() : 0;
    // A replaced pick function may return anything; a value outside 0 to 2 falls back to the first
    // sprite.
    return {{RewardIcons::kSheet, kLevelStepSprites[pick >= 0 && pick < 3 ? pick : 0]}, amount, 1, true, 3};
}

std::vector<RewardIcon> RewardIconList::Build(const Reward& reward)
{
    std::vector<RewardIcon> icons;
    for (double share : reward.kind1Shares)
        icons.push_back(CurrencyOneIcon(share));
    for (double share : reward.kind2Shares)
        icons.push_back({RewardIcons::CurrencyIcon(2), share, 2, true, 2});
    for (double share : reward.kind4Shares)
        icons.push_back(CurrencyFourIcon(share));
    if (reward.kind3Grants > 0)
    {
        // Read once, so all steps carry the same amount, while the sprite is picked anew for each
        // icon. Two grants make six icons.
        const double step = LevelStepAmount() ? LevelStepAmount()() : 0.0;
        for (int32_t i = 0; i < reward.kind3Grants; ++i)
            for (int32_t k = 0; k < 3; ++k)
                icons.push_back(LevelStepIcon(step));
    }
    for (const ItemStackRef& stack : reward.itemStacks)
    {
        // A missing stack, item or sprite name still yields an icon, with the general item sprite.
        const Item* item = stack ? stack->get_Item().get() : nullptr;
        icons.push_back({{RewardIcons::kSheet, item && !item->get_SpriteName().empty() ? item->get_SpriteName() : std::string(RewardIcons::kItem)}, 1, 9, false, 1});
    }
    const std::pair<int32_t, const char*> values[] = {{reward.characterValue0, RewardIcons::kCharacterValue0},
                                                      {reward.characterValue1, RewardIcons::kCharacterValue1},
                                                      {reward.characterValue3, RewardIcons::kCharacterValue3},
                                                      {reward.characterValue4, RewardIcons::kCharacterValue4}};
    for (const auto& [value, sprite] : values)
        if (value > 0)
            icons.push_back({{RewardIcons::kSheet, sprite}, static_cast<double>(value), 11, false, 1});
    // One icon per entry, repeats included; the id itself does not affect the icon.
    for (size_t i = 0; i < reward.runestoneIds.size(); ++i)
        icons.push_back({{RewardIcons::kSheet, RewardIcons::kRunestone}, 1, 12, false, 1});
    return icons;
}
} // namespace Game
