#pragma once
// Everything a reward, an offer or a store product hands out is named by a
// content definition: the seven store products and the fifty-two general
// definitions, fixed tables built on first use and never changed.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Config/SpriteRef.h"

namespace Game
{
class BalanceConfig;
class Character;
class Player;
class Reward;
struct RewardLine;
struct RewardPack;

struct ContentDefinition
{
    std::string Id;
    int32_t Type = 0;
    // Per currency kind; an amount of 0 is computed when the reward is built.
    std::map<CurrencyKind, double> Contents;
    double Price = 0;
    std::string Text;
    int32_t Level = 0;
    int32_t Tier = 0;
    int32_t Param = 0;
    OptionalSprite Display;
    int32_t Count = 1;
    int32_t Count2 = 1;
    bool IsPack = false;
    std::string Text2;
    // What an offer of the definition outside the offer slots costs; none: no currency price.
    std::optional<CurrencyKind> PriceCurrency;
    bool Disabled = false;
};

struct RewardBuilder
{
    // The first product's id: its contents come from the balance.
    static constexpr const char* SpecialId = "product.starter";
    static const std::vector<ContentDefinition>& Products();
    static const std::vector<ContentDefinition>& Definitions();
    // None for an empty or unknown id; the general definitions are searched first.
    static const ContentDefinition* FindDefinition(const std::string& id);
    static const ContentDefinition* FindGeneralDefinition(const std::string& id);
    static const ContentDefinition* FindProduct(const std::string& id);
    static bool IsDefinitionId(const std::string& id);
    static bool IsCurrencyPack(const ContentDefinition& definition) { return definition.Type == 1 || definition.Type == 2; }
    static std::vector<std::string> GetProductIds();
    // A uniformly drawn general definition of the type; none of it: the index-out-of-range error.
    static const ContentDefinition& PickRandomOfType(int32_t type);

    // ---- Building rewards from lines, and the amount formulas (Gameplay/Rewards/RewardBuilder.cpp)
    // A line for the game model's player; an unmatched name logs an error.
    static std::shared_ptr<Reward> Create(const RewardLine& line, const RewardPack* pack);
    // One reward per line of the pack, appended.
    static void CreateFromPack(std::vector<std::shared_ptr<Reward>>& output, const RewardPack& pack);
    static std::vector<RewardLine> GetDefaultLines();
    static std::vector<RewardLine> GetPackLines(const RewardPack& pack);
    static std::vector<RewardLine> GetDefinitionLines(const ContentDefinition& definition);
    // The tables raise the missing-key error for an id they lack.
    static double SumPowerOverCharacters(Player& player, const std::string& id, int32_t count);
    static double GetCurrency2Amount(Player& player, const std::string& id);
    static double GetCurrency4Amount(Player& player, const std::string& id);
    static double GetCurrency6Amount(Character& holder, const std::string& id);
    static double GetType8Amount(const std::string& id);
    // What a chest definition (type 8) holds by the balance's chest table, as a
    // chest reward counts it; none for another type or a chest the table lacks.
    static std::optional<double> GetChestAmount(const BalanceConfig& balance, const ContentDefinition& definition);
    static constexpr int32_t kChestType = 8;
    static double GetType9Amount(const std::string& id);
    static double GetType12Amount(const std::string& id);
    static double GetType13Amount(const std::string& id);
    static double GetType19Amount(const std::string& id);
    static double GetTableFactor(const std::string& id);
    static int32_t GetRandomCount(Player& player, const std::string& id);
};
} // namespace Game
