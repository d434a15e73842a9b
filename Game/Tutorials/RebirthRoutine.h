#pragma once
// The rebirth: the floor ends, the HUD and the hero go, the screen darkens and
// then turns white while the swirl speeds up, the loading window opens, the
// player starts again through the ascension and the game enters the floor it
// leaves the player on. Started by the runner (interrupting whatever plays).
#include <cstdint>
#include <optional>

#include "ScriptApi/Coroutine.h"

namespace Game::TutorialRoutines
{
// The swirl's values along its countdown (progress 0 to 1).
struct RebirthSwirl
{
    static constexpr float kSeconds = 2.5f;
    static constexpr float kWhiteAt = 0.75f;
    static float Emission(float progress) { return progress * 40.0f + 20.0f; }
    static float Gravity(float progress) { return progress * 30000.0f; }
    // The fade to white starts once, on the first frame at or past its progress with the fader idle.
    static bool StartsWhite(float progress, bool faderBusy, bool started) { return !started && !faderBusy && progress >= kWhiteAt; }
};

struct RebirthRoutine
{
    static constexpr int32_t kGlowSound = 493, kRiseSound = 178;
    static constexpr float kGlowSeconds = 1.0f;
    static constexpr float kDarkenSeconds = 1.2f;
    static constexpr float kWhiteFadeSeconds = 0.5f;
    static constexpr float kRevealSeconds = 0.3f;
    // The start floor handed to the ascension; none lets it choose.
    static OrvanEngine::Enumerator Run(std::optional<int32_t> startFloor);
};
} // namespace Game::TutorialRoutines
