/*
 * Reads two text tables into catalogues of priced entries with optional bonuses, then turns the
 * bonuses of the owned products into the counts and sums that stat queries ask for. The set-up
 * makes both catalogues through Create, and the player side reaches the products through
 * Products::Current. Ownership is a plain list of ids, and Rebuild derives the flags, bonus lines
 * and totals from it and the catalogue. A change made directly to that list shows in those derived
 * values only after the next Rebuild.
 */
#include "Game/Gameplay/Player/ProductRegistry.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Generic/ResourceUtil.h"

namespace Game
{
OrderedDict<int32_t, BonusDisplay>& BonusDisplays::Table()
{
    // Allocated once and not deleted, so a reference from here stays valid even while other
    // statics are destroyed at exit.
    static auto* table = new OrderedDict<int32_t, BonusDisplay>();
    return *table;
}

BonusDisplay BonusDisplays::Get(int32_t kind)
{
    if (const BonusDisplay* own = Table().TryGet(kind))
        return *own;
    // Without a display of its own, kind 12 gets the name key "bonus.12"; a kind with no modifier
    // definition either reads as a plain number.
    const ModifierDefinition* modifier = ModifierDefinitions::Find(kind);
    return BonusDisplay{"bonus." + std::to_string(kind), modifier && modifier->ShowPercent};
}

std::optional<BonusDisplay> ProductEntry::GetBonusDisplay() const
{
    if (!bonus)
        return std::nullopt;
    return BonusDisplays::Get(bonus->id);
}

namespace
{
// A cell outside the table is none rather than an error, so a table that ends after the price row
// yields entries without a bonus.
NullableText ProductCell(const TextTable& table, int32_t column, int32_t row)
{
    if (row >= table.get_LineCount() || column >= table.get_FieldCount())
        return std::nullopt;
    return table.Get(column, row);
}

// A missing or blank cell counts as 0, which CheckProducts later reports as a missing price.
double ProductNumber(const NullableText& text)
{
    if (!text || Trim(*text).empty())
        return 0;
    return ParseDouble(Trim(*text));
}

// Both catalogues: one column per entry, rows id, price, bonus kind and bonus value;
// a column without an id is skipped, a later column with an id replaces the earlier.
template <class Entry>
void FillCatalogue(const TextTable& table, KeyedRegistry<std::string, std::shared_ptr<Entry>>& registry, std::vector<std::shared_ptr<Entry>>& all,
                   std::vector<int32_t>& bonusKinds)
{
    for (int32_t column = 0; column < table.get_FieldCount(); ++column)
    {
        const NullableText id = ProductCell(table, column, 0);
        if (!id || id->empty())
            continue;
        auto entry = std::make_shared<Entry>();
        entry->id = *id;
        entry->price = ProductNumber(ProductCell(table, column, 1));
        const NullableText kindText = ProductCell(table, column, 2);
        // A blank kind cell gives kind 0, and kind 0 means no bonus: the value row is then not
        // read at all.
        const int32_t kind = kindText && !Trim(*kindText).empty() ? static_cast<int32_t>(ParseEnumText<PerkType>(*kindText)) : 0;
        if (kind != 0)
        {
            entry->bonus = IdValuePair{kind, static_cast<float>(ProductNumber(ProductCell(table, column, 3)))};
            // Keeps each kind once, in the order the columns first name it.
            if (std::find(bonusKinds.begin(), bonusKinds.end(), kind) == bonusKinds.end())
                bonusKinds.push_back(kind);
        }
        // The registry takes its copy of the pointer before the move below empties it. The list
        // keeps a repeated id twice while the registry holds it once: columns a, b, a give three
        // list items and two keys.
        registry.Set(entry->id, entry);
        all.push_back(std::move(entry));
    }
}
} // namespace

// ---- The catalogues -----------------------------------------------------------------

Products::Products(std::string_view resourcePath) { Fill(TextTable(resourcePath)); }

void Products::Fill(const TextTable& table) { FillCatalogue(table, m_Registry, m_All, m_BonusKinds); }

// A missing resource costs only an error and an empty catalogue, so callers get an object either
// way. The pointer stays a Products until the return because the bundles are a member of that
// class.
std::shared_ptr<ProductRegistry> Products::Create()
{
    std::shared_ptr<Products> products;
    if (!ResourceUtil::Exists(kResourcePath))
    {
        LogError(std::string(kMissingCatalogueError) + kResourcePath);
        products = std::make_shared<Products>(TextTable::FromText("", kResourcePath));
    }
    else
        products = std::make_shared<Products>();
    products->m_Bundles = BundleRegistry::Create();
    Log("Products: " + std::to_string(products->m_All.size()) + " products and " + std::to_string(products->m_Bundles->get_All().size()) +
        " bundles in the catalogues");
    return products;
}

BundleRegistry::BundleRegistry(std::string_view resourcePath) { Fill(TextTable(resourcePath)); }

void BundleRegistry::Fill(const TextTable& table) { FillCatalogue(table, m_Registry, m_All, m_BonusKinds); }

std::shared_ptr<BundleRegistry> BundleRegistry::Create()
{
    if (!ResourceUtil::Exists(kResourcePath))
    {
        LogError(std::string(kMissingCatalogueError) + kResourcePath);
        return std::make_shared<BundleRegistry>(TextTable::FromText("", kResourcePath));
    }
    return std::make_shared<BundleRegistry>();
}

// Gathers every problem instead of stopping at the first; an empty result means that none of these
// checks failed.
std::vector<std::string> ConfigValidation::CheckProducts(const Products& products, const PerkTable& perks)
{
    std::vector<std::string> problems;
    if (products.get_All().empty())
        problems.push_back("products: the catalogue is empty");
    if (static_cast<size_t>(products.Registry().Count()) != products.get_All().size())
        problems.push_back("products: a product id appears twice");
    for (const ProductEntryRef& product : products.get_All())
    {
        // Written as a negated comparison so that a price that is not a number is reported along
        // with zero and negative ones.
        if (!(product->price > 0))
            problems.push_back("products: " + product->id + " has no price");
        if (product->bonus && !perks.ContainsKey(static_cast<PerkType>(product->bonus->id)))
            problems.push_back("products: " + product->id + " gives a bonus the perk table does not hold");
        if (product->bonus && !(product->bonus->value != 0))
            problems.push_back("products: " + product->id + " gives a bonus of no value");
    }
    return problems;
}

// The cast is unchecked: whatever is published as the products must be a Products object. Null
// stays null.
Products* Products::Current() { return static_cast<Products*>(ServiceRegistry::get_Products()); }

// ---- Bonus totals ----------------------------------------------------------------------

std::vector<int32_t>& BonusAggregate::ConfiguredKinds()
{
    static std::vector<int32_t> s_Kinds;
    return s_Kinds;
}

void BonusAggregate::Clear()
{
    m_Lines.Clear();
    m_KindTotals.Clear();
}

// With recalculate false, CountOf and SumOfId keep their old answers until Recalculate runs; this
// lets a caller add many lines and total them once.
void BonusAggregate::AddLine(const IdValuePair& line, bool recalculate)
{
    m_Lines.Entries.push_back(line);
    if (recalculate)
        Recalculate();
}

// Overwrites instead of accumulating, so repeating it changes nothing. With kinds 5 and 7
// configured and lines for 7 and 9, the table lists 5 with zeros, then 7, then 9.
void BonusAggregate::Recalculate()
{
    m_KindTotals.Clear();
    for (int32_t kind : ConfiguredKinds())
        m_KindTotals.Set(kind, KindTotal{});
    for (const IdValuePair& line : m_Lines.Entries)
        if (!m_KindTotals.ContainsKey(line.id))
            m_KindTotals.Set(line.id, KindTotal{});
    for (auto& [kind, total] : m_KindTotals)
    {
        total.count = m_Lines.CountById(kind);
        total.sum = m_Lines.SumById(kind);
    }
}

// Reads the table made by Recalculate; an id it does not list counts 0. The character plays no
// part, so the answer is the same for each one.
int32_t BonusAggregate::CountOf(int32_t id, Character*)
{
    const KindTotal* total = m_KindTotals.TryGet(id);
    return total ? total->count : 0;
}

float BonusAggregate::SumOfId(int32_t id, Character*)
{
    const KindTotal* total = m_KindTotals.TryGet(id);
    return total ? total->sum : 0.0f;
}

void BonusAggregate::CollectInto(int32_t id, std::vector<ModifierRecord>& list, Character*) { m_Lines.CollectById(id, list, this); }

// The matching queries ask the lines themselves and not the totals, so they see a line before
// Recalculate has run.
float BonusAggregate::SumMatching(ModifierKey kind, int32_t key, Character*) { return m_Lines.SumMatching(kind, key); }

int32_t BonusAggregate::CountMatching(ModifierKey kind, int32_t key, Character*) { return m_Lines.CountMatching(kind, key); }

bool BonusAggregate::AnyMatching(ModifierKey kind, int32_t key, Character*) { return m_Lines.AnyMatching(kind, key); }

// ---- Owned products ----------------------------------------------------------------------

void OwnedProduct::Resolve()
{
    // Without a catalogue, or with an id it lacks, the entry becomes null and the error is logged;
    // the record itself stays in the list.
    const Products* products = Products::Current();
    const ProductEntryRef* found = products ? products->Registry().Items().TryGet(id) : nullptr;
    entry = found ? *found : nullptr;
    if (!entry)
        LogError(kUnknownProductError + id);
}

void PlayerPurchases::Refresh()
{
    const Products& products = Deref(Products::Current());
    // Runs backwards so that an erase shifts only items already checked. Unknown ids go before
    // Resolve, which would log an error for each.
    for (size_t i = owned.size(); i-- > 0;)
        if (owned[i].id.empty() || !products.ContainsKey(owned[i].id))
            owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(i));
    for (OwnedProduct& product : owned)
        product.Resolve();
    Rebuild();
}

// Does not look for a duplicate: an id added twice raises get_OwnedCount twice, but Rebuild grants
// its bonus once.
void PlayerPurchases::Add(OwnedProduct product)
{
    owned.push_back(std::move(product));
    Rebuild();
}

void PlayerPurchases::Rebuild()
{
    Clear();
    m_OwnedFlags.Clear();
    m_ProductsByBonus.clear();
    // Walks the catalogue and not the owned list, so an owned id that the catalogue lacks adds no
    // flag and no bonus.
    for (const ProductEntryRef& product : Deref(Products::Current()).get_All())
    {
        const bool isOwned = std::any_of(owned.begin(), owned.end(), [&](const OwnedProduct& o) { return o.id == product->id; });
        m_OwnedFlags.Set(product->id, isOwned);
        if (!product->bonus)
            continue;
        // Indexed whether owned or not, so GetProductByKey also finds products the player does not
        // have.
        m_ProductsByBonus.emplace_back(*product->bonus, product);
        if (isOwned)
            AddLine(*product->bonus, false);
    }
    // Needed even when nothing is owned, since it puts the configured kinds back into the totals
    // as zeros after the Clear above.
    Recalculate();
}

bool PlayerPurchases::IsOwned(const std::string& id) const
{
    const bool* flag = m_OwnedFlags.TryGet(id);
    return flag && *flag;
}

void PlayerPurchases::GrantRange(bool clearFirst, int32_t count)
{
    if (clearFirst)
        owned.clear();
    const std::vector<ProductEntryRef>& all = Deref(Products::Current()).get_All();
    auto ownsId = [&](const std::string& id) {
        return std::any_of(owned.begin(), owned.end(), [&](const OwnedProduct& o) { return o.id == id; });
    };
    int64_t start = 0;
    for (size_t j = 0; j < all.size(); ++j)
        if (!ownsId(all[j]->id))
        {
            start = static_cast<int64_t>(j);
            break;
        }
    // Added in 64 bits so that a huge count cannot overflow, then cut at the catalogue's end: from
    // position 2 of 5 products, a count of 10 ends at 5. A negative count grants nothing.
    const int64_t end = std::min<int64_t>(start + static_cast<int64_t>(count), static_cast<int64_t>(all.size()));
    for (int64_t j = start; j < end; ++j)
        owned.emplace_back(all[static_cast<size_t>(j)]->id);
    Rebuild();
}

ProductEntry* PlayerPurchases::GetProductByKey(const IdValuePair& bonus) const
{
    // A later product with the same bonus line replaces an earlier one.
    for (auto it = m_ProductsByBonus.rbegin(); it != m_ProductsByBonus.rend(); ++it)
        if (it->first == bonus)
            return it->second.get();
    return nullptr;
}
} // namespace Game
