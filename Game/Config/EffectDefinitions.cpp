/*
 * Reads the effect text table into definitions looked up by effect id, and answers related value
 * lookups from the modifier definitions. Rows are checked cell by cell, and one that fails is
 * logged and skipped without stopping the rest. The shared table is made on first access; when its
 * resource is missing, an empty table takes its place, so lookups find nothing instead of failing.
 */
#include "Game/Config/EffectDefinitions.h"

#include <cmath>
#include <limits>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace EffectTableReading
{
// A perk type's name or number; none for 0, a number no member has, or another text.
bool ReadEffectId(std::string_view cell, int32_t& id)
{
    const std::string text(Trim(cell));
    PerkType type{};
    // The name is tried first and the number only as a fallback. A number such as 0 is still
    // written to id before the result turns out false, so callers must go by the return value.
    if (!TryParseEnumName<PerkType>(text, type))
    {
        int32_t number = 0;
        if (text.empty() || !TryParseInt32(text, number))
            return false;
        type = static_cast<PerkType>(number);
    }
    id = static_cast<int32_t>(type);
    return id != 0 && IsEnumDefined(type);
}

// A finite number a float holds; an empty cell is 0.
bool ReadFactor(std::string_view cell, float& value)
{
    const std::string text(Trim(cell));
    if (text.empty())
    {
        value = 0;
        return true;
    }
    double v = 0;
    // The range is checked before narrowing, because converting a double beyond float's range is
    // undefined; 1e39 is refused here, as are infinities and NaN.
    if (!TryParseDouble(text, v) || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(v);
    return true;
}
} // namespace EffectTableReading

EffectDefinitionTable::EffectDefinitionTable(const TextTable& table)
{
    for (TextRow& row : table.GetRows())
    {
        int32_t id = 0;
        // Each NextView call moves on to the next cell, so the reads in this loop must stay in
        // column order.
        const std::string idText(row.NextView());
        if (!EffectTableReading::ReadEffectId(idText, id))
        {
            LogError(row.Where("'" + idText + "' is no effect (a member of " + std::string(EnumTypeName<PerkType>()) + " other than None)"));
            continue;
        }
        // The first accepted definition wins. Rejected rows are never stored, so a faulty row does
        // not block a later correct one for the same effect.
        if (m_Definitions.ContainsKey(id))
        {
            LogError(row.Where("the effect " + idText + " has a definition above already"));
            continue;
        }
        EffectDefinition d;
        d.DescriptionKey = std::string(Trim(row.NextView()));
        if (d.DescriptionKey.empty())
        {
            LogError(row.Where("the effect " + idText + " has no description key"));
            continue;
        }
        // Case is ignored and an empty cell counts as false.
        const std::string flat = ToLowerInvariant(Trim(row.NextView()));
        if (flat != "true" && flat != "false" && !flat.empty())
        {
            LogError(row.Where("'" + flat + "' is not true or false"));
            continue;
        }
        d.FlatValue = flat == "true";
        bool factorsRead = true;
        // The break leaves only this inner loop, so the flag is what keeps the whole row out of
        // the table.
        for (float* factor : {&d.FactorB, &d.FactorC})
        {
            const std::string cell(row.NextView());
            if (!EffectTableReading::ReadFactor(cell, *factor))
            {
                LogError(row.Where("'" + cell + "' is not a finite number"));
                factorsRead = false;
                break;
            }
        }
        if (factorsRead)
            m_Definitions.Set(id, std::move(d));
    }
}

std::shared_ptr<IEffectDefinitionTable>& ConfigTables::EffectDefinitions()
{
    static std::shared_ptr<IEffectDefinitionTable> s_Table;
    // A table assigned through the returned reference beforehand is kept, and setting it to null
    // makes the next call load again.
    if (!s_Table)
    {
        if (ResourceUtil::Load<OrvanEngine::TextAsset>(EffectDefinitionTable::kTablePath, false))
            s_Table = std::make_shared<EffectDefinitionTable>(TextTable(EffectDefinitionTable::kTablePath));
        else
        {
            LogError(std::string("The effect table ") + EffectDefinitionTable::kTablePath + " is not a resource of this build: no effect has a description");
            s_Table = std::make_shared<EffectDefinitionTable>();
        }
    }
    return s_Table;
}

const EffectDefinition* ConfigTables::GetEffectDefinition(int32_t effectId) { return EffectDefinitions()->Find(effectId); }

float ConfigTables::GetFloatSetting(int32_t settingId)
{
    const ModifierDefinition* d = ModifierDefinitions::Find(settingId);
    if (!d)
        return 0.0f;
    // A negative maximum hands over to the minimum: a maximum of -1 with a minimum of 0.2 gives
    // 0.2, while a maximum of 0 is itself the answer.
    return d->MaxValue >= 0 ? d->MaxValue : d->MinValue;
}

float EffectValues::GetValueForLevel(int32_t effectId, int32_t level)
{
    // Growth is linear: 0.05 per level gives 0.15 at level 3.
    if (level == 0)
        return 0.0f;
    const ModifierDefinition* d = ModifierDefinitions::Find(effectId);
    return d ? static_cast<float>(level) * d->PerLevel : 0.0f;
}
} // namespace Game
