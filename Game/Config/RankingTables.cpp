/*
 * Builds the fixed ranking data on first use and answers small questions about it. Rivals and
 * tiers sit in function-local statics, so each caller gets a reference to the same read-only
 * array. The reached kinds come from a scan of the tier array, and the two floor bonuses go
 * through one rounding helper. The pending list is the exception: callers can change it.
 */
#include "Game/Config/RankingTables.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
std::string RankingEntry::DisplayName() const
{
    if (NameIsKey)
        return LocalizedText::Get(Name);
    // 32 characters, not bytes: a cut inside a character would leave broken text.
    return Name.substr(0, Utf8CodePointBytes(Name, 32));
}

const std::array<RankingEntry, 9>& RankingDefaults::RivalEntries()
{
    static const std::array<RankingEntry, 9> s_Rivals = [] {
        const int32_t levels[9] = {590, 448, 289, 124, 90, 55, 32, 18, 10};
        std::array<RankingEntry, 9> rivals;
        for (size_t i = 0; i < rivals.size(); ++i)
        {
            RankingEntry& e = rivals[i];
            // Names count from 1 while i counts from 0: i = 0 gives rival.1, Ranking.Rival1 and
            // level 590.
            e.Id = "rival." + std::to_string(i + 1);
            e.NameIsKey = true;
            e.Name = "Ranking.Rival" + std::to_string(i + 1);
            e.Level = levels[i];
            e.Avatar = "avatar.rival" + std::to_string(i + 1);
        }
        return rivals;
    }();
    return s_Rivals;
}

bool RankingDefaults::IsCustomName(const NullableText& name)
{
    if (!name)
        return false;
    const std::string t(Trim(*name));
    if (t.empty())
        return false;
    return ToLowerInvariant(t) != ToLowerInvariant(LocalizedText::Get(RankingDefaults::kDefaultNameKey));
}

const std::array<RankingTier, 2>& RankingTiers::Tiers()
{
    static const std::array<RankingTier, 2> s_Tiers{RankingTier{"ranking.tier.bronze", 0, 11}, RankingTier{"ranking.tier.silver", 100.0, 1}};
    return s_Tiers;
}

bool RankingTiers::IsReached(const RankingTier* tier, double amount) { return amount >= Deref(tier).Threshold; }

std::vector<int32_t> RankingTiers::GetReachedKinds(double amount)
{
    std::vector<int32_t> kinds;
    kinds.reserve(Tiers().size());
    // The threshold itself counts as reached: 100 gives {11, 1}, 99.5 gives {11} and a negative
    // amount gives an empty list.
    for (const RankingTier& t : Tiers())
        if (t.Threshold <= amount)
            kinds.push_back(t.Kind);
    return kinds;
}

std::vector<int32_t>& FloorModifier11Constants::Pending()
{
    static std::vector<int32_t> s_Pending;
    return s_Pending;
}

namespace
{
double FloorBonusOf(bool enabled, float factor, double amount)
{
    if (!enabled)
        return 0;
    // The float factor widens to slightly more than 0.33, so 50 gives just over 16.5 and rounds to
    // 17, not to the even 16.
    const double v = std::nearbyint(static_cast<double>(factor) * amount);
    return v < 0 ? 0 : v;
}
} // namespace

double FloorModifier22Constants::BonusAmount(bool enabled, double amount) { return FloorBonusOf(enabled, Factor, amount); }
double FloorModifier23Constants::BonusAmount(bool enabled, double amount) { return FloorBonusOf(enabled, Factor, amount); }
} // namespace Game
