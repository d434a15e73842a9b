#pragma once
// A tutorial's gift: a reward of its value in coins, named by a localised text,
// shown in the ceremony window (26) until a tap, which grants it; the task ends
// with the window.
#include <cstdint>
#include <memory>

#include "Game/Menus/TutorialMessages/TutorialMessages.h"

namespace Game
{
class Reward;

class OpenRewardMenuTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.OpenRewardMenuTask")
    static constexpr const char* kValueKey = "value";
    static constexpr const char* kTitleKey = "tutorial.reward.title";
    static constexpr const char* kTextKey = "tutorial.reward.text";
    // The data builder refuses a value outside 1 .. kMaxValue.
    static constexpr int32_t kMaxValue = 100000;
    OpenRewardMenuTask() = default;
    explicit OpenRewardMenuTask(int32_t value) : m_Value(value) {}
    int32_t get_Value() const { return m_Value; }
    void set_Value(int32_t value) { m_Value = value; }

    // The reward the window shows; none for a value out of range.
    std::shared_ptr<Reward> BuildReward() const;
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

private:
    int32_t m_Value = 0;
};
} // namespace Game
