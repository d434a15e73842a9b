/*
 * Asks the game server for messages at certain game moments, cleans the answer, fetches each
 * banner and opens the messages one at a time on a base screen. An event handler calls Query,
 * whose coroutine downloads and parses the answer, prepares each message, appends it to Pending
 * and calls ShowNext. ShowNext opens the front message, or starts a wait when a running sequence
 * holds the screen. The coroutines hold the queue weakly, so the queue must be owned by a
 * shared_ptr and may go away while they wait. Status reports and device registration share the
 * same base address.
 */
#include "Game/AppServices/Messages/ServerMessages.h"

#include <cstring>
#include <utility>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/Messages/MessageServiceRules.h"
#include "Game/AppServices/Social/SocialProfiles.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "ScriptApi/SystemInfo.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Utilities/Web/WebActionClient.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

namespace Game::App
{
namespace
{
// A routine that is null or not an enumerator gives false, so loops written around this end at
// once instead of failing.
bool MessagesStep(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine, const char* what)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step && StepNestedRoutine(*step, what);
}

// Hands the inner routine's yielded value outward, so that the host waits for what the inner
// routine asked for. Meant to follow a MessagesStep that returned true.
OrvanEngine::Ref<OrvanEngine::ScriptObject> MessagesCurrent(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step ? step->get_Current() : nullptr;
}

// Cut to at most `bound` bytes, never inside a character: a cut sequence would show as garbage. True when cut.
bool MessagesCut(std::string& text, size_t bound)
{
    if (text.size() <= bound)
        return false;
    // With a bound of 4, "abc" followed by a two-byte character is 5 bytes long and is cut to the
    // 3 bytes of "abc", so the result may be shorter than the bound.
    text.resize(Utf8BoundedBytes(text, bound));
    return true;
}

// The quoted names are the JSON keys sent to the server; renaming a member is harmless, renaming a
// key changes the request.
struct MessageQueryBody
{
    std::string accountId;
    std::string token;
    std::string trigger;
    static void Describe(JsonFields<MessageQueryBody>& f)
    {
        f("accountId", &MessageQueryBody::accountId)("token", &MessageQueryBody::token)("trigger", &MessageQueryBody::trigger);
    }
};

struct MessageStatusBody
{
    std::string status;
    static void Describe(JsonFields<MessageStatusBody>& f) { f("status", &MessageStatusBody::status); }
};
} // namespace

// An unreadable answer gives an empty list, while one bad record is dropped or trimmed without
// losing its neighbours. What comes back is within the limits on count, text, label and link
// length, so later code does not check them again.
std::vector<ServerMessageRecord> GameServerApi::ParseAnswer(const std::string& text)
{
    std::vector<ServerMessageRecord> read;
    try
    {
        // An array of records, never a text wrapped into one.
        read = JsonRead<std::vector<ServerMessageRecord>>(text, false);
    }
    catch (const std::exception& e)
    {
        LogWarning(std::string(ServerMessageItem::kLogPrefix) + "the answer is not a list of messages: " + ErrorMessage(e));
        return {};
    }
    // Capped before the records are examined, so records dropped further down are not replaced by
    // ones from beyond the limit.
    if (read.size() > kMaxMessages)
    {
        LogWarning(std::string(ServerMessageItem::kLogPrefix) + std::to_string(read.size()) + " messages in one answer; the first " +
                   std::to_string(kMaxMessages) + " are kept");
        read.resize(kMaxMessages);
    }
    std::vector<ServerMessageRecord> kept;
    for (ServerMessageRecord& record : read)
    {
        // An id of dots alone would climb out of the status path.
        if (record.id.empty() || record.id.size() > kMaxIdLength || record.id.find_first_not_of('.') == std::string::npos)
        {
            LogWarning(std::string(ServerMessageItem::kLogPrefix) + "a message without a usable id is dropped");
            continue;
        }
        // The texts shown are the server's: what fits is kept, and a cut is told once for the message.
        std::string cut;
        // The pairs hold pointers to the record's own fields, so the cut changes the record
        // itself. If the title and the body are both too long, the warning lists "title, body".
        for (auto [field, name] : {std::pair{&record.title, "title"}, std::pair{&record.subtitle, "subtitle"}, std::pair{&record.body, "body"}})
            if (MessagesCut(*field, kMaxText))
                cut += (cut.empty() ? "" : ", ") + std::string(name);
        // A cut address would lead elsewhere, so an overlong one is dropped whole.
        if (record.banner.size() > kMaxLink)
        {
            LogWarning(std::string(ServerMessageItem::kLogPrefix) + "the banner of " + record.id + " is too long; it is left out");
            record.banner.clear();
        }
        // Only labelled actions count, so the places the window asks for are the kept ones.
        std::erase_if(record.actions, [](const ServerMessageAction& action) { return action.label.empty() || action.link.size() > kMaxLink; });
        if (record.actions.size() > kMaxActions)
            record.actions.resize(kMaxActions);
        bool labelCut = false;
        for (ServerMessageAction& action : record.actions)
            labelCut = MessagesCut(action.label, kMaxLabel) || labelCut;
        if (labelCut)
            cut += (cut.empty() ? "" : ", ") + std::string("action labels");
        if (!cut.empty())
            LogWarning(std::string(ServerMessageItem::kLogPrefix) + "the " + cut + " of " + record.id + " cut to what fits (" + std::to_string(kMaxText) +
                       " bytes a text, " + std::to_string(kMaxLabel) + " a label)");
        // Moved last, since the warnings above still read record.id.
        kept.push_back(std::move(record));
    }
    return kept;
}

namespace
{
// One path segment of outside text: percent-encoded, and dots alone stay a segment rather than a step up.
std::string MessagesPathSegment(const std::string& text)
{
    if (!text.empty() && text.find_first_not_of('.') == std::string::npos)
    {
        std::string escaped;
        // One escape per dot, so ".." becomes "%2E%2E". Percent-encoding treats dots as unreserved
        // characters, which is why such text is not left to PercentEncode.
        for (size_t i = 0; i < text.size(); ++i)
            escaped += "%2E";
        return escaped;
    }
    return WebActionClient::PercentEncode(text);
}
} // namespace

std::string GameServerApi::StatusPath(const std::string& id) { return MessagesPathSegment(id) + kStatusPathEnd; }

std::string GameServerApi::RegisterPath(const std::string& accountId) { return kRegisterPathStart + MessagesPathSegment(accountId); }

std::string GameServerApi::MapPlatform(const std::string& kind)
{
    static const std::pair<const char*, const char*> names[] = {{"apns", "ios"}, {"fcm", "android"}, {"web", "web"}};
    // The match is exact and case-sensitive: "apns" gives "ios", while "APNS" gets the default
    // platform name.
    for (const auto& [k, name] : names)
        if (kind == k)
            return name;
    return kDefaultPlatformName;
}

std::shared_ptr<ServerRequest<std::string>> GameServerApi::RegisterDevice(const std::string& kind, const std::string& token)
{
    DeviceRegistrationBody body;
    body.pushToken = token;
    body.provider = kind;
    body.platform = MapPlatform(kind);
    body.deviceId = OrvanEngine::ToUTF8(OrvanEngine::SystemInfo::get_deviceUniqueIdentifier());
    // The account id goes into the body and into the path, so the player is read before the
    // address is built below. Without a player the account fields keep their defaults and the
    // request is still made.
    if (const std::shared_ptr<Player> player = CurrentGamePlayer())
    {
        body.accountId = ToText(player->accountId);
        body.token = ToText(player->accountToken);
        body.language = player->pushRegistration.languageCode;
        body.value = player->pushRegistration.value;
    }
    return ServerRequest<std::string>::Post(ComposeBaseUrl() + RegisterPath(body.accountId), body, false);
}

std::string GameServerApi::ComposeBaseUrl()
{
    const MessageServiceSettings& settings = BackendSettings::Data().GameServer;
    const std::string& base = AppSettings::IsLive ? settings.LiveBaseUrl : settings.TestBaseUrl;
    // A configured address wins over the running server services, and an empty GamePath falls back
    // to kGamePath. Callers append their path directly to the result, so it has to end with a
    // separator.
    if (!base.empty())
        return MessageServiceRules::ComposePrefix(base, settings.GamePath.empty() ? std::string(kGamePath) : settings.GamePath);
    const std::shared_ptr<IServerServices>& services = ServerServices::Current();
    // Without server services the result has no host, just the game path; ReportMessageStatus
    // checks for the services before it comes here.
    return (services ? services->GetBaseUrl() : std::string()) + kGamePath + kPathSeparator;
}

std::shared_ptr<MessageQueryRequest> GameServerApi::QueryMessages(const std::string& trigger)
{
    MessageQueryBody body;
    body.trigger = trigger;
    if (const std::shared_ptr<Player> player = CurrentGamePlayer())
    {
        body.accountId = ToText(player->accountId);
        body.token = ToText(player->accountToken);
    }
    return std::make_shared<MessageQueryRequest>(ServerRequest<std::string>::Post(ComposeBaseUrl() + kQueryPath, body, false));
}

// Taking the shared_ptr by value stores it in the coroutine frame, so the request outlives the
// caller's copy across the yields. A null request finishes without a step.
OrvanEngine::Enumerator MessageQueryRequest::Wait(std::shared_ptr<MessageQueryRequest> request)
{
    if (!request)
        co_return;
    if (const std::shared_ptr<ServerRequest<std::string>> call = request->Download)
        while (MessagesStep(call->Routine, "The message query"))
            co_yield MessagesCurrent(call->Routine);
    // Parse reads Download, so it has to run before the reset. After that the request holds its
    // results alone, and another Parse would return an empty list.
    request->Results = request->Parse();
    request->Download.reset();
}

std::vector<ServerMessageRecord> MessageQueryRequest::Parse() const
{
    if (!Download)
        return {};
    // A failed download and an answer without messages both return an empty list; the log line is
    // what tells them apart.
    if (!Download->IsSuccess())
    {
        AppLog::Write(std::string(ServerMessageItem::kLogPrefix) + "the query failed: " + ToText(Download->get_Error()));
        return {};
    }
    return GameServerApi::ParseAnswer(Download->Result);
}

// Fire and forget: the caller gets no result, the outcome is just logged, and a failed report is
// not repeated. Without a coroutine host or server services nothing is sent.
void GameServerApi::ReportMessageStatus(const std::string& id, MessageStatus status)
{
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    if (!host || !ServerServices::Current())
        return;
    MessageStatusBody body;
    body.status = EnumText(status);
    auto call = ServerRequest<std::string>::Post(ComposeBaseUrl() + StatusPath(id), body, false);
    // The lambda takes the call and the text as parameters and captures nothing. Parameters are
    // copied into the coroutine frame, whereas captures would live in the lambda object, which is
    // gone once this statement ends while the routine is still waiting.
    host->RunCoroutine(StartWithCallback(
        [](std::shared_ptr<ServerRequest<std::string>> c, std::string shown) -> OrvanEngine::Enumerator {
            while (MessagesStep(c->Routine, "A message's status"))
                co_yield MessagesCurrent(c->Routine);
            Log(std::string(ServerMessageItem::kLogPrefix) + shown + (c->IsSuccess() ? " reported" : " not reported: " + ToText(c->get_Error())));
        }(call, id.substr(0, kMaxIdLength) + " " + body.status),
        nullptr));
}

// Counts labelled actions, while GetActionLabel and GetActionLink index the whole list. The two
// agree because ParseAnswer has erased the unlabelled ones; a record filled in another way could
// have gaps.
int32_t ServerMessageItem::GetActionCount() const
{
    int32_t count = 0;
    for (const ServerMessageAction& action : Record.actions)
        if (!action.label.empty())
            ++count;
    return count;
}

std::string ServerMessageItem::GetActionLabel(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Record.actions.size())
        ThrowArgumentOutOfRange("Messages: no action at that place");
    return Record.actions[static_cast<size_t>(index)].label;
}

std::string ServerMessageItem::GetActionLink(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Record.actions.size())
        ThrowArgumentOutOfRange("Messages: no action at that place");
    return Record.actions[static_cast<size_t>(index)].link;
}

MessageStatus ServerMessageItem::ActionStatus(int32_t index)
{
    // The index counts from 0, so 1 is the second action and 2 the third. Anything else, including
    // a negative index, is reported as the first.
    return index == 1 ? MessageStatus::SecondAction : index == 2 ? MessageStatus::ThirdAction : MessageStatus::FirstAction;
}

void ServerMessageItem::MarkActionTaken(int32_t index) { GameServerApi::ReportMessageStatus(Record.id, ActionStatus(index)); }

void ServerMessageItem::ReleaseImages()
{
    // Clearing the reference after Destroy makes a second call do nothing.
    if (!Banner)
        return;
    OrvanEngine::Object::Destroy(Banner);
    Banner = nullptr;
}

OrvanEngine::Ref<OrvanEngine::Texture2D> ServerMessageItem::LoadPicture(const std::vector<uint8_t>& bytes, const std::string& id)
{
    // Empty data returns null without a warning; a picture over the byte or side limit, or an
    // unreadable one, returns null with the reason logged.
    if (bytes.empty())
        return nullptr;
    std::string why;
    auto texture = SocialProfiles::ReadBoundedPicture(bytes, kMaxBannerBytes, kMaxBannerSide, why);
    if (!texture)
        LogWarning(std::string(kLogPrefix) + "the banner of " + id + " is not shown: " + why);
    return texture;
}

// Any path that runs to its end sets ImageReady, with or without a picture, so a bad banner delays
// a message but does not block it. The routine uses this item's members across yields, so the
// caller has to keep the item alive, as QueryRoutine does with its local reference.
OrvanEngine::Enumerator ServerMessageItem::CreatePrepareRoutine()
{
    const std::string url = Record.banner;
    if (url.empty())
    {
        ImageReady = true;
        co_return;
    }
    const std::shared_ptr<IServerServices> services = ServerServices::Current();
    // rfind with position 0 is a prefix test, and it is case-sensitive. The services pointer above
    // is a copy so that it stays valid across the yields.
    if (!services || !(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0))
    {
        LogWarning(std::string(kLogPrefix) + "the banner of " + Record.id + " is no web address; it is not fetched");
        ImageFailed = true;
        ImageReady = true;
        co_return;
    }
    // The counter is a member, so a second run of this routine goes on from the earlier count. If
    // the limit were 3 and each try failed with a retryable error, there would be three fetches
    // and two waits, because the last failure leaves before waiting.
    while (BannerTries < kMaxBannerTries)
    {
        ++BannerTries;
        const std::shared_ptr<IWebDownload> download = services->StartGet(url);
        co_yield download->GetYield();
        AppLog::Write(std::string(kLogPrefix) + "banner fetched: " + url);
        const NullableText error = download->GetError();
        if (!error)
        {
            Banner = LoadPicture(download->GetBytes(), Record.id);
            // A picture that arrived but cannot be used is not fetched again. The bytes are read
            // before the download is disposed.
            ImageFailed = !Banner;
            download->Dispose();
            break;
        }
        // The error text was taken into a local above, so it can still be examined after the
        // disposal.
        download->Dispose();
        // A 4xx answer will not change by asking again.
        if (error->rfind("4", 0) == 0)
        {
            LogWarning(std::string(kLogPrefix) + "the banner " + url + " failed for good: " + *error);
            ImageFailed = true;
            break;
        }
        if (BannerTries >= kMaxBannerTries)
        {
            LogWarning(std::string(kLogPrefix) + "the banner " + url + " failed " + std::to_string(BannerTries) + " times; the message joins without it");
            ImageFailed = true;
            break;
        }
        const float until = OrvanEngine::Time::get_realtimeSinceStartup() + kRetrySeconds;
        // Yields nothing until the real-time deadline has passed, so the host gets control back at
        // each step instead of being blocked.
        while (OrvanEngine::Time::get_realtimeSinceStartup() < until)
            co_yield nullptr;
    }
    ImageReady = true;
}

// Returns a reference, so the owner can set or clear the queue through it. It is null until
// someone does.
std::shared_ptr<ServerMessageQueue>& ServerMessageQueue::Current()
{
    static std::shared_ptr<ServerMessageQueue> queue;
    return queue;
}

void ServerMessageQueue::Subscribe()
{
    // Removing the old handlers first lets Subscribe be called again without doubling them, and it
    // also means that a call made with the switch off leaves the queue unsubscribed.
    Unsubscribe();
    // The queue works only while the balance's promotions switch is on.
    if (!Core::ServiceRegistry::get_Balance().PromotionsEnabled)
        return;
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
    {
        events->add_FloorFinished(GameEvent006Handler::BindRaw<&ServerMessageQueue::OnFloorFinished>(this));
        events->add_BoostEnded(GameEvent092Handler::BindRaw<&ServerMessageQueue::OnBoostEnded>(this));
        events->add_ChallengeEnded(GameEvent109Handler::BindRaw<&ServerMessageQueue::OnChallengeEnded>(this));
        events->add_ProgressReborn(GameEvent060Handler::BindRaw<&ServerMessageQueue::OnReborn>(this));
        events->add_PlayerLevelledUp(GameEvent061Handler::BindRaw<&ServerMessageQueue::OnLevelledUp>(this));
        events->add_TutorialStepReported(GameEvent124Handler::BindRaw<&ServerMessageQueue::OnAreaLoadReported>(this));
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->add_MenuChanged(UiEventHandler::BindRaw<&ServerMessageQueue::OnMenuClosed>(this));
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
    {
        hub->SessionStarted += Delegate<void()>::BindRaw<&ServerMessageQueue::OnLoggedIn>(this);
        hub->PlayerIdentified += Delegate<void()>::BindRaw<&ServerMessageQueue::OnLoggedIn>(this);
    }
    // Set even when one of the event sources was missing; calling Subscribe again later picks that
    // source up.
    m_Subscribed = true;
}

// Mirrors Subscribe handler by handler. The events hold this queue by bare pointer, so a handler
// added there has to be removed here too, and this must run before the queue is destroyed.
void ServerMessageQueue::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
    {
        events->remove_FloorFinished(GameEvent006Handler::BindRaw<&ServerMessageQueue::OnFloorFinished>(this));
        events->remove_BoostEnded(GameEvent092Handler::BindRaw<&ServerMessageQueue::OnBoostEnded>(this));
        events->remove_ChallengeEnded(GameEvent109Handler::BindRaw<&ServerMessageQueue::OnChallengeEnded>(this));
        events->remove_ProgressReborn(GameEvent060Handler::BindRaw<&ServerMessageQueue::OnReborn>(this));
        events->remove_PlayerLevelledUp(GameEvent061Handler::BindRaw<&ServerMessageQueue::OnLevelledUp>(this));
        events->remove_TutorialStepReported(GameEvent124Handler::BindRaw<&ServerMessageQueue::OnAreaLoadReported>(this));
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->remove_MenuChanged(UiEventHandler::BindRaw<&ServerMessageQueue::OnMenuClosed>(this));
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
    {
        hub->SessionStarted -= Delegate<void()>::BindRaw<&ServerMessageQueue::OnLoggedIn>(this);
        hub->PlayerIdentified -= Delegate<void()>::BindRaw<&ServerMessageQueue::OnLoggedIn>(this);
    }
    m_Subscribed = false;
}

void ServerMessageQueue::OnFloorFinished(Battlefield* field)
{
    if (!field || !field->floorState)
    {
        LogWarning("Server messages: a floor result without its floor asks for nothing");
        return;
    }
    IGameModel* model = Game::ServiceRegistry::get_Game();
    const Player* player = model ? model->get_Player() : nullptr;
    const Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    // A dead hero means no query for this floor. If there is no model, player or active character,
    // the query still goes out.
    if (hero && hero->IsDead)
        return;
    Query(kFloorTrigger);
}

void ServerMessageQueue::OnAreaLoadReported(Player*, AnyObject, AnyObject, const std::string& step, int64_t)
{
    if (step != TutorialRoutines::FloorTransitionRoutine::kAreaLoadStart)
        Query(kAreaTrigger);
}

void ServerMessageQueue::OnMenuClosed(AnyObject, AnyObject next)
{
    // Back on the main screen: the next message waiting, if any.
    auto* menu = dynamic_cast<CanvasMenuBase*>(next);
    // The cast is null both for no next menu and for one that is no CanvasMenuBase, and either is
    // treated as the main screen. ShowNext checks the top menu again before it opens anything.
    if (!Pending.empty() && (menu == nullptr || MenuIds::IsBaseScreen(menu->MenuId())))
        ShowNext();
}

// Marks are kept per trigger, so different triggers may be in flight together. Three level-ups
// during one pending download send one request.
void ServerMessageQueue::Query(const std::string& trigger)
{
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    if (!host)
        return;
    // A burst of one moment (levels bought at once) asks once: one answer holds all its messages.
    if (m_InFlight.count(trigger))
        return;
    // The routine marks the trigger at its first step, which the start runs at once; a host
    // that cannot start it (inactive) leaves no mark, so the moment is asked again next time.
    host->RunCoroutine(StartWithCallback(QueryRoutine(weak_from_this(), trigger), nullptr));
}

// Static with a weak pointer, so a running query does not keep the queue alive. The answer is
// fetched first; the messages are then prepared and queued one by one.
OrvanEngine::Enumerator ServerMessageQueue::QueryRoutine(std::weak_ptr<ServerMessageQueue> queue, std::string trigger)
{
    // Declared outside the inner block so the messages outlive the in-flight mark, which covers
    // the download but not the banner fetches.
    std::vector<ServerMessageRecord> results;
    {
        // Marked while this routine runs: the trigger may be asked again once this answer came,
        // or the routine was dropped.
        struct InFlightTrigger
        {
            std::weak_ptr<ServerMessageQueue> queue;
            std::string trigger;
            InFlightTrigger(std::weak_ptr<ServerMessageQueue> q, std::string t) : queue(std::move(q)), trigger(std::move(t))
            {
                if (const std::shared_ptr<ServerMessageQueue> self = queue.lock())
                {
                    self->m_InFlight.insert(trigger);
                    ++self->Queries;
                }
            }
            // A copy's destructor would erase the mark while the download is still running.
            InFlightTrigger(const InFlightTrigger&) = delete;
            InFlightTrigger& operator=(const InFlightTrigger&) = delete;
            ~InFlightTrigger()
            {
                if (const std::shared_ptr<ServerMessageQueue> self = queue.lock())
                    self->m_InFlight.erase(trigger);
            }
        };
        // Its destructor runs when the block ends and also when the coroutine frame is destroyed
        // midway, so a stopped host does not leave the trigger blocked.
        const InFlightTrigger inFlight(queue, trigger);
        const std::shared_ptr<MessageQueryRequest> request = GameServerApi::QueryMessages(trigger);
        for (OrvanEngine::Enumerator wait = MessageQueryRequest::Wait(request); StepNestedRoutine(*wait, "The message query");)
            co_yield wait->get_Current();
        results = std::move(request->Results);
    }
    AppLog::Write(std::string(ServerMessageItem::kLogPrefix) + std::to_string(results.size()) + " for " + trigger);
    for (ServerMessageRecord& record : results)
    {
        const auto item = OrvanEngine::New<ServerMessageItem>(std::move(record));
        // Banners are fetched one after another, which keeps the messages in the answer's order; a
        // slow banner holds back those behind it.
        for (OrvanEngine::Enumerator prepare = item->CreatePrepareRoutine(); StepNestedRoutine(*prepare, "A message's banner");)
            co_yield prepare->get_Current();
        // Locked after the waits and released at the end of each pass, so the queue is not held
        // across a yield. If it is gone, the remaining messages are neither queued nor marked
        // delivered.
        const std::shared_ptr<ServerMessageQueue> self = queue.lock();
        if (!self)
            co_return;
        self->Pending.push_back(item);
        item->MarkDelivered();
        Log(std::string(ServerMessageItem::kLogPrefix) + item->GetId() + " queued" + (item->Banner ? " with its banner" : " without a banner"));
        if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
            hub->ServerMessageQueued.Raise();
        // Called last, because it may take this very item out of Pending; the local reference
        // keeps the item usable for the lines above.
        self->ShowNext();
    }
}

OrvanEngine::Enumerator ServerMessageQueue::ReleaseRoutine(std::weak_ptr<ServerMessageQueue> queue)
{
    {
        // Cleared however the wait ends (a stopped host too), so a later refusal waits again.
        struct AwaitingRelease
        {
            std::weak_ptr<ServerMessageQueue> queue;
            ~AwaitingRelease()
            {
                if (const std::shared_ptr<ServerMessageQueue> self = queue.lock())
                    self->m_AwaitingRelease = false;
            }
        };
        const AwaitingRelease awaiting{queue};
        while (IsHeldBySequence())
        {
            // Without this check the routine would keep polling for a queue that no longer exists.
            if (queue.expired())
                co_return;
            co_yield nullptr;
        }
    }
    // Runs after the block has cleared m_AwaitingRelease. If the screen is held again, ShowNext
    // calls ShowWhenReleased, which would return early while the flag was still set.
    if (const std::shared_ptr<ServerMessageQueue> self = queue.lock())
        self->ShowNext();
}

// Keeps a single waiting routine however many messages are refused; when it ends it calls ShowNext
// once, and the following messages come as menus close.
void ServerMessageQueue::ShowWhenReleased()
{
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    if (m_AwaitingRelease || !host)
        return;
    Log(std::string(ServerMessageItem::kLogPrefix) + std::to_string(Pending.size()) + " wait for the sequence holding the screen to end");
    // Set before the start because the routine's first step runs at once and may already clear the
    // flag; setting it afterwards would leave it stuck. It is taken back when the host does not
    // start the routine.
    m_AwaitingRelease = true;
    if (!host->RunCoroutine(StartWithCallback(ReleaseRoutine(weak_from_this()), nullptr)))
        m_AwaitingRelease = false;
}

OrvanEngine::Ref<ServerMessageItem> ServerMessageQueue::PopFirst()
{
    if (Pending.empty())
        return nullptr;
    // The reference is copied before pop_front removes the queue's own.
    OrvanEngine::Ref<ServerMessageItem> first = Pending.front();
    Pending.pop_front();
    return first;
}

bool ServerMessageQueue::IsHeldBySequence()
{
    // The floor's end plays as the runner's queued routines (the cleared floor's ceremonies, then the
    // transition that closes every menu): a message opened between them would be closed unseen.
    if (const TutorialRunner* runner = TutorialRunner::Current())
        if (runner->get_IsRunning() || runner->get_QueueLength() > 0)
            return true;
    const Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    // A non-zero override in the tutorial slot counts as held even when the runner is idle.
    // Without an input controller the screen counts as free.
    return input && input->GetInputOverride(TutorialRoutines::kTutorialInputSlot) != 0;
}

// Returns true just when a message was handed to the menu manager; any refusal leaves Pending as
// it was.
bool ServerMessageQueue::ShowNext()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A busy manager or another menu on top starts no waiting routine: the next menu change or the
    // next queued message tries again. A screen held by a sequence gets its own wait below.
    if (!manager || Pending.empty() || manager->get_IsBusy() || !MenuIds::IsBaseScreen(manager->GetTopMenuId()))
        return false;
    if (IsHeldBySequence())
    {
        ShowWhenReleased();
        return false;
    }
    // Taken out after the checks have passed, so a refused message keeps its place at the front.
    // From here the queue no longer refers to it.
    const OrvanEngine::Ref<ServerMessageItem> item = PopFirst();
    manager->OpenMenu(kWindowId, kContentId, item, false, true, 0.0f);
    return true;
}

// Counts entries whose banner work is finished, whether or not it produced a picture. QueryRoutine
// adds items after preparing them, so its own entries are counted as soon as they are in Pending.
int32_t ServerMessageQueue::GetPendingCount() const
{
    int32_t count = 0;
    for (const OrvanEngine::Ref<ServerMessageItem>& item : Pending)
        if (item && item->IsImageReady())
            ++count;
    return count;
}

namespace
{
constexpr const char* kMessagesUsage = "Messages: the words are query TRIGGER, show and state, not ";

// The words are checked in the constructor, so an unknown verb throws before the operation runs.
// The "query" verb just starts a request; its answer arrives later through the queue.
class MessagesCommand final : public IGameOperation
{
public:
    explicit MessagesCommand(const std::vector<std::string>& words) : m_Verb(ConsoleWords::At(words, 0))
    {
        if (m_Verb == "query")
            m_Trigger = ConsoleWords::At(words, 1);
        else if (m_Verb != "show" && m_Verb != "state")
            ThrowArgument(kMessagesUsage + m_Verb);
    }
    OrvanEngine::Enumerator Run() override
    {
        const std::shared_ptr<ServerMessageQueue>& queue = ServerMessageQueue::Current();
        if (!queue)
            ThrowInvalidOperation("Messages: there is no message queue");
        if (m_Verb == "query")
            queue->Query(m_Trigger);
        else if (m_Verb == "show")
            Log(std::string("Messages: ") + (queue->ShowNext() ? "the next message is shown" : "no message is shown"));
        else
            Log("Messages: " + std::to_string(queue->Pending.size()) + " pending, " + std::to_string(queue->GetPendingCount()) + " ready, " +
                std::to_string(queue->Queries) + " queries");
        // Nothing is yielded, but this statement is what makes Run a coroutine and so able to
        // return an Enumerator.
        co_return;
    }

private:
    std::string m_Verb;
    std::string m_Trigger;
};
} // namespace

// Makes the console word "messages" build a MessagesCommand from the words after it, for example
// "messages state".
void ServerMessageQueue::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("messages"), "MessagesCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<MessagesCommand>(words); });
}
} // namespace Game::App
