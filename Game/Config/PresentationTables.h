#pragma once
// Fixed data screens, the camera and gameplay read: the audio ids, the timed
// effects, feature settings (rates per rating, floor environment presets,
// labelled icons), the camera tuning and the kind groups with their visuals.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Config/SpriteRef.h"
#include "ScriptApi/Color.h"

namespace Game
{
#define GAME_TIMED_EFFECT_KIND(X) X(None, 0) X(Frenzy, 1) X(Magnet, 2) X(Shield, 3) X(Haste, 4) X(Fortune, 5)
GAME_ENUM(TimedEffectKind, "Game.TimedEffectKind", false, GAME_TIMED_EFFECT_KIND)
#define GAME_KIND_GROUP(X) X(None, 0) X(Warrior, 1) X(Ranger, 2) X(Mage, 3) X(Rogue, 4) X(Cleric, 5) X(Summoner, 6)
GAME_ENUM(KindGroupKind, "Game.KindGroupKind", false, GAME_KIND_GROUP)

struct AudioIds
{
    static const std::vector<int32_t>& Ids();
};

struct TimedEffect
{
    std::string Name = "effect";
    float DurationSeconds = 0;
    SpriteRef Icon;
    int32_t ValueA = 0, ValueB = 0;
    float Factor = 0;
    int32_t Code = 0;
    // The duration less the seconds since the start (server clock), never below 0.
    float RemainingSeconds(int64_t startedAt, int64_t now) const;
};

struct TimedEffectTable
{
    static const std::vector<TimedEffectKind>& EffectKinds();
    static const std::map<TimedEffectKind, TimedEffect>& Effects();
};

// The floor environment the floor-entry routine applies (its fields beyond these keep their defaults).
struct EnvironmentRecord
{
    OrvanEngine::Color FirstColour{1, 1, 1, 1}, SecondColour{0, 0, 0, 0}, ThirdColour{0, 0, 0, 0};
    float Number1 = 0, Number2 = 0, Number3 = 0, Number4 = 0;
    int32_t Integer = 0;
};

struct LabelledIcon
{
    std::string TitleKey;
    SpriteRef Icon;
};

struct FeatureSettings
{
    static constexpr bool CeremonyFlag = true;
    static constexpr bool ServiceFlag = false;
    static constexpr int32_t ServiceInterval = 120;
    static constexpr int32_t ServicePairA = 2, ServicePairB = 2;
    static constexpr int32_t RuleValueA = 1, RuleValueB = 0;
    static const std::map<std::string, float>& RateByRating();
    static constexpr float ShareA = 0.66f, ShareB = 0.33f;
    static const std::map<int32_t, EnvironmentRecord>& EnvironmentPresets();
    static const std::map<int32_t, LabelledIcon>& LabelledIcons();
    // Null for a key not in the list.
    static const LabelledIcon* GetLabelledIcon(int32_t key);
};

struct CameraTuning
{
    static const std::vector<float>& Angles();
    static constexpr float CameraValue1 = 60.0f, CameraValue2 = 0.1f, CameraValue3 = 0.01f;
    static constexpr int32_t CameraValue4 = 5;
    static constexpr float CameraValue5 = 11.0f, CameraValue6 = 20.0f, CameraValue7 = 10.0f, CameraValue8 = 0.3f, CameraValue9 = 130.0f,
                           CameraValue10 = 2.0f, CameraValue11 = 5.0f, CameraValue12 = 0.02f, CameraValue13 = 7.0f, CameraValue14 = 10.0f,
                           CameraValue15 = 2.0f, CameraValue16 = 4.0f, CameraValue17 = 1.3f, CameraValue18 = 0.05f, CameraValue19 = 15.0f,
                           CameraValue20 = 1.0f, CameraValue21 = 0.005f, CameraValue22 = 0.015f;
};

struct KindGroup
{
    std::string Name, TitleKey;
    SpriteRef Icon, SmallIcon;
    std::vector<int32_t> Members;
};

struct KindVisual
{
    std::optional<std::string> TitleKey;
    SpriteRef Icon;
    std::optional<std::string> Text;
    int32_t Level = 0;
    int32_t Low = 0, High = 0;
};

struct KindGroupTable
{
    static const std::map<KindGroupKind, KindGroup>& Groups();
    static const std::map<int32_t, KindVisual>& Visuals();
    static const std::vector<KindGroupKind>& GroupKinds();
    static const std::map<std::string, std::string>& NamesByKey();
    // Null for an empty name; a name that is no group kind logs an error and gives null.
    static const KindGroup* FindByName(const std::string& name);
};
} // namespace Game
