#pragma once
// The compiled-in content unlock constants (the stat scaling rules start from
// four of them) and the lists of content ids the game grants a player, with the
// grant operations over the player's owned-content list (IContentOwner).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class Player;

// What the grants change in the player record.
class IContentOwner
{
public:
    virtual ~IContentOwner() = default;
    virtual std::vector<std::string>& OwnedContent(Player& player) = 0;
    virtual bool HasUnlockId(Player& player, int32_t unlock) = 0;
    // The unlock operation of the gameplay.
    virtual void GrantUnlock(Player& player, int32_t unlock, int32_t count) = 0;
};

struct ContentUnlocks
{
    static constexpr int32_t CountB = 12;
    static constexpr int32_t HudFlagA = 1, HudFlagB = 1;
    static constexpr float FractionA = 0.4f, FractionB = 0.4f;
    static constexpr const char* TextB = "tower.banner";
    static constexpr float FractionC = 0.5f;    // enemy health on standard floors
    static constexpr float FractionD = 0.64f;   // enemy attack on standard floors
    static constexpr float FractionE = 0.15f;   // hero health on standard floors
    static constexpr float FractionF = 0.15f;   // hero attack on standard floors
    static constexpr int32_t FixedLevel = 10;
    static constexpr int32_t LevelThreshold = 7;
    static constexpr int32_t kGrantedUnlock = 14;

    // 10, 7, 1, 2 and 8 content ids; the completion list two.
    static const std::vector<std::vector<std::string>>& BaseLists();
    static const std::vector<std::string>& CompletionList();
    static const std::vector<std::string>& ExtraIds();

    static std::shared_ptr<IContentOwner>& Owner();
    // Every id of the base lists and the completion list, each once.
    static void GrantBaseLists(Player& player);
    // The fixed ids and the extras around unlock 14 (granted once).
    static void GrantExtras(Player& player);
    static void GrantAll(Player& player);
};
} // namespace Game
