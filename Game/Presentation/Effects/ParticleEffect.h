#pragma once
// A pooled scene effect: a prefab with one main particle system and the systems under it,
// known by its effect kind. The tracker takes it from a pool, prepares, places, scales and
// plays it; stopped, it fades out by thinning its live particles, and once its fade is over
// (or, never stopped, its particles are gone) it is no longer alive: the tracker resets it
// and gives it back. The factory
// makes the instances of each kind from the prefab Effects/Kinds/<member name>, loaded
// once per kind.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Presentation/Effects/EffectInstanceFactory.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class ParticleEffect : public OrvanEngine::MonoBehaviour
{
public:
    // Without settings a fade lasts this long.
    static constexpr float kFadeSeconds = 0.3f;

    // Gathers the systems and remembers what a reset restores; once per instance (the
    // factory calls it too, so an instance made inactive is ready before its first play).
    void Awake();

    // The main system's time is below its duration (timed by the main system), else any
    // listed system alive on its own.
    bool IsPlaying() const;
    bool IsFading() const { return !m_FadeTimer.get_IsFinished(); }
    // Start size = remembered start size x factor, for every system or the main one only.
    void SetSizeFactor(bool allSystems, float factor);
    // Stops emitting; the live particles thin out over the fade.
    void StartFade();
    // One frame of a fade: alpha and size of each live particle times 1 - progress,
    // compounding over the frames.
    void StepFade(float delta);
    // Back to how the pool gave it: stopped, cleared, start values and layer restored.
    void Reset();

    float GetStartSize(const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system) const;
    OrvanEngine::Vector3 get_OriginalScale() const { return m_OriginalScale; }
    void SetPosition(float x, float y, float z);
    void SetRotation(const OrvanEngine::Quaternion& q);
    void ScaleBy(float factor);
    void Activate();
    void Play();

    // What the tracker asks of an instance. Alive: playing, or once stopped, still fading.
    bool IsAlive() const { return m_Stopping ? IsFading() : IsPlaying(); }
    // Starts the fade once; a second stop changes nothing.
    void Stop();
    bool get_IsStopping() const { return m_Stopping; }
    // Before the parameters: active, at its own scale, not stopping.
    void Prepare();
    // The transform it was played on (the instance stays under the pool's root).
    void SetParent(const OrvanEngine::Ref<OrvanEngine::Transform>& parent) { m_Parent = parent; }
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_Parent() const { return m_Parent; }
    void SetWorldSpace(bool worldSpace) { m_WorldSpace = worldSpace; }
    bool get_WorldSpace() const { return m_WorldSpace; }
    // An attached instance turns with what it follows; any other keeps its own rotation.
    void SetAttached(bool attached) { m_Attached = attached; }
    bool get_Attached() const { return m_Attached; }
    // Uniform: times its original scale when relative, else the scale itself.
    void SetScale(bool relative, float scale);
    // Every system plays at its own speed times the factor (none that is no number or not above 0).
    void SetSpeedFactor(float factor);
    // Its fade steps every frame.
    bool NeedsStep() const { return true; }
    void Step(float deltaTime) { StepFade(deltaTime); }
    // Positions are world positions already.
    OrvanEngine::Vector3 ConvertPoint(const OrvanEngine::Vector3& point) const { return point; }
    // True when the rotation should follow too.
    bool SetWorldPosition(const OrvanEngine::Vector3& point);
    OrvanEngine::Ref<OrvanEngine::GameObject> get_GameObject() { return get_gameObject(); }

    OrvanEngine::Ref<OrvanEngine::ParticleSystem> get_MainSystem() const { return m_MainSystem; }
    const std::vector<OrvanEngine::Ref<OrvanEngine::ParticleSystem>>& get_Systems() const { return m_Systems; }
    int32_t get_Kind() const { return m_Kind; }
    void set_Kind(int32_t kind) { m_Kind = kind; }
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_Target() const { return m_Target; }
    void set_Target(const OrvanEngine::Ref<OrvanEngine::Transform>& target) { m_Target = target; }
    float get_RemainingTime() const { return m_RemainingTime; }
    void set_RemainingTime(float seconds) { m_RemainingTime = seconds; }
    bool get_TimedByMain() const { return m_TimedByMain; }
    void set_TimedByMain(bool timed) { m_TimedByMain = timed; }
    int32_t get_OriginalLayer() const { return m_OriginalLayer; }
    int32_t get_Extra() const { return m_Extra; }
    void set_Extra(int32_t extra) { m_Extra = extra; }
    // What its factory keeps of where it came from: the prefab's instance id, the
    // instance's layer and rotation when it was made.
    void RememberSource(int32_t prefabId, int32_t layer, const OrvanEngine::Quaternion& rotation)
    {
        m_SourcePrefab = prefabId;
        m_SourceLayer = layer;
        m_SourceRotation = rotation;
    }
    int32_t get_SourcePrefab() const { return m_SourcePrefab; }
    int32_t get_SourceLayer() const { return m_SourceLayer; }
    const OrvanEngine::Quaternion& get_SourceRotation() const { return m_SourceRotation; }
    // Particle buffers made since the last reset (one per system at the first fade).
    int32_t get_FadeBufferCount() const { return static_cast<int32_t>(m_FadeBuffers.size()); }

private:
    struct FadeBuffer
    {
        OrvanEngine::Ref<OrvanEngine::ParticleSystem> system;
        OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::ParticleSystem::Particle>> particles;
    };
    bool m_Awoken = false;
    std::vector<OrvanEngine::Ref<OrvanEngine::ParticleSystem>> m_Systems;
    std::vector<float> m_StartSizes;
    std::vector<float> m_PlaybackSpeeds;
    std::vector<FadeBuffer> m_FadeBuffers;
    CountdownTimer m_FadeTimer;
    OrvanEngine::Vector3 m_OriginalScale{1, 1, 1};
    OrvanEngine::Ref<OrvanEngine::Transform> m_EffectTransform;
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> m_MainSystem;
    int32_t m_Kind = 0;
    float m_StartRotation = 0;
    bool m_Loop = false;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Target;
    float m_RemainingTime = -1;
    bool m_TimedByMain = false;
    bool m_Stopping = false;
    bool m_WorldSpace = false;
    bool m_Attached = false;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Parent;
    int32_t m_OriginalLayer = 0;
    int32_t m_Extra = 0;
    int32_t m_SourcePrefab = 0;
    int32_t m_SourceLayer = 0;
    OrvanEngine::Quaternion m_SourceRotation = OrvanEngine::Quaternion::get_identity();
};

// Makes, recycles and destroys the effect instances of each kind for a keyed pool: the
// kind's prefab is looked up here, its instances made by the effect instance factory.
class ParticleObjectFactory final : public IKeyedObjectFactory<OrvanEngine::Ref<OrvanEngine::GameObject>, int32_t>
{
public:
    explicit ParticleObjectFactory(OrvanEngine::Ref<OrvanEngine::Transform> parent) : m_Instances(std::move(parent)) {}
    // The resource path of a kind's prefab; empty for a value that is no member.
    static std::string PrefabPath(int32_t kind);
    // Whether the kind has a prefab to make instances from (loaded on the first ask).
    bool HasPrefab(int32_t kind);
    // The object a kind's instances copy, in place of its resource (a test's own, or none).
    void SetPrefab(int32_t kind, const OrvanEngine::Ref<OrvanEngine::Object>& prefab) { m_Prefabs[kind] = prefab; }
    OrvanEngine::Ref<OrvanEngine::GameObject> Create(const int32_t& kind) override;
    void ReleaseResources() override;
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override;
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override;
    int32_t get_Made() const { return m_Made; }
    const EffectInstanceFactory& get_Instances() const { return m_Instances; }

private:
    OrvanEngine::Ref<OrvanEngine::Object> Prefab(int32_t kind);
    EffectInstanceFactory m_Instances;
    // Null for a kind looked up without a prefab, so it is looked up once.
    std::unordered_map<int32_t, OrvanEngine::Ref<OrvanEngine::Object>> m_Prefabs;
    int32_t m_Made = 0;
};

void RegisterParticleEffectClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
