#pragma once
// What a cheat profile may hold, shared by the game, which refuses a broken file
// where it reads it, and the data builder, which refuses it before it ships: a
// name of lower-case letters, digits and '_' (a console word), unique; a title
// key; a level of 1 to kMaxLevel; a floor index of -1 to kMaxFloorIndex; currency
// amounts that are finite and not negative, by kind name; rewards of a type 1 to
// kMaxRewardType with finite amounts; an offer count of 0 or more.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Game::CheatProfileRules
{
constexpr int64_t kMaxLevel = 1000;
constexpr int64_t kMaxFloorIndex = 1000000;
constexpr int64_t kMaxRewardType = 100;
constexpr int64_t kMaxOffers = 2147483647;

struct RewardRow
{
    int64_t type = 0;
    // A currency's amount the reward carries (none: no amount).
    std::string currency;
    double amount = 0;
    // Filled from the floor tables as a floor's reward of the type is.
    bool populate = false;
};

struct Profile
{
    std::string name;
    std::string titleKey;
    int64_t level = 1;
    int64_t floorIndex = -1;
    std::vector<std::pair<std::string, double>> currencies;
    std::vector<std::string> items;
    std::vector<RewardRow> rewards;
    int64_t offers = 0;
};

inline bool IsProfileName(const std::string& name)
{
    if (name.empty() || name.size() > 32)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The first problem, naming its field; empty when the profiles are usable.
// isCurrency tells a currency kind's name (None is no currency), isItem an item id.
template <class IsCurrency, class IsItem>
std::string Problem(const std::vector<Profile>& profiles, IsCurrency isCurrency, IsItem isItem)
{
    if (profiles.empty())
        return "profiles: no profile";
    for (size_t i = 0; i < profiles.size(); ++i)
    {
        const Profile& p = profiles[i];
        const std::string at = "profiles[" + std::to_string(i) + "]";
        if (!IsProfileName(p.name))
            return at + ".name: lower-case letters, digits and '_' (1 to 32), not \"" + p.name + "\"";
        for (size_t j = 0; j < i; ++j)
            if (profiles[j].name == p.name)
                return at + ".name: \"" + p.name + "\" is given twice";
        if (p.titleKey.empty())
            return at + ".titleKey: empty";
        if (p.level < 1 || p.level > kMaxLevel)
            return at + ".level: 1 to " + std::to_string(kMaxLevel) + ", not " + std::to_string(p.level);
        if (p.floorIndex < -1 || p.floorIndex > kMaxFloorIndex)
            return at + ".floorIndex: -1 to " + std::to_string(kMaxFloorIndex) + ", not " + std::to_string(p.floorIndex);
        for (const auto& [kind, amount] : p.currencies)
        {
            if (!isCurrency(kind))
                return at + ".currencies." + kind + ": no such currency";
            if (!std::isfinite(amount) || amount < 0)
                return at + ".currencies." + kind + ": a finite amount of 0 or more";
        }
        for (size_t j = 0; j < p.items.size(); ++j)
            if (!isItem(p.items[j]))
                return at + ".items[" + std::to_string(j) + "]: no item \"" + p.items[j] + "\"";
        for (size_t j = 0; j < p.rewards.size(); ++j)
        {
            const RewardRow& r = p.rewards[j];
            const std::string rat = at + ".rewards[" + std::to_string(j) + "]";
            if (r.type < 1 || r.type > kMaxRewardType)
                return rat + ".type: 1 to " + std::to_string(kMaxRewardType) + ", not " + std::to_string(r.type);
            if (!r.currency.empty() && !isCurrency(r.currency))
                return rat + ".currency: no such currency \"" + r.currency + "\"";
            if (!std::isfinite(r.amount) || r.amount < 0)
                return rat + ".amount: a finite amount of 0 or more";
            if (r.amount > 0 && r.currency.empty())
                return rat + ".amount: an amount without a currency";
        }
        if (p.offers < 0 || p.offers > kMaxOffers)
            return at + ".offers: 0 to " + std::to_string(kMaxOffers) + ", not " + std::to_string(p.offers);
    }
    return {};
}
} // namespace Game::CheatProfileRules
