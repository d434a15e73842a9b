/*
 * Turns JSON event records into the events the game runs, and answers for their times and goals.
 * Initialize fills a new registry from the bundled table, adds the test event if that is switched
 * on, and only then publishes it as the mission provider. On the way, LoadText maps each JSON
 * record to a RemoteEventRecord and FromRecord turns that into a PromotionEventInfo; icons, labels
 * and goal texts are matched by position between the two. Fixed events use their stored times,
 * while others count from the current clock. Check is a separate pass over the loaded goals.
 */
#include "Game/Config/PromotionEvents.h"

#include <ctime>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
// The server-adjusted clock of the app services; the device clock until they exist.
int64_t EventClockNow()
{
    // The services are looked up on each call, so the time switches to the server-adjusted clock
    // as soon as they exist.
    const std::shared_ptr<IAppServices>& clock = GameplaySeams::AppServices();
    return clock ? clock->GetUnixTime() : static_cast<int64_t>(std::time(nullptr));
}

// One delivered event as the bundle keeps it.
struct BundledEventGoal
{
    std::string stat;
    double target = 0;
    int64_t startOffset = 0;
    double reward = 0;
    std::string title;   // a text key; empty: the row names the stat
    static void Describe(JsonFields<BundledEventGoal>& f)
    {
        f("stat", &BundledEventGoal::stat)("target", &BundledEventGoal::target)("startOffset", &BundledEventGoal::startOffset)(
            "reward", &BundledEventGoal::reward)("title", &BundledEventGoal::title);
    }
};
// An info row of the event's screen: "SHEET/SPRITE" and a text key.
struct BundledEventRow
{
    std::string icon;
    std::string text;
    static void Describe(JsonFields<BundledEventRow>& f) { f("icon", &BundledEventRow::icon)("text", &BundledEventRow::text); }
};
// The names given to Describe are the JSON field names, so renaming one changes the format of the
// bundled table. LoadText copies these fields into a RemoteEventRecord.
struct BundledEvent
{
    std::string key;
    std::string timing;
    int32_t hours = 0;
    int64_t start = 0;
    int64_t end = 0;
    std::string goalListName;
    int32_t size = 0;
    std::vector<BundledEventGoal> goals;
    // What the event's screen shows: text keys, info rows, and whether it shows no time left.
    std::string title, subtitle, body;
    std::vector<BundledEventRow> rows;
    bool noTimer = false;
    int32_t badgeKind = 0;   // which of the HUD badge's slots shows it: 1 the main one, 0 the second
    std::string promotion;   // the id of a triggered promotion its screen sells beside it
    static void Describe(JsonFields<BundledEvent>& f)
    {
        f("key", &BundledEvent::key)("timing", &BundledEvent::timing)("hours", &BundledEvent::hours)("start", &BundledEvent::start)(
            "end", &BundledEvent::end)("goalListName", &BundledEvent::goalListName)("size", &BundledEvent::size)("goals", &BundledEvent::goals)(
            "title", &BundledEvent::title)("subtitle", &BundledEvent::subtitle)("body", &BundledEvent::body)("rows", &BundledEvent::rows)(
            "noTimer", &BundledEvent::noTimer)("badgeKind", &BundledEvent::badgeKind)(
            "promotion", &BundledEvent::promotion);
    }
};
struct BundledEvents
{
    std::vector<BundledEvent> events;
    static void Describe(JsonFields<BundledEvents>& f) { f("events", &BundledEvents::events); }
};

// The match is case-sensitive after trimming: " Fixed " gives 0, "fixed" raises. The numbers
// returned are the TimingMode values that GetStart and GetEnd test.
int32_t ParseTimingMode(const std::string& text)
{
    const std::string t(Trim(text));
    if (t == "Fixed" || t == "0")
        return 0;
    if (t == "Relative" || t == "1")
        return 1;
    ThrowArgument("'" + text + "' is not an event timing.");
}
} // namespace

bool EventTextTable::Equals(const EventTextTable& other) const
{
    // With equal counts, finding each index of this table in the other with the same text proves
    // both hold the same entries, whatever their order.
    if (Kind != other.Kind || Kind2 != other.Kind2 || TextsByIndex.Count() != other.TextsByIndex.Count())
        return false;
    for (const auto& [index, text] : TextsByIndex)
    {
        const std::string* theirs = other.TextsByIndex.TryGet(index);
        if (!theirs || *theirs != text)
            return false;
    }
    return true;
}

int64_t EventGoal::GetStartOffset(const PromotionEventInfo& event) const
{
    // Compares with the stored Start and End, not with GetStart and GetEnd. For Start 1000 and End
    // 1100, an offset of 60 stays 60, while 100 reaches the end and gives 0. A negative offset
    // that passes the test is raised to 0.
    if (StartOffset + event.Start < event.End)
        return StartOffset < 0 ? 0 : StartOffset;
    return 0;
}

// The first goal with the name wins if there are several. The pointer leads into the Items vector,
// so it must not be kept across a change to that list.
const EventGoal* EventGoalList::FindGoal(const std::string& statName) const
{
    for (const EventGoal& g : Deref(Items.get()))
        if (g.StatName == statName)
            return &g;
    return nullptr;
}

NullableText EventGoalList::GetGoalTitle(const std::string& statName) const
{
    const EventGoal* g = FindGoal(statName);
    // No such goal gives no text, whereas a goal with an empty title gives an empty text; callers
    // can tell the two apart.
    return g ? NullableText(g->Title) : std::nullopt;
}

NullableText EventGoalList::GetGoalDescription(const std::string& statName) const
{
    const EventGoal* g = FindGoal(statName);
    return g ? NullableText(g->Description) : std::nullopt;
}

PromotionEventInfo PromotionEventInfo::FromRecord(const RemoteEventRecord& record)
{
    if (!record.IsEvent)
        ThrowInvalidCast("The record is not an event record.");
    PromotionEventInfo e;
    e.TimingMode = ParseTimingMode(record.Timing);
    e.Labels = record.Labels;
    e.Offer.Title = record.OfferTitle;
    e.Offer.Subtitle = record.OfferSubtitle;
    e.Offer.Body = record.OfferBody;
    // Part i keeps icon i; blank parts are skipped but still counted.
    const std::vector<std::string> parts = Split(record.EntryText, ';');
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const std::string label(Trim(parts[i]));
        // For "a;;b" the entries are a with icon 0 and b with icon 2. Counting only the kept
        // labels would give b the wrong icon.
        if (label.empty())
            continue;
        OfferEntry entry;
        // A label beyond the end of the icon list is kept, without an icon.
        entry.Icon = i < record.EntryIcons.size() ? record.EntryIcons[i] : std::nullopt;
        entry.Label = label;
        e.Offer.Entries.push_back(std::move(entry));
    }
    e.Goals.Name = record.GoalListName;
    e.Goals.Size = record.GoalTemplate.Size;
    e.Goals.Icon = record.GoalTemplate.Icon;
    // The goals are the template's own list.
    e.Goals.Items = record.GoalTemplate.Items;
    // Items is a shared pointer, so the titles written below also appear in the record's template,
    // const or not. Two events made from one template would share their goal texts; LoadText
    // avoids that with a new record for each event.
    std::vector<EventGoal>& goals = Deref(e.Goals.Items.get());
    // Stops at the shorter list: goals without a text pair keep the title and description they
    // had.
    for (size_t i = 0; i < goals.size() && i < record.GoalTexts.size(); ++i)
    {
        goals[i].Title = record.GoalTexts[i].first;
        goals[i].Description = record.GoalTexts[i].second;
    }
    e.Extra = record.Extra;
    e.Start = record.Start;
    e.End = record.End;
    e.Flag = record.Flag;
    // Hours become seconds, so 2 gives 7200 and zero or less gives 0. The cast comes first so that
    // the product is computed in 64 bits.
    e.Duration = record.Hours > 0 ? static_cast<int64_t>(record.Hours) * 3600 : 0;
    return e;
}

int64_t PromotionEventInfo::GetStart() const { return TimingMode == 0 ? Start : EventClockNow(); }

// For a relative event the end moves with the clock: with a Duration of 30 it is 1030 when asked
// at 1000, and 1040 at 1010.
int64_t PromotionEventInfo::GetEnd() const { return TimingMode == 0 ? End : GetStart() + Duration; }

std::vector<std::string> PromotionEventRegistry::GetDeliveredKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_Events.Count());
    for (const auto& [key, event] : m_Events)
        keys.push_back(key);
    return keys;
}

void PromotionEventRegistry::LoadText(std::string_view text, const std::string& source)
{
    const BundledEvents bundled = JsonRead<BundledEvents>(text);
    // Events gather in this local dictionary and replace the members only at the end, so an
    // exception on the way leaves the registry untouched.
    OrderedDict<std::string, PromotionEventInfo> read;
    for (const BundledEvent& b : bundled.events)
    {
        const std::string where = source + ": the event " + (b.key.empty() ? std::string("without a key") : b.key);
        // Keys must be present and unique, because a mission is looked up by its key.
        if (b.key.empty() || read.ContainsKey(b.key))
            ThrowArgument(where + (b.key.empty() ? std::string() : std::string(" is there twice")) + ".");
        RemoteEventRecord record;
        record.Timing = b.timing;
        record.Hours = b.hours;
        record.Start = b.start;
        record.End = b.end;
        record.GoalListName = b.goalListName;
        record.GoalTemplate.Size = b.size;
        for (const BundledEventGoal& g : b.goals)
        {
            // Title and description stay empty here; FromRecord fills them from GoalTexts, which
            // must therefore get exactly one pair for each goal.
            record.GoalTemplate.Items->push_back({g.stat, {}, {}, g.target, g.startOffset, g.reward});
            record.GoalTexts.emplace_back(g.title, std::string());
        }
        record.OfferTitle = b.title;
        record.OfferSubtitle = b.subtitle;
        record.OfferBody = b.body;
        record.Flag = b.noTimer;
        if (b.badgeKind != 0 && b.badgeKind != 1)
            ThrowArgument(where + ": badgeKind is " + std::to_string(b.badgeKind) + ", not 0 or 1.");
        record.Labels.Kind = b.badgeKind;
        record.Extra = b.promotion;
        for (size_t i = 0; i < b.rows.size(); ++i)
        {
            const BundledEventRow& row = b.rows[i];
            const size_t slash = row.icon.find('/');
            // A ';' in the text would split one row into two parts and shift the icons after it.
            // An icon needs something on both sides of its first slash, so "/A" and "A/" are
            // refused, while an empty icon is allowed.
            if (row.text.empty() || row.text.find(';') != std::string::npos || (!row.icon.empty() && (slash == std::string::npos || slash == 0 || slash + 1 == row.icon.size())))
                ThrowArgument(where + ": rows[" + std::to_string(i) + "] needs a text key without ';' and an icon of the form SHEET/SPRITE or none.");
            // Two rows with texts a and b give "a;b". A row without an icon still adds an empty
            // one to the list, which keeps both at the same index.
            record.EntryText += (i ? ";" : "") + row.text;
            record.EntryIcons.push_back(row.icon.empty() ? OptionalSprite() : OptionalSprite(SpriteRef(row.icon.substr(0, slash), row.icon.substr(slash + 1))));
        }
        try
        {
            read.Add(b.key, PromotionEventInfo::FromRecord(record));
        }
        catch (const std::exception& e)
        {
            // Raises the error again with the source and event key in front, since FromRecord
            // knows neither.
            ThrowArgument(where + ": " + e.what());
        }
    }
    // Replaces the whole set, including events put in with Add. That is why Initialize adds the
    // test event after loading.
    m_Events = std::move(read);
}

void PromotionEventRegistry::Initialize()
{
    // Filled before it is published, so readers do not meet a half-loaded registry. If LoadText
    // raises, the provider set earlier stays in place.
    auto registry = std::make_shared<PromotionEventRegistry>();
    OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kTablePath);
    if (asset)
        registry->LoadText(ToUTF8(asset->get_text()), kTablePath);
    else
        Log(std::string("Promotion events: no event records at ") + kTablePath);
    // Add stores a copy of the test event, but the copy shares its goal list with the static one.
    if (PromotionEventDefaults::InjectTestEvent)
        registry->Add(PromotionEventDefaults::kTestEventKey, PromotionEventDefaults::TestEvent());
    Log("Promotion events: " + std::to_string(registry->All().Count()) + " delivered");
    Core::ServiceRegistry::set_MissionProvider(std::move(registry));
}

std::vector<std::string> PromotionEventRegistry::Check() const
{
    std::vector<std::string> problems;
    for (const auto& [key, event] : m_Events)
        for (const EventGoal& goal : Deref(event.Goals.Items.get()))
        {
            if (!StatDescriptorTable::Find(goal.StatName))
                problems.push_back("Promotion events: " + key + " has a goal " + goal.StatName + ", which is no stat");
            // Written as a negation so that a target that is not a number is reported too.
            if (!(goal.Target > 0))
                problems.push_back("Promotion events: " + key + "'s goal " + goal.StatName + " has no target above 0");
        }
    return problems;
}

// Built once, on the first call, so its Start stays at that moment for the rest of the run.
const PromotionEventInfo& PromotionEventDefaults::TestEvent()
{
    static const PromotionEventInfo s_Event = [] {
        PromotionEventInfo e;
        e.TimingMode = 1;
        e.Labels.Kind = 1;
        e.Labels.Kind2 = 0;
        e.Labels.TextsByIndex.Set(1, "event.test.label1");
        e.Labels.TextsByIndex.Set(2, "event.test.label2");
        e.Labels.TextsByIndex.Set(3, "event.test.label3");
        e.Offer.Title = "event.test.offer.title";
        e.Offer.Subtitle = "event.test.offer.subtitle";
        e.Offer.Body = "event.test.offer.body";
        e.Offer.Entries = {{SpriteRef(SpriteRef::kMainSheet, "offer_gems"), "event.test.entry1"},
                           {SpriteRef(SpriteRef::kMainSheet, "offer_chest"), "event.test.entry2"},
                           {SpriteRef(SpriteRef::kSecondSheet, "offer_banner"), "event.test.entry3"}};
        e.Goals.Name = "event.test.goals";
        e.Goals.Size = 11;
        e.Goals.Icon = SpriteRef(SpriteRef::kMainSheet, "goal_star");
        const double rewards[3] = {5.0, 10.0, 15.0};
        for (int i = 0; i < 3; ++i)
        {
            const std::string n = std::to_string(i + 1);
            // The offsets are 0, 60 and 120 seconds, well before the stored End, so GetStartOffset
            // returns them unchanged.
            e.Goals.Items->push_back({"event.test.stat" + n, "event.test.goal" + n + ".title", "event.test.goal" + n + ".text", 3.0, 60 * i, rewards[i]});
        }
        e.Start = static_cast<int64_t>(std::time(nullptr));
        // 1209600 seconds are 14 days. As the event is relative, GetEnd does not use this value
        // but the Duration of 30 seconds; GetStartOffset does compare with it.
        e.End = e.Start + 1209600;
        e.Flag = false;
        e.Duration = 30;
        return e;
    }();
    return s_Event;
}
} // namespace Game
