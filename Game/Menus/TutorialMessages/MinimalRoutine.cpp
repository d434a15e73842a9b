// The minimal tutorial routine: a name, requirement and task payloads decoded
// once, and play = the tasks in order. The tutorial runner's routine class
// replaces it through TutorialRoutineReader::Read.
#include <exception>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialPayloadJson.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"

namespace Game
{
namespace
{
// Instances have to be owned by a shared_ptr, as ReadMinimal makes them, because Play calls
// shared_from_this.
class MinimalRoutine final : public ITutorialRoutine, public std::enable_shared_from_this<MinimalRoutine>
{
public:
    MinimalRoutine(std::string name, std::vector<std::shared_ptr<MessagePayload>> requirements, std::vector<std::shared_ptr<MessagePayload>> tasks)
        : m_Name(std::move(name)), m_RequirementPayloads(std::move(requirements)), m_TaskPayloads(std::move(tasks))
    {
    }

    const std::string& get_Name() const override { return m_Name; }

    const std::vector<IRequirementMessage*>& GetRequirements() override
    {
        if (!m_RequirementsDecoded)
        {
            // Set before the loop: a payload that fails to decode is logged once and leaves a null
            // entry, and later calls do not try it again.
            m_RequirementsDecoded = true;
            for (const std::shared_ptr<MessagePayload>& p : m_RequirementPayloads)
            {
                OrvanEngine::Ref<OrvanEngine::ScriptObject> message = Decode(p);
                // This list owns the decoded messages. The pointers in m_Requirements are raw and
                // stay valid only because the refs are kept here.
                m_RequirementObjects.push_back(message);
                // The cast gives null for a failed decode and for a message that is no
                // requirement. The null is kept, so the loops over this list test each entry
                // first.
                m_Requirements.push_back(dynamic_cast<IRequirementMessage*>(message.Get()));
            }
        }
        return m_Requirements;
    }

    const std::vector<OrvanEngine::Ref<TypedMessage>>& GetTasks() override
    {
        if (!m_TasksDecoded)
        {
            m_TasksDecoded = true;
            for (const std::shared_ptr<MessagePayload>& p : m_TaskPayloads)
            {
                OrvanEngine::Ref<OrvanEngine::ScriptObject> message = Decode(p);
                // A null task keeps its place, so the index that PlayRoutine logs matches the
                // position in the data.
                m_Tasks.push_back(OrvanEngine::Ref<TypedMessage>(dynamic_cast<TypedMessage*>(message.Get())));
            }
        }
        return m_Tasks;
    }

    // Null entries are passed over here and in AreRequirementsMet. A routine without requirements
    // has therefore not failed and counts as met.
    bool HasFailedRequirement() override
    {
        for (IRequirementMessage* r : GetRequirements())
            if (r && r->IsFailed())
                return true;
        return false;
    }

    bool AreRequirementsMet() override
    {
        for (IRequirementMessage* r : GetRequirements())
            if (r && !r->IsMet())
                return false;
        return true;
    }

    void FulfilRequirements(Player& player) override
    {
        for (IRequirementMessage* r : GetRequirements())
            if (r)
                r->Fulfil(player);
    }

    // The coroutine gets a shared_ptr to the routine, so a reload that drops the routine from its
    // list cannot free it in the middle of a run.
    OrvanEngine::Enumerator Play() override { return PlayRoutine(shared_from_this()); }
    int32_t get_TaskNumber() const override { return m_TaskNumber; }

private:
    static OrvanEngine::Enumerator PlayRoutine(std::shared_ptr<MinimalRoutine> self)
    {
        // Requirements that keep something from an earlier run start afresh before the first task.
        for (IRequirementMessage* r : self->GetRequirements())
            if (r)
                r->ResetRun();
        // A copy: the list stays as it is, but a held copy outlives a reload of the routines.
        const std::vector<OrvanEngine::Ref<TypedMessage>> tasks = self->GetTasks();
        for (size_t i = 0; i < tasks.size(); ++i)
        {
            // Counted from one, so that 0 can stand for no task: three tasks report 1, 2 and 3,
            // then 0 once the loop is done.
            self->m_TaskNumber = static_cast<int32_t>(i) + 1;
            if (!tasks[i])
            {
                LogError("Tutorial: routine " + self->m_Name + " has no task at index " + std::to_string(i) + "; it is skipped");
                continue;
            }
            GAME_FORWARD_ROUTINE(tasks[i]->Run());
        }
        self->m_TaskNumber = 0;
    }

    // Turns a decoding exception into a log line and a null, so one bad payload costs its own
    // entry and the rest of the routine stays usable.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Decode(const std::shared_ptr<MessagePayload>& payload)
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

    std::string m_Name;
    std::vector<std::shared_ptr<MessagePayload>> m_RequirementPayloads, m_TaskPayloads;
    bool m_RequirementsDecoded = false, m_TasksDecoded = false;
    std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>> m_RequirementObjects;
    std::vector<IRequirementMessage*> m_Requirements;
    std::vector<OrvanEngine::Ref<TypedMessage>> m_Tasks;
    int32_t m_TaskNumber = 0;
};
} // namespace

TutorialRoutineReader::Reader& TutorialRoutineReader::Read()
{
    // Starts as ReadMinimal and is never deleted. Another reader is installed by assigning through
    // the returned reference, and LoadRoutines asks for it at each read.
    static auto* reader = new Reader(&TutorialRoutineReader::ReadMinimal);
    return *reader;
}

// Only splits the text into routines; the payloads are decoded at the first GetRequirements or
// GetTasks. An exception about the text as a whole leaves this method, while one about a single
// payload is logged later by Decode.
TutorialRoutineList TutorialRoutineReader::ReadMinimal(const std::string& text, const std::string& path)
{
    TutorialRoutineList list;
    for (TutorialRoutineText& r : ReadTutorialRoutineTexts(text, path))
        list.push_back(std::make_shared<MinimalRoutine>(std::move(r.Name), std::move(r.Requirements), std::move(r.Tasks)));
    return list;
}
} // namespace Game
