#pragma once
// Small presentation pieces the screens and scene views use: the action button, the state
// behaviour that turns a view to the scene camera, and the punch label's show routine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/StateMachineBehaviour.h"
#include "ScriptApi/Transform.h"
#include "Game/Utilities/CountdownTimer.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
class Sprite;
}

namespace Game
{
class Tween;
class TweenSequencer;

// An icon, a label and a lock over a button; its click runs the callback it was set up with.
class ActionButton : public OrvanEngine::MonoBehaviour
{
public:
    static const OrvanEngine::Color DisabledTint;
    // The background's two colours: the cards' blue, and gold.
    static const OrvanEngine::Color NormalColor;
    static const OrvanEngine::Color HighlightedColor;

    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::GameObject> LockOverlay;
    std::function<void()> Callback;

    void Awake();
    // Unlocked and interactable after it.
    void Setup(const OrvanEngine::Ref<OrvanEngine::Sprite>& icon, const std::string& label, bool highlighted, std::function<void()> callback);
    // The lock shows exactly when locked, the icon exactly when not.
    void SetLocked(bool locked);
    // Off: not interactable, the icon in the shared disabled material, icon and label tinted.
    void SetInteractable(bool on);
    void OnClick();

private:
    bool m_Listening = false;
};

// While its state plays its first pass, its view looks at the scene camera and rides under it; on
// the state's exit the view goes back under the parent it had before.
class FaceCameraStateBehaviour : public OrvanEngine::StateMachineBehaviour
{
public:
    // None: the animator's own object.
    OrvanEngine::Ref<OrvanEngine::Transform> View;
    bool Disabled = false;
    OrvanEngine::Ref<OrvanEngine::Transform> SavedParent;
    bool Attached = false;

    void OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateExit(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    // The scene camera's transform; none without a scene view manager.
    static OrvanEngine::Ref<OrvanEngine::Transform> CameraTransform();
};

// A label that pops in (its scale-in tween), holds a moment, then rises and fades over a second.
class PunchLabel : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kHoldSeconds = 0.05f;
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr float kRiseSpeed = 200.0f;
    static constexpr int32_t kFadeEase = 4;

    OrvanEngine::Ref<OrvanEngine::CanvasGroup> Group;
    OrvanEngine::Ref<TweenSequencer> Sequencer;
    std::shared_ptr<Tween> ScaleIn;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Rect;
    std::function<void(PunchLabel&)> Finished;
    CountdownTimer Timer;
    bool Running = false;

    // Starts the show routine on this label.
    void Show();
    OrvanEngine::Enumerator ShowRoutine();
};

void RegisterPresentationBehaviourClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
