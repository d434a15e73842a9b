#pragma once
// The developer's keys over the HUD, read each frame while the developer switch
// ("debug 1") is on: F1 to F3 tap ability buttons 0 to 2, the number keys ask for
// a count, and one key of the rest a frame hides the HUD, flips a display switch,
// steps the game's speed, moves the camera's offsets or resets them all.
#include <array>
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"

namespace Game::Hud
{
// Where the keys come from: the engine's input, or a test's.
class IDebugKeys
{
public:
    virtual ~IDebugKeys() = default;
    virtual bool Pressed(int32_t code) = 0;
    virtual bool Held(int32_t code) = 0;
};

class DebugKeyShortcuts : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kF1 = 282;
    static constexpr const char* kLogPrefix = "Debug keys: ";

    // M steps through these game speeds; a speed not among them goes to the second (1).
    static constexpr std::array<float, 5> kSpeeds{0.5f, 1.0f, 2.0f, 3.0f, 5.0f};
    // The speed after the engine's current scale in kSpeeds.
    static float NextSpeed(float current);

    void Update();
    // The next game speed, through the gameplay input.
    void CycleTimeScale();
    // One frame of the keys, whatever the switch says.
    void Step(IDebugKeys& keys, float unscaledDeltaTime);

    bool get_HideHud() const { return m_HideHud; }
    bool get_SwitchX() const { return m_SwitchX; }
    bool get_SwitchC() const { return m_SwitchC; }
    bool get_SwitchV() const { return m_SwitchV; }
    bool get_HideHudPart() const { return m_HideHudPart; }
    bool get_SwitchN() const { return m_SwitchN; }
    float get_CameraDistanceOffset() const { return m_Distance; }
    float get_CameraYawOffset() const { return m_Yaw; }
    // The last count a number key asked for (0: none yet).
    int32_t get_LastCount() const { return m_LastCount; }

private:
    void ApplyHudLayer();
    bool m_HideHud = false, m_SwitchX = false, m_SwitchC = false, m_SwitchV = false, m_HideHudPart = false, m_SwitchN = false;
    float m_Distance = 0, m_Yaw = 0;
    int32_t m_LastCount = 0;
};
} // namespace Game::Hud
