/*
 * Describes the script classes of the core and app services to the engine's image builder, one
 * chained entry per class. Each entry gives a namespace and a class name as text, then, where
 * needed, the base class, the fields and the methods bound by member pointer. The texts are
 * separate from the C++ identifiers: renaming a class or member in C++ does not change the name
 * registered here, so the two have to be kept in step by hand.
 */
#include "Game/CoreServices/CoreServiceClasses.h"

#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/LogCapture.h"
#include "Game/AppServices/NotificationBridge.h"
#include "Game/AppServices/RtlTextWrapper.h"
#include "Game/AppServices/TextFitApplier.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/CoreServices/AdRewards.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreRecords.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/CoreServices/LoadingView.h"
#include "Game/CoreServices/NotificationSchedule.h"
#include "Game/CoreServices/StartupHosts.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Generic/InspectorAttributes.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/System.h"

namespace Game::Core
{
// Runs as one straight sequence with no conditions, so every class below is entered on each call.
// A new script class needs its own entry here, and a new method or field on a listed class needs
// adding to that class's chain if it is to be registered.
void RegisterCoreServiceClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // Entered ahead of the bootstraps below that name it as their base; keep it first when
    // reordering. Awake is registered here and not repeated in the derived entries.
    img.Class<CoroutineHost>("Core", "CoroutineHost").Base<MonoBehaviour>().Method("Awake", &CoroutineHost::Awake);
    img.Class<CoroutineRunnerComponent>("Core", "CoroutineRunnerComponent").Base<MonoBehaviour>();
    img.Class<AppBootstrap>("Core", "AppBootstrap")
        .Base<CoroutineHost>()
        .Method("Start", &AppBootstrap::Start)
        .Method("OnApplicationPause", &AppBootstrap::OnApplicationPause)
        .Method("OnApplicationFocus", &AppBootstrap::OnApplicationFocus);
    // Adds no methods of its own, so what it has registered comes from CoroutineHost.
    img.Class<DevBootstrap>("Game", "DevBootstrap").Base<CoroutineHost>();
    img.Class<App::ServicesBootstrap>("App", "ServicesBootstrap").Base<CoroutineHost>().Method("OnDestroy", &App::ServicesBootstrap::OnDestroy);
    img.Class<App::BackendSession>("App", "BackendSession").Base<MonoBehaviour>().Method("OnDestroy", &App::BackendSession::OnDestroy);
    img.Class<App::PlayerSync>("App", "PlayerSync").Base<MonoBehaviour>();
    // OnEnable and OnDisable are registered as a pair, as in the other entries that have them;
    // dropping one would leave the other without its counterpart.
    img.Class<App::LogCapture>("App", "LogCapture")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &App::LogCapture::OnEnable)
        .Method("OnDisable", &App::LogCapture::OnDisable)
        .Method("Update", &App::LogCapture::Update);
    img.Class<App::NotificationBridge>("App", "NotificationBridge")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &App::NotificationBridge::OnEnable)
        .Method("OnDisable", &App::NotificationBridge::OnDisable)
        .Method("Update", &App::NotificationBridge::Update)
        .Method("OnApplicationQuit", &App::NotificationBridge::OnApplicationQuit);
    img.Class<App::RtlTextWrapper>("App", "RtlTextWrapper").Base<MonoBehaviour>().Method("OnDestroy", &App::RtlTextWrapper::OnDestroy);
    img.Class<App::TextFitApplier>("App", "TextFitApplier").Base<MonoBehaviour>().Method("OnDestroy", &App::TextFitApplier::OnDestroy);
    img.Class<Ai::AiBootstrap>("Ai", "AiBootstrap").Base<CoroutineHost>();
    img.Class<Mode::ModeBootstrap>("Mode", "ModeBootstrap").Base<CoroutineHost>().Method("OnDestroy", &Mode::ModeBootstrap::OnDestroy);
    img.Class<OptionalServiceComponent>("Core", "OptionalServiceComponent").Base<MonoBehaviour>();
    // Start is the coroutine that loads the bundles and raises IsReady. Without this binding by
    // name, nothing in the loader itself would start it. Its public data members are not
    // registered as fields, since they are filled at run time.
    img.Class<AssetLoader>("Core", "AssetLoader").Base<MonoBehaviour>().Method("Start", &AssetLoader::Start);
    img.Class<TamperProofClock>("Core", "TamperProofClock")
        .Base<MonoBehaviour>()
        .Method("Start", &TamperProofClock::Start)
        .Method("OnApplicationPause", &TamperProofClock::OnApplicationPause)
        .Method("OnApplicationQuit", &TamperProofClock::OnApplicationQuit);
    // The public flag is written out because the attribute list comes after it in the argument
    // order. The attribute offers the names from Easing::kNamesByLine as the choices for this
    // field.
    img.Class<AnimatedSlider>("Ui", "AnimatedSlider")
        .Base<SliderBase>()
        .Field("easing", &AnimatedSlider::easing, OrvanEngine::kScriptFieldPublic, {ListInspectorAttribute::On(Easing::kNamesByLine)});
    img.Class<ChoiceListRow>("Core", "ChoiceListRow")
        .Base<MonoBehaviour>()
        .Field("Background", &ChoiceListRow::Background)
        .Field("Text1", &ChoiceListRow::Text1)
        .Field("Text2", &ChoiceListRow::Text2)
        .Field("Text3", &ChoiceListRow::Text3)
        .Method("OnClick", &ChoiceListRow::OnClick);
    // The row class is entered just before the list that works with it.
    img.Class<ChoiceList>("Core", "ChoiceList")
        .Base<MonoBehaviour>()
        .Field("RowTemplate", &ChoiceList::RowTemplate)
        .Field("RowParent", &ChoiceList::RowParent)
        .Method("Awake", &ChoiceList::Awake);
    img.Class<ListDataAsset>("Game", "ListDataAsset").Base<OrvanEngine::ScriptableObject>().Field("list", &ListDataAsset::list);
    // The first group names the view's registered fields. Of the methods, KeepCurrentChoice and
    // HideChoicePanel are actions on the choice panel, registered by name beside Start.
    img.Class<LoadingView>("Core", "LoadingView")
        .Base<MonoBehaviour>()
        .Field("Fader", &LoadingView::Fader)
        .Field("ChoicePanel", &LoadingView::ChoicePanel)
        .Field("Choices", &LoadingView::Choices)
        .Field("Blocker", &LoadingView::Blocker)
        .Field("ProgressBar", &LoadingView::ProgressBar)
        .Field("TipText", &LoadingView::TipText)
        .Field("Tips", &LoadingView::Tips)
        .Field("TipKeys", &LoadingView::TipKeys)
        .Method("Start", &LoadingView::Start)
        .Method("KeepCurrentChoice", &LoadingView::KeepCurrentChoice)
        .Method("HideChoicePanel", &LoadingView::HideChoicePanel);
    img.Class<TestGameCenterService>("Core", "TestGameCenterService")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &TestGameCenterService::OnEnable)
        .Method("OnDisable", &TestGameCenterService::OnDisable);
    img.Class<GameCenterService>("Core", "GameCenterService").Base<MonoBehaviour>().Method("Awake", &GameCenterService::Awake);
    img.Class<AdRewards>("Core", "AdRewards").Base<MonoBehaviour>().Method("OnEnable", &AdRewards::OnEnable).Method("OnDisable", &AdRewards::OnDisable);
    img.Class<NotificationSchedule>("Core", "NotificationSchedule")
        .Base<MonoBehaviour>()
        .Method("OnApplicationPause", &NotificationSchedule::OnApplicationPause);
    // No base is named in this entry, although the C++ class derives from ScriptObject; the same
    // form is used for the next entry.
    img.Class<SocialProfile>("Core", "SocialProfile");
    img.Class<AdViewRequest>("Game", "AdViewRequest");
    // Only the class and its base are registered, not the Entries member. The colours of the next
    // class are likewise left out and come from their C++ initialisers.
    img.Class<MemeData>("Core", "MemeData").Base<OrvanEngine::ScriptableObject>();
    img.Class<EffectColourSet>("Core", "EffectColourSet").Base<OrvanEngine::ScriptableObject>();
}
} // namespace Game::Core
