#pragma once
// A routine of the routine data: its name, and its requirement, task and follow-up
// payloads rebuilt through the message factory on first use. A run waits until no
// requirement blocks and all are met, then plays the tasks in order, each to its
// end, has every task finish, and plays the follow-ups; an entry of the wrong kind
// (or that cannot be rebuilt) is skipped, by index.
#include <memory>
#include <string>
#include <vector>

#include "Game/Menus/TutorialMessages/MessagePayload.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"

namespace Game
{
class ITutorialRequirementListener;

// Asks a requirement for its routine: one that listens begins its watch before the first
// ask and ends it once, when it holds or the wait stops.
class RequirementWrapper
{
public:
    explicit RequirementWrapper(IRequirementMessage* requirement);
    ~RequirementWrapper();
    RequirementWrapper(const RequirementWrapper&) = delete;
    RequirementWrapper& operator=(const RequirementWrapper&) = delete;

    bool IsFailed();
    bool IsMet();
    // The wait is over without the requirement holding (a run stopped, the routine let go).
    void Stop();
    // A run is over: the watch ends, and the requirement forgets what it saw, so the next run waits again.
    void Reset();
    bool get_Listening() const { return m_Begun && !m_Ended; }

private:
    IRequirementMessage* m_Requirement;
    ITutorialRequirementListener* m_Listener;
    bool m_Begun = false;
    bool m_Ended = false;
};

class TutorialRoutine final : public ITutorialRoutine, public std::enable_shared_from_this<TutorialRoutine>
{
public:
    TutorialRoutine(std::string name, std::vector<std::shared_ptr<MessagePayload>> requirements, std::vector<std::shared_ptr<MessagePayload>> tasks,
                    std::vector<std::shared_ptr<MessagePayload>> followUps = {});
    ~TutorialRoutine() override;

    const std::string& get_Name() const override { return m_Name; }
    const std::vector<IRequirementMessage*>& GetRequirements() override;
    const std::vector<OrvanEngine::Ref<TypedMessage>>& GetTasks() override;
    // Started after the tasks have finished, each to its end (none unless the data lists some).
    const std::vector<OrvanEngine::Ref<TypedMessage>>& GetFollowUpTasks();
    // Finish on every task, in order.
    void FinishTasks();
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
    std::vector<OrvanEngine::Ref<TypedMessage>> DecodeTasks(const std::vector<std::shared_ptr<MessagePayload>>& payloads);
    const std::vector<std::unique_ptr<RequirementWrapper>>& Wrappers();
    void ResetRequirements();

    std::string m_Name;
    std::vector<std::shared_ptr<MessagePayload>> m_RequirementPayloads, m_TaskPayloads, m_FollowUpPayloads;
    bool m_RequirementsDecoded = false, m_TasksDecoded = false, m_FollowUpsDecoded = false;
    std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>> m_RequirementObjects;
    std::vector<IRequirementMessage*> m_Requirements;
    // After the objects they ask: they end their watches before the requirements go.
    std::vector<std::unique_ptr<RequirementWrapper>> m_Wrappers;
    std::vector<OrvanEngine::Ref<TypedMessage>> m_Tasks, m_FollowUps;
    int32_t m_TaskNumber = 0;
};
} // namespace Game
