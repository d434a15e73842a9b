#pragma once
// Fixed game data read directly: the rankings' row limit and nine built-in
// rivals, the two ranking tiers over currency kind 5, and the numbers each floor
// modifier's computation uses while the floor has that modifier.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Text.h"

namespace Game
{
struct RankingEntry
{
    std::string Id;
    bool NameIsKey = false;
    std::string Name;
    int32_t Level = 1;
    int32_t Rank = -1;
    std::string Avatar;
    void SetDefaultAvatar() { Avatar = "avatar.default"; }
    // The localised text of Name when it is a key, else Name cut to 32 characters.
    std::string DisplayName() const;
};

struct RankingDefaults
{
    static constexpr int32_t MaxEntries = 100;
    // Keys of the built-in text table; the rivals' are "Ranking.Rival1" to "Ranking.Rival9".
    static constexpr const char* kDefaultNameKey = "Player.DefaultName";
    static const std::array<RankingEntry, 9>& RivalEntries();
    // A name of the player's own: not empty after trimming and, ignoring letter
    // case, not the localised default player name.
    static bool IsCustomName(const NullableText& name);
};

struct RankingTier
{
    std::string Name;
    double Threshold = 0;
    int32_t Kind = 0;
};

struct RankingTiers
{
    static const std::array<RankingTier, 2>& Tiers();
    static bool IsReached(const RankingTier* tier, double amount);
    static std::vector<int32_t> GetReachedKinds(double amount);
};

// One holder per floor modifier; its values apply while the floor has the modifier.
struct FloorModifier1Constants { static inline double Factor = 1.25; };
struct FloorModifier6Constants { static inline float ValueA = 2.0f, ValueB = 3.0f; };
struct FloorModifier7Constants { static inline float Value = -0.33f; };
struct FloorModifier9Constants { static inline float Value = 0.33f; };
struct FloorModifier11Constants
{
    static inline float ValueA = 10.0f, ValueB = 0.33f;
    static std::vector<int32_t>& Pending();
};
struct FloorModifier14Constants { static inline float ValueA = 0.33f, ValueB = 0.2f; };
// The tutorial sets Chance to 0 for the rest of the run.
struct FloorModifier15Constants { static inline float Chance = 0.4f, Strength = 0.18f; };
struct FloorModifier16Constants { static inline float Value = 0.66f; };
struct FloorModifier17Constants { static inline float Value = 1.0f; };
struct FloorModifier18Constants { static inline double Factor = 1.5; };
struct FloorModifier19Constants { static inline double Factor = 2.0; };
struct FloorModifier21Constants { static inline float Value = 0.5f; };
struct FloorModifier22Constants
{
    static inline float Factor = 0.33f;
    // Factor x amount, halves to even, not below 0; 0 while the modifier is off.
    static double BonusAmount(bool enabled, double amount);
};
struct FloorModifier23Constants
{
    static inline float Factor = 0.33f;
    static double BonusAmount(bool enabled, double amount);
};
struct FloorModifier24Constants { static inline float Value = 0.5f; };
struct FloorModifier25Constants { static inline float ChanceA = 0.33f, ValueA = 3.0f, ChanceB = 0.15f, ValueB = 2.0f; };
struct FloorModifier26Constants { static inline float ChanceA = 0.33f, ValueA = 1.0f, ChanceB = 0.15f, ValueB = 0.33f; };
} // namespace Game
