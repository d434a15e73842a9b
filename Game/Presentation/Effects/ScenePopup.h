#pragma once
// A pooled scene object with particle systems, keyed by the prefab it was made from: played at
// a place or on a target it follows, it lives its authored time (or, untimed, until its
// particles are gone) and then says so with menu event 27 every frame until the effects
// manager gives it back to the popup pool. The factory makes each key's copies under the
// pool's root.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class ScenePopup : public OrvanEngine::MonoBehaviour
{
public:
    // Authored.
    bool hasLifetime = false;
    float lifetime = 1.0f;
    bool followRotation = false;

    void Awake();
    void Update();
    // Once, after its factory made it: the prefab it copies, its layer and rotation as made.
    void Init(const OrvanEngine::Ref<OrvanEngine::GameObject>& key);
    void SetTarget(const OrvanEngine::Ref<OrvanEngine::Transform>& target) { m_Target = target; }
    // Active, timed when authored so, every system playing.
    void Play();
    // Stopped, cleared, back to its layer and rotation, no target, inactive.
    void Recycle();
    // One frame: follows its target, then counts its time down or watches its particles.
    void Step(float delta);

    const OrvanEngine::Ref<OrvanEngine::GameObject>& get_Key() const { return m_Key; }
    void set_Key(const OrvanEngine::Ref<OrvanEngine::GameObject>& key) { m_Key = key; }
    // The factory that made it (none for one placed in a scene): only its pool may take it back.
    const void* get_Maker() const { return m_Maker; }
    void set_Maker(const void* maker) { m_Maker = maker; }
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_Target() const { return m_Target; }
    const std::vector<OrvanEngine::Ref<OrvanEngine::ParticleSystem>>& get_Systems() const { return m_Systems; }
    bool get_IsTimed() const { return m_Timed; }
    float get_Remaining() const { return m_Timed ? m_Lifetime.get_Remaining() : -1.0f; }
    // How many frames it has said it is over since it was played.
    int32_t get_Announcements() const { return m_Announcements; }
    // The frame it was last played in.
    int32_t get_PlayedFrame() const { return m_PlayedFrame; }

private:
    void Announce();

    std::vector<OrvanEngine::Ref<OrvanEngine::ParticleSystem>> m_Systems;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Target;
    CountdownTimer m_Lifetime;
    bool m_Timed = false;
    OrvanEngine::Quaternion m_InitialRotation = OrvanEngine::Quaternion::get_identity();
    int32_t m_OriginalLayer = 0;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Key;
    const void* m_Maker = nullptr;
    int32_t m_Announcements = 0;
    int32_t m_PlayedFrame = 0;
};

// The popup pool's factory: one object factory per prefab, its copies under the parent
// keeping the prefab's layer.
class ScenePopupFactory final : public IKeyedObjectFactory<OrvanEngine::Ref<ScenePopup>, OrvanEngine::Ref<OrvanEngine::GameObject>>
{
public:
    explicit ScenePopupFactory(OrvanEngine::Ref<OrvanEngine::Transform> parent) : m_Parent(std::move(parent)) {}
    // Inactive, its ScenePopup (added when the prefab has none) initialised with the key; none for a missing key.
    OrvanEngine::Ref<ScenePopup> Create(const OrvanEngine::Ref<OrvanEngine::GameObject>& key) override;
    // The keys are the prefabs themselves: the per-key factories go, the next copy makes one again.
    void ReleaseResources() override { m_Factories.clear(); }
    void Recycle(const OrvanEngine::Ref<ScenePopup>& popup) override;
    void Destroy(const OrvanEngine::Ref<ScenePopup>& popup) override;
    int32_t get_Made() const { return m_Made; }

private:
    Core::GameObjectFactory* FactoryOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& key);
    OrvanEngine::Ref<OrvanEngine::Transform> m_Parent;
    std::unordered_map<const void*, Core::GameObjectFactory> m_Factories;
    int32_t m_Made = 0;
};

using ScenePopupPool = KeyedObjectPool<OrvanEngine::Ref<ScenePopup>, OrvanEngine::Ref<OrvanEngine::GameObject>>;

void RegisterScenePopupClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
