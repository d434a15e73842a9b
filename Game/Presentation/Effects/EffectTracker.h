#pragma once
// Plays pooled effects and keeps them until they end: an instance of the kind from the
// shared pool (kinds the game keeps for the whole run) or from the floor's own pool (made
// by Start, given back by StopAll); placed, scaled and played; it follows its target,
// counts its time down, fades when stopped or out of time and goes back to its pool when
// its particles are gone. Retired instances leave the tracked list before the pool has
// them again, so nothing here holds an instance the pool may hand out anew.
#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Presentation/Effects/ParticleEffect.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
struct EffectSpawnParams
{
    OrvanEngine::Vector3 position{};
    OrvanEngine::Ref<OrvanEngine::Transform> target;
    // The main system's start colour, when set.
    bool hasColour = false;
    OrvanEngine::Color colour{1, 1, 1, 1};
    float scale = 1;
    // Seconds; -1 for the effect's own length.
    float duration = -1;
    float factor = 1;
    bool flagA = false, flagB = false;
};

class EffectTracker
{
public:
    using Pool = KeyedObjectPool<OrvanEngine::Ref<OrvanEngine::GameObject>, int32_t>;
    using KeySizes = std::shared_ptr<const OrderedDict<int32_t, int32_t>>;

    // The shared pool is made here (its kinds prewarmed to the sizes given); the floor's
    // own pool by Start.
    EffectTracker(std::shared_ptr<ParticleObjectFactory> factory, KeySizes sharedSizes, KeySizes localSizes);
    ~EffectTracker();

    // Makes the floor's own pool and prewarms its kinds; a second start without StopAll
    // is the invalid-operation error.
    void Start();
    // Every tracked effect back to its pool; the floor's pool gone.
    void StopAll();
    bool get_IsStarted() const { return static_cast<bool>(m_Local); }

    // Null when the kind's pool is not there (a floor kind before Start) or the kind has
    // no prefab.
    OrvanEngine::Ref<ParticleEffect> Spawn(int32_t kind, const EffectSpawnParams& params);
    // The instance fades out and is given back once its fade is over.
    void Stop(const OrvanEngine::Ref<ParticleEffect>& effect);
    void Update(float delta);

    const std::vector<OrvanEngine::Ref<ParticleEffect>>& GetTracked() const { return m_Tracked; }
    int32_t get_Count() const { return static_cast<int32_t>(m_Tracked.size()); }
    int32_t get_Retired() const { return m_Retired; }
    Pool& get_SharedPool() { return *m_Shared; }
    ParticleObjectFactory& get_Factory() { return *m_Factory; }
    Pool* get_LocalPool() { return m_Local.get(); }

private:
    struct Entry
    {
        bool shared = false;
        bool stopping = false;
    };
    void Retire(size_t index);

    std::shared_ptr<ParticleObjectFactory> m_Factory;
    KeySizes m_SharedSizes, m_LocalSizes;
    std::unique_ptr<Pool> m_Shared;
    std::unique_ptr<Pool> m_Local;
    // Side by side: the tracked instances and what the tracker knows of each.
    std::vector<OrvanEngine::Ref<ParticleEffect>> m_Tracked;
    std::vector<Entry> m_Entries;
    int32_t m_Retired = 0;
};
} // namespace Game
