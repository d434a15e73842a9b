/*
 * Implements the small gameplay records: product ordering and contents, notice titles, the integer
 * table, and the level and flag that reward items get. The parts are independent of each other and
 * mostly read what they are handed. ItemRewardRules is the exception: its item check and balance
 * flag are process-wide values that callers can replace through the returned references.
 */
#include "Game/Gameplay/Player/GameplayRecords.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
void PlayerRecordBlock::Describe(JsonFields<PlayerRecordBlock>& f)
{
    using B = PlayerRecordBlock;
    f("value1", &B::value1)("value2", &B::value2)("value3", &B::value3)("value4", &B::value4)("int1", &B::int1)("int2", &B::int2)(
        "int3", &B::int3)("flagA", &B::flagA)("flagB", &B::flagB)("value5", &B::value5)("value6", &B::value6)("collection", &B::collection)(
        "value8", &B::value8)("value9", &B::value9)("value10", &B::value10)("value11", &B::value11)("value12", &B::value12)(
        "value13", &B::value13)("value14", &B::value14)("flagC", &B::flagC)("count", &B::count)("value15", &B::value15)(
        "value16", &B::value16)("value17", &B::value17)("value18", &B::value18);
}

// ---- Products ---------------------------------------------------------------------
int32_t ProductInfo::StringHash(std::string_view text)
{
    // Over UTF-16 units, 31 h + c in 32 bits.
    uint32_t h = 0;
    // Unsigned arithmetic makes the overflow wrap, and h * 32 - h is 31 h. For "ab" the steps give
    // 97, then 97 * 31 + 98 = 3105.
    const int32_t n = Utf16Length(text);
    for (int32_t i = 0; i < n; ++i)
        h = (h << 5) - h + static_cast<uint32_t>(Utf16UnitAt(text, i));
    return static_cast<int32_t>(h);
}

int32_t ProductInfo::Compare(const ProductInfo* a, const ProductInfo* b)
{
    const ProductInfo& x = Deref(a);
    const ProductInfo& y = Deref(b);
    if (x.price < y.price)
        return -1;
    if (x.price > y.price)
        return 1;
    // At equal prices the order follows the signed hashes, not the alphabet. Different ids can
    // share a hash ("Aa" and "BB" both give 2112) and then compare as equal, so 0 does not prove
    // that both are the same product.
    const int32_t hx = StringHash(x.id), hy = StringHash(y.id);
    return hx < hy ? -1 : (hx > hy ? 1 : 0);
}

void ProductInfo::FillContents(const std::vector<std::pair<std::string, int32_t>>& items)
{
    // The dictionary is changed in place, and copies of a product share it, so they see the new
    // contents too.
    OrderedDict<ContentKind, int32_t>& into = Deref(contents.get());
    into.Clear();
    for (const auto& [itemName, amount] : items)
    {
        int32_t value = 0;
        if (!EnumTableOf<ContentKind>().TryParseName(itemName, value))
            continue;
        into.Set(static_cast<ContentKind>(value), amount);
    }
}

// ---- Notices ----------------------------------------------------------------------
std::string TypedNotice::GetTitleKey() const
{
    switch (type)
    {
    case 0:
        return "notice.title.info";
    case 1:
        return "notice.title.reward";
    case 2:
        return "notice.title.warning";
    default:
        return kOtherTitleKey;
    }
}

// ---- Integer table ----------------------------------------------------------------
IntTable::IntTable(std::string_view resourcePath)
{
    const TextTable table(resourcePath);
    for (int32_t line = 0; line < table.get_LineCount(); ++line)
    {
        // A line without a first cell has no key and is left out.
        const NullableText& first = table.Get(0, line);
        if (!first)
            continue;
        Row row;
        row.key = ParseInt32(*first);
        for (int32_t k = 0; k < 5; ++k)
        {
            // Cells 1 to 5 fill values 0 to 4, and an absent cell reads as 0.
            const NullableText& cell = table.Get(k + 1, line);
            row.values[k] = cell ? ParseInt32(*cell) : 0;
        }
        m_Rows.Add(row.key, row);
    }
}

// ---- Item levels ------------------------------------------------------------------
CharacterItemLevelSource::CharacterItemLevelSource(Player& player)
{
    // Keeps a plain pointer into the player's characters, so this source must not outlive that
    // character. If the character is not found the pointer stays null, and the failure shows up
    // only in GetLevel.
    const int32_t index = player.IndexOfCharacter(kPrototypeKey);
    m_Character = index >= 0 ? player.characters[static_cast<size_t>(index)].get() : nullptr;
}

int32_t CharacterItemLevelSource::GetLevel(int32_t itemType) const
{
    Character& c = Deref(m_Character);
    int32_t best = 0;
    // Raises best when the stack holds an item of the requested type; empty stacks and other types
    // leave it alone.
    const auto consider = [&](const ItemStackRef& stack) {
        if (stack && stack->get_Item() && static_cast<int32_t>(stack->get_Item()->Type) == itemType)
            best = std::max(best, stack->ItemLevel);
    };
    for (const EquipmentSlotRef& slot : c.get_EquipmentList())
        if (slot)
            consider(slot->Stack);
    for (const ItemStackRef& stack : c.get_SecondaryList())
        consider(stack);
    const int64_t roll = GameRandom::RangeInt(kRollMin, kRollMax + 1);
    // The minus 1 lets the result fall below the best item: best 10 gives 9 with roll 0 and 11
    // with roll 2. With no matching item and roll 0 the sum is -1, which the clamp lifts to 0. The
    // 64-bit sum keeps a best level near INT32_MAX from overflowing.
    const int64_t level = static_cast<int64_t>(best) + roll - 1;
    return static_cast<int32_t>(std::clamp<int64_t>(level, 0, INT32_MAX));
}

// ---- Reward items -----------------------------------------------------------------
std::function<bool(const std::string&)>& ItemRewardRules::ItemCheck()
{
    // The content definitions are what Reward::AddItem reads an id against.
    static std::function<bool(const std::string&)> s_Check = &RewardBuilder::IsDefinitionId;
    return s_Check;
}

bool& ItemRewardRules::BalanceItemFlag()
{
    static bool s_Flag = false;
    return s_Flag;
}

bool ItemRewardRules::IsItem(const std::string& id)
{
    const auto& check = ItemCheck();
    // The check is replaceable, so it may have been set to an empty function.
    if (!check)
        ThrowNullReference("The configuration's item check is not set.");
    return check(id);
}

void ItemRewardRules::AddItem(Reward& reward, const std::string& id, Player* player)
{
    // The player is needed even when the flag is off, because its mode state decides whether the
    // balance flag applies.
    const bool flag = Deref(player).modeState.get_IsRunActive() ? false : BalanceItemFlag();
    reward.AddItem(player, id, flag);
}
} // namespace Game
