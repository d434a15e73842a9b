#pragma once
// The two view routines the timed boost brings: its start turns the camera and
// HUD to the boss view with a banner, its end back to the floor's own view.
// They play in the runner's direct slot: a queued routine cuts them off.
#include <cstdint>

#include "ScriptApi/Coroutine.h"

namespace Game
{
class IModeViewPresets;

namespace TutorialRoutines
{
inline constexpr const char* kBossViewPreset = "boss_view";
inline constexpr const char* kFloorViewPreset = "floor_view";
inline constexpr const char* kBossViewTitleKey = "tutorial.bossview.title";
inline constexpr const char* kBossViewSubtitleKey = "tutorial.bossview.subtitle";
inline constexpr float kViewMoveSeconds = 1.0f, kBossViewHold = 2.1f;

// The view preset controller the game publishes; none before the set-up.
IModeViewPresets* CurrentViewPresets();

struct BossViewRoutine
{
    static OrvanEngine::Enumerator Run();
};

struct FloorViewRoutine
{
    static OrvanEngine::Enumerator Run();
};
} // namespace TutorialRoutines
} // namespace Game
