#pragma once
// What clearing a floor pays: the coins and experience of the clear in 3 to 6
// equal parts (no coins on a floor with modifier 20), then the extras and
// content rewards the balance and the area layouts give.
#include <cstdint>
#include <memory>
#include <vector>

namespace Game
{
class Character;
class FloorState;
class Player;
class Reward;

struct FloorClearResult
{
    int32_t PartCount = 0;
    double CoinsPerPart = 0;
    double ExperiencePerPart = 0;
    double PendingAmount = 0;
    bool MilestoneA = false, MilestoneB = false;
    std::vector<std::shared_ptr<Reward>> ContentRewards;
    std::shared_ptr<Reward> ExtraReward;
    std::vector<std::shared_ptr<Reward>> LayoutRewards;
    int64_t ModePoints = 0;
};

// The content a floor is played for, as its clears pay mode points for it: the
// values its progress ran from and to, and the points one unit of that span is
// worth on a full clear and on a clear whose extras are skipped.
struct FloorContentReference
{
    double startValue = 0;
    double endValue = 0;
    double points = 0;
    double pointsWithoutExtras = 0;
};

// The balance formulas and the reward operations a clear goes through. The
// built-in form pays nothing and grants no extras or content; the player's
// floor facts answer the payments from the balance.
class IFloorClearFacts
{
public:
    virtual ~IFloorClearFacts() = default;
    // Before the split: the clear's coins for the hero and the category, and its experience.
    virtual double GetClearCoins(Player& player, Character& hero, int32_t category, int32_t level) = 0;
    virtual double GetClearExperience(Player& player, int32_t level) = 0;
    // The hero's damage bonus for the category on the floor, as the experience counts it.
    virtual double GetExperienceBonus(FloorState& floor, Character& hero, int32_t category) = 0;
    // The pending reward and layout extras; 1 when a layout reward was added.
    virtual int32_t GrantExtras(Player& player, int32_t level, bool skip, FloorClearResult& result) = 0;
    virtual void GrantContent(FloorState& floor, Player& player, bool skipExtras, int32_t extra, FloorClearResult& result) = 0;
    // The balance's mode-points switch: whether a floor's content reference pays mode points.
    virtual bool AreModePointsOn() { return false; }
    static std::shared_ptr<IFloorClearFacts>& Current();
};

struct FloorClearRewards
{
    static constexpr int32_t kMinParts = 3, kMaxParts = 6;
    static constexpr int32_t kExperienceOnlyModifier = 20;
    static constexpr const char* kSource = "floor clear";

    // Pays the clear; with a content reference and mode points on, also the mode
    // points of its span (ModeOps::AddScore, saturated at the int range).
    static void Grant(FloorState& floor, int32_t category, bool skipExtras);
    static int64_t GetModePoints(const FloorContentReference& content, bool skipExtras);
    // One more count on the reward's first (second) milestone counter, flagged in the result.
    static void CountMilestoneA(Reward& reward, FloorClearResult& result);
    static void CountMilestoneB(Reward& reward, FloorClearResult& result);
};

struct FloorRewards
{
    // A reward of the type, filled from its reward table, joins the end of the
    // model's player's queue; without a player the null-reference error.
    static void QueueReward(int32_t rewardType);
};
} // namespace Game
