#pragma once
// The runner's routines of a floor: the step chain of its start (camera settle,
// HUD), the defeat with its caption and countdown, the restart behind the black
// overlay, the cleared floor and the transition to the next one, the game start
// and the run completion. Each Run returns the routine's coroutine; the runner
// only ever sees that.
#include <cstdint>
#include <functional>
#include <string>

#include "ScriptApi/Coroutine.h"

namespace Game
{
class FloorState;

namespace TutorialRoutines
{
// How a routine waits a number of seconds (real time in the game; tests count frames).
using WaitFactory = std::function<OrvanEngine::Enumerator(float seconds)>;
WaitFactory& Wait();

// What the transition decides before it moves: the floor it enters and whether
// that floor lies in another area (only then the loading window opens).
struct TransitionTarget
{
    int32_t floorNumber = 1;
    bool areaChange = false;
};
// From a standard floor the target is floor 1; otherwise the player's next one
// (within the table). The area is the floors' block set.
TransitionTarget ChooseTransitionTarget(const FloorState& current, int32_t nextFloorNumber);

// The countdown's numbers, highest first (3, 2, 1).
inline constexpr int32_t kCountdownFrom = 3;
inline constexpr int32_t kCountdownSoundGroup = 80;
inline constexpr int32_t kFloorSoundExit = 177, kFloorSoundDarken = 178, kFloorSoundDarkenFast = 179;
inline constexpr int32_t kTutorialInputSlot = 6;
inline constexpr int32_t kCeremonyWindow = 26;
inline constexpr int32_t kLoadingWindow = 31;
// Frames in a row without a ceremony before a cleared floor moves on.
inline constexpr int32_t kQuietFrames = 3;
inline constexpr const char* kDefeatCaptionKey = "tutorial.defeat.caption";

struct FloorCameraStep
{
    static OrvanEngine::Enumerator Run();
};
struct FloorHudStep
{
    static OrvanEngine::Enumerator Run();
};
struct DefeatRoutine
{
    static OrvanEngine::Enumerator Run();
};
// The countdown of a defeat: each number shown with one tick of the sound group, a second apart.
struct DefeatCountdown
{
    static OrvanEngine::Enumerator Run(std::function<void(int32_t number)> tick);
};
struct FloorRestartRoutine
{
    static OrvanEngine::Enumerator Run();
};
struct FloorClearedRoutine
{
    static OrvanEngine::Enumerator Run();
};
struct FloorTransitionRoutine
{
    // Fast runs use t = 0.3 s and the fast darkening sound, normal ones 0.8 s.
    static float TimeUnit(bool fast) { return fast ? 0.3f : 0.8f; }
    static int32_t DarkenSound(bool fast) { return fast ? kFloorSoundDarkenFast : kFloorSoundDarken; }
    static OrvanEngine::Enumerator Run();
};
struct GameStartRoutine
{
    static OrvanEngine::Enumerator Run();
};
struct RunCompletionRoutine
{
    static OrvanEngine::Enumerator Run();
};
} // namespace TutorialRoutines
} // namespace Game
