/*
 * Holds the tutorial messages that are made of other messages, along with a level requirement and
 * a task that waits for a game event. Tasks run as coroutines that forward to their inner tasks,
 * while requirement lists are polled through IsMet and IsFailed. Most of them write themselves to
 * a payload and read themselves back, with list entries keyed by their index as text. Each Execute
 * with steps keeps a reference to its own object, so the object stays alive while the routine is
 * suspended.
 */
#include "Game/Menus/TutorialMessages/CompositeMessages.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"

namespace Game
{
namespace composite_detail
{
OrvanEngine::Ref<OrvanEngine::ScriptObject> Decode(const std::shared_ptr<MessagePayload>& payload) { return StoredMessage(payload).get_Message(); }

// A payload without a nested map counts as empty.
int32_t NestedCount(const MessagePayload& payload) { return payload.Nested ? static_cast<int32_t>(payload.Nested->size()) : 0; }

// Removes the event handler when the run ends, is stopped or disposed.
struct EventSubscription
{
    // Keeps the task alive for as long as its handler may be registered.
    OrvanEngine::Ref<WaitForGameEventTask> task;
    bool active = false;
    ~EventSubscription() { Drop(); }
    void Drop()
    {
        if (!active)
            return;
        // Cleared before the rest, so that Drop followed by the destructor lowers the count and
        // removes the handler only once.
        active = false;
        // Lowered outside the check below, so the count stays right even when the event service is
        // already gone.
        --task->Subscriptions;
        if (IGameEvents* events = ServiceRegistry::get_Events())
            events->remove_ProgressReborn(GameEvent060Handler::Bind<&WaitForGameEventTask::OnEvent>(task));
    }
};
} // namespace composite_detail

OrvanEngine::Enumerator DefaultTask::Execute() { co_return; }

OrvanEngine::Enumerator TaskSequence::Execute()
{
    const OrvanEngine::Ref<TaskSequence> self = OrvanEngine::RefTo(this);
    // Asked once, before the first task; a condition that turns false later does not stop the
    // sequence. No condition means the tasks run.
    if (self->m_Condition && !self->m_Condition())
        co_return;
    // The run works on a copy, since FromPayload can clear and refill Tasks while a task is
    // suspended.
    const std::vector<OrvanEngine::Ref<TypedMessage>> tasks = self->Tasks;
    for (size_t i = 0; i < tasks.size(); ++i)
    {
        if (!tasks[i])
        {
            LogError("Tutorial: the task sequence has no task at index " + std::to_string(i) + "; it is skipped");
            continue;
        }
        GAME_FORWARD_ROUTINE(tasks[i]->Run());
    }
}

std::shared_ptr<MessagePayload> TaskSequence::ToPayload() const
{
    MessagePayloadBuilder b(*this);
    for (size_t i = 0; i < Tasks.size(); ++i)
    {
        if (!Tasks[i])
        {
            LogError("Tutorial: the task sequence's task " + std::to_string(i) + " is empty and not written");
            continue;
        }
        b.WithPayload(std::to_string(i), Tasks[i]->ToPayload().get());
    }
    return b.Build();
}

void TaskSequence::FromPayload(const MessagePayload& payload)
{
    Tasks.clear();
    const int32_t n = composite_detail::NestedCount(payload);
    for (int32_t i = 0; i < n; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::ScriptObject> m = composite_detail::Decode(payload.GetPayload(std::to_string(i)));
        // A message that is no TypedMessage is kept as an empty entry, so later tasks keep their
        // index. Execute logs and skips it.
        Tasks.push_back(OrvanEngine::Ref<TypedMessage>(dynamic_cast<TypedMessage*>(m.Get())));
    }
}

OrvanEngine::Enumerator ConditionalTask::Execute()
{
    const OrvanEngine::Ref<ConditionalTask> self = OrvanEngine::RefTo(this);
    // Comes before the task check, so an unmet condition ends the run quietly even when there is
    // no task.
    if (self->m_Condition && !self->m_Condition())
        co_return;
    const OrvanEngine::Ref<TypedMessage> task = self->Task;
    if (!task)
    {
        LogError("Tutorial: the conditional task has no task");
        co_return;
    }
    GAME_FORWARD_ROUTINE(task->Run());
}

std::shared_ptr<MessagePayload> ConditionalTask::ToPayload() const
{
    // Reading back treats a payload without a task as an error, so an empty one is filled with a
    // task that ends at once. This changes the object itself, though the method is const: a later
    // Execute runs the DefaultTask.
    if (!Task)
        Task = OrvanEngine::Ref<TypedMessage>(OrvanEngine::New<DefaultTask>().Get());
    return MessagePayloadBuilder(*this).WithPayload(kTaskKey, Task->ToPayload().get()).Build();
}

void ConditionalTask::FromPayload(const MessagePayload& payload)
{
    if (composite_detail::NestedCount(payload) == 0)
    {
        // Task keeps its earlier value here.
        LogError("Tutorial: a conditional task's payload holds no task");
        return;
    }
    const OrvanEngine::Ref<OrvanEngine::ScriptObject> m = composite_detail::Decode(payload.GetPayload(kTaskKey));
    Task = OrvanEngine::Ref<TypedMessage>(dynamic_cast<TypedMessage*>(m.Get()));
}

RequirementList::RequirementList(const std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>>& requirements)
{
    for (const auto& r : requirements)
        Add(r);
}

void RequirementList::Add(OrvanEngine::Ref<OrvanEngine::ScriptObject> object)
{
    Entry e;
    // The cast has to come before the move, which empties the parameter. Requirement is a plain
    // pointer into the object, valid because Object in the same entry holds it.
    e.Requirement = dynamic_cast<IRequirementMessage*>(object.Get());
    e.Object = std::move(object);
    m_Entries.push_back(std::move(e));
}

// One failed requirement fails the whole list. Entries that are no requirement are ignored, and an
// empty list never fails.
bool RequirementList::IsFailed()
{
    for (const Entry& e : m_Entries)
        if (e.Requirement && e.Requirement->IsFailed())
            return true;
    return false;
}

// Requirements are met in order, and Started marks how far the list has come. With A met, B unmet
// and C behind it, A and B are started and C is not. If A is lost again, B and C are both cleared,
// even if B is met by itself. An empty list is met.
bool RequirementList::IsMet()
{
    for (size_t k = 0; k < m_Entries.size(); ++k)
    {
        Entry& e = m_Entries[k];
        e.Started = true;
        if (!e.Requirement || e.Requirement->IsMet())
            continue;
        for (size_t j = k + 1; j < m_Entries.size(); ++j)
            m_Entries[j].Started = false;
        return false;
    }
    return true;
}

void RequirementList::Fulfil(Player& player)
{
    for (const Entry& e : m_Entries)
        if (e.Requirement)
            e.Requirement->Fulfil(player);
}

void RequirementList::ResetRun()
{
    for (Entry& e : m_Entries)
        if (e.Requirement)
            e.Requirement->ResetRun();
}

std::shared_ptr<MessagePayload> RequirementList::ToPayload() const
{
    MessagePayloadBuilder b(*this);
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (const IPayloadMessage* side = PayloadSideOf(m_Entries[i].Object.Get()))
            b.WithPayload(std::to_string(i), side->ToPayload().get());
        else
            LogError("Tutorial: the requirement list's entry " + std::to_string(i) + " cannot be written");
    return b.Build();
}

void RequirementList::FromPayload(const MessagePayload& payload)
{
    m_Entries.clear();
    const int32_t n = composite_detail::NestedCount(payload);
    for (int32_t i = 0; i < n; ++i)
    {
        Add(composite_detail::Decode(payload.GetPayload(std::to_string(i))));
        // Passed over as met when the list is asked: say so where it is read.
        if (!m_Entries.back().Requirement)
            LogError("Tutorial: the requirement list's entry " + std::to_string(i) + " is no requirement; it is passed over");
    }
}

// Only an exact level can be missed: with Level 5, a player at 6 fails in Equal mode and has met
// the requirement in AtLeast mode.
bool PlayerLevelRequirement::IsFailed() { return Mode == ComparisonMode::Equal && Deref(TutorialPlayerRecord()).level > Level; }

bool PlayerLevelRequirement::IsMet()
{
    const int32_t level = Deref(TutorialPlayerRecord()).level;
    switch (Mode)
    {
    case ComparisonMode::AtLeast:
        return level >= Level;
    case ComparisonMode::Equal:
        return level == Level;
    }
    // Reached only when Mode holds neither of the two values.
    ThrowArgument("Tutorial: no comparison mode " + EnumText(Mode));
}

void PlayerLevelRequirement::Fulfil(Player& player) { player.level = Level; }

std::shared_ptr<MessagePayload> PlayerLevelRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kLevelKey, Level).WithEnum(kModeKey, Mode).Build(); }

void PlayerLevelRequirement::FromPayload(const MessagePayload& payload)
{
    Level = payload.GetInt(kLevelKey);
    Mode = GetPayloadEnum<ComparisonMode>(payload, kModeKey);
}

// Only raises the flag; the waiting routine sees it on its next pass and ends there.
void WaitForGameEventTask::OnEvent(Player*, int32_t, int32_t) { Fired = true; }

OrvanEngine::Enumerator WaitForGameEventTask::Execute()
{
    const OrvanEngine::Ref<WaitForGameEventTask> self = OrvanEngine::RefTo(this);
    // A replayed routine waits again: the flag of the last run does not carry over.
    self->Fired = false;
    // Made before the handler is added, so its destructor removes the handler even if the routine
    // is destroyed while suspended at the yield.
    composite_detail::EventSubscription subscription{self, false};
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_ProgressReborn(GameEvent060Handler::Bind<&WaitForGameEventTask::OnEvent>(self));
        subscription.active = true;
        ++self->Subscriptions;
    }
    for (;;)
    {
        // Looked up again on every pass, so no pointer to the player is kept across a yield, and
        // whichever step is active then is unforced.
        if (TutorialAutoPlayer* player = TutorialAutoPlayer::Current())
            player->GetActiveStep().SetForced(false);
        // Checked before the menus, so when both would end the wait, the event is the one logged.
        if (self->Fired)
        {
            Log(kFiredText);
            break;
        }
        MenuManager* menus = Ui::ServiceRegistry::get_MenuManager().Get();
        // Top menus 27 and 20 keep the wait going even when the manager is idle; without a manager
        // the menus count as free. If they are free on the first pass, the task ends without
        // waiting a frame.
        const bool free = !menus || (!menus->get_IsBusy() && menus->GetTopMenuId() != 27 && menus->GetTopMenuId() != 20);
        if (free)
        {
            Log(kFreeText);
            break;
        }
        co_yield nullptr;
    }
    subscription.Drop();
}
} // namespace Game
