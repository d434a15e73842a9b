/*
 * Steps the game's time scale through a fixed cycle and shows the result on a label. Apply runs
 * from both Awake and Start: it either deactivates the object or fills the label and hooks the
 * tap. OnTapped derives the next step from the engine's current time scale, not from a stored
 * index, so a speed changed elsewhere is taken into account.
 */
#include "Game/Hud/Hud/HudSpeedButton.h"

#include <cmath>
#include <cstdio>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
float HudSpeedButton::NextSpeedStep(float current)
{
    // Exact comparison works because the steps are powers of two, which a float holds exactly. The
    // remainder closes the cycle: 0.5 at index 3 leads to index 0, which is 1.
    for (size_t i = 0; i < kSpeedSteps.size(); ++i)
        if (kSpeedSteps[i] == current)
            return kSpeedSteps[(i + 1) % kSpeedSteps.size()];
    return kSpeedSteps[1];
}

std::string HudSpeedButton::SpeedText(float speed)
{
    char text[32];
    // An infinite or NaN speed reads "0.0x". The size limit cuts overlong numbers to the 31
    // characters that fit.
    std::snprintf(text, sizeof text, "%.1fx", std::isfinite(speed) ? static_cast<double>(speed) : 0.0);
    return text;
}

void HudSpeedButton::Awake() { Apply(); }

void HudSpeedButton::Start() { Apply(); }

void HudSpeedButton::Apply()
{
    // A developer control: without the switch it is neither seen nor listened to.
    if (!AppSettings::DebugSwitch1)
    {
        get_gameObject()->SetActive(false);
        return;
    }
    if (Label)
        Label->set_text(OrvanEngine::String::New(SpeedText(OrvanEngine::Time::get_timeScale())));
    // Apply runs twice, and without the flag the second pass would add another listener and one
    // tap would run OnTapped twice.
    if (Touch && !m_Listening)
    {
        Touch->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &HudSpeedButton::OnTapped));
        m_Listening = true;
    }
}

void HudSpeedButton::OnTapped()
{
    // The listener stays attached if the switch goes off later, so the tap checks it again.
    if (!AppSettings::DebugSwitch1)
        return;
    const float next = NextSpeedStep(OrvanEngine::Time::get_timeScale());
    const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input();
    // The label tells what the game took, not what was asked.
    if (!input || !input->SetSpeed(next))
    {
        LogWarning(std::string(kLogPrefix) + SpeedText(next) + " was not taken");
        return;
    }
    if (Label)
        Label->set_text(OrvanEngine::String::New(SpeedText(next)));
    Log(std::string(kLogPrefix) + SpeedText(next) + ", at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

void RegisterHudSpeedButtonClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<HudSpeedButton>("Game", "HudSpeedButton")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Touch", &HudSpeedButton::Touch)
        .Field("Label", &HudSpeedButton::Label)
        .Method("Awake", &HudSpeedButton::Awake)
        .Method("Start", &HudSpeedButton::Start)
        .Method("OnTapped", &HudSpeedButton::OnTapped);
}
} // namespace Game::Hud
