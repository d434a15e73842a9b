#pragma once
// The small icons a granted reward flies into the HUD with, in order: coins,
// gems and keys one icon per share, three level-step icons per level step,
// one per item stack, the positive character values of kinds 0, 1, 3 and 4,
// and one per runestone. Medals, souls, timed effects and nested rewards fly
// nothing. The HUD flies a currency icon with its currency flight and any
// other to its element.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Rewards/RewardCell.h"

namespace Game
{
class Reward;

struct RewardIcon
{
    RewardSpriteRef Sprite;
    double Amount = 0;
    int32_t HudElement = 0;
    bool IsCurrency = false;
    int32_t CurrencyKind = 1;
};

class RewardIconList
{
public:
    static constexpr const char* kLevelStepSprites[3] = {"level", "level2", "level3"};

    // The amount one level step is worth for the player's level (the grant's step), by default.
    static std::function<double()>& LevelStepAmount();
    // Picks one of the three level-step sprites (an index 0 to 2); the game's random by default.
    static std::function<int32_t()>& PickSprite();

    std::vector<RewardIcon> Build(const Reward& reward);

    static RewardIcon CurrencyOneIcon(double amount);
    static RewardIcon CurrencyFourIcon(double amount);
    static RewardIcon LevelStepIcon(double amount);
};
} // namespace Game
