#pragma once
// The messages the game server holds for a player until a game trigger releases
// them: the query and status calls (GameServerApi), one message with its banner
// (ServerMessageItem) and the queue that asks on each trigger, prepares the
// banners and hands the next message to the message window (27 with content 54).
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Json.h"
#include "Game/Events/GameEventList.h"
#include "Game/Generic/ServerRequest.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Texture.h"

namespace Game
{
class Battlefield;
class Player;
}

namespace Game::App
{
// What the message window asks of a message.
class IServerMessage : public OrvanEngine::ScriptObject
{
public:
    virtual std::string GetTitle() const = 0;
    virtual std::string GetSubtitle() const = 0;
    virtual std::string GetBody() const = 0;
    virtual OrvanEngine::Ref<OrvanEngine::Texture> GetIcon() const = 0;
    virtual OrvanEngine::Ref<OrvanEngine::Texture> GetBanner() const = 0;
    virtual int32_t GetActionCount() const = 0;
    // Out of range: the argument-out-of-range error.
    virtual std::string GetActionLabel(int32_t index) const = 0;
    virtual std::string GetActionLink(int32_t index) const = 0;
    virtual void ReleaseImages() = 0;
    virtual void MarkShown() = 0;
    virtual void MarkActionTaken(int32_t index) = 0;
    virtual void Dismiss() = 0;
};

struct ServerMessageAction
{
    std::string label;
    std::string link;
    static void Describe(JsonFields<ServerMessageAction>& f) { f("label", &ServerMessageAction::label)("link", &ServerMessageAction::link); }
};

struct ServerMessageRecord
{
    std::string id;
    std::string title;
    std::string subtitle;
    std::string body;
    std::string banner;
    std::vector<ServerMessageAction> actions;
    static void Describe(JsonFields<ServerMessageRecord>& f)
    {
        f("id", &ServerMessageRecord::id)("title", &ServerMessageRecord::title)("subtitle", &ServerMessageRecord::subtitle)("body", &ServerMessageRecord::body)(
            "banner", &ServerMessageRecord::banner)("actions", &ServerMessageRecord::actions);
    }
};

#define GAME_MESSAGE_STATUS(X) X(Delivered, 0) X(Dismissed, 1) X(Shown, 2) X(FirstAction, 3) X(SecondAction, 4) X(ThirdAction, 5)
GAME_ENUM(MessageStatus, "Game.App.MessageStatus", false, GAME_MESSAGE_STATUS)

// A device's push registration as the server keeps it: the account's fields, the token, the
// provider with its number and language, and the platform name the provider maps to.
struct DeviceRegistrationBody
{
    std::string accountId;
    std::string token;
    std::string pushToken;
    std::string provider;
    std::string language;
    int32_t value = 0;
    std::string platform;
    std::string deviceId;
    bool enabled = true;
    static void Describe(JsonFields<DeviceRegistrationBody>& f)
    {
        f("accountId", &DeviceRegistrationBody::accountId)("token", &DeviceRegistrationBody::token)("pushToken", &DeviceRegistrationBody::pushToken)(
            "provider", &DeviceRegistrationBody::provider)("language", &DeviceRegistrationBody::language)("value", &DeviceRegistrationBody::value)(
            "platform", &DeviceRegistrationBody::platform)("deviceId", &DeviceRegistrationBody::deviceId)("enabled", &DeviceRegistrationBody::enabled);
    }
};

// One message query: its download, then (once waited for) the messages it answered.
class MessageQueryRequest
{
public:
    explicit MessageQueryRequest(std::shared_ptr<ServerRequest<std::string>> download) : Download(std::move(download)) {}
    // Released once the answer is read.
    std::shared_ptr<ServerRequest<std::string>> Download;
    // Empty until the wait ends, and after a failure; never absent.
    std::vector<ServerMessageRecord> Results;
    // Runs the download to its end and fills Results from Parse.
    static OrvanEngine::Enumerator Wait(std::shared_ptr<MessageQueryRequest> request);
    // The answer's messages (GameServerApi::ParseAnswer); none after a transport error, which the
    // app-services log is told.
    std::vector<ServerMessageRecord> Parse() const;
};

// Its calls are static; the registry holds one instance, which keeps the records of its last query.
struct GameServerApi
{
    std::vector<ServerMessageRecord> Results;

    // The game path when the settings name none; the endpoints below it.
    static constexpr const char* kGamePath = "messages";
    static constexpr char kPathSeparator = '/';
    static constexpr const char* kQueryPath = "query";
    static constexpr const char* kStatusPathEnd = "/status";
    static constexpr const char* kRegisterPathStart = "devices/";
    // A registration kind without its own name registers as this platform.
    static constexpr const char* kDefaultPlatformName = "android";
    // What one answer may hold: more is cut, with a warning.
    static constexpr size_t kMaxMessages = 16, kMaxActions = 3, kMaxText = 4000, kMaxIdLength = 64;
    // Banner and action addresses beyond this are dropped; action labels are cut to a button's worth.
    static constexpr size_t kMaxLink = 2048, kMaxLabel = 64;

    // The answer's text as a list of messages: a JSON array of records, each with an
    // id of 1 to 64 characters, not dots alone; anything else gives none (and a warning).
    static std::vector<ServerMessageRecord> ParseAnswer(const std::string& text);
    // The address every call starts with: the message service's base for this build (live or
    // testing, ServiceSettings' GameServer), its game path and a separator. Composed at each call.
    // Settings without a base put the service under the backend's base of the moment (which the
    // account log-in may switch) + "messages/"; without server services too, only the path (the
    // call then fails as a transfer).
    static std::string ComposeBaseUrl();
    // The status call's path below the prefix, the id one percent-encoded path segment.
    static std::string StatusPath(const std::string& id);
    // The registration's path below the prefix, the account id one percent-encoded path segment.
    static std::string RegisterPath(const std::string& accountId);
    // The platform name the server keeps for a registration kind.
    static std::string MapPlatform(const std::string& kind);
    // Posts the game player's device registration for the kind and push token (the player's
    // push registration gives the language and number); the caller waits on the request.
    static std::shared_ptr<ServerRequest<std::string>> RegisterDevice(const std::string& kind, const std::string& token);
    // Posts the game player's query for the trigger; the caller waits on the request.
    static std::shared_ptr<MessageQueryRequest> QueryMessages(const std::string& trigger);
    static void ReportMessageStatus(const std::string& id, MessageStatus status);
};

class ServerMessageItem final : public IServerMessage
{
public:
    static constexpr const char* kLogPrefix = "Messages: ";
    // Temporary banner failures are tried this often, then the message joins without it.
    static constexpr int32_t kMaxBannerTries = 3;
    static constexpr float kRetrySeconds = 30.0f;

    explicit ServerMessageItem(ServerMessageRecord record) : Record(std::move(record)) {}

    ServerMessageRecord Record;
    OrvanEngine::Ref<OrvanEngine::Texture2D> Banner;
    bool ImageReady = false;
    bool ImageFailed = false;
    int32_t BannerTries = 0;

    const std::string& GetId() const { return Record.id; }
    std::string GetTitle() const override { return Record.title; }
    std::string GetSubtitle() const override { return Record.subtitle; }
    std::string GetBody() const override { return Record.body; }
    OrvanEngine::Ref<OrvanEngine::Texture> GetIcon() const override { return nullptr; }
    OrvanEngine::Ref<OrvanEngine::Texture> GetBanner() const override { return Banner; }
    int32_t GetActionCount() const override;
    std::string GetActionLabel(int32_t index) const override;
    std::string GetActionLink(int32_t index) const override;
    void ReleaseImages() override;
    void MarkShown() override { GameServerApi::ReportMessageStatus(Record.id, MessageStatus::Shown); }
    void MarkActionTaken(int32_t index) override;
    void Dismiss() override { GameServerApi::ReportMessageStatus(Record.id, MessageStatus::Dismissed); }
    void MarkDelivered() { GameServerApi::ReportMessageStatus(Record.id, MessageStatus::Delivered); }
    bool IsImageReady() const { return ImageReady; }
    // The status an action's place reports: the second and third their own, any other the first's.
    static MessageStatus ActionStatus(int32_t index);
    // Fetches the banner: a permanent failure (4xx) or the last try leaves the message without it.
    OrvanEngine::Enumerator CreatePrepareRoutine();
    // The picture of downloaded bytes, or none (with a warning) when they are no image or over the bounds.
    static constexpr size_t kMaxBannerBytes = 4 << 20;
    static constexpr int32_t kMaxBannerSide = 2048;
    static OrvanEngine::Ref<OrvanEngine::Texture2D> LoadPicture(const std::vector<uint8_t>& bytes, const std::string& id);
};

class ServerMessageQueue : public std::enable_shared_from_this<ServerMessageQueue>
{
public:
    static constexpr const char* kFloorTrigger = "floor_reached";
    // The other game moments the message service can release messages for.
    static constexpr const char* kLoginTrigger = "logged_in";
    static constexpr const char* kBoostEndedTrigger = "boost_ended";
    static constexpr const char* kChallengeEndedTrigger = "challenge_ended";
    static constexpr const char* kRebornTrigger = "reborn";
    static constexpr const char* kLevelTrigger = "level_up";
    static constexpr const char* kAreaTrigger = "area_loaded";
    static constexpr int32_t kWindowId = 27;
    static constexpr int32_t kContentId = 54;

    std::deque<OrvanEngine::Ref<ServerMessageItem>> Pending;
    // Queries started (a host that could not start one counts none).
    int32_t Queries = 0;

    static std::shared_ptr<ServerMessageQueue>& Current();
    void Subscribe();
    void Unsubscribe();
    // A floor's end asks while the active hero stands: a lost floor releases nothing.
    void OnFloorFinished(Battlefield* field);
    // An area's load (event 124) asks at its end, not at its start.
    void OnAreaLoadReported(Player*, AnyObject, AnyObject, const std::string& step, int64_t);
    void OnLoggedIn() { Query(kLoginTrigger); }
    void OnBoostEnded() { Query(kBoostEndedTrigger); }
    void OnChallengeEnded(Player*, int32_t, int32_t) { Query(kChallengeEndedTrigger); }
    void OnReborn(Player*, int32_t, int32_t) { Query(kRebornTrigger); }
    void OnLevelledUp(Player*, bool) { Query(kLevelTrigger); }
    void OnMenuClosed(AnyObject closed, AnyObject next);
    // The floor's end holds the screen (its routines show the ceremonies; the transition closes every
    // menu, holds the tutorial's input and waits for free screens): a message opened then would be
    // closed unseen or, with input off, never be tapped away.
    static bool IsHeldBySequence();
    // A trigger whose query is not answered yet is not asked again.
    void Query(const std::string& trigger);
    OrvanEngine::Ref<ServerMessageItem> PopFirst();
    // Opens the next message over the main screen; false when there is none, a window is up or a
    // sequence holds input.
    bool ShowNext();
    int32_t GetPendingCount() const;
    static void RegisterConsoleWord();

private:
    static OrvanEngine::Enumerator QueryRoutine(std::weak_ptr<ServerMessageQueue> queue, std::string trigger);
    // A show refused while the screen is held waits (one routine at a time) and shows once it is let go.
    void ShowWhenReleased();
    static OrvanEngine::Enumerator ReleaseRoutine(std::weak_ptr<ServerMessageQueue> queue);
    bool m_Subscribed = false;
    bool m_AwaitingRelease = false;
    // Triggers whose query has not been answered yet.
    std::set<std::string> m_InFlight;
};
} // namespace Game::App
