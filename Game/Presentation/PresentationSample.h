#pragma once
// The presentation kit's sample scene: a gesture manager with swipe, angle
// swipe, tap, long-press, pan, pinch and rotation recognizers, a button in the
// bottom-left corner (it switches the lamp's look) and a touch area in the
// bottom-right one, whose results are logged, and the sample title upper-cased for the text language.
#include <memory>
#include <vector>

#include "Game/Presentation/Gestures/Recognizers.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class PresentationSample : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kScreenshotName = "PresentationSample.png";
    void Start();
    void OnDestroy();
    static void ToggleLamp();

private:
    std::shared_ptr<SwipeRecognizer> m_Swipe;
    std::shared_ptr<TapRecognizer> m_Tap;
    std::shared_ptr<LongPressRecognizer> m_LongPress;
    std::shared_ptr<PanRecognizer> m_Pan;
    std::shared_ptr<PinchRecognizer> m_Pinch;
    std::shared_ptr<AngleSwipeRecognizer> m_AngleSwipe;
    std::shared_ptr<RotationRecognizer> m_Rotation;
    std::shared_ptr<ButtonRecognizer> m_Button;
    std::shared_ptr<TouchAreaRecognizer> m_Area;
    std::vector<GestureRecognizerRef> m_All;
    float m_Turned = 0.0f;
    bool m_Saved = false;
    float m_PressStart = 0.0f;
    float m_LastPinchScale = 1.0f;
    // The services the sample brought itself, given back when it goes.
    bool m_OwnAudio = false, m_OwnEffects = false, m_OwnInput = false;
};
} // namespace Game
