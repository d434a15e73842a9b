/*
 * Keeps the player's social network session and the ranking rows built from it. Awake starts the
 * kit; the start routine and each log-in that connects then run the same data routine, which loads
 * the own profile, its picture, the friends and their records in turn and tells the listeners. Kit
 * callbacks write their answers into optionals (m_InitState, m_LoginState, ProfileState,
 * FriendsState) and the routines poll these: unset means still waiting, false means answered with
 * a failure. m_Entries is the shared row list, cleared and refilled as a whole before the friends'
 * change is raised. Picture requests go through a queue of their own, worked off by a single
 * routine.
 */
#include "Game/AppServices/Social/SocialManager.h"

#include <exception>
#include <utility>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/AppServices/Social/SocialProfiles.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/MarketingKits.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
constexpr const char* kLogPrefix = "Social: ";

OrvanEngine::SocialKit& Kit() { return OrvanEngine::SocialKit::Shared(); }

Player* CurrentPlayer()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}

// No menu manager counts as not busy, so a log-in waiting on this is not held up before the menus
// exist.
bool MenusBusy()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return manager && manager->get_IsBusy();
}

// The highlighted row of the player. The level is lifted to at least 1, so a player at level 0 and
// a missing player both give level 1 and score 1. nameIsKey marks the name as a text key rather
// than a name to show as typed.
RankedEntryRef OwnRow(const std::string& id, const std::string& name, bool nameIsKey, const OrvanEngine::Ref<OrvanEngine::Texture>& picture)
{
    auto row = std::make_shared<RankedEntry>();
    row->Entry.Id = id;
    row->Entry.NameIsKey = nameIsKey;
    row->Entry.Name = name;
    const Player* player = CurrentPlayer();
    row->Entry.Level = player ? std::max(1, player->level) : 1;
    row->Entry.SetDefaultAvatar();
    row->Score = row->Entry.Level;
    row->Highlighted = true;
    row->Picture = picture;
    return row;
}

// Adds a copy of each built-in rival at the end, so later changes to a row leave the table
// untouched. Nothing is sorted here: the rows stay in the order they were appended.
void AppendRivals(std::vector<RankedEntryRef>& rows)
{
    for (const RankingEntry& rival : RankingDefaults::RivalEntries())
    {
        auto row = std::make_shared<RankedEntry>();
        row->Entry = rival;
        row->Score = rival.Level;
        rows.push_back(std::move(row));
    }
}
} // namespace

SocialManager::SocialManager() : m_Permissions{kPublicProfile, kUserFriends}, m_Profiles(std::make_shared<App::SocialProfiles>())
{
    // Held as a callable member and tested for being set before it is called. Both conditions are
    // needed: an active sync without a synced session does not count as reachable, and the data
    // routine then does not wait for the records.
    RecordsReachable = [] {
        const OrvanEngine::Ref<App::PlayerSync>& sync = App::Registry::PlayerSync();
        const OrvanEngine::Ref<App::BackendSession>& session = App::Registry::Session();
        return sync != nullptr && sync->get_IsActive() && session != nullptr && session->IsSynced();
    };
}

Event<bool>& SocialManager::LoginResult()
{
    // Made on the first call and not deleted, so a listener that lets go while the program's
    // static objects are destroyed still finds it.
    static auto* event = new Event<bool>();
    return *event;
}

bool SocialManager::SocialEnabled() { return AppSettings::EnableSocialFeatures; }

// Leaves m_InitState true when the kit is already usable or in showcase mode, else unset until the
// kit answers. The manager must already be owned by a shared_ptr: otherwise weak_from_this gives
// an empty pointer, the answer is lost and the start routine keeps waiting.
void SocialManager::Awake()
{
    if (AppSettings::ShowcaseMode && SocialEnabled())
    {
        m_InitState = true;
        return;
    }
    m_InitState.reset();
    OrvanEngine::SocialKit& kit = Kit();
    if (kit.IsInitialized())
    {
        m_InitState = true;
        kit.ActivateApp();
        return;
    }
    // The entry is selected before Init, because the call below reads the app id back from the
    // kit.
    kit.SelectAppEntry(static_cast<size_t>(AppSettings::IsLive ? AppSettings::LiveSocialAppIndex : AppSettings::TestSocialAppIndex));
    const std::weak_ptr<SocialManager> weak = weak_from_this();
    kit.Init(kit.AppId(), !AppSettings::IsLive, kLocale, [weak] {
        if (const std::shared_ptr<SocialManager> self = weak.lock())
            self->OnInitComplete();
    });
}

void SocialManager::OnInitComplete()
{
    // The callback carries no result, so the outcome is read from the kit itself.
    if (Kit().IsInitialized())
    {
        Kit().ActivateApp();
        m_InitState = true;
        return;
    }
    m_InitState = false;
    App::AppLog::Write(std::string(kLogPrefix) + "the kit did not initialise");
}

OrvanEngine::Enumerator SocialManager::CreateStartRoutine() { return StartRoutine(weak_from_this()); }

// Clears the old state, then waits in turn for the player, the kit's answer and any running log-in
// before it settles the session and loads the data. Each wait looks the manager up again and ends
// the routine when it is gone.
OrvanEngine::Enumerator SocialManager::StartRoutine(std::weak_ptr<SocialManager> weak)
{
    if (const std::shared_ptr<SocialManager> self = weak.lock())
    {
        self->m_Profiles->Reset();
        self->m_Entries.clear();
        self->m_IsReady = false;
    }
    // The rows built later take the player's name and level, so nothing goes on without a player.
    while (!CurrentPlayer())
        co_yield nullptr;
    for (;;)
    {
        const std::shared_ptr<SocialManager> self = weak.lock();
        if (!self)
            co_return;
        // Tests that an answer is there, not that it was good: a failed start (false) passes too,
        // and the kit's own log-in state decides further down.
        if (self->m_InitState)
            break;
        co_yield nullptr;
    }
    // A log-in the player asked for meanwhile answers for the session: nothing is refreshed then.
    for (;;)
    {
        const std::shared_ptr<SocialManager> self = weak.lock();
        if (!self)
            co_return;
        if (self->m_LoginsRunning == 0)
            break;
        co_yield nullptr;
    }
    // Again a test for an answer, so a failed log-in ends the start here as well. A connected one
    // has already loaded its friends and set m_IsReady, so its rows are kept; after a failed one
    // m_IsReady is still false, and the list gets the rivals and the local row.
    if (const std::shared_ptr<SocialManager> self = weak.lock(); self && self->m_LoginState)
    {
        Log(std::string(kLogPrefix) + "the start found the session a log-in answered");
        if (!self->m_IsReady)
            self->ResetFriends();
        self->m_IsReady = true;
        co_return;
    }
    {
        const std::shared_ptr<SocialManager> self = weak.lock();
        if (!self)
            co_return;
        if (!Kit().IsLoggedIn())
            self->m_LoginState = false;
        else
        {
            // Cleared before the refresh is asked for. Cleared afterwards, it could wipe an answer
            // the kit gives during the call, and the loop below would wait for good.
            self->m_LoginState.reset();
            Kit().RefreshAccessToken([weak](const OrvanEngine::SocialKit::Result& result) {
                if (const std::shared_ptr<SocialManager> s = weak.lock())
                    s->m_LoginState = !result.cancelled && !result.error;
            });
        }
    }
    for (;;)
    {
        const std::shared_ptr<SocialManager> self = weak.lock();
        if (!self)
            co_return;
        // Either answer goes on to the data routine: with no session it resets the friends and
        // marks the manager ready, so the start still ends in a defined state.
        if (self->m_LoginState)
        {
            Log(std::string(kLogPrefix) + "the start found " + (*self->m_LoginState ? "a session" : "no session"));
            break;
        }
        co_yield nullptr;
    }
    OrvanEngine::Enumerator data = SocialDataRoutine(weak);
    while (App::StepNestedRoutine(*data, "The social data"))
        co_yield data->get_Current();
}

OrvanEngine::Enumerator SocialManager::Login(const std::string& source) { return LoginRoutine(weak_from_this(), source); }

// Asks the kit, waits for the answer, loads the data when connected and raises SocialLoginFinished
// last. A log-in turned down at the top returns before it is reported or counted, so it raises no
// such event.
OrvanEngine::Enumerator SocialManager::LoginRoutine(std::weak_ptr<SocialManager> weak, std::string source)
{
    {
        const std::shared_ptr<SocialManager> self = weak.lock();
        if (!self || !SocialEnabled() || !Kit().IsInitialized())
        {
            Log(std::string(kLogPrefix) + "the log-in from " + source + " is not asked: the kit is not started");
            co_return;
        }
        self->Report(kLoginStarted, source);
        // Counted until the data is loaded, not just until the answer: the start routine waits for
        // zero, which keeps the two from loading the same profiles at once. The decrement near the
        // end is the other half of the pair.
        ++self->m_LoginsRunning;
        self->m_LoginState.reset();
        Kit().LogInWithReadPermissions(self->m_Permissions, [weak](const OrvanEngine::SocialKit::Result& result) {
            if (const std::shared_ptr<SocialManager> s = weak.lock())
                s->OnLoginAnswer(result.cancelled, result.error);
        });
    }
    // The answer, then a menu opening or closing meanwhile, before the data is loaded.
    for (;;)
    {
        const std::shared_ptr<SocialManager> self = weak.lock();
        if (!self)
            co_return;
        if (self->m_LoginState && !MenusBusy())
            break;
        co_yield nullptr;
    }
    bool connected = false;
    if (const std::shared_ptr<SocialManager> self = weak.lock())
    {
        // No yield lies between the loop's test and this line, so the optional still holds its
        // value.
        connected = *self->m_LoginState;
        Log(std::string(kLogPrefix) + "the log-in from " + source + (connected ? " connected" : " failed"));
        // A log-in that connected is reported with the category name as its action, a failed one
        // with an action of its own.
        self->Report(connected ? kCategory : kLoginFailed, source);
    }
    if (connected)
    {
        OrvanEngine::Enumerator data = SocialDataRoutine(weak);
        while (App::StepNestedRoutine(*data, "The social data"))
            co_yield data->get_Current();
    }
    const std::shared_ptr<SocialManager> self = weak.lock();
    if (!self)
        co_return;
    // Lowered before the event, so a listener already sees this log-in as finished.
    --self->m_LoginsRunning;
    if (const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events())
        hub->SocialLoginFinished.Raise(self->m_LoginState.value_or(false));
}

// Turns the kit's answer into m_LoginState, which releases the routine waiting in LoginRoutine. A
// granted answer alone is not enough: without a session in the kit the state still becomes false.
void SocialManager::OnLoginAnswer(bool cancelled, const std::optional<std::string>& error)
{
    // The raw answer of a network log-in carries the session's access token: only the outcome is logged.
    const bool failed = cancelled || error.has_value();
    // Cancelled wins over an error, and an error text is added to either: cancelled with the error
    // "x" logs "cancelled (x)", the error alone logs "refused (x)".
    std::string outcome = cancelled ? "cancelled" : error ? "refused" : "granted";
    if (error && !error->empty())
        outcome += " (" + *error + ")";
    App::AppLog::Write(std::string(kLogPrefix) + "log-in answered: " + outcome);
    if (Kit().IsLoggedIn())
    {
        m_LoginState = !failed;
        return;
    }
    // The event tells its listeners that a log-in was answered, not the session's state: its value is
    // the "asked" true even here, where the kit holds no session. Listeners re-ask IsConnected.
    if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
        core->RaiseSocialStateChanged(SocialSessionState::Connected);
    // Set after the event, so a listener that asks IsConnected meanwhile meets an unset state,
    // which counts as not connected.
    m_LoginState = false;
}

// Runs the log-in on the shared routine host. Without a host the callback gets false before this
// method returns, so a caller must be ready for an answer during the call.
void SocialManager::Connect(const std::string& source, ResultCallback onResult)
{
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = App::Registry::Coroutines();
    if (!host)
    {
        Log(std::string(kLogPrefix) + "no routine host; the log-in from " + source + " is not asked");
        if (onResult)
            onResult(false);
        return;
    }
    host->RunCoroutine(ConnectRoutine(weak_from_this(), source, std::move(onResult)));
}

OrvanEngine::Enumerator SocialManager::ConnectRoutine(std::weak_ptr<SocialManager> weak, std::string source, ResultCallback onResult)
{
    {
        // Stays in scope across the yields below, so the manager is kept alive until the log-in
        // has run to its end.
        const std::shared_ptr<SocialManager> self = weak.lock();
        if (!self)
            co_return;
        OrvanEngine::Enumerator login = self->Login(source);
        while (App::StepNestedRoutine(*login, "The social log-in"))
            co_yield login->get_Current();
    }
    // What the caller learns is whether an account is connected now, not that the routine ran.
    const std::shared_ptr<SocialManager> self = weak.lock();
    // Read from the session rather than from the log-in's course: an attempt that was turned down
    // still gives true when an account was connected before it.
    const bool connected = self && self->IsConnected();
    if (onResult)
        onResult(connected);
}

void SocialManager::Logout(const std::string& source)
{
    if (!SocialEnabled() || !Kit().IsLoggedIn())
        return;
    // The kit goes first. ResetFriends raises the friends' change while m_LoginState still holds
    // its old value, so what IsConnected tells those listeners rests on the kit's session.
    Kit().LogOut();
    ResetFriends();
    m_LoginState = false;
    Log(std::string(kLogPrefix) + "logged out from " + source);
    Report(kLoggedOut, source);
}

// An unset state counts as not connected, so this is false while a log-in or a token refresh waits
// for its answer, even if the kit holds a session.
bool SocialManager::IsConnected() { return SocialEnabled() && Kit().IsLoggedIn() && m_LoginState.value_or(false); }

// Not the opposite of IsConnected: with the social features off, or with a kit session whose state
// is unset or false, both return false.
bool SocialManager::IsDisconnected() { return SocialEnabled() && !Kit().IsLoggedIn(); }

void SocialManager::Report(const std::string& action, const std::string& label) const
{
    const OrvanEngine::Ref<Online::AnalyticsController>& controller = Online::OnlineRegistry::Controller();
    Player* player = CurrentPlayer();
    if (!controller || !player)
        return;
    // A report that fails must not end the log-in it reports.
    try
    {
        controller->TrackSocial(player, action, kCategory, label);
    }
    catch (const std::exception& e)
    {
        LogWarning(std::string(kLogPrefix) + "the " + action + " report was not sent: " + e.what());
    }
}

// Loads in a fixed order: own profile, own picture, friends, then the friends' records. If both
// kit answers are good it rebuilds the rows and raises the events; with no session or a failed
// load it falls through to ResetFriends. Both ways end with m_IsReady true.
OrvanEngine::Enumerator SocialManager::SocialDataRoutine(std::weak_ptr<SocialManager> weak)
{
    bool load = false;
    if (const std::shared_ptr<SocialManager> self = weak.lock())
        load = Kit().IsLoggedIn() && self->m_LoginState.value_or(false);
    else
        co_return;
    if (load)
    {
        {
            const std::shared_ptr<SocialManager> self = weak.lock();
            // Each load answers afresh: a friend the new answer leaves out is no friend any more.
            self->m_Profiles->Reset();
            // Both answers are cleared before the first query, since the loops below take any
            // value they find as the answer to this load.
            self->m_Profiles->ProfileState.reset();
            self->m_Profiles->FriendsState.reset();
            // The callbacks hold the profiles weakly and not the manager, because the profiles are
            // all they write to.
            const std::weak_ptr<App::SocialProfiles> profiles = self->m_Profiles;
            Kit().Graph(App::SocialProfiles::kOwnProfileQuery, [profiles](const OrvanEngine::SocialKit::GraphResult& result) {
                if (const std::shared_ptr<App::SocialProfiles> p = profiles.lock())
                    p->OnOwnProfile(result);
            });
        }
        std::vector<OrvanEngine::Ref<Core::SocialProfile>> own;
        for (;;)
        {
            const std::shared_ptr<SocialManager> self = weak.lock();
            if (!self)
                co_return;
            if (self->m_Profiles->ProfileState)
            {
                const App::SocialProfiles::ProfileRef& profile = self->m_Profiles->OwnProfile;
                // A picture is fetched when the profile loaded, has none yet, and there is a
                // source for it: an address of its own or a picture the kit holds for the id. A
                // failed profile does not stop the friends' query; the two answers are judged
                // together later.
                if (*self->m_Profiles->ProfileState && profile && !profile->Picture && (!profile->PictureUrl.empty() || Kit().HasPicture(profile->Id)))
                    own.push_back(profile);
                break;
            }
            co_yield nullptr;
        }
        if (!own.empty())
        {
            // No callback is passed, as no view waits for this picture. It is fetched before the
            // rows are rebuilt because AddOwnEntry copies the picture from the profile.
            OrvanEngine::Enumerator picture = App::SocialProfiles::CreatePictureRoutine(std::move(own), nullptr);
            while (App::StepNestedRoutine(*picture, "The own picture"))
                co_yield picture->get_Current();
        }
        if (const std::shared_ptr<SocialManager> self = weak.lock())
        {
            const std::weak_ptr<App::SocialProfiles> profiles = self->m_Profiles;
            Kit().Graph(App::SocialProfiles::kFriendsQuery, [profiles](const OrvanEngine::SocialKit::GraphResult& result) {
                if (const std::shared_ptr<App::SocialProfiles> p = profiles.lock())
                    p->OnFriends(result);
            });
        }
        for (;;)
        {
            const std::shared_ptr<SocialManager> self = weak.lock();
            if (!self)
                co_return;
            if (self->m_Profiles->FriendsState)
                break;
            co_yield nullptr;
        }
        bool loaded = false, reachable = false;
        if (const std::shared_ptr<SocialManager> self = weak.lock())
        {
            // One failed answer is enough to drop the whole load: an own profile without friends,
            // or friends without an own profile, ends in ResetFriends.
            loaded = self->m_Profiles->ProfileState.value_or(false) && self->m_Profiles->FriendsState.value_or(false);
            if (loaded)
            {
                // Who of them plays is the server's answer: asked now, and retried apart while the server is away.
                self->StartRecords();
                reachable = self->RecordsReachable && self->RecordsReachable();
            }
        }
        else
            co_return;
        // Held for the records only while the server can answer, and not for long: offline the log-in would never end.
        const float until = OrvanEngine::Time::get_realtimeSinceStartup() + kRecordsHoldSeconds;
        while (reachable)
        {
            const std::shared_ptr<SocialManager> held = weak.lock();
            if (!held)
                co_return;
            // Tested before the deadline, so records that arrived by the last step still count as
            // in time.
            if (held->m_Profiles->RecordsLoaded)
                break;
            // Just the wait ends here. The records routine is not stopped, and the load goes on as
            // a success with the events below.
            if (OrvanEngine::Time::get_realtimeSinceStartup() >= until)
            {
                Log(std::string(kLogPrefix) + "the friends' records did not come within " + std::to_string(static_cast<int>(kRecordsHoldSeconds)) +
                    " s; the log-in ends without them");
                break;
            }
            co_yield nullptr;
        }
        if (const std::shared_ptr<SocialManager> self = loaded ? weak.lock() : nullptr)
        {
            // This lists the rivals and the own row. Friends' rows enter the list through
            // MergeRanking, once ranked rows are handed in.
            self->RebuildEntries();
            // Held here: a listener may load the data again, which replaces the profile.
            const OrvanEngine::Ref<Core::SocialProfile> own = self->m_Profiles->OwnProfile;
            Log(std::string(kLogPrefix) + "the own profile is ready; friends kept: " + std::to_string(self->m_Profiles->FriendProfiles().size()));
            if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
            {
                core->RaiseSocialStateChanged(SocialSessionState::Connected);
                core->RaiseSocialProfileReady(true, own.Get());
            }
            // Set after the events, so during a first load their listeners still find the manager
            // not ready.
            self->m_IsReady = true;
            co_return;
        }
        Log(std::string(kLogPrefix) + "the social data did not load; no friends are kept");
    }
    // Reached without a session or after a failed load. m_LoginState is left alone, so a player
    // whose data did not load stays connected, with the rivals and the local row as the list.
    if (const std::shared_ptr<SocialManager> self = weak.lock())
    {
        self->ResetFriends();
        self->m_IsReady = true;
    }
}

// Replaces a records routine still under way, so that two of them do not fill the same profiles.
// The handle is cleared even without a host, and then no records are fetched.
void SocialManager::StartRecords()
{
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = App::Registry::Coroutines();
    if (m_RecordsRoutine && host)
        host->StopCoroutine(m_RecordsRoutine);
    m_RecordsRoutine = nullptr;
    if (!host)
    {
        Log(std::string(kLogPrefix) + "no routine host; the friends' records are not fetched");
        return;
    }
    m_RecordsRoutine = host->RunCoroutine(App::SocialProfiles::CreateRecordsRoutine(m_Profiles));
}

// Goes back to the rivals and a local row. The records routine is stopped before the profiles are
// reset, otherwise a late answer could write into the emptied profiles.
void SocialManager::ResetFriends()
{
    if (m_RecordsRoutine)
        if (const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = App::Registry::Coroutines())
            host->StopCoroutine(m_RecordsRoutine);
    m_RecordsRoutine = nullptr;
    m_Profiles->Reset();
    m_Entries.clear();
    AppendRivals(m_Entries);
    const Player* player = CurrentPlayer();
    // A shown name is used as typed; an empty one gives the default name's key with NameIsKey set,
    // so the text is looked up rather than printed.
    const bool named = player && !player->profile.displayText.empty();
    m_Entries.push_back(OwnRow(kLocalId, named ? player->profile.displayText : std::string(Player::kDefaultNameKey), !named, nullptr));
    Log(std::string(kLogPrefix) + "the friends are reset: " + std::to_string(m_Entries.size()) + " rows");
    TellFriendsChanged();
}

void SocialManager::RebuildEntries()
{
    m_Entries.clear();
    AppendRivals(m_Entries);
    AddOwnEntry();
    TellFriendsChanged();
}

// Call it once m_Entries is complete: listeners may read the rows while the event is raised.
void SocialManager::TellFriendsChanged() const
{
    Log(std::string(kLogPrefix) + "the friends changed: " + std::to_string(m_Entries.size()) + " rows");
    if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
        core->RaiseFriendsChanged(false);
}

// Adds nothing while there is no own profile, so a list can be without an own row. The row takes
// the network's id, unlike the local row of ResetFriends.
void SocialManager::AddOwnEntry()
{
    const App::SocialProfiles::ProfileRef& own = m_Profiles->OwnProfile;
    if (!own)
        return;
    // A player who kept the default name is listed under the network's name.
    const Player* player = CurrentPlayer();
    const bool named = player && RankingDefaults::IsCustomName(NullableText(player->profile.displayText));
    m_Entries.push_back(OwnRow(own->Id, named ? player->profile.displayText : own->Name, false, own->Picture));
}

// Replaces the list with the given rows that belong to the player or a friend, names filled in
// from the profiles, then the rivals. Given the own row, one friend, a stranger and a null, it
// keeps the first two, adds the rivals behind them and drops the rest.
void SocialManager::MergeRanking(std::vector<RankedEntryRef> rows)
{
    if (!SocialEnabled())
        return;
    m_Entries.clear();
    const App::SocialProfiles::ProfileRef& own = m_Profiles->OwnProfile;
    bool ownSeen = false;
    for (RankedEntryRef& row : rows)
    {
        if (!row)
            continue;
        const bool custom = RankingDefaults::IsCustomName(NullableText(row->Entry.Name));
        // Checked before the friends, so the player's row is highlighted even if the same id were
        // among the profiles. Its level comes from this device and is at least 1; without a player
        // the row keeps the level it came with.
        if (own && row->Entry.Id == own->Id)
        {
            row->Highlighted = true;
            if (!custom)
                row->Entry.Name = own->Name;
            const Player* player = CurrentPlayer();
            row->Entry.Level = player ? std::max(1, player->level) : row->Entry.Level;
            ownSeen = true;
            m_Entries.push_back(std::move(row));
        }
        else if (const App::SocialProfiles::ProfileRef* profile = m_Profiles->Profiles.TryGet(row->Entry.Id))
        {
            if (!custom)
                row->Entry.Name = (*profile)->Name;
            // May still be null: friends' pictures are fetched when a screen calls ShowAvatars,
            // which also stores them in the row.
            row->Picture = (*profile)->Picture;
            m_Entries.push_back(std::move(row));
        }
    }
    // The given rows had none for the player, so one is made from the profile and placed after the
    // friends.
    if (!ownSeen)
        AddOwnEntry();
    AppendRivals(m_Entries);
    Log(std::string(kLogPrefix) + "the merged ranking holds " + std::to_string(m_Entries.size()) + " rows");
    TellFriendsChanged();
}

// Null while not connected, although m_Entries may then hold the rivals and a local row, and null
// for an index past the end.
RankedEntryRef SocialManager::GetEntry(size_t index)
{
    return IsConnected() && index < m_Entries.size() ? m_Entries[index] : nullptr;
}

RankedEntryRef SocialManager::GetOwnEntry()
{
    const App::SocialProfiles::ProfileRef& own = m_Profiles->OwnProfile;
    if (!IsConnected() || !own)
        return nullptr;
    for (const RankedEntryRef& row : m_Entries)
        if (row && row->Entry.Id == own->Id)
            return row;
    return nullptr;
}

// Unlike the getters around it, this does not ask IsConnected, so it can find a profile before the
// session state is settled.
OrvanEngine::Ref<Core::SocialProfile> SocialManager::FindProfileByRecordId(const std::string& serverId) const
{
    return m_Profiles->FindProfileByRecordId(serverId);
}

std::vector<OrvanEngine::Ref<Core::SocialProfile>> SocialManager::GetFriendProfiles()
{
    return IsConnected() ? m_Profiles->FriendProfiles() : std::vector<OrvanEngine::Ref<Core::SocialProfile>>();
}

OrvanEngine::Ref<Core::SocialProfile> SocialManager::GetOwnProfile() { return IsConnected() ? m_Profiles->OwnProfile : nullptr; }

// Pairs views and rows by position; what the longer list has beyond the shorter is ignored. The
// work is queued, so pictures can arrive long after this returns.
void SocialManager::ShowAvatars(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, const std::vector<RankedEntryRef>& entries)
{
    if (!SocialEnabled())
        return;
    ++PictureRequests;
    // Each row with a friend's profile; rows of rivals and strangers have no picture to fetch.
    std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles;
    // These two lists grow in step with profiles, because the callback's index counts fetched
    // profiles, not views. With a rival at position 0 and a friend at 1, the friend's picture
    // comes back as index 0.
    std::vector<std::pair<OrvanEngine::Ref<AvatarImage>, RankedEntryRef>> rows;
    std::vector<int32_t> versions;
    const bool connected = IsConnected();
    for (size_t i = 0; i < avatars.size() && i < entries.size(); ++i)
    {
        const App::SocialProfiles::ProfileRef* profile = connected && entries[i] ? m_Profiles->Profiles.TryGet(entries[i]->Entry.Id) : nullptr;
        if (!profile || !avatars[i])
            continue;
        profiles.push_back(*profile);
        rows.emplace_back(avatars[i], entries[i]);
        // A pooled row shows another entry once reused: its picture is shown only while it shows this one.
        versions.push_back(avatars[i]->get_Version());
    }
    Log(std::string(kLogPrefix) + "pictures asked for " + std::to_string(avatars.size()) + " rows, " + std::to_string(profiles.size()) + " of them friends'");
    StartPictures(std::move(profiles), [rows = std::move(rows), versions = std::move(versions)](size_t i, const OrvanEngine::Ref<OrvanEngine::Texture2D>& picture) {
        // Kept in the row even when the view has moved on; only the drawing depends on the
        // version.
        rows[i].second->Picture = picture;
        if (rows[i].first && rows[i].first->get_Version() == versions[i])
            rows[i].first->Show(rows[i].second->Entry.Avatar, picture);
    });
}

void SocialManager::ShowAvatars(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, const std::vector<OrvanEngine::Ref<Core::SocialProfile>>& friends)
{
    if (!SocialEnabled())
        return;
    ++FriendPictureRequests;
    // Counts every view handed in, also those skipped below for lacking a view or a friend.
    FriendPicturesAsked += static_cast<int32_t>(avatars.size());
    std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles;
    std::vector<std::pair<OrvanEngine::Ref<AvatarImage>, int32_t>> views;
    for (size_t i = 0; i < avatars.size() && i < friends.size(); ++i)
        if (avatars[i] && friends[i])
        {
            profiles.push_back(friends[i]);
            views.emplace_back(avatars[i], avatars[i]->get_Version());
        }
    Log(std::string(kLogPrefix) + std::to_string(avatars.size()) + " friends' pictures asked for");
    StartPictures(std::move(profiles), [views = std::move(views)](size_t i, const OrvanEngine::Ref<OrvanEngine::Texture2D>& picture) {
        if (views[i].first && views[i].first->get_Version() == views[i].second)
            views[i].first->Show(std::string(), picture);
    });
}

// Builds a friends' answer from plain names and hands it to the kit, so it takes the same path as
// a network answer. Ids follow the position: two names become friend-1 and friend-2, and a new
// name in the same place keeps the id.
void SocialManager::SetFriends(const std::vector<std::string>& names)
{
    JsonValue::Array list;
    for (size_t i = 0; i < names.size(); ++i)
    {
        JsonValue::Object profile;
        profile.Set(App::SocialProfiles::kIdKey, JsonValue("friend-" + std::to_string(i + 1)));
        profile.Set(App::SocialProfiles::kNameKey, JsonValue(names[i]));
        list.push_back(JsonValue(std::move(profile)));
    }
    JsonValue::Object answer;
    answer.Set(App::SocialProfiles::kDataKey, JsonValue(std::move(list)));
    SetGraphAnswer(OrvanEngine::SocialKit::kFriendsPath, JsonWrite(JsonValue(std::move(answer))));
}

void SocialManager::SetGraphAnswer(const std::string& path, std::string raw)
{
    OrvanEngine::SocialKit::GraphResult result;
    result.raw = std::move(raw);
    Kit().SetGraphAnswer(path, std::move(result));
    // Not connected, the answer just waits in the kit for the next load. Connected, the data is
    // loaded again now, in a routine that m_LoginsRunning does not count.
    if (!IsConnected())
        return;
    if (const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = App::Registry::Coroutines())
        host->RunCoroutine(SocialDataRoutine(weak_from_this()));
}

void SocialManager::StartPictures(std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles, App::SocialProfiles::PictureShown shown)
{
    if (profiles.empty())
        return;
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = App::Registry::Coroutines();
    if (!host)
    {
        Log(std::string(kLogPrefix) + "no routine host; the pictures are not fetched");
        return;
    }
    // Bounded: a screen asking on every refresh must not grow the queue while a slow server holds it.
    if (m_PictureJobs.size() >= kMaxWaitingPictureJobs)
    {
        m_PictureJobs.pop_front();
        Log(std::string(kLogPrefix) + "the oldest waiting pictures request is dropped");
    }
    m_PictureJobs.push_back({std::move(profiles), std::move(shown)});
    // The token lives as long as the routine holds it, so a live token means the new job will be
    // picked up from the queue.
    if (!m_PicturesRunning.expired())
        return;
    auto running = std::make_shared<int>(0);
    // The manager keeps a weak pointer and the routine gets the strong one. If the host discards
    // the routine early, the token goes with it and the next request starts a new one.
    m_PicturesRunning = running;
    host->RunCoroutine(PicturesRoutine(weak_from_this(), std::move(running)));
}

// Works off the queue one job at a time, oldest first, and ends when it is empty or the manager is
// gone.
OrvanEngine::Enumerator SocialManager::PicturesRoutine(std::weak_ptr<SocialManager> weak, std::shared_ptr<int> running)
{
    for (;;)
    {
        PictureJob job;
        {
            // Locked inside this block alone, so a slow fetch below does not keep the manager
            // alive.
            const std::shared_ptr<SocialManager> self = weak.lock();
            if (!self || self->m_PictureJobs.empty())
            {
                // Let go before the end: a request made from here on starts a routine of its own.
                running.reset();
                co_return;
            }
            // Taken out before the fetch starts, so StartPictures can drop the front of the queue
            // meanwhile without touching the job under way.
            job = std::move(self->m_PictureJobs.front());
            self->m_PictureJobs.pop_front();
        }
        for (OrvanEngine::Enumerator fetch = App::SocialProfiles::CreatePictureRoutine(std::move(job.profiles), std::move(job.shown)); App::StepNestedRoutine(*fetch, "The pictures fetch");)
            co_yield fetch->get_Current();
    }
}
} // namespace Game
