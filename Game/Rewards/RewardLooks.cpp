/*
 * Reads the table of reward looks, drops the rows that break the rules, and picks the burst effect
 * for an opened reward. Current loads the text once through FromText and keeps the result in a
 * shared slot, which SetCurrent can replace. The lookups are linear searches over the rows kept,
 * where each type and display type occurs at most once.
 */
#include "Game/Rewards/RewardLooks.h"

#include <cmath>
#include <set>

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Rewards/RewardLookRules.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
// The pointer is never deleted, so the table is still there for code that runs while other statics
// are destroyed at exit.
std::shared_ptr<RewardLooks>& Slot()
{
    static auto* slot = new std::shared_ptr<RewardLooks>();
    return *slot;
}
} // namespace

RewardLooks RewardLooks::FromText(const std::string& text)
{
    RewardLooks read;
    try
    {
        read = JsonRead<RewardLooks>(text);
    }
    catch (const std::exception& e)
    {
        LogError(std::string("Reward looks: ") + RewardLookRules::kTablePath + " is no table of looks (" + e.what() + "); every reward bursts plainly");
        return RewardLooks();
    }
    RewardLooks result;
    std::set<int32_t> seen;
    for (size_t i = 0; i < read.categories.size(); ++i)
    {
        const RewardTypeCategory& row = read.categories[i];
        std::string problem = RewardLookRules::CategoryProblem(row.type, row.category);
        // A type is marked as seen only when its row has passed the rules. A row with type 5 and
        // category 12 is refused and does not block a later row with type 5 and category 2.
        if (problem.empty() && !seen.insert(row.type).second)
            problem = "type " + std::to_string(row.type) + " has a category before it";
        if (problem.empty())
            result.categories.push_back(row);
        else
            LogError("Reward looks: categories[" + std::to_string(i) + "] " + problem + "; left out");
    }
    // Types and display types are separate numberings, so type 3 among the categories must not
    // make displayType 3 look repeated.
    seen.clear();
    for (size_t i = 0; i < read.looks.size(); ++i)
    {
        const RewardLook& row = read.looks[i];
        std::string problem = RewardLookRules::LookProblem(row.displayType, row.sizeFactor, !row.openChest.empty(), !row.overlay.empty(), !row.secondOverlay.empty());
        if (problem.empty() && !seen.insert(row.displayType).second)
            problem = "displayType " + std::to_string(row.displayType) + " has a look before it";
        if (problem.empty())
            result.looks.push_back(row);
        else
            LogError("Reward looks: looks[" + std::to_string(i) + "] " + problem + "; left out");
    }
    return result;
}

const RewardLooks& RewardLooks::Current()
{
    std::shared_ptr<RewardLooks>& slot = Slot();
    // An empty table is kept as well, so a missing asset is not looked for on each call. After
    // SetCurrent with null the next call reads the asset again. The returned reference is only
    // good until the slot is replaced.
    if (!slot)
    {
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(RewardLookRules::kTablePath);
        if (asset)
            slot = std::make_shared<RewardLooks>(FromText(OrvanEngine::ToUTF8(asset->get_text())));
        else
            slot = std::make_shared<RewardLooks>();   // (the data builder puts it in every bundle)
    }
    return *slot;
}

void RewardLooks::SetCurrent(std::shared_ptr<RewardLooks> table) { Slot() = std::move(table); }

bool RewardLooks::IsCategoryTwoType(int32_t type) const
{
    for (const RewardTypeCategory& row : categories)
        if (row.type == type)
            return row.category == 2;
    return false;
}

const RewardLook* RewardLooks::Find(int32_t displayType) const
{
    for (const RewardLook& look : looks)
        if (look.displayType == displayType)
            return &look;
    return nullptr;
}

// The order decides: a reward whose type is in category 2 and whose look has an overlay bursts
// with 62, not 63. Type 2 skips the category test and goes by its look alone.
int32_t RewardLooks::OpeningBurst(const Reward& reward) const
{
    if (reward.type == 0)
        return kPlainBurst;
    if (reward.type != 2 && IsCategoryTwoType(reward.type))
        return kCategoryTwoBurst;
    const RewardLook* look = Find(reward.get_DisplayType());
    return look && !look->overlay.empty() ? kOverlayBurst : kPlainBurst;
}
} // namespace Game
