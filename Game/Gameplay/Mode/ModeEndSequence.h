#pragma once
// The end of a survival run: the run's queued mode rewards are granted (to the
// player's own hero, who keeps what they give after the preset hero is gone),
// the mode is switched off through the set-mode operation, and the results
// open. It runs as an operation, a moment after the run failed, so that the
// fall is handled and the failure text shown first.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class ModeRun;

class ModeEndSequence final : public IGameOperation
{
public:
    static constexpr const char* kLogPrefix = "Mode end: ";
    // The source the granted rewards' currency changes carry.
    static constexpr const char* kGrantSource = "survival";
    // Each step reads the player and the registry when it comes. A reward whose
    // grant fails is logged and the others are granted; a missing controller or
    // results opener is the null-reference error that ends the sequence there.
    OrvanEngine::Enumerator Run() override;
};

// Runs the end sequence through the coroutine service when the run fails.
class ModeEndTrigger
{
public:
    static constexpr float kDelay = 1.0f;
    explicit ModeEndTrigger(std::shared_ptr<ModeRun> run);
    ~ModeEndTrigger() { Dispose(); }
    void Dispose();

private:
    void OnFailed();
    std::shared_ptr<ModeRun> m_Run;
};
} // namespace Game
