/*
 * Builds two constant tables of content definitions, store products and general rewards, and
 * answers lookups on them by id or by type. Small helpers assemble each row by value, and each
 * table is filled once by a lambda that initialises a function-local static. Since the vectors
 * don't change afterwards, the pointers and references the lookups return stay valid and may be
 * kept. Chest amounts are not in the rows: they are read from the balance under the definition's
 * id.
 */
#include "Game/Config/ContentDefinitions.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Config/BalanceConfig.h"

namespace Game
{
namespace
{
SpriteRef Main(const char* sprite) { return SpriteRef(SpriteRef::kMainSheet, sprite); }
SpriteRef Second(const char* sprite) { return SpriteRef(SpriteRef::kSecondSheet, sprite); }
// The interface style's reward icon of currency kind 4 and its level icons.
SpriteRef RewardIcon4() { return Main("reward_icon4"); }
SpriteRef LevelIcon(int32_t tier) { return Main(("level_icon" + ToText(tier)).c_str()); }

// Fields without a parameter here keep their defaults, so Price, Level, Tier and Param are 0
// unless the caller sets them afterwards.
ContentDefinition Row(std::string id, int32_t type, int32_t count = 1, OptionalSprite display = std::nullopt)
{
    ContentDefinition d;
    d.Id = std::move(id);
    d.Type = type;
    d.Count = count;
    d.Display = std::move(display);
    return d;
}
// Takes the row by value and returns it changed, so calls can be nested around Row. An amount of 0
// still creates the map entry, which records the currency kind while leaving the amount to be
// computed.
ContentDefinition WithContents(ContentDefinition d, int32_t kind, double amount)
{
    d.Contents[static_cast<CurrencyKind>(kind)] = amount;
    return d;
}
ContentDefinition WithParam(ContentDefinition d, int32_t param)
{
    d.Param = param;
    return d;
}

// Linear scan in table order: if two rows shared an id, the later one could not be reached by id.
// The result points into the given vector, so pass only one that outlives the pointer.
const ContentDefinition* FirstWithId(const std::vector<ContentDefinition>& rows, const std::string& id)
{
    for (const ContentDefinition& d : rows)
        if (d.Id == id)
            return &d;
    return nullptr;
}
} // namespace

const std::vector<ContentDefinition>& RewardBuilder::Products()
{
    static const std::vector<ContentDefinition> s_Products = [] {
        std::vector<ContentDefinition> v;
        // The starter goes in first and gets no Contents entry. It is type 2, while the packs
        // below are type 1; IsCurrencyPack accepts both.
        ContentDefinition starter = Row(SpecialId, 2, 1, Main("product_starter"));
        starter.Price = 4.99;
        v.push_back(starter);
        struct Pack
        {
            const char* id;
            double gems, price;
            int32_t count;
            const char* sprite;
        };
        for (const Pack& p : {Pack{"product.gems1", 100, 1.99, 2, "product_gems1"}, Pack{"product.gems2", 275, 4.99, 4, "product_gems2"},
                              Pack{"product.gems3", 600, 8.99, 6, "product_gems3"}, Pack{"product.gems4", 1250, 19.99, 8, "product_gems4"},
                              Pack{"product.gems5", 3250, 49.99, 12, "product_gems5"}, Pack{"product.gems6", 6900, 79.99, 16, "product_gems6"}})
        {
            // Packs carry a real amount of currency kind 2, so nothing is left to compute:
            // product.gems1 holds 100 at a price of 1.99.
            ContentDefinition d = WithContents(Row(p.id, 1, p.count, Main(p.sprite)), 2, p.gems);
            d.Price = p.price;
            d.IsPack = true;
            v.push_back(d);
        }
        return v;
    }();
    return s_Products;
}

const std::vector<ContentDefinition>& RewardBuilder::Definitions()
{
    static const std::vector<ContentDefinition> s_Definitions = [] {
        std::vector<ContentDefinition> v;
        v.push_back(Row("chest.wood", 8, 1, Main("chest_wood")));
        v.push_back(Row("chest.silver", 8, 1, Main("chest_silver")));
        v.push_back(Row("chest.gold", 8, 1, Main("chest_gold")));
        v.push_back(Row("special.hero", 6));
        // The type 7 rows differ only in id and Param, so Param is what tells a drawn one from the
        // others.
        v.push_back(WithParam(Row("special.icon3", 7), 3));
        v.push_back(WithParam(Row("special.icon4", 7), 4));
        v.push_back(WithParam(Row("special.icon5", 7), 5));
        v.push_back(WithParam(Row("special.icon16", 7), 16));
        v.push_back(WithContents(Row("coins.small", 0, 1, Main("coins_small")), 1, 0));
        v.push_back(WithContents(Row("coins.medium", 0, 2, Main("coins_medium")), 1, 0));
        v.push_back(WithContents(Row("coins.large", 0, 4, Main("coins_large")), 1, 0));
        v.push_back(WithContents(Row("coins.huge", 0, 8, Main("coins_huge")), 1, 0));
        // Same type, count and sprite as coins.huge; only the id differs, so a table keyed by id
        // can give the two different values.
        v.push_back(WithContents(Row("coins.huge2", 0, 8, Main("coins_huge")), 1, 0));
        v.push_back(WithContents(Row("coins.medium1", 0, 1, Main("coins_medium")), 1, 0));
        v.push_back(WithContents(Row("coins.small1", 0, 1, Main("coins_small")), 1, 0));
        for (const auto& [id, count] : std::initializer_list<std::pair<const char*, int32_t>>{
                 {"shards.1", 1}, {"shards.4", 4}, {"shards.6", 6}, {"shards.8", 8}, {"shards.8b", 8}, {"shards.6b", 6}, {"shards.4b", 4}})
            v.push_back(WithContents(Row(id, 5, count, RewardIcon4()), 4, 0));
        for (int32_t tier = 1; tier <= 3; ++tier)
        {
            // Id, icon and text key all come from the number: tier 2 gives tier.2, level_icon2 and
            // content.tier2.
            ContentDefinition d = Row("tier." + ToText(tier), 4, 1, LevelIcon(tier));
            d.Tier = tier;
            d.Text = "content.tier" + ToText(tier);
            v.push_back(d);
        }
        for (int32_t level = 1; level <= 5; ++level)
        {
            ContentDefinition d = Row("level." + ToText(level), 3);
            d.Level = level;
            d.Text = "content.level" + ToText(level);
            v.push_back(d);
        }
        v.push_back(Row("boost.1", 9, 1, Main("boost")));
        v.push_back(Row("boost.2", 9, 1, Main("boost")));
        v.push_back(Row("boost.3", 9, 1, Main("boost")));
        v.push_back(WithContents(Row("essence.4", 10, 4, Main("essence")), 6, 0));
        v.push_back(WithContents(Row("essence.6", 10, 6, Main("essence")), 6, 0));
        v.push_back(WithContents(Row("essence.8", 10, 8, Main("essence")), 6, 0));
        // These hold currency kind 2 like the store packs, but with a computed amount, no Price
        // and type 11, so IsCurrencyPack is false for them.
        v.push_back(WithContents(Row("gems.offer1", 11, 4, Main("product_gems2")), 2, 0));
        v.push_back(WithContents(Row("gems.offer2", 11, 4, Main("product_gems2")), 2, 0));
        v.push_back(WithContents(Row("gems.offer3", 11, 4, Main("product_gems2")), 2, 0));
        v.push_back(Row("special.skin", 12, 1, Main("skin")));
        v.push_back(Row("special.frame", 13, 1, Main("frame")));
        v.push_back(Row("emote.1", 14, 1, Second("emote")));
        v.push_back(Row("emote.2", 14, 1, Second("emote")));
        v.push_back(Row("emote.3", 14, 1, Second("emote")));
        v.push_back(Row("emote.4", 14, 1, Second("emote")));
        v.push_back(WithParam(Row("special.icon15", 15), 15));
        v.push_back(Row("pet.1", 16, 1, Main("pet1")));
        v.push_back(Row("pet.2", 16, 1, Main("pet2")));
        v.push_back(Row("pet.3", 16, 1, Main("pet3")));
        v.push_back(Row("pet.4", 16, 1, Main("pet2")));
        v.push_back(WithParam(Row("special.icon18", 17), 18));
        v.push_back(Row("special.title", 19, 1, Main("title")));
        return v;
    }();
    return s_Definitions;
}

// Rounds the table value down, so 12.7 gives 12. The type and the optional table are tested first,
// because the table is dereferenced right after.
std::optional<double> RewardBuilder::GetChestAmount(const BalanceConfig& balance, const ContentDefinition& definition)
{
    if (definition.Type != kChestType || !balance.Setting131)
        return std::nullopt;
    const double* amount = balance.Setting131->TryGet(definition.Id);
    return amount ? std::optional<double>(std::floor(*amount)) : std::nullopt;
}

const ContentDefinition* RewardBuilder::FindDefinition(const std::string& id)
{
    if (id.empty())
        return nullptr;
    if (const ContentDefinition* d = FindGeneralDefinition(id))
        return d;
    return FindProduct(id);
}

const ContentDefinition* RewardBuilder::FindGeneralDefinition(const std::string& id) { return FirstWithId(Definitions(), id); }
const ContentDefinition* RewardBuilder::FindProduct(const std::string& id) { return FirstWithId(Products(), id); }
// False for store product ids, which only FindProduct and FindDefinition know.
bool RewardBuilder::IsDefinitionId(const std::string& id) { return FindGeneralDefinition(id) != nullptr; }

// Ids come in catalogue order, starter first, as a fresh copy the caller may change.
std::vector<std::string> RewardBuilder::GetProductIds()
{
    std::vector<std::string> ids;
    for (const ContentDefinition& p : Products())
        ids.push_back(p.Id);
    return ids;
}

const ContentDefinition& RewardBuilder::PickRandomOfType(int32_t type)
{
    // Main thread only: the scratch list is shared.
    static std::vector<const ContentDefinition*> s_TypeScratch;
    // The list keeps its capacity between calls, so it must be emptied first or rows of the
    // previous type could be drawn.
    s_TypeScratch.clear();
    for (const ContentDefinition& d : Definitions())
        if (d.Type == type)
            s_TypeScratch.push_back(&d);
    // Must come before the draw, which needs at least one candidate.
    if (s_TypeScratch.empty())
        ThrowIndexOutOfRange();
    // For type 9 the list holds three boosts, so the valid indexes are 0 to 2.
    const int32_t index = GameRandom::RangeInt(0, static_cast<int32_t>(s_TypeScratch.size()));
    // The reference is to the row in the definition table, not to the scratch list, so the next
    // call's clear does not invalidate it.
    return *s_TypeScratch.at(static_cast<size_t>(index));
}
} // namespace Game
