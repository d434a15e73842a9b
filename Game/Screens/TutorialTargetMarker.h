#pragma once
// The marker a tutorial step puts on a character of the scene: it follows the
// character's mover and turns about the up axis at 40 degrees a second of game
// time, drawn with the step's material. Pooled: the factory makes markers from a
// prefab under the persistent root, inactive.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Generic/GameObjectFactorySeam.h"
#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class Character;

class TutorialTargetMarker : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kDegreesPerSecond = 40.0f;

    // None or empty in the prefab: every renderer of the marker's own objects.
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<OrvanEngine::Renderer>>> Renderers;

    const OrvanEngine::Ref<OrvanEngine::Transform>& get_CachedTransform() const { return m_CachedTransform; }
    void set_CachedTransform(OrvanEngine::Ref<OrvanEngine::Transform> value) { m_CachedTransform = std::move(value); }
    int32_t get_Value() const { return m_Value; }
    void set_Value(int32_t value) { m_Value = value; }
    // Held weakly: a character the floor let go of is no target any more.
    std::shared_ptr<Character> get_Target() const { return m_Target.lock(); }
    void set_Target(const std::shared_ptr<Character>& target) { m_Target = target; }

    // At the character's mover, unturned, the value kept, every renderer drawn with the material.
    void Setup(const std::shared_ptr<Character>& target, int32_t value, const OrvanEngine::Ref<OrvanEngine::Material>& material);

    // Engine messages.
    void Awake();
    // Follows and turns; without a target (or its mover) it does nothing.
    void Update();

    class PoolFactory final : public IPoolFactory<OrvanEngine::Ref<TutorialTargetMarker>>
    {
    public:
        PoolFactory(std::string prefabPath, int32_t layer);
        explicit PoolFactory(std::shared_ptr<IGameObjectFactory> objects) : m_Objects(std::move(objects)) {}
        OrvanEngine::Ref<TutorialTargetMarker> Create() override;
        void ReleaseResources() override { m_Objects->ReleasePrefab(); }
        void Recycle(const OrvanEngine::Ref<TutorialTargetMarker>& item) override;
        void Destroy(const OrvanEngine::Ref<TutorialTargetMarker>& item) override;

    private:
        std::shared_ptr<IGameObjectFactory> m_Objects;
    };

private:
    void TakeOwnRenderers();

    OrvanEngine::Ref<OrvanEngine::Transform> m_CachedTransform;
    int32_t m_Value = 0;
    std::weak_ptr<Character> m_Target;
};
} // namespace Game
