/*
 * Fetches the global and the friends' rankings from the game server, checks their rows and offers
 * them to the ranking list in place of the built-in ones. Log-in events start the global fetch and
 * loaded friend records the friends' one; each is a coroutine that replaces the service's rows on
 * success, after which the current source reloads and the list is told. ServerRankingSource builds
 * the shown lists from those rows and compares fetch counters to see when they are out of date.
 * Friends' rows also feed the climbs, which a level-up updates. Subscribe and Unsubscribe must
 * pair up, because the handlers are bound to a raw this.
 */
#include "Game/AppServices/Social/RankingService.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/Events/GameEvents.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Web/WebActionClient.h"

namespace Game::App
{
namespace ranking_service_detail
{
// Advances the call by one step for the callers' while loops. A routine that is missing or cannot
// be stepped gives false, which ends the loop at once.
bool StepRankingCall(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step && StepNestedRoutine(*step, "The global ranking");
}
// What the inner routine waits on at this step. The outer coroutine yields it onwards, so the host
// waits for the same thing.
OrvanEngine::Ref<OrvanEngine::ScriptObject> RankingCallCurrent(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step ? step->get_Current() : nullptr;
}
// The first `count` code points of a UTF-8 text (a broken sequence counts as one).
std::string FirstCodePoints(const std::string& text, size_t count) { return text.substr(0, Utf8CodePointBytes(text, count)); }
// What the climbs read: the first tab's rows built from the service's friends' rows, the
// player's level and its record's known friend levels; a climb raises event 103.
class FriendClimbSources final : public IRankingSources
{
public:
    // Holds the service weakly, so these sources do not keep it alive after ClearAll. Each use
    // locks the pointer and copes with the service being gone.
    explicit FriendClimbSources(std::weak_ptr<RankingService> service) : m_Service(std::move(service)) {}
    std::string PlayerName() override { return Record().name.value_or(std::string()); }
    int32_t PlayerLevel() override { return Record().level; }
    std::string ProfileName() override { return Record().profile.displayText; }
    // No rows come this way; the climbs get theirs through OnlineEntries.
    std::vector<LevelRankingEntryRef> Friends() override { return {}; }
    bool OnlineAvailable() override { return true; }
    // Connected means here that a friends' answer has been kept; it says nothing about the
    // network's state.
    bool OnlineConnected() override
    {
        const std::shared_ptr<RankingService> service = m_Service.lock();
        return service && service->HasFriendRows;
    }
    // Builds the rows anew on each call and notes the own row's id and name on the way.
    // OnlineOwnId and OnlineProfileName return what the latest call noted, so both are empty
    // before the first one and whenever no row is the player's.
    std::vector<LevelRankingEntryRef> OnlineEntries() override
    {
        std::vector<LevelRankingEntryRef> entries;
        m_OwnId.clear();
        m_OwnName.clear();
        const std::shared_ptr<RankingService> service = m_Service.lock();
        if (!service)
            return entries;
        // The same merge fills the friends' tab, so the climbs see the levels and the order that
        // the list is built from.
        for (const RankedEntryRef& row : RankingService::MergeRanking(service->FriendRows, service->AskedFriends, &Record()))
        {
            auto entry = std::make_shared<LevelRankingEntry>();
            entry->Id = row->Entry.Id;
            entry->Level = row->Entry.Level;
            entry->ShownName = row->Entry.Name;
            entry->IsLocalizedName = row->Entry.NameIsKey;
            entry->IsOwn = row->Highlighted;
            if (row->Highlighted)
            {
                m_OwnId = row->Entry.Id;
                // A localization key is not a name to show, so a row that has only the key gives
                // an empty name.
                m_OwnName = row->Entry.NameIsKey ? std::string() : row->Entry.Name;
            }
            entries.push_back(std::move(entry));
        }
        return entries;
    }
    std::string OnlineOwnId() override { return m_OwnId; }
    std::string OnlineProfileName() override { return m_OwnName; }
    OrderedDict<std::string, int32_t>& KnownLevels() override { return Record().knownFriendLevels; }
    void RaiseClimbed() override
    {
        Log(std::string(RankingService::kLogPrefix) + "a friend passed before is ahead again");
        if (IGameEvents* events = Game::ServiceRegistry::get_Events())
            events->RaiseUnlocksAvailable(UnlockListKind{0});
    }

private:
    // Fetches the current player on each use and keeps it in m_Player, so a reference handed out,
    // such as the one from KnownLevels, stays valid until the next call even if the current player
    // is replaced in between.
    Player& Record()
    {
        m_Player = CurrentGamePlayer();
        return Deref(m_Player.get());
    }
    std::weak_ptr<RankingService> m_Service;
    std::shared_ptr<Player> m_Player;
    std::string m_OwnId, m_OwnName;
};
} // namespace ranking_service_detail

// Returns the pointer by reference, so Setup and ClearAll can assign through it. It is null before
// Setup and after ClearAll, and readers have to test for that.
std::shared_ptr<RankingService>& RankingService::Current()
{
    static std::shared_ptr<RankingService> service;
    return service;
}

// Can be called again: an existing service stays, Subscribe guards against joining twice, and a
// ServerRankingSource already in place is kept along with the lists it has built.
void RankingService::Setup()
{
    if (!Current())
        Current() = std::make_shared<RankingService>();
    Current()->Subscribe();
    if (!std::dynamic_pointer_cast<ServerRankingSource>(IRankingSource::Current()))
        IRankingSource::Current() = std::make_shared<ServerRankingSource>();
}

// Unsubscribes before letting go of the service, as the events would otherwise keep handlers that
// point to a destroyed object. The ranking source stays in place and falls back to the built-in
// rows while there is no service.
void RankingService::ClearAll()
{
    if (Current())
        Current()->Unsubscribe();
    Current() = nullptr;
}

// The game's events and the app's event hub have separate guards. If the hub is not there yet,
// m_Subscribed stays false and a later call can still join it.
void RankingService::Subscribe()
{
    if (m_GameHub.Join())
        Game::ServiceRegistry::get_Events()->add_PlayerLevelledUp(GameEvent061Handler::BindRaw<&RankingService::OnPlayerLevelledUp>(this));
    if (m_Subscribed)
        return;
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
    {
        // A started session and an identified player lead to the same handler, so the global
        // ranking is fetched for each of the two events.
        hub->SessionStarted += Delegate<void()>::BindRaw<&RankingService::OnLoggedIn>(this);
        hub->PlayerIdentified += Delegate<void()>::BindRaw<&RankingService::OnLoggedIn>(this);
        hub->FriendRecordsLoaded += Delegate<void(bool)>::BindRaw<&RankingService::OnFriendRecordsLoaded>(this);
        m_Subscribed = true;
    }
}

void RankingService::Unsubscribe()
{
    if (m_GameHub.Leave())
        Game::ServiceRegistry::get_Events()->remove_PlayerLevelledUp(GameEvent061Handler::BindRaw<&RankingService::OnPlayerLevelledUp>(this));
    if (!m_Subscribed)
        return;
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
    {
        // The delegates are bound to the same methods and object as in Subscribe, so that they
        // match the ones added there.
        hub->SessionStarted -= Delegate<void()>::BindRaw<&RankingService::OnLoggedIn>(this);
        hub->PlayerIdentified -= Delegate<void()>::BindRaw<&RankingService::OnLoggedIn>(this);
        hub->FriendRecordsLoaded -= Delegate<void(bool)>::BindRaw<&RankingService::OnFriendRecordsLoaded>(this);
    }
    // Cleared even when the hub is already gone, so that a later Subscribe joins the next one.
    m_Subscribed = false;
}

void RankingService::OnLoggedIn()
{
    // The global ranking's tab is told at once (it shows what it has) and again when the fetch answers.
    if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
        core->RaiseFriendsChanged(true);
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    if (host)
        host->RunCoroutine(StartWithCallback(CreateGlobalFetch(), nullptr));
}

void RankingService::OnFriendRecordsLoaded(bool loaded)
{
    // A failed load of the records starts nothing, and the rows of the last friends' answer stay
    // in use.
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    if (loaded && host)
        host->RunCoroutine(StartWithCallback(CreateFriendsRanking(), nullptr));
}

// Runs after each friends' fetch that was started, a failed one included. HasFriendRows then lets
// it work on the rows of an earlier answer, and stops it when there has been none.
void RankingService::NoticeClimbs()
{
    if (!CurrentGamePlayer() || !HasFriendRows)
        return;
    // Sources of this kind already in place are kept. weak_from_this works only for an object
    // owned by a shared_ptr, which Setup provides through make_shared.
    if (!std::dynamic_pointer_cast<ranking_service_detail::FriendClimbSources>(IRankingSources::Current()))
        IRankingSources::Current() = std::make_shared<ranking_service_detail::FriendClimbSources>(weak_from_this());
    Climbs.Start();
    Log(std::string(kLogPrefix) + std::to_string(Climbs.PlayersAhead.size()) + " rows at or above the player's level");
}

void RankingService::OnPlayerLevelledUp(Player* player, bool)
{
    // The rows the new level passes are remembered at the level they had.
    if (player && Climbs.IsLoaded && Climbs.OwnEntry && CurrentGamePlayer().get() == player)
        Climbs.SetOwnLevel(player->level);
    // Reports rising levels only: once 12 has been noted, an event for 12 or 11 ends here.
    if (!player || player->level <= LastReportedLevel)
        return;
    // Noted before the report and whatever its outcome, so a level that was not reported is not
    // tried again; the next higher one is.
    LastReportedLevel = player->level;
    Core::IGameCenterService* service = Core::ServiceRegistry::get_GameCenter();
    const bool reported = service && service->ReportScore(player->level);
    Log(std::string(kLogPrefix) + "level " + std::to_string(player->level) + (reported ? " reported" : " not reported"));
}

// Turns the server's list into at most kMaxRows checked entries and keeps its order. A dropped row
// takes up no place, so good rows further down can still fill the list.
std::vector<RankingEntry> RankingService::ReadAnswer(const JsonValue& answer, const std::string& which)
{
    std::vector<RankingEntry> rows;
    if (!answer.IsArray())
    {
        LogWarning(std::string(kLogPrefix) + "the " + which + " ranking is not a list; no rows are kept");
        return rows;
    }
    const JsonValue::Array& list = answer.AsArray();
    if (list.size() > kMaxRows)
        LogWarning(std::string(kLogPrefix) + "the " + which + " ranking holds " + std::to_string(list.size()) + " rows; the first " + std::to_string(kMaxRows) + " are kept");
    for (size_t i = 0; i < list.size() && rows.size() < kMaxRows; ++i)
    {
        const JsonValue& row = list[i];
        // Each lookup falls back to null when the level above it is missing or no object. A
        // malformed row thus reaches the checks below as null pointers and is dropped there.
        const JsonValue* level = row.IsObject() ? row.AsObject().TryGet("level") : nullptr;
        const JsonValue* player = row.IsObject() ? row.AsObject().TryGet("player") : nullptr;
        const JsonValue* id = player && player->IsObject() ? player->AsObject().TryGet("id") : nullptr;
        const JsonValue* name = player && player->IsObject() ? player->AsObject().TryGet("name") : nullptr;
        // A missing level or one that is no number becomes -1, which the range check turns down.
        const double value = level && level->IsNumber() ? level->AsNumber() : -1.0;
        // The range is tested on the double because casting a value that int32_t cannot hold is
        // undefined. 12 passes, 12.5 differs from its floor 12, and 3000000000 lies above
        // 2147483647.
        const bool wholeLevel = std::isfinite(value) && value == std::floor(value) && value >= 0 && value <= 2147483647.0;
        const bool goodId = id && id->IsString() && !id->AsString().empty() && id->AsString().size() <= kMaxIdLength;
        // A missing or null name is accepted and gets the default below; a name of another type
        // drops the row.
        if (!wholeLevel || !goodId || (name && !name->IsNull() && !name->IsString()))
        {
            LogWarning(std::string(kLogPrefix) + which + " row " + std::to_string(i) + " dropped: it needs a whole level and a player id of 1 to 64 characters");
            continue;
        }
        RankingEntry entry;
        entry.Id = id->AsString();
        entry.Level = static_cast<int32_t>(value);
        const std::string shown = name && name->IsString() ? ranking_service_detail::FirstCodePoints(name->AsString(), kMaxNameLength) : std::string();
        // An empty name is treated like a missing one. NameIsKey tells later code that Name holds
        // a localization key to look up and not a text to show.
        entry.NameIsKey = shown.empty();
        entry.Name = entry.NameIsKey ? std::string(RankingDefaults::kDefaultNameKey) : shown;
        entry.SetDefaultAvatar();
        rows.push_back(std::move(entry));
    }
    return rows;
}

std::string RankingService::GlobalPath(const Player* player)
{
    // An empty text has no character other than a dot either, so a null player, an empty
    // environment and ".." all end up as "default".
    const std::string environment = player ? player->serverSettings.environment : std::string();
    // A segment of dots alone would climb the path: it reads as none.
    const bool dotsOnly = environment.find_first_not_of('.') == std::string::npos;
    return std::string(kGlobalPathStart) + (dotsOnly ? std::string("default") : WebActionClient::PercentEncode(environment));
}

// Keeps only a weak pointer to the service while it waits, so a ClearAll during the request can
// destroy it. The lock after the loop decides whether there is still a place for the answer.
OrvanEngine::Enumerator RankingService::CreateGlobalFetch()
{
    namespace rsd = ranking_service_detail;
    const std::weak_ptr<RankingService> weak = weak_from_this();
    std::shared_ptr<Player> player = CurrentGamePlayer();
    auto call = ServerRequest<JsonValue>::GetFrom(GlobalPath(player.get()));
    // The player was needed for the path only. Letting go before the first wait keeps the
    // coroutine from holding a replaced player alive.
    player = nullptr;
    Log(std::string(kLogPrefix) + "fetching the global ranking");
    while (rsd::StepRankingCall(call->Routine))
        co_yield rsd::RankingCallCurrent(call->Routine);
    const std::shared_ptr<RankingService> self = weak.lock();
    if (!self)
        co_return;
    // Counts finished fetches, failed ones too. GetEntries compares this number with the one its
    // global list was built from.
    ++self->Fetches;
    if (call->IsSuccess())
    {
        self->GlobalRows = ReadGlobalAnswer(call->Result);
        self->HasGlobalRows = true;
        Log(std::string(kLogPrefix) + "the global ranking holds " + std::to_string(self->GlobalRows.size()) + " rows");
    }
    else
        Log(std::string(kLogPrefix) + "the global ranking failed: " + ToText(call->get_Error()).substr(0, 200));
    // The rankings are told either way: a failure keeps the rows they had.
    if (const std::shared_ptr<IRankingSource>& source = IRankingSource::Current())
        source->Reload();
    // 1 is the global tab, as in GetEntries. It is told after the reload, so the list finds the
    // new rows when it asks.
    RankingList::RaiseRankingChanged(1);
}

// An empty result means that there is nothing to ask, and CreateFriendsFetch ends without a
// request. GlobalPath differs here: it replaces an unusable segment with a default one.
std::string RankingService::FriendsPath(const Player* player)
{
    // The server keeps the friends' rankings under the player's shown name, asked only once there is an account.
    if (!player || !player->accountId || player->accountId->empty())
        return std::string();
    std::string name = player->profile.displayText;
    // A player without a shown name is asked for under the localized default name. That lookup may
    // come back empty too, which is why the name is tested again below.
    if (name.empty())
        name = LocalizedText::Get(Player::kDefaultNameKey);
    // A dots-only segment would climb out of the path.
    if (name.empty() || name.find_first_not_of('.') == std::string::npos)
        return std::string();
    return std::string(kFriendsPathStart) + WebActionClient::PercentEncode(name);
}

// Takes the friends by value, as the coroutine must own them across its waits: their ids go into
// the body at the start, and the list itself is kept only when the answer has arrived.
OrvanEngine::Enumerator RankingService::CreateFriendsFetch(int32_t mode, std::vector<OrvanEngine::SocialKit::Friend> friends)
{
    namespace rsd = ranking_service_detail;
    const std::weak_ptr<RankingService> weak = weak_from_this();
    std::shared_ptr<Player> player = CurrentGamePlayer();
    const std::string path = FriendsPath(player.get());
    player = nullptr;
    if (path.empty())
    {
        Log(std::string(kLogPrefix) + "no account yet; the friends' ranking is not fetched");
        co_return;
    }
    // Only the ids are sent, in the order of the list. The names stay here, and MergeRanking joins
    // them to the answer's rows by id.
    JsonValue::Array ids;
    for (const OrvanEngine::SocialKit::Friend& f : friends)
        ids.push_back(JsonValue(f.id));
    JsonValue::Object body;
    body.Set("mode", JsonValue(mode));
    body.Set("ids", JsonValue(std::move(ids)));
    auto call = ServerRequest<JsonValue>::PostTo(path, JsonValue(std::move(body)));
    Log(std::string(kLogPrefix) + "fetching the friends' ranking of " + std::to_string(friends.size()) + " friends");
    while (rsd::StepRankingCall(call->Routine))
        co_yield rsd::RankingCallCurrent(call->Routine);
    const std::shared_ptr<RankingService> self = weak.lock();
    if (!self)
        co_return;
    if (call->IsSuccess())
    {
        // The rows and the friends they were asked for are replaced together, so that MergeRanking
        // matches an answer with its own request. After a failure both stay as they were.
        self->FriendRows = ReadAnswer(call->Result, "friends'");
        self->AskedFriends = std::move(friends);
        self->HasFriendRows = true;
        // Counts successes only, unlike Fetches, so a failed fetch does not make the built
        // friends' list look out of date.
        ++self->FriendFetches;
        Log(std::string(kLogPrefix) + "the friends' ranking holds " + std::to_string(self->FriendRows.size()) + " rows");
    }
    else
        Log(std::string(kLogPrefix) + "the friends' ranking failed: " + ToText(call->get_Error()).substr(0, 200));
}

// Tests for a malformed id, a repeated one and a full list in that order, so each friend left out
// is counted under one reason. Once kMaxRows are accepted, a repeat still counts as a repeat and a
// new id as past the limit.
std::vector<OrvanEngine::SocialKit::Friend> RankingService::AskableFriends(std::vector<OrvanEngine::SocialKit::Friend> kit)
{
    // The kit's answer is outside data too: only ids the server can take, each once, at most a ranking's worth.
    std::vector<OrvanEngine::SocialKit::Friend> friends;
    std::unordered_set<std::string> asked;
    size_t malformed = 0, twice = 0, past = 0;
    for (OrvanEngine::SocialKit::Friend& f : kit)
    {
        if (f.id.empty() || f.id.size() > kMaxIdLength)
            ++malformed;
        else if (asked.count(f.id))
            ++twice;
        else if (friends.size() >= kMaxRows)
            ++past;
        else
        {
            // The id is stored before f is moved into the list, since a moved-from string no
            // longer has a value to rely on.
            asked.insert(f.id);
            f.name = ranking_service_detail::FirstCodePoints(f.name, kMaxNameLength);
            friends.push_back(std::move(f));
        }
    }
    // One line for each kind, however long the kit's list.
    if (malformed)
        LogWarning(std::string(kLogPrefix) + std::to_string(malformed) + " of the social kit's friends left out: an id needs 1 to 64 characters");
    if (twice)
        LogWarning(std::string(kLogPrefix) + std::to_string(twice) + " of the social kit's friends left out: the id came before");
    if (past)
        LogWarning(std::string(kLogPrefix) + std::to_string(past) + " of the social kit's friends left out: at most 100 are asked for");
    return friends;
}

// Collects the friends, filters them, waits for the fetch and then passes the result on to the
// climbs, the source and the list. With no friend left after the filter it ends before any
// request, and nothing is told.
OrvanEngine::Enumerator RankingService::CreateFriendsRanking()
{
    namespace rsd = ranking_service_detail;
    // The friends the social connection read from the network's answer.
    std::vector<OrvanEngine::SocialKit::Friend> kit;
    if (const std::shared_ptr<ISocialConnection>& social = ISocialConnection::Current())
        for (const OrvanEngine::Ref<Core::SocialProfile>& profile : social->GetFriendProfiles())
            if (profile)
                kit.push_back({profile->Id, profile->Name});
    std::vector<OrvanEngine::SocialKit::Friend> friends = AskableFriends(std::move(kit));
    if (friends.empty())
    {
        Log(std::string(kLogPrefix) + "no friends play; the friends' ranking is not fetched");
        co_return;
    }
    // The fetch is a coroutine of its own and does nothing until it is stepped. The loop below
    // drives it to its end, so the steps after the loop see the rows it kept. The 1 goes into the
    // request as its mode.
    const OrvanEngine::Ref<OrvanEngine::ScriptObject> fetch = CreateFriendsFetch(1, std::move(friends));
    while (rsd::StepRankingCall(fetch))
        co_yield rsd::RankingCallCurrent(fetch);
    NoticeClimbs();
    if (const std::shared_ptr<IRankingSource>& source = IRankingSource::Current())
        source->Reload();
    // 0 is the friends' tab, as in GetEntries.
    RankingList::RaiseRankingChanged(0);
}

// Builds the friends' tab from the server's rows that belong to the player or to an asked friend,
// and from the built-in rows, sorted by level and ranked from 1. The entries are copies, so the
// service's own rows stay unchanged.
std::vector<RankedEntryRef> RankingService::MergeRanking(const std::vector<RankingEntry>& rows, const std::vector<OrvanEngine::SocialKit::Friend>& friends,
                                                         const Player* player, const std::string& ownSocialName)
{
    // Empty when there is no account; no server row is then taken for the player's.
    const std::string own = player && player->accountId ? *player->accountId : std::string();
    // The player's own row without a name of the server's or the player's: the social network's name, else the default one.
    const auto nameOwn = [&](RankingEntry& entry) {
        // The key is used only when both names are empty. The player's shown name goes before the
        // social one, and only the social one is cut to kMaxNameLength here.
        entry.NameIsKey = player->profile.displayText.empty() && ownSocialName.empty();
        entry.Name = entry.NameIsKey ? std::string(Player::kDefaultNameKey)
                                     : player->profile.displayText.empty() ? ranking_service_detail::FirstCodePoints(ownSocialName, kMaxNameLength)
                                                                           : player->profile.displayText;
    };
    // Points into friends, which does not change during the call. emplace keeps the first friend
    // when an id comes twice.
    std::unordered_map<std::string, const OrvanEngine::SocialKit::Friend*> byId;
    for (const OrvanEngine::SocialKit::Friend& f : friends)
        byId.emplace(f.id, &f);
    std::vector<RankedEntryRef> ranked;
    bool ownSeen = false;
    // The answer is the server's: a friend it lists twice is shown once, by its first row.
    std::unordered_set<std::string> shown;
    for (const RankingEntry& row : rows)
    {
        // The own row is accepted without being among the friends. A non-empty own id also implies
        // that player is set, which the branch for the own row relies on.
        const bool isOwn = !own.empty() && row.Id == own;
        const auto found = byId.find(row.Id);
        const OrvanEngine::SocialKit::Friend* known = found == byId.end() ? nullptr : found->second;
        if (!isOwn && !known)
        {
            LogWarning(std::string(kLogPrefix) + "a friends' row for " + row.Id.substr(0, kMaxIdLength) + " was dropped: no friend has that id");
            continue;
        }
        if (!shown.insert(row.Id).second)
        {
            LogWarning(std::string(kLogPrefix) + "a friends' row for " + row.Id.substr(0, kMaxIdLength) + " was dropped: that id has a row already");
            continue;
        }
        auto entry = std::make_shared<RankedEntry>();
        entry->Entry = row;
        if (isOwn)
        {
            // The player's own row: the server's name unless it has none, the level this device knows.
            ownSeen = true;
            entry->Entry.Level = player->level;
            if (row.NameIsKey)
                nameOwn(entry->Entry);
            entry->Highlighted = true;
        }
        else if (row.NameIsKey && !known->name.empty())
        {
            // The server had no name for this friend, so the one from the friends list is used.
            // When that is empty too, the default key stays.
            entry->Entry.NameIsKey = false;
            entry->Entry.Name = known->name;
        }
        // Taken from the entry and not from the server's row, so the player's row is sorted by the
        // level set above.
        entry->Score = entry->Entry.Level;
        ranked.push_back(std::move(entry));
    }
    // The built-in rows join the server's. Their own row is left out when the server sent one, so
    // that the player is listed once.
    for (RankedEntryRef& row : BuiltInRankingSource::Build(player))
    {
        if (row->Highlighted && ownSeen)
            continue;
        if (row->Highlighted)
            nameOwn(row->Entry);
        ranked.push_back(std::move(row));
    }
    // Higher levels come first, and on equal levels the player's row goes last. The stable sort
    // leaves other ties in the order they were added, server rows before built-in ones. A friend
    // at 7, the player at 9 and a friend at 9 become friend 9, player 9, friend 7.
    std::stable_sort(ranked.begin(), ranked.end(), [](const RankedEntryRef& a, const RankedEntryRef& b) {
        if (a->Score != b->Score)
            return a->Score > b->Score;
        return !a->Highlighted && b->Highlighted;
    });
    // The rank is the position after sorting, so equal levels still get different ranks: the three
    // rows above get 1, 2 and 3.
    for (size_t i = 0; i < ranked.size(); ++i)
        ranked[i]->Entry.Rank = static_cast<int32_t>(i) + 1;
    return ranked;
}

// Keeps the server's order, without sorting or merging. The rank comes from the list's size before
// the row is added, so the first gets 0 + 1 = 1. The player's row is only highlighted and keeps
// the level the server gave.
std::vector<RankedEntryRef> ServerRankingSource::BuildGlobal(const std::vector<RankingEntry>& rows, const Player* player)
{
    const std::string own = player && player->accountId ? *player->accountId : std::string();
    std::vector<RankedEntryRef> ranked;
    ranked.reserve(rows.size());
    for (const RankingEntry& row : rows)
    {
        auto entry = std::make_shared<RankedEntry>();
        entry->Entry = row;
        entry->Entry.Rank = static_cast<int32_t>(ranked.size()) + 1;
        entry->Score = row.Level;
        entry->Highlighted = !own.empty() && row.Id == own;
        ranked.push_back(std::move(entry));
    }
    return ranked;
}

// Tab 0 is the friends' list and tab 1 the global one; another tab, or one without an answer yet,
// comes from the built-in source. A counter that differs from the one a list was built from
// triggers a rebuild first. The result refers to a member, so a later Reload changes the rows
// behind it.
const std::vector<RankedEntryRef>& ServerRankingSource::GetEntries(int32_t tab)
{
    const std::shared_ptr<RankingService>& service = RankingService::Current();
    if (tab == 0 && service && service->HasFriendRows)
    {
        if (m_FriendsBuiltFrom != service->FriendFetches)
            Reload();
        return m_Friends;
    }
    if (tab != 1 || !service || !service->HasGlobalRows)
        return m_BuiltIn.GetEntries(tab);
    if (m_BuiltFrom != service->Fetches)
        Reload();
    return m_Global;
}

// Finds the player by the highlight and not through the parameter. The index counts from 0, while
// ranks count from 1; -1 means that the tab has no row of the player's.
int32_t ServerRankingSource::GetPlayerIndex(int32_t tab, Player*)
{
    const std::vector<RankedEntryRef>& rows = GetEntries(tab);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Highlighted)
            return static_cast<int32_t>(i);
    return -1;
}

// Rebuilds the lists that have an answer and notes the counter each was built from; without that
// note GetEntries would rebuild on every call. The built-in source is reloaded first, even without
// a service, as it then serves all the tabs.
void ServerRankingSource::Reload()
{
    m_BuiltIn.Reload();
    const std::shared_ptr<RankingService>& service = RankingService::Current();
    if (!service)
        return;
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    if (service->HasFriendRows)
    {
        const std::shared_ptr<ISocialConnection>& social = ISocialConnection::Current();
        // The social name matters only for an own row that has no other name. Without a connection
        // or an own profile it is empty, and the default key takes its place.
        const OrvanEngine::Ref<Core::SocialProfile> own = social ? social->GetOwnProfile() : nullptr;
        m_Friends = RankingService::MergeRanking(service->FriendRows, service->AskedFriends, player.get(), own ? own->Name : std::string());
        m_FriendsBuiltFrom = service->FriendFetches;
    }
    // The friends' list is built before this return, so a missing global answer does not hold it
    // back.
    if (!service->HasGlobalRows)
        return;
    m_Global = BuildGlobal(service->GlobalRows, player.get());
    m_BuiltFrom = service->Fetches;
}
} // namespace Game::App
