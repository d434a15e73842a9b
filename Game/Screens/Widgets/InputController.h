#pragma once
// The menu side's one say over input: independent sources force the event system
// on or off and the lowest-numbered source with an opinion wins; pointer queries
// (position, held, the UI element under it, over the play field); the back
// key, which calls the newest back handler or, without one or while input is
// off, raises the hub's back event; and a gesture manager of its own whose swipe,
// pan and tap it passes on to the hub while input is on.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Presentation/Gestures/GestureKit.h"
#include "Game/Presentation/Gestures/Recognizers.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/EventSystem/EventSystem.h"

namespace Game::Ui
{
enum class InputOverrideSource : int32_t
{
    ContentWindow = 0,
    CoreService = 1,
    Scripted2 = 2,
    Scripted3 = 3,
    MenuTransition = 4,
    NameEntry = 5,
    Tutorial = 6,
    Gameplay = 7,
};

class InputController : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSlotCount = 8;
    static constexpr int32_t kBackKey = 27;
    static constexpr const char* kEmptyPopWarning = "Input: a back handler was popped from an empty stack";
    using BackHandler = std::function<void()>;

    // The event system's state; without one, what the slots combine to.
    bool get_InputEnabled() const;
    // Switches the event system directly, whatever the slots say.
    void set_InputEnabled(bool on);
    // 0 no opinion, 1 force on, 2 force off. A source outside the slots is the
    // index-out-of-range error; the value already held changes nothing.
    void SetInputOverride(int32_t source, int32_t value);
    int32_t GetInputOverride(int32_t source) const;

    void PushBackHandler(BackHandler handler) { m_BackHandlers.push_back(std::move(handler)); }
    // The newest handler; none, with a warning, from an empty stack (it is emptied
    // on every enable, so a screen's pop after a re-enable finds nothing).
    BackHandler PopBackHandler();
    size_t get_BackHandlerCount() const { return m_BackHandlers.size(); }

    OrvanEngine::Vector2 GetPointerPosition() const;
    bool IsPointerDown() const;
    OrvanEngine::Ref<OrvanEngine::RectTransform> GetUiObjectUnderPointer() const;
    // True with nothing under the pointer or the HUD's play-field graphic under it.
    static bool IsPointerOverPlayfield();
    bool get_IsTouchInput() const { return m_TouchInput; }
    const OrvanEngine::Ref<OrvanEngine::UI::EventSystem>& get_EventSystem() const { return m_EventSystem; }
    const OrvanEngine::Ref<GestureManager>& get_Gestures() const { return m_Gestures; }
    void set_Gestures(const OrvanEngine::Ref<GestureManager>& gestures) { m_Gestures = gestures; }
    // The minimum distances and the tap's limits of the three recognisers.
    static constexpr float kSwipeCm = 0.2f, kPanCm = 0.05f, kTapSeconds = 0.4f, kTapCm = 0.5f;
    const std::shared_ptr<SwipeRecognizer>& get_Swipe() const { return m_Swipe; }
    const std::shared_ptr<PanRecognizer>& get_Pan() const { return m_Pan; }
    const std::shared_ptr<TapRecognizer>& get_Tap() const { return m_Tap; }
    // Passed on to the hub only while input is on and the hub is there.
    void OnSwipe(SwipeRecognizer& swipe);
    void OnPan(PanRecognizer& pan);
    void OnPanEnded(PanRecognizer& pan);
    void OnTap(TapRecognizer& tap);
    // The event system's drag threshold for a screen density (0: none reported).
    static int32_t DragThresholdForDpi(float dpi);

    static constexpr const char* kPrefabPath = "Menus/Input";
    // The menu side's input object under the parent: the prefab when the bundle has
    // it, else an event system with its standalone module and the controller.
    static OrvanEngine::Ref<InputController> MakeMenuInput(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

    // Engine messages.
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();
    // The back key's release: the top handler, or the hub's back event.
    void OnBackKeyReleased();

private:
    void ApplyOverrides();
    void OnGameplayLock(FloorPhase, FloorPhase, float) { SetInputOverride(static_cast<int32_t>(InputOverrideSource::Gameplay), 2); }
    void OnGameplayUnlock(FloorPhase, FloorPhase) { SetInputOverride(static_cast<int32_t>(InputOverrideSource::Gameplay), 0); }
    void OnMenuOpening(MenuId, MenuId) { SetInputOverride(static_cast<int32_t>(InputOverrideSource::MenuTransition), 2); }
    void OnMenuClosed(AnyObject, AnyObject) { SetInputOverride(static_cast<int32_t>(InputOverrideSource::MenuTransition), 0); }

    OrvanEngine::Ref<OrvanEngine::UI::EventSystem> m_EventSystem;
    bool m_TouchInput = false;
    int32_t m_BackKeyState = 0;
    int32_t m_Overrides[kSlotCount] = {};
    bool m_CombinedEnabled = true;
    std::vector<BackHandler> m_BackHandlers;
    OrvanEngine::Ref<GestureManager> m_Gestures;
    std::shared_ptr<SwipeRecognizer> m_Swipe;
    std::shared_ptr<PanRecognizer> m_Pan;
    std::shared_ptr<TapRecognizer> m_Tap;
    // Pan moves passed on since the last pan's end.
    int32_t m_PanMoves = 0;
};
} // namespace Game::Ui
