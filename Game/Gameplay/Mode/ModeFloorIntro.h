#pragma once
// The short intro of a floor: the floor paused, the input on, the camera
// zooming in, the HUD's side buttons out, a second's wait, then the floor's
// title over the hero once the menus are settled, and a scripted step. It is
// run as an operation; nothing builds it by a direct call.
#include <memory>

#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class IGameEvents;
class ModeController;

class FloorIntroArgs final : public IGameOperation
{
public:
    // Its one placeholder, "floor", is the floor number the floor views show.
    static constexpr const char* kTitleKey = "mode.intro.title";
    static constexpr float kFov = 48.0f, kFovSeconds = 4.0f;
    static constexpr int32_t kScriptedStepKind = 1;

    explicit FloorIntroArgs(float duration) : m_Duration(duration) {}
    float get_Duration() const { return m_Duration; }
    // Without the intro views, their steps are left out; a missing input service
    // or active character is the null-reference error.
    OrvanEngine::Enumerator Run() override;

private:
    float m_Duration;
};

// Plays the intro when a survival run's floor starts (its phase becomes Start
// while the mode is active), through the coroutine service as an operation.
class ModeFloorIntroTrigger
{
public:
    static constexpr float kDuration = 3.0f;
    // Started a little later: the intro's own phase change would otherwise run
    // inside the start's event, before the start's other listeners.
    static constexpr float kDelay = 0.1f;
    ModeFloorIntroTrigger(std::shared_ptr<ModeController> controller, IGameEvents* events);
    ~ModeFloorIntroTrigger() { Dispose(); }
    void Dispose();

private:
    void OnPhaseChanged(FloorPhase from, FloorPhase to);
    std::shared_ptr<ModeController> m_Controller;
    IGameEvents* m_Events;
};
} // namespace Game
