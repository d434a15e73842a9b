/*
 * Describes the online services' script classes to the engine's script image, so that engine
 * messages and texts sent from outside can reach their C++ methods. One call to the builder makes
 * each entry: the class under the "Online" namespace, its MonoBehaviour base, and the messages it
 * answers, given as a name and a member pointer. The function keeps no state; what it knows lives
 * in the builder it is handed.
 */
#include "Game/Online/OnlineClasses.h"

#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Online/NotificationManager.h"
#include "Game/Online/NotificationTestPanel.h"
#include "Game/Online/PurchaseService.h"
#include "Game/Online/RewardedVideoService.h"
#include "ScriptApi/System.h"

namespace Game::Online
{
// Only methods called by message name are listed; a public method such as
// NotificationTestPanel::Initialise is called from C++ and has no entry. The quoted name is plain
// text, so renaming a method here compiles even when a sender still uses the old name.
void RegisterOnlineClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<AnalyticsTracker>("Online", "AnalyticsTracker")
        .Base<MonoBehaviour>()
        .Method("Start", &AnalyticsTracker::Start)
        .Method("OnDestroy", &AnalyticsTracker::OnDestroy)
        .Method("OnApplicationQuit", &AnalyticsTracker::OnApplicationQuit);
    img.Class<AnalyticsController>("Online", "AnalyticsController")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &AnalyticsController::OnEnable)
        .Method("OnDisable", &AnalyticsController::OnDisable)
        .Method("Update", &AnalyticsController::Update);
    img.Class<RewardedVideoService>("Online", "RewardedVideoService")
        .Base<MonoBehaviour>()
        .Method("OnApplicationPause", &RewardedVideoService::OnApplicationPause)
        .Method("OnDestroy", &RewardedVideoService::OnDestroy);
    // Shares one game object with RewardedVideoService, which adds both components in
    // get_Instance. Its messages carry a text argument, unlike the lifecycle messages of the other
    // classes.
    img.Class<AdMediationReceiver>("Online", "AdMediationReceiver")
        .Base<MonoBehaviour>()
        .Method("OnAvailabilityChanged", &AdMediationReceiver::OnAvailabilityChanged)
        .Method("OnSecondAvailabilityChanged", &AdMediationReceiver::OnSecondAvailabilityChanged)
        .Method("OnVideoStarted", &AdMediationReceiver::OnVideoStarted)
        .Method("OnVideoClosed", &AdMediationReceiver::OnVideoClosed)
        .Method("OnVideoRewarded", &AdMediationReceiver::OnVideoRewarded)
        .Method("OnVideoFailed", &AdMediationReceiver::OnVideoFailed);
    img.Class<IosNotificationManager>("Online", "IosNotificationManager")
        .Base<MonoBehaviour>()
        .Method("Update", &IosNotificationManager::Update)
        .Method("OnDestroy", &IosNotificationManager::OnDestroy);
    img.Class<NotificationTestPanel>("Online", "NotificationTestPanel")
        .Base<MonoBehaviour>()
        .Method("Start", &NotificationTestPanel::Start)
        .Method("OnGUI", &NotificationTestPanel::OnGUI)
        .Method("OnDestroy", &NotificationTestPanel::OnDestroy);
    img.Class<StoreMessageReceiver>("Online", "StoreMessageReceiver").Base<MonoBehaviour>().Method("OnStoreMessage", &StoreMessageReceiver::OnStoreMessage);
}
} // namespace Game::Online
