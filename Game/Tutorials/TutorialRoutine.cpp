/*
 * Decodes a routine's stored messages and plays them as one coroutine. Requirements, tasks and
 * follow-ups are decoded on first request and cached, and a wrapper around each requirement starts
 * and ends its listener. Run gives up on a failed requirement, polls until all are met, then
 * forwards the tasks and the follow-ups. m_TaskNumber links Run to StopRun, which uses it to find
 * the task to abandon.
 */
#include "Game/Tutorials/TutorialRoutine.h"

#include <exception>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialPayloadJson.h"
#include "Game/Tutorials/TutorialTasks.h"

namespace Game
{
// The listener is the same object seen through a second interface, and null for a requirement that
// does not listen. Both are bare pointers, so the owner must keep the message alive longer than
// the wrapper.
RequirementWrapper::RequirementWrapper(IRequirementMessage* requirement)
    : m_Requirement(requirement), m_Listener(dynamic_cast<ITutorialRequirementListener*>(requirement))
{
}

RequirementWrapper::~RequirementWrapper() { Stop(); }

bool RequirementWrapper::IsFailed() { return m_Requirement && m_Requirement->IsFailed(); }

bool RequirementWrapper::IsMet()
{
    // An entry that could not be decoded counts as met, so it does not block the routine for good.
    if (!m_Requirement)
        return true;
    if (!m_Begun)
    {
        // Raised before Begin is called, so an ask made from inside Begin would not start a second
        // watch.
        m_Begun = true;
        if (m_Listener)
            m_Listener->Begin();
    }
    const bool met = m_Requirement->IsMet();
    // Later calls still ask the requirement, but m_Begun stays up, so the listener does not begin
    // again until Reset.
    if (met)
        Stop();
    return met;
}

void RequirementWrapper::Stop()
{
    // A wrapper that was never asked has nothing to end, and one that has already ended is left
    // alone, so the destructor can call this after a met wait.
    if (!m_Begun || m_Ended)
        return;
    m_Ended = true;
    if (m_Listener)
        m_Listener->End();
}

void RequirementWrapper::Reset()
{
    Stop();
    // Cleared only after Stop, which reads both flags to decide whether End is still due.
    m_Begun = m_Ended = false;
    if (m_Requirement)
        m_Requirement->ResetRun();
}

TutorialRoutine::TutorialRoutine(std::string name, std::vector<std::shared_ptr<MessagePayload>> requirements, std::vector<std::shared_ptr<MessagePayload>> tasks,
                                 std::vector<std::shared_ptr<MessagePayload>> followUps)
    : m_Name(std::move(name)), m_RequirementPayloads(std::move(requirements)), m_TaskPayloads(std::move(tasks)), m_FollowUpPayloads(std::move(followUps))
{
}

TutorialRoutine::~TutorialRoutine() { m_Wrappers.clear(); }

// A payload that throws while decoding is logged and becomes null, so a bad entry costs only
// itself and the rest of the routine can still play.
OrvanEngine::Ref<OrvanEngine::ScriptObject> TutorialRoutine::Decode(const std::shared_ptr<MessagePayload>& payload)
{
    try
    {
        return StoredMessage(payload).get_Message();
    }
    catch (const std::exception& e)
    {
        LogError("Tutorial: routine " + m_Name + ": " + ErrorMessage(e));
        return nullptr;
    }
}

const std::vector<IRequirementMessage*>& TutorialRoutine::GetRequirements()
{
    if (!m_RequirementsDecoded)
    {
        m_RequirementsDecoded = true;
        for (size_t i = 0; i < m_RequirementPayloads.size(); ++i)
        {
            OrvanEngine::Ref<OrvanEngine::ScriptObject> message = Decode(m_RequirementPayloads[i]);
            IRequirementMessage* requirement = dynamic_cast<IRequirementMessage*>(message.Get());
            if (message && !requirement)
                LogWarning("Tutorial: routine " + m_Name + ": requirement " + std::to_string(i) + " is no requirement; it is passed over");
            // The three lists get an entry for every payload, null where it is no requirement, so
            // an index means the same in each. This list holds the Ref; the other two keep bare
            // pointers to the same object.
            m_RequirementObjects.push_back(requirement ? message : nullptr);
            m_Requirements.push_back(requirement);
            m_Wrappers.push_back(std::make_unique<RequirementWrapper>(requirement));
        }
    }
    return m_Requirements;
}

const std::vector<std::unique_ptr<RequirementWrapper>>& TutorialRoutine::Wrappers()
{
    GetRequirements();
    return m_Wrappers;
}

void TutorialRoutine::ResetRequirements()
{
    // Goes through m_Wrappers and not Wrappers(), so a reset does not decode requirements that
    // were not asked for yet.
    for (const std::unique_ptr<RequirementWrapper>& w : m_Wrappers)
        w->Reset();
}

std::vector<OrvanEngine::Ref<TypedMessage>> TutorialRoutine::DecodeTasks(const std::vector<std::shared_ptr<MessagePayload>>& payloads)
{
    std::vector<OrvanEngine::Ref<TypedMessage>> tasks;
    for (const std::shared_ptr<MessagePayload>& p : payloads)
    {
        OrvanEngine::Ref<OrvanEngine::ScriptObject> message = Decode(p);
        // A requirement is a script object too, but never a task.
        TypedMessage* task = dynamic_cast<IRequirementMessage*>(message.Get()) ? nullptr : dynamic_cast<TypedMessage*>(message.Get());
        // A null keeps the place of an entry that is no task, so the indexes Run logs match the
        // data.
        tasks.push_back(OrvanEngine::Ref<TypedMessage>(task));
    }
    return tasks;
}

const std::vector<OrvanEngine::Ref<TypedMessage>>& TutorialRoutine::GetTasks()
{
    if (!m_TasksDecoded)
    {
        m_TasksDecoded = true;
        m_Tasks = DecodeTasks(m_TaskPayloads);
    }
    return m_Tasks;
}

const std::vector<OrvanEngine::Ref<TypedMessage>>& TutorialRoutine::GetFollowUpTasks()
{
    if (!m_FollowUpsDecoded)
    {
        m_FollowUpsDecoded = true;
        m_FollowUps = DecodeTasks(m_FollowUpPayloads);
    }
    return m_FollowUps;
}

void TutorialRoutine::FinishTasks()
{
    // A copy: a task's finish may reach code that reloads the routines.
    const std::vector<OrvanEngine::Ref<TypedMessage>> tasks = GetTasks();
    for (const OrvanEngine::Ref<TypedMessage>& t : tasks)
        if (t)
            t->Finish();
}

bool TutorialRoutine::HasFailedRequirement()
{
    // Asking for failure begins no listener; only IsMet does that.
    for (const std::unique_ptr<RequirementWrapper>& w : Wrappers())
        if (w->IsFailed())
            return true;
    return false;
}

bool TutorialRoutine::AreRequirementsMet()
{
    // Stops at the first unmet requirement, so a later listener begins only on a poll where those
    // before it hold. While the first of two is unmet, the second is not watched yet.
    for (const std::unique_ptr<RequirementWrapper>& w : Wrappers())
        if (!w->IsMet())
            return false;
    return true;
}

void TutorialRoutine::FulfilRequirements(Player& player)
{
    for (IRequirementMessage* r : GetRequirements())
        if (r)
            r->Fulfil(player);
}

// shared_from_this needs a routine owned by a shared_ptr, as Read makes them. The coroutine then
// holds a share of its own, which keeps the routine alive until the run ends.
OrvanEngine::Enumerator TutorialRoutine::Play() { return Run(shared_from_this()); }

OrvanEngine::Enumerator TutorialRoutine::Run(std::shared_ptr<TutorialRoutine> self)
{
    // However the run ends (its end, an error, a stop), the requirements' watches end with it and
    // what they saw is forgotten, so a replay waits again. Not at the start: the auto player's start
    // check has asked them already, and a run must not undo what let it start.
    struct RunEnd
    {
        std::shared_ptr<TutorialRoutine> routine;
        ~RunEnd() { routine->ResetRequirements(); }
    } const end{self};
    if (self->HasFailedRequirement())
    {
        Log("Tutorial: routine " + self->m_Name + " is not due here; no task runs");
        co_return;
    }
    while (!self->AreRequirementsMet())
        co_yield nullptr;
    // A copy: a held copy outlives a reload of the routines.
    const std::vector<OrvanEngine::Ref<TypedMessage>> tasks = self->GetTasks();
    for (size_t i = 0; i < tasks.size(); ++i)
    {
        // Counted from 1, which leaves 0 for no task running: three tasks give 1, 2, 3 and then 0
        // before the finishes and follow-ups.
        self->m_TaskNumber = static_cast<int32_t>(i) + 1;
        if (!tasks[i])
        {
            LogWarning("Tutorial: routine " + self->m_Name + " has no task at index " + std::to_string(i) + "; it is skipped");
            continue;
        }
        GAME_FORWARD_ROUTINE(tasks[i]->Run());
    }
    self->m_TaskNumber = 0;
    self->FinishTasks();
    const std::vector<OrvanEngine::Ref<TypedMessage>> followUps = self->GetFollowUpTasks();
    for (size_t i = 0; i < followUps.size(); ++i)
    {
        if (!followUps[i])
        {
            LogWarning("Tutorial: routine " + self->m_Name + " has no follow-up task at index " + std::to_string(i) + "; it is skipped");
            continue;
        }
        GAME_FORWARD_ROUTINE(followUps[i]->Run());
    }
}

void TutorialRoutine::StopRun()
{
    const int32_t running = m_TaskNumber;
    m_TaskNumber = 0;
    ResetRequirements();
    // A value of 2 picks m_Tasks[1]. With 0 the run was still waiting, already past its tasks or
    // not started, so there is nothing to abandon.
    if (running < 1 || running > static_cast<int32_t>(m_Tasks.size()))
        return;
    if (auto* guided = dynamic_cast<GuidedStepTask*>(m_Tasks[static_cast<size_t>(running - 1)].Get()))
        guided->Abandon();
}

TutorialRoutineList TutorialRoutine::Read(const std::string& text, const std::string& path)
{
    TutorialRoutineList list;
    for (TutorialRoutineText& r : ReadTutorialRoutineTexts(text, path))
        list.push_back(std::make_shared<TutorialRoutine>(std::move(r.Name), std::move(r.Requirements), std::move(r.Tasks), std::move(r.FollowUps)));
    return list;
}
} // namespace Game
