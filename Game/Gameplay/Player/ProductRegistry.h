#pragma once
// The product catalogue (a text table of four rows: id, price, bonus kind,
// bonus value, one column per product), the aggregate that turns bonus lines
// into per-key totals for the stat queries, and the products the player owns.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Player/ModifierSource.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Generic/KeyedRegistry.h"

namespace Game
{
class Player;
class TextTable;

// How the shop shows a bonus kind: the localisation key of its name and whether
// its value reads as a percentage.
struct BonusDisplay
{
    std::string nameKey;
    bool percent = false;
};

// The configuration's bonus displays by bonus kind. A kind without one of its own
// shows "bonus." and its number as the name key, a percentage when its modifier says so.
struct BonusDisplays
{
    static OrderedDict<int32_t, BonusDisplay>& Table();
    static BonusDisplay Get(int32_t kind);
};

struct ProductEntry
{
    std::string id;
    double price = 0;
    std::optional<IdValuePair> bonus;
    // None for a product without a bonus.
    std::optional<BonusDisplay> GetBonusDisplay() const;
};
using ProductEntryRef = std::shared_ptr<ProductEntry>;

// The second catalogue: product bundles, read as the products are (the same four
// rows, one column per bundle) from a table of their own.
struct BundleEntry
{
    std::string id;
    double price = 0;
    std::optional<IdValuePair> bonus;
};
using BundleEntryRef = std::shared_ptr<BundleEntry>;

class BundleRegistry
{
public:
    static constexpr const char* kResourcePath = "Config/Bundles";

    BundleRegistry() : BundleRegistry(kResourcePath) {}
    explicit BundleRegistry(std::string_view resourcePath);
    explicit BundleRegistry(const TextTable& table) { Fill(table); }

    const std::vector<BundleEntryRef>& get_All() const { return m_All; }
    const std::vector<int32_t>& get_BonusKinds() const { return m_BonusKinds; }
    const BundleEntryRef& Get(const std::string& id) const { return m_Registry.Get(id); }
    bool ContainsKey(const std::string& id) const { return m_Registry.ContainsKey(id); }

    // The set-up's; without the resource an empty one, with an error logged.
    static std::shared_ptr<BundleRegistry> Create();
    static constexpr const char* kMissingCatalogueError = "The bundle catalogue is missing: ";

private:
    void Fill(const TextTable& table);
    KeyedRegistry<std::string, BundleEntryRef> m_Registry;
    std::vector<BundleEntryRef> m_All;
    std::vector<int32_t> m_BonusKinds;
};

// The registry the gameplay set-up publishes as its products; the bundles come with it.
class Products final : public ProductRegistry
{
public:
    static constexpr const char* kResourcePath = "Config/Products";

    Products() : Products(kResourcePath) {}
    explicit Products(std::string_view resourcePath);
    // A catalogue from a table (tests and tools).
    explicit Products(const TextTable& table) { Fill(table); }

    const std::vector<ProductEntryRef>& get_All() const { return m_All; }
    const std::vector<int32_t>& get_BonusKinds() const { return m_BonusKinds; }
    const ProductEntryRef& Get(const std::string& id) const { return m_Registry.Get(id); }
    bool ContainsKey(const std::string& id) const { return m_Registry.ContainsKey(id); }
    const KeyedRegistry<std::string, ProductEntryRef>& Registry() const { return m_Registry; }
    // The bundle catalogue the set-up read beside this one; none for a catalogue made from a table.
    const std::shared_ptr<BundleRegistry>& get_Bundles() const { return m_Bundles; }

    // The gameplay registry's products; none before the set-up made them.
    static Products* Current();
    // The set-up's catalogue; without the resource an empty one, with an error logged.
    static std::shared_ptr<ProductRegistry> Create();
    static constexpr const char* kMissingCatalogueError = "The product catalogue is missing: ";

private:
    void Fill(const TextTable& table);
    KeyedRegistry<std::string, ProductEntryRef> m_Registry;
    std::vector<ProductEntryRef> m_All;
    std::vector<int32_t> m_BonusKinds;
    std::shared_ptr<BundleRegistry> m_Bundles;
};

class BonusAggregate : public ModifierSource
{
public:
    struct KindTotal
    {
        int32_t count = 0;
        float sum = 0;
    };

    void Clear();
    void AddLine(const IdValuePair& line, bool recalculate);
    // Totals by modifier id for every configured bonus kind (and every id a
    // line carries); the selector sums come from the lines' definitions.
    void Recalculate();
    const std::vector<IdValuePair>& get_Lines() const { return m_Lines.Entries; }
    const OrderedDict<int32_t, KindTotal>& get_KindTotals() const { return m_KindTotals; }

    int32_t CountOf(int32_t id, Character* character) override;
    void CollectInto(int32_t id, std::vector<ModifierRecord>& list, Character* character) override;
    float SumOfId(int32_t id, Character* character) override;
    float SumMatching(ModifierKey kind, int32_t key, Character* character) override;
    int32_t CountMatching(ModifierKey kind, int32_t key, Character* character) override;
    bool AnyMatching(ModifierKey kind, int32_t key, Character* character) override;

    // The configuration's bonus kinds the totals always list.
    static std::vector<int32_t>& ConfiguredKinds();

private:
    ModifierSet m_Lines;
    OrderedDict<int32_t, KindTotal> m_KindTotals;
};

struct OwnedProduct
{
    std::string id;
    ProductEntryRef entry;   // resolved after load, not saved

    static void Describe(JsonFields<OwnedProduct>& f) { f("id", &OwnedProduct::id); }
    OwnedProduct() = default;
    explicit OwnedProduct(std::string productId) : id(std::move(productId)) { Resolve(); }
    // Logs an error when the catalogue lacks the id.
    void Resolve();
    static constexpr const char* kUnknownProductError = "The player owns a product the catalogue does not list: ";
};

class PlayerPurchases final : public BonusAggregate
{
public:
    std::vector<OwnedProduct> owned;

    static void Describe(JsonFields<PlayerPurchases>& f) { f("owned", &PlayerPurchases::owned); }

    Player* get_Owner() const { return m_Owner; }
    void set_Owner(Player* owner) { m_Owner = owner; }

    // After load: drops ids the catalogue lacks, resolves the rest, rebuilds.
    void Refresh();
    void Add(OwnedProduct product);
    void Rebuild();
    bool IsOwned(const std::string& id) const;
    // Not owned, and the scaled price is at most the owner's currency of kind 4.
    bool CanAfford(const std::string& id) const;
    // Owns up to count further products from the first one not owned.
    void GrantRange(bool clearFirst, int32_t count);
    int32_t get_OwnedCount() const { return static_cast<int32_t>(owned.size()); }
    ProductEntry* GetProductByKey(const IdValuePair& bonus) const;

private:
    Player* m_Owner = nullptr;
    OrderedDict<std::string, bool> m_OwnedFlags;
    std::vector<std::pair<IdValuePair, ProductEntryRef>> m_ProductsByBonus;
};
} // namespace Game
