#include "Game/Presentation/PresentationSample.h"

#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Presentation/Effects/ScreenshotUtil.h"
#include "Game/Presentation/PresentationCommands.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
std::string SampleNumber(double v, const char* format = "%.3f")
{
    char text[48];
    std::snprintf(text, sizeof text, format, v);
    return text;
}
} // namespace

void PresentationSample::Start()
{
    // Run without the app's start-up, the sample brings the localiser the texts need.
    if (!Core::ServiceRegistry::get_Localizer())
        Core::ServiceRegistry::set_Localizer(std::make_shared<TextLocalizer>());
    OrvanEngine::Ref<GestureManager> manager = GestureManager::get_Instance();
    Log("PresentationSample: " + SampleNumber(GestureManager::get_PixelsPerCm(), "%.5f") + " pixels per cm, screen " +
        std::to_string(OrvanEngine::Screen::get_width()) + " x " + std::to_string(OrvanEngine::Screen::get_height()));
    Log("PresentationSample: title " + TextUtils::ToUpper(LocalizedText::Get(PresentationCommands::kTitleKey)));

    m_Swipe = std::make_shared<SwipeRecognizer>(0.2f);
    m_Swipe->recognized.Add([](SwipeRecognizer& s) {
        const OrvanEngine::Vector2 a = s.get_StartPoint(), b = s.get_EndPoint();
        Log(std::string("PresentationSample: swipe ") + SwipeDirectionName(s.direction) + " from " + SampleNumber(a.x, "%.1f") + " " + SampleNumber(a.y, "%.1f") +
            " to " + SampleNumber(b.x, "%.1f") + " " + SampleNumber(b.y, "%.1f") + " velocity " + SampleNumber(s.velocity, "%.2f") + " cm/s");
    });
    m_Tap = std::make_shared<TapRecognizer>(0.4f, 0.5f);
    m_Tap->recognized.Add([](TapRecognizer& t) { Log("PresentationSample: tap count " + std::to_string(t.get_TapsDone())); });
    m_LongPress = std::make_shared<LongPressRecognizer>(0.5f, 1, 1.0f);
    m_LongPress->recognized.Add([](LongPressRecognizer&) { Log("PresentationSample: long press recognized"); });
    m_LongPress->completed.Add([](LongPressRecognizer&) { Log("PresentationSample: long press released"); });
    m_Pan = std::make_shared<PanRecognizer>(0.05f);
    m_Pan->completed.Add([](PanRecognizer& p) {
        const OrvanEngine::Vector2 d = p.get_EndPoint() - p.get_StartPoint();
        Log("PresentationSample: pan ended after " + SampleNumber(d.x, "%.1f") + " " + SampleNumber(d.y, "%.1f") + " pixels");
    });
    m_Pinch = std::make_shared<PinchRecognizer>();
    m_Pinch->recognized.Add([this](PinchRecognizer& p) { m_LastPinchScale = p.get_AccumulatedScale(); });
    m_Pinch->completed.Add([this](PinchRecognizer&) {
        Log("PresentationSample: pinch scale " + SampleNumber(m_LastPinchScale));
        // The last gesture of the sample: what the screen shows, saved beside the data.
        OrvanEngine::Ref<OrvanEngine::Texture2D> shot = ScreenshotUtil::CaptureScreen();
        if (ScreenshotUtil::SaveTexture(shot, kScreenshotName))
            Log("PresentationSample: screenshot " + std::string(kScreenshotName) + " " + std::to_string(shot->get_width()) + " x " +
                std::to_string(shot->get_height()));
        OrvanEngine::Object::Destroy(shot);
    });
    for (const GestureRecognizerRef& r : std::initializer_list<GestureRecognizerRef>{m_Swipe, m_Tap, m_LongPress, m_Pan, m_Pinch})
        GestureManager::AddRecognizer(r);
    (void)manager;
}

void PresentationSample::OnDestroy()
{
    if (GestureManager::get_ExistingInstance() == nullptr)
        return;
    for (const GestureRecognizerRef& r : std::initializer_list<GestureRecognizerRef>{m_Swipe, m_Tap, m_LongPress, m_Pan, m_Pinch})
        if (r)
            GestureManager::RemoveRecognizer(r);
}
} // namespace Game
