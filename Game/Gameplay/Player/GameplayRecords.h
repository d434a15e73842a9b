#pragma once
// Small records and utilities of the gameplay core: a data block the player
// record keeps, the product description of the shop, a typed notice, the
// integer table of a text resource, the item-level source of reward building
// and two rules for reward items.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Generic/KeyedRegistry.h"

namespace Game
{
class Player;
class Character;
class Reward;

// A data record stored with the player: four 8-byte values, three ints, flags A
// and B, ten 8-byte values of which the third is a collection, flag C, an int
// and four 8-byte values.
class PlayerRecordBlock
{
public:
    int64_t value1 = 0, value2 = 0, value3 = 0, value4 = 0;
    int32_t int1 = 0, int2 = 0, int3 = 0;
    bool flagA = false;
    bool flagB = false;
    int64_t value5 = 0, value6 = 0;
    std::vector<JsonValue> collection;
    int64_t value8 = 0, value9 = 0, value10 = 0, value11 = 0, value12 = 0, value13 = 0, value14 = 0;
    bool flagC = false;
    int32_t count = 5;
    int64_t value15 = 0, value16 = 0, value17 = 0, value18 = 0;

    bool IsFlagAOnly() const { return flagA && !flagB; }
    static void Describe(JsonFields<PlayerRecordBlock>& f);
};

// A product of the shop and the store: its id, price and contents by item kind.
class ProductInfo
{
public:
    std::string id;
    std::shared_ptr<void> reference;
    std::shared_ptr<OrderedDict<ContentKind, int32_t>> contents = std::make_shared<OrderedDict<ContentKind, int32_t>>();
    double price = 0;
    std::string secondText;
    int32_t countA = 1;
    int32_t countB = 1;
    std::string thirdText;

    ProductInfo() = default;
    // Every field; the contents shared.
    ProductInfo(const ProductInfo& other) = default;
    ProductInfo& operator=(const ProductInfo& other) = default;

    // By price, then by the ids' string hash codes; nothing to compare with is the null-reference error.
    static int32_t Compare(const ProductInfo* a, const ProductInfo* b);
    // The platform string hash of a text (the one the comparison orders by).
    static int32_t StringHash(std::string_view text);
    // One (kind, amount) per item of the definition whose name is an item kind; others skipped.
    void FillContents(const std::vector<std::pair<std::string, int32_t>>& items);
};

// A notice with a type, a payload and a text.
class TypedNotice
{
public:
    static constexpr const char* kOtherTitleKey = "notice.title.other";
    int32_t type = 0;
    std::shared_ptr<void> payload;
    std::string text;
    std::string GetTitleKey() const;
};

// Rows of six ints from a text resource, keyed by their first cell.
class IntTable
{
public:
    struct Row
    {
        int32_t key = 0;
        int32_t values[5] = {};
    };
    static constexpr const char* kResourcePath = "Config/IntTable";
    IntTable() : IntTable(kResourcePath) {}
    explicit IntTable(std::string_view resourcePath);
    // The missing-key error for a key the table lacks.
    const Row& Get(int32_t key) const { return m_Rows.Get(key); }
    int32_t Count() const { return m_Rows.Count(); }

private:
    OrderedDict<int32_t, Row> m_Rows;
};

// The level of an item a reward gives: the named character's best item of the
// request's type plus a small roll, never below 0.
class CharacterItemLevelSource
{
public:
    static constexpr const char* kPrototypeKey = "hero_knight";
    static constexpr int32_t kRollMin = 0, kRollMax = 2;
    explicit CharacterItemLevelSource(Player& player);
    int32_t GetLevel(int32_t itemType) const;
    Character* get_Character() const { return m_Character; }

private:
    Character* m_Character = nullptr;
};

// The rules the mode's reward builder adds reward items by.
struct ItemRewardRules
{
    // Whether an id is a content definition's; unset: the null-reference error.
    static std::function<bool(const std::string& id)>& ItemCheck();
    // The balance's item flag, used outside a mode run.
    static bool& BalanceItemFlag();
    static bool IsItem(const std::string& id);
    // Reward::AddItem with the balance's flag, or false while a mode run is active.
    static void AddItem(Reward& reward, const std::string& id, Player* player);
};

// Whether a definition's kind is 177.
template <class Definition>
bool IsKind177(const Definition& definition)
{
    return definition.kind == 177;
}
} // namespace Game
