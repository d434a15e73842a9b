/*
 * Moves the scene camera's rig through a floor: game events choose the target, the starting pose
 * and the menu offset, and each late update steps the follow controller and clamps the result to a
 * bounds box. Awake gathers the components and sets the usable flag last; stepping the rig,
 * switching the camera on for a floor and restoring the culling masks all wait for that flag.
 * Phase 1 of a fresh floor places the rig at the hero and records the base offset that menus
 * shift. Props between rig and hero are kept in a list while faded, so each fade starts once and
 * is undone when the prop no longer blocks the view or the floor is left.
 */
#include "Game/Presentation/SceneViews/SceneCamera.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/DeviceTier.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/SceneViews/CameraConstants.h"
#include "Game/Hud/CharacterViews/CameraFollowers.h"
#include "Game/Presentation/SceneViews/CharacterFollowRig.h"
#include "Game/Presentation/SceneViews/FollowCameraController.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Online/VectorExtensions.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
namespace scene_camera_detail
{
// Gives null when no game model is registered, so callers test one pointer for both the model and
// the floor.
FloorState* CurrentFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}

// With no menu manager the answer is 0, which Shake and ApplyMenuOffset treat as no menu on top.
int32_t TopMenuId()
{
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    return menus ? menus->GetTopMenuId() : 0;
}

// The active hero, or none while the model, its player or the floor facts are missing.
Character* ActiveHero()
{
    IGameModel* model = ServiceRegistry::get_Game();
    if (!model || !model->get_Player() || !IFloorStateFacts::Current())
        return nullptr;
    return FloorState::GetActiveCharacter();
}

// A vector on the ground plane.
OrvanEngine::Vector3 Flatten(OrvanEngine::Vector3 v)
{
    return Online::VectorExtensions::Flatten(v);
}
} // namespace scene_camera_detail

// Tiers below 2 see 27 units, tier 2 sees 36, and tier 3 or above sees 100.
float SceneCamera::FarClipForTier(int32_t tier) { return tier < 2 ? 27.0f : tier == 2 ? 36.0f : 100.0f; }

// The tests run left to right, so a null character or one without a mover is answered before its
// game object is read. A dead hero, or one whose mover is inactive in the hierarchy, does not
// count, and callers then skip the work that needs its position.
bool SceneCamera::IsHeroInPlay(const Character* character)
{
    return character && !character->IsDead && character->Mover && character->Mover->get_gameObject()->get_activeInHierarchy();
}

const char* SceneCamera::ControllerName(int32_t kind)
{
    return kind == CharacterFollowRig::kKind ? "rig" : Hud::CameraFollowerKinds::NameOf(kind);
}

// Tests for the rig through ControllerName, so both directions share one spelling; other names go
// to the follower kinds.
int32_t SceneCamera::ControllerKindOf(const std::string& name)
{
    return name == ControllerName(CharacterFollowRig::kKind) ? CharacterFollowRig::kKind : Hud::CameraFollowerKinds::FromName(name);
}

// The controller is stored as a component so the engine can destroy it, and its interface is
// reached by a cross cast. The result is null while no controller is set.
ISceneCameraController* SceneCamera::get_Controller() const { return dynamic_cast<ISceneCameraController*>(m_Controller.Get()); }

bool SceneCamera::UseControllerKind(int32_t kind)
{
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> component;
    ISceneCameraController* next = nullptr;
    if (kind == CharacterFollowRig::kKind)
    {
        // The camera steps it, and its own occlusion fade stands for the rig's sight test and turn.
        const OrvanEngine::Ref<CharacterFollowRig> rig = get_gameObject()->AddComponent<CharacterFollowRig>();
        rig->followSpeed = CameraConstants::kind0Setting;
        rig->turnToTarget = rig->keepVisible = rig->autoStep = false;
        component = rig;
        next = rig.Get();
    }
    else
        next = Hud::CameraFollowerKinds::Add(*get_gameObject(), kind, component);
    if (!next)
    {
        // The rig keeps the controller it has rather than being left with none.
        LogWarning("Scene camera: no controller of kind " + std::to_string(kind) + "; the rig keeps " + ControllerName(m_ControllerKind));
        return false;
    }
    // The target must be read before the old component is destroyed, because the camera keeps no
    // copy of it. With no previous controller, as on the first call from Awake, the new one starts
    // with a null target.
    ISceneCameraController* previous = get_Controller();
    Character* target = previous ? previous->get_Target() : nullptr;
    if (m_Controller)
        OrvanEngine::Object::Destroy(m_Controller);
    m_Controller = component;
    m_ControllerKind = kind;
    // The camera is handed over before the target, so a controller may already use the rig when
    // its target is set.
    next->SetCamera(this);
    next->SetTarget(target);
    return true;
}

void SceneCamera::Awake()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = get_gameObject();
    m_Rig = get_transform();
    m_Camera = go->GetComponent<OrvanEngine::Camera>();
    m_Sequencer = GameObjectUtil::GetOrAddComponent<TweenSequencer>(go);
    m_FovAnimator = GameObjectUtil::GetOrAddComponent<CameraFovAnimator>(go);
    m_BackgroundCamera = go->GetComponentInChildren<BackgroundCamera>(true);
    // Returning here leaves m_Usable false, and StepRig, ActivateForFloor and OnMenuOpening test
    // that flag before they use the components found here.
    if (!m_BackgroundCamera || !m_Camera)
    {
        // The data builder refuses such a prefab; a copy made in code stays unusable.
        LogError("Scene camera: the prefab lacks its camera or its background camera");
        return;
    }
    m_BackgroundCamera->Init();
    m_Camera->set_farClipPlane(FarClipForTier(DeviceTier::Get()));
    UseControllerKind(CameraConstants::controllerKind);
    m_Shake = go->AddComponent<CameraShake>();
    // Reported after the rig's step of the frame, so the backdrop moves in the same frame.
    m_MoveNotifier = GameObjectUtil::GetOrAddComponent<Hud::CameraMoveNotifier>(go);
    m_MoveNotifier->ownUpdate = false;
    m_CameraBackdrop = go->GetComponent<CameraBackdrop>();
    if (m_CameraBackdrop != nullptr)
        m_CameraBackdrop->ownUpdate = false;
    // The prefab's authored values, or the defaults.
    m_ShaderGlobals = go->GetComponent<SceneShaderGlobals>();
    if (!m_ShaderGlobals)
        m_ShaderGlobals = go->AddComponent<SceneShaderGlobals>();
    // The authored position is not a place in the world but the offset from the hero: ResetToHero
    // adds it to the hero's position. A prefab at (0, 10, -8) puts the rig at (3, 10, -8) for a
    // hero at (3, 0, 0). It has to be captured before the rig first moves.
    m_StartPosition = m_Rig->get_position();
    m_StartRotation = m_Rig->get_rotation();
    m_BaseOffset = m_TargetOffset = m_StartPosition;
    // Both masks are remembered as authored so that OnMenuOpening can put them back.
    m_MainCullingMask = m_Camera->get_cullingMask();
    m_BackgroundCullingMask = m_BackgroundCamera->cullingMask;
    // The camera stays off until ActivateForFloor switches it on.
    m_Camera->set_enabled(false);
    m_FovAnimator->set_DefaultFov(CameraConstants::defaultFov);
    m_FovAnimator->SetFov(CameraConstants::defaultFov);
    m_Hidden.reserve(4);
    m_Current.reserve(4);
    m_Usable = true;
}

void SceneCamera::OnEnable()
{
    const OrvanEngine::Ref<SceneCamera> self(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_FloorPhaseChanged(GameEvent008Handler::Bind<&SceneCamera::OnFloorPhaseChanged>(self));
        events->add_DamageDealt(GameEvent016Handler::Bind<&SceneCamera::ShakeOnFlaggedHero>(self));
        events->add_FloorEntered(GameEvent001Handler::Bind<&SceneCamera::ActivateForFloor>(self));
        events->add_FloorExited(GameEvent004Handler::Bind<&SceneCamera::DeactivateForFloor>(self));
        events->add_CharacterRelocationStarted(GameEvent093Handler::Bind<&SceneCamera::OnHeroLeaving>(self));
        events->add_CharacterRelocated(GameEvent094Handler::Bind<&SceneCamera::SetTarget>(self));
        events->add_TimeScaleChanging(GameEvent070Handler::Bind<&SceneCamera::OnTimeScaleChanged>(self));
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->add_MenuChanging(MenuChangedHandler::Bind<&SceneCamera::OnMenuChanging>(self));
}

// Mirrors OnEnable pair by pair; a handler bound afresh from the same method and object stands for
// the one that was added. A subscription added there needs its removal here, or the event would
// keep calling a disabled camera.
void SceneCamera::OnDisable()
{
    const OrvanEngine::Ref<SceneCamera> self(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->remove_FloorPhaseChanged(GameEvent008Handler::Bind<&SceneCamera::OnFloorPhaseChanged>(self));
        events->remove_DamageDealt(GameEvent016Handler::Bind<&SceneCamera::ShakeOnFlaggedHero>(self));
        events->remove_FloorEntered(GameEvent001Handler::Bind<&SceneCamera::ActivateForFloor>(self));
        events->remove_FloorExited(GameEvent004Handler::Bind<&SceneCamera::DeactivateForFloor>(self));
        events->remove_CharacterRelocationStarted(GameEvent093Handler::Bind<&SceneCamera::OnHeroLeaving>(self));
        events->remove_CharacterRelocated(GameEvent094Handler::Bind<&SceneCamera::SetTarget>(self));
        events->remove_TimeScaleChanging(GameEvent070Handler::Bind<&SceneCamera::OnTimeScaleChanged>(self));
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->remove_MenuChanging(MenuChangedHandler::Bind<&SceneCamera::OnMenuChanging>(self));
}

void SceneCamera::OnMenuChanging(MenuId from, MenuId to) { OnMenuOpening(static_cast<int32_t>(from), static_cast<int32_t>(to)); }

// The rig has to move first, so the notifier and the distant sprite work from this frame's
// position. Both still run when StepRig returns early.
void SceneCamera::LateUpdate()
{
    StepRig();
    if (m_MoveNotifier != nullptr)
        m_MoveNotifier->Report();
    if (m_CameraBackdrop != nullptr)
        m_CameraBackdrop->Place();
}

// The steps are ordered by what may still run: the shader focus and the occlusion fade go on
// through phase 8 and through a playing sequence, while the follow step and the clamp stop for
// both.
void SceneCamera::StepRig()
{
    FloorState* floor = scene_camera_detail::CurrentFloor();
    if (!floor || !m_Usable)
        return;
    Character* hero = scene_camera_detail::ActiveHero();
    // The focus sits 3 units above the hero's position, so a hero at (2, 0, 5) gives (2, 3, 5).
    // With no hero in play the last point stays.
    if (IsHeroInPlay(hero))
        m_ShaderGlobals->set_FocusPoint(hero->Mover->get_Transform()->get_position() + OrvanEngine::Vector3::get_up() * 3.0f);
    // Props hiding the hero fade even while the rig is held still.
    if (DeviceTier::Get() > 2 && hero)
        if (SceneViewManager* views = SceneViewManager::Current())
            if (const OrvanEngine::Ref<CharacterView> view = views->GetCharacterView(hero); view != nullptr)
                UpdateOcclusion(view->get_ModelRoot()->get_position());
    // The rig is held in this phase, although OnFloorPhaseChanged still hands the hero to the
    // controller when it begins.
    if (floor->phase == 8)
        return;
    // While a sequence plays the bounds are not applied either; the first follow step after it
    // clamps the rig again.
    if (m_Sequencer && m_Sequencer->get_IsPlaying())
        return;
    ISceneCameraController* controller = get_Controller();
    if (!controller)
        return;
    controller->Step(OrvanEngine::Time::get_deltaTime());
    // The clamp comes after the step, so whatever position the controller chose is cut back to the
    // box in the same frame.
    OrvanEngine::Vector3 p = m_Rig->get_position();
    LimitToBounds(p);
    m_Rig->set_position(p);
}

int32_t SceneCamera::OccluderMask() { return Core::Layers::Bit(Core::Layers::Layer08) | Core::Layers::Bit(Core::Layers::Layer12); }

// Compares this call's hits with the props already faded, matching them by collider. A prop in
// both lists is left alone, one found just in the old list fades in, and one found just in the new
// list fades out.
void SceneCamera::UpdateOcclusion(OrvanEngine::Vector3 to)
{
    const OrvanEngine::Vector3 from = m_Rig->get_position();
    const OrvanEngine::Vector3 direction = to - from;
    const float distance = direction.get_magnitude();
    m_Current.clear();
    // A zero or non-finite distance gives no usable ray. The cast is then skipped, m_Current stays
    // empty, and the props hidden so far fade back in.
    if (distance > 0.0f && std::isfinite(distance))
    {
        const auto hits = OrvanEngine::Physics::RaycastAll(from, direction, distance, OccluderMask());
        if (hits != nullptr)
            for (int32_t i = 0; i < hits->Length(); ++i)
            {
                const OrvanEngine::Ref<OrvanEngine::RaycastHit> hit = (*hits)[i];
                const OrvanEngine::Ref<OrvanEngine::Collider> collider = hit != nullptr ? hit->get_collider() : nullptr;
                // The layers also hold colliders that are not meant to fade, so one without the
                // occluder tag is passed over before its parents are searched for a fader.
                if (collider == nullptr || !collider->CompareTag(Hud::OccluderFader::kOccluderTag))
                    continue;
                const OrvanEngine::Ref<Hud::OccluderFader> fader = collider->GetComponentInParent<Hud::OccluderFader>();
                if (fader != nullptr && fader->get_CanFade())
                    m_Current.push_back({collider, fader});
            }
    }
    const auto holds = [](const std::vector<OccludedObject>& list, const OrvanEngine::Ref<OrvanEngine::Collider>& collider) {
        for (const OccludedObject& o : list)
            if (o.collider == collider)
                return true;
        return false;
    };
    // Walks backwards because entries are erased on the way: erasing index i shifts just the
    // entries already visited. The test before the decrement also ends the loop at once for an
    // empty list, despite the unsigned index.
    for (size_t i = m_Hidden.size(); i-- > 0;)
    {
        if (holds(m_Current, m_Hidden[i].collider))
            continue;
        if (m_Hidden[i].collider != nullptr && m_Hidden[i].fader != nullptr)
        {
            Log("Scene camera: " + m_Hidden[i].fader->get_gameObject()->get_name()->ToUTF8() + " no longer hides the hero; it fades back in at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
            m_Hidden[i].fader->FadeIn(kOccluderEasing, kOccluderFadeTime, 0.0f);
        }
        m_Hidden.erase(m_Hidden.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Because m_Hidden grows inside this loop, a collider that appears twice among the hits finds
    // its own first entry and starts no second fade.
    for (const OccludedObject& o : m_Current)
    {
        if (holds(m_Hidden, o.collider))
            continue;
        Log("Scene camera: " + o.fader->get_gameObject()->get_name()->ToUTF8() + " hides the hero; it fades out at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
        o.fader->FadeOut(kOccluderEasing, kOccluderFadeTime, 0.0f);
        m_Hidden.push_back(o);
    }
    // Releases the references now instead of at the next call; the vector keeps its capacity for
    // reuse.
    m_Current.clear();
}

// A request made while a menu is on top is dropped, not postponed. One made during a running shake
// is ignored by CameraShake itself.
void SceneCamera::Shake(float amplitude, float decay)
{
    if (scene_camera_detail::TopMenuId() == 0 && m_Shake)
        m_Shake->Shake(amplitude, decay);
}

void SceneCamera::StopShake()
{
    if (m_Shake)
        m_Shake->Stop();
}

// Null is passed on as it is, which OnHeroLeaving relies on to clear the target. Without a
// controller the call has no effect, since the target is not stored here.
void SceneCamera::SetTarget(Character* character)
{
    if (ISceneCameraController* controller = get_Controller())
        controller->SetTarget(character);
}

// Each axis is clamped on its own: with x limits of -5 and 5, an x of 7.5 becomes 5. The box
// starts with both corners at zero, so it has to be opened, as ResetToHero does, before a step can
// leave the origin.
void SceneCamera::LimitToBounds(OrvanEngine::Vector3& p) const
{
    p.x = OrvanEngine::Mathf::Clamp(p.x, m_MinBounds.x, m_MaxBounds.x);
    p.y = OrvanEngine::Mathf::Clamp(p.y, m_MinBounds.y, m_MaxBounds.y);
    p.z = OrvanEngine::Mathf::Clamp(p.z, m_MinBounds.z, m_MaxBounds.z);
}

// The bounds are opened to the full float range before the hero is tested, so the limits of an
// earlier floor are gone even when no hero is in play and the pose stays as it was.
void SceneCamera::ResetToHero()
{
    m_MinBounds = OrvanEngine::Vector3(-kMaxRange, -kMaxRange, -kMaxRange);
    m_MaxBounds = OrvanEngine::Vector3(kMaxRange, kMaxRange, kMaxRange);
    Character* hero = scene_camera_detail::ActiveHero();
    if (!IsHeroInPlay(hero) || !m_Rig)
        return;
    const OrvanEngine::Vector3 at = hero->Mover->get_Transform()->get_position();
    // The pose is rebuilt from the stored start values, not from the current one, so the yaw of
    // earlier resets does not add up.
    m_Rig->set_position(at + m_StartPosition);
    m_Rig->set_rotation(m_StartRotation);
    m_Yaw = 0;
    FloorState* floor = scene_camera_detail::CurrentFloor();
    const Battlefield* field = floor ? floor->battlefield.get() : nullptr;
    const OrvanEngine::Ref<FloorSceneSettings> settings = field ? CastTo<FloorSceneSettings>(field->sceneSettings, "FloorSceneSettings") : nullptr;
    // Missing settings count as a free view; just a fixedView setting keeps the yaw at 0 and
    // spends no random draw.
    if (!settings || !settings->fixedView)
    {
        m_Yaw = CameraConstants::yawAngles[static_cast<size_t>(GameRandom::RangeInt(0, static_cast<int32_t>(CameraConstants::yawAngles.size())))];
        const OrvanEngine::Quaternion turn = OrvanEngine::Quaternion::AngleAxis(m_Yaw, OrvanEngine::Vector3::get_up());
        // Turns the rig around the hero, not in place. With the hero at (10, 0, 0), an offset of
        // (0, 10, -8) and a yaw of 90, the offset becomes (-8, 10, 0) and the rig lands at (2, 10,
        // 0). Its rotation takes the same turn, so the hero stays at the same spot in the picture.
        m_Rig->set_position(at + turn * (m_Rig->get_position() - at));
        m_Rig->set_rotation(turn * m_Rig->get_rotation());
    }
    // Taken after the turn, so menu shifts start from the turned view. A menu that is already on
    // top is then applied to the new base at once.
    m_BaseOffset = m_TargetOffset = m_Rig->get_position() - at;
    ApplyMenuOffset(scene_camera_detail::TopMenuId());
    // A cut, not travel: the distant sprite starts again from here, unshifted.
    if (m_CameraBackdrop != nullptr)
    {
        m_CameraBackdrop->ResetTracking();
        Log(m_CameraBackdrop->Describe());
    }
}

// Each shift starts from m_BaseOffset and not from the current target offset, so successive menus
// do not add up. Just the target offset is written, the rig itself is not moved, and an id without
// a case here leaves the offset as it was.
void SceneCamera::ApplyMenuOffset(int32_t menuId)
{
    if (menuId == 0)
    {
        m_TargetOffset = m_BaseOffset;
        return;
    }
    if (!m_Rig)
        return;
    if (menuId == kMenuBacksAway)
    {
        Character* hero = scene_camera_detail::ActiveHero();
        if (!IsHeroInPlay(hero))
            return;
        // Flattening comes before normalising, so the retreat is level and 5 units long whatever
        // the camera's height. With the hero ahead along z, d is (0, 0, 1) and a base of (0, 10,
        // -8) becomes (0, 10, -13).
        const OrvanEngine::Vector3 d = OrvanEngine::Vector3::Normalize(scene_camera_detail::Flatten(hero->Mover->get_Transform()->get_position() - m_Rig->get_position()));
        m_TargetOffset = m_BaseOffset - d * 5.0f;
    }
    else if (menuId == kMenuSlidePanel || menuId == kMenuSecondSlidePanel)
    {
        // While the side menu is dragged its slide panel sets the offset itself.
        const float side = menuId == kMenuSlidePanel ? 2.0f : -4.0f;
        // The shift runs along the rig's own sideways axis, turned into world space. For an
        // unturned rig the first panel takes x from 0 to -2 and the second takes it from 0 to 4.
        m_TargetOffset = m_BaseOffset - m_Rig->get_rotation() * OrvanEngine::Vector3(side, 0, 0);
    }
}

// A re-entered floor keeps the field of view it had, just as DeactivateForFloor leaves the camera
// on for it. A null floor counts as a fresh one.
void SceneCamera::ActivateForFloor(FloorState* floor)
{
    if (!m_Usable)
        return;
    m_Camera->set_enabled(true);
    if (!floor || !floor->reentered)
    {
        m_FovAnimator->set_DefaultFov(CameraConstants::defaultFov);
        m_FovAnimator->SetFov(CameraConstants::defaultFov);
    }
    BindBackdrop();
}

void SceneCamera::BindBackdrop()
{
    // Assigned even when nothing is found, so a floor without a backdrop does not keep the
    // previous floor's.
    m_Backdrop = OrvanEngine::Object::FindObjectOfType<Hud::ParallaxBackground>();
    if (m_Backdrop == nullptr || m_MoveNotifier == nullptr)
        return;
    m_Backdrop->Bind(m_MoveNotifier, true);
    m_Backdrop->SetTint(m_Camera->get_backgroundColor());
    const OrvanEngine::Vector3 from = m_MoveNotifier->get_LastPosition();
    char text[200];
    std::snprintf(text, sizeof(text), "Scene camera: the backdrop's %d layers follow the rig from (%.4f, %.4f, %.4f)", static_cast<int>(m_Backdrop->get_Layers().size()),
                  static_cast<double>(from.x), static_cast<double>(from.y), static_cast<double>(from.z));
    Log(text);
}

void SceneCamera::DeactivateForFloor(FloorState* floor)
{
    if (m_Usable && (!floor || !floor->reentered))
        m_Camera->set_enabled(false);
    // Runs on each exit, even where the camera stays on, and resets the props directly instead of
    // through the timed fade. The list must be emptied too, or its entries would carry over to the
    // next floor.
    for (const OccludedObject& o : m_Hidden)
        if (o.fader != nullptr)
            o.fader->SetFaded(false);
    m_Hidden.clear();
}

void SceneCamera::OnFloorPhaseChanged(FloorPhase, FloorPhase next)
{
    const int32_t phase = static_cast<int32_t>(next);
    Character* hero = scene_camera_detail::ActiveHero();
    if (phase == 8)
        SetTarget(hero);
    else if (phase == 1)
    {
        FloorState* floor = scene_camera_detail::CurrentFloor();
        // A re-entered floor keeps its pose and just gets its target again. On a fresh one the
        // reset comes before SetTarget, so the controller gets its target with the new pose and
        // offset in place.
        if (!floor || !floor->reentered)
            ResetToHero();
        SetTarget(hero);
    }
}

// Just the source being a hero and the first flag decide; the target, the amount and the kinds are
// ignored.
void SceneCamera::ShakeOnFlaggedHero(Character* source, Character*, OrvanEngine::Vector3, double, bool first, bool, bool, HitKind, SkillKind, HitSource)
{
    if (source && source->IsHero && first)
        Shake(CameraConstants::shakeAmplitude, CameraConstants::shakeDecay);
}

// Relocation of any character but the active hero leaves the target alone. The CharacterRelocated
// event later sets a target again through SetTarget.
void SceneCamera::OnHeroLeaving(Character* character)
{
    if (character && character->IsHero && character->Owner && character->get_IsActiveHero())
        SetTarget(nullptr);
}

// Matches exactly this float, so the sender has to pass the same constant; any other scale, 0
// included, leaves a shake running.
void SceneCamera::OnTimeScaleChanged(float scale)
{
    if (scale == 0.001f)
        StopShake();
}

// The offset follows each menu change, even on an unusable camera. Menus 9 and 27 leave the
// culling masks as they are, while any other change, including the return to 0, writes the
// authored masks back.
void SceneCamera::OnMenuOpening(int32_t, int32_t next)
{
    ApplyMenuOffset(next);
    if (!m_Usable || next == 9 || next == 27)
        return;
    m_Camera->set_cullingMask(m_MainCullingMask);
    m_BackgroundCamera->cullingMask = m_BackgroundCullingMask;
}
} // namespace Game
