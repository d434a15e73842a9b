/*
 * Moves camera-steering objects after a character, one eased step at a time. Step, reached from
 * Update or from an outside driver, checks for a target with a mover whose controller is on,
 * builds a base point from the body's position and the camera's offset, and hands it to the
 * subclass's Follow, which picks the goal and the easing rate. CameraFollowerKinds turns console
 * names into kind numbers and kinds into components, added with their own update off.
 * CameraYawFollower stands apart: it copies the rig's ground position and the camera's yaw in
 * LateUpdate and keeps a shared list of its enabled instances.
 */
#include "Game/Hud/CharacterViews/CameraFollowers.h"

#include <algorithm>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Hud/CharacterViews/CharacterFollowRig.h"
#include "Game/Presentation/SceneViews/CameraConstants.h"
#include "Game/Presentation/SceneViews/FollowCameraController.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
using OrvanEngine::Vector3;

void CameraFollowerBase::Update()
{
    // Whoever calls Step from outside must clear ownUpdate first, or the object is eased twice in
    // one frame.
    if (ownUpdate)
        Step(OrvanEngine::Time::get_deltaTime());
}

Vector3 CameraFollowerBase::Offset() const { return m_Camera ? m_Camera->get_TargetOffset() : Vector3(); }

void CameraFollowerBase::Step(float delta)
{
    if (!followEnabled || !m_Target || !m_Target->Mover)
        return;
    // A dead or hidden body has its controller off: the view holds where it is.
    const OrvanEngine::Ref<OrvanEngine::CharacterController> collider = m_Target->Mover->get_Controller();
    // A mover without a controller is still followed; a controller that is present but off stops
    // the step.
    if (collider && !collider->get_enabled())
        return;
    // Step can come before Awake has cached the transform, so it is fetched on demand.
    if (!m_Own)
        m_Own = get_transform();
    Follow(*m_Own, m_Target->Mover->get_Transform()->get_position() + Offset(), delta);
}

void LookAheadFollower::Follow(OrvanEngine::Transform& own, Vector3 base, float delta)
{
    // While counter 2 holds the hero, the lead keeps its last way.
    if (!m_Target->HasActiveEffect(2))
        m_Direction = m_Target->Position * CameraConstants::lookAheadSmoothing + m_Direction * (1.0f - CameraConstants::lookAheadSmoothing);
    // Normalizing leaves a heading without a length: the lead is lookAheadDistance at any speed,
    // and speed shows in the choice of rate below.
    const Vector3 goal = base + m_Direction.get_normalized() * CameraConstants::lookAheadDistance;
    const float rate = m_Target->Position.get_magnitude() > 2.0f ? CameraConstants::lookAheadFastRate : CameraConstants::lookAheadSlowRate;
    own.set_position(Vector3::Lerp(own.get_position(), goal, rate * delta));
}

void TargetFocusFollower::Follow(OrvanEngine::Transform& own, Vector3 base, float delta)
{
    Vector3 goal = base;
    // A foe without a mover is passed over and the goal stays at the hero's base point. The foe's
    // position comes without the camera offset, so it is added here as it was for base.
    if (const Character* foe = m_Target->Target; foe && foe->Mover)
        goal = foe->GetPosition() + Offset();
    own.set_position(Vector3::Lerp(own.get_position(), goal, CameraConstants::focusRate * delta));
}

// Growth scales with m and stops at pullbackLimit; m of exactly 1 already decays. The decay is a
// fraction of the current value, and the max with zero catches a long frame, where pullbackDecay *
// delta above 1 would turn the factor negative.
float SpeedPullbackFollower::NextPullback(float pullback, float m, float delta)
{
    if (m > 1.0f)
        return std::clamp(pullback + m * CameraConstants::pullbackGrowth * delta, 0.0f, CameraConstants::pullbackLimit);
    return std::max(0.0f, pullback * (1.0f - CameraConstants::pullbackDecay * delta));
}

void SpeedPullbackFollower::Follow(OrvanEngine::Transform& own, Vector3 base, float delta)
{
    own.set_position(Vector3::Lerp(own.get_position(), base, CameraConstants::pullbackFollowRate * delta));
    // Half new, half old on each step: from rest, a steady input of length 4 gives 2, then 3, then
    // 3.5. The pull-back below must read this value after it is blended.
    m_Velocity = m_Target->Position * 0.5f + m_Velocity * 0.5f;
    m_Pullback = NextPullback(m_Pullback, m_Velocity.get_magnitude(), delta);
    const Vector3 at = own.get_position();
    // Runs after the ease towards base and adds a small shift up and along negative world z,
    // whatever way the target faces. With a pull-back of 2 and a delta of 0.02 that is 0.1 * 0.02
    // * 2 = 0.004 on both axes.
    own.set_position(Vector3::Lerp(at, at + Vector3(0, m_Pullback, -m_Pullback), 0.1f * delta));
}

namespace
{
std::vector<CameraYawFollower*>& LiveYawFollowers()
{
    // Built on first use, so no other static's start order matters. The pointers do not own their
    // followers; OnDisable has to take them out.
    static std::vector<CameraYawFollower*> live;
    return live;
}
} // namespace

const std::vector<CameraYawFollower*>& CameraYawFollower::Live() { return LiveYawFollowers(); }

void CameraYawFollower::OnEnable()
{
    auto& live = LiveYawFollowers();
    // A repeated enable must not list the same follower twice.
    if (std::find(live.begin(), live.end(), this) == live.end())
        live.push_back(this);
}

void CameraYawFollower::OnDisable()
{
    auto& live = LiveYawFollowers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void CameraYawFollower::LateUpdate()
{
    SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> camera = views ? views->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    const OrvanEngine::Ref<OrvanEngine::Transform> rig = camera ? camera->get_Rig() : OrvanEngine::Ref<OrvanEngine::Transform>();
    if (!rig)
        return;
    if (!m_Own)
        m_Own = get_transform();
    const Vector3 r = rig->get_position();
    const Vector3 p = m_Own->get_position();
    // The object's own height stays, so it slides along the ground while the rig rises or sinks.
    m_Own->set_position(Vector3(r.x, p.y, r.z));
    const float yaw = camera->get_Yaw();
    const Vector3 e = m_Own->get_localEulerAngles();
    m_Own->set_localEulerAngles(Vector3(e.x, yaw, e.z));
    if (counterRotated)
    {
        const Vector3 c = counterRotated->get_localEulerAngles();
        // The opposite local yaw cancels the parent's turn: with no tilt, 30 on the parent and -30
        // on the child add up to 0.
        counterRotated->set_localEulerAngles(Vector3(c.x, -yaw, c.z));
    }
}

int32_t CameraFollowerKinds::FromName(const std::string& name)
{
    // Names are compared exactly, through NameOf, so the spelling lives in one place. "none" is
    // not among these kinds and gives -1. A new kind has to be added here, in NameOf and in Add.
    for (int32_t kind : {kLookAhead, kTargetFocus, kSpeedPullback, kChaseRig, kFollowController})
        if (name == NameOf(kind))
            return kind;
    return -1;
}

const char* CameraFollowerKinds::NameOf(int32_t kind)
{
    switch (kind)
    {
    case kLookAhead: return "lookahead";
    case kTargetFocus: return "focus";
    case kSpeedPullback: return "pullback";
    case kChaseRig: return "chase";
    case kFollowController: return "follow";
    default: return "none";
    }
}

ISceneCameraController* CameraFollowerKinds::Add(OrvanEngine::GameObject& go, int32_t kind, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& component)
{
    // The follower types name their self-update flag differently; the compiler picks the branch by
    // which member exists. The flag is cleared before the pointer goes out.
    const auto added = [&component](auto follower) -> ISceneCameraController* {
        if constexpr (requires { follower->autoUpdate; })
            follower->autoUpdate = false;
        else
            follower->ownUpdate = false;
        component = follower;
        return follower.Get();
    };
    switch (kind)
    {
    case kLookAhead: return added(go.AddComponent<LookAheadFollower>());
    case kTargetFocus: return added(go.AddComponent<TargetFocusFollower>());
    case kSpeedPullback: return added(go.AddComponent<SpeedPullbackFollower>());
    case kChaseRig: return added(go.AddComponent<CharacterFollowRig>());
    case kFollowController: return added(go.AddComponent<FollowCameraController>());
    // An unknown kind adds nothing and leaves the caller's component reference as it was.
    default: return nullptr;
    }
}

void RegisterCameraFollowerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<CameraFollowerBase>("Game", "CameraFollowerBase").Base<MonoBehaviour>().Method("Awake", &CameraFollowerBase::Awake).Method("Update", &CameraFollowerBase::Update);
    img.Class<LookAheadFollower>("Game", "LookAheadFollower").Base<CameraFollowerBase>();
    img.Class<TargetFocusFollower>("Game", "TargetFocusFollower").Base<CameraFollowerBase>();
    img.Class<SpeedPullbackFollower>("Game", "SpeedPullbackFollower").Base<CameraFollowerBase>();
    img.Class<CameraYawFollower>("Game", "CameraYawFollower")
        .Base<MonoBehaviour>()
        .Field("counterRotated", &CameraYawFollower::counterRotated)
        .Method("Awake", &CameraYawFollower::Awake)
        .Method("OnEnable", &CameraYawFollower::OnEnable)
        .Method("OnDisable", &CameraYawFollower::OnDisable)
        .Method("LateUpdate", &CameraYawFollower::LateUpdate);
}
} // namespace Game::Hud
