#pragma once
// The frames per second of half-second windows of real time, on a label: the HUD's
// debug object, made from its prefab under the HUD and shown while the HUD's debug
// switch is on.
#include <chrono>
#include <cstdint>
#include <string>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class FpsCounter : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Ui/FrameCounter";
    static constexpr const char* kStartText = "FPS";
    static constexpr const char* kPrefix = "FPS ";
    static constexpr float kWindowSeconds = 0.5f;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;

    // The counter of the prefab under the parent (the one already there when there is one); none without the prefab.
    static OrvanEngine::Ref<FpsCounter> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    // The label's text for that many frames over that many milliseconds: "FPS 59.9"; no time reads "FPS inf".
    static std::string Format(int32_t frames, double milliseconds);

    void Start();
    void Update();
    // Counts a frame of that much real time, the stopwatch reading the milliseconds since its last restart.
    void Step(float unscaledDelta, double elapsedMilliseconds);
    int32_t get_Frames() const { return m_Frames; }
    float get_TimeLeft() const { return m_TimeLeft; }

private:
    int32_t m_Frames = 0;
    float m_TimeLeft = 0.0f;
    std::chrono::steady_clock::time_point m_Started = std::chrono::steady_clock::now();
};
} // namespace Game
