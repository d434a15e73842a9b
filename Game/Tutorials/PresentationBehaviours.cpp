/*
 * Three independent behaviours for the UI and the scene: a button that passes clicks to a
 * replaceable callback, an animator state that hangs its view on the scene camera, and a label
 * that pops in, holds, then rises and fades. The button and the state each keep a flag so that a
 * listener or a parent change is made once, and the state undoes its change on exit. The label
 * runs as one coroutine from Show to its finished callback. The registration at the end makes the
 * classes known to the script side by name.
 */
#include "Game/Tutorials/PresentationBehaviours.h"

#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
const OrvanEngine::Color ActionButton::DisabledTint(1, 1, 1, 0.5f);
const OrvanEngine::Color ActionButton::NormalColor(0.3f, 0.45f, 0.7f, 1);
const OrvanEngine::Color ActionButton::HighlightedColor(1.0f, 0.86f, 0.45f, 1);

void ActionButton::Awake()
{
    // A second listener would run the callback twice per click, hence the flag. The listener reads
    // Callback at click time, so Setup can swap the callback without touching the listener.
    if (Button && !m_Listening)
    {
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ActionButton::OnClick));
        m_Listening = true;
    }
}

void ActionButton::Setup(const OrvanEngine::Ref<OrvanEngine::Sprite>& icon, const std::string& label, bool highlighted, std::function<void()> callback)
{
    if (Icon)
        Icon->set_sprite(icon);
    if (Label)
        Label->set_text(OrvanEngine::String::New(label));
    if (Background)
        Background->set_color(highlighted ? HighlightedColor : NormalColor);
    Callback = std::move(callback);
    // Clears a lock or greying left from earlier use. A caller that wants the button locked or
    // disabled has to say so after Setup, not before.
    SetLocked(false);
    SetInteractable(true);
}

void ActionButton::SetLocked(bool locked)
{
    // Overlay and icon are swapped, so the icon is hidden while the lock shows. Whether the button
    // takes clicks is set by SetInteractable alone.
    if (LockOverlay)
        LockOverlay->SetActive(locked);
    if (Icon)
        Icon->get_gameObject()->SetActive(!locked);
}

void ActionButton::SetInteractable(bool on)
{
    if (Button)
        Button->set_interactable(on);
    const OrvanEngine::Color tint = on ? OrvanEngine::Color(1, 1, 1, 1) : DisabledTint;
    if (Icon)
    {
        // Passing an empty material when enabled takes the disabled one off again.
        Icon->set_material(on ? OrvanEngine::Ref<OrvanEngine::Material>() : Ui::ServiceRegistry::get_DisabledMaterial());
        Icon->set_color(tint);
    }
    if (Label)
        Label->set_color(tint);
}

void ActionButton::OnClick()
{
    // Copied: the callback may set this button up again.
    const std::function<void()> callback = Callback;
    // Calling an empty std::function throws, so a button without a callback ignores the click.
    if (callback)
        callback();
}

OrvanEngine::Ref<OrvanEngine::Transform> FaceCameraStateBehaviour::CameraTransform()
{
    SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> camera = views ? views->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    return camera ? camera->get_transform() : OrvanEngine::Ref<OrvanEngine::Transform>();
}

void FaceCameraStateBehaviour::OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t)
{
    // Normalised time counts whole passes: at 1.25 the state is a quarter into its second pass and
    // the view is no longer turned. It still rides the camera until the state exits.
    if (Disabled || state.get_normalizedTime() > 1.0f)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> camera = CameraTransform();
    const OrvanEngine::Ref<OrvanEngine::Transform> view = View ? View : (animator ? animator->get_transform() : OrvanEngine::Ref<OrvanEngine::Transform>());
    if (!camera || !view)
        return;
    view->LookAt(camera->get_position(), camera->get_up());
    // Only the parent it had before riding the camera: asked again each update it would be the camera.
    if (!Attached)
    {
        SavedParent = view->get_parent();
        // True keeps the world pose, so the view does not jump when its parent changes; the exit
        // passes it for the same reason.
        view->SetParent(camera, true);
        Attached = true;
    }
}

void FaceCameraStateBehaviour::OnStateExit(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo, int32_t)
{
    // Without an attach there is no saved parent, and the call below would move the view to the
    // scene root.
    if (Disabled || !Attached)
        return;
    // Has to pick the same transform as OnStateUpdate, or the saved parent would be given to
    // another object.
    const OrvanEngine::Ref<OrvanEngine::Transform> view = View ? View : (animator ? animator->get_transform() : OrvanEngine::Ref<OrvanEngine::Transform>());
    if (view)
        view->SetParent(SavedParent, true);
    // Reset so that the next entry into the state saves its parent afresh.
    SavedParent = nullptr;
    Attached = false;
}

void PunchLabel::Show() { StartCoroutine(ShowRoutine()); }

OrvanEngine::Enumerator PunchLabel::ShowRoutine()
{
    // Held throughout: the finished callback may release this label to its pool.
    const OrvanEngine::Ref<PunchLabel> self = OrvanEngine::RefTo(this);
    self->Running = true;
    Deref(self->Group.Get()).set_alpha(1.0f);
    OrvanEngine::RectTransform& rect = Deref(self->Rect.Get());
    // Zero scale with full alpha: nothing is seen until the queued tween runs.
    rect.set_localScale(OrvanEngine::Vector3(0, 0, 0));
    TweenSequencer& sequencer = Deref(self->Sequencer.Get());
    if (self->ScaleIn)
    {
        // The same tween serves each showing, so it is put back to its start before being queued.
        self->ScaleIn->Rewind();
        sequencer.Enqueue(self->ScaleIn);
    }
    // Waits for the whole sequencer, including whatever else was queued on it.
    while (sequencer.get_IsPlaying())
        co_yield nullptr;
    GAME_FORWARD_ROUTINE(OrvanEngine::Ref<OrvanEngine::ScriptObject>(WaitSeconds::Create(kHoldSeconds).Get()));
    self->Timer.Restart(kFadeSeconds);
    while (!self->Timer.get_IsFinished())
    {
        // Unscaled time keeps the rise and fade going while the game's time scale is zero. One
        // step both moves the label and ticks the timer, so the climb comes to about kRiseSpeed
        // times kFadeSeconds.
        const float step = OrvanEngine::Time::get_unscaledDeltaTime();
        OrvanEngine::Vector2 at = rect.get_anchoredPosition();
        at.y += kRiseSpeed * step;
        rect.set_anchoredPosition(at);
        self->Group->set_alpha(1.0f - Easing::Evaluate(kFadeEase, self->Timer.get_Progress()));
        self->Timer.Tick(step);
        co_yield nullptr;
    }
    // The loop sets alpha before it ticks, so its last value comes from a timer not yet finished;
    // this line completes the fade.
    self->Group->set_alpha(0.0f);
    // Called through a copy, so the callback may replace or clear Finished while it runs. Running
    // is still true at that point.
    if (const std::function<void(PunchLabel&)> finished = self->Finished)
        finished(*self);
    self->Running = false;
}

void RegisterPresentationBehaviourClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ActionButton>("Game", "ActionButton")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Button", &ActionButton::Button)
        .Field("Background", &ActionButton::Background)
        .Field("Icon", &ActionButton::Icon)
        .Field("Label", &ActionButton::Label)
        .Field("LockOverlay", &ActionButton::LockOverlay)
        .Method("Awake", &ActionButton::Awake)
        .Method("OnClick", &ActionButton::OnClick);
    img.Class<FaceCameraStateBehaviour>("Game", "FaceCameraStateBehaviour")
        .Base<OrvanEngine::StateMachineBehaviour>()
        .Field("Disabled", &FaceCameraStateBehaviour::Disabled)
        .Method("OnStateUpdate", &FaceCameraStateBehaviour::OnStateUpdate)
        .Method("OnStateExit", &FaceCameraStateBehaviour::OnStateExit);
    // ScaleIn and Finished are not registered, so code has to set them before Show.
    img.Class<PunchLabel>("Game", "PunchLabel")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Group", &PunchLabel::Group)
        .Field("Sequencer", &PunchLabel::Sequencer)
        .Field("Rect", &PunchLabel::Rect);
}
} // namespace Game
