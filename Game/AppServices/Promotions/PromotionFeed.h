#pragma once
// Downloads the player's promotions from the game server and keeps the
// accepted ones, highest priority first, as the list every promotion part
// reads. One bad promotion is dropped with a warning naming it; the rest of
// the answer stands.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/Promotion.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
class Battlefield;
class IGameEvents;
class Player;
class PlayerSlot;
}

namespace Game::App
{
class PromotionService;

class PromotionFeed : public std::enable_shared_from_this<PromotionFeed>
{
public:
    static constexpr const char* kPath = "promotions";
    static constexpr const char* kReportPath = "promotions/report";
    static constexpr const char* kLevelKey = "level";
    static constexpr const char* kAccountLinkedKey = "linked";
    static constexpr const char* kFloorNumberKey = "floor";
    static constexpr const char* kListKey = "promotions";
    // More than this many entries in one answer are not read.
    static constexpr size_t kMaxPromotions = 500;

    bool Paused = false;
    std::vector<PromotionRef> Promotions;
    // Downloads that finished, for the state line.
    int32_t Downloads = 0;

    std::vector<PromotionRef>& get_Promotions() { return Promotions; }
    // The configuration refresh and a download, side by side; nothing while paused.
    void Refresh();
    // The game's moments that ask for a refresh or hold refreshes back, and the
    // hub's start parameters (a link opened the game). Nothing with promotions off.
    void Subscribe();
    void Unsubscribe();
    void OnBoostStarted();
    void OnBoostEnded();
    void OnChallengeStarted(Player* player, int32_t floors);
    void OnChallengeEnded(Player* player, int32_t granted, int32_t counted);
    void OnReborn(Player* player, int32_t floorReached, int32_t startFloor);
    void OnFloorFinished(Battlefield* field);
    void OnOfferStarted(PlayerSlot* slot);
    void OnStartParameters();
    // Whether a finished floor at this index refreshes: every interval-th, -1 every
    // floor, 0 the first only.
    static bool RefreshesAtFloor(int32_t index, int32_t interval);
    OrvanEngine::Enumerator CreateRefreshRoutine();
    static int32_t ComparePriority(const Promotion& a, const Promotion& b);

    // The delivered records of an answer, each initialised; a record that cannot be
    // built is dropped with a warning naming its id and the key. No validity check.
    static std::vector<PromotionRef> ReadAnswer(const JsonValue& answer);
    // The same from an answer nobody else holds (a fresh parse): the records' maps move into the promotions.
    static std::vector<PromotionRef> ReadAnswer(JsonValue&& answer);
    // The request's fields for a player.
    static JsonValue BuildPayload(const Player* player);
    // The accepted list of an answer: valid ones, their states from the player's
    // words, locked or with their deadline started, in priority order. Pictures
    // are not fetched here.
    static std::vector<PromotionRef> Accept(std::vector<PromotionRef> read, PromotionService& service, Player* player);

private:
    // Taken, the answer's records are moved from: only for an answer the caller owns.
    static std::vector<PromotionRef> ReadRecords(const JsonValue& answer, bool take);
    bool m_Subscribed = false;
    IGameEvents* m_Events = nullptr;
};

// Sends the received and seen reports of the promotions to the game server.
class PromotionReporter
{
public:
    void Subscribe();
    void OnReported(const std::string& id, const std::string& tag);
    int32_t Sent = 0;

private:
    bool m_Subscribed = false;
};
} // namespace Game::App
