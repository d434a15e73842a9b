/*
 * Keeps competitions in two layers: Records, the last list read from the cache or the server, and
 * Entries, the live objects made from it, which also hold the player's outbox and claimed score.
 * The first game-ready event loads the cache, refreshes the entries and starts the poll. Each due
 * poll step gathers the entries with a run and starts an exchange; its answer replaces Records,
 * clears delivered items, refreshes and saves. Records reach Entries only through Refresh, so a
 * change to one shows in the other only after that call. Feed items wait in an outbox, stored on
 * disk, until an exchange delivers them.
 */
#include "Game/AppServices/Content/CompetitionCatalog.h"

#include <algorithm>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/ModeRunOps.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "ScriptApi/Time.h"

namespace Game::App
{
void CompetitionSyncItem::Describe(JsonFields<CompetitionSyncItem>& f) { f("Participant", &CompetitionSyncItem::Participant)("Items", &CompetitionSyncItem::Items); }
void CompetitionExchangeRequest::Describe(JsonFields<CompetitionExchangeRequest>& f) { f("Entries", &CompetitionExchangeRequest::Entries); }
// The quoted names are the keys of the stored runs file, so renaming one cuts off the values
// already saved under it.
void CompetitionRunSide::Describe(JsonFields<CompetitionRunSide>& f) { f("Outbox", &CompetitionRunSide::Outbox)("ClaimedScore", &CompetitionRunSide::ClaimedScore); }

namespace competition_catalog_detail
{
// False also for a null routine or one that is no enumerator, so the caller's waiting loop ends.
bool StepCall(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step && StepNestedRoutine(*step, "The competition exchange");
}
OrvanEngine::Ref<OrvanEngine::ScriptObject> CurrentOf(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step ? step->get_Current() : nullptr;
}
// The names are indexed by the run state's number, so their order must follow the kRun constants;
// 3 reads withdrawn, and a number outside 0 to 6 reads unknown.
const char* RunStateName(int32_t state)
{
    static const char* const kNames[] = {"new", "waiting", "missed", "withdrawn", "running", "finished", "acknowledged"};
    return state >= 0 && state <= 6 ? kNames[state] : "unknown";
}
} // namespace competition_catalog_detail

// Fills the seams with their defaults. SendExchange stays empty on purpose: StartExchange takes an
// empty one as the sign to run its own routine.
CompetitionCatalog::CompetitionCatalog()
{
    Now = [] { return OrvanEngine::Time::get_realtimeSinceStartup(); };
    // Looked up on each call rather than kept, because a restart replaces the player.
    CurrentPlayer = [] {
        auto* model = dynamic_cast<GameModel*>(Game::ServiceRegistry::get_Game());
        return model ? model->player.get() : static_cast<Player*>(nullptr);
    };
    CanExchange = [] {
        const OrvanEngine::Ref<PlayerSync>& sync = Registry::PlayerSync();
        const OrvanEngine::Ref<BackendSession>& session = Registry::Session();
        return sync != nullptr && sync->get_IsActive() && session != nullptr && session->IsSynced();
    };
    StartRun = [](Player& player, const ContentInfo& definition) { return ModeOps::AddRun(&player, definition) != nullptr; };
}

ContentInfo CompetitionCatalog::Definition(const ModeContentEntry& entry)
{
    ContentInfo definition;
    definition.NameKey = entry.Definition.NameKey;
    definition.Data = entry.get_Id();
    // The end saturates rather than wraps for any start the server sends.
    if (entry.Definition.StartTime > 0)
        definition.EndTime = entry.Definition.GetEndTime();
    return definition;
}

std::shared_ptr<CompetitionCatalog>& CompetitionCatalog::Current()
{
    static std::shared_ptr<CompetitionCatalog> catalog;
    return catalog;
}

void CompetitionCatalog::Setup()
{
    if (!Current())
    {
        Current() = std::make_shared<CompetitionCatalog>();
        // The first exchange is due as soon as the clock moves past this moment; until then
        // CanExchange decides whether the poll may use it.
        Current()->NextExchangeTime = Current()->Now();
    }
    Current()->Subscribe();
}

void CompetitionCatalog::ClearAll()
{
    // The handlers are bound to the raw pointer, so they must be removed before the last reference
    // goes.
    if (Current())
        Current()->Unsubscribe();
    Current() = nullptr;
}

void CompetitionCatalog::Subscribe()
{
    // Join and Leave pair the two methods: handlers are added only when Join returns true and
    // removed only when Leave does, which keeps a repeated Setup from adding them twice.
    if (!m_GameHub.Join())
        return;
    IGameEvents* events = Game::ServiceRegistry::get_Events();
    events->add_GameReady(GameEvent000Handler::BindRaw<&CompetitionCatalog::OnGameReady>(this));
    events->add_ModeModifierAdded(GameEvent128Handler::BindRaw<&CompetitionCatalog::OnItemObtained>(this));
}

void CompetitionCatalog::Unsubscribe()
{
    if (!m_GameHub.Leave())
        return;
    IGameEvents* events = Game::ServiceRegistry::get_Events();
    events->remove_GameReady(GameEvent000Handler::BindRaw<&CompetitionCatalog::OnGameReady>(this));
    events->remove_ModeModifierAdded(GameEvent128Handler::BindRaw<&CompetitionCatalog::OnItemObtained>(this));
}

void CompetitionCatalog::OnGameReady()
{
    // Initialize returns at once on later events, so without this loop the entries would keep the
    // old player's pointer until the next refresh.
    if (Initialised)
    {
        Player* player = CurrentPlayer ? CurrentPlayer() : nullptr;
        for (const auto& [id, entry] : Entries)
            entry->Owner = player;
    }
    Initialize();
}

void CompetitionCatalog::Initialize()
{
    if (Initialised)
        return;
    // The order matters: Refresh builds the entries from the records Load has read, and it reads
    // the runs file only while Initialised is still false.
    Load();
    Refresh();
    if (!m_PollStarted)
        if (const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines())
        {
            host->RunCoroutine(PollRoutine());
            m_PollStarted = true;
        }
    Initialised = true;
    Log("Competitions: " + std::to_string(Entries.size()) + " known from the cache");
}

void CompetitionCatalog::Load()
{
    try
    {
        const NullableText text = FileStore::ReadText(kCacheFile);
        // Thrown into the handler below so that a missing file and an unreadable one end alike.
        // Records is assigned only after the whole text has been parsed.
        if (!text)
            ThrowFormat("no cache file");
        Records = ReadCompetitionCache(*text);
        Log("Competitions: the cache holds " + std::to_string(Records.size()) + " records");
    }
    catch (const std::exception& e)
    {
        Log(std::string("Competitions: the cache was not read: ") + e.what());
    }
}

// Writes the records and then the run sides; a failure of the first is logged and does not stop
// the second.
void CompetitionCatalog::Save() const
{
    if (!FileStore::WriteText(WriteCompetitionCache(Records), kCacheFile, BuildConfig::EncryptLocalFiles, true))
        LogError("Competitions: the cache could not be written");
    SaveRuns();
}

// Rewrites the whole file from the entries that have a run, so the sides of removed competitions
// drop out by themselves.
void CompetitionCatalog::SaveRuns() const
{
    OrderedDict<std::string, CompetitionRunSide> sides;
    for (const auto& [id, entry] : Entries)
        if (entry->HasRun())
            sides.Set(id, CompetitionRunSide{entry->Outbox, entry->ClaimedScore});
    if (!FileStore::WriteText(JsonWrite(sides), kRunsFile, BuildConfig::EncryptLocalFiles, true))
        LogError("Competitions: the runs could not be written");
}

// Brings Entries in line with Records: imports each record, then handles entries whose record is
// gone, then drops acknowledged runs, and last tells the listeners. The listeners are told on
// every call, even when nothing differs.
void CompetitionCatalog::Refresh()
{
    Player* player = CurrentPlayer ? CurrentPlayer() : nullptr;
    // Outboxes and claims written before a restart come back with their entries.
    OrderedDict<std::string, CompetitionRunSide> sides;
    // Only the first refresh reads the file. Later on the live entries hold the newer outboxes and
    // claims, and reading it again would overwrite them.
    if (!Initialised)
        try
        {
            if (const NullableText text = FileStore::ReadText(kRunsFile))
                sides = JsonRead<OrderedDict<std::string, CompetitionRunSide>>(*text, false);
        }
        catch (const std::exception& e)
        {
            LogWarning(std::string("Competitions: the runs were not read: ") + e.what());
        }
    for (const auto& [id, record] : Records)
    {
        ModeContentEntry& entry = ImportRecord(record, player);
        if (const CompetitionRunSide* side = sides.TryGet(id))
        {
            entry.Outbox = side->Outbox;
            entry.ClaimedScore = side->ClaimedScore;
            // A stored mark below 0 would open tiers no score reached.
            if (entry.ClaimedScore < 0)
            {
                LogWarning("Competitions: the stored claim of " + id + " is " + std::to_string(entry.ClaimedScore) + "; it reads 0");
                entry.ClaimedScore = 0;
            }
        }
    }
    // Ids are collected first and removed afterwards, because removing from Entries inside a loop
    // over it would upset the iteration.
    std::vector<std::string> removed;
    for (const auto& [id, entry] : Entries)
    {
        if (Records.ContainsKey(id))
            continue;
        // An entry with a run outlives its record and is marked withdrawn, so the run still has
        // its entry; one without a run is dropped.
        if (ModeRunRecord* run = entry->GetRun())
        {
            run->state = ModeContentEntry::kRunWithdrawn;
            entry->Status = ModeContentEntry::kWithdrawn;
        }
        else
            removed.push_back(id);
    }
    // An acknowledged run needs its entry no longer, so both go. No id is listed twice: the loop
    // above adds only entries without a run, this one only entries with one.
    for (const auto& [id, entry] : Entries)
        if (const ModeRunRecord* run = entry->GetRun(); run && run->state == ModeContentEntry::kRunAcknowledged)
            removed.push_back(id);
    for (const std::string& id : removed)
    {
        Entries.Remove(id);
        if (player)
            player->modeState.runs.Remove(id);
    }
    // Raised before the events, so a listener that compares versions already sees the new number.
    ++Version;
    CatalogChanged.Raise();
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->RaiseCatalogChanged();
}

// Null has two meanings: before initialisation it comes with an error in the log, while an unknown
// id gives it silently. The pointer belongs to Entries and lasts only until a refresh removes the
// entry.
ModeContentEntry* CompetitionCatalog::Find(const std::string& id)
{
    if (!Initialised)
    {
        LogError(kNotReadyText);
        return nullptr;
    }
    const std::shared_ptr<ModeContentEntry>* entry = Entries.TryGet(id);
    return entry ? entry->get() : nullptr;
}

// Creates the entry or updates it in place, so pointers to a known entry stay valid across an
// exchange. The outbox and claimed score are not touched, as the record does not carry them.
// Afterwards the entry's status moves the player's run along, if there is one.
ModeContentEntry& CompetitionCatalog::ImportRecord(const CompetitionRecord& record, Player* player)
{
    std::shared_ptr<ModeContentEntry>* found = Entries.TryGet(record.Definition.Id);
    ModeContentEntry* entry = nullptr;
    if (found == nullptr)
    {
        auto made = std::make_shared<ModeContentEntry>(record, player, Synchronised);
        entry = made.get();
        Entries.Add(record.Definition.Id, std::move(made));
    }
    else
    {
        entry = found->get();
        entry->Owner = player;
        entry->Definition = record.Definition;
        entry->SetParticipants(record.Participants);
        // At this point the definition and participants are new, while Status still holds its
        // value from the previous import.
        if (entry->IsActive())
            entry->Feed.Merge(record.Feed, Synchronised);
        entry->JoinTime = record.JoinTime;
        entry->ServerNote = record.ServerNote;
        entry->Status = record.Status;
    }
    ModeRunRecord* run = entry->GetRun();
    if (run == nullptr)
        return *entry;
    const int32_t before = run->state;
    // Each case changes the run only from the states it names, so importing the same record again
    // has no further effect. A new run becomes running under a running status and finished under a
    // later finished one; a new run first met with an ended or finished status becomes missed.
    switch (entry->Status)
    {
    case ModeContentEntry::kRunning:
        if (before == ModeContentEntry::kRunNew)
        {
            // Raised while the run still reads new. The next import finds it running, so the event
            // is not repeated for it.
            if (IGameEvents* events = Game::ServiceRegistry::get_Events())
                events->RaiseModeContentUpdated(player, entry);
            run->state = ModeContentEntry::kRunRunning;
        }
        break;
    case ModeContentEntry::kUpcoming:
        if (before == ModeContentEntry::kRunNew)
            run->state = ModeContentEntry::kRunWaiting;
        break;
    case ModeContentEntry::kEnded:
        if (before == ModeContentEntry::kRunNew)
            run->state = ModeContentEntry::kRunMissed;
        break;
    case ModeContentEntry::kFinished:
        if (before == ModeContentEntry::kRunRunning)
            run->state = ModeContentEntry::kRunFinished;
        else if (before == ModeContentEntry::kRunNew)
            run->state = ModeContentEntry::kRunMissed;
        break;
    default:
        break;
    }
    if (run->state != before)
        Log("Competitions: the run of " + entry->get_Id() + " is " + competition_catalog_detail::RunStateName(run->state));
    return *entry;
}

// Walks the eligible competitions in the definitions' sort order. The first becomes the candidate
// and is returned at once if featured; after that only a featured one overlapping the candidate
// can replace it. With A first and not featured, a featured B that overlaps A is offered, while a
// featured C that does not leaves A in place. Null when nothing is eligible.
ModeContentEntry* CompetitionCatalog::PickOffer()
{
    Player* player = CurrentPlayer ? CurrentPlayer() : nullptr;
    std::vector<ModeContentEntry*> sorted;
    for (const auto& [id, entry] : Entries)
        sorted.push_back(entry.get());
    // A stable sort keeps equal definitions in the order of Entries, so the same catalog gives the
    // same offer.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ModeContentEntry* a, const ModeContentEntry* b) { return a->Definition.CompareTo(&b->Definition) < 0; });
    ModeContentEntry* best = nullptr;
    for (ModeContentEntry* e : sorted)
    {
        // Passes over competitions that began no later than the player's first start: with a first
        // start of 500, a start of 500 is skipped and 501 stays. Without a player neither this
        // test nor the next applies.
        if (player && player->modeState.firstStartTime >= e->Definition.StartTime)
            continue;
        if (player && player->modeState.HasEntry(e->get_Id()))
            continue;
        if (e->Status != ModeContentEntry::kRunning && e->Status != ModeContentEntry::kUpcoming)
            continue;
        if (best == nullptr)
        {
            best = e;
            if (e->Definition.Featured)
                return e;
            continue;
        }
        if (e->Definition.Overlaps(best->Definition) && e->Definition.Featured)
            return e;
    }
    return best;
}

// Builds 32 hex digits grouped 8-4-4-4-12, which makes 36 characters with the dashes.
std::string CompetitionCatalog::NewItemId()
{
    // Drawn from the game's seeded generator, so a replay names its items alike.
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i)
    {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            id += '-';
        // The upper bound has to be exclusive, since index 16 is the string's terminating zero.
        // The 32 draws are part of the replay: changing their number shifts what later users of
        // the generator get.
        id += kHex[GameRandom::RangeInt(0, 16)];
    }
    ++m_ItemCounter;
    return id;
}

// Adds an item to the competition's feed, where it shows at once. With queue set it also goes into
// the outbox and so to the server; otherwise it stays local. The author is the player's name,
// which the feed text later matches against the participants, and is empty without a player.
std::optional<ContentFeedItem> CompetitionCatalog::PostFeedItem(const std::string& id, int32_t type, bool queue, const std::string& parameter)
{
    const std::shared_ptr<ModeContentEntry>* found = Entries.TryGet(id);
    if (found == nullptr)
    {
        LogError("Competitions: no competition " + id + " to post to");
        return std::nullopt;
    }
    Player* player = CurrentPlayer ? CurrentPlayer() : nullptr;
    ContentFeedItem item;
    item.Type = type;
    item.Id = NewItemId();
    item.Parameter = parameter;
    item.Author = player ? ToText(player->get_Name()) : std::string();
    if (queue)
        (*found)->Outbox.push_back(item);
    (*found)->Feed.Add(item);
    // Written right away, so an item queued shortly before the game closes is still there to send
    // after the next start.
    if (queue)
        SaveRuns();
    return item;
}

std::optional<ContentFeedItem> CompetitionCatalog::Join(const std::string& id)
{
    // Synchronised turns true only after a successful exchange in this run, so a competition known
    // just from the cache cannot be joined yet.
    if (!Initialised || !Synchronised)
    {
        LogError(kNotReadyText);
        return std::nullopt;
    }
    const std::shared_ptr<ModeContentEntry>* found = Entries.TryGet(id);
    if (found == nullptr)
    {
        LogError("Competitions: no competition " + id + " to join");
        return std::nullopt;
    }
    Player* player = CurrentPlayer ? CurrentPlayer() : nullptr;
    ModeContentEntry& entry = **found;
    // StartRun stands last because it has an effect: the player and the seam are checked before it
    // is called. When it refuses, the entry is left unchanged and nothing is posted.
    if (player == nullptr || !StartRun || !StartRun(*player, Definition(entry)))
        return std::nullopt;
    entry.Owner = player;
    // Gives the update on the next line an empty participant to fill, so the player's standing is
    // present before the next exchange.
    entry.PlayerParticipant.emplace();
    entry.UpdatePlayerParticipant();
    std::optional<ContentFeedItem> item = PostFeedItem(id, ContentFeedItem::kJoined, true, std::string());
    // Only makes the exchange due; the poll's next permitted step sends it, with the join item
    // already in the outbox.
    RequestExchange();
    Log("Competitions: joined " + id);
    return item;
}

int32_t CompetitionCatalog::CountClaimableTiers()
{
    int32_t n = 0;
    for (const auto& [id, entry] : Entries)
        n += entry->CountClaimableTiers();
    return n;
}

// Reports an item gained during the active run. An active run whose id is not in Entries belongs
// to no known competition and posts nothing.
void CompetitionCatalog::OnItemObtained(Player* player, const std::string& key, bool upgraded, int32_t)
{
    if (!Initialised || player == nullptr || !player->modeState.activeRunId)
        return;
    const std::string id = *player->modeState.activeRunId;
    if (Entries.ContainsKey(id))
        PostFeedItem(id, upgraded ? 7 : 6, true, key);
}

bool CompetitionCatalog::PollStep()
{
    // The time test is strict: when the next exchange is set for 147, a step at 147 does nothing
    // and one at 147.5 goes ahead. RequestExchange sets 0, which a running clock has already
    // passed.
    if (ExchangeInFlight || !CanExchange || !CanExchange() || !(NextExchangeTime < Now()))
        return false;
    OrderedDict<std::string, CompetitionSyncItem> sent;
    for (const auto& [id, entry] : Entries)
    {
        if (!entry->HasRun())
            continue;
        // Refreshed just before sending, so the server gets the standing of this moment.
        entry->UpdatePlayerParticipant();
        if (entry->PlayerParticipant)
            sent.Set(id, CompetitionSyncItem{*entry->PlayerParticipant, entry->Outbox});
    }
    // Set before the result is known, so a failed exchange also waits the full delay unless
    // RequestExchange is called.
    NextExchangeTime = Now() + static_cast<float>(BackendSettings::CatalogExchangeDelaySeconds);
    // An empty set is sent as well: the answer brings the record list even when no competition is
    // joined.
    return StartExchange(std::move(sent));
}

// Takes the in-flight flag and passes the entries to the seam or to its own routine. It does not
// look at the time or at CanExchange; PollStep does that for its own calls.
bool CompetitionCatalog::StartExchange(OrderedDict<std::string, CompetitionSyncItem> sent)
{
    if (ExchangeInFlight)
        return false;
    ExchangeInFlight = true;
    if (SendExchange)
    {
        // The flag stays set after this call, so whatever takes the exchange must finish through
        // ApplyExchange or OnExchangeFailed, which clear it.
        SendExchange(std::move(sent));
        return true;
    }
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    if (!host)
    {
        // Given back because nothing was started; a flag left set would block every later
        // exchange.
        ExchangeInFlight = false;
        return false;
    }
    host->RunCoroutine(StartWithCallback(ExchangeRoutine(std::move(sent)), nullptr));
    return true;
}

OrvanEngine::Enumerator CompetitionCatalog::PollRoutine()
{
    // Only a weak reference is held between steps, so the routine does not keep a cleared catalog
    // alive and ends at the first step that finds it gone.
    const std::weak_ptr<CompetitionCatalog> weak = weak_from_this();
    for (;;)
    {
        if (const std::shared_ptr<CompetitionCatalog> self = weak.lock())
            self->PollStep();
        else
            co_return;
        co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(kPollSeconds);
    }
}

// Takes the entries by value, so they live in the routine while the request is under way. They are
// needed again afterwards as the exact list of what was sent.
OrvanEngine::Enumerator CompetitionCatalog::ExchangeRoutine(OrderedDict<std::string, CompetitionSyncItem> sent)
{
    namespace ccd = competition_catalog_detail;
    const std::weak_ptr<CompetitionCatalog> weak = weak_from_this();
    CompetitionExchangeRequest body;
    body.Entries = sent;
    auto call = ServerRequest<JsonValue>::PostTo(kExchangePath, body);
    while (ccd::StepCall(call->Routine))
        co_yield ccd::CurrentOf(call->Routine);
    // Locked only after the wait; if the catalog was dropped meanwhile, the answer is discarded.
    const std::shared_ptr<CompetitionCatalog> self = weak.lock();
    if (!self)
        co_return;
    self->ExchangeInFlight = false;
    if (!call->IsSuccess())
    {
        self->OnExchangeFailed(ToText(call->get_Error()));
        co_return;
    }
    self->ApplyExchange(call->Result, sent);
}

// Changes just the counter and the flag. Records and outboxes stay, which is what lets the next
// exchange carry the same items; the logged error is cut to 200 characters.
void CompetitionCatalog::OnExchangeFailed(const std::string& error)
{
    ++FailedExchanges;
    ExchangeInFlight = false;
    Log("Competitions: the exchange failed: " + error.substr(0, 200));
}

// Takes over the server's list in a fixed order: parse, replace Records, clear the delivered
// items, refresh, save.
bool CompetitionCatalog::ApplyExchange(const JsonValue& answer, const OrderedDict<std::string, CompetitionSyncItem>& sent)
{
    OrderedDict<std::string, CompetitionRecord> records;
    try
    {
        // Parsed into a local first, so an unusable answer leaves Records untouched.
        records = ReadCompetitionAnswer(answer);
    }
    catch (const std::exception& e)
    {
        OnExchangeFailed(e.what());
        return false;
    }
    ExchangeInFlight = false;
    Records = std::move(records);
    // Works from the list that was sent, not the present outbox, so items queued during the wait
    // are not counted as delivered. It has to precede Refresh, which may remove entries, and Save,
    // which would otherwise store the delivered items again.
    for (const auto& [id, item] : sent)
    {
        if (const std::shared_ptr<ModeContentEntry>* entry = Entries.TryGet(id))
            (*entry)->RemoveDelivered(item.Items);
        else
            LogError("Competitions: a delivered competition " + id + " is not known");
    }
    Refresh();
    // Set after Refresh, so the imports of the first exchange still see false; ImportRecord passes
    // the flag on to new entries and to the feed merge.
    Synchronised = true;
    ++Exchanges;
    Save();
    Log("Competitions: exchange " + std::to_string(Exchanges) + " delivered " + std::to_string(sent.size()) + " and holds " + std::to_string(Entries.size()));
    return true;
}

std::string CompetitionCatalog::StateLine()
{
    std::string line = "Competitions: exchanges " + std::to_string(Exchanges) + " failed " + std::to_string(FailedExchanges) + " synchronised " +
                       (Synchronised ? "yes" : "no");
    for (const auto& [id, entry] : Entries)
    {
        line += " | " + id + " status " + std::to_string(entry->Status);
        if (const ModeRunRecord* run = entry->GetRun())
            line += " run " + std::string(competition_catalog_detail::RunStateName(run->state)) + " outbox " + std::to_string(entry->Outbox.size());
    }
    // The offer is given only once the catalog is initialised, as the entries are not built before
    // that.
    if (Initialised)
        if (ModeContentEntry* offer = PickOffer())
            line += " | offer " + offer->get_Id();
    return line;
}

namespace competition_catalog_detail
{
// Checks its words in the constructor and throws on bad ones, so Run can rely on a known verb and,
// for join, an id that was given. Run looks up the catalog when it executes, not when the command
// is made.
class CompetitionsConsoleCommand final : public IGameOperation
{
public:
    explicit CompetitionsConsoleCommand(const std::vector<std::string>& words)
    {
        m_Verb = words.empty() ? std::string() : words[0];
        if (m_Verb != "state" && m_Verb != "join" && m_Verb != "exchange")
            ThrowArgument("Competitions: the words are state, join and exchange, not " + m_Verb);
        if (m_Verb == "join")
        {
            if (words.size() < 2)
                ThrowArgument("Competitions: join needs a competition id");
            m_Id = words[1];
        }
    }
    OrvanEngine::Enumerator Run() override
    {
        const std::shared_ptr<CompetitionCatalog> catalog = CompetitionCatalog::Current();
        if (!catalog)
        {
            LogWarning("Competitions: there is no catalog");
            co_return;
        }
        if (m_Verb == "state")
            Log(catalog->StateLine());
        else if (m_Verb == "exchange")
            catalog->RequestExchange();
        else if (!catalog->Join(m_Id))
            LogWarning("Competitions: " + m_Id + " was not joined");
        co_return;
    }

private:
    std::string m_Verb;
    std::string m_Id;
};
} // namespace competition_catalog_detail

void CompetitionCatalog::RegisterConsole()
{
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "CompetitionsConsoleCommand", [](const std::vector<std::string>& words) {
        return std::make_shared<competition_catalog_detail::CompetitionsConsoleCommand>(words);
    });
}

// Reads the server's record rather than the live entry, so the player's local standing is not
// included. The result is a copy.
std::vector<CompetitionParticipant> ContentRecordStore::GetParticipants(const std::string& id) const
{
    if (const std::shared_ptr<CompetitionCatalog>& catalog = CompetitionCatalog::Current())
        if (const CompetitionRecord* record = catalog->Records.TryGet(id))
            return record->Participants;
    return {};
}

void ContentRecordStore::Load()
{
    if (const std::shared_ptr<CompetitionCatalog>& catalog = CompetitionCatalog::Current())
        catalog->Load();
}

void ContentRecordStore::Save() const
{
    if (const std::shared_ptr<CompetitionCatalog>& catalog = CompetitionCatalog::Current())
        catalog->Save();
}

// Goes straight to StartExchange, so the poll's delay and its CanExchange test do not apply. False
// also while another exchange is in flight or when there is no host to run it.
bool ContentRecordStore::Exchange(OrderedDict<std::string, CompetitionSyncItem> entries)
{
    const std::shared_ptr<CompetitionCatalog>& catalog = CompetitionCatalog::Current();
    return catalog && catalog->StartExchange(std::move(entries));
}
} // namespace Game::App
