#include "Game/Tutorials/TutorialRoutine.h"

#include <exception>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialPayloadJson.h"
#include "Game/Tutorials/TutorialTasks.h"

namespace Game
{
TutorialRoutine::TutorialRoutine(std::string name, std::vector<std::shared_ptr<MessagePayload>> requirements, std::vector<std::shared_ptr<MessagePayload>> tasks)
    : m_Name(std::move(name)), m_RequirementPayloads(std::move(requirements)), m_TaskPayloads(std::move(tasks))
{
}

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
            m_RequirementObjects.push_back(requirement ? message : nullptr);
            m_Requirements.push_back(requirement);
        }
    }
    return m_Requirements;
}

const std::vector<OrvanEngine::Ref<TypedMessage>>& TutorialRoutine::GetTasks()
{
    if (!m_TasksDecoded)
    {
        m_TasksDecoded = true;
        for (const std::shared_ptr<MessagePayload>& p : m_TaskPayloads)
        {
            OrvanEngine::Ref<OrvanEngine::ScriptObject> message = Decode(p);
            // A requirement is a script object too, but never a task.
            TypedMessage* task = dynamic_cast<IRequirementMessage*>(message.Get()) ? nullptr : dynamic_cast<TypedMessage*>(message.Get());
            m_Tasks.push_back(OrvanEngine::Ref<TypedMessage>(task));
        }
    }
    return m_Tasks;
}

bool TutorialRoutine::HasFailedRequirement()
{
    for (IRequirementMessage* r : GetRequirements())
        if (r && r->IsFailed())
            return true;
    return false;
}

bool TutorialRoutine::AreRequirementsMet()
{
    for (IRequirementMessage* r : GetRequirements())
        if (r && !r->IsMet())
            return false;
    return true;
}

void TutorialRoutine::FulfilRequirements(Player& player)
{
    for (IRequirementMessage* r : GetRequirements())
        if (r)
            r->Fulfil(player);
}

OrvanEngine::Enumerator TutorialRoutine::Play() { return Run(shared_from_this()); }

OrvanEngine::Enumerator TutorialRoutine::Run(std::shared_ptr<TutorialRoutine> self)
{
    for (IRequirementMessage* r : self->GetRequirements())
        if (r)
            r->ResetRun();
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
        self->m_TaskNumber = static_cast<int32_t>(i) + 1;
        if (!tasks[i])
        {
            LogWarning("Tutorial: routine " + self->m_Name + " has no task at index " + std::to_string(i) + "; it is skipped");
            continue;
        }
        GAME_FORWARD_ROUTINE(tasks[i]->Run());
    }
    self->m_TaskNumber = 0;
}

void TutorialRoutine::StopRun()
{
    const int32_t running = m_TaskNumber;
    m_TaskNumber = 0;
    if (running < 1 || running > static_cast<int32_t>(m_Tasks.size()))
        return;
    if (auto* guided = dynamic_cast<GuidedStepTask*>(m_Tasks[static_cast<size_t>(running - 1)].Get()))
        guided->Abandon();
}

TutorialRoutineList TutorialRoutine::Read(const std::string& text, const std::string& path)
{
    TutorialRoutineList list;
    for (TutorialRoutineText& r : ReadTutorialRoutineTexts(text, path))
        list.push_back(std::make_shared<TutorialRoutine>(std::move(r.Name), std::move(r.Requirements), std::move(r.Tasks)));
    return list;
}
} // namespace Game
