// The reward builder: reward lines and packs become rewards for the current
// player, and the amount formulas a definition's type uses.
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Rewards/EnumAliases.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/RewardLines.h"
#include "Game/Gameplay/Rewards/RewardSourceRules.h"

namespace Game
{
namespace
{
constexpr const char* kKind4Icon = "currency_keys";
constexpr const char* kFlaggedIconPrefix = "entry_";
constexpr const char* kUnknownNamePrefix = "RewardBuilder: no reward is named ";
constexpr const char* kUnknownPackLinePrefix = "RewardBuilder: a pack line names nothing known: ";

// Definitions whose sprites are the icons of the builder's rules.
NullableText SpriteOf(const ContentDefinition* d)
{
    // A missing definition and missing display data both mean no icon, so callers can pass a
    // lookup result on without testing it.
    if (!d || !d->Display)
        return std::nullopt;
    return d->Display->Sprite();
}
// The row is a position in the definition table, so inserting or reordering definitions changes
// the icons taken from rows 0, 30, 40 and 46.
NullableText GeneralSprite(size_t row) { return SpriteOf(&RewardBuilder::Definitions().at(row)); }
NullableText Kind2Icon() { return SpriteOf(&RewardBuilder::Products().at(2)); }
NullableText Type16Icon() { return GeneralSprite(46); }
// Character values 2, 1 and 3.
NullableText CharacterValueIcon(int32_t value) { return GeneralSprite(value == 2 ? 30 : value == 1 ? 0 : 40); }

const std::string& CurrencyName(int32_t kind)
{
    // Built on first use and kept, so the returned reference stays valid and later name tests
    // convert nothing. The index is not checked: kind must lie between 0 and 6.
    static const std::string names[7] = {EnumText(static_cast<CurrencyKind>(0)), EnumText(static_cast<CurrencyKind>(1)),
                                         EnumText(static_cast<CurrencyKind>(2)), EnumText(static_cast<CurrencyKind>(3)),
                                         EnumText(static_cast<CurrencyKind>(4)), EnumText(static_cast<CurrencyKind>(5)),
                                         EnumText(static_cast<CurrencyKind>(6))};
    return names[kind];
}
bool IsSpawnName(const std::string& name) { return name == EnumText(static_cast<ContentKind>(16)); }
// 0 when the name is none of the character values 1 to 3.
int32_t CharacterValueOf(const std::string& name)
{
    // The result doubles as a condition in the callers' else-if chains: 0 moves on to the next
    // test, anything else selects the branch and tells SetCharacterValue which field to write.
    for (int32_t v = 1; v <= 3; ++v)
        if (name == EnumText(static_cast<CharacterValueKind>(v)))
            return v;
    return 0;
}
void SetCharacterValue(Reward& r, int32_t value, int32_t amount)
{
    // Value numbers and field names do not line up: 1 sets characterValue0, 2 sets
    // characterValue1, and any other value sets characterValue3.
    if (value == 2)
        r.characterValue1 = amount;
    else if (value == 1)
        r.characterValue0 = amount;
    else
        r.characterValue3 = amount;
}
std::string FlaggedIcon(const std::string& name) { return kFlaggedIconPrefix + ToLowerInvariant(name); }

// A missing game or a missing player raises the null-reference error, so whatever builds on this
// needs a player in place.
Player& CurrentPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }
double TableValue(const TextDoubleMapRef& table, const std::string& id) { return Deref(table.get()).Get(id); }
int32_t TruncateAmount(double value)
{
    // The range is limited before the cast, which would be undefined outside it: 99.9 gives 99,
    // 5e9 gives 2147483647, and NaN gives 0.
    if (std::isnan(value))
        return 0;
    return value >= 2147483647.0 ? 2147483647 : value <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(value);
}
} // namespace

// The name tests run in a fixed order and the first match wins, so a name that fits two of them is
// handled by the earlier one. The result is not null even for an unknown name, which is logged and
// comes back as an empty reward.
std::shared_ptr<Reward> RewardBuilder::Create(const RewardLine& line, const RewardPack* pack)
{
    Player& player = CurrentPlayer();
    auto reward = std::make_shared<Reward>();
    std::string name = line.Name;
    int32_t amount = line.Amount;
    // Comes before the name tests because they work on the resolved text. A line named Bonus, for
    // example, goes on as Gems, and the balance's Setting139 replaces the amount the line carried.
    if (EnumAliases::IsAliasName(name))
    {
        name = EnumAliases::ResolveAliasName(name);
        amount = Core::ServiceRegistry::get_Balance().Setting139;
    }
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    NullableText icon;
    // With a pack, its override is used even if it is empty; the fallback counts only when no pack
    // is given. The name is captured by reference, so an alias line asks for the override of its
    // resolved name.
    const auto overrideOr = [&](NullableText fallback) { return pack ? pack->GetIconOverride(name) : fallback; };
    if (name == CurrencyName(2))
    {
        Core::MathUtil::SplitEvenly(reward->kind2Shares, 1, amount);
        icon = overrideOr(Kind2Icon());
    }
    else if (name == CurrencyName(4))
    {
        Core::MathUtil::SplitEvenly(reward->kind4Shares, 1, amount);
        icon = overrideOr(std::string(kKind4Icon));
    }
    else if (balance.IsFlaggedEntryName(name))
    {
        reward->type = 0;
        // itemIds gets the definition in row 41 while the entry's own name goes into the item
        // line, so this branch too depends on the order of the definition table.
        reward->itemIds = {Definitions().at(41).Id};
        reward->itemLines.push_back(std::make_shared<ItemAmount>(name, amount));
        icon = FlaggedIcon(name);
    }
    else if (IsSpawnName(name))
    {
        reward->extraRewards = amount;
        reward->displayText = Type16Icon();
        // Returns at once because the text is already set; the common assignment at the end would
        // overwrite it with the icon, which is still empty.
        return reward;
    }
    else if (const int32_t value = CharacterValueOf(name))
    {
        SetCharacterValue(*reward, value, amount);
        icon = overrideOr(CharacterValueIcon(value));
    }
    else if (IsDefinitionId(name))
    {
        // The definition decides what is given, so the line's amount plays no part. The text is
        // set afterwards because a type 17 definition replaces the reward's text along with its
        // other contents.
        reward->AddItem(&player, name);
        reward->displayText = SpriteOf(FindGeneralDefinition(name));
        return reward;
    }
    else
    {
        LogError(kUnknownNamePrefix + name);
        return reward;
    }
    reward->displayText = icon;
    return reward;
}

// Appends one reward for each line, in line order, and leaves what output already holds. A line
// that names nothing known is logged but still adds a reward holding just the pack's id, so the
// new rewards match the lines by position.
void RewardBuilder::CreateFromPack(std::vector<std::shared_ptr<Reward>>& output, const RewardPack& pack)
{
    const ContentDefinition* product = FindProduct(pack.Id);
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    for (const RewardLine& line : GetPackLines(pack))
    {
        auto reward = std::make_shared<Reward>();
        // Set before AddItem runs, since AddItem keeps a source that is not empty and so does not
        // put the item's id in place of the pack's.
        reward->sourceId = pack.Id;
        const std::string& name = line.Name;
        // The number of shares a currency amount is divided into. A product with Count 5 turns an
        // amount of 100 into five shares; a pack that matches no product gives one.
        const int32_t shares = product ? product->Count : 1;
        if (name == CurrencyName(2))
        {
            reward->displayText = pack.GetIconOverride(name);
            Core::MathUtil::SplitEvenly(reward->kind2Shares, shares, line.Amount);
        }
        else if (name == CurrencyName(4))
        {
            reward->displayText = pack.GetIconOverride(name);
            Core::MathUtil::SplitEvenly(reward->kind4Shares, shares, line.Amount);
        }
        else if (EnumAliases::IsAliasName(name))
            reward->displayText = product ? SpriteOf(product) : pack.GetIconOverride(name);
        else if (balance.IsFlaggedEntryName(name))
        {
            reward->itemLines.push_back(std::make_shared<ItemAmount>(name, line.Amount));
            reward->displayText = FlaggedIcon(name);
        }
        else if (IsSpawnName(name))
        {
            reward->extraRewards = line.Amount;
            reward->displayText = Type16Icon();
        }
        else if (const int32_t value = CharacterValueOf(name))
        {
            // Rewards for character values carry no source, so the pack id set above is taken out
            // again.
            reward->sourceId.reset();
            SetCharacterValue(*reward, value, line.Amount);
            reward->displayText = pack.GetIconOverride(name);
        }
        else if (IsDefinitionId(name))
        {
            reward->AddItem(&CurrentPlayer(), name);
            reward->displayText = SpriteOf(FindGeneralDefinition(name));
        }
        else
            LogError(kUnknownPackLinePrefix + name);
        output.push_back(std::move(reward));
    }
}

std::vector<RewardLine> RewardBuilder::GetDefaultLines()
{
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    std::vector<RewardLine> lines;
    // The lines are worked out on each call from the balance and the current player, so they can
    // differ between calls and need a player. The middle amount is the offer value of the
    // definition in row 20.
    lines.emplace_back(CurrencyName(2), TruncateAmount(balance.Setting137));
    lines.emplace_back(CurrencyName(4), TruncateAmount(GetCurrency4Amount(CurrentPlayer(), Definitions().at(20).Id)));
    lines.emplace_back(balance.Setting138, balance.Setting139);
    return lines;
}

std::vector<RewardLine> RewardBuilder::GetPackLines(const RewardPack& pack)
{
    // For the special id the pack's own lines are ignored. Both cases return a list of their own,
    // so changing it leaves the pack as it was.
    return pack.Id == SpecialId ? GetDefaultLines() : pack.Lines;
}

std::vector<RewardLine> RewardBuilder::GetDefinitionLines(const ContentDefinition& definition)
{
    if (definition.Id == SpecialId)
        return GetDefaultLines();
    std::vector<RewardLine> lines;
    // Amounts lose their fraction on the way into a line: 12.9 becomes 12.
    for (const auto& [kind, amount] : definition.Contents)
        lines.emplace_back(EnumText(kind), TruncateAmount(amount));
    return lines;
}

double RewardBuilder::SumPowerOverCharacters(Player& player, const std::string& id, int32_t count)
{
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    const int32_t floor = Deref(GameplaySeams::BalanceFacts().get()).GetFloorNumber(player);
    double sum = 0;
    // Each round hands the running sum to the balance, so the rounds build on each other and
    // cannot be replaced by one result times count. A count of 0 or less gives 0; ApplyDefinition
    // asks for a single round, which starts from a sum of 0.
    for (int32_t i = 0; i < count; ++i)
        sum += balance.GetItemAmountForPlayer(player, floor, id, sum);
    return sum;
}
double RewardBuilder::GetCurrency2Amount(Player&, const std::string& id)
{
    return std::floor(TableValue(Core::ServiceRegistry::get_Balance().Setting067, id));
}
double RewardBuilder::GetCurrency4Amount(Player& player, const std::string& id) { return BalanceConfig::GetOfferValue(&player, id); }
double RewardBuilder::GetCurrency6Amount(Character& holder, const std::string& id)
{
    const double a = TableValue(Core::ServiceRegistry::get_Balance().Setting064, id);
    const double s = holder.GetModifier(102);
    // The modifier is a fraction of the table value, and rounding down comes last: 10 with a
    // modifier of 0.25 gives 12.5 and so 12.
    return std::floor(a + a * s);
}
// This getter and those for types 9, 12, 13 and 19 differ only in the balance table they read.
// They round down, so the integer conversion in ApplyDefinition has no fraction left to drop.
double RewardBuilder::GetType8Amount(const std::string& id) { return std::floor(TableValue(Core::ServiceRegistry::get_Balance().Setting131, id)); }
double RewardBuilder::GetType9Amount(const std::string& id) { return std::floor(TableValue(Core::ServiceRegistry::get_Balance().Setting063, id)); }
double RewardBuilder::GetType12Amount(const std::string& id) { return std::floor(TableValue(Core::ServiceRegistry::get_Balance().Setting068, id)); }
double RewardBuilder::GetType13Amount(const std::string& id) { return std::floor(TableValue(Core::ServiceRegistry::get_Balance().Setting069, id)); }
double RewardBuilder::GetType19Amount(const std::string& id) { return std::floor(TableValue(Core::ServiceRegistry::get_Balance().Setting070, id)); }
double RewardBuilder::GetTableFactor(const std::string& id) { return TableValue(Core::ServiceRegistry::get_Balance().Setting071, id); }
std::shared_ptr<ItemStack> CreateRewardItem(Player& player, const std::string& id)
{
    const ContentDefinition& definition = Deref(RewardBuilder::FindDefinition(id));
    // The level is drawn once and used for both the pick and the stack, so the stack gets the
    // level its item was picked for.
    const int32_t level = GameRandom::RangeInt(1, BalanceConfig::TopDefinitionMax());
    const ItemRef item = Deref(ServiceRegistry::get_Inventory()).PickRandomFor(&player, level, static_cast<ItemType>(definition.Tier));
    // When the pick yields no item, the null-reference error is raised here, so callers do not
    // receive a stack without one.
    return ItemStack::Create(Deref(item.get()), player, level, -1);
}
int32_t RewardBuilder::GetRandomCount(Player&, const std::string& id)
{
    // Draws again on each call, so a caller that needs the number twice has to keep it. The player
    // does not influence the draw.
    return Deref(Core::ServiceRegistry::get_Balance().Setting072.get()).Get(id).GetRandom();
}
} // namespace Game
