#pragma once
// The shop screen's decisions that need no frame: which products the augment
// shop lists, how an effect's value reads, what the player's augments add up
// to and in which order, and which main tab the screen opens on.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Player/ProductRegistry.h"

namespace Game
{
struct ShopRules
{
    static constexpr size_t kShopCells = 6;
    static constexpr int32_t kPlainNumberKind = 43;
    static constexpr int32_t kMainTabs = 3;
    static constexpr const char* kSeparator = " ";

    // The first six products of the registry, in its order, that the player does not own.
    static std::vector<ProductEntryRef> ShopProducts(const std::vector<ProductEntryRef>& all, const std::function<bool(const std::string&)>& owned);
    // Kind 43 as a plain number, every other kind a signed percent.
    static std::string EffectValueText(int32_t kind, float value);

    struct AugEntry
    {
        int32_t Kind = 0;        // position in the registry's bonus-kind list
        int32_t EffectKind = 0;  // the bonus kind itself
        int32_t Count = 0;
        float Sum = 0;
    };
    // One entry per bonus kind whose contributions do not sum to exactly 0, the
    // most contributions first, then the registry's order.
    static std::vector<AugEntry> CollectAugEntries(const std::vector<int32_t>& kinds, const OrderedDict<int32_t, BonusAggregate::KindTotal>& totals);

    // The main tab an opening shows: the override, else the last tab, else 1 during
    // a run and 0 otherwise; when that tab is not interactable the first one that
    // is; -1 when none is.
    static int32_t OpeningMainTab(std::optional<int32_t> overrideTab, int32_t selected, bool runActive, const std::array<bool, kMainTabs>& interactable);
};
} // namespace Game
