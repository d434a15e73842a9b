/*
 * Looks up a player's timed records and joins them to configured definitions held in one
 * process-wide table. A record stores no definition: it searches the table by its id on each call,
 * so replacing or clearing definitions changes at once which records FindLatest accepts and which
 * prototypes GetPrototype returns. InitializeAfterLoad has to run once the records are in place,
 * since it sets their link to the collection.
 */
#include "Game/Gameplay/Player/TimedRecords.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"

namespace Game
{
namespace
{
OrderedDict<std::string, TimedRecordDefinition>& TimedDefinitionTable()
{
    // Created on first use and never deleted, so it stays usable while other statics are
    // destroyed.
    static auto* table = new OrderedDict<std::string, TimedRecordDefinition>();
    return *table;
}
} // namespace

const TimedRecordDefinition* TimedRecordDefinitions::Find(const std::string& id) { return TimedDefinitionTable().TryGet(id); }
void TimedRecordDefinitions::Set(const std::string& id, TimedRecordDefinition definition) { TimedDefinitionTable().Set(id, std::move(definition)); }
void TimedRecordDefinitions::Clear() { TimedDefinitionTable().Clear(); }

CharacterPrototypeRef TimedRecord::GetPrototype() const
{
    const TimedRecordDefinition* definition = GetDefinition();
    if (!definition || definition->Type != 2)
        return nullptr;
    const CharacterPrototypeRef* prototype = Deref(ServiceRegistry::get_CharacterPrototypes()).Items().TryGet(definition->PrototypeId);
    return prototype ? *prototype : nullptr;
}

void TimedRecordCollection::InitializeAfterLoad()
{
    // The link is a raw pointer to this object, so it must be set again if the records move to
    // another collection.
    for (auto& [id, record] : Records)
        Deref(record.get()).m_Collection = this;
}

TimedRecord* TimedRecordCollection::Get(const NullableText& id) const
{
    if (!id || id->empty())
        return nullptr;
    const std::shared_ptr<TimedRecord>* record = Records.TryGet(*id);
    return record ? record->get() : nullptr;
}

TimedRecord* TimedRecordCollection::FindLatest(int32_t kind) const
{
    TimedRecord* best = nullptr;
    // A record stamped with exactly this smallest value is never chosen.
    int64_t bestStamp = std::numeric_limits<int64_t>::min();
    for (const auto& [id, record] : Records)
    {
        const TimedRecord& r = Deref(record.get());
        // Strictly greater than the running best, which starts at the smallest
        // stamp: the first of equal stamps stays.
        if (!r.Hidden && r.Kind == kind && r.HasDefinition() && r.TimeStamp > bestStamp)
        {
            best = record.get();
            bestStamp = r.TimeStamp;
        }
    }
    return best;
}
} // namespace Game
