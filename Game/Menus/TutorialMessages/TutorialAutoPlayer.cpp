/*
 * Plays tutorial routines on two tracks: an intro sequence that restarts when a floor is entered,
 * and on-demand routines that Update starts once their requirements hold. Begin loads both lists
 * and starts the IntroSequence coroutine, and nothing on demand starts before the first Begin.
 * Each track has its own name, handle, active flag and InputOverrideStep. A coroutine resets these
 * at its end, so code that stops one early has to reset them itself. The tap relay shares its
 * targets with the two steps, so a step's new target takes effect without telling the relay. A
 * routine is marked completed only if it ends without an exception.
 */
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"

#include <exception>
#include <optional>
#include <tuple>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialOps.h"
#include "Game/Screens/Widgets/InputController.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Resources.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/EventSystem/ExecuteEvents.h"

namespace Game
{
namespace autoplayer_detail
{
// The enabled player, not owned. OnEnable sets it and OnDisable clears it, so it is null while no
// player is enabled and callers have to check.
TutorialAutoPlayer* g_Current = nullptr;

// A screen element as the tap relay sees it: its rectangle on the screen (the
// menu camera's view, or the screen itself for an overlay canvas) and the UI events.
class RectTapElement final : public ITapElement
{
public:
    explicit RectTapElement(OrvanEngine::Ref<OrvanEngine::RectTransform> rect) : m_Rect(std::move(rect)) {}
    bool IsAlive() const override { return bool(m_Rect); }
    bool Contains(OrvanEngine::Vector2 point) const override
    {
        if (!m_Rect)
            return false;
        OrvanEngine::Ref<OrvanEngine::Camera> camera;
        const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = m_Rect->GetComponentInParent<OrvanEngine::Canvas>();
        // The root canvas decides the render mode, so an element under a nested canvas is judged
        // by the outermost one. For an overlay the camera stays null and the point is tested in
        // plain screen coordinates.
        const OrvanEngine::Ref<OrvanEngine::Canvas> root = canvas ? canvas->get_rootCanvas() : nullptr;
        if (!root || root->get_renderMode() != OrvanEngine::RenderMode::ScreenSpaceOverlay)
            if (const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager())
                camera = menus->get_UiCamera();
        return OrvanEngine::RectTransformUtility::RectangleContainsScreenPoint(m_Rect, point, camera);
    }
    void Send(TapEvent event) override
    {
        namespace UI = OrvanEngine::UI;
        if (!m_Rect)
            return;
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Rect->get_gameObject();
        const OrvanEngine::Ref<UI::PointerEventData> data = OrvanEngine::New<UI::PointerEventData>(UI::EventSystem::get_current());
        const OrvanEngine::Ref<UI::BaseEventData> base(data.Get());
        // Enter and Down are sent through the hierarchy, so a parent can handle them. Up and
        // Submit go to the element alone, so the handler for the tap itself has to sit on the
        // target.
        switch (event)
        {
        case TapEvent::Enter:
            UI::ExecuteEvents::ExecuteHierarchy(go, base, UI::ExecuteEvents::pointerEnterHandler());
            break;
        case TapEvent::Down:
            UI::ExecuteEvents::ExecuteHierarchy(go, base, UI::ExecuteEvents::pointerDownHandler());
            break;
        case TapEvent::Up:
            UI::ExecuteEvents::Execute(go, base, UI::ExecuteEvents::pointerUpHandler());
            break;
        case TapEvent::Submit:
            Log("Tutorial: the tap reaches " + go->get_name()->ToUTF8());
            UI::ExecuteEvents::Execute(go, base, UI::ExecuteEvents::submitHandler());
            break;
        }
    }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Rect() const { return m_Rect; }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
};

// The mouse and touches of the engine, and the menu side's input controller.
class EngineTapInput final : public ITapInput
{
public:
    bool MouseButtonDown() override { return OrvanEngine::Input::GetMouseButtonDown(0); }
    bool MouseButtonUp() override { return OrvanEngine::Input::GetMouseButtonUp(0); }
    int32_t TouchCount() override { return OrvanEngine::Input::get_touchCount(); }
    // Reads touch 0, so it may be asked only while TouchCount is above zero.
    int32_t TouchPhase() override { return static_cast<int32_t>(OrvanEngine::Input::GetTouch(0).get_phase()); }
    OrvanEngine::Vector2 PointerPosition() override
    {
        // The input controller's position comes first; the raw mouse position stands in when no
        // controller is registered.
        if (const Ui::InputController* input = Ui::ServiceRegistry::get_Input())
            return input->GetPointerPosition();
        const OrvanEngine::Vector3 mouse = OrvanEngine::Input::get_mousePosition();
        return OrvanEngine::Vector2(mouse.x, mouse.y);
    }
    bool get_InputEnabled() override
    {
        const Ui::InputController* input = Ui::ServiceRegistry::get_Input();
        // Without a controller input counts as disabled, and the setter below does nothing.
        return input && input->get_InputEnabled();
    }
    void set_InputEnabled(bool on) override
    {
        if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
            input->set_InputEnabled(on);
    }
};

// The intro treats the floors of the main progression alike: the standard kind and the
// numbered floors (the data's floors are numbered); a special floor waits for the ceremony.
bool IsStandardFloorNow()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    // An unknown floor counts as not standard, so WaitUntilFree goes through its waits for it.
    if (!floor || !floor->definition)
        return false;
    const int32_t kind = floor->definition->get_FloorKind();
    return kind == 0 || kind == 1;
}
} // namespace autoplayer_detail

// ---- InputOverrideStep -----------------------------------------------------

void InputOverrideStep::Apply()
{
    // The value is 2 while the step is forced or has a live target, and 0 otherwise. It is kept
    // even without an input controller, so DescribeState can still report it.
    m_Value = (m_Forced || get_Target()) ? 2 : 0;
    if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
        input->SetInputOverride(m_Slot, m_Value);
}

void InputOverrideStep::SetForced(bool value)
{
    m_Forced = value;
    Apply();
}

void InputOverrideStep::SetTarget(const OrvanEngine::Ref<OrvanEngine::Transform>& target)
{
    // A null target, or a transform that is no RectTransform, leaves the step without an element.
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = target.As<OrvanEngine::RectTransform>();
    // The TapTarget is changed in place and not replaced, because the relay holds the same object
    // from Awake on.
    m_Target->Rect = rect ? std::make_shared<autoplayer_detail::RectTapElement>(rect) : nullptr;
    // A fresh target starts untapped, whatever happened to the one before it.
    m_Target->Done = false;
    Apply();
}

OrvanEngine::Ref<OrvanEngine::Transform> InputOverrideStep::get_Target() const
{
    // The cast is unchecked, so Rect must hold nothing but the RectTapElement that SetTarget puts
    // there.
    const auto* element = static_cast<const autoplayer_detail::RectTapElement*>(m_Target->Rect.get());
    // An element whose object has been destroyed is reported as no target, the same as none set.
    if (!element || !element->IsAlive())
        return nullptr;
    return OrvanEngine::Ref<OrvanEngine::Transform>(element->get_Rect().Get());
}

// ---- TutorialAutoPlayer ----------------------------------------------------

TutorialAutoPlayer* TutorialAutoPlayer::Current() { return autoplayer_detail::g_Current; }

void TutorialAutoPlayer::Awake()
{
    // The relay gets the steps' own target objects, on-demand first, so the steps must keep these
    // same objects for as long as the relay lives.
    m_Relay = std::make_unique<TapRelay>(std::vector<std::shared_ptr<TapTarget>>{m_OnDemandStep.get_TapTarget(), m_SequenceStep.get_TapTarget()},
                                         std::make_shared<autoplayer_detail::EngineTapInput>());
}

void TutorialAutoPlayer::OnEnable()
{
    autoplayer_detail::g_Current = this;
    // The flag prevents a second subscription. It stays false when the events service is missing,
    // so a later OnEnable tries again.
    if (IGameEvents* events = ServiceRegistry::get_Events(); events && !m_Subscribed)
    {
        events->add_FloorEntered(GameEvent001Handler::Bind<&TutorialAutoPlayer::OnFloorEntered>(OrvanEngine::RefTo(this)));
        m_Subscribed = true;
    }
}

void TutorialAutoPlayer::OnDisable()
{
    // Binds a new handler, which has to equal the one added in OnEnable: the same method on the
    // same object.
    if (IGameEvents* events = ServiceRegistry::get_Events(); events && m_Subscribed)
        events->remove_FloorEntered(GameEvent001Handler::Bind<&TutorialAutoPlayer::OnFloorEntered>(OrvanEngine::RefTo(this)));
    m_Subscribed = false;
    // Stopped coroutines never reach the resets at their end. The lines below do that work for
    // both tracks, and StopRun lets each routine drop what its run left behind.
    StopAllCoroutines();
    for (const TutorialRoutineList* list : {&m_Intro, &m_OnDemand})
        for (const std::shared_ptr<ITutorialRoutine>& r : *list)
            r->StopRun();
    m_SequenceHandle = nullptr;
    m_OnDemandHandle = nullptr;
    m_SequenceActive = m_OnDemandActive = false;
    m_OnDemandName.clear();
    m_SequenceName.clear();
    // Both calls are needed to bring a step to 0: a forced step without a target still gives 2,
    // and so does an unforced step with a live one.
    m_OnDemandStep.SetTarget(nullptr);
    m_OnDemandStep.SetForced(false);
    m_SequenceStep.SetTarget(nullptr);
    m_SequenceStep.SetForced(false);
    // If another player has been enabled meanwhile, its registration is left alone.
    if (autoplayer_detail::g_Current == this)
        autoplayer_detail::g_Current = nullptr;
}

void TutorialAutoPlayer::Update()
{
    // Taps are handled first, so a routine started below sets its targets after this frame's input
    // has been dealt with.
    if (m_Relay)
        m_Relay->Process();
    if (CanStartOnDemand())
        TryStartOnDemand();
}

void TutorialAutoPlayer::LoadRoutines()
{
    // Each list is loaded on its own: a failure with the intro asset does not keep the on-demand
    // one from being read.
    for (auto [path, list, loaded] : {std::tuple{kIntroPath, &m_Intro, &m_IntroText}, std::tuple{kOnDemandPath, &m_OnDemand, &m_OnDemandText}})
    {
        // A missing or broken asset keeps the routines the player has: a reload must not lose them.
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = OrvanEngine::Resources::Load<OrvanEngine::TextAsset>(path);
        if (!asset)
        {
            LogError(std::string("Tutorial: no routines at ") + path);
            continue;
        }
        // The same text keeps its routines: what their requirements have seen (a floor won since
        // their first ask, a watch begun) outlives the next floor's entry.
        std::string text = asset->get_text()->ToUTF8();
        if (loaded->has_value() && **loaded == text)
            continue;
        // The list is assigned before its text is remembered. If the reader throws, both keep
        // their old values, so the next load compares against the old text and tries the new one
        // again.
        try
        {
            *list = TutorialRoutineReader::Read()(text, path);
            *loaded = std::move(text);
        }
        catch (const std::exception& e)
        {
            LogError(std::string("Tutorial: the routines at ") + path + " cannot be read: " + ErrorMessage(e));
        }
    }
}

void TutorialAutoPlayer::SetRoutines(TutorialRoutineList intro, TutorialRoutineList onDemand)
{
    m_Intro = std::move(intro);
    m_OnDemand = std::move(onDemand);
    // Forgetting the texts makes the next LoadRoutines read the assets again, even if they have
    // not changed. Lists given here last until such a load succeeds.
    m_IntroText.reset();
    m_OnDemandText.reset();
}

void TutorialAutoPlayer::OnFloorEntered(FloorState*) { Begin(); }

void TutorialAutoPlayer::Begin()
{
    LoadRoutines();
    m_SequenceStep.SetForced(false);
    // Set whether or not the intro is switched off below, so on-demand routines can start either
    // way.
    m_Started = true;
    if (!AppSettings::DebugSwitch2)
    {
        // The old walk is cut off before its own cleanup, so its running routine, target, handle
        // and name are cleared here before a new walk starts.
        if (m_SequenceHandle)
        {
            StopCoroutine(m_SequenceHandle);
            if (ITutorialRoutine* running = RunningIntroRoutine())
                running->StopRun();
            m_SequenceStep.SetTarget(nullptr);
        }
        m_SequenceHandle = nullptr;
        m_SequenceName.clear();
        // The first step runs inside StartCoroutine: a walk that ends there has cleared the flag already.
        m_SequenceActive = true;
        const OrvanEngine::Ref<OrvanEngine::Coroutine> handle = StartCoroutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>(IntroSequence().Get()));
        // A walk that has already ended has set the handle to null. Storing it now would make the
        // next Begin stop a coroutine that is no longer running.
        if (m_SequenceActive)
            m_SequenceHandle = handle;
    }
    ClearGuidance(false);
}

// Returns a raw pointer into the list, good only as long as the list keeps the routine. It must
// not be held across a yield or a reload.
ITutorialRoutine* TutorialAutoPlayer::FindRoutine(const TutorialRoutineList& list, const std::string& name) const
{
    for (const std::shared_ptr<ITutorialRoutine>& r : list)
        if (r->get_Name() == name)
            return r.get();
    return nullptr;
}

ITutorialRoutine* TutorialAutoPlayer::RunningIntroRoutine() const { return m_SequenceName.empty() ? nullptr : FindRoutine(m_Intro, m_SequenceName); }

// Called before each intro routine, so the floor is judged anew every time. A standard floor
// passes at once; any other first waits for the on-demand routine to end and then for the
// ceremony.
OrvanEngine::Enumerator TutorialAutoPlayer::WaitUntilFree()
{
    if (autoplayer_detail::IsStandardFloorNow())
        co_return;
    const OrvanEngine::Ref<TutorialAutoPlayer> self = OrvanEngine::RefTo(this);
    while (self->IsRunningOnDemand())
        co_yield nullptr;
    self->m_SequenceStep.SetForced(false);
    // The rewards ceremony comes up before the next floor's routines.
    while (MenuManager* menus = Ui::ServiceRegistry::get_MenuManager().Get())
    {
        // Only a ceremony already open is waited for: a floor without one goes on at once.
        if (!menus->get_IsBusy() && (menus->GetTopMenuId() == 26 || !menus->IsMenuOpen(26)))
            break;
        // Reached while the menus are busy, or while menu 26 is open beneath another window. If
        // the menu manager goes away, the loop ends.
        co_yield nullptr;
    }
}

OrvanEngine::Enumerator TutorialAutoPlayer::IntroSequence()
{
    const OrvanEngine::Ref<TutorialAutoPlayer> self = OrvanEngine::RefTo(this);
    // Taken once at the start and used for the whole walk, unlike the check in WaitUntilFree.
    const bool standard = autoplayer_detail::IsStandardFloorNow();
    // A copy: a floor entered meanwhile reloads the lists, this walk keeps its routines.
    const TutorialRoutineList routines = self->m_Intro;
    for (const std::shared_ptr<ITutorialRoutine>& routine : routines)
    {
        GAME_FORWARD_ROUTINE(self->WaitUntilFree());
        const std::string name = routine->get_Name();
        // A routine for another level is neither started nor completed here.
        if (routine->HasFailedRequirement())
        {
            Log("Tutorial: routine " + name + " is not due on this floor");
            // The walk ends at this name even when the routine is not due, as it does after
            // playing it, so routines listed behind it are not reached.
            if (name == kLastIntroName)
                break;
            continue;
        }
        Player& player = Deref(TutorialPlayerRecord());
        // A completed routine raises no started event. On a standard floor it is still played
        // again; on any other floor it is skipped.
        const bool completed = player.HasCompletedRoutine(name);
        if (!completed)
        {
            Log("Tutorial: routine " + name + " starts");
            if (IGameEvents* events = ServiceRegistry::get_Events())
                events->RaiseTutorialStarted(&player, name);
        }
        if (completed && !standard)
            continue;
        // Set before the first step, because AllowsInterruption and RunningIntroRoutine go by this
        // name while the tasks run. It stays until the next routine takes over or the walk ends.
        self->m_SequenceName = name;
        Log("Tutorial: intro routine " + name + " plays");
        // Stepped by hand and not forwarded, so that an exception from a task can be caught here.
        // It ends this routine alone: the error is logged, the routine is not marked completed and
        // the walk goes on to the next.
        const OrvanEngine::Enumerator play = routine->Play();
        bool ok = true;
        for (;;)
        {
            try
            {
                if (!play->MoveNext())
                    break;
            }
            catch (const std::exception& e)
            {
                LogError("Tutorial: routine " + name + " stopped: " + ErrorMessage(e));
                ok = false;
                break;
            }
            co_yield play->get_Current();
        }
        // Dropped however the routine ended, so no taps go to an element that a stopped task left
        // behind.
        self->m_SequenceStep.SetTarget(nullptr);
        // The record is fetched again because many frames may have passed since player was taken
        // above.
        if (ok)
            TutorialOps::MarkRoutineCompleted(Deref(TutorialPlayerRecord()), name);
        if (name == kLastIntroName)
            break;
    }
    // Also reached when the list is empty, in which case the walk ends inside Begin's
    // StartCoroutine call. Begin then sees the cleared flag and stores no handle.
    self->m_SequenceName.clear();
    self->m_SequenceStep.SetForced(false);
    self->m_SequenceHandle = nullptr;
    self->m_SequenceActive = false;
}

// The name is taken by value: callers pass a reference to a routine's own string, which a reload
// during the run could free.
OrvanEngine::Enumerator TutorialAutoPlayer::OnDemandRoutine(std::string name)
{
    const OrvanEngine::Ref<TutorialAutoPlayer> self = OrvanEngine::RefTo(this);
    // This shared_ptr keeps the routine alive if the list is replaced while it plays.
    std::shared_ptr<ITutorialRoutine> routine;
    for (const std::shared_ptr<ITutorialRoutine>& r : self->m_OnDemand)
        if (r->get_Name() == name)
            routine = r;
    if (routine)
    {
        const OrvanEngine::Enumerator play = routine->Play();
        self->m_OnDemandName = name;
        Player& player = Deref(TutorialPlayerRecord());
        Log("Tutorial: on-demand routine " + name + " plays");
        Log("Tutorial: routine " + name + " starts");
        // Raised on every run, unlike in the intro, where a completed routine plays without it.
        if (IGameEvents* events = ServiceRegistry::get_Events())
            events->RaiseTutorialStarted(&player, name);
        bool ok = true;
        // The same stepping by hand as in IntroSequence: an exception ends the routine without
        // marking it completed, and the cleanup below still runs.
        for (;;)
        {
            try
            {
                if (!play->MoveNext())
                    break;
            }
            catch (const std::exception& e)
            {
                LogError("Tutorial: routine " + name + " stopped: " + ErrorMessage(e));
                ok = false;
                break;
            }
            co_yield play->get_Current();
        }
        self->m_OnDemandName.clear();
        if (ok)
            TutorialOps::MarkRoutineCompleted(Deref(TutorialPlayerRecord()), name);
    }
    else
        LogError("Tutorial: no on-demand routine " + name);
    // Runs for an unknown name too. RunRoutine has raised the active flag by then, and if it
    // stayed up no further on-demand routine could start.
    self->m_OnDemandStep.SetTarget(nullptr);
    self->m_OnDemandStep.SetForced(false);
    self->m_OnDemandHandle = nullptr;
    self->m_OnDemandActive = false;
}

// Asked every frame. It takes an idle on-demand track, a Begin that has happened, a state service
// that does not block (a missing one does not) and a floor in the playing phase.
bool TutorialAutoPlayer::CanStartOnDemand()
{
    if (IsRunningOnDemand() || m_OnDemandActive || !m_Started)
        return false;
    if (const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService(); state && state->IsBlocked())
        return false;
    return TutorialFloorPhase() == kPlayingPhase;
}

void TutorialAutoPlayer::TryStartOnDemand()
{
    const Player* player = TutorialPlayerRecord();
    if (!player)
        return;
    // The order of the list is the priority: the first routine that is not completed, not failed
    // and has its requirements met is started, at most one per call. Requirements of completed
    // routines are not asked at all.
    for (const std::shared_ptr<ITutorialRoutine>& r : m_OnDemand)
        if (!player->HasCompletedRoutine(r->get_Name()) && !r->HasFailedRequirement() && r->AreRequirementsMet())
        {
            RunRoutine(r->get_Name());
            return;
        }
}

void TutorialAutoPlayer::RunRoutine(const std::string& name)
{
    // A request made while another routine runs is dropped with a warning; it is not queued.
    if (m_OnDemandActive || IsRunningOnDemand())
    {
        LogWarning(kBusyWarning + name);
        return;
    }
    // Called for its exception alone: an unknown name throws here, before the active flag is
    // raised.
    FindOnDemandRoutine(name);
    // The first step runs inside StartCoroutine: a routine that ends there has cleared the flag already.
    m_OnDemandActive = true;
    const OrvanEngine::Ref<OrvanEngine::Coroutine> handle = StartCoroutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>(OnDemandRoutine(name).Get()));
    if (m_OnDemandActive)
        m_OnDemandHandle = handle;
}

ITutorialRoutine& TutorialAutoPlayer::FindOnDemandRoutine(const std::string& name)
{
    ITutorialRoutine* r = FindRoutine(m_OnDemand, name);
    if (!r)
        ThrowArgument("Tutorial: no on-demand routine is named " + name);
    return *r;
}

// More than a question: a kind of 2 also sets m_Closed, and from then on every kind is refused
// while it stays set. Otherwise just the intro routine named kFirstFixedName cannot be
// interrupted.
bool TutorialAutoPlayer::AllowsInterruption(int32_t kind)
{
    if (kind == 2)
        m_Closed = true;
    if (m_Closed)
        return false;
    return m_SequenceName != kFirstFixedName;
}

// Makes the named routine the next one due in its list by completing those ahead of it. With A, B
// and C and the name C, A and B are added to the completed ones, C is taken out and its
// requirements are fulfilled. False means the name is not in this list.
bool TutorialAutoPlayer::PrepareRoutine(const TutorialRoutineList& list, const std::string& name, Player& player)
{
    std::vector<std::string>& completed = player.completedRoutines;
    for (const std::shared_ptr<ITutorialRoutine>& r : list)
    {
        if (r->get_Name() == name)
        {
            TutorialOps::ForgetRoutine(player, name);
            r->FulfilRequirements(player);
            return true;
        }
        // Added only when absent, so preparing twice does not repeat names in the player's record.
        if (std::find(completed.begin(), completed.end(), r->get_Name()) == completed.end())
            completed.push_back(r->get_Name());
    }
    return false;
}

bool TutorialAutoPlayer::PrepareRoutine(const std::string& name, Player& player)
{
    // The intro is searched first, so preparing an on-demand routine also completes the whole
    // intro on the way. A hit in the intro leaves the on-demand routines untouched.
    return PrepareRoutine(m_Intro, name, player) || PrepareRoutine(m_OnDemand, name, player);
}

// The highlight always goes. The pointer survives only if keepPointer is set and the top menu is
// none of the ids listed below; without a menu manager the top counts as 0.
void TutorialAutoPlayer::ClearGuidance(bool keepPointer)
{
    const std::shared_ptr<ITutorialFinder>& finder = TutorialFinder::Current();
    if (!finder)
        return;
    int32_t top = 0;
    if (const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager())
        top = menus->GetTopMenuId();
    if (!keepPointer || top == 9 || top == 10 || top == 12 || top == 27 || top == 28 || top == 32 || top == 35)
        finder->PointAt(false, OrvanEngine::Vector3());
    finder->ClearHighlight();
}

// An intro routine at its second of five tasks reads as its name followed by "task 2 of 5". The
// task number is 0 when the routine is between runs.
std::string TutorialAutoPlayer::DescribeState()
{
    ITutorialRoutine* intro = RunningIntroRoutine();
    const std::string introText = intro ? intro->get_Name() + " task " + std::to_string(intro->get_TaskNumber()) + " of " +
                                              std::to_string(intro->GetTasks().size())
                                        : std::string("none task 0 of 0");
    const InputOverrideStep& step = GetActiveStep();
    return "Tutorial: intro " + introText + ", on-demand " + (m_OnDemandName.empty() ? std::string("none") : m_OnDemandName) + ", step slot " +
           std::to_string(step.get_Slot()) + " value " + std::to_string(step.get_Value());
}

namespace autoplayer_detail
{
// "tutorial state"; "tutorial prepare NAME" (the routine's requirements made to hold, it plays again).
class TutorialCommand final : public IGameOperation
{
public:
    // The words are checked on construction, so a wrong verb is an argument error before anything
    // runs. The first word here is the verb, not "tutorial" itself.
    explicit TutorialCommand(const std::vector<std::string>& words) : m_Verb(ConsoleWords::At(words, 0))
    {
        if (m_Verb == "prepare")
            m_Name = ConsoleWords::At(words, 1);
        else if (m_Verb != "state")
            ThrowArgument("Tutorial: the words are state and prepare NAME, not " + m_Verb);
    }
    OrvanEngine::Enumerator Run() override
    {
        TutorialAutoPlayer* player = TutorialAutoPlayer::Current();
        if (!player)
            Log("Tutorial: no tutorial player");
        else if (m_Verb == "state")
            Log(player->DescribeState());
        else
        {
            // Lets prepare work before any floor has been entered. Lists that already hold
            // routines are used as they are, including those given through SetRoutines.
            if (player->get_IntroRoutines().empty() && player->get_OnDemandRoutines().empty())
                player->LoadRoutines();
            const bool found = player->PrepareRoutine(m_Name, Deref(TutorialPlayerRecord()));
            Log("Tutorial: " + m_Name + (found ? " prepared" : " is no routine"));
        }
        co_return;
    }

private:
    std::string m_Verb;
    std::string m_Name;
};

OrvanEngine::Ref<OrvanEngine::MonoBehaviour> MakeTutorialPlayer(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    // The message types are registered before the player exists, so they are known by the time it
    // reads a routine. InstallTutorialPlayerFactory registers them as well, so the call has to
    // bear repeating.
    MessageFactory::RegisterTutorialMessages();
    OrvanEngine::Ref<TutorialAutoPlayer> player = GameObjectUtil::CreatePersistentChild<TutorialAutoPlayer>(parent);
    player->get_gameObject()->set_name("TutorialAutoPlayer");
    return OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(player.Get());
}
} // namespace autoplayer_detail

void TutorialAutoPlayer::RegisterConsoleWord()
{
    // Each use of the word builds a new command from its own words, so no state carries over from
    // one to the next.
    ConsoleCommands::Register(ConsoleCommandAttribute("tutorial"), "TutorialCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<autoplayer_detail::TutorialCommand>(words); });
}

void InstallTutorialPlayerFactory()
{
    MessageFactory::RegisterTutorialMessages();
    // Only stores the function; the player object is made when the factory is called.
    Ui::UiServiceFactories::Component(Ui::UiService::TutorialAutoPlayer) = &autoplayer_detail::MakeTutorialPlayer;
}

void RegisterTutorialMessageClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // Ties the class and its four lifecycle methods to the names the script engine knows them by,
    // so a renamed method needs its entry changed here too.
    img.Class<TutorialAutoPlayer>("Game", "TutorialAutoPlayer")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &TutorialAutoPlayer::Awake)
        .Method("OnEnable", &TutorialAutoPlayer::OnEnable)
        .Method("OnDisable", &TutorialAutoPlayer::OnDisable)
        .Method("Update", &TutorialAutoPlayer::Update);
}
} // namespace Game
