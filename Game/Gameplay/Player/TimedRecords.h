#pragma once
// The player's timed records by text id: a kind, a time stamp and whether the
// screens may show it, each naming a definition of the game configuration (type
// 2 names a character prototype). The screens ask for one by id or for the most
// recent visible one of a kind that has a definition.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"

namespace Game
{
class Player;
class TimedRecordCollection;

struct TimedRecordDefinition
{
    int32_t Type = 0;
    std::string PrototypeId;   // type 2 only
};

// The configuration's definitions by record id.
struct TimedRecordDefinitions
{
    static const TimedRecordDefinition* Find(const std::string& id);
    static void Set(const std::string& id, TimedRecordDefinition definition);
    static void Clear();
};

class TimedRecord
{
public:
    std::string Id;
    int64_t TimeStamp = 0;
    bool Hidden = false;   // never the latest
    int32_t Kind = 0;

    const TimedRecordDefinition* GetDefinition() const { return TimedRecordDefinitions::Find(Id); }
    bool HasDefinition() const { return GetDefinition() != nullptr; }
    // None without a definition, for a type other than 2, or for a prototype the
    // registry does not hold; the null-reference error without a registry.
    CharacterPrototypeRef GetPrototype() const;
    TimedRecordCollection* get_Collection() const { return m_Collection; }

private:
    friend class TimedRecordCollection;
    TimedRecordCollection* m_Collection = nullptr;
};

class TimedRecordCollection
{
public:
    OrderedDict<std::string, std::shared_ptr<TimedRecord>> Records;
    Player* Owner = nullptr;

    // Points every record back at this collection, in the records' order.
    void InitializeAfterLoad();
    // None for a null or empty id and for an id not held.
    TimedRecord* Get(const NullableText& id) const;
    // The greatest time stamp among visible records of the kind that have a
    // definition; the first of equal ones; none when none qualifies.
    TimedRecord* FindLatest(int32_t kind) const;
};
} // namespace Game
