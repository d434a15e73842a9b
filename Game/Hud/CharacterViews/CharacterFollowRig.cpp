/*
 * Keeps a chase rig above and behind a character and turned towards it. Update, while autoUpdate
 * is on, and Step both lead to Follow, which blends the body's facing into a stored heading, eases
 * the position towards a point behind that heading, then turns the rig from where it now stands.
 */
#include "Game/Hud/CharacterViews/CharacterFollowRig.h"

#include <algorithm>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
using OrvanEngine::Vector3;

void CharacterFollowRig::Update()
{
    if (autoUpdate)
        Follow(OrvanEngine::Time::get_deltaTime());
}

void CharacterFollowRig::Follow(float delta)
{
    if (!m_Target || !m_Target->Mover)
        return;
    const OrvanEngine::Ref<OrvanEngine::CharacterController> collider = m_Target->Mover->get_Controller();
    if (collider && !collider->get_enabled())
        return;
    if (!m_RigTransform)
        m_RigTransform = get_transform();
    const OrvanEngine::Ref<OrvanEngine::Transform> body = m_Target->Mover->get_Transform();
    const Vector3 at = body->get_position();
    // While the character is held (state 2) its facing is not its way: the heading waits.
    if (!m_Target->HasActiveEffect(2))
        m_Heading = body->get_forward() * FollowTuning::headingBlend + m_Heading * (1.0f - FollowTuning::headingBlend);
    // Blending shortens the heading while the character turns, so it is normalized here to hold
    // the rig's goal at the full followDistance.
    const Vector3 goal = at + Vector3::get_up() * FollowTuning::followHeight - Vector3::Normalize(m_Heading) * FollowTuning::followDistance;
    // A long frame lands on the goal and not beyond it: a product of 1.5 becomes 1.
    const float t = std::clamp(FollowTuning::followSpeed * delta, 0.0f, 1.0f);
    OrvanEngine::Transform& own = *m_RigTransform;
    own.set_position(Vector3::Lerp(own.get_position(), goal, t));
    // Right on the character there is no way to look along: the rig keeps its turn.
    const Vector3 look = at - own.get_position();
    // Both sides are squared, which compares lengths without a square root. The look vector is
    // taken after the move, so the turn fits the new position.
    if (look.get_sqrMagnitude() > Vector3::kNormalizeThreshold * Vector3::kNormalizeThreshold)
        own.set_rotation(OrvanEngine::Quaternion::LookRotation(look, Vector3::get_up()));
}

void RegisterCharacterFollowRigClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<CharacterFollowRig>("Game.Hud", "CharacterFollowRig")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("autoUpdate", &CharacterFollowRig::autoUpdate)
        .Method("Awake", &CharacterFollowRig::Awake)
        .Method("Update", &CharacterFollowRig::Update);
}
} // namespace Game::Hud
