/*
 * Sets up a scene in which touch gestures can be tried and their results read in the log. Start
 * first fills in the services that are not yet registered, noting which of the audio, effects and
 * input it supplied, then builds the recognizers, attaches their handlers and hands them all to
 * the gesture manager. From then on the handlers do the work, some of them keeping running values
 * in the sample's members. OnDestroy undoes this by clearing the supplied services and removing
 * the recognizers, whose handlers may point back at the sample.
 */
#include "Game/Presentation/PresentationSample.h"

#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/Animation/AnimationToggle.h"
#include "Game/Presentation/Animation/TitleBanner.h"
#include "Game/Presentation/Effects/ScreenshotUtil.h"
#include "Game/Presentation/PresentationCommands.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Generic/ReferenceWrapper.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/FixedIndexList.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The format must take exactly one double, as it goes straight to snprintf. With 1.5 the default
// gives "1.500" and "%.1f" gives "1.5"; text beyond 47 characters is cut off.
std::string SampleNumber(double v, const char* format = "%.3f")
{
    char text[48];
    std::snprintf(text, sizeof text, format, v);
    return text;
}
} // namespace

// Services come first because the handlers and the scene's other objects may reach for them. A
// service that is already registered is left alone, so the sample can also run inside the started
// app.
void PresentationSample::Start()
{
    // Run without the app's start-up, the sample brings the localiser the texts need.
    if (!Core::ServiceRegistry::get_Localizer())
        Core::ServiceRegistry::set_Localizer(std::make_shared<TextLocalizer>());
    // ... and what its second fighter's state behaviours reach: the sounds, the effects and the gameplay input.
    if (!Ui::ServiceRegistry::GetObject(Ui::UiService::Audio))
    {
        const OrvanEngine::Ref<Hud::AudioController> audio = Hud::AudioController::Create(get_transform());
        Ui::ServiceRegistry::SetObject(Ui::UiService::Audio, audio);
        // The fighters' sounds are a floor's: the sample stands in for a floor's play.
        audio->CreateModePool(0);
        // Set only on this path, so OnDestroy can tell a service the sample supplied from one it
        // found in place.
        m_OwnAudio = true;
    }
    if (!EffectsManager::Current())
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, EffectsManager::Create(get_transform()));
        m_OwnEffects = true;
    }
    if (!ServiceRegistry::get_Input())
    {
        // The input component sits on the sample's own object, so the registry entry must not
        // outlast that object; OnDestroy clears it.
        ServiceRegistry::SetComponent(GameService::Input, get_gameObject()->AddComponent<GameplayInput>());
        m_OwnInput = true;
    }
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
    // Each tap takes the next index of the fixed list and a wrapper of the banner from a pool of them.
    auto bannerRefs = std::make_shared<ObjectPool<std::shared_ptr<ReferenceWrapper>>>(
        std::make_shared<ReferenceWrapperFactory>(OrvanEngine::GameObject::Find("Banner")), 1, PoolGrowth::AddOne, false);
    // Shared, so the count lives on with the handler after Start returns, and copies of the
    // handler go on with the same number.
    auto tapsSeen = std::make_shared<int64_t>(0);
    m_Tap->recognized.Add([bannerRefs, tapsSeen](TapRecognizer& t) {
        Log("PresentationSample: tap count " + std::to_string(t.get_TapsDone()));
        const std::shared_ptr<ReferenceWrapper> held = bannerRefs->Get();
        const OrvanEngine::Ref<OrvanEngine::Object>& value = held->get_Value();
        // The count is raised only after this line. The first tap therefore logs as tap 1 but asks
        // Cycle for position 0, the second logs as 2 and asks for 1.
        Log("PresentationSample: tap " + std::to_string(*tapsSeen + 1) + " takes index " + std::to_string(FixedIndexList::Cycle(*tapsSeen)) +
            " and a wrapper of " + (value == nullptr ? std::string("nothing") : value->get_name()->ToUTF8()));
        ++*tapsSeen;
        // Must come last, because value refers into the held wrapper. Giving the wrapper back on
        // each tap also means the pool's single starting element is enough.
        bannerRefs->Release(held);
    });
    m_LongPress = std::make_shared<LongPressRecognizer>(0.5f, 1, 1.0f);
    m_LongPress->recognized.Add([](LongPressRecognizer&) { Log("PresentationSample: long press recognized"); });
    m_LongPress->completed.Add([](LongPressRecognizer&) { Log("PresentationSample: long press released"); });
    m_Pan = std::make_shared<PanRecognizer>(0.05f);
    m_Pan->completed.Add([](PanRecognizer& p) {
        // End minus start, so the signs give the direction: from (100, 50) to (160, 30) logs "60.0
        // -20.0".
        const OrvanEngine::Vector2 d = p.get_EndPoint() - p.get_StartPoint();
        Log("PresentationSample: pan ended after " + SampleNumber(d.x, "%.1f") + " " + SampleNumber(d.y, "%.1f") + " pixels");
    });
    m_Pinch = std::make_shared<PinchRecognizer>();
    // Remembers the scale while the pinch goes on, for the completed handler to log. Without any
    // such update the log shows the starting value, 1.000.
    m_Pinch->recognized.Add([this](PinchRecognizer& p) { m_LastPinchScale = p.get_AccumulatedScale(); });
    m_Pinch->completed.Add([this](PinchRecognizer&) {
        Log("PresentationSample: pinch scale " + SampleNumber(m_LastPinchScale));
        if (m_Saved)
            return;
        // Set before the capture, so only the first finished pinch takes a screenshot, and a save
        // that fails isn't tried again.
        m_Saved = true;
        // The last gesture of the sample: what the screen shows, saved beside the data.
        OrvanEngine::Ref<OrvanEngine::Texture2D> shot = ScreenshotUtil::CaptureScreen();
        if (ScreenshotUtil::SaveTexture(shot, kScreenshotName))
            Log("PresentationSample: screenshot " + std::string(kScreenshotName) + " " + std::to_string(shot->get_width()) + " x " +
                std::to_string(shot->get_height()));
        // Outside the test above, so the captured texture is released whether or not it was saved.
        OrvanEngine::Object::Destroy(shot);
    });
    m_AngleSwipe = std::make_shared<AngleSwipeRecognizer>(0.2f);
    m_AngleSwipe->AddDirectionHandler(OrvanEngine::Vector2(0, 1), 30.0f, [](AngleSwipeRecognizer& s) {
        Log("PresentationSample: angle swipe up at " + SampleNumber(s.angle, "%.1f") + " degrees over " + SampleNumber(s.distance) + " cm");
    });
    m_Rotation = std::make_shared<RotationRecognizer>();
    // Each event brings only the change since the last, so the changes are summed: 10, 15 and -5
    // give 20.0 degrees. The completed handler sets the sum back to zero, or the next rotation
    // would start from it.
    m_Rotation->recognized.Add([this](RotationRecognizer& r) { m_Turned += r.deltaRotation; });
    m_Rotation->completed.Add([this](RotationRecognizer&) {
        Log("PresentationSample: rotation " + SampleNumber(m_Turned, "%.1f") + " degrees");
        m_Turned = 0.0f;
    });
    // Corners in design units (320 x 180), scaled to the screen.
    m_Button = std::make_shared<ButtonRecognizer>(ScaledRect(0, 0, 40, 20));
    m_Button->touchedUpInside.Add([](ButtonRecognizer& b) {
        const ScaledRect& f = b.defaultFrame;
        Log("PresentationSample: button pressed, frame x " + SampleNumber(f.x, "%.1f") + ".." + SampleNumber(f.get_Right(), "%.1f") + " y " +
            SampleNumber(f.y, "%.1f") + ".." + SampleNumber(f.get_Top(), "%.1f"));
        ToggleLamp();
    });
    // In the same 320-unit design width, 280 + 40 = 320, so the area ends at the right edge.
    m_Area = std::make_shared<TouchAreaRecognizer>(280, 0, 40, 20);
    m_Area->entered.Add([](TouchAreaRecognizer&) { Log("PresentationSample: area entered"); });
    m_Area->exited.Add([](TouchAreaRecognizer&) { Log("PresentationSample: area exited"); });
    // The one list that both the loop below and OnDestroy walk. A new recognizer has to be added
    // here, or it is neither registered nor removed.
    m_All = {m_Swipe, m_AngleSwipe, m_Tap, m_LongPress, m_Pan, m_Pinch, m_Rotation, m_Button, m_Area};
    // Registration comes after every handler is attached, so no gesture can be recognized with its
    // handler still to come.
    for (const GestureRecognizerRef& r : m_All)
        GestureManager::AddRecognizer(r);
    (void)manager;
}

// The button switches the lamp's look: its first clip on, its second off.
void PresentationSample::ToggleLamp()
{
    // Objects are found by name on each press, which lets the method be static and the button's
    // handler capture nothing. Without the lamp or either component the press does nothing.
    const OrvanEngine::Ref<OrvanEngine::GameObject> lamp = OrvanEngine::GameObject::Find("Lamp");
    const OrvanEngine::Ref<AnimationToggle> toggle = lamp == nullptr ? nullptr : lamp->GetComponent<AnimationToggle>();
    const OrvanEngine::Ref<OrvanEngine::Animation> animation = lamp == nullptr ? nullptr : lamp->GetComponent<OrvanEngine::Animation>();
    if (toggle == nullptr || animation == nullptr)
        return;
    // Before the first switch there is no last state, which counts as off, so the first press
    // turns the lamp on, the second off, the third on.
    const bool on = !toggle->get_LastState().value_or(false);
    toggle->SetState(on);
    std::string text = std::string("PresentationSample: lamp ") + (on ? "on" : "off");
    // Read after SetState, so the log shows what the switch did to each clip. Names that the
    // Animation component has no state for are left out.
    for (const std::string& name : toggle->get_ClipNames())
        if (const OrvanEngine::Ref<OrvanEngine::AnimationState> s = animation->get_Item(OrvanEngine::MakeString(name)))
            text += ", " + name + (s->get_enabled() ? " playing" : " stopped");
    Log(text);
    // Switched off, the lamp shows the sample's title as the banner.
    if (on)
        return;
    const OrvanEngine::Ref<OrvanEngine::GameObject> bannerObject = OrvanEngine::GameObject::Find("Banner");
    if (const OrvanEngine::Ref<TitleBanner> banner = bannerObject == nullptr ? nullptr : bannerObject->GetComponent<TitleBanner>())
        banner->Show(TextUtils::ToUpper(LocalizedText::Get(PresentationCommands::kTitleKey)), "TITLE BANNER", 0, OrvanEngine::Color(1.0f, 0.85f, 0.2f, 1.0f), 0.0f, 1.0f);
}

// Handlers for pinch and rotation hold a raw pointer to the sample, so the recognizers have to
// leave the manager before the sample is gone.
void PresentationSample::OnDestroy()
{
    if (m_OwnAudio)
        Ui::ServiceRegistry::SetObject(Ui::UiService::Audio, nullptr);
    if (m_OwnEffects)
        Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, nullptr);
    if (m_OwnInput)
        ServiceRegistry::SetComponent(GameService::Input, nullptr);
    // The manager may have been destroyed first, for instance as the scene closes; there is then
    // nothing to remove from. The services are cleared above this test so that the early return
    // can't skip them.
    if (GestureManager::get_ExistingInstance() == nullptr)
        return;
    for (const GestureRecognizerRef& r : m_All)
        if (r)
            GestureManager::RemoveRecognizer(r);
}
} // namespace Game
