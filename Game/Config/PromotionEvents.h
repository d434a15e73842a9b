#pragma once
// Time-limited promotion events as the remote content service delivers them: the
// event record with its texts, offer and goals, the rules for its start and end,
// the goal lookups of the event menus, and the built-in test event.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Config/SpriteRef.h"

namespace Game
{
struct EventTextTable
{
    int32_t Kind = 0;
    int32_t Kind2 = 0;
    OrderedDict<int32_t, std::string> TextsByIndex;
    bool Equals(const EventTextTable& other) const;
};

struct OfferEntry
{
    OptionalSprite Icon = SpriteRef(SpriteRef::kMainSheet, "offer_entry");
    std::string Label;
};

struct EventOffer
{
    std::string Title, Subtitle, Body;
    std::vector<OfferEntry> Entries;
};

struct PromotionEventInfo;

struct EventGoal
{
    std::string StatName;
    std::string Title;
    std::string Description;
    double Target = 0;
    int64_t StartOffset = 0;
    double RewardValue = 0;
    // The offset (at least 0) when it falls before the event's end, else 0.
    int64_t GetStartOffset(const PromotionEventInfo& event) const;
};

struct EventGoalList
{
    std::string Name;
    int32_t Size = 0;
    OptionalSprite Icon;
    std::shared_ptr<std::vector<EventGoal>> Items = std::make_shared<std::vector<EventGoal>>();
    const EventGoal* FindGoal(const std::string& statName) const;
    NullableText GetGoalTitle(const std::string& statName) const;
    NullableText GetGoalDescription(const std::string& statName) const;
};

// The remote content service's event record, as far as events read it.
struct RemoteEventRecord
{
    bool IsEvent = true;
    std::string Timing;   // a member of the timing kinds: "Fixed" or "Relative"
    EventTextTable Labels;
    std::string OfferTitle, OfferSubtitle, OfferBody;
    std::string EntryText;   // labels separated by ';'
    std::vector<OptionalSprite> EntryIcons;
    std::string GoalListName;
    EventGoalList GoalTemplate;
    std::vector<std::pair<std::string, std::string>> GoalTexts;   // title, description
    std::string Extra;
    int64_t Start = 0, End = 0;
    bool Flag = false;
    int32_t Hours = 0;
};

struct PromotionEventInfo
{
    // 0: fixed start and end; anything else: from now for Duration.
    int32_t TimingMode = 0;
    EventTextTable Labels;
    EventOffer Offer;
    EventGoalList Goals;
    std::string Extra;   // the id of a triggered promotion the event's screen sells
    int64_t Start = 0;
    int64_t End = 0;
    bool Flag = false;   // the event's screen shows no time left
    int64_t Duration = 0;

    // A record of another kind or an unknown timing raises.
    static PromotionEventInfo FromRecord(const RemoteEventRecord& record);
    // Now by the server clock for a relative event.
    int64_t GetStart() const;
    int64_t GetEnd() const;
};

// Mission key -> the event that defines the mission; none for a key without one.
class IMissionProvider
{
public:
    virtual ~IMissionProvider() = default;
    virtual const PromotionEventInfo* GetMission(const std::string& key) const = 0;
    // The keys of every event delivered now, in delivery order.
    virtual std::vector<std::string> GetDeliveredKeys() const = 0;
};

// The events the game is delivered, by key: the bundle's event records stand in
// for the content service's, and the test event joins them when it is injected.
class PromotionEventRegistry final : public IMissionProvider
{
public:
    static constexpr const char* kTablePath = "Config/PromotionEvents";
    const PromotionEventInfo* GetMission(const std::string& key) const override { return m_Events.TryGet(key); }
    std::vector<std::string> GetDeliveredKeys() const override;
    const OrderedDict<std::string, PromotionEventInfo>& All() const { return m_Events; }
    void Add(const std::string& key, PromotionEventInfo event) { m_Events.Set(key, std::move(event)); }
    // {"events": [record, ...]}, each record {"key", "timing", "hours", "start",
    // "end", "goalListName", "size", "goals": [{"stat", "target", "startOffset",
    // "reward"}]}. Read whole first: a bad record raises naming its source and
    // key, and leaves the events as they were.
    void LoadText(std::string_view text, const std::string& source);
    // The bundle's records (none when the table is missing) and the test event
    // when injected, published as the core registry's mission provider.
    static void Initialize();
    // The data check: one line for each goal that names no stat or has no target above 0.
    std::vector<std::string> Check() const;

private:
    OrderedDict<std::string, PromotionEventInfo> m_Events;
};

struct PromotionEventDefaults
{
    // A live build refuses to start with it set.
    static inline bool InjectTestEvent = false;
    static constexpr const char* kTestEventKey = "event.test";
    // Relative, 30 seconds, three goals 60 seconds apart; starts at the device clock's time of first use.
    static const PromotionEventInfo& TestEvent();
};
} // namespace Game
