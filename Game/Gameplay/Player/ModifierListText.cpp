/*
 * Turns "Name=value" texts into a modifier set and answers selector queries on such a set. The
 * three selector queries pass through the same KeyZeroCounts test before the set itself does the
 * matching, so a change to that test shifts sums, counts and yes/no answers together.
 */
#include "Game/Gameplay/Player/ModifierListText.h"

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigEnums.h"

namespace Game
{
ModifierSet ModifierListText::FromStrings(const std::vector<std::string>& items)
{
    ModifierSet list;
    for (const std::string& item : items)
    {
        const std::vector<std::string> parts = Split(item, '=');
        double parsed = 0;
        // Resetting after a failed parse keeps the fallback below independent of what the parser
        // left in the variable.
        if (parts.size() >= 2 && !TryParseDouble(parts[1], parsed))
            parsed = 0;
        const int32_t id = parts[0].empty() ? 0 : static_cast<int32_t>(ParseEnumText<PerkType>(parts[0]));
        float value = static_cast<float>(parsed);
        // The test is on the narrowed float, so a value too small for a float, such as
        // "Name=1e-60", also becomes 0 and takes the configured default.
        if (value == 0)
            value = ModifierDefinitions::GetFloatSetting(id);
        list.Add(id, value);
    }
    return list;
}

bool ModifierListText::KeyZeroCounts(ModifierKey selector)
{
    return selector == ModifierKey::Stat || selector == ModifierKey::Ability || selector == ModifierKey::Flag;
}

bool ModifierListText::Contains(const ModifierSet& list, int32_t id)
{
    for (const IdValuePair& e : list.Entries)
        if (e.id == id)
            return true;
    return false;
}

float ModifierListText::SumBySelector(const ModifierSet& list, ModifierKey selector, int32_t key)
{
    if (key == 0 && !KeyZeroCounts(selector))
        return 0.0f;
    return list.SumMatching(selector, key);
}

int32_t ModifierListText::CountBySelector(const ModifierSet& list, ModifierKey selector, int32_t key)
{
    if (key == 0 && !KeyZeroCounts(selector))
        return 0;
    return list.CountMatching(selector, key);
}

bool ModifierListText::AnyBySelector(const ModifierSet& list, ModifierKey selector, int32_t key)
{
    if (key == 0 && !KeyZeroCounts(selector))
        return false;
    return list.AnyMatching(selector, key);
}
} // namespace Game
