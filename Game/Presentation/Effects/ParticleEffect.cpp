/*
 * Runs one pooled particle effect from set-up to reset, and makes such effects from a prefab per
 * kind. Awake records the systems and their starting values; the setters scale from those records,
 * and Reset writes them back before the instance is used again. Stop switches the effect from
 * playing to fading, after which StepFade must run each frame to thin the particles and let the
 * timer end. The factory resolves a kind to its prefab once and leaves the making, recycling and
 * destroying of instances to an inner factory.
 */
#include "Game/Presentation/Effects/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "Game/Presentation/Tweens/TransformExtensions.h"
#include "ScriptApi/Object.h"

namespace Game
{
// Only the first call may record values: a later one could take sizes, speeds or a scale already
// changed by play for the originals.
void ParticleEffect::Awake()
{
    if (m_Awoken)
        return;
    m_Awoken = true;
    m_EffectTransform = get_transform();
    m_OriginalScale = m_EffectTransform->get_localScale();
    m_MainSystem = get_gameObject()->GetComponent<OrvanEngine::ParticleSystem>();
    if (!m_MainSystem)
        m_MainSystem = get_gameObject()->GetComponentInChildren<OrvanEngine::ParticleSystem>(true);
    // Every effect prefab has a system (the data builder refuses one without).
    OrvanEngine::ParticleSystem& main = Deref(m_MainSystem.Get());
    m_OriginalLayer = main.get_gameObject()->get_layer();
    m_Systems.clear();
    // The main system goes in first, and the search below keeps it from being listed twice when
    // the walk finds it again.
    m_Systems.push_back(m_MainSystem);
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : get_gameObject()->GetComponentsInChildren<OrvanEngine::ParticleSystem>(true))
    {
        if (!system)
            continue;
        system->set_playOnAwake(false);
        if (std::find(m_Systems.begin(), m_Systems.end(), system) == m_Systems.end())
            m_Systems.push_back(system);
    }
    m_StartSizes.clear();
    m_PlaybackSpeeds.clear();
    // Both lists run parallel to m_Systems: the same index means the same system, so none of the
    // three may be reordered or trimmed alone.
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : m_Systems)
    {
        m_StartSizes.push_back(system->get_startSize());
        m_PlaybackSpeeds.push_back(system->get_playbackSpeed());
    }
    m_StartRotation = main.get_startRotation();
    m_Loop = main.get_loop();
    main.set_playOnAwake(false);
    m_RemainingTime = -1;
    m_TimedByMain = false;
    // Room for one buffer per system, so the first fade need not grow the list; clearing it in
    // Reset keeps that room.
    m_FadeBuffers.reserve(m_Systems.size());
}

bool ParticleEffect::IsPlaying() const
{
    if (!m_MainSystem)
        return false;
    // Here particles still alive past the duration do not count: with a duration of 2, a time of
    // 1.5 is playing and 2 is not.
    if (m_TimedByMain)
        return m_MainSystem->get_time() < m_MainSystem->get_duration();
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : m_Systems)
        if (system && system->IsAlive(false))
            return true;
    return false;
}

void ParticleEffect::SetSizeFactor(bool allSystems, float factor)
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        if (!allSystems && m_Systems[i] != m_MainSystem)
            continue;
        if (m_Systems[i])
            m_Systems[i]->set_startSize(m_StartSizes[i] * factor);
    }
}

// The size recorded in Awake, whatever factor is in force now; 0 for a system that is not listed.
float ParticleEffect::GetStartSize(const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i] == system)
            return m_StartSizes[i];
    return 0;
}

// Each buffer is sized for its system's maximum particle count, with a negative maximum taken as
// 0, so that StepFade can reuse it every frame without allocating.
void ParticleEffect::StartFade()
{
    // The buffers are made at the first fade after a reset and kept through it.
    if (m_FadeBuffers.empty())
        for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : m_Systems)
            if (system)
                m_FadeBuffers.push_back(FadeBuffer{system, OrvanEngine::New<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>>(std::max(0, system->get_maxParticles()))});
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : m_Systems)
        if (system)
            system->Stop(false);
    m_FadeTimer.Restart(kFadeSeconds);
}

void ParticleEffect::StepFade(float delta)
{
    if (!IsFading())
        return;
    // The timer moves before the factor is read, so the step that completes the fade already uses
    // a factor of 0. A negative delta counts as no time.
    m_FadeTimer.Tick(std::max(0.0f, delta));
    // The factor applies again every frame to the already thinned particles.
    const float keep = std::clamp(1.0f - m_FadeTimer.get_Progress(), 0.0f, 1.0f);
    for (const FadeBuffer& buffer : m_FadeBuffers)
    {
        if (!buffer.system || !buffer.particles)
            continue;
        // Only the first count entries belong to live particles; the rest of the buffer is neither
        // changed nor written back.
        const int32_t count = buffer.system->GetParticles(buffer.particles);
        for (int32_t i = 0; i < count; ++i)
        {
            OrvanEngine::ParticleSystem::Particle& p = (*buffer.particles)[i];
            // With progress 0.25 and then 0.5, the factors are 0.75 and 0.5: an alpha of 200 goes
            // to 150 and then 75, and a size of 1 to 0.75 and then 0.375.
            p.m_StartColor.a = static_cast<uint8_t>(std::trunc(static_cast<float>(p.m_StartColor.a) * keep));
            p.m_StartSize = p.m_StartSize * keep;
        }
        buffer.system->SetParticles(buffer.particles, count);
    }
}

// The transform's scale is not restored here; Prepare does that before the next play. The kind and
// the source record stay with the instance.
void ParticleEffect::Reset()
{
    // Every system is listed: each is reset on its own, without a walk over the children
    // (a walk allocates, and effects come and go at every blow of a fight).
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : m_Systems)
        if (system)
        {
            system->Simulate(0, false, true);
            system->Stop(false);
            system->Clear(false);
        }
    if (m_MainSystem)
    {
        m_MainSystem->set_startRotation(m_StartRotation);
        m_MainSystem->set_loop(m_Loop);
        m_MainSystem->get_emission().set_enabled(true);
    }
    m_Target = nullptr;
    m_Parent = nullptr;
    m_RemainingTime = -1;
    m_TimedByMain = false;
    m_Stopping = false;
    m_WorldSpace = false;
    m_Attached = false;
    // The whole hierarchy gets the layer that the main system's object had in Awake.
    GameObjectUtil::SetLayerRecursively(get_gameObject(), m_OriginalLayer);
    m_FadeBuffers.clear();
    // A finished timer makes IsFading false, so StepFade returns at once until the next StartFade.
    m_FadeTimer.Finish();
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i])
        {
            m_Systems[i]->set_startSize(m_StartSizes[i]);
            m_Systems[i]->set_playbackSpeed(m_PlaybackSpeeds[i]);
        }
}

void ParticleEffect::SetPosition(float x, float y, float z) { get_transform()->set_position(OrvanEngine::Vector3(x, y, z)); }
void ParticleEffect::SetRotation(const OrvanEngine::Quaternion& q) { get_transform()->set_rotation(q); }
void ParticleEffect::ScaleBy(float factor) { TransformExtensions::ScaleByFactor(get_transform(), factor); }
void ParticleEffect::Activate()
{
    if (!get_gameObject()->get_activeSelf())
        get_gameObject()->SetActive(true);
}
// Without this guard a second stop would restart the timer and draw the fade out. Setting the flag
// also makes IsAlive follow the fade instead of the playback.
void ParticleEffect::Stop()
{
    if (m_Stopping)
        return;
    m_Stopping = true;
    StartFade();
}

void ParticleEffect::Prepare()
{
    Activate();
    m_Stopping = false;
    get_transform()->set_localScale(m_OriginalScale);
}

// With an original scale of (2, 2, 2), a scale of 0.5 gives (1, 1, 1) when relative and (0.5, 0.5,
// 0.5) otherwise.
void ParticleEffect::SetScale(bool relative, float scale)
{
    // A scale that is no number, or none at all, leaves the instance at its own size.
    if (!std::isfinite(scale) || scale <= 0)
        return;
    get_transform()->set_localScale(relative ? m_OriginalScale * scale : OrvanEngine::Vector3(scale, scale, scale));
}

// Multiplies the recorded speeds, so a new factor replaces the previous one.
void ParticleEffect::SetSpeedFactor(float factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return;
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i])
            m_Systems[i]->set_playbackSpeed(m_PlaybackSpeeds[i] * factor);
}

bool ParticleEffect::SetWorldPosition(const OrvanEngine::Vector3& point)
{
    get_transform()->set_position(point);
    return m_Attached;
}

// Each system is started on its own, since the list already holds the children.
void ParticleEffect::Play()
{
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : m_Systems)
        if (system)
            system->Play(false);
}

std::string ParticleObjectFactory::PrefabPath(int32_t kind)
{
    const std::string name = EffectKinds::NameOf(kind);
    return name.empty() ? std::string() : EffectKinds::kPrefabFolder + name;
}

// A failed lookup is stored as null too, so a kind without a prefab is not loaded again at every
// ask. An object given through SetPrefab is found first and skips the type check here, which is
// why Create casts once more.
OrvanEngine::Ref<OrvanEngine::Object> ParticleObjectFactory::Prefab(int32_t kind)
{
    const auto it = m_Prefabs.find(kind);
    if (it != m_Prefabs.end())
        return it->second;
    const std::string path = PrefabPath(kind);
    OrvanEngine::Ref<OrvanEngine::Object> prefab = path.empty() ? OrvanEngine::Ref<OrvanEngine::Object>() : ResourceUtil::LoadAny(path);
    if (!SoftCast<OrvanEngine::GameObject>(prefab))
        prefab = nullptr;
    m_Prefabs.emplace(kind, prefab);
    return prefab;
}

bool ParticleObjectFactory::HasPrefab(int32_t kind) { return static_cast<bool>(Prefab(kind)); }

// Null when the kind has no usable prefab; the count of made instances then stays as it was.
OrvanEngine::Ref<OrvanEngine::GameObject> ParticleObjectFactory::Create(const int32_t& kind)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = SoftCast<OrvanEngine::GameObject>(Prefab(kind));
    if (!prefab)
        return nullptr;
    const OrvanEngine::Ref<ParticleEffect> effect = m_Instances.Create(prefab);
    effect->set_Kind(kind);
    ++m_Made;
    return effect->get_gameObject();
}

// Forgets null results and objects given through SetPrefab as well, so the next ask for a kind
// goes back to its resource.
void ParticleObjectFactory::ReleaseResources()
{
    m_Prefabs.clear();
    m_Instances.ReleaseResources();
}

// The pool deals in game objects and the inner factory in effects, so the component is looked up
// on the way; a null item is ignored.
void ParticleObjectFactory::Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& item)
{
    if (item)
        m_Instances.Recycle(item->GetComponent<ParticleEffect>());
}

void ParticleObjectFactory::Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item)
{
    if (item)
        m_Instances.Destroy(item->GetComponent<ParticleEffect>());
}

void RegisterParticleEffectClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ParticleEffect>("Game", "ParticleEffect").Base<OrvanEngine::MonoBehaviour>().Method("Awake", &ParticleEffect::Awake);
}
} // namespace Game
