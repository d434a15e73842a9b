#pragma once
// Every competition the client knows, keyed by id: built from the server's
// records (cached in an encrypted file so a start without the network has
// them), kept in step by an exchange at most every 47 s that uploads the
// player's standing and new feed items of each joined competition and takes
// the full record list back. The server's status of an entry moves the
// player's run along; a failed exchange changes nothing, so the same items go
// again next time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Content/Competitions.h"
#include "Game/Base/Delegate.h"
#include "Game/Bootstrap/GameHubListening.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
class Player;
struct ContentInfo;
}

namespace Game::App
{
struct CompetitionSyncItem
{
    CompetitionParticipant Participant;
    std::vector<ContentFeedItem> Items;
    static void Describe(JsonFields<CompetitionSyncItem>& f);
};
struct CompetitionExchangeRequest
{
    OrderedDict<std::string, CompetitionSyncItem> Entries;
    static void Describe(JsonFields<CompetitionExchangeRequest>& f);
};
// The player's side of each joined competition the server has not confirmed, stored beside the cache.
struct CompetitionRunSide
{
    std::vector<ContentFeedItem> Outbox;
    int32_t ClaimedScore = 0;
    static void Describe(JsonFields<CompetitionRunSide>& f);
};

class CompetitionCatalog : public std::enable_shared_from_this<CompetitionCatalog>
{
public:
    static constexpr const char* kExchangePath = "competitions/exchange";
    static constexpr const char* kCacheFile = "Competitions/Records.json";
    static constexpr const char* kRunsFile = "Competitions/Runs.json";
    static constexpr float kPollSeconds = 0.5f;
    static constexpr const char* kNotReadyText = "Competitions: the catalog is not ready";

    OrderedDict<std::string, std::shared_ptr<ModeContentEntry>> Entries;
    // The record store: the server's last full list.
    OrderedDict<std::string, CompetitionRecord> Records;
    float NextExchangeTime = 0;
    bool Synchronised = false;
    bool Initialised = false;
    bool ExchangeInFlight = false;
    int32_t Exchanges = 0;
    int32_t FailedExchanges = 0;
    // Counts the refreshes, so a reader can tell a changed catalog without walking it.
    int32_t Version = 0;
    Event<> CatalogChanged;

    // Seams: the real time since start-up, the player, whether the server may be asked now.
    std::function<float()> Now;
    std::function<Player*()> CurrentPlayer;
    std::function<bool()> CanExchange;
    // How a run starts, from the entry's definition: the mode operations' by default; false when refused.
    std::function<bool(Player&, const ContentInfo&)> StartRun;
    // Where an exchange goes: the server's exchange routine on the services' host by default.
    std::function<void(OrderedDict<std::string, CompetitionSyncItem>)> SendExchange;

    CompetitionCatalog();
    static std::shared_ptr<CompetitionCatalog>& Current();
    // The mode run's definition of an entry: its id, name key and end (start plus duration; 0, none,
    // without a start).
    static ContentInfo Definition(const ModeContentEntry& entry);
    // Makes the catalog and subscribes it (once).
    static void Setup();
    static void ClearAll();
    void Subscribe();
    void Unsubscribe();

    // Once: the cache read, the entries built, the poll routine started.
    void Initialize();
    void Refresh();
    ModeContentEntry* Find(const std::string& id);
    ModeContentEntry* PickOffer();
    ModeContentEntry& ImportRecord(const CompetitionRecord& record, Player* player);
    // The player's run started in a competition; the join item posted and an exchange asked for.
    std::optional<ContentFeedItem> Join(const std::string& id);
    std::optional<ContentFeedItem> PostFeedItem(const std::string& id, int32_t type, bool queue, const std::string& parameter);
    int32_t CountClaimableTiers();
    void RequestExchange() { NextExchangeTime = 0; }

    // One step of the poll routine; true when it started an exchange.
    bool PollStep();
    // Sends these entries' standing on the services' host; false while an exchange is in flight or without a host.
    bool StartExchange(OrderedDict<std::string, CompetitionSyncItem> sent);
    OrvanEngine::Enumerator PollRoutine();
    // What the exchange routine does with the server's answer; false (nothing changed) when it is unusable.
    bool ApplyExchange(const JsonValue& answer, const OrderedDict<std::string, CompetitionSyncItem>& sent);
    void OnExchangeFailed(const std::string& error);

    // The cache and the run sides: a missing or broken file is one log line and leaves them as they were.
    void Load();
    void Save() const;
    void SaveRuns() const;

    // After a restart the entries are rebound to the new player: the one they held is gone.
    void OnGameReady();
    void OnItemObtained(Player* player, const std::string& key, bool upgraded, int32_t level);

    static constexpr const char* kWord = "competitions";
    static void RegisterConsole();
    std::string StateLine();

private:
    OrvanEngine::Enumerator ExchangeRoutine(OrderedDict<std::string, CompetitionSyncItem> sent);
    std::string NewItemId();
    Game::GameHubListening m_GameHub;
    bool m_PollStarted = false;
    int64_t m_ItemCounter = 0;
};

// The registry's record store: the server's records as the catalog keeps them (its cache file and
// its exchange). Made before the catalog, so each call finds the catalog of the moment; without one
// it reads nothing and sends nothing.
class ContentRecordStore
{
public:
    // The stored record's participants; none for an id no record has.
    std::vector<CompetitionParticipant> GetParticipants(const std::string& id) const;
    void Load();
    void Save() const;
    // Sends these entries' standing; false (nothing sent) without a catalog.
    bool Exchange(OrderedDict<std::string, CompetitionSyncItem> entries);
};
} // namespace Game::App
