#pragma once
// The scene effects' colours and the bonus groups that choose a look. The palette
// (Effects/EffectPalette) holds the hit colour, three status colours and the three aura
// colours of a timed follower. A bonus group (Config/BonusGroups) lists bonus kinds in order:
// a character's kind of the group is the last listed one it holds. Both are data; the data
// builder refuses a channel outside 0..1 and a group or kind that is no positive number.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Generic/JsonHelper.h"
#include "ScriptApi/Color.h"

namespace Game
{
class Character;

struct EffectColorPalette
{
    static constexpr const char* kResourcePath = "Effects/EffectPalette";

    OrvanEngine::Color Hit{1, 1, 1, 1};
    OrvanEngine::Color StatusA{1, 1, 1, 1};
    OrvanEngine::Color StatusB{1, 1, 1, 1};
    OrvanEngine::Color StatusC{1, 1, 1, 1};
    OrvanEngine::Color AuraA{1, 1, 1, 1};
    OrvanEngine::Color AuraB{1, 1, 1, 1};
    OrvanEngine::Color AuraC{1, 1, 1, 1};

    static void Describe(JsonFields<EffectColorPalette>& f);
    // The field and the fault of the first colour the game cannot use; empty when none.
    static std::string Refusal(const EffectColorPalette& palette);
    // The asset's palette; the white default, warned, where it is missing or refused.
    static EffectColorPalette Load();
};

// What the scene's views share (Effects/SharedViewSettings): the hit flash's peak, its rise
// and fall in seconds of flash time, and the size a view that is not shown at once starts
// from and the seconds it grows over. The data builder refuses what Refusal refuses.
struct SharedViewSettings
{
    static constexpr const char* kResourcePath = "Effects/SharedViewSettings";
    float hitFlashPeak = 0.6f;
    float hitFlashRise = 0.075f;
    float hitFlashFall = 0.075f;
    float growFrom = 0.5f;
    float growSeconds = 0.5f;
    static void Describe(JsonFields<SharedViewSettings>& f)
    {
        f("hitFlashPeak", &SharedViewSettings::hitFlashPeak)("hitFlashRise", &SharedViewSettings::hitFlashRise)("hitFlashFall", &SharedViewSettings::hitFlashFall)(
            "growFrom", &SharedViewSettings::growFrom)("growSeconds", &SharedViewSettings::growSeconds);
    }
    // The field and the fault of the first value the views cannot use; empty when none.
    static std::string Refusal(const SharedViewSettings& settings);
    // The asset's settings; the defaults above, warned, where it is missing or refused.
    static SharedViewSettings Load();
    // The flash's strength after t seconds: up to the peak over the rise, back to 0 over the fall; below 0 once over.
    float HitFlashAlpha(float t) const;
    // "flash P over R s and back over F s, views grow from G over S s"
    std::string Describe() const;
};

// The two effect kinds whose live instance on a character flashes its view in the palette's
// second and third status colours (Effects/EffectConfig: kind names, checked by the builder).
struct EffectConfig
{
    static constexpr const char* kResourcePath = "Effects/EffectConfig";

    std::string statusB;
    std::string statusC;
    static void Describe(JsonFields<EffectConfig>& f) { f("statusB", &EffectConfig::statusB)("statusC", &EffectConfig::statusC); }
    // The field and the fault of the first name that is no effect kind; empty when none.
    static std::string Refusal(const EffectConfig& config);

    struct Kinds
    {
        int32_t statusB = 0;
        int32_t statusC = 0;
    };
    // The asset's kinds; none, warned, where it is missing or refused.
    static Kinds Load();
};

struct BonusGroup
{
    int32_t group = 0;
    std::vector<int32_t> kinds;
    static void Describe(JsonFields<BonusGroup>& f) { f("group", &BonusGroup::group)("kinds", &BonusGroup::kinds); }
};

struct BonusGroups
{
    static constexpr const char* kResourcePath = "Config/BonusGroups";

    std::vector<BonusGroup> groups;
    static void Describe(JsonFields<BonusGroups>& f) { f("groups", &BonusGroups::groups); }
    // The place and the fault of the first group the game would skip; empty when none.
    static std::string Refusal(const BonusGroups& table);

    // The configured groups the game asks; a refused table configures none.
    static void Set(const BonusGroups& table);
    static void Clear();
    static void Load();
    static const std::vector<int32_t>& Entries(int32_t group);
    // The last configured kind of the group the character holds (a total of 1 or more); 0 when none.
    static int32_t KindOf(Character& character, int32_t group);
};
} // namespace Game
