#pragma once
// Every character definition by id, indexed by kind and by category, read at
// construction from the character table, the companion table and the folder of
// JSON prototype texts.
//
// Character table columns: id; name key; (unused); category; kind; index; tag;
// second tag; three asset names; modifier id; option; factor; stats 1 to 10
// (MaxHealth .. Threat); spawn weight; radius.
// Companion table columns: id; name key; (unused); description key; kind;
// index; icon; tag; four level modifiers ("Perk=value"); option; hero factor;
// factor; stats 2 and 3; stats 5 to 10.
//
// A cell that does not parse raises its error naming the table, line and cell;
// the construction then fails and nothing of it is kept.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Generic/KeyedRegistry.h"

namespace Game
{
using CharacterPrototypeRef = std::shared_ptr<CharacterPrototype>;
using CategoryTable = OrderedDict<CharacterCategory, std::vector<std::string>>;

// Ids of a category by spawn weight (the floors draw from it).
struct CharacterSpawnWeights
{
    static OrderedDict<CharacterCategory, OrderedDict<std::string, int32_t>>& PerCategory();
};

// The categories the floors of a block set name, in their order: the fallback
// of a category lookup. The dungeon levels publish it; unset, or a block set
// without floors, is an error of the lookup (null reference, missing key).
class IBlockSetCategories
{
public:
    virtual ~IBlockSetCategories() = default;
    virtual std::vector<CharacterCategory> GetCategories(int32_t blockSet) = 0;
    static std::shared_ptr<IBlockSetCategories>& Current();
};

class CharacterPrototypeRegistry : public KeyedRegistry<std::string, CharacterPrototypeRef>
{
public:
    static constexpr const char* kCharacterTablePath = "Config/Characters";
    static constexpr const char* kCompanionTablePath = "Config/Companions";
    static constexpr const char* kPrototypeFolder = "Prototypes";
    static constexpr float kCompanionRadius = 0.3f;
    static constexpr int32_t kUnlockLevels[4] = {2, 3, 4, 5};

    // Reads the three sources.
    CharacterPrototypeRegistry();
    // Nothing read (tests and tools fill it through the loaders).
    struct Empty
    {
    };
    explicit CharacterPrototypeRegistry(Empty) {}

    bool Has(const std::string& id) const { return ContainsKey(id); }
    OptionalSprite FindIconOfKind(CharacterKind kind) const;
    const CategoryTable& GetCategoryTable(int32_t side) const { return side == 1 ? m_Category1 : m_Category2; }
    // The side's list, else the other side's; none when neither has the category.
    const std::vector<std::string>* GetCategoryIds(int32_t side, CharacterCategory category) const;
    bool HasCategory(CharacterCategory category, int32_t side) const { return GetCategoryTable(side).ContainsKey(category); }
    NullableText PickRandomId(int32_t side, CharacterCategory category) const;
    // The table's list of the category; without one, its list of the first of
    // the block set's floor categories it has; none when it has none of them.
    static const std::vector<std::string>* FindCategoryIds(const CategoryTable& table, CharacterCategory category, int32_t blockSet);
    NullableText PickRandomIdForBlockSet(int32_t side, CharacterCategory category, int32_t blockSet) const;
    const std::vector<CharacterPrototypeRef>* GetKind(CharacterKind kind) const { return m_Kinds.TryGet(kind); }

    void LoadCharacterTable(std::string_view text, const std::string& source);
    void LoadCompanionTable(std::string_view text, const std::string& source);
    void LoadJson(std::string_view text);
    void Register(const CharacterPrototypeRef& prototype, float radius);

private:
    OrderedDict<CharacterKind, std::vector<CharacterPrototypeRef>> m_Kinds;
    CategoryTable m_Category1;
    CategoryTable m_Category2;
};

} // namespace Game
