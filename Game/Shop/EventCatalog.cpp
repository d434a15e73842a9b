/*
 * Turns the event catalogue's JSON into checked entries and answers what the shop page, unit
 * purchases and floor entry ask of it. FromText leaves out or resets what EventCatalogRules
 * refuses, and the time sums further down rely on those bounds. Current reads the resource on
 * first use into one shared slot, and lookups return pointers into the catalogue held there.
 * Choose joins the player's run state with those lookups to decide what the page shows. The two
 * classes at the end pass the catalogue on to purchases and floor entry once their Install has
 * run.
 */
#include "Game/Shop/EventCatalog.h"

#include <algorithm>
#include <set>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Operations/PurchaseReports.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Rewards/CardOffers.h"
#include "Game/Shop/EventCatalogRules.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
std::shared_ptr<EventCatalog>& CatalogSlot()
{
    // Allocated once and never freed, so the slot can still be used while other static objects are
    // destroyed at exit.
    static auto* catalog = new std::shared_ptr<EventCatalog>();
    return *catalog;
}
// The page's fields of an entry: a refused value is logged and shows as none.
EventCatalogEntry Sanitised(const EventCatalogEntry& entry, const std::string& at)
{
    using namespace EventCatalogRules;
    // Starts as a full copy, so fields without a check below, such as the description and the
    // sprites, pass through as read.
    EventCatalogEntry out = entry;
    std::string why;
    if (!CheckStart(out.startsAt, why))
    {
        LogError(at + "startsAt " + why + "; no countdown");
        out.startsAt = 0;
    }
    if (!CheckRunMinutes(out.runMinutes, why))
    {
        LogError(at + "runMinutes " + why + "; no countdown");
        out.runMinutes = 0;
    }
    if (!CheckRunMinutes(out.durationMinutes, why))
    {
        LogError(at + "durationMinutes " + why + "; offered without an end");
        out.durationMinutes = 0;
    }
    // Rebuilt from the entry's own list in its order. Only accepted tiers count towards the limit:
    // 3 refused and 22 valid ones leave the first 20 valid ones.
    out.tiers.clear();
    for (const int32_t t : entry.tiers)
        if (!CheckPoints(t, false, why))
            LogError(at + "tier " + std::to_string(t) + " " + why + "; left out");
        else if (out.tiers.size() < kMaxTiers)
            out.tiers.push_back(t);
    // A score of 0 is accepted here, unlike a tier of 0. A bad seenAgo costs the rival only that
    // field, which is why the rival is added first and then corrected.
    out.rivals.clear();
    for (const EventRival& r : entry.rivals)
        if (r.name.empty() || !CheckPoints(r.score, true, why))
            LogError(at + (r.name.empty() ? std::string("a rival without a name") : "rival " + r.name + "'s score " + why) + "; left out");
        else if (out.rivals.size() < kMaxRivals)
        {
            out.rivals.push_back(r);
            if (!CheckSeenAgo(r.seenAgo, why))
            {
                LogError(at + "rival " + r.name + "'s seenAgo " + why + "; never seen");
                out.rivals.back().seenAgo = -1;
            }
        }
    // An icon alone is not enough to keep a reward line.
    out.rewards.clear();
    for (const EventRewardLine& r : entry.rewards)
        if (r.text.empty() && r.item.empty())
            LogError(at + "a reward without a text or an item; left out");
        else if (out.rewards.size() < kMaxRewards)
            out.rewards.push_back(r);
    return out;
}

constexpr const char* kReportLabel = "event_unit";
constexpr const char* kReportCategory = "event";
} // namespace

EventCatalog EventCatalog::FromText(const std::string& text)
{
    EventCatalog read;
    try
    {
        // Text that cannot be read gives an empty catalogue with cap 0 instead of an exception for
        // the caller.
        read = JsonRead<EventCatalog>(text);
    }
    catch (const std::exception& e)
    {
        LogError(std::string("Events: ") + EventCatalogRules::kPath + " is not an event catalogue (" + e.what() + "); no event is sold");
        return EventCatalog();
    }
    std::string why;
    // Filled only with what passes. After a refused cap it keeps cap 0: the entries are still
    // listed, but Available gives 0 for every run.
    EventCatalog result;
    if (!EventCatalogRules::CheckCap(read.cap, why))
        LogError("Events: cap " + std::to_string(read.cap) + " " + why + "; no unit is sold");
    else
        result.cap = read.cap;
    // A key is taken by the first entry that has it, even if that entry is then refused: "a" with
    // count 500 followed by "a" with count 5 leaves out both.
    std::set<std::string> keys;
    for (size_t i = 0; i < read.entries.size(); ++i)
    {
        // The checks form one chain, so an entry logs at most one reason for being left out. A
        // refused start counts as 0 in the kind check: with startsAt -5 an open event is left out,
        // while an upcoming one stays without a time.
        const EventCatalogEntry& entry = read.entries[i];
        const std::string at = "Events: entry " + std::to_string(i) + " (" + entry.key + ") ";
        if (entry.key.empty() || !keys.insert(entry.key).second)
            LogError(at + "has no key or one used before; left out");
        else if (!EventCatalogRules::CheckCount(entry.count, why))
            LogError(at + "count " + why + "; left out");
        // The page cannot offer an event of another kind, nor show an open one without its end.
        else if (!EventCatalogRules::CheckKind(entry.kind, why) ||
                 !EventCatalogRules::CheckKindTime(entry.kind, EventCatalogRules::CheckStart(entry.startsAt, why) ? entry.startsAt : 0, why))
            LogError(at + "kind " + std::to_string(entry.kind) + " " + why + "; left out");
        else
            result.entries.push_back(Sanitised(entry, at));
    }
    return result;
}

const EventCatalog& EventCatalog::Current()
{
    std::shared_ptr<EventCatalog>& slot = CatalogSlot();
    // An empty catalogue is stored on failure too, so the missing resource is looked for and
    // logged once, not at each call.
    if (!slot)
    {
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(EventCatalogRules::kPath);
        if (asset)
            slot = std::make_shared<EventCatalog>(FromText(OrvanEngine::ToUTF8(asset->get_text())));
        else
        {
            LogError(std::string("Events: ") + EventCatalogRules::kPath + " is not a resource of this build; no event is sold");
            slot = std::make_shared<EventCatalog>();
        }
    }
    return *slot;
}

// Stored without the checks of FromText. Null makes the next Current read the resource again. The
// former catalogue may be freed here, so do not keep references or entry pointers from it across
// this call.
void EventCatalog::SetCurrent(std::shared_ptr<EventCatalog> catalog) { CatalogSlot() = std::move(catalog); }

const EventCatalogEntry* EventCatalog::Find(const std::string& key) const
{
    for (const EventCatalogEntry& entry : entries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

// With cap 5, a run that bought 2 can buy 3 more and one that bought 7 gets 0. A negative record
// counts as 0 bought, so it never raises the result above the cap.
int32_t EventCatalog::Available(const ModeRunRecord& run) const { return std::max(cap - std::max(run.purchasedUnits, 0), 0); }

const EventCatalogEntry* EventCatalog::CurrentEntry(const Player& player) const
{
    const ModeState& mode = player.modeState;
    // An active run decides alone: if its event is not listed the result is null, without falling
    // back to the last run.
    if (const ModeRunRecord* run = mode.get_ActiveRun())
        return Find(run->id);
    return mode.lastRunId ? Find(*mode.lastRunId) : nullptr;
}

const EventCatalogEntry* EventCatalog::Featured(const Player& player, int64_t now) const
{
    // Catalogue order is the priority: the first entry that passes is featured, even if a later
    // one ends sooner.
    for (const EventCatalogEntry& entry : entries)
        if (!player.modeState.HasEntry(entry.key) && !player.modeState.IsCompleted(entry.key) && IsLive(entry, now))
            return &entry;
    return nullptr;
}

EventPageChoice EventCatalog::Choose(const Player& player, int64_t now) const
{
    EventPageChoice choice;
    choice.current = CurrentEntry(player);
    const ModeRunRecord* run = player.modeState.get_ActiveRun();
    choice.running = choice.current && run;
    // Depends on current being set above, and must be known before the featured entry is looked
    // for. If the last run is completed, started stays false and the next event can be featured;
    // when there is none, Shown falls back to the completed one.
    choice.started = !run && choice.current && IsStarted(player, *choice.current);
    // A run held (active, or one to continue) leaves no event to feature.
    if (!run && !choice.started)
        choice.featured = Featured(player, now);
    return choice;
}

ContentInfo EventCatalog::Definition(const EventCatalogEntry& entry)
{
    // With startsAt 1000000 and a duration of 30 minutes, EndTime is 1001800. Without a time the
    // field keeps its default.
    ContentInfo definition;
    definition.NameKey = entry.name;
    definition.Data = entry.key;
    // Both bounded where the catalogue is read: the sum stays far from overflow.
    if (entry.startsAt > 0)
        definition.EndTime = entry.startsAt + static_cast<int64_t>(entry.durationMinutes) * 60;
    return definition;
}

int64_t EventCatalog::Now()
{
    // Without the service the time is 0, at which every entry that passed the checks still counts
    // as live.
    const std::shared_ptr<IAppServices>& clock = GameplaySeams::AppServices();
    return clock ? std::clamp<int64_t>(clock->GetUnixTime(), 0, EventCatalogRules::kMaxTime) : 0;
}

bool EventCatalog::IsLive(const EventCatalogEntry& entry, int64_t now)
{
    // The end itself is already over. An open event at 5000 is live at 4999 but not at 5000; an
    // upcoming one at 5000 lasting 10 minutes is live up to 5599.
    if (entry.kind == EventCatalogRules::kOpen)
        return now < entry.startsAt;
    // Times and durations are bounded where they are read: the sum cannot overflow.
    return entry.startsAt <= 0 || now < entry.startsAt + static_cast<int64_t>(entry.durationMinutes) * 60;
}

int64_t EventCatalog::FeaturedSecondsLeft(const EventCatalogEntry& entry, int64_t now)
{
    // Uses the same ends as IsLive, so 0 is reached just when the entry stops being live. For an
    // upcoming event at 5000 lasting 10 minutes, 600 seconds are left at 5000 and 0 at 6000. The
    // -1 keeps "no end" apart from "over".
    if (entry.kind == EventCatalogRules::kOpen)
        return std::max<int64_t>(entry.startsAt - now, 0);
    if (entry.startsAt <= 0)
        return -1;
    return std::max<int64_t>(entry.startsAt + static_cast<int64_t>(entry.durationMinutes) * 60 - now, 0);
}

bool EventCatalog::IsStarted(const Player& player, const EventCatalogEntry& entry)
{
    return player.modeState.HasEntry(entry.key) && !player.modeState.IsCompleted(entry.key);
}

std::optional<int32_t> EventModePurchaseCatalog::FindCount(const std::string& key)
{
    const EventCatalogEntry* entry = EventCatalog::Current().Find(key);
    // An unknown key gives no value rather than 0, because 0 is a count the rules accept.
    return entry ? std::optional<int32_t>(entry->count) : std::nullopt;
}

void EventModePurchaseCatalog::AddPurchased(Player& player, const std::string& key, int32_t count)
{
    // Nothing is counted when the player has no run for the key. The sum is made in 64 bits and
    // held between 0 and INT32_MAX, so it cannot wrap to a negative number.
    if (ModeRunRecord* run = player.modeState.TryGetEntry(key))
        run->purchasedUnits = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(run->purchasedUnits) + count, 0, INT32_MAX));
}

void EventModePurchaseCatalog::Track(Player&, const std::string& key, int32_t count, int32_t current)
{
    Log("Mode purchase: no tracking service; " + std::to_string(count) + " of " + key + " at count " + std::to_string(current) + " not tracked");
}

std::shared_ptr<RewardModifierChoice> EventModePurchaseCatalog::BuildModifierChoice(Player&, int32_t entries)
{
    // The offer's level is the entry's count, so later events deal stronger cards.
    RewardModifierChoiceRef offer = CardTable::Current().DrawOffer(entries);
    // When the table deals no offer, an empty choice is returned, so the caller gets an object in
    // either case.
    return offer ? offer : std::make_shared<RewardModifierChoice>();
}

JsonValue EventModePurchaseCatalog::OriginRef(Player& player)
{
    // A player without a name gives a default JsonValue.
    return player.get_Name() ? JsonValue(*player.get_Name()) : JsonValue();
}

void EventModePurchaseCatalog::ReportPurchase(Player&, int32_t count, double price)
{
    PurchaseReports::Report(kReportLabel, kReportCategory, 2, count, price);
}

void EventModePurchaseCatalog::Install() { IModePurchaseCatalog::Current() = std::make_shared<EventModePurchaseCatalog>(); }

namespace
{
// An event's run inside its floors: rewards at the plain factor, defeats counted by the player's record.
class EventFloorRun final : public IFloorModeRun
{
public:
    double GetRewardFactor() const override { return 1; }
};
} // namespace

std::shared_ptr<FloorModeConfig> EventFloorEntryFacts::FindConfig(const std::string& runKey)
{
    // A build without the catalogue knows no event (and says so where the shop sells them).
    if (!CatalogSlot() && !ResourceUtil::Exists(EventCatalogRules::kPath))
        return nullptr;
    // Reached only with a catalogue in the slot or a resource to read, so asking about a run in a
    // build without one neither logs an error nor fills the slot.
    const EventCatalogEntry* entry = EventCatalog::Current().Find(runKey);
    if (!entry)
        return nullptr;
    auto config = std::make_shared<FloorModeConfig>();
    config->name = entry->key;
    return config;
}

std::shared_ptr<IFloorModeRun> EventFloorEntryFacts::AttachRun(const std::shared_ptr<ModeRunRecord>& run)
{
    // A null run is allowed: the line is logged with an empty id and no augments, and a floor run
    // is returned all the same.
    std::string line = "Floor entry: the run of the event " + (run ? run->id : std::string()) + " stays attached; augments:";
    if (run)
    {
        // Tells whether an augment was written yet: it puts the comma before every one but the
        // first, and picks "none" if both tables hold no usable entry. Two augments read as "a x2
        // ... (perk 7), b x1 ... (no perk)".
        bool any = false;
        for (const AugmentTable* table : {&run->augments.OwnFirstKind, &run->augments.OwnSecondKind})
            for (const auto& [key, entry] : *table)
                if (entry)
                {
                    line += std::string(any ? "," : "") + " " + key + " x" + std::to_string(entry->Count) + " " + ToText(entry->Value) +
                            (entry->Modifier ? " (perk " + std::to_string(entry->Modifier->id) + ")" : " (no perk)");
                    any = true;
                }
        if (!any)
            line += " none";
    }
    Log(line);
    // The returned object keeps nothing of the run record; it only supplies the reward factor.
    return std::make_shared<EventFloorRun>();
}

void EventFloorEntryFacts::Install() { IFloorEntryFacts::Current() = std::make_shared<EventFloorEntryFacts>(); }
} // namespace Game
