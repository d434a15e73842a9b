#pragma once
// The game's one scene camera: it films every floor. Made with its prefab by the
// scene view manager and kept for the run. Its rig (its own transform) is reset
// behind the hero when a floor starts and then moved by its follow controller, one
// step each frame, kept in a bounds box. It switches on when a floor is entered,
// shakes on the hero's hits while no menu is on top, and keeps its picture clear of
// menus that cover the scene. It draws on no random stream but a reset's yaw.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Events/UiEvents.h"
#include "Game/Hud/CharacterViews/OccluderFader.h"
#include "Game/Hud/CharacterViews/ParallaxBackground.h"
#include "Game/Presentation/SceneViews/SceneCameraSeams.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Screens/Widgets/CameraBackdrop.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class PositionProvider;
class TweenSequencer;
class Character;
class FloorState;

// A prop the camera's cast to the hero hit: its collider and the fader found on it or above.
struct OccludedObject
{
    OrvanEngine::Ref<OrvanEngine::Collider> collider;
    OrvanEngine::Ref<Hud::OccluderFader> fader;
};

class SceneCamera : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kOccluderEasing = 1;
    static constexpr float kOccluderFadeTime = 0.25f;

    static constexpr int32_t kMenuBacksAway = 23;
    static constexpr int32_t kMenuSlidePanel = 33;
    static constexpr int32_t kMenuSecondSlidePanel = 34;
    static constexpr float kMaxRange = 3.4028235e38f;

    void Awake();
    void OnEnable();
    void OnDisable();
    void LateUpdate();

    void Shake(float amplitude, float decay);
    void StopShake();
    void SetTarget(Character* character);
    void ApplyMenuOffset(int32_t menuId);
    void ResetToHero();
    void LimitToBounds(OrvanEngine::Vector3& position) const;
    static bool IsHeroInPlay(const Character* character);
    // The props between the rig and the point: newly hit ones fade out, ones no longer hit
    // fade back in (a destroyed one is dropped without a fade); each prop once.
    void UpdateOcclusion(OrvanEngine::Vector3 to);
    const std::vector<OccludedObject>& get_HiddenOccluders() const { return m_Hidden; }
    // The layers the cast tests: walls and props.
    static int32_t OccluderMask();
    // The farthest the camera sees on a device tier.
    static float FarClipForTier(int32_t tier);

    // Event handlers.
    void ActivateForFloor(FloorState* floor);
    void DeactivateForFloor(FloorState* floor);
    void OnFloorPhaseChanged(FloorPhase previous, FloorPhase next);
    void ShakeOnFlaggedHero(Character* source, Character* target, OrvanEngine::Vector3 position, double amount, bool first, bool second, bool third,
                            HitKind kind, SkillKind ability, HitSource hitSource);
    void OnHeroLeaving(Character* character);
    void OnTimeScaleChanged(float scale);
    void OnMenuOpening(int32_t previous, int32_t next);
    void OnMenuChanging(MenuId previous, MenuId next);

    OrvanEngine::Ref<OrvanEngine::Camera> get_Camera() const { return m_Camera; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_Rig() const { return m_Rig; }
    ISceneCameraController* get_Controller() const;
    // Puts a controller of the kind on the rig in place of the current one, following the same
    // character; a kind with no controller leaves the current one (false).
    bool UseControllerKind(int32_t kind);
    int32_t get_ControllerKind() const { return m_ControllerKind; }
    // The console's name of a controller kind ("rig" for the character follow rig), and back (-1: none).
    static const char* ControllerName(int32_t kind);
    static int32_t ControllerKindOf(const std::string& name);
    OrvanEngine::Ref<CameraShake> get_Shake() const { return m_Shake; }
    OrvanEngine::Ref<CameraFovAnimator> get_FovAnimator() const { return m_FovAnimator; }
    OrvanEngine::Ref<BackgroundCamera> get_BackgroundCamera() const { return m_BackgroundCamera; }
    OrvanEngine::Ref<SceneShaderGlobals> get_ShaderGlobals() const { return m_ShaderGlobals; }
    OrvanEngine::Ref<Hud::CameraMoveNotifier> get_MoveNotifier() const { return m_MoveNotifier; }
    // The prefab's distant sprite, placed after the rig's step; none without one.
    OrvanEngine::Ref<CameraBackdrop> get_CameraBackdrop() const { return m_CameraBackdrop; }
    // The floor's backdrop, bound when the floor is entered; none on a floor without one.
    OrvanEngine::Ref<Hud::ParallaxBackground> get_Backdrop() const { return m_Backdrop; }
    // Binds the floor's backdrop to the rig's movement and tints it with the clear colour.
    void BindBackdrop();
    OrvanEngine::Ref<TweenSequencer> get_Sequencer() const { return m_Sequencer; }
    OrvanEngine::Vector3 get_TargetOffset() const { return m_TargetOffset; }
    void set_TargetOffset(OrvanEngine::Vector3 offset) { m_TargetOffset = offset; }
    OrvanEngine::Vector3 get_BaseOffset() const { return m_BaseOffset; }
    OrvanEngine::Vector3 get_StartPosition() const { return m_StartPosition; }
    OrvanEngine::Vector3 get_MinBounds() const { return m_MinBounds; }
    void set_MinBounds(OrvanEngine::Vector3 v) { m_MinBounds = v; }
    OrvanEngine::Vector3 get_MaxBounds() const { return m_MaxBounds; }
    void set_MaxBounds(OrvanEngine::Vector3 v) { m_MaxBounds = v; }
    float get_Yaw() const { return m_Yaw; }
    void set_Yaw(float yaw) { m_Yaw = yaw; }
    // Whether Awake found everything the prefab must carry.
    bool get_IsUsable() const { return m_Usable; }

    // Where the scene effects play (set in the prefab).
    OrvanEngine::Ref<OrvanEngine::Transform> effectAnchor;
    // Where in the view the floor's ambient effect is placed (none: the anchor stays put).
    OrvanEngine::Ref<PositionProvider> ambientPoint;

private:
    OrvanEngine::Vector3 m_StartPosition{};
    OrvanEngine::Quaternion m_StartRotation = OrvanEngine::Quaternion::get_identity();
    OrvanEngine::Vector3 m_BaseOffset{};
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_Controller;
    OrvanEngine::Ref<CameraShake> m_Shake;
    int32_t m_MainCullingMask = -1;
    int32_t m_BackgroundCullingMask = -1;
    OrvanEngine::Ref<OrvanEngine::Camera> m_Camera;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Rig;
    OrvanEngine::Ref<TweenSequencer> m_Sequencer;
    OrvanEngine::Vector3 m_MinBounds{};
    OrvanEngine::Vector3 m_MaxBounds{};
    OrvanEngine::Ref<SceneShaderGlobals> m_ShaderGlobals;
    OrvanEngine::Vector3 m_TargetOffset{};
    OrvanEngine::Ref<CameraFovAnimator> m_FovAnimator;
    OrvanEngine::Ref<BackgroundCamera> m_BackgroundCamera;
    OrvanEngine::Ref<Hud::CameraMoveNotifier> m_MoveNotifier;
    OrvanEngine::Ref<CameraBackdrop> m_CameraBackdrop;
    OrvanEngine::Ref<Hud::ParallaxBackground> m_Backdrop;
    void StepRig();
    float m_Yaw = 0;
    int32_t m_ControllerKind = -1;
    bool m_Usable = false;
    std::vector<OccludedObject> m_Hidden;
    std::vector<OccludedObject> m_Current;
};
} // namespace Game
