#pragma once
// A chase view's rig: keeps its own object above and behind a character, eased, and turned
// toward it. "Behind" is a slowly blended copy of the character's facing, so a quick turn
// swings the rig round over many updates. Not the scene camera's follow rig of the same
// name: this one never looks past walls and always turns.
#include "Game/Presentation/SceneViews/CameraConstants.h"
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
}

namespace Game::Hud
{
// The chase rig's tuning, kept with the camera's other controller values.
struct FollowTuning
{
    static constexpr float followSpeed = CameraConstants::otherKindValues[5];
    // Per update, not per second.
    static constexpr float headingBlend = CameraConstants::otherKindValues[6];
    static constexpr float followHeight = CameraConstants::otherKindValues[7];
    static constexpr float followDistance = CameraConstants::otherKindValues[8];
};

class CharacterFollowRig : public OrvanEngine::MonoBehaviour, public ISceneCameraController
{
public:
    // The scene camera's controller kind of the chase rig (console name "chase").
    static constexpr int32_t kControllerKind = 4;

    bool autoUpdate = true;

    void Awake() { OnAwake(); }
    void OnAwake() { m_RigTransform = get_transform(); }
    void Update();
    // One step: nothing without a target or while its body's controller is off.
    void Follow(float delta);

    OrvanEngine::Vector3 get_Heading() const { return m_Heading; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_RigTransform() const { return m_RigTransform; }
    void set_RigTransform(const OrvanEngine::Ref<OrvanEngine::Transform>& t) { m_RigTransform = t; }
    Character* get_FollowTarget() const { return m_Target; }
    void set_FollowTarget(Character* c) { m_Target = c; }
    OrvanEngine::Ref<OrvanEngine::Object> get_Companion() const { return m_Companion; }
    void set_Companion(const OrvanEngine::Ref<OrvanEngine::Object>& o) { m_Companion = o; }
    void SetCompanion(const OrvanEngine::Ref<OrvanEngine::Object>& o) { m_Companion = o; }

    // As the scene camera's controller: it steps the rig itself.
    void Step(float delta) override { Follow(delta); }
    void SetCamera(SceneCamera*) override {}
    void SetTarget(Character* character) override { m_Target = character; }
    Character* get_Target() const override { return m_Target; }

private:
    OrvanEngine::Vector3 m_Heading{};
    OrvanEngine::Ref<OrvanEngine::Transform> m_RigTransform;
    Character* m_Target = nullptr;
    OrvanEngine::Ref<OrvanEngine::Object> m_Companion;
};

void RegisterCharacterFollowRigClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
