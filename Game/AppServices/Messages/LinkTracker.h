#pragma once
// Counts, per tracking id, how often the player followed a server message's
// link that carries one, in the player's record, and adds the totals to the
// reports the promotions send. A link is tracked by its query parameter
// "track" whose value begins with "msg-": "msg-summer_2" counts "summer".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameHubListening.h"

namespace Game
{
class Player;
}

namespace Game::App
{
class IServerMessage;

struct TrackingResult
{
    bool Found = false;
    std::string Id;
};

// What the registry hands out (its SessionInfo): counts and reports for the player the tracker
// bound it to at the last game start, or the game's current player when that one is gone.
class LinkTrackerAccess
{
public:
    // One more for the id, saved; false (nothing counted) as LinkTracker::Count, or with no player.
    bool Count(const std::string& id);
    void WriteReport(JsonValue::Object& report) const;
    void BindTo(const std::shared_ptr<Player>& player) { m_Owner = player; }
    std::shared_ptr<Player> Owner() const;

private:
    std::weak_ptr<Player> m_Owner;
};

struct LinkTracker
{
    LinkTracker() : Access(std::make_shared<LinkTrackerAccess>()) {}
    ~LinkTracker() { Unsubscribe(); }
    LinkTracker(const LinkTracker&) = delete;
    LinkTracker& operator=(const LinkTracker&) = delete;
    std::shared_ptr<LinkTrackerAccess> Access;
    // On the gameplay hub's game start, which binds the access to the started player; once per hub.
    void Subscribe();
    void Unsubscribe();
    void OnGameReady();
    bool IsSubscribed() const { return m_Hub.On(); }

    static constexpr const char* kParameter = "track";
    static constexpr const char* kPrefix = "msg-";
    static constexpr const char* kTotalKey = "trackingTotal";
    static constexpr const char* kListKey = "tracking";
    // A record keeps at most this many ids, each at most this long; a count stops at the largest int.
    static constexpr size_t kMaxIds = 32, kMaxIdLength = 64;

    // The name-value pairs of a query, every value kept in order; names keep their letters
    // (compare them without case). A part without '=' fails the whole parse: none.
    static std::optional<std::vector<std::pair<std::string, std::string>>> ParseQuery(const std::string& text);
    // The id of the first tracking value of the link; none when it has none or the query is broken.
    static std::optional<TrackingResult> ParseLink(const std::string& link);
    // The text between the prefix and the first '_' (the whole rest without one); none when a
    // '_' comes before the prefix ends.
    static std::optional<std::string> ExtractId(const std::string& value);
    // The labelled actions' links, in order.
    static std::vector<std::string> GetLinkTexts(const IServerMessage& message);
    static TrackingResult FindTrackingId(const IServerMessage& message);

    // One more for the id in the player's record; false (nothing counted) for an empty or
    // over-long id, or a new id beyond the record's bound.
    static bool Count(Player& player, const std::string& id);
    // The message's tracking id, counted for the current player and saved; false when it has none.
    static bool CountFollowed(const IServerMessage& message);
    // The sum of the counts (at most the largest int) and "id:count" items joined by ','.
    static int32_t Total(const Player* player);
    static std::string ListText(const Player* player);
    // Adds both keys; a body that holds one already keeps its own, with a warning.
    static void WriteReport(const Player* player, JsonValue::Object& body);

private:
    GameHubListening m_Hub;
};
} // namespace Game::App
