#pragma once
// Opens and closes a panel by easing its layout element's preferred height
// between 0 and an open value on unscaled time, so it runs while the game is
// paused. A new request cancels the running one where it stands; a cancelled
// routine's callbacks are never called.
#include <functional>

#include "Game/Utilities/CoroutineHelper.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Layout/LayoutUtility.h"

namespace Game
{
class ExpandablePanel : public OrvanEngine::MonoBehaviour
{
public:
    using Callback = std::function<void()>;
    static constexpr int32_t kCloseEasing = 4; // cubic in
    static constexpr int32_t kOpenEasing = 5;  // cubic out
    static constexpr const char* kInactiveWarning = "Expandable panel: not active, the request is dropped: ";

    OrvanEngine::Ref<OrvanEngine::UI::LayoutElement> Target;
    float OpenDuration = 0.15f;
    float CloseDuration = 0.08f;

    bool get_IsClosed() const;
    bool get_IsAnimating() const { return m_Animating; }
    float get_Value() const;

    void Open(Callback onOpened, bool instant, float openValue);
    void Close(Callback onClosed, bool instant);
    void Switch(Callback onClosed, Callback onOpened, bool instant, float openValue);
    void OnDisable();

private:
    void SetValue(float value);
    void StopRunning();
    void Run(OrvanEngine::Enumerator routine);
    void Finished();
    bool ActiveOrWarn();
    OrvanEngine::Enumerator AnimateRoutine(int32_t easing, float duration, float to);
    OrvanEngine::Enumerator OpenRoutine(Callback onOpened, float openValue);
    OrvanEngine::Enumerator CloseRoutine(Callback onClosed);
    OrvanEngine::Enumerator SwitchRoutine(Callback onClosed, Callback onOpened, bool instant, float openValue);

    CountdownTimer m_Timer;
    CoroutineHelper::Handle m_Running;
    // Cleared by a routine that ran to its end, which may be within its first step.
    bool m_Animating = false;
};
} // namespace Game
