/*
 * Turns the effect table's entries into a lookup by id and plays an id on a target through the
 * spawner. Load reads the raw entries, the constructor checks them and resolves their kind names
 * once, and Play then works from the finished rows without touching names again. The lookup does
 * not change after construction. Failures are quiet for the caller of Play, which just gets false;
 * bad data is logged while loading and building.
 */
#include "Game/Presentation/Effects/EffectTable.h"

#include <cmath>
#include <exception>

#include "Game/Base/GameLog.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
// The root object of the JSON asset, needed only for reading: the list sits under the key
// "entries".
struct EffectTableFile
{
    std::vector<EffectEntry> entries;
    static void Describe(JsonFields<EffectTableFile>& f) { f("entries", &EffectTableFile::entries); }
};
constexpr const char* kEffectTableLogPrefix = "Effects: ";
} // namespace

void EffectEntry::Describe(JsonFields<EffectEntry>& f)
{
    f("id", &EffectEntry::id)("kind", &EffectEntry::kind)("attach", &EffectEntry::attach)("kindByte", &EffectEntry::kindByte)(
        "needsDuration", &EffectEntry::needsDuration)("endless", &EffectEntry::endless)("attachFlag", &EffectEntry::attachFlag);
}

std::string EffectTable::Refusal(const EffectEntry& entry)
{
    int32_t value = 0;
    // The name must parse and must not be None, whose value is 0. The checks run in the order
    // kind, id, kindByte, and only the first fault is returned.
    if (!EnumTableOf<EffectKind>().TryParseName(entry.kind, value) || value == 0)
        return "kind: " + (entry.kind.empty() ? std::string("an effect kind is expected") : entry.kind + " is no effect kind");
    if (entry.id < 0)
        return "id: an effect id of 0 or more is expected";
    if (entry.kindByte < 0 || entry.kindByte > kMaxKindByte)
        return "kindByte: a class from 0 to " + std::to_string(kMaxKindByte) + " is expected";
    return std::string();
}

std::map<int32_t, EffectTable::Row> EffectTable::BuildLookup(const std::vector<EffectEntry>& entries)
{
    std::map<int32_t, Row> lookup;
    // The index is the entry's position in the table, counted from 0, and it is what the error
    // names, since the id itself may be the fault.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const EffectEntry& e = entries[i];
        const std::string why = Refusal(e);
        if (!why.empty())
        {
            LogError(std::string(kEffectTableLogPrefix) + "effect entry " + std::to_string(i) + " skipped: " + why);
            // A bad entry costs only itself. If it repeats the id of an earlier sound entry, that
            // earlier one stays in force.
            continue;
        }
        Row row;
        // Refusal has just parsed the same name, so the result needs no check.
        EnumTableOf<EffectKind>().TryParseName(e.kind, row.kind);
        row.attach = e.attach;
        row.kindByte = e.kindByte;
        row.needsDuration = e.needsDuration;
        row.endless = e.endless;
        row.attachFlag = e.attachFlag;
        lookup[e.id] = row;
    }
    return lookup;
}

// The spawner is borrowed: the table never deletes it, so it must outlive the table's use. With a
// null one the lookup still works and Play returns false.
EffectTable::EffectTable(IEffectSpawner* spawner, const std::vector<EffectEntry>& entries) : m_Spawner(spawner), m_Lookup(BuildLookup(entries)) {}

std::vector<EffectEntry> EffectTable::Load()
{
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kTablePath);
    if (!asset || !asset->get_text())
    {
        LogWarning(std::string(kEffectTableLogPrefix) + "no effect table at " + kTablePath + ": no effect plays by id");
        return {};
    }
    try
    {
        return JsonRead<EffectTableFile>(asset->get_text()->ToUTF8()).entries;
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kEffectTableLogPrefix) + "the effect table does not read: " + e.what());
        return {};
    }
}

// The pointer leads into the table's own map and holds as long as the table lives and is not
// assigned to.
const EffectTable::Row* EffectTable::Find(int32_t id) const
{
    const auto it = m_Lookup.find(id);
    return it == m_Lookup.end() ? nullptr : &it->second;
}

bool EffectTable::Play(const EffectPlayTarget& target, int32_t id, float duration) const
{
    const Row* row = Find(id);
    if (!row || !m_Spawner)
        return false;
    // A filtering target takes classes 0, 4 or 8, for example, and turns away 6, as 6 % 4 is 2.
    if (target.FiltersEffects() && row->kindByte % 4 != 0)
        return false;
    // Written negated so that NaN counts as no duration, just like 0 and negative values.
    if (!(duration > 0) && row->needsDuration)
        return false;
    // A duration that is no number plays as none given.
    const float length = row->endless ? -1.0f : std::isfinite(duration) ? duration : 0.0f;
    // An endless row sends -1 whatever duration the caller gave. An attached effect gets the
    // anchor to ride on; the other kind gets the target's position as it is now and does not
    // follow later moves.
    if (row->attach)
        m_Spawner->SpawnAttached(target.GetEffectAnchor(), row->kind, row->attachFlag, length, 1, 1);
    else
        m_Spawner->SpawnAt(row->kind, 0, target.GetEffectPosition(), length, 1);
    return true;
}
} // namespace Game
