#pragma once
// Timing and drawing helpers of the core services, and the text presets reward
// screens and the content popup introduce their content with (every text a
// localisation key).
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "Game/Base/Text.h"
#include "Game/Config/SpriteRef.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class Transform;
}

namespace Game
{
class Stopwatch
{
public:
    void Start();
    void Stop();
    void Reset();
    void Restart();
    bool IsRunning() const { return m_Running; }
    double ElapsedMilliseconds() const;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_Started{};
    Clock::duration m_Elapsed{};
    bool m_Running = false;
};

struct DebugTiming
{
    // Made, not started, by the class's first use.
    static Stopwatch& Watch();
    static Stopwatch StartNew();
    static void Restart(Stopwatch& watch) { watch.Restart(); }
    static void RestartWatch() { Watch().Restart(); }
    // "Timing: <label>: <ms> ms" since the last restart, then restarts.
    static void LogElapsed(const std::string& label);
    static void Log(const std::string& message);
    // The twelve edges of the box, corners c0..c7 in drawing order.
    static std::array<std::pair<OrvanEngine::Vector3, OrvanEngine::Vector3>, 12> BoundsEdges(const OrvanEngine::Bounds& bounds);
    // space 1: the corners from the transform's local space to the world.
    static void DrawBounds(OrvanEngine::Transform* transform, const OrvanEngine::Bounds& bounds, int32_t space, const OrvanEngine::Color& color);
};

struct CeremonyPreset
{
    std::string TitleKey;
    std::string TextKey;
    NullableText ExtraKey;
    bool Flag = false;
    NullableText ButtonKey;
};

struct CeremonyPresets
{
    static constexpr int32_t kCount = 27;
    // Preset01 .. Preset27 by number.
    static const CeremonyPreset& Get(int32_t number);
    static const CeremonyPreset& Preset13() { return Get(13); }   // the general reward preset
    static constexpr const char* kButtonA = "ceremony.button.collect";
    static constexpr const char* kButtonB = "ceremony.button.continue";
};

struct PopupPreset
{
    std::string TitleKey;
    std::string TextKey;
    OptionalSprite Image;
    NullableText ButtonKey;
    bool Flag = false;
};

struct PopupPresets
{
    static constexpr int32_t kCount = 9;
    static const PopupPreset& Get(int32_t number);
};
} // namespace Game
