/*
 * Decides whether menu input is on, answers pointer queries, and turns the back key and gestures
 * into handler calls or events on the UI hub. Game and menu events, bound in OnEnable, write the
 * override slots; the slots combine into one state that goes to the event system, and the gesture
 * and back-key paths read it back before they act. Awake finds the event system and registers the
 * recognisers, and OnDestroy takes them out again. OnEnable and OnDisable pair the event bindings
 * in the same way.
 */
#include "Game/Screens/Widgets/InputController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Screen.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/StandaloneInputModule.h"

namespace Game::Ui
{
// With an event system its own flag is the truth, so a change made on it from elsewhere shows here
// too.
bool InputController::get_InputEnabled() const { return m_EventSystem ? m_EventSystem->get_enabled() : m_CombinedEnabled; }

void InputController::set_InputEnabled(bool on)
{
    // Kept even when there is an event system; get_InputEnabled falls back on it when there is
    // none.
    m_CombinedEnabled = on;
    if (m_EventSystem)
        m_EventSystem->set_enabled(on);
}

void InputController::SetInputOverride(int32_t source, int32_t value)
{
    if (source < 0 || source >= kSlotCount)
        ThrowArgumentOutOfRange("Index was outside the bounds of the array.");
    // An unchanged value does not recombine the slots, so a state set directly through
    // set_InputEnabled stands until some slot really changes.
    if (m_Overrides[source] == value)
        return;
    m_Overrides[source] = value;
    ApplyOverrides();
}

int32_t InputController::GetInputOverride(int32_t source) const
{
    if (source < 0 || source >= kSlotCount)
        ThrowArgumentOutOfRange("Index was outside the bounds of the array.");
    return m_Overrides[source];
}

// Scans the slots from 0 upwards and stops at the first that holds 1 or 2. With slot 0 at 1 and
// slot 7 at 2 input is on; once slot 0 goes back to 0, slot 7 decides and input goes off. With all
// slots at 0 input is on.
void InputController::ApplyOverrides()
{
    bool on = true;
    for (int32_t value : m_Overrides)
    {
        // Any other value, not just 0, counts as no opinion and leaves the choice to the next
        // slot.
        if (value == 2 || value == 1)
        {
            on = value == 1;
            break;
        }
    }
    set_InputEnabled(on);
}

InputController::BackHandler InputController::PopBackHandler()
{
    // The result is then an empty function, and calling one throws, so a caller must test it
    // first.
    if (m_BackHandlers.empty())
    {
        LogWarning(kEmptyPopWarning);
        return {};
    }
    // Moved out before pop_back, which destroys the element.
    BackHandler top = std::move(m_BackHandlers.back());
    m_BackHandlers.pop_back();
    return top;
}

OrvanEngine::Vector2 InputController::GetPointerPosition() const
{
    // Without a touch the answer is (0, 0), the same as a touch at the origin; IsPointerDown tells
    // the two apart.
    if (m_TouchInput)
        return OrvanEngine::Input::get_touchCount() > 0 ? OrvanEngine::Input::GetTouch(0).get_position() : OrvanEngine::Vector2(0, 0);
    const OrvanEngine::Vector3 mouse = OrvanEngine::Input::get_mousePosition();
    return OrvanEngine::Vector2(mouse.x, mouse.y);
}

// With touch input any finger counts; otherwise only mouse button 0 does.
bool InputController::IsPointerDown() const
{
    return m_TouchInput ? OrvanEngine::Input::get_touchCount() > 0 : OrvanEngine::Input::GetMouseButton(0);
}

OrvanEngine::Ref<OrvanEngine::RectTransform> InputController::GetUiObjectUnderPointer() const
{
    if (!m_EventSystem)
        return nullptr;
    // Made afresh for each query from the current pointer position, so the answer does not wait
    // for the input module's own events.
    OrvanEngine::Ref<OrvanEngine::UI::PointerEventData> data = OrvanEngine::New<OrvanEngine::UI::PointerEventData>(m_EventSystem);
    data->position = GetPointerPosition();
    std::vector<OrvanEngine::UI::RaycastResult> hits;
    m_EventSystem->RaycastAll(data, hits);
    // Only the first hit is looked at; objects behind it are not tried when it has no game object.
    if (hits.empty() || !hits.front().m_GameObject)
        return nullptr;
    return hits.front().m_GameObject->GetComponent<OrvanEngine::RectTransform>();
}

// Also true when there is no controller, or when the controller has no event system, since
// GetUiObjectUnderPointer then finds nothing.
bool InputController::IsPointerOverPlayfield()
{
    InputController* input = ServiceRegistry::get_Input();
    if (!input)
        return true;
    // The HUD's play-field graphic does not exist yet: any element under the pointer is not the field.
    return !input->GetUiObjectUnderPointer();
}

// A tenth of an inch in whole pixels, rounded down: 326 dpi gives 32.6 and so 32. A density of 0
// takes 7.2 and gives 7, as 72 dpi would.
int32_t InputController::DragThresholdForDpi(float dpi)
{
    const float t = dpi != 0.0f ? dpi * 0.1f : 7.2f;
    return static_cast<int32_t>(std::floor(t));
}

OrvanEngine::Ref<InputController> InputController::MakeMenuInput(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    // Without a prefab, or with one that yields no controller, control falls through to the object
    // built by hand below.
    if (ResourceUtil::Exists(kPrefabPath))
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kPrefabPath);
        if (go)
        {
            go->get_transform()->SetParent(parent, false);
            if (OrvanEngine::Ref<InputController> input = go->GetComponent<InputController>())
                return input;
            LogWarning(std::string("Input: the prefab ") + kPrefabPath + " holds no input controller");
        }
    }
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("MenuInput");
    go->get_transform()->SetParent(parent, false);
    // The event system goes on before the controller, whose Awake looks for it on the same object
    // to set the drag threshold.
    go->AddComponent<OrvanEngine::UI::EventSystem>();
    go->AddComponent<OrvanEngine::UI::StandaloneInputModule>();
    return go->AddComponent<InputController>();
}

void InputController::Awake()
{
    m_EventSystem = GetComponent<OrvanEngine::UI::EventSystem>();
    m_TouchInput = OrvanEngine::Input::get_touchSupported();
    if (m_EventSystem)
        m_EventSystem->set_pixelDragThreshold(DragThresholdForDpi(OrvanEngine::Screen::get_dpi()));

    m_Gestures = get_gameObject()->AddComponent<GestureManager>();
    if (m_Gestures)
    {
        // The first two are an editor's switches; this program never runs as one.
        m_Gestures->option1 = m_Gestures->option2 = false;
        m_Gestures->option3 = m_Gestures->option4 = !AppSettings::IsLive;
        m_Gestures->autoScale = true;
        m_Gestures->autoUpdate = true;
        m_Gestures->maxTouches = 1;
    }
    // The recognisers call back through a weak reference: they may outlive the controller in another manager.
    const OrvanEngine::WeakRef<InputController> weak(this);
    m_Swipe = std::make_shared<SwipeRecognizer>(kSwipeCm);
    m_Swipe->recognized.Add([weak](SwipeRecognizer& r) {
        if (const OrvanEngine::Ref<InputController> self = weak.Lock())
            self->OnSwipe(r);
    });
    m_Pan = std::make_shared<PanRecognizer>(kPanCm);
    m_Pan->recognized.Add([weak](PanRecognizer& r) {
        if (const OrvanEngine::Ref<InputController> self = weak.Lock())
            self->OnPan(r);
    });
    m_Pan->completed.Add([weak](PanRecognizer& r) {
        if (const OrvanEngine::Ref<InputController> self = weak.Lock())
            self->OnPanEnded(r);
    });
    m_Tap = std::make_shared<TapRecognizer>(kTapSeconds, kTapCm);
    m_Tap->recognized.Add([weak](TapRecognizer& r) {
        if (const OrvanEngine::Ref<InputController> self = weak.Lock())
            self->OnTap(r);
    });
    // Registered last, when each recogniser has its callbacks, so none can fire without a
    // listener.
    GestureManager::AddRecognizer(m_Swipe);
    GestureManager::AddRecognizer(m_Pan);
    GestureManager::AddRecognizer(m_Tap);
}

void InputController::OnDestroy()
{
    // Recognisers are null if Awake never ran, and the manager may already be gone, so both are
    // tested. Only a recogniser still in the manager's list is removed.
    for (const GestureRecognizerRef& r : {GestureRecognizerRef(m_Swipe), GestureRecognizerRef(m_Pan), GestureRecognizerRef(m_Tap)})
        if (r)
            if (const OrvanEngine::Ref<GestureManager> manager = GestureManager::get_ExistingInstance())
                if (std::find(manager->get_Recognizers().begin(), manager->get_Recognizers().end(), r) != manager->get_Recognizers().end())
                    GestureManager::RemoveRecognizer(r);
}

void InputController::OnSwipe(SwipeRecognizer& swipe)
{
    IUiEvents* ui = ServiceRegistry::get_Events();
    if (!ui || !get_InputEnabled())
    {
        Log(std::string("Input: a swipe ") + SwipeDirectionName(swipe.direction) + " is dropped while input is off");
        return;
    }
    Log(std::string("Input: a swipe ") + SwipeDirectionName(swipe.direction) + " is passed on");
    // The hub gets a pointer to the controller's own recogniser, not a copy of the swipe.
    ui->RaiseSwipeRecognised(&swipe);
}

void InputController::OnPan(PanRecognizer& pan)
{
    IUiEvents* ui = ServiceRegistry::get_Events();
    if (!ui || !get_InputEnabled())
        return;
    // Counts only moves that reach the hub; those made while input is off are left out.
    ++m_PanMoves;
    ui->RaisePanRecognised(&pan);
}

void InputController::OnPanEnded(PanRecognizer& pan)
{
    IUiEvents* ui = ServiceRegistry::get_Events();
    // Read and reset before the input test, so a dropped end clears the count too. After 5 moves
    // and an end dropped while input is off, the next pan starts from 0, not 5.
    const int32_t moves = std::exchange(m_PanMoves, 0);
    if (!ui || !get_InputEnabled())
    {
        Log("Input: a pan's end is dropped while input is off");
        return;
    }
    Log("Input: a pan ends after " + std::to_string(moves) + " moves passed on");
    ui->RaisePanEnded(&pan);
}

void InputController::OnTap(TapRecognizer& tap)
{
    IUiEvents* ui = ServiceRegistry::get_Events();
    const OrvanEngine::Vector2 at = tap.TouchLocation();
    char where[64];
    // snprintf cuts text that does not fit the buffer and still terminates it.
    std::snprintf(where, sizeof where, " at (%.1f, %.1f)", static_cast<double>(at.x), static_cast<double>(at.y));
    if (!ui || !get_InputEnabled())
    {
        Log(std::string("Input: a tap") + where + " is dropped while input is off");
        return;
    }
    Log(std::string("Input: a tap") + where + " is passed on");
    ui->RaiseTapRecognised(&tap);
}

// Each binding made here needs its match in OnDisable, with the same event, method and target.
void InputController::OnEnable()
{
    const OrvanEngine::Ref<InputController> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
    {
        events->add_FloorPhaseChanging(GameEvent007Handler::Bind<&InputController::OnGameplayLock>(self));
        events->add_FloorPhaseChanged(GameEvent008Handler::Bind<&InputController::OnGameplayUnlock>(self));
    }
    if (IUiEvents* ui = ServiceRegistry::get_Events())
    {
        ui->add_MenuChanging(MenuChangedHandler::Bind<&InputController::OnMenuOpening>(self));
        ui->add_MenuChanged(UiEventHandler::Bind<&InputController::OnMenuClosed>(self));
    }
    // Handlers pushed before this enable are dropped, including those pushed while the controller
    // was disabled.
    m_BackHandlers.clear();
}

void InputController::OnDisable()
{
    const OrvanEngine::Ref<InputController> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
    {
        events->remove_FloorPhaseChanging(GameEvent007Handler::Bind<&InputController::OnGameplayLock>(self));
        events->remove_FloorPhaseChanged(GameEvent008Handler::Bind<&InputController::OnGameplayUnlock>(self));
    }
    if (IUiEvents* ui = ServiceRegistry::get_Events())
    {
        ui->remove_MenuChanging(MenuChangedHandler::Bind<&InputController::OnMenuOpening>(self));
        ui->remove_MenuChanged(UiEventHandler::Bind<&InputController::OnMenuClosed>(self));
    }
}

// State 0 waits for a press and state 1 for its release. A press in frame 10 and a release in
// frame 14 make one back action, in frame 14. A release with no press seen is ignored.
void InputController::Update()
{
    const auto key = static_cast<OrvanEngine::KeyCode>(kBackKey);
    if (m_BackKeyState == 0)
    {
        if (!OrvanEngine::Input::GetKeyDown(key))
            return;
        // A quick tap may bring its press and release in one frame: that is a press too, not one
        // left waiting for the next press's release.
        if (!OrvanEngine::Input::GetKeyUp(key))
        {
            m_BackKeyState = 1;
            return;
        }
    }
    else if (!OrvanEngine::Input::GetKeyUp(key))
        return;
    // Reset before the call, so the next press starts clean whatever the handler does.
    m_BackKeyState = 0;
    OnBackKeyReleased();
}

void InputController::OnBackKeyReleased()
{
    // While input is off the handlers are passed over but kept, and the hub still hears of the
    // key.
    if (get_InputEnabled() && !m_BackHandlers.empty())
    {
        // A copy: the handler may push or pop.
        const BackHandler top = m_BackHandlers.back();
        // An empty function on top still uses up the key: nothing runs and no event is raised.
        if (top)
            top();
        return;
    }
    if (IUiEvents* ui = ServiceRegistry::get_Events())
        ui->RaiseBackPressed();
}
} // namespace Game::Ui
