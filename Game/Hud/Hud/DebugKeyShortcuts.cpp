/*
 * Turns key presses into calls on the HUD, game speed requests and a set of flags and offsets that
 * others read through the getters. Update checks the switch and passes the engine's keys to Step,
 * which does all the work and can be driven with any other IDebugKeys. The HUD is looked up afresh
 * for each use, so the keys do nothing to it while there is none.
 */
#include "Game/Hud/Hud/DebugKeyShortcuts.h"

#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
namespace
{
class EngineDebugKeys final : public IDebugKeys
{
public:
    // True only in the frame the key goes down, where Held stays true for as long as it is down.
    // Codes are cast straight to the engine's KeyCode.
    bool Pressed(int32_t code) override { return OrvanEngine::Input::GetKeyDown(static_cast<OrvanEngine::KeyCode>(code)); }
    bool Held(int32_t code) override { return OrvanEngine::Input::GetKey(static_cast<OrvanEngine::KeyCode>(code)); }
};

OrvanEngine::Ref<HudController> DebugKeysHud() { return Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).As<HudController>(); }

void SetGameSpeed(float speed)
{
    if (const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input())
        input->SetSpeed(speed);
    else
        LogWarning(DebugKeyShortcuts::kLogPrefix + std::string("no gameplay input takes the speed ") + ToText(speed));
}
} // namespace

// From 0.5 it goes to 1, and from 5 it wraps round to 0.5. The match is exact, so 1.5 or a paused
// 0 falls through to 1.
float DebugKeyShortcuts::NextSpeed(float current)
{
    for (size_t i = 0; i < kSpeeds.size(); ++i)
        if (kSpeeds[i] == current)
            return kSpeeds[(i + 1) % kSpeeds.size()];
    return kSpeeds[1];
}

void DebugKeyShortcuts::CycleTimeScale()
{
    // Starts from the scale the engine runs at now, not from a remembered step, so a speed set
    // elsewhere is taken into account.
    const float next = NextSpeed(OrvanEngine::Time::get_timeScale());
    Log(kLogPrefix + std::string("speed ") + ToText(next));
    SetGameSpeed(next);
}

void DebugKeyShortcuts::Update()
{
    // A developer control: nothing unless the developer switch is on.
    if (!AppSettings::DebugSwitch1)
        return;
    EngineDebugKeys keys;
    Step(keys, OrvanEngine::Time::get_unscaledDeltaTime());
}

void DebugKeyShortcuts::Step(IDebugKeys& keys, float unscaledDeltaTime)
{
    const float dt = std::isfinite(unscaledDeltaTime) ? unscaledDeltaTime : 0.0f;
    for (int32_t i = 0; i < 3; ++i)
        if (keys.Pressed(kF1 + i))
        {
            Log(std::string(kLogPrefix) + "F" + std::to_string(i + 1) + " taps ability button " + std::to_string(i));
            if (const OrvanEngine::Ref<HudController> hud = DebugKeysHud())
                hud->OnAbilityButtonTapped(i);
            // Only the lowest of the F keys pressed in a frame counts.
            break;
        }
    // 3 to 9, then 0 for 10.
    for (int32_t value = 3; value <= 10; ++value)
        if (keys.Pressed('0' + value % 10))
        {
            m_LastCount = value;
            Log(kLogPrefix + std::string("count ") + std::to_string(value));
            // The banner shows what the count would pay here; nothing is paid.
            if (const OrvanEngine::Ref<HudController> hud = DebugKeysHud())
                hud->ShowCountBanner(value, hud->CountReward(value), false);
            break;
        }
    // One chain, so a single branch runs per frame, and a key that was just pressed goes before
    // the held movement keys listed after it.
    if (keys.Pressed('z'))
    {
        m_HideHud = !m_HideHud;
        ApplyHudLayer();
    }
    else if (keys.Pressed('x'))
        m_SwitchX = !m_SwitchX;
    else if (keys.Pressed('c'))
        m_SwitchC = !m_SwitchC;
    else if (keys.Pressed('v'))
        m_SwitchV = !m_SwitchV;
    else if (keys.Pressed('b'))
    {
        m_HideHudPart = !m_HideHudPart;
        ApplyHudLayer();
    }
    else if (keys.Pressed('n'))
        m_SwitchN = !m_SwitchN;
    else if (keys.Pressed('m'))
        CycleTimeScale();
    else if (keys.Held('w'))
        m_Distance += 12.0f * dt;
    else if (keys.Held('s'))
        m_Distance -= 12.0f * dt;
    else if (keys.Held('a'))
        m_Yaw -= 40.0f * dt;
    else if (keys.Held('d'))
        m_Yaw += 40.0f * dt;
    else if (keys.Pressed('r'))
    {
        // The flags are cleared before ApplyHudLayer reads them, which is what brings the HUD
        // back. The last count is kept.
        m_HideHud = m_SwitchX = m_SwitchC = m_SwitchV = m_HideHudPart = m_SwitchN = false;
        m_Distance = m_Yaw = 0;
        ApplyHudLayer();
        SetGameSpeed(1.0f);
    }
}

// Either flag alone hides the HUD, so switching one off while the other is on leaves it hidden.
void DebugKeyShortcuts::ApplyHudLayer()
{
    // Layer 0 is drawn by no UI camera: the HUD is gone from the screen but keeps running.
    if (const OrvanEngine::Ref<HudController> hud = DebugKeysHud())
        GameObjectUtil::SetLayerRecursively(hud->get_gameObject(), m_HideHud || m_HideHudPart ? 0 : MenuManager::kUiLayer);
}
} // namespace Game::Hud
