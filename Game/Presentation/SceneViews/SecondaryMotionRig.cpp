/*
 * Makes named bones of a model trail behind its movement and turning. For each bone whose name
 * fits one of the group prefixes, a kinematic anchor is built under a separate rig object and tied
 * to the bone by a driven joint. Each late frame the rig eases after the model, and the remaining
 * gap and turn decide how far the anchors shift from their stored rest places; the joints then
 * pull the bones along. Awake has to come first, since it stores the home parent and builds the
 * anchors that the later steps read. Animation starts change the turning speed, and a game event
 * can spin the rig by half a turn.
 */
#include "Game/Presentation/SceneViews/SecondaryMotionRig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Presentation/Animation/AnimationPlayer.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
using OrvanEngine::Vector3;

// Holds plain pointers that own nothing: OnEnable adds a rig and OnDisable takes it out, so the
// list holds enabled rigs only.
std::vector<SecondaryMotionRig*>& LiveRigs()
{
    static std::vector<SecondaryMotionRig*> live;
    return live;
}

// Indexed by group in the same order as kPrefixes; a further group needs its own colour here.
const OrvanEngine::Color kGroupColours[SecondaryMotionRig::kGroups] = {
    OrvanEngine::Color(1, 0.92156863f, 0.015686275f, 1), OrvanEngine::Color(0, 0, 1, 1), OrvanEngine::Color(1, 0, 1, 1)};

void Mark(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, const OrvanEngine::Color& colour)
{
    const OrvanEngine::Ref<DebugMarker> marker = go->AddComponent<DebugMarker>();
    marker->shape = 2;
    marker->visible = true;
    marker->size = 0.05f;
    marker->colour = colour;
}

// Four decimals per axis. Very large values are cut at the buffer's end instead of running past
// it.
std::string VectorText(Vector3 v)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%.4f, %.4f, %.4f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    return text;
}
} // namespace

const std::vector<SecondaryMotionRig*>& SecondaryMotionRig::Live() { return LiveRigs(); }

// Keeps the direction and shortens only the length; a vector at or under kMaxLag comes back
// unchanged.
Vector3 SecondaryMotionRig::ClampLag(Vector3 d)
{
    const float m = d.get_magnitude();
    return m > kMaxLag ? Vector3::Normalize(d) * kMaxLag : d;
}

// A joint that BuildAnchors did not store gives the zero vector, and the lookup adds no entry to
// the map.
Vector3 SecondaryMotionRig::GetRestPosition(const OrvanEngine::Ref<OrvanEngine::ConfigurableJoint>& joint) const
{
    const auto it = m_Rest.find(joint.Get());
    return it != m_Rest.end() ? it->second : Vector3();
}

void SecondaryMotionRig::Awake()
{
    m_Own = get_transform();
    // Read before LateUpdate moves the rig up a level; afterwards this is the only link to the
    // transform the rig follows.
    m_HomeParent = m_Own->get_parent();
    m_FollowOffset = Vector3(0, 2.25f, 0);
    m_Own->set_localPosition(m_FollowOffset);
    m_TurnRate = 35;
    m_Marker = OrvanEngine::New<OrvanEngine::GameObject>(kMarkerName);
    m_Marker->get_transform()->SetParent(m_Own, true);
    // One unit behind the rig in its own space. AimTails reads this local position as the
    // direction the tails point in.
    m_Marker->get_transform()->set_localPosition(Vector3(0, 0, -1));
    Mark(m_Marker, OrvanEngine::Color(1, 0, 0, 1));
    // Comes last because the anchors are parented to m_Own and take their height from it, so the
    // rig must already sit at its offset.
    BuildAnchors();
}

// Works once per rig. The built flag is set only after the model root check, so a call without a
// model root leaves the build open to a later call.
void SecondaryMotionRig::BuildAnchors()
{
    if (m_AnchorsBuilt || !m_Own)
        return;
    if (!modelRoot)
    {
        LogWarning("Secondary motion: " + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + " has no model root; no part trails");
        return;
    }
    m_AnchorsBuilt = true;
    // The argument includes inactive children, so a bone that is hidden at this moment still gets
    // its anchor.
    for (const OrvanEngine::Ref<OrvanEngine::Transform>& bone : modelRoot->GetComponentsInChildren<OrvanEngine::Transform>(true))
    {
        if (!bone)
            continue;
        const std::string name = OrvanEngine::ToUTF8(bone->get_gameObject()->get_name());
        for (int32_t j = 0; j < kGroups; ++j)
        {
            const std::string prefix = kPrefixes[j];
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            // A bone whose number does not read is passed over; the others still trail.
            int32_t n = 0;
            const char* first = name.data() + prefix.size();
            const char* last = name.data() + name.size();
            const auto [end, error] = std::from_chars(first, last, n);
            // The whole rest of the name must be a number: after the prefix, "12" passes, while an
            // empty rest, "12a" or a value too big for 32 bits is refused.
            if (first == last || error != std::errc() || end != last)
            {
                LogWarning("Secondary motion: the bone " + name + " has no number after " + prefix + "; it does not trail");
                continue;
            }
            const OrvanEngine::Ref<OrvanEngine::Rigidbody> body = bone->get_gameObject()->AddComponent<OrvanEngine::Rigidbody>();
            // The number goes into the anchor's name only. The groups keep the order in which the
            // bones were found, and MoveAnchors and AimTails count by that order.
            const OrvanEngine::Ref<OrvanEngine::GameObject> anchor = OrvanEngine::New<OrvanEngine::GameObject>(prefix + " anchor " + std::to_string(n));
            anchor->get_transform()->SetParent(m_Own, false);
            const Vector3 at = bone->get_position();
            // Straight above or below the bone at the rig's own height, so the rest offset is
            // level in world space and outward pushes spread the parts sideways.
            anchor->get_transform()->set_position(Vector3(at.x, m_Own->get_position().y, at.z));
            const OrvanEngine::Ref<OrvanEngine::ConfigurableJoint> joint = anchor->AddComponent<OrvanEngine::ConfigurableJoint>();
            joint->set_connectedBody(body);
            // Uses a body the joint may have brought with it, so that the anchor does not get a
            // second one.
            OrvanEngine::Ref<OrvanEngine::Rigidbody> own = anchor->GetComponent<OrvanEngine::Rigidbody>();
            if (!own)
                own = anchor->AddComponent<OrvanEngine::Rigidbody>();
            own->set_useGravity(false);
            // Kinematic, so forces from the joint move the bone's body and the anchor goes only
            // where MoveAnchors and AimTails put it.
            own->set_isKinematic(true);
            joint->set_xMotion(OrvanEngine::ConfigurableJointMotion::Free);
            joint->set_yMotion(OrvanEngine::ConfigurableJointMotion::Free);
            joint->set_zMotion(OrvanEngine::ConfigurableJointMotion::Free);
            Mark(anchor, kGroupColours[j]);
            joint->set_targetPosition(Vector3(0, 0, 0));
            // With the turning axes locked, the bone holds its rotation relative to the anchor
            // while its position is left to the drives.
            joint->set_angularXMotion(OrvanEngine::ConfigurableJointMotion::Locked);
            joint->set_angularYMotion(OrvanEngine::ConfigurableJointMotion::Locked);
            joint->set_angularZMotion(OrvanEngine::ConfigurableJointMotion::Locked);
            OrvanEngine::JointDrive drive;
            // Spring and damper are at the largest float, so the force limit of 120 is what bounds
            // the pull on the bone.
            drive.positionSpring = std::numeric_limits<float>::max();
            drive.positionDamper = std::numeric_limits<float>::max();
            drive.maximumForce = 120;
            joint->set_xDrive(drive);
            joint->set_yDrive(drive);
            joint->set_zDrive(drive);
            m_Groups[j].push_back(joint);
            // Stored in the rig's local space and keyed by joint. Each later move starts from this
            // value, so offsets do not add up over frames.
            m_Rest[joint.Get()] = anchor->get_transform()->get_localPosition();
        }
    }
}

void SecondaryMotionRig::OnEnable()
{
    auto& live = LiveRigs();
    if (std::find(live.begin(), live.end(), this) == live.end())
        live.push_back(this);
    // The flag prevents a second subscription. If the event service was absent, it stays false and
    // the next enable tries again.
    if (m_Subscribed)
        return;
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_AttackResolved(GameEvent020Handler::Bind<&SecondaryMotionRig::OnTurnAround>(OrvanEngine::Ref<SecondaryMotionRig>(this)));
        m_Subscribed = true;
    }
}

void SecondaryMotionRig::OnDisable()
{
    auto& live = LiveRigs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Removal builds the same binding that OnEnable added, so the two expressions must stay alike.
    if (m_Subscribed)
        if (IGameEvents* events = ServiceRegistry::get_Events())
            events->remove_AttackResolved(GameEvent020Handler::Bind<&SecondaryMotionRig::OnTurnAround>(OrvanEngine::Ref<SecondaryMotionRig>(this)));
    m_Subscribed = false;
    if (m_Player)
    {
        m_Player->loopStarted.Remove(m_LoopHook);
        m_Player->actionStarted.Remove(m_ActionHook);
    }
    // Cleared so that HookPlayer attaches again after a new enable; the removed hooks capture this
    // rig by plain pointer.
    m_Player = nullptr;
}

// Runs every late frame but hooks once; while the model has no player yet, the search is repeated
// on the next frame.
void SecondaryMotionRig::HookPlayer()
{
    if (m_Player || !modelRoot)
        return;
    m_Player = modelRoot->GetComponentInChildren<AnimationPlayer>();
    if (!m_Player)
        return;
    // A loop settles the parts a little slower than an action.
    m_LoopHook = m_Player->loopStarted.Add([this](int32_t) {
        m_TurnRate = 30;
        // Both hooks drop the tail aim, so it lasts until the next loop or action starts and must
        // then be set again.
        aimTails = false;
    });
    m_ActionHook = m_Player->actionStarted.Add([this](int32_t) {
        m_TurnRate = 35;
        aimTails = false;
    });
}

void SecondaryMotionRig::LateUpdate()
{
    if (!modelRoot || !m_Own)
        return;
    const GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    // Only a floor with a definition gets the eased follow. Elsewhere the rig lands on its goal
    // each frame, which leaves no sideways lag.
    const bool smooth = model && model->currentFloor && model->currentFloor->definition;
    HookPlayer();
    // Once: one level up, beside the model it follows.
    if (!m_Detached && m_Own->get_parent() == m_HomeParent && m_HomeParent)
        if (const OrvanEngine::Ref<OrvanEngine::Transform> up = m_HomeParent->get_parent())
        {
            // As a child of the model the rig would be carried along rigidly. As its sibling, it
            // shares a parent space with the target, so their local positions can be subtracted
            // below.
            m_Own->SetParent(up, true);
            m_Own->set_localScale(Vector3(1, 1, 1));
            m_Detached = true;
        }
    const float dt = OrvanEngine::Time::get_deltaTime() * OrvanEngine::Time::get_timeScale();
    const OrvanEngine::Ref<OrvanEngine::Transform> target = m_Detached ? m_HomeParent : modelRoot;
    m_Own->set_localRotation(OrvanEngine::Quaternion::Slerp(m_Own->get_localRotation(), target->get_localRotation(), m_TurnRate * dt));
    const Vector3 goal = target->get_localPosition() + m_FollowOffset;
    m_Own->set_localPosition(smooth ? Vector3::Slerp(m_Own->get_localPosition(), goal, dt * 35) : goal);
    Vector3 d = target->get_localPosition() - m_Own->get_localPosition();
    // Drops the height, which holds the constant follow offset and would otherwise count as lag.
    d.y = 0;
    if (d.get_magnitude() > kMaxLag)
    {
        d = ClampLag(d);
        // Moves the rig kMaxLag closer in one step: a gap of five times kMaxLag becomes four
        // times. The anchors still receive the clamped lag.
        m_Own->set_localPosition(m_Own->get_localPosition() + d);
    }
    // Replaces the measured lag with a fixed one along z, pointing from the shifted rig towards
    // the target; kMaxLag does not limit it.
    if (pushBack)
    {
        m_Own->set_localPosition(m_Own->get_localPosition() - Vector3(0, 0, 1) * backOffset);
        d = Vector3(0, 0, 1) * backOffset;
    }
    m_Lag = d;
    MoveAnchors(OrvanEngine::Quaternion::Dot(target->get_localRotation(), m_Own->get_localRotation()), d, OrvanEngine::Time::get_time());
    if (aimTails)
        AimTails();
}

void SecondaryMotionRig::MoveAnchors(float dot, Vector3 d, float t)
{
    const float m = d.get_magnitude();
    // A rotation and its negated quaternion are the same pose, hence the absolute value. The cap
    // of 0.02 is reached at a gap of about 23 degrees, so larger turns push no harder.
    const float turn = std::clamp(1 - std::fabs(dot), 0.0f, 0.02f);
    // Blends 8 percent of the new value per call, so the push fades over several frames after a
    // turn ends.
    m_SmoothedTurn = turn * 0.08f + m_SmoothedTurn * 0.92f;
    for (size_t i = 0; i < m_Groups[0].size(); ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> anchor = m_Groups[0][i]->get_transform();
        const float fi = static_cast<float>(i);
        // The added 0.003 keeps the sine from going negative. With no turn the push sways between
        // 0 and 0.12; at a smoothed turn of 0.02 it peaks at 0.52.
        const float w = std::clamp((m_SmoothedTurn + 0.003f * std::sin(fi + 2 * t) + 0.003f) * 20, 0.0f, 2.0f);
        const Vector3 p = m_Rest[m_Groups[0][i].Get()] + Vector3::Normalize(anchor->get_localPosition()) * w;
        // Lift and wave both scale with the lag m, so they vanish when the rig has caught up. The
        // index shifts the wave by one radian per anchor.
        anchor->set_localPosition(Vector3(p.x, p.y + m * group0Lift + group0Wave * (m * std::sin(fi + t * waveSpeed)), p.z + m * group0Lift * -0.5f));
    }
    for (size_t j = 0; j < m_Groups[1].size(); ++j)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> anchor = m_Groups[1][j]->get_transform();
        const float fj = static_cast<float>(j);
        // The same scheme with a weaker push: 0 to 0.06 without a turn, at most 0.16 at a smoothed
        // turn of 0.02.
        const float w = std::clamp((m_SmoothedTurn + 0.006f * std::sin(fj + 2 * t) + 0.006f) * 5, 0.0f, 2.0f);
        const Vector3 p = m_Rest[m_Groups[1][j].Get()] + Vector3::Normalize(anchor->get_localPosition()) * w;
        anchor->set_localPosition(Vector3(p.x, p.y + m * group1Lift + group1Wave * (m * std::sin(fj + t * waveSpeed)), p.z));
    }
    for (const OrvanEngine::Ref<OrvanEngine::ConfigurableJoint>& joint : m_Groups[2])
        joint->get_transform()->set_localPosition(m_Rest[joint.Get()] + Vector3(0, m * group2Lift, m * group2Push));
}

// Overwrites what MoveAnchors has just set, so it must run after it.
void SecondaryMotionRig::AimTails()
{
    if (!m_Marker)
        return;
    const Vector3 dir = Vector3::Normalize(m_Marker->get_transform()->get_localPosition());
    for (int32_t group : {1, 0})
    {
        const auto& joints = m_Groups[group];
        // Counts down and leaves the first three anchors alone: with five joints it handles 4 and
        // 3, with three or fewer none.
        for (size_t k = joints.size(); k-- > 3;)
        {
            const Vector3 r = m_Rest[joints[k].Get()];
            const OrvanEngine::Quaternion q = OrvanEngine::Quaternion::FromToRotation(Vector3::Normalize(r), dir);
            // Swings the rest offset onto the marker's direction at unchanged length: a rest of
            // (3, 0, 4) with the marker at (0, 0, -1) gives (0, 0, -5).
            joints[k]->get_transform()->set_localPosition(q * r);
        }
    }
}

// Bound to AttackResolved and acts for hero characters only. The half turn is immediate;
// LateUpdate then eases from the new heading to the target's rotation.
void SecondaryMotionRig::OnTurnAround(Character* character, Vector3, bool)
{
    if (character && character->IsHero && m_Own)
        m_Own->Rotate(Vector3(0, 1, 0), 180.0f);
}

// The rig's place is in world space, while the anchors and their rests are in the rig's local
// space and can be compared directly.
std::string SecondaryMotionRig::Describe() const
{
    std::string text = "Secondary motion: " + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + " at " + VectorText(m_Own ? m_Own->get_position() : Vector3()) +
                       ", lag " + VectorText(m_Lag) + (m_Detached ? ", detached" : ", under its model");
    for (int32_t g = 0; g < kGroups; ++g)
        for (const OrvanEngine::Ref<OrvanEngine::ConfigurableJoint>& joint : m_Groups[g])
            text += ", " + OrvanEngine::ToUTF8(joint->get_gameObject()->get_name()) + " " + VectorText(joint->get_transform()->get_localPosition()) + " rest " +
                    VectorText(GetRestPosition(joint));
    return text;
}

// Exposes the tuning fields and the four engine messages by name. OnTurnAround is not listed,
// since OnEnable binds it to the event directly.
void RegisterSecondaryMotionRigClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<DebugMarker>("Game", "DebugMarker")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("shape", &DebugMarker::shape)
        .Field("visible", &DebugMarker::visible)
        .Field("size", &DebugMarker::size)
        .Field("colour", &DebugMarker::colour);
    img.Class<SecondaryMotionRig>("Game", "SecondaryMotionRig")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("backOffset", &SecondaryMotionRig::backOffset)
        .Field("group2Lift", &SecondaryMotionRig::group2Lift)
        .Field("group2Push", &SecondaryMotionRig::group2Push)
        .Field("group1Wave", &SecondaryMotionRig::group1Wave)
        .Field("group1Lift", &SecondaryMotionRig::group1Lift)
        .Field("group0Wave", &SecondaryMotionRig::group0Wave)
        .Field("group0Lift", &SecondaryMotionRig::group0Lift)
        .Field("waveSpeed", &SecondaryMotionRig::waveSpeed)
        .Field("pushBack", &SecondaryMotionRig::pushBack)
        .Field("modelRoot", &SecondaryMotionRig::modelRoot)
        .Field("aimTails", &SecondaryMotionRig::aimTails)
        .Method("Awake", &SecondaryMotionRig::Awake)
        .Method("OnEnable", &SecondaryMotionRig::OnEnable)
        .Method("OnDisable", &SecondaryMotionRig::OnDisable)
        .Method("LateUpdate", &SecondaryMotionRig::LateUpdate);
}
} // namespace Game
