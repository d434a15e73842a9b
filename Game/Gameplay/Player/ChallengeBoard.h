#pragma once
// The player's challenge board: a fixed number of slots, each holding one
// challenge drawn from the pool of its slot number (the area layouts' challenge
// pools, 1-based), or none. Challenge definitions are read from their table by
// key; an entry finds its definition again by its key.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Config/AreaLayouts.h"

namespace Game
{
struct ChallengeDefinition
{
    std::string Key;
    // 0 is the plain kind.
    int32_t Kind = 0;
    // Kind 6 only: the entry's value stays 0.
    bool FixedValue = false;
};

struct ChallengeDefinitions
{
    static constexpr const char* kTablePath = "Config/Challenges";
    // None for a key without a definition.
    static const ChallengeDefinition* Find(const std::string& key);
    static const OrderedDict<std::string, ChallengeDefinition>& All();
    static void Set(const ChallengeDefinition& definition);
    static void Clear();
    // Lines of key, kind, fixed-value flag. Read whole first: a bad cell raises its
    // error naming the line and keeps the definitions as they were.
    static void LoadText(std::string_view text, const std::string& source);
    // The table from the resources; a missing table is logged and leaves none.
    static void Initialize();
};

class ChallengeEntry
{
public:
    std::string definitionKey;
    int32_t value = 0;
    uint8_t finished = 0;

    ChallengeEntry() = default;
    ChallengeEntry(std::string key, int32_t entryValue) : definitionKey(std::move(key)), value(entryValue) {}
    const ChallengeDefinition* get_Definition() const { return ChallengeDefinitions::Find(definitionKey); }
    static void Describe(JsonFields<ChallengeEntry>& f);
};
using ChallengeEntryRef = std::shared_ptr<ChallengeEntry>;

class ChallengeBoard
{
public:
    // None for an empty slot; slot number n is at n - 1.
    std::vector<ChallengeEntryRef> slots;
    int64_t refreshTime = 0;
    // 0 after a refresh, 1 once shown.
    uint8_t seen = 0;

    ChallengeEntry* At(int32_t slotNumber) const;
    static void Describe(JsonFields<ChallengeBoard>& f);
};

// One slot's pool for one use: weighted draws among the entries not excluded.
class ChallengePool
{
public:
    explicit ChallengePool(TableRef table);
    // An entry of positive weight among those not excluded, by weight; none when there is none.
    const WeightedTable::Entry* Draw();
    void Exclude(size_t index);
    void ClearExclusions();
    size_t Count() const { return m_Table->Entries.size(); }
    const WeightedTable::Entry& EntryAt(size_t index) const { return m_Table->Entries[index]; }
    bool IsExcluded(size_t index) const { return m_Excluded[index]; }

private:
    TableRef m_Table;
    std::vector<bool> m_Excluded;
};
} // namespace Game
