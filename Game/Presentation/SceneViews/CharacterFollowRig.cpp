/*
 * Eases a camera rig toward a character's follow place. Step adds the camera's offset to the
 * mover's feet and, with keepVisible on, takes the first candidate place from which SeesTarget
 * finds the body. It then moves and optionally turns the rig by one shared blend factor. Update
 * runs Step while autoStep is on; nothing moves until the target, its mover and the rig are all
 * set.
 */
#include "Game/Presentation/SceneViews/CharacterFollowRig.h"

#include <algorithm>
#include <cmath>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Time.h"

namespace Game
{
void CharacterFollowRig::Update()
{
    if (autoStep)
        Step(OrvanEngine::Time::get_deltaTime());
}

// The look height is read from the camera only here, so the camera has to be set first. An offset
// of length 5 gives 4.5, one shorter than 0.5 gives 0.
void CharacterFollowRig::SetTarget(Character* character)
{
    m_Target = character;
    if (m_Camera)
        lookHeight = std::max(0.0f, m_Camera->get_TargetOffset().get_magnitude() - 0.5f);
}

bool CharacterFollowRig::SeesTarget(OrvanEngine::Vector3 from, OrvanEngine::Vector3 to, const OrvanEngine::Ref<OrvanEngine::Transform>& body) const
{
    OrvanEngine::Ref<OrvanEngine::RaycastHit> hit;
    if (!OrvanEngine::Physics::Raycast(from, to - from, hit, lookHeight))
        return true;
    return hit != nullptr && hit->get_transform() == body;
}

void CharacterFollowRig::Step(float delta)
{
    if (!m_Target || !m_Target->Mover || !m_Rig)
        return;
    const OrvanEngine::Ref<OrvanEngine::CharacterController> collider = m_Target->Mover->get_Controller();
    if (collider && !collider->get_enabled())
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> body = m_Target->Mover->get_Transform();
    const OrvanEngine::Vector3 feet = body->get_position();
    const OrvanEngine::Vector3 offset = m_Camera ? m_Camera->get_TargetOffset() : OrvanEngine::Vector3();
    const OrvanEngine::Vector3 wanted = feet + offset;
    const OrvanEngine::Vector3 look = feet + OrvanEngine::Vector3(0, lookHeight, 0);
    if (keepVisible)
    {
        // None in sight: the last chosen place stays.
        m_Chosen = -1;
        for (size_t i = 0; i < kCandidates.size(); ++i)
        {
            const OrvanEngine::Vector3 candidate = OrvanEngine::Vector3::Lerp(wanted, look, kCandidates[i]);
            if (SeesTarget(candidate, feet, body))
            {
                m_DesiredPosition = candidate;
                m_Chosen = static_cast<int32_t>(i);
                break;
            }
        }
    }
    else
    {
        m_DesiredPosition = wanted;
        m_Chosen = 0;
    }
    // Clamped so a long frame arrives instead of overshooting: at speed 2 a delta of 0.1 covers
    // 0.2 of the gap, and 0.5 or more covers all of it.
    const float t = OrvanEngine::Mathf::Clamp01(followSpeed * delta);
    m_Rig->set_position(OrvanEngine::Vector3::Lerp(m_Rig->get_position(), m_DesiredPosition, t));
    if (!turnToTarget)
        return;
    // Measured after the move; a zero or non-finite length gives no direction to turn to.
    const OrvanEngine::Vector3 along = feet - m_Rig->get_position();
    if (along.get_sqrMagnitude() <= 0.0f || !std::isfinite(along.get_sqrMagnitude()))
        return;
    m_Rig->set_rotation(OrvanEngine::Quaternion::Lerp(m_Rig->get_rotation(), OrvanEngine::Quaternion::LookRotation(along, OrvanEngine::Vector3::get_up()), t));
}
} // namespace Game
