#pragma once
// Ties the notification manager's three events to the app services: the push
// registration is kept in the player record and reported to the game server;
// a received notification's action brings the next player sync forward (and
// the competitions' exchange); an opened notification's link is followed at
// once while a floor is in play, else when play on a floor begins.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class FloorState;
}

namespace Game::Online
{
struct ReceivedNotification;
}

namespace Game::App
{
class NotificationBridge : public OrvanEngine::MonoBehaviour
{
public:
    // User-info keys of a notification, and the action texts it may carry.
    static constexpr const char* kLinkKey = "link";
    static constexpr const char* kActionKey = "action";
    static constexpr const char* kSyncAction = "sync";
    static constexpr const char* kExchangeAction = "exchange";
    static constexpr float kSyncSoonSeconds = 3.0f;

    bool Held = false;
    bool ShuttingDown = false;

    // The link of the last opened notification not yet followed.
    static std::optional<std::string>& PendingLink();
    // The action texts: sync 0, exchange 1.
    static std::optional<int32_t> ActionCode(const std::string& action);
    // The provider's number in the registration (apns 1; an unknown one 0).
    static int32_t ProviderValue(const std::string& provider);

    void OnEnable() { Subscribe(); }
    // The manager is made by the notifications' set-up, not here: its events are joined once it exists.
    void Update() { AttachManager(); }
    void OnDisable() { Unsubscribe(); }
    void OnApplicationQuit() { MarkShuttingDown(); }
    void Subscribe();
    void Unsubscribe();
    void MarkShuttingDown() { ShuttingDown = true; }
    // A restart holds the link until play begins again.
    void Hold() { Held = true; }
    void OnGameStarted(FloorState*);
    void FollowPendingLink();
    static void RefreshNotifications();

    void OnPushRegistered(const std::string& provider, const std::string& token);
    void OnNotificationsReceived(const std::vector<Online::ReceivedNotification>& notifications);
    void OnNotificationOpened(const Online::ReceivedNotification& notification);

    // "services push": "Services: push registered R value V language L token N characters pending P held H".
    static std::string StateLine();

private:
    void AttachManager();
    void DetachManager();
    bool m_Subscribed = false;
    // The manager joined (a script object: the manager's header stays out of here).
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Manager;
};
} // namespace Game::App
