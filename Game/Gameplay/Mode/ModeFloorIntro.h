#pragma once
// The short intro of a floor: the floor paused, the input on, the camera
// zooming in, the HUD's side buttons out, a second's wait, then the floor's
// title over the hero once the menus are settled, and a scripted step. It is
// run as an operation; nothing builds it by a direct call.
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class FloorIntroArgs final : public IGameOperation
{
public:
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
} // namespace Game
