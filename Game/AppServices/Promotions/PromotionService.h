#pragma once
// The rule keeper of the server promotions the feed holds: which run now,
// unlocking by game progress, deadlines, each kind's window, and the state
// word in the player's record (unlocked, shown, seen, closed).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/Bootstrap/GameHubListening.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Player;
class Reward;
class FloorState;
} // namespace Game

namespace Game::App
{
// What a promotion window is opened with.
class PromotionWindowInput final : public OrvanEngine::ScriptObject
{
public:
    PromotionRef Promotion;
    NullableText TriggerName;
    NullableText Text1, Text2, Text3, Text4;
    NullableText Link;
    std::optional<StringPair> Icon;
    std::string FirstItemName;
    int32_t FirstItemAmount = 0;
    // The URL and bytes of the content's second picture, when it arrived.
    std::string ImageUrl;
    std::vector<uint8_t> Image;
};

class PromotionService
{
public:
    static constexpr const char* kFloorEnteredKey = "floor.entered";
    static constexpr const char* kFloorNumberKey = "floor";
    static constexpr const char* kPlayerProgressKey = "progress";
    static constexpr const char* kHeroProgressKey = "hero.level";
    static constexpr const char* kSeenTag = "seen";
    static constexpr const char* kReceivedTag = "received";
    static constexpr int64_t kEndsSoonSeconds = 2678400;
    static constexpr int32_t kPromotionWindow = 27, kEventWindow = 9;
    static constexpr int32_t kTriggeredContent = 63, kCardContent = 62, kEventContent = 68;

    // The feed's list, in feed order; none before a feed exists.
    std::function<std::vector<PromotionRef>*()> List;
    // Unix seconds now; the server clock unless a test sets it.
    std::function<int64_t()> Now;
    // The player whose state words are kept; the game's unless a test sets it.
    std::function<Player*()> CurrentPlayer;
    // Saves the player; SaveOps unless a test sets it.
    std::function<void(Player&)> Save;

    PromotionService();
    void Subscribe();
    void Unsubscribe();
    void OnPromotionAdded(Promotion& promotion);
    void Unlock(Promotion& promotion);
    void StartDeadline(Promotion& promotion);
    int64_t GetSecondsLeft(Promotion& promotion);
    bool RequirementsMet(const Promotion& promotion);
    PromotionRef FindById(const std::string& id, PromotionKind kind);
    PromotionRef FindByTrigger(const std::string& name);
    NullableText GetTriggerName(Promotion& promotion);
    NullableText GetTriggeredValue(const std::string& name);
    std::vector<std::pair<std::string, std::string>> GetTriggeredPairs(const std::vector<std::string>& names);
    std::string Substitute(const std::string& key);
    void Collect(std::vector<PromotionRef>& list, PromotionKind kind);
    PromotionRef NextAutoShow();
    void Show(const PromotionRef& promotion);
    void MarkShown(Promotion& promotion);
    void MarkSeen(Promotion& promotion);
    void Close(Promotion& promotion, bool byPlayer);
    bool EndsSoon(Promotion& promotion);
    std::optional<std::vector<std::shared_ptr<Reward>>> GetRewards(const Promotion& promotion);
    const std::vector<NamedAmount>* GetRewardItems(const Promotion& promotion) const;

    bool IsRunning(Promotion& promotion) { return GetSecondsLeft(promotion) > 0; }
    bool IsEligible(Promotion& promotion) { return IsRunning(promotion) && RequirementsMet(promotion); }
    bool IsOffered(Promotion& promotion) { return promotion.IsValid() && IsEligible(promotion); }

    void BroadcastKeyEvent(const std::string& key);
    void BroadcastValueEvent(const std::string& key, int32_t value);
    void OnFloorEntered(FloorState* floor);

    // The named player values a requirement may ask for; a name missing here does not block.
    static bool ReadPlayerValue(const Player& player, const std::string& name, JsonValue& value);
    // Writes the promotion's word into the player's record.
    void Store(Promotion& promotion);

private:
    void TryUnlock(Promotion& promotion, const Condition& event);
    // Stores the listed promotions' words (and a changed one no longer listed), then saves.
    void SavePlayer(Promotion* changed = nullptr);
    void SetFlagOnEachCopy(Promotion& promotion, int32_t flag);
    Game::GameHubListening m_GameHub;
};
} // namespace Game::App
