#pragma once
// Followers the scene camera can steer its rig with in place of the follow controller:
// one leads along the hero's way, one looks at the hero's foe, one rises and backs away
// while the hero runs. Each eases its own object after its target plus the camera's
// offset, and holds still while the target's body is switched off. The yaw follower keeps
// a ground object under the rig, turned with the camera's yaw.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Presentation/SceneViews/SceneCameraSeams.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Character;
class SceneCamera;
} // namespace Game

namespace Game::Hud
{
class CameraFollowerBase : public OrvanEngine::MonoBehaviour, public ISceneCameraController
{
public:
    void Awake() { m_Own = get_transform(); }
    void Update();

    void Step(float delta) override;
    void SetCamera(SceneCamera* camera) override { m_Camera = camera; }
    void SetTarget(Character* character) override { m_Target = character; }
    Character* get_Target() const override { return m_Target; }
    SceneCamera* get_Camera() const { return m_Camera; }

    bool followEnabled = true;
    // Steps itself from its own Update; the scene camera clears it and steps it.
    bool ownUpdate = true;

protected:
    // One step towards the target, from the base point (the target's body plus the camera's offset).
    virtual void Follow(OrvanEngine::Transform& own, OrvanEngine::Vector3 base, float delta) = 0;
    OrvanEngine::Vector3 Offset() const;
    Character* m_Target = nullptr;

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_Own;
    SceneCamera* m_Camera = nullptr;
};

class LookAheadFollower : public CameraFollowerBase
{
public:
    OrvanEngine::Vector3 get_SmoothedDirection() const { return m_Direction; }

protected:
    void Follow(OrvanEngine::Transform& own, OrvanEngine::Vector3 base, float delta) override;

private:
    OrvanEngine::Vector3 m_Direction{};
};

class TargetFocusFollower : public CameraFollowerBase
{
protected:
    void Follow(OrvanEngine::Transform& own, OrvanEngine::Vector3 base, float delta) override;
};

class SpeedPullbackFollower : public CameraFollowerBase
{
public:
    // A new target starts with no pull-back.
    void SetTarget(Character* character) override
    {
        m_Target = character;
        m_Pullback = 0.0f;
    }
    float get_Pullback() const { return m_Pullback; }
    OrvanEngine::Vector3 get_SmoothedVelocity() const { return m_Velocity; }
    // The pull-back after one frame at the smoothed speed m (growing while m > 1, else decaying).
    static float NextPullback(float pullback, float m, float delta);

protected:
    void Follow(OrvanEngine::Transform& own, OrvanEngine::Vector3 base, float delta) override;

private:
    OrvanEngine::Vector3 m_Velocity{};
    float m_Pullback = 0.0f;
};

// Keeps its object under the scene camera's rig at its own height, turned with the camera's
// yaw; its child turns back by the same yaw, so what it carries keeps its world heading.
class CameraYawFollower : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Transform> counterRotated;

    void Awake() { m_Own = get_transform(); }
    void OnEnable();
    void OnDisable();
    void LateUpdate();
    // The enabled ones, for the views' lines.
    static const std::vector<CameraYawFollower*>& Live();

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_Own;
};

// The scene camera's controller kinds beside the follow controller (5); 4 is the chase rig.
struct CameraFollowerKinds
{
    static constexpr int32_t kLookAhead = 1, kTargetFocus = 2, kSpeedPullback = 3, kChaseRig = 4, kFollowController = 5;
    // The kind of a console name ("lookahead", "focus", "pullback", "chase", "follow"), or -1.
    static int32_t FromName(const std::string& name);
    static const char* NameOf(int32_t kind);
    // Adds the follower of the kind to the object with its own update off; none for another kind.
    static ISceneCameraController* Add(OrvanEngine::GameObject& go, int32_t kind, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& component);
};

void RegisterCameraFollowerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
