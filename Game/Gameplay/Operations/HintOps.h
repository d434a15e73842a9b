#pragma once
// The points hint: while no menu is busy, no tutorial runs and the survival
// mode is off, an active character with points to spend, of a player whose
// capped level has reached the hint level, gives up one point for a message
// step that points at the upgrades.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
struct HintOps
{
    // Where the hint's text comes from.
    static constexpr const char* kHintTextKey = "hint.points";
    // The counter the hint spends (the character's points).
    static constexpr int32_t kPointsCounter = 4;

    // Whether the hint was shown; the callback (may be empty) hears the same.
    static bool OfferPointsHint();
    static void OfferPointsHint(const std::function<void(bool)>& callback);

    // The balance's hint level: the capped level from which the hint is offered.
    static int32_t& HintLevel();
    // The menu manager's busy flag and the tutorial runner's running flag (unset: neither).
    static std::function<bool()>& MenusBusy();
    static std::function<bool()>& TutorialRunning();
    // The tutorial runner's message step (unset: the text is logged).
    static std::function<void(const std::string&)>& ShowMessageStep();
};

class OfferPointsHintOperation final : public IGameOperation
{
public:
    explicit OfferPointsHintOperation(std::function<void(bool)> callback) : m_Callback(std::move(callback)) {}
    OrvanEngine::Enumerator Run() override;

private:
    std::function<void(bool)> m_Callback;
};
} // namespace Game
