/*
 * Runs the life of pooled effects frame by frame. Spawn takes an instance from the shared or the
 * local pool, sets it up and appends it to two vectors that share one index; Update follows
 * targets, counts time and notices endings; Retire takes an instance out of both vectors and gives
 * it back. Stop only begins a fade, and a later Update does the giving back. Kinds of the local
 * pool need Start first, and StopAll must come before the next Start.
 */
#include "Game/Presentation/Effects/EffectTracker.h"

#include <cmath>
#include <cstddef>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "ScriptApi/Object.h"

namespace Game
{
namespace
{
// Only kinds with a prefab: a pool whose factory makes nothing for a key raises.
EffectTracker::KeySizes WithPrefabs(ParticleObjectFactory& factory, const EffectTracker::KeySizes& sizes)
{
    // Null sizes give an empty dictionary rather than a null one, so the pools get a real object
    // either way.
    auto out = std::make_shared<OrderedDict<int32_t, int32_t>>();
    if (sizes)
        for (const auto& [kind, size] : *sizes)
            if (size > 0 && factory.HasPrefab(kind))
                out->Set(kind, size);
    return out;
}

// A target that exists but is inactive in the hierarchy counts as gone, just like a null one.
bool IsLive(const OrvanEngine::Ref<OrvanEngine::Transform>& t) { return t && t->get_gameObject()->get_activeInHierarchy(); }
} // namespace

EffectTracker::EffectTracker(std::shared_ptr<ParticleObjectFactory> factory, KeySizes sharedSizes, KeySizes localSizes) : m_Factory(std::move(factory))
{
    // The parameter has been moved from by now, so the factory is reached through the member.
    ParticleObjectFactory& f = Deref(m_Factory.get());
    m_SharedSizes = WithPrefabs(f, sharedSizes);
    m_LocalSizes = WithPrefabs(f, localSizes);
    m_Shared = std::make_unique<Pool>(m_Factory, 1, m_SharedSizes, PoolGrowth::AddOne, true);
    // Starting capacity only: the vectors still grow past 128 effects.
    m_Tracked.reserve(128);
    m_Entries.reserve(128);
}

EffectTracker::~EffectTracker() = default;

void EffectTracker::Start()
{
    // The local pool's presence is the started flag. Raising before it is replaced keeps the pool
    // that tracked effects were drawn from.
    if (m_Local)
        ThrowInvalidOperation("The effect tracker was started twice without StopAll.");
    m_Local = std::make_unique<Pool>(m_Factory, 1, m_LocalSizes, PoolGrowth::AddOne, true);
}

void EffectTracker::StopAll()
{
    // Every effect is retired before the local pool is disposed, because Retire releases into that
    // pool. Going from the back means no erase has to shift other elements.
    while (!m_Tracked.empty())
        Retire(m_Tracked.size() - 1);
    if (m_Local)
    {
        m_Local->Dispose();
        m_Local.reset();
    }
}

OrvanEngine::Ref<ParticleEffect> EffectTracker::Spawn(int32_t kind, const EffectSpawnParams& params)
{
    // The kind alone decides the pool. A shared kind can therefore be spawned before Start and
    // after StopAll, while any other finds no pool then and gives null.
    const bool shared = EffectKinds::IsShared(kind);
    Pool* pool = shared ? m_Shared.get() : m_Local.get();
    if (!pool || !m_Factory->HasPrefab(kind))
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get(kind);
    const OrvanEngine::Ref<ParticleEffect> effect = go ? go->GetComponent<ParticleEffect>() : OrvanEngine::Ref<ParticleEffect>();
    if (!effect)
        return nullptr;
    // A live target's position wins over the given one, so the effect does not show at the wrong
    // place until the first Update.
    const OrvanEngine::Vector3 at = IsLive(params.target) ? params.target->get_position() : params.position;
    effect->SetPosition(at.x, at.y, at.z);
    // Scaling starts from the original size, not the current one, so reuse does not add up: an
    // instance played at 0.5 and later at 2 ends at twice its original size. A scale that is NaN,
    // infinite, 0 or negative counts as 1.
    const OrvanEngine::Vector3 base = effect->get_OriginalScale();
    const float scale = std::isfinite(params.scale) && params.scale > 0 ? params.scale : 1.0f;
    effect->get_transform()->set_localScale(base * scale);
    const float factor = std::isfinite(params.factor) && params.factor > 0 ? params.factor : 1.0f;
    if (factor != 1.0f)
        effect->SetSizeFactor(true, factor);
    if (params.hasColour)
        if (const OrvanEngine::Ref<OrvanEngine::ParticleSystem> main = effect->get_MainSystem())
            main->set_startColor(params.colour);
    effect->set_Target(params.target);
    // Durations of 0 or less, NaN and infinity all become -1. Update counts down only values above
    // 0, so such an effect runs until it stops playing by itself.
    effect->set_RemainingTime(std::isfinite(params.duration) && params.duration > 0 ? params.duration : -1.0f);
    effect->Activate();
    effect->Play();
    // Both vectors must grow together, as an entry belongs to the effect at the same index. The
    // shared flag is kept so that Retire can pick the pool the instance came from.
    m_Tracked.push_back(effect);
    m_Entries.push_back(Entry{shared, false});
    return effect;
}

void EffectTracker::Stop(const OrvanEngine::Ref<ParticleEffect>& effect)
{
    for (size_t i = 0; i < m_Tracked.size(); ++i)
        if (m_Tracked[i] == effect)
        {
            // A second Stop does not start the fade again, and an effect that is not tracked is
            // ignored.
            if (!m_Entries[i].stopping)
            {
                m_Entries[i].stopping = true;
                if (static_cast<bool>(effect))
                    effect->StartFade();
            }
            return;
        }
}

void EffectTracker::Update(float delta)
{
    // A NaN, infinite or negative delta counts as 0: time stands still for that frame, but targets
    // are still followed and finished effects still retired.
    const float dt = std::isfinite(delta) && delta > 0 ? delta : 0.0f;
    // The index moves on only when the element stays. After an erase the next one slides into the
    // same place: with three tracked, retiring index 1 puts the third there.
    for (size_t i = 0; i < m_Tracked.size();)
    {
        const OrvanEngine::Ref<ParticleEffect>& effect = m_Tracked[i];
        if (!static_cast<bool>(effect))
        {
            // Destroyed under the tracker: forget it, nothing to give back.
            m_Tracked.erase(m_Tracked.begin() + static_cast<std::ptrdiff_t>(i));
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Entry& entry = m_Entries[i];
        // A fade under way steps first: one started below begins with the next frame.
        effect->StepFade(dt);
        if (const OrvanEngine::Ref<OrvanEngine::Transform>& target = effect->get_Target())
        {
            if (IsLive(target))
                effect->get_transform()->set_position(target->get_position());
            else if (!entry.stopping)
            {
                // What it followed went away: it ends where it was.
                entry.stopping = true;
                effect->StartFade();
            }
        }
        // With 0.05 s left and frames of 0.016 s the fade starts in the fourth frame, when the
        // time falls to about -0.014. An effect already stopping no longer counts down.
        if (!entry.stopping && effect->get_RemainingTime() > 0)
        {
            effect->set_RemainingTime(effect->get_RemainingTime() - dt);
            if (effect->get_RemainingTime() <= 0)
            {
                entry.stopping = true;
                effect->StartFade();
            }
        }
        // A stopping effect lasts as long as its fade, any other as long as it plays.
        const bool over = entry.stopping ? !effect->IsFading() : !effect->IsPlaying();
        if (over)
        {
            // Retire erases the slots that effect and entry refer to, so neither may be used after
            // this call.
            Retire(i);
            continue;
        }
        ++i;
    }
}

void EffectTracker::Retire(size_t index)
{
    // A copy, not a reference: the slot is erased just below while the instance is still needed
    // for the release.
    const OrvanEngine::Ref<ParticleEffect> effect = m_Tracked[index];
    const bool shared = m_Entries[index].shared;
    m_Tracked.erase(m_Tracked.begin() + static_cast<std::ptrdiff_t>(index));
    m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(index));
    ++m_Retired;
    if (!static_cast<bool>(effect))
        return;
    // The reset comes before the release, since the pool may hand the instance out again once it
    // has it.
    effect->Reset();
    Pool* pool = shared ? m_Shared.get() : m_Local.get();
    if (pool)
        pool->Release(effect->get_gameObject(), effect->get_Kind());
    else
        effect->get_gameObject()->SetActive(false);
}
} // namespace Game
