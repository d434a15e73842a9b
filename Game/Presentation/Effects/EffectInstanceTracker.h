#pragma once
// The bookkeeping of the pooled scene effects: an instance of a kind comes from the
// shared pool (kinds the game keeps for the whole run) or from the tracker's own pool
// (made by CreateOwnPool at a floor's entry, given back by ReleaseOwn at its exit), gets
// its spawn parameters, and is wrapped in a chain of per-frame handles: follow a target,
// step the instance, count its lifetime down. Every frame each live handle runs, then the
// instances no longer alive go back to their pools. An instance leaves the live list
// (and the release listener hears of it) before its pool has it again, so nothing here
// holds an instance the pool may hand out anew.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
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
    OrvanEngine::Ref<OrvanEngine::Transform> parent;
    OrvanEngine::Ref<OrvanEngine::Transform> followTarget;
    float scale = 1;
    // Seconds; below 0 (or no number): no lifetime, the effect plays its own length.
    float lifetime = -1;
    // Times the effect's own playback speed.
    float speedFactor = 1;
    bool worldSpace = false;
    bool attach = false;
    // The main system's start colour, when set.
    bool hasColour = false;
    OrvanEngine::Color colour{1, 1, 1, 1};
};

// What the tracker's Spawn takes: the parameters made by one of the two factories.
struct EffectSpawnRequest
{
    EffectSpawnParams params;
    // On a transform: placed at its world position, following the target when one is given.
    static EffectSpawnRequest AtTransform(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, const OrvanEngine::Ref<OrvanEngine::Transform>& followTarget,
                                          bool attach, float scale, float lifetime, float speedFactor);
    static EffectSpawnRequest AtPoint(const OrvanEngine::Ref<OrvanEngine::Transform>& followTarget, bool worldSpace, float x, float y, float z, float scale,
                                      float lifetime);
};

// One link of an instance's per-frame chain; the base link does nothing of its own.
class EffectHandle
{
public:
    EffectHandle(OrvanEngine::Ref<ParticleEffect> instance, std::unique_ptr<EffectHandle> inner) : m_Instance(std::move(instance)), m_Inner(std::move(inner)) {}
    virtual ~EffectHandle() = default;
    // This link's step, then the inner link's.
    virtual void Update(float deltaTime)
    {
        if (m_Inner)
            m_Inner->Update(deltaTime);
    }
    const OrvanEngine::Ref<ParticleEffect>& get_Instance() const { return m_Instance; }
    const EffectHandle* get_Inner() const { return m_Inner.get(); }

protected:
    OrvanEngine::Ref<ParticleEffect> m_Instance;
    std::unique_ptr<EffectHandle> m_Inner;
};

// Keeps the instance on its follow target while that is active in the hierarchy; stops it once not.
class EffectFollowHandle final : public EffectHandle
{
public:
    using EffectHandle::EffectHandle;
    void Update(float deltaTime) override;
};

// The instance's own per-frame step.
class EffectStepHandle final : public EffectHandle
{
public:
    using EffectHandle::EffectHandle;
    void Update(float deltaTime) override;
};

// Counts the instance's remaining lifetime down and stops it at 0.
class EffectTimedHandle final : public EffectHandle
{
public:
    using EffectHandle::EffectHandle;
    void Update(float deltaTime) override;
};

class EffectInstanceTracker
{
public:
    using Pool = KeyedObjectPool<OrvanEngine::Ref<OrvanEngine::GameObject>, int32_t>;
    using KeySizes = std::shared_ptr<const OrderedDict<int32_t, int32_t>>;
    using ReleaseListener = std::function<void(const OrvanEngine::Ref<ParticleEffect>&)>;

    // The shared pool serves the shared kinds; the own pool, over the same factory, is
    // made by CreateOwnPool with the first batches of ownSizes.
    EffectInstanceTracker(std::shared_ptr<ParticleObjectFactory> factory, std::unordered_set<int32_t> sharedKinds, std::shared_ptr<Pool> sharedPool,
                          KeySizes ownSizes);
    ~EffectInstanceTracker();
    // A keyed pool over the factory, prewarmed to the sizes given (kinds without a prefab left out).
    static std::shared_ptr<Pool> MakePool(const std::shared_ptr<ParticleObjectFactory>& factory, const KeySizes& sizes);

    // A second own pool while one exists is the invalid-operation error.
    void CreateOwnPool();
    bool IsShared(int32_t kind) const { return m_SharedKinds.count(kind) != 0; }
    // None when the kind's pool is not there (a kind of the own pool before CreateOwnPool)
    // or it makes nothing for the kind (no prefab); then nothing is registered.
    OrvanEngine::Ref<ParticleEffect> Spawn(int32_t kind, const EffectSpawnRequest& request);
    OrvanEngine::Ref<ParticleEffect> GetInstance(int32_t kind);
    // Wraps the instance in its chain (base, follow, step, timed; the last made runs first).
    void Register(const OrvanEngine::Ref<ParticleEffect>& instance);
    void Update(float deltaTime);
    // Every instance no longer alive back to its pool, its handle dropped.
    void Cleanup();
    // Every instance of an own kind back to the own pool, which then goes.
    void ReleaseOwn();
    // Teardown: every instance back to its pool, the own pool gone.
    void ReleaseAll();

    const std::vector<std::unique_ptr<EffectHandle>>& GetHandles() const { return m_Handles; }
    // The instances of the live handles, in spawn order.
    const std::vector<OrvanEngine::Ref<ParticleEffect>>& GetInstances() const { return m_Instances; }
    // Those with a follow target.
    void GetFollowing(std::vector<OrvanEngine::Ref<ParticleEffect>>& out) const;

    bool get_HasOwnPool() const { return static_cast<bool>(m_OwnPool); }
    int32_t get_Count() const { return static_cast<int32_t>(m_Handles.size()); }
    int32_t get_Released() const { return m_Released; }
    Pool& get_SharedPool() { return *m_SharedPool; }
    Pool* get_OwnPool() { return m_OwnPool.get(); }
    ParticleObjectFactory& get_Factory() { return *m_Factory; }
    // Told of each instance as it leaves the live list, before its pool takes it.
    void set_ReleaseListener(ReleaseListener listener) { m_OnRelease = std::move(listener); }

private:
    static void Apply(ParticleEffect& instance, const EffectSpawnParams& params);
    void Release(size_t index);

    std::shared_ptr<ParticleObjectFactory> m_Factory;
    std::unordered_set<int32_t> m_SharedKinds;
    std::shared_ptr<Pool> m_SharedPool;
    KeySizes m_OwnSizes;
    std::shared_ptr<Pool> m_OwnPool;
    // Side by side: each live handle and its instance.
    std::vector<std::unique_ptr<EffectHandle>> m_Handles;
    std::vector<OrvanEngine::Ref<ParticleEffect>> m_Instances;
    ReleaseListener m_OnRelease;
    int32_t m_Released = 0;
};
} // namespace Game
