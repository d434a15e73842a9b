#pragma once
// A routine of the routine data: its name, and its requirement and task payloads
// rebuilt through the message factory on first use. A run waits until no
// requirement blocks and all are met, then plays the tasks in order, each to its
// end; an entry of the wrong kind (or that cannot be rebuilt) is skipped, by index.
#include <memory>
#include <string>
#include <vector>

#include "Game/Menus/TutorialMessages/MessagePayload.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"

namespace Game
{
class TutorialRoutine final : public ITutorialRoutine, public std::enable_shared_from_this<TutorialRoutine>
{
public:
    TutorialRoutine(std::string name, std::vector<std::shared_ptr<MessagePayload>> requirements, std::vector<std::shared_ptr<MessagePayload>> tasks);

    const std::string& get_Name() const override { return m_Name; }
    const std::vector<IRequirementMessage*>& GetRequirements() override;
    const std::vector<OrvanEngine::Ref<TypedMessage>>& GetTasks() override;
    bool HasFailedRequirement() override;
    bool AreRequirementsMet() override;
    void FulfilRequirements(Player& player) override;
    OrvanEngine::Enumerator Play() override;
    int32_t get_TaskNumber() const override { return m_TaskNumber; }
    void StopRun() override;

    // The routine data's reader (the auto player's assets).
    static TutorialRoutineList Read(const std::string& text, const std::string& path);

private:
    static OrvanEngine::Enumerator Run(std::shared_ptr<TutorialRoutine> self);
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Decode(const std::shared_ptr<MessagePayload>& payload);

    std::string m_Name;
    std::vector<std::shared_ptr<MessagePayload>> m_RequirementPayloads, m_TaskPayloads;
    bool m_RequirementsDecoded = false, m_TasksDecoded = false;
    std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>> m_RequirementObjects;
    std::vector<IRequirementMessage*> m_Requirements;
    std::vector<OrvanEngine::Ref<TypedMessage>> m_Tasks;
    int32_t m_TaskNumber = 0;
};
} // namespace Game
