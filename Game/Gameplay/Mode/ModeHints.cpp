/*
 * Listens to a survival run and turns its events into messages, view presets and analytics. Each
 * of the three listeners subscribes in its constructor with a raw pointer to itself and
 * unsubscribes in Dispose, which its destructor also calls. They share the run but do not call
 * each other. What they report comes from the progress passed with an event or from the run's own
 * counters, and the analytics add the queued reward's contents.
 */
#include "Game/Gameplay/Mode/ModeHints.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Mode/ModeRewards.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Gameplay/Services/EffectClearing.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// The number goes into the text only, not the title. Callers add 1 to the run's zero-based
// counters, so section 0 is shown as 1.
ModeToast Toast(const char* key, const char* title, int32_t number, bool all)
{
    ModeToast toast;
    toast.text = LocalizedText::Get(key, TextContext().Set("number", number));
    toast.title = LocalizedText::Get(title);
    toast.displayValue = 10;
    toast.flagC = true;
    if (all)
        toast.flagA = toast.flagB = true;
    else
    {
        toast.optionA = 36;
        toast.optionB = 79;
    }
    return toast;
}

} // namespace

ModeHints::ModeHints(std::shared_ptr<ModeRun> run, IModeMessages* messages, IEffectClearing* effects)
    : m_Run(std::move(run)), m_Messages(messages), m_Effects(effects)
{
    // A null run fails here, at construction, which is why the handlers and Dispose use m_Run
    // unchecked.
    ModeRun& r = Deref(m_Run.get());
    r.Started += Delegate<void()>::BindRaw<&ModeHints::OnStarted>(this);
    r.EntryCompleted += Delegate<void(ModeRunProgress)>::BindRaw<&ModeHints::OnEntryCompleted>(this);
    r.Failed += Delegate<void()>::BindRaw<&ModeHints::OnFailed>(this);
    r.saves.Saved += Delegate<void(float)>::BindRaw<&ModeHints::OnSaved>(this);
    m_Subscribed = true;
}

ModeHints::~ModeHints() { Dispose(); }

// The flag makes a second call harmless, as when the destructor follows an explicit Dispose. Each
// removal must bind the same method and object as its subscription in the constructor, or the run
// would keep a raw pointer to a destroyed listener.
void ModeHints::Dispose()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    m_Run->Started -= Delegate<void()>::BindRaw<&ModeHints::OnStarted>(this);
    m_Run->EntryCompleted -= Delegate<void(ModeRunProgress)>::BindRaw<&ModeHints::OnEntryCompleted>(this);
    m_Run->Failed -= Delegate<void()>::BindRaw<&ModeHints::OnFailed>(this);
    m_Run->saves.Saved -= Delegate<void(float)>::BindRaw<&ModeHints::OnSaved>(this);
}

void ModeHints::OnStarted()
{
    // Later entries start without a toast.
    if (m_Run->IsFirstEntry())
        Deref(m_Messages).QueueToast(Toast(kStageStart, kStageStartTitle, m_Run->get_AbsoluteSection() + 1, false));
}

bool ModeHints::EndsWithEntry(const PlayingEffect& effect) { return effect.endsWithModeEntry; }

void ModeHints::OnEntryCompleted(ModeRunProgress progress)
{
    // Runs for each completed entry, even one that queues no message below; without an effect
    // service the step is left out.
    if (m_Effects)
        m_Effects->ClearEffects(&ModeHints::EndsWithEntry, 0);
    IModeMessages& messages = Deref(m_Messages);
    // One message at most, for the largest step completed: an entry that ends both a section and
    // its chapter shows the chapter toast alone.
    if (progress.cycleCompleted)
        messages.QueueCycleMessage(progress.cycle);
    else if (progress.chapterCompleted)
        messages.QueueToast(Toast(kChapter, kChapterTitle, progress.chapter + 1, true));
    else if (progress.sectionCompleted)
        messages.QueueToast(Toast(kSection, kSectionTitle, progress.sectionNumber + 1, true));
}

void ModeHints::OnFailed() { Deref(m_Messages).ShowText(0, LocalizedText::Get(kFailed)); }

void ModeHints::OnSaved(float value) { Deref(m_Messages).QueueSavedMessage(value); }

ModeViewPresets::ModeViewPresets(std::shared_ptr<ModeRun> run, IModeViewPresets* presets, IGameEvents* events, IUiEvents* uiEvents)
    : m_Run(std::move(run)), m_Presets(presets), m_Events(events), m_UiEvents(uiEvents)
{
    // The UI events are optional, while a missing game event hub is an error on the next
    // subscription.
    if (m_UiEvents)
        m_UiEvents->add_MainScreenStepReached(UiEvent033Handler::BindRaw<&ModeViewPresets::OnUiRefresh>(this));
    Deref(m_Events).add_FloorEntered(GameEvent001Handler::BindRaw<&ModeViewPresets::OnFloorEntered>(this));
    m_Subscribed = true;
}

ModeViewPresets::~ModeViewPresets() { Dispose(); }

void ModeViewPresets::Dispose()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    if (m_UiEvents)
        m_UiEvents->remove_MainScreenStepReached(UiEvent033Handler::BindRaw<&ModeViewPresets::OnUiRefresh>(this));
    // The stored hub is compared before it is used, since the registry may hold another one or
    // none by now; in that case there is nothing to remove.
    if (ServiceRegistry::get_Events() == m_Events)
        m_Events->remove_FloorEntered(GameEvent001Handler::BindRaw<&ModeViewPresets::OnFloorEntered>(this));
}

void ModeViewPresets::OnFloorEntered(FloorState* floor)
{
    // Floors of other kinds keep their view. On the mode's floor the preset is applied over 0
    // seconds.
    if (Deref(Deref(floor).definition.get()).get_FloorKind() == kModeFloorKind)
        Apply(0.0f);
}

// The preset comes from the table entry at the run's current row. An unknown key leaves the view
// as it is, and a preset that is already active is not applied again, so repeated calls for the
// same entry change nothing.
void ModeViewPresets::Apply(float seconds)
{
    IModeViewPresets& presets = Deref(m_Presets);
    const ModeStageEntry& entry = m_Run->get_Table().GetEntry(m_Run->row);
    std::shared_ptr<void> preset = presets.FindPreset(entry.viewPresetKey);
    if (!preset || presets.GetActive() == preset)
        return;
    presets.SetTarget(preset);
    presets.Apply(seconds);
}

ModeAnalytics::ModeAnalytics(std::shared_ptr<ModeRun> run, ModeRewardGranter* granter, Player* player, IAnalyticsSender* sender)
    : m_Run(std::move(run)), m_Granter(granter), m_Player(player), m_Sender(sender)
{
    ModeRun& r = Deref(m_Run.get());
    r.EntryCompleted += Delegate<void(ModeRunProgress)>::BindRaw<&ModeAnalytics::OnEntryCompleted>(this);
    r.Failed += Delegate<void()>::BindRaw<&ModeAnalytics::OnFailed>(this);
    // The granter is optional: without one, no reward events are sent, but completed entries and
    // failures still are.
    if (m_Granter)
        m_Granter->RewardQueued += Delegate<void()>::BindRaw<&ModeAnalytics::OnRewardQueued>(this);
    m_Subscribed = true;
}

ModeAnalytics::~ModeAnalytics() { Dispose(); }

void ModeAnalytics::Dispose()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    m_Run->EntryCompleted -= Delegate<void(ModeRunProgress)>::BindRaw<&ModeAnalytics::OnEntryCompleted>(this);
    m_Run->Failed -= Delegate<void()>::BindRaw<&ModeAnalytics::OnFailed>(this);
    if (m_Granter)
        m_Granter->RewardQueued -= Delegate<void()>::BindRaw<&ModeAnalytics::OnRewardQueued>(this);
}

void ModeAnalytics::OnEntryCompleted(ModeRunProgress progress)
{
    // The flags are tested separately, unlike in the hints: an entry that ends a section and its
    // chapter sends two events, the section's first.
    for (const auto& [flag, name] : {std::pair{progress.sectionCompleted, kSectionCompleted}, std::pair{progress.chapterCompleted, kChapterCompleted}})
    {
        if (!flag)
            continue;
        AnalyticsCustomEvent event{name, {}};
        // The place is the one carried by the progress, whereas AddRunPlace reads the run as it
        // stands. Counters go out unchanged, so a chapter shown to the player as 1 is sent as 0.
        event.Add("entry", progress.entryInSection);
        event.Add("section", progress.sectionInChapter);
        event.Add("chapter", progress.chapter);
        event.Add("cycle", progress.cycle);
        Deref(m_Sender).Send(event);
    }
}

void ModeAnalytics::AddRunPlace(AnalyticsCustomEvent& event) const
{
    event.Add("entry", m_Run->get_EntryInSection());
    event.Add("section", m_Run->get_SectionInChapter());
    event.Add("chapter", m_Run->get_ChapterIndex());
    event.Add("cycle", m_Run->cycle);
}

void ModeAnalytics::OnFailed()
{
    AnalyticsCustomEvent event{kRunFailed, {}};
    AddRunPlace(event);
    Deref(m_Sender).Send(event);
}

void ModeAnalytics::OnRewardQueued()
{
    AnalyticsCustomEvent event{kRewardQueued, {}};
    AddRunPlace(event);
    // When no such reward is in the player's queue, the event is still sent, with the run's place
    // alone.
    if (const Reward* reward = RewardQueue::FindSplitReward(Deref(m_Player).rewards))
    {
        std::string stacks, lines;
        // Two stacks with the ids a and b give "[a][b]". A null stack still leaves "[]", while a
        // null line in the next loop is skipped.
        for (const ItemStackRef& stack : reward->itemStacks)
            stacks += "[" + (stack ? stack->ItemId : std::string()) + "]";
        // A line with the id c and a count of 3 becomes "[c x3]".
        for (const ItemAmountRef& line : reward->itemLines)
            if (line)
                lines += "[" + line->id + " x" + std::to_string(line->count) + "]";
        event.Add("coins", reward->GetKind1Total());
        event.Add("gems", reward->GetKind2Total());
        event.Add("items", stacks);
        event.Add("item_lines", lines);
        event.Add("experience_grants", reward->kind3Grants);
        event.Add("character_value_1", reward->characterValue1);
        event.Add("character_value_3", reward->characterValue3);
    }
    Deref(m_Sender).Send(event);
}

// Writes the prefix, the name and then each parameter as " key=value", so an entry of 2 adds "
// entry=2". Integers and doubles are tried first and the rest is read as a string; std::get throws
// on another type, so a type added to the parameters needs a branch of its own here.
std::string LoggedAnalytics::Format(const AnalyticsCustomEvent& event)
{
    std::string line = std::string(kLogPrefix) + event.name;
    for (const auto& [key, value] : event.parameters)
    {
        line += " " + key + "=";
        if (const int32_t* i = std::get_if<int32_t>(&value))
            line += std::to_string(*i);
        else if (const double* d = std::get_if<double>(&value))
            line += ToText(*d);
        else
            line += std::get<std::string>(value);
    }
    return line;
}
} // namespace Game
