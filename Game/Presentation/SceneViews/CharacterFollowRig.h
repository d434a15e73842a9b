#pragma once
// Moves its transform (a camera rig) after a character at the scene camera's follow
// offset. When something stands between that place and the character it slides toward
// a point above the character until the character is in sight again; optionally it
// turns to look at it. As the scene camera's controller of kind 0 it is stepped by the
// camera, at rate 11, without turning or the sight test.
#include <array>

#include "Game/Presentation/SceneViews/SceneCameraSeams.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class CharacterFollowRig : public OrvanEngine::MonoBehaviour, public ISceneCameraController
{
public:
    static constexpr int32_t kKind = 0;
    // The places tried, as fractions of the way from the follow place to the look point.
    static constexpr std::array<float, 5> kCandidates = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

    float followSpeed = 2.0f;
    bool turnToTarget = true;
    bool keepVisible = true;
    bool autoStep = true;
    // Looked at above the feet; also how far the sight test reaches.
    float lookHeight = 0.0f;

    void Awake() { m_Rig = get_transform(); }
    void Update();

    void Step(float delta) override;
    void SetCamera(SceneCamera* camera) override { m_Camera = camera; }
    void SetTarget(Character* character) override;
    Character* get_Target() const override { return m_Target; }

    OrvanEngine::Vector3 get_DesiredPosition() const { return m_DesiredPosition; }
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_RigTransform() const { return m_Rig; }
    void set_RigTransform(OrvanEngine::Ref<OrvanEngine::Transform> rig) { m_Rig = std::move(rig); }
    // The candidate the last step chose (0 to 4), -1 when none was in sight and the last place was kept.
    int32_t get_ChosenCandidate() const { return m_Chosen; }

private:
    // Whether the character's body is the first thing a ray from the point toward it meets (or nothing is).
    bool SeesTarget(OrvanEngine::Vector3 from, OrvanEngine::Vector3 to, const OrvanEngine::Ref<OrvanEngine::Transform>& body) const;

    OrvanEngine::Vector3 m_DesiredPosition{};
    Character* m_Target = nullptr;
    SceneCamera* m_Camera = nullptr;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Rig;
    int32_t m_Chosen = -1;
};
} // namespace Game
