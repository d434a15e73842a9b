#pragma once
// Messages made of messages: a task sequence, a task under a condition, a list
// of requirements met one after the other; their parts are nested payloads
// (the sequence and the list by decimal index, the conditional task under one key).
// Also the two small messages the composites lean on: a task that does nothing,
// and the player-level requirement.
#include <cstdint>
#include <functional>
#include <vector>

#include "Game/Menus/TutorialMessages/TutorialMessages.h"

namespace Game
{
// The task a conditional task stores when it has none: it ends at once.
class DefaultTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.DefaultTask")
    OrvanEngine::Enumerator Execute() override;
};

class TaskSequence : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.TaskSequence")
    using Condition = std::function<bool()>;
    TaskSequence() = default;
    TaskSequence(Condition condition, std::vector<OrvanEngine::Ref<TypedMessage>> tasks) : m_Condition(std::move(condition)), Tasks(std::move(tasks)) {}

    // A false condition ends the sequence at once; the tasks run in order, the next in the
    // frame the one before ended. An empty element is skipped with an error naming its index.
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

private:
    Condition m_Condition;

public:
    std::vector<OrvanEngine::Ref<TypedMessage>> Tasks;
};

class ConditionalTask : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.ConditionalTask")
    static constexpr const char* kTaskKey = "task";
    using Condition = std::function<bool()>;
    ConditionalTask() = default;
    ConditionalTask(Condition condition, OrvanEngine::Ref<TypedMessage> task) : m_Condition(std::move(condition)), Task(std::move(task)) {}

    OrvanEngine::Enumerator Execute() override;
    // Without a task it stores a DefaultTask (and keeps it).
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

private:
    Condition m_Condition;

public:
    mutable OrvanEngine::Ref<TypedMessage> Task;
};

// Requirements met one after the other: only the first unmet one and those before it are started.
class RequirementList final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.RequirementList")
    struct Entry
    {
        OrvanEngine::Ref<OrvanEngine::ScriptObject> Object;
        IRequirementMessage* Requirement = nullptr;
        bool Started = false;
    };
    RequirementList() = default;
    explicit RequirementList(const std::vector<OrvanEngine::Ref<OrvanEngine::ScriptObject>>& requirements);

    bool IsFailed() override;
    bool IsMet() override;
    void Fulfil(Player& player) override;
    void ResetRun() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
    const std::vector<Entry>& get_Entries() const { return m_Entries; }

private:
    void Add(OrvanEngine::Ref<OrvanEngine::ScriptObject> object);
    std::vector<Entry> m_Entries;
};

// The player's level against a stored level.
class PlayerLevelRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.PlayerLevelRequirement")
    static constexpr const char* kLevelKey = "level";
    static constexpr const char* kModeKey = "mode";
    PlayerLevelRequirement() = default;
    PlayerLevelRequirement(int32_t level, ComparisonMode mode) : Level(level), Mode(mode) {}
    int32_t Level = 0;
    ComparisonMode Mode = ComparisonMode::Equal;
    // Only Equal fails, once the player is above the level.
    bool IsFailed() override;
    // Another mode value is the argument error.
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Waits for gameplay event 60 while the menus are busy; its handler leaves with the run.
// (The balance's hold switch is not modelled: the menus alone decide.)
class WaitForGameEventTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.WaitForGameEventTask")
    static constexpr const char* kFiredText = "Tutorial: the awaited game event came";
    static constexpr const char* kFreeText = "Tutorial: the menus are free; not waiting for the game event";
    bool Fired = false;
    // The flag is cleared when a run starts, and the handler removed whichever way the run ends.
    OrvanEngine::Enumerator Execute() override;
    void OnEvent(Player*, int32_t, int32_t);
    // Its handlers on the event hub now.
    int32_t Subscriptions = 0;
};
} // namespace Game
