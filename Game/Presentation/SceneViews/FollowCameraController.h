#pragma once
// Follows one character with the scene camera's rig: aims at the character's model
// on the ground plus the camera's target offset, leads a little along the way the
// model faces, eases the rig there at a fixed rate and widens the field of view by
// up to 3 degrees while the character moves.
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneCameraSeams.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class CharacterView;

class FollowCameraController : public OrvanEngine::MonoBehaviour, public ISceneCameraController
{
public:
    static constexpr float kMaxFovWidening = 3.0f;

    void Awake() { m_Rig = get_transform(); }
    void Update();

    void Step(float delta) override;
    void SetCamera(SceneCamera* camera) override { m_Camera = camera; }
    void SetTarget(Character* character) override;
    Character* get_Target() const override { return m_Target; }

    OrvanEngine::Vector3 get_SmoothedVelocity() const { return m_SmoothedVelocity; }
    OrvanEngine::Vector3 get_SmoothedHeading() const { return m_SmoothedHeading; }
    // The wanted field of view for a smoothed speed over one frame of delta seconds,
    // and the rate it is approached at.
    static float WantedFov(float base, float speed, float delta);
    static float FovRate(float speed) { return speed > 1.0f ? 1.0f : 0.5f; }

    // Steps itself from its own Update; the scene camera clears it and steps it.
    bool ownUpdate = true;

private:
    OrvanEngine::Vector3 m_SmoothedVelocity{};
    OrvanEngine::Vector3 m_SmoothedHeading{};
    OrvanEngine::Ref<CharacterView> m_TargetView;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Rig;
    Character* m_Target = nullptr;
    SceneCamera* m_Camera = nullptr;
};
} // namespace Game
