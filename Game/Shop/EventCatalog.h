#pragma once
// The boss hunt's event catalogue as the game ships it: the events whose units
// the shop's event page sells, each with the count a bought unit's card offer
// is dealt for. A unit is bought once per run record up to the catalogue's cap.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Operations/ModePurchase.h"
#include "Game/Gameplay/Operations/ModeRunOps.h"

namespace Game
{
class ModeRunRecord;

// A reward the event page lists: its text and its icon on the shop's sheet.
struct EventRewardLine
{
    std::string text;
    std::string icon;
    // An item of the item tables the event gives; such a line is shown in the item row.
    std::string item;
    static void Describe(JsonFields<EventRewardLine>& f) { f("text", &EventRewardLine::text)("icon", &EventRewardLine::icon)("item", &EventRewardLine::item); }
};

// A rival of the event's ranking, shipped with the game while no ranking is served.
struct EventRival
{
    std::string name;
    int32_t score = 0;
    // A sprite of the social sheet (none: no avatar) and how long ago the rival was last seen (-1: never).
    std::string avatar;
    int64_t seenAgo = -1;
    static void Describe(JsonFields<EventRival>& f)
    {
        f("name", &EventRival::name)("score", &EventRival::score)("avatar", &EventRival::avatar)("seenAgo", &EventRival::seenAgo);
    }
};

struct EventCatalogEntry
{
    std::string key;
    std::string name;
    int32_t count = 0;
    // What the event page shows: a description, the event's time (Unix seconds, 0 for none:
    // its runs count down from it, an upcoming event can be started until it plus its duration,
    // an open one ends at it) and its runs' length, the point thresholds of its tiers, its
    // rewards and its rivals.
    std::string description;
    int64_t startsAt = 0;
    int32_t runMinutes = 0;
    int32_t kind = 0;
    int32_t durationMinutes = 0;
    // Sprites of the shop's sheet beside the title and the description (empty: none).
    std::string icon;
    std::string picture;
    std::vector<int32_t> tiers;
    std::vector<EventRewardLine> rewards;
    std::vector<EventRival> rivals;
    static void Describe(JsonFields<EventCatalogEntry>& f)
    {
        f("key", &EventCatalogEntry::key)("name", &EventCatalogEntry::name)("count", &EventCatalogEntry::count)(
            "description", &EventCatalogEntry::description)("startsAt", &EventCatalogEntry::startsAt)("runMinutes", &EventCatalogEntry::runMinutes)("kind", &EventCatalogEntry::kind)(
            "durationMinutes", &EventCatalogEntry::durationMinutes)("icon", &EventCatalogEntry::icon)("picture", &EventCatalogEntry::picture)(
            "tiers", &EventCatalogEntry::tiers)("rewards", &EventCatalogEntry::rewards)("rivals", &EventCatalogEntry::rivals);
    }
};

// What the event page offers: the current entry (the active run's, else the last run's), and
// without any run held the featured entry; the current one while its run goes on or can be continued.
struct EventPageChoice
{
    const EventCatalogEntry* current = nullptr;
    const EventCatalogEntry* featured = nullptr;
    // A run of the current entry is active.
    bool running = false;
    // No run is active and the current entry's run can be continued.
    bool started = false;
    const EventCatalogEntry* Shown() const { return featured ? featured : current; }
};

struct EventCatalog
{
    int32_t cap = 0;
    std::vector<EventCatalogEntry> entries;
    static void Describe(JsonFields<EventCatalog>& f) { f("cap", &EventCatalog::cap)("entries", &EventCatalog::entries); }

    // Read from its text: an entry the rules refuse (or a repeated key) is logged
    // and left out; a refused cap sells nothing.
    static EventCatalog FromText(const std::string& text);
    // The build's catalogue, read once; empty when the build has none (logged).
    static const EventCatalog& Current();
    static void SetCurrent(std::shared_ptr<EventCatalog> catalog);

    const EventCatalogEntry* Find(const std::string& key) const;
    // The units the run record can still buy: the cap less those it bought, at least 0.
    int32_t Available(const ModeRunRecord& run) const;
    // The entry of the active run, else of the last run; none when the catalogue knows neither.
    const EventCatalogEntry* CurrentEntry(const Player& player) const;
    // The event offered while no run is held: the first the player holds no run of, has not
    // completed and that is not over at `now` (Unix seconds).
    const EventCatalogEntry* Featured(const Player& player, int64_t now) const;
    // Whether the entry is still offered at `now`: an upcoming one until its time plus its duration
    // (always without a time), an open one until its time.
    static bool IsLive(const EventCatalogEntry& entry, int64_t now);
    // The featured entry's countdown at `now`: an upcoming one's to its time plus its duration (-1
    // without a time), an open one's to its time; never below 0.
    static int64_t FeaturedSecondsLeft(const EventCatalogEntry& entry, int64_t now);
    EventPageChoice Choose(const Player& player, int64_t now) const;
    // The entry as a mode run's definition: its name key, its key, and its end (its time plus
    // its duration; none without a time).
    static ContentInfo Definition(const EventCatalogEntry& entry);
    // The game's clock (Unix seconds) as the event page counts by it: a time outside 1970-2100 (a
    // broken device or server time) is held at the bound, so no countdown's difference overflows.
    static int64_t Now();
    // Whether the player holds a run of the entry that is not over: one that can be continued.
    static bool IsStarted(const Player& player, const EventCatalogEntry& entry);
};

// The purchase's catalogue over the event catalogue: a bought unit's reward
// holds a card offer dealt from the card table at the entry's count, and the
// purchase is reported to the purchase reports.
class EventModePurchaseCatalog final : public IModePurchaseCatalog
{
public:
    std::optional<int32_t> FindCount(const std::string& key) override;
    void AddPurchased(Player& player, const std::string& key, int32_t count) override;
    bool IsTracking() override { return false; }
    void Track(Player& player, const std::string& key, int32_t count, int32_t current) override;
    std::shared_ptr<RewardModifierChoice> BuildModifierChoice(Player& player, int32_t entries) override;
    JsonValue OriginRef(Player& player) override;
    void ReportPurchase(Player& player, int32_t count, double price) override;
    // Put in place of the built-in catalogue at start-up.
    static void Install();
};

// The floor entry's content catalogue over the event catalogue: a run of a
// listed event stays attached to the floors entered during it (its augments,
// the taken cards among them, apply in the fight); a run of no listed event ends.
class EventFloorEntryFacts final : public IFloorEntryFacts, private IFloorContentCatalog
{
public:
    int32_t RunKind(const ModeRunRecord&) override { return 0; }
    IFloorContentCatalog* Catalog() override { return this; }
    // Logs the run's augments as the fight reads them.
    std::shared_ptr<IFloorModeRun> AttachRun(const std::shared_ptr<ModeRunRecord>& run) override;
    int32_t PlacementFlag() override { return 0; }
    int32_t PlacementIndex() override { return 0; }
    double StartValueOverride() override { return 0; }
    double DefaultStartValue() override { return 1; }
    // Put in place of the built-in facts at start-up.
    static void Install();

private:
    bool IsLoaded() override { return true; }
    bool IsComplete() override { return true; }
    std::shared_ptr<FloorModeConfig> FindConfig(const std::string& runKey) override;
};

} // namespace Game
