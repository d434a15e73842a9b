#pragma once
// What the screens describe an effect by: per effect id (the id space the perks
// and modifiers share) its description key, whether its value is a flat amount
// rather than a fraction shown as a percentage, and two factors the description
// may show (a duration and a second fraction). Read from a text table:
//
//     # effect	description key	flat	factor b	factor c
//     Cooldown	effect.cooldown.text	false	3	0.2
//
// The effect is a perk type's name (or its number); the factors are finite numbers.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Game/Base/OrderedDict.h"

namespace Game
{
class TextTable;

struct EffectDefinition
{
    std::string DescriptionKey;
    bool FlatValue = false;
    float FactorB = 0;
    float FactorC = 0;
};

class IEffectDefinitionTable
{
public:
    virtual ~IEffectDefinitionTable() = default;
    // None for an id without a definition.
    virtual const EffectDefinition* Find(int32_t effectId) const = 0;
};

class EffectDefinitionTable final : public IEffectDefinitionTable
{
public:
    static constexpr const char* kTablePath = "Config/Effects";
    // The rows of a table read; a row that names no effect, names one twice, lacks
    // its description key or holds a factor that is no finite number is logged as
    // an error naming its line and cell and left out, the other rows stay.
    explicit EffectDefinitionTable(const TextTable& table);
    EffectDefinitionTable() = default;
    const EffectDefinition* Find(int32_t effectId) const override { return m_Definitions.TryGet(effectId); }
    int32_t Count() const { return m_Definitions.Count(); }
    void Set(int32_t effectId, EffectDefinition definition) { m_Definitions.Set(effectId, std::move(definition)); }

private:
    OrderedDict<int32_t, EffectDefinition> m_Definitions;
};

// The extra value an effect gains by upgrade level (an item stack's per-level
// growth of its modifier); 0 for level 0 and for an id without a definition.
struct EffectValues
{
    static float GetValueForLevel(int32_t effectId, int32_t level);
};
} // namespace Game
