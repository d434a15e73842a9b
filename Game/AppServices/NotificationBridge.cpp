/*
 * Connects the push notification manager to the game: it keeps the device's push registration on
 * the player and sends it to the game server, turns action entries in received notifications into
 * syncs, and follows the link of an opened notification. Subscribe hooks the floor event and then
 * the manager, which may not exist yet, so AttachManager can run again later. An opened link waits
 * in one static slot shared by all instances until a floor is current and Held is off. Each floor
 * entered lifts Held, follows the waiting link and clears the shown notifications.
 */
#include "Game/AppServices/NotificationBridge.h"

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Online/NotificationManager.h"
#include "Game/Screens/Settings/LinkHandler.h"
#include "Game/Utilities/Localization/TextLocalizer.h"

namespace Game::App
{
namespace
{
using RegistrationRequest = ServerRequest<std::string>;

// The first entry with the key wins. The pointer leads into the notification's own data, so it
// must not outlive the notification; null means the key is absent, which differs from an empty
// value.
const std::string* BridgeInfoValue(const Online::ReceivedNotification& n, const char* key)
{
    for (const auto& [k, v] : n.UserData)
        if (k == key)
            return &v;
    return nullptr;
}

// Takes the request by value so that it lives as long as the coroutine does. The outcome only
// reaches the logs.
OrvanEngine::Enumerator BridgeRegistrationWaiter(std::shared_ptr<RegistrationRequest> call)
{
    // A routine that is absent or of another type gives null here; the loop is then skipped and
    // the request's present state is judged as it is.
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(call->Routine.Get());
    while (step && StepNestedRoutine(*step, "The device registration"))
        co_yield step->get_Current();
    if (call->IsSuccess())
    {
        Log("Notifications: the device registration was accepted");
        co_return;
    }
    // At most 300 characters of the error reach the logs.
    const std::string error = "Notifications: the device registration failed: " + ToText(call->get_Error()).substr(0, 300);
    LogError(error);
    AppLog::Write(error);
}

// The manager once made; the bridge never makes it.
Online::NotificationManager* BridgeManager() { return Online::NotificationManager::Exists() ? Online::NotificationManager::get_Instance() : nullptr; }
} // namespace

// A function-local static: a link can be kept before any bridge exists, and it outlasts
// Unsubscribe.
std::optional<std::string>& NotificationBridge::PendingLink()
{
    static std::optional<std::string> link;
    return link;
}

// The empty result means an action this bridge does not handle, which OnNotificationsReceived
// skips. It must stay distinct from 0, which is a valid code.
std::optional<int32_t> NotificationBridge::ActionCode(const std::string& action)
{
    if (action == kSyncAction)
        return 0;
    if (action == kExchangeAction)
        return 1;
    return std::nullopt;
}

int32_t NotificationBridge::ProviderValue(const std::string& provider) { return provider == Online::NotificationManager::kProviderName ? 1 : 0; }

void NotificationBridge::Subscribe()
{
    if (m_Subscribed)
        return;
    const OrvanEngine::Ref<NotificationBridge> self(this);
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
        events->add_FloorEntered(GameEvent001Handler::Bind<&NotificationBridge::OnGameStarted>(self));
    // Must be set before AttachManager, which does nothing while the bridge is not subscribed.
    m_Subscribed = true;
    AttachManager();
}

// Repeatable: the same manager, or none both before and now, changes nothing. When a different
// manager has appeared, the old one is let go before the new one gets the handlers, so none is
// bound twice.
void NotificationBridge::AttachManager()
{
    if (!m_Subscribed)
        return;
    Online::NotificationManager* current = BridgeManager();
    if (static_cast<OrvanEngine::ScriptObject*>(current) == m_Manager.Get())
        return;
    DetachManager();
    if (!current)
        return;
    const OrvanEngine::Ref<NotificationBridge> self(this);
    // The three bindings here and the three removals in DetachManager must name the same events
    // and methods; change them together.
    current->PushTokenReceived += Delegate<void(const std::string&, const std::string&)>::Bind<&NotificationBridge::OnPushRegistered>(self);
    current->NotificationClicked += Delegate<void(const Online::ReceivedNotification&)>::Bind<&NotificationBridge::OnNotificationOpened>(self);
    current->NotificationsReceived += Delegate<void(const std::vector<Online::ReceivedNotification>&)>::Bind<&NotificationBridge::OnNotificationsReceived>(self);
    m_Manager = OrvanEngine::Ref<OrvanEngine::ScriptObject>(current);
}

void NotificationBridge::DetachManager()
{
    // Copied before the field is cleared, because the check and the removals below still need the
    // object.
    const OrvanEngine::Ref<OrvanEngine::ScriptObject> held = m_Manager;
    m_Manager = nullptr;
    // At the program's end the manager may already be gone.
    auto* m = dynamic_cast<Online::NotificationManager*>(held.Get());
    // Handlers are removed only from the manager that is still the current instance.
    if (ShuttingDown || !m || !Online::NotificationManager::Exists() || Online::NotificationManager::get_Instance() != m)
        return;
    const OrvanEngine::Ref<NotificationBridge> self(this);
    m->PushTokenReceived -= Delegate<void(const std::string&, const std::string&)>::Bind<&NotificationBridge::OnPushRegistered>(self);
    m->NotificationClicked -= Delegate<void(const Online::ReceivedNotification&)>::Bind<&NotificationBridge::OnNotificationOpened>(self);
    m->NotificationsReceived -= Delegate<void(const std::vector<Online::ReceivedNotification>&)>::Bind<&NotificationBridge::OnNotificationsReceived>(self);
}

void NotificationBridge::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    // Cleared first, so an AttachManager call from here on hooks nothing.
    m_Subscribed = false;
    const OrvanEngine::Ref<NotificationBridge> self(this);
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
        events->remove_FloorEntered(GameEvent001Handler::Bind<&NotificationBridge::OnGameStarted>(self));
    DetachManager();
}

void NotificationBridge::OnGameStarted(FloorState*)
{
    // Must come before FollowPendingLink, which leaves the link waiting while Held is set.
    Held = false;
    FollowPendingLink();
    RefreshNotifications();
}

void NotificationBridge::FollowPendingLink()
{
    std::optional<std::string>& link = PendingLink();
    if (Held || !link || link->empty())
        return;
    // Copied and cleared before the link is followed: reset destroys the string the reference
    // leads to, and each link is followed once even if following it leads back here.
    const std::string url = *link;
    link.reset();
    // The path and query may name the player: the log gets the host only.
    // The screens' link opener: this namespace has the promotions' LinkHandler too.
    Log("Notifications: following the opened notification's " + ::Game::LinkHandler::Describe(url));
    ::Game::LinkHandler::Follow(url);
}

void NotificationBridge::RefreshNotifications()
{
    Core::IAppBootstrap* bootstrap = Core::ServiceRegistry::get_AppBootstrap();
    // During start-up, or before the manager is initialized, delivered notifications stay as they
    // are.
    if (!bootstrap || bootstrap->IsStartingUp())
        return;
    Online::NotificationManager* m = BridgeManager();
    if (!m || !m->get_IsInitialized())
        return;
    // The player is back in play: the badge follows what is left, and what was delivered is put away.
    Online::NativeNotifications::RefreshIconBadge();
    m->HideAllNotifications();
}

void NotificationBridge::OnPushRegistered(const std::string& provider, const std::string& token)
{
    // The token addresses this device: its length only.
    Log("Notifications: push registration " + provider + " with a token of " + std::to_string(token.size()) + " characters");
    const int32_t value = ProviderValue(provider);
    if (value == 0)
        LogWarning("Notifications: the push provider " + provider.substr(0, 32) + " has no number; it registers as 0");
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    if (!player)
    {
        LogWarning("Notifications: no player to keep the push registration");
        return;
    }
    // The player's record is filled before RegisterDevice is called, since that call takes the
    // language and number from it.
    PushRegistration& r = player->pushRegistration;
    r.token = token;
    const TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer();
    r.languageCode = localizer ? ToText(localizer->get_LanguageCode()) : std::string();
    r.value = value;
    // Says that a token arrived, not that the server accepted it: a failed request does not reset
    // it.
    r.registered = true;
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    // Without a coroutine host, game server or server services the registration stays on the
    // player and is not sent from here.
    if (!host || !Registry::GameServer() || !ServerServices::Current())
        return;
    host->RunCoroutine(StartWithCallback(BridgeRegistrationWaiter(GameServerApi::RegisterDevice(provider, token)), nullptr));
}

void NotificationBridge::OnNotificationsReceived(const std::vector<Online::ReceivedNotification>& notifications)
{
    // Every notification is handled on its own, so two sync actions in one batch call SyncSoon
    // twice.
    for (const Online::ReceivedNotification& n : notifications)
    {
        const std::string* action = BridgeInfoValue(n, kActionKey);
        const std::optional<int32_t> code = action ? ActionCode(*action) : std::nullopt;
        if (!code)
            continue;
        const OrvanEngine::Ref<PlayerSync>& sync = Registry::PlayerSync();
        if (*code == 1)
        {
            Log("Notifications: a notification asks for a sync and the competitions' exchange");
            if (sync != nullptr)
                sync->SyncSoon();
            if (const std::shared_ptr<CompetitionCatalog>& catalog = CompetitionCatalog::Current())
                catalog->RequestExchange();
        }
        else
        {
            Log("Notifications: a notification asks for a sync");
            if (sync != nullptr)
                sync->SyncSoon();
        }
    }
}

void NotificationBridge::OnNotificationOpened(const Online::ReceivedNotification& notification)
{
    // A notification without a link clears the one kept.
    const std::string* link = BridgeInfoValue(notification, kLinkKey);
    // Only the last opened notification counts: opening one with a link and then one without,
    // before a floor is entered, follows nothing.
    PendingLink() = link ? std::optional<std::string>(*link) : std::nullopt;
    Log(std::string("Notifications: opened a notification ") + (link ? "with " + ::Game::LinkHandler::Describe(*link) : std::string("without a link")));
    IGameModel* model = Game::ServiceRegistry::get_Game();
    // With a floor already current the link is followed at once, unless Held; otherwise it waits
    // for OnGameStarted.
    if (model && model->get_CurrentFloor())
        FollowPendingLink();
}

// Works without a player or a bridge, using a default registration and "no" for held. With number
// 1, language "en" and a 152-character token it reads "Services: push registered yes value 1
// language en token 152 characters pending none held no". The token itself is not shown, only its
// length.
std::string NotificationBridge::StateLine()
{
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    const OrvanEngine::Ref<NotificationBridge>& bridge = Registry::NotificationBridge();
    const PushRegistration none;
    const PushRegistration& r = player ? player->pushRegistration : none;
    const std::optional<std::string>& link = PendingLink();
    return std::string("Services: push registered ") + (r.registered ? "yes" : "no") + " value " + std::to_string(r.value) + " language " +
           (r.languageCode.empty() ? std::string("none") : r.languageCode) + " token " + std::to_string(r.token.size()) + " characters pending " +
           (link && !link->empty() ? ::Game::LinkHandler::Describe(*link) : std::string("none")) + " held " +
           (bridge != nullptr && bridge->Held ? "yes" : "no");
}
} // namespace Game::App
