/*
 * Moves the camera rig towards a point ahead of the target's model and then adjusts the field of
 * view. Step does the work, called by Update while ownUpdate is set or by an outside owner
 * otherwise, and it needs both SetCamera and SetTarget first. The smoothed vectors carry over from
 * one step to the next and start again at zero with a new target.
 */
#include "Game/Presentation/SceneViews/FollowCameraController.h"

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Presentation/SceneViews/CameraConstants.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"

namespace Game
{
void FollowCameraController::Update()
{
    if (ownUpdate)
        Step(OrvanEngine::Time::get_deltaTime());
}

// The view is looked up once, here, so a character that gets its view later needs another call.
// The rig is not moved: it eases over from where it stands.
void FollowCameraController::SetTarget(Character* character)
{
    m_Target = character;
    m_TargetView = SceneViewManager::FindView(character);
    m_SmoothedVelocity = OrvanEngine::Vector3();
    m_SmoothedHeading = OrvanEngine::Vector3();
}

// With base 60, speed 6 and delta 0.02 the result is 6 * 10 * 0.02 + 60 = 61.2; speed 20 would
// give 64 and is clamped to 63.
float FollowCameraController::WantedFov(float base, float speed, float delta)
{
    return OrvanEngine::Mathf::Clamp(speed * 10.0f * delta + base, base, base + kMaxFovWidening);
}

void FollowCameraController::Step(float delta)
{
    // A view that serves another character now (its character went without notice)
    // counts as none: the target is not read through it.
    if (!m_Target || !m_TargetView || m_TargetView->get_Character() != m_Target || !m_TargetView->get_IsBound() || !m_Camera)
        return;
    // While the target's collider is switched off the camera holds its place and field of view.
    const OrvanEngine::Ref<OrvanEngine::CharacterController> collider = m_Target->Mover->get_Controller();
    if (collider && !collider->get_enabled())
        return;
    if (!m_Rig)
        m_Rig = get_transform();
    const OrvanEngine::Ref<OrvanEngine::Transform> root = m_TargetView->get_ModelRoot();
    OrvanEngine::Vector3 aim = root->get_position();
    // The model's height is dropped so that its vertical movement does not shake the camera;
    // height comes from the target offset alone.
    aim.y = 0;
    aim = aim + m_Camera->get_TargetOffset();
    m_SmoothedVelocity = m_Target->Position * 0.5f + m_SmoothedVelocity * 0.5f;
    const float speed = m_SmoothedVelocity.get_magnitude();
    // While effect 2 is active the heading keeps its last value, so turns of the model do not
    // swing the camera.
    if (!m_Target->ActiveEffects.ContainsKey(2))
    {
        const float w = speed > 1.0f ? CameraConstants::headingBlendFast : CameraConstants::headingBlendSlow;
        m_SmoothedHeading = root->get_forward() * w + m_SmoothedHeading * (1.0f - w);
    }
    const OrvanEngine::Vector3 goal = aim + m_SmoothedHeading * CameraConstants::followLead;
    m_Rig->set_position(OrvanEngine::Vector3::Lerp(m_Rig->get_position(), goal, CameraConstants::followRate * delta));
    const OrvanEngine::Ref<CameraFovAnimator> fov = m_Camera->get_FovAnimator();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = m_Camera->get_Camera();
    // A running field of view animation keeps control of the lens; the rig has already moved by
    // now.
    if (!fov || !camera || fov->get_IsAnimating())
        return;
    // Widening starts from the default, not the current value, so it cannot build up from frame to
    // frame.
    const float base = fov->get_DefaultFov();
    camera->set_fieldOfView(OrvanEngine::Mathf::Lerp(camera->get_fieldOfView(), WantedFov(base, speed, delta), FovRate(speed) * delta));
}
} // namespace Game
