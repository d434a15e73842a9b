#pragma once
// The developer's speed button on the HUD: out of sight and inert unless the
// developer switch ("debug 1") is on. A tap sets the game's next speed of its
// table through the gameplay input; the label reads the speed the game took.
#include <array>
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game::Hud
{
class HudSpeedButton : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLogPrefix = "HUD: speed button: ";
    // Each tap goes to the next of these; a speed not among them (a pause's, slow motion's) goes to the second.
    static constexpr std::array<float, 4> kSpeedSteps{1.0f, 2.0f, 4.0f, 0.5f};
    static float NextSpeedStep(float current);
    // The label of a speed: "2.0x".
    static std::string SpeedText(float speed);

    // Set in the prefab.
    OrvanEngine::Ref<OrvanEngine::UI::Button> Touch;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;

    void Awake();
    void Start();
    void OnTapped();

private:
    void Apply();
    bool m_Listening = false;
};

void RegisterHudSpeedButtonClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
