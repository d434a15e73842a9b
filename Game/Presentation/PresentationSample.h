#pragma once
// The presentation kit's sample scene: a gesture manager with swipe, tap,
// long-press, pan and pinch recognizers whose results are logged, and the
// sample title upper-cased for the text language.
#include <memory>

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

private:
    std::shared_ptr<SwipeRecognizer> m_Swipe;
    std::shared_ptr<TapRecognizer> m_Tap;
    std::shared_ptr<LongPressRecognizer> m_LongPress;
    std::shared_ptr<PanRecognizer> m_Pan;
    std::shared_ptr<PinchRecognizer> m_Pinch;
    float m_PressStart = 0.0f;
    float m_LastPinchScale = 1.0f;
};
} // namespace Game
