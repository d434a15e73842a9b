/*
 * Spawns pooled effects, drives them every frame and returns them to their pools. Spawn takes an
 * instance, applies the request and registers it with a chain of handles chosen from the
 * instance's state at that moment. Update runs the chains, then Cleanup releases what is no longer
 * alive. m_Handles and m_Instances are parallel lists, so an index must mean the same effect in
 * both, and additions and removals go through Register and Release.
 */
#include "Game/Presentation/Effects/EffectInstanceTracker.h"

#include <cmath>
#include <cstddef>

#include "Game/Base/Errors.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
// The reference is tested first, since the active check goes through it.
bool IsActiveTarget(const OrvanEngine::Ref<OrvanEngine::Transform>& t) { return t && t->get_gameObject()->get_activeInHierarchy(); }
} // namespace

EffectSpawnRequest EffectSpawnRequest::AtTransform(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, const OrvanEngine::Ref<OrvanEngine::Transform>& followTarget,
                                                   bool attach, float scale, float lifetime, float speedFactor)
{
    EffectSpawnRequest r;
    r.params.parent = parent;
    r.params.followTarget = followTarget;
    r.params.attach = attach;
    // Without a parent the point is the origin; Apply uses it only when there is no active follow
    // target.
    r.params.position = parent ? parent->get_position() : OrvanEngine::Vector3(0, 0, 0);
    r.params.scale = scale;
    r.params.lifetime = lifetime;
    r.params.speedFactor = speedFactor;
    return r;
}

EffectSpawnRequest EffectSpawnRequest::AtPoint(const OrvanEngine::Ref<OrvanEngine::Transform>& followTarget, bool worldSpace, float x, float y, float z, float scale,
                                               float lifetime)
{
    // Parent, attach and speed factor keep their defaults: no parent, not attached, speed 1.
    EffectSpawnRequest r;
    r.params.followTarget = followTarget;
    r.params.worldSpace = worldSpace;
    r.params.position = OrvanEngine::Vector3(x, y, z);
    r.params.scale = scale;
    r.params.lifetime = lifetime;
    return r;
}

void EffectFollowHandle::Update(float deltaTime)
{
    if (m_Instance)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform>& target = m_Instance->get_Target();
        if (IsActiveTarget(target))
        {
            // The rotation follows only when SetWorldPosition returns true.
            if (m_Instance->SetWorldPosition(m_Instance->ConvertPoint(target->get_position())))
                m_Instance->SetRotation(target->get_rotation());
        }
        else
            // What it followed went away: it ends where it was.
            m_Instance->Stop();
    }
    // The inner links run even after a stop, so the rest of the chain still gets its frame.
    EffectHandle::Update(deltaTime);
}

void EffectStepHandle::Update(float deltaTime)
{
    if (m_Instance)
        m_Instance->Step(deltaTime);
    EffectHandle::Update(deltaTime);
}

void EffectTimedHandle::Update(float deltaTime)
{
    if (m_Instance)
    {
        // A lifetime of 1 with steps of 0.4 leaves 0.6, 0.2, then -0.2, and the third update stops
        // it. A lifetime of 0 stops at the first update. While the stopped instance stays alive
        // the count keeps falling and Stop is called again each frame.
        const float remaining = m_Instance->get_RemainingTime() - deltaTime;
        m_Instance->set_RemainingTime(remaining);
        if (remaining <= 0)
            m_Instance->Stop();
    }
    EffectHandle::Update(deltaTime);
}

std::shared_ptr<EffectInstanceTracker::Pool> EffectInstanceTracker::MakePool(const std::shared_ptr<ParticleObjectFactory>& factory, const KeySizes& sizes)
{
    ParticleObjectFactory& f = Deref(factory.get());
    // Only kinds with a prefab: a pool whose factory makes nothing for a key raises.
    auto kept = std::make_shared<OrderedDict<int32_t, int32_t>>();
    // No sizes at all gives a pool with nothing to prewarm; entries of size 0 or less are dropped
    // too.
    if (sizes)
        for (const auto& [kind, size] : *sizes)
            if (size > 0 && f.HasPrefab(kind))
                kept->Set(kind, size);
    return std::make_shared<Pool>(factory, 1, kept, PoolGrowth::AddOne, true);
}

EffectInstanceTracker::EffectInstanceTracker(std::shared_ptr<ParticleObjectFactory> factory, std::unordered_set<int32_t> sharedKinds, std::shared_ptr<Pool> sharedPool,
                                             KeySizes ownSizes)
    : m_Factory(std::move(factory)), m_SharedKinds(std::move(sharedKinds)), m_SharedPool(std::move(sharedPool)), m_OwnSizes(std::move(ownSizes))
{
    // Both pointers are dereferenced at construction because later code, such as GetInstance with
    // the factory, uses them without a null test.
    Deref(m_Factory.get());
    Deref(m_SharedPool.get());
    m_Handles.reserve(128);
    m_Instances.reserve(128);
}

EffectInstanceTracker::~EffectInstanceTracker() = default;

void EffectInstanceTracker::CreateOwnPool()
{
    // Replacing a pool in use would send its live instances to the new one, since Release picks
    // the pool by kind and not by where an instance came from.
    if (m_OwnPool)
        ThrowInvalidOperation("The effect tracker's own pool exists already; ReleaseOwn first.");
    m_OwnPool = MakePool(m_Factory, m_OwnSizes);
}

OrvanEngine::Ref<ParticleEffect> EffectInstanceTracker::GetInstance(int32_t kind)
{
    Pool* pool = IsShared(kind) ? m_SharedPool.get() : m_OwnPool.get();
    // The prefab is checked before the pool is asked, because the pool raises for a kind its
    // factory cannot make.
    if (!pool || !m_Factory->HasPrefab(kind))
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get(kind);
    return go ? go->GetComponent<ParticleEffect>() : OrvanEngine::Ref<ParticleEffect>();
}

void EffectInstanceTracker::Apply(ParticleEffect& instance, const EffectSpawnParams& p)
{
    // Preparing comes first and Play last, so the effect starts with its position, parent,
    // lifetime and other settings already in place.
    instance.Prepare();
    // Placed where its target stands when that is there, else at the point given.
    const OrvanEngine::Vector3 at = IsActiveTarget(p.followTarget) ? p.followTarget->get_position() : p.position;
    instance.SetPosition(at.x, at.y, at.z);
    instance.SetParent(p.parent);
    instance.SetAttached(p.attach);
    instance.SetWorldSpace(p.worldSpace);
    instance.set_RemainingTime(p.lifetime);
    // A scale or speed factor of 1 is not written, which leaves the instance's own value alone.
    if (p.scale != 1)
        instance.SetScale(true, p.scale);
    if (p.speedFactor != 1)
        instance.SetSpeedFactor(p.speedFactor);
    if (p.followTarget)
        instance.set_Target(p.followTarget);
    if (p.hasColour)
        if (const OrvanEngine::Ref<OrvanEngine::ParticleSystem> main = instance.get_MainSystem())
            main->set_startColor(p.colour);
    instance.Play();
}

OrvanEngine::Ref<ParticleEffect> EffectInstanceTracker::Spawn(int32_t kind, const EffectSpawnRequest& request)
{
    const OrvanEngine::Ref<ParticleEffect> instance = GetInstance(kind);
    if (!instance)
        return nullptr;
    // Apply has to precede Register, which reads the target and remaining time that Apply sets to
    // choose the links.
    Apply(*instance, request.params);
    Register(instance);
    return instance;
}

void EffectInstanceTracker::Register(const OrvanEngine::Ref<ParticleEffect>& instance)
{
    if (!instance)
        return;
    // Each link wraps the one before. An instance with a target and a lifetime of 2 but no step
    // gets timed, follow, base, run in that order. A target set after registration adds no follow
    // link.
    std::unique_ptr<EffectHandle> handle = std::make_unique<EffectHandle>(instance, nullptr);
    if (instance->get_Target())
        handle = std::make_unique<EffectFollowHandle>(instance, std::move(handle));
    if (instance->NeedsStep())
        handle = std::make_unique<EffectStepHandle>(instance, std::move(handle));
    // A lifetime that is no number is none.
    if (instance->get_RemainingTime() >= 0)
        handle = std::make_unique<EffectTimedHandle>(instance, std::move(handle));
    m_Handles.push_back(std::move(handle));
    m_Instances.push_back(instance);
}

void EffectInstanceTracker::Update(float deltaTime)
{
    // A negative, infinite or NaN step becomes 0, so the links still run but no lifetime is
    // consumed.
    const float dt = std::isfinite(deltaTime) && deltaTime > 0 ? deltaTime : 0.0f;
    // Links only stop instances here; removal waits for Cleanup, because changing m_Handles inside
    // the loop would invalidate the iteration.
    for (const std::unique_ptr<EffectHandle>& handle : m_Handles)
        handle->Update(dt);
    Cleanup();
}

void EffectInstanceTracker::Cleanup()
{
    for (size_t i = 0; i < m_Instances.size();)
    {
        const OrvanEngine::Ref<ParticleEffect>& instance = m_Instances[i];
        if (static_cast<bool>(instance) && instance->IsAlive())
        {
            ++i;
            continue;
        }
        // The index stays put after a release, since the next instance has moved into this slot.
        Release(i);
    }
}

void EffectInstanceTracker::ReleaseOwn()
{
    for (size_t i = 0; i < m_Instances.size();)
    {
        const OrvanEngine::Ref<ParticleEffect>& instance = m_Instances[i];
        // Live shared instances are kept. A reference that is gone has no kind to ask for, so it
        // goes to Release, which just drops it.
        if (static_cast<bool>(instance) && IsShared(instance->get_Kind()))
        {
            ++i;
            continue;
        }
        Release(i);
    }
    if (m_OwnPool)
    {
        // Disposed only after the loop has handed back the instances of its kinds.
        m_OwnPool->Dispose();
        m_OwnPool.reset();
    }
}

void EffectInstanceTracker::ReleaseAll()
{
    // Taking from the end avoids shifting the remaining entries at each erase.
    while (!m_Instances.empty())
        Release(m_Instances.size() - 1);
    // The lists are empty by now, so this call only disposes of the own pool.
    ReleaseOwn();
}

void EffectInstanceTracker::GetFollowing(std::vector<OrvanEngine::Ref<ParticleEffect>>& out) const
{
    out.clear();
    for (const OrvanEngine::Ref<ParticleEffect>& instance : m_Instances)
        if (instance && instance->get_Target())
            out.push_back(instance);
}

void EffectInstanceTracker::Release(size_t index)
{
    // A copy, not a reference: the erase below would otherwise leave it pointing at another entry
    // or past the end.
    const OrvanEngine::Ref<ParticleEffect> instance = m_Instances[index];
    m_Instances.erase(m_Instances.begin() + static_cast<std::ptrdiff_t>(index));
    m_Handles.erase(m_Handles.begin() + static_cast<std::ptrdiff_t>(index));
    // Counts the entries dropped, those already destroyed included.
    ++m_Released;
    // Destroyed under the tracker: forget it, nothing to give back.
    if (!static_cast<bool>(instance))
        return;
    // The listener runs before Reset, so it sees the instance as it was when it left the list.
    if (m_OnRelease)
        m_OnRelease(instance);
    instance->Reset();
    Pool* pool = IsShared(instance->get_Kind()) ? m_SharedPool.get() : m_OwnPool.get();
    // An own kind registered while no own pool exists has nowhere to return to, so its object is
    // only switched off.
    if (pool)
        pool->Release(instance->get_gameObject(), instance->get_Kind());
    else
        instance->get_gameObject()->SetActive(false);
}
} // namespace Game
