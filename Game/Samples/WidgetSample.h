#pragma once
// A sample scene of the shared widgets: a bar that drops to a quarter, rises to
// three quarters and drops to a half; a marker that follows a target moved once;
// an offering that spins and bobs in front of the camera; a tint button made
// non-interactable and a tint toggle switched on by code; a label state turned on
// and a locked badge button unlocked with a count of 3;
// a particle player that keeps going while the game is paused, then stopped; a wrapped step of a few
// frames with its start and end hooks, its ticks counted, and a wait on the scaled clock; a quad drawn in its
// vertex colours, painted one colour at the start and another at the tint frame. Each frame logs what
// it shows, after the frame's updates and routines, so a run's pictures can be
// checked against the logged values.
#include <cstdint>
#include <memory>

#include "Game/Screens/Widgets/AnimatorStateWidgets.h"
#include "Game/Screens/Widgets/BadgeWidgets.h"
#include "Game/Screens/Widgets/FollowerWidgets.h"
#include "Game/Screens/Widgets/FormWidgets.h"
#include "Game/Screens/Widgets/MarkerWidgets.h"
#include "Game/Screens/Widgets/TintWidgets.h"
#include "Game/Screens/Widgets/UtilityRecords.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Renderer.h"

namespace Game
{
class WidgetSample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kDashFrame = 40, kFormFrame = 70, kFollowFrame = 90, kRiseFrame = 30, kMoveFrame = 60, kDropFrame = 80, kDisableFrame = 100, kToggleFrame = 110,
                             kStateFrame = 120, kPauseFrame = 130, kStopFrame = 150, kTintFrame = 50;

    OrvanEngine::Ref<AnimatedBarWidget> bar;
    OrvanEngine::Ref<SmoothFollower> follower;
    OrvanEngine::Ref<OrvanEngine::RectTransform> target;
    OrvanEngine::Ref<SpinBob> offering;
    OrvanEngine::Ref<TintButton> button;
    OrvanEngine::Ref<TintToggle> toggle;
    OrvanEngine::Ref<LabelStateWidget> state;
    OrvanEngine::Ref<BadgeButton> badge;
    OrvanEngine::Ref<UnscaledParticlePlayer> particles;
    OrvanEngine::Ref<OrvanEngine::Animator> dasher;
    // A form: its children "Name" and "Town" are fields over the placeholders "NameHint" and "TownHint";
    // its button's hand-on is written to `received`, the texts joined by a space.
    OrvanEngine::Ref<FormSubmitButton> form;
    OrvanEngine::Ref<OrvanEngine::Transform> formFields;
    OrvanEngine::Ref<OrvanEngine::UI::Text> received;
    // A list that follows `listTarget`, one of its rows, from the follow frame.
    OrvanEngine::Ref<ScrollTargetFollower> list;
    OrvanEngine::Ref<OrvanEngine::Transform> listTarget;
    // Where the target goes at the move frame (local units).
    float targetX = 200.0f;
    // The wrapped step's length in ticks (one a frame from the first), and the scaled-clock wait.
    int32_t stepFrames = 5;
    float delaySeconds = 0.5f;
    // The quad painted through its own copy of the filter's mesh: `startTint` at the start, `endTint` at the tint frame.
    OrvanEngine::Ref<OrvanEngine::MeshFilter> tinted;
    OrvanEngine::Color startTint{1, 1, 1, 1};
    OrvanEngine::Color endTint{1, 1, 1, 1};

    void Start();
    void Update();
    void LateUpdate();
    void OnDestroy();

private:
    void SetBar(float value);
    void Tint(const OrvanEngine::Color& colour);
    void SetUpForm();
    OrvanEngine::Enumerator DelayRoutine();
    int32_t m_Frame = 0;
    std::unique_ptr<StepWrapper> m_Step;
    std::unique_ptr<MeshTint> m_Tint;
    UsageCounter m_Ticks;
    bool m_StepDone = false;
    MulticastDelegate<void(const FormSubmitButton::Texts&)> m_OnSubmitted;
};

// The owner of the dash sample's states: its model child is the root its states move and
// re-layer; its own object carries the target provider. Logs each frame after the animation
// "Widget sample: dasher frame <f> state <Idle|Dash> t <normalized> x <model x> layer <model layer>".
class WidgetSampleDasher : public OrvanEngine::MonoBehaviour, public IStateOwner
{
public:
    void Start();
    void LateUpdate();
    OrvanEngine::Ref<OrvanEngine::Component> get_Body() override;
    OrvanEngine::Ref<OrvanEngine::Transform> get_ModelRoot() override;
};
} // namespace Game
