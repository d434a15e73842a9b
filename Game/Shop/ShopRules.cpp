/*
 * Answers the shop screen's questions from the arguments alone: the functions keep no state and do
 * not call one another, so they can run in any order.
 */
#include "Game/Shop/ShopRules.h"

#include <algorithm>

#include "Game/Menus/MenuHelper.h"

namespace Game
{
std::vector<ProductEntryRef> ShopRules::ShopProducts(const std::vector<ProductEntryRef>& all, const std::function<bool(const std::string&)>& owned)
{
    std::vector<ProductEntryRef> shown;
    for (const ProductEntryRef& p : all)
    {
        // Tested before owned is asked, so the callback is not called again once six products are
        // found.
        if (shown.size() == kShopCells)
            break;
        // The null test comes first because the call to owned reads p->id.
        if (p && !owned(p->id))
            shown.push_back(p);
    }
    return shown;
}

std::string ShopRules::EffectValueText(int32_t kind, float value)
{
    return kind == kPlainNumberKind ? MenuHelper::FormatNumber(static_cast<double>(value)) : MenuHelper::FormatPercent(true, value);
}

std::vector<ShopRules::AugEntry> ShopRules::CollectAugEntries(const std::vector<int32_t>& kinds, const OrderedDict<int32_t, BonusAggregate::KindTotal>& totals)
{
    std::vector<AugEntry> entries;
    for (size_t k = 0; k < kinds.size(); ++k)
    {
        const BonusAggregate::KindTotal* total = totals.TryGet(kinds[k]);
        if (!total || total->sum == 0.0f)
            continue;
        // Kind is the index, not a running number: with kinds {7, 3, 9} and no total for 3, the
        // entry for 9 still gets Kind 2.
        entries.push_back({static_cast<int32_t>(k), kinds[k], total->count, total->sum});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const AugEntry& a, const AugEntry& b) { return a.Count != b.Count ? a.Count > b.Count : a.Kind < b.Kind; });
    return entries;
}

int32_t ShopRules::OpeningMainTab(std::optional<int32_t> overrideTab, int32_t selected, bool runActive, const std::array<bool, kMainTabs>& interactable)
{
    const int32_t preferred = overrideTab ? *overrideTab : selected != -1 ? selected : runActive ? 1 : 0;
    // An override of 5 fails the range test before it can index the array, and the search below
    // decides.
    if (preferred >= 0 && preferred < kMainTabs && interactable[static_cast<size_t>(preferred)])
        return preferred;
    for (int32_t t = 0; t < kMainTabs; ++t)
        if (interactable[static_cast<size_t>(t)])
            return t;
    return -1;
}
} // namespace Game
