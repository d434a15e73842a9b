#include "Game/Shop/ShopSettings.h"

#include <cmath>
#include <optional>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
std::optional<ShopSettings>& ShopSettingsSlot()
{
    static std::optional<ShopSettings> s_Settings;
    return s_Settings;
}
} // namespace

std::string ShopSettings::Problem() const
{
    if (milestoneTable.empty())
        return "milestoneTable: the milestone table is empty";
    int32_t previous = 0;
    for (size_t j = 0; j < milestoneTable.size(); ++j)
    {
        const MilestoneTableRow& row = milestoneTable[j];
        const std::string at = "milestoneTable[" + std::to_string(j) + "]";
        if (row.floor < 1 || row.floor <= previous)
            return at + ".floor: floors count from 1 and ascend, not " + std::to_string(row.floor);
        if (!std::isfinite(row.value))
            return at + ".value: not a finite number";
        previous = row.floor;
    }
    if (milestoneStarts.size() != 3)
        return "milestoneStarts: three starts (kinds 1, 2 and 3), not " + std::to_string(milestoneStarts.size());
    if (milestoneIntervals.size() != 3)
        return "milestoneIntervals: three intervals (kinds 1, 2 and 3), not " + std::to_string(milestoneIntervals.size());
    for (size_t j = 0; j < 3; ++j)
        if (milestoneStarts[j] < 0)
            return "milestoneStarts[" + std::to_string(j) + "]: a floor index of 0 or more, not " + std::to_string(milestoneStarts[j]);
    if (restartUnlockFloor < 1)
        return "restartUnlockFloor: a floor number of 1 or more, not " + std::to_string(restartUnlockFloor);
    return {};
}

ShopSettings ShopSettings::FromText(std::string_view text, const std::string& source)
{
    ShopSettings settings;
    try
    {
        settings = JsonRead<ShopSettings>(text);
    }
    catch (const std::exception& e)
    {
        LogError("Shop settings " + source + " refused: " + e.what());
        return ShopSettings();
    }
    const std::string problem = settings.Problem();
    if (!problem.empty())
    {
        LogError("Shop settings " + source + " refused: " + problem);
        return ShopSettings();
    }
    return settings;
}

const ShopSettings& ShopSettings::Current()
{
    std::optional<ShopSettings>& slot = ShopSettingsSlot();
    if (!slot)
    {
        OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kResourcePath);
        if (asset)
            slot = FromText(asset->get_text()->ToUTF8(), kResourcePath);
        else
        {
            LogError(std::string("Shop settings are missing: ") + kResourcePath);
            slot = ShopSettings();
        }
    }
    return *slot;
}

void ShopSettings::SetCurrent(ShopSettings settings) { ShopSettingsSlot() = std::move(settings); }
} // namespace Game
