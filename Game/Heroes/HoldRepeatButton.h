#pragma once
// Put on a button: while the pointer holds it, the repeat event fires again and
// again, first after 0.15 s and then faster (0.10, 0.08, ... down to every frame),
// on the unscaled clock so a changed time scale does not slow it. Leaving the
// button pauses the repeats; coming back starts the delay over. The button's own
// click still fires once; listeners decide whether a repeat acts.
#include <cstdint>

#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Selectable.h"
#include "UILibrary/EventSystem/EventInterfaces.h"

namespace Game
{
class HoldRepeatButton : public OrvanEngine::MonoBehaviour,
                         public OrvanEngine::UI::IPointerDownHandler,
                         public OrvanEngine::UI::IPointerUpHandler,
                         public OrvanEngine::UI::IPointerEnterHandler,
                         public OrvanEngine::UI::IPointerExitHandler
{
public:
    using RepeatHandler = OrvanEngine::ScriptAction<>;
    static constexpr float kFirstDelay = 0.15f;

    // The wait after the given number of repeats: 0.12 s less 0.02 s a repeat, never below 0.0005 s.
    static float IntervalAfter(int32_t repeats);

    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();
    void OnPointerDown(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    void OnPointerUp(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    void OnPointerEnter(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    void OnPointerExit(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;

    void add_OnRepeat(const RepeatHandler& handler) { m_OnRepeat += handler; }
    void remove_OnRepeat(const RepeatHandler& handler) { m_OnRepeat -= handler; }
    int32_t get_RepeatCount() const { return m_RepeatCount; }
    void set_RepeatCount(int32_t value) { m_RepeatCount = value; }
    bool get_IsPressed() const { return m_Pressed; }
    float get_NextRepeatTime() const { return m_NextRepeatTime; }

    // The steps with an explicit clock; the engine messages pass the unscaled time.
    void Press(float now);
    void Release();
    void Leave();
    void Enter(float now);
    void Tick(float now);

private:
    OrvanEngine::Ref<OrvanEngine::UI::Selectable> m_Selectable;
    bool m_Pressed = false;
    float m_NextRepeatTime = 0.0f;
    RepeatHandler m_OnRepeat;
    int32_t m_RepeatCount = 0;
};
} // namespace Game
