#pragma once
// Scale animations of screen elements: a repeating pulse that draws the eye to a
// button, and an element that pops in with an overshoot, stays, fades out and
// reports that it is done.
#include <functional>

#include "Game/Screens/Widgets/PanelTweens.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game
{
class ScalePunch : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Transform> Target;
    float Scale = 1.3f;
    float Duration = 1.5f;
    float Pause = 0.2f;
    bool Loop = true;
    bool PlayOnAwake = true;

    void Awake();
    void OnEnable();
    void OnDisable();
    // Nothing on an inactive object, not even the wish to pulse.
    void Play();
    void StopPunch() { m_Playing = false; }
    bool get_IsPlaying() const { return m_Playing; }
    int32_t get_Pulses() const { return m_Pulses; }

private:
    OrvanEngine::Enumerator Routine();
    void Restart();
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    CountdownTimer m_PauseTimer;
    bool m_Playing = false;
    int32_t m_Pulses = 0;
    OrvanEngine::Ref<PanelTweens> m_Tweens;
};

class PopInFader : public OrvanEngine::MonoBehaviour
{
public:
    float PopDuration = 0.3f;
    float Hold = 0.5f;
    float Fade = 0.3f;
    bool RandomRotation = true;
    // Called with the fader when it has faded; the object is left for it to hide.
    std::function<void(PopInFader&)> Finished;

    void Awake();
    void Play();
    bool get_IsPlaying() const { return bool(m_Routine); }

private:
    OrvanEngine::Enumerator Routine();
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    int32_t m_Generation = 0;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> m_Graphic;
    OrvanEngine::Ref<PanelTweens> m_Tweens;
};
} // namespace Game
