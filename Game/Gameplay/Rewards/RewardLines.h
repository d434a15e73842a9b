#pragma once
// Reward lines as offers, store purchases and online reward packs name them:
// (name, amount), and a pack of lines with icon overrides per line name.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"

namespace Game
{
// The values a reward can add to the active character, by line name.
#define GAME_CHARACTER_VALUE_KIND(X) X(None, 0) X(Might, 1) X(Vigour, 2) X(Insight, 3)
GAME_ENUM(CharacterValueKind, "Game.CharacterValueKind", false, GAME_CHARACTER_VALUE_KIND)

struct RewardLine
{
    std::string Name;
    int32_t Amount = 0;
    RewardLine() = default;
    RewardLine(std::string name, int32_t amount) : Name(std::move(name)), Amount(amount) {}
    static void Describe(JsonFields<RewardLine>& f) { f("Name", &RewardLine::Name)("Amount", &RewardLine::Amount); }
};

struct RewardPack
{
    // Icon overrides, keyed by kIconPrefix followed by a line's name.
    static constexpr const char* kIconPrefix = "icon.";
    OrderedDict<std::string, std::string> Overrides;
    std::string Id;
    std::vector<RewardLine> Lines;
    // The override for a line name; empty when there is none.
    NullableText GetIconOverride(const std::string& name) const
    {
        const std::string* icon = Overrides.TryGet(kIconPrefix + name);
        return icon ? NullableText(*icon) : std::nullopt;
    }
    static void Describe(JsonFields<RewardPack>& f) { f("Overrides", &RewardPack::Overrides)("Id", &RewardPack::Id)("Lines", &RewardPack::Lines); }
};
} // namespace Game
