#pragma once
// Shows and hides a group of UI elements by fading its canvas group's alpha in
// real time; an image on the same object catches touches only while the group
// is visible or fading. And the frame time every screen transition advances by.
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Image.h"

namespace Game
{
// The real seconds of the last frame, whatever the time scale (0 included), so a
// transition ends while the game is paused.
float ScreenFrameTime();

class CanvasFader : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> Group;

    // Engine message: the group from the object when none was given, the blocker image.
    void Awake();
    // None when the object is inactive (the running fade is stopped all the same) or
    // when the fade ended within the call.
    OrvanEngine::Ref<OrvanEngine::Coroutine> FadeIn(float duration, float delay) { return FadeTo(1.0f, duration, delay); }
    OrvanEngine::Ref<OrvanEngine::Coroutine> FadeOut(float duration, float delay) { return FadeTo(0.0f, duration, delay); }
    OrvanEngine::Ref<OrvanEngine::Coroutine> FadeTo(float target, float duration, float delay);
    void SetHidden(bool hidden);
    bool get_IsFading() const { return bool(m_FadeRoutine); }
    bool get_IsHidden() const;
    float get_PhaseTimeLeft() const { return m_Timer.get_Remaining(); }
    // The share of its fade the alpha last written stands for (1 once a fade ended).
    float get_AppliedProgress() const { return m_AppliedProgress; }
    const OrvanEngine::Ref<OrvanEngine::UI::Image>& get_Blocker() const { return m_Blocker; }

private:
    OrvanEngine::CanvasGroup& RequireGroup() const;
    void Stop();
    OrvanEngine::Enumerator FadeRoutine(float delay, float duration, float target);

    OrvanEngine::Ref<OrvanEngine::UI::Image> m_Blocker;
    CountdownTimer m_Timer;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_FadeRoutine;
    // Tells a routine stopped mid-way from the one that owns the handle now.
    int32_t m_Generation = 0;
    float m_AppliedProgress = 1.0f;
};
} // namespace Game
