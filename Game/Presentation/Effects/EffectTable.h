#pragma once
// Effects played by id on a target. Each entry of the table (Effects/EffectTable)
// names the effect kind an id plays, whether it rides on the target's anchor or is
// left where the target stands, and its timing: an entry may need a duration, or
// play without end. A target that filters effects takes only entries whose class is
// a multiple of 4. The spawning itself is the spawner's (the effects manager).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
struct EffectEntry
{
    int32_t id = 0;
    // An effect kind's member name.
    std::string kind;
    bool attach = false;
    // 0 to 255.
    int32_t kindByte = 0;
    bool needsDuration = false;
    bool endless = false;
    bool attachFlag = false;
    static void Describe(JsonFields<EffectEntry>& f);
};

class IEffectSpawner
{
public:
    virtual ~IEffectSpawner() = default;
    virtual void SpawnAt(int32_t kind, int32_t option, OrvanEngine::Vector3 position, float duration, float scale) = 0;
    virtual void SpawnAttached(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor, int32_t kind, bool attachFlag, float duration, float scale,
                               float factor) = 0;
};

class EffectPlayTarget
{
public:
    virtual ~EffectPlayTarget() = default;
    virtual OrvanEngine::Vector3 GetEffectPosition() const = 0;
    virtual OrvanEngine::Ref<OrvanEngine::Transform> GetEffectAnchor() const = 0;
    virtual bool FiltersEffects() const { return false; }
};

class EffectTable
{
public:
    static constexpr const char* kTablePath = "Effects/EffectTable";
    static constexpr int32_t kMaxKindByte = 255;

    struct Row
    {
        int32_t kind = 0;
        bool attach = false;
        int32_t kindByte = 0;
        bool needsDuration = false;
        bool endless = false;
        bool attachFlag = false;
    };

    EffectTable() = default;
    // Entries the data builder would refuse are skipped, each named in an error.
    EffectTable(IEffectSpawner* spawner, const std::vector<EffectEntry>& entries);
    // By id in table order: of two entries with one id the later one counts.
    static std::map<int32_t, Row> BuildLookup(const std::vector<EffectEntry>& entries);
    // The entries from the resources; missing or unreadable: none (logged).
    static std::vector<EffectEntry> Load();
    // Why an entry is refused, by field; empty for a sound one (the data builder asks the same).
    static std::string Refusal(const EffectEntry& entry);

    // True when the id's entry was handed to the spawner.
    bool Play(const EffectPlayTarget& target, int32_t id, float duration) const;
    const Row* Find(int32_t id) const;
    size_t get_Count() const { return m_Lookup.size(); }

private:
    IEffectSpawner* m_Spawner = nullptr;
    std::map<int32_t, Row> m_Lookup;
};
} // namespace Game
