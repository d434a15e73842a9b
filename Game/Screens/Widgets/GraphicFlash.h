#pragma once
// Fades a graphic in to a peak alpha and out again once, each half over half the
// duration on the unscaled clock, with an easing kind of its own, after an
// optional delay; then hides it and tells its owner. A new flash stops the one
// running; disabling the behaviour stops it.
#include <cstdint>
#include <functional>

#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game
{
class GraphicFlash : public OrvanEngine::MonoBehaviour
{
public:
    using Callback = std::function<void(GraphicFlash&)>;

    float Red = 1.0f, Green = 1.0f, Blue = 1.0f;
    float PeakAlpha = 1.0f;

    // The graphic on the flash's own object.
    void Awake();
    void OnDisable() { Stop(); }
    // Activates the flash's object and starts the flash (the running one stopped first).
    void Flash(int32_t fadeInEasing, int32_t fadeOutEasing, float duration, float delay);
    // Stops a running flash and hides the graphic.
    void Stop();
    bool get_IsFlashing() const { return !m_Running.IsNullReference(); }
    const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& get_Graphic() const { return m_Graphic; }
    void set_Graphic(OrvanEngine::Ref<OrvanEngine::UI::Graphic> graphic) { m_Graphic = std::move(graphic); }
    const Callback& get_Completed() const { return m_Completed; }
    void set_Completed(Callback callback) { m_Completed = std::move(callback); }
    int32_t get_FlashCount() const { return m_Flashes; }

private:
    OrvanEngine::Enumerator FlashRoutine(int32_t fadeInEasing, int32_t fadeOutEasing, float duration, float delay);
    OrvanEngine::Enumerator Fade(int32_t easing, float from, float to, float seconds);
    void ShowAlpha(float alpha);

    OrvanEngine::Ref<OrvanEngine::UI::Graphic> m_Graphic;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Running;
    CountdownTimer m_Timer;
    Callback m_Completed;
    int32_t m_Flashes = 0;
};
} // namespace Game
