#pragma once
// The screens' shared timings (a configuration asset, one copy a run): two
// durations each for the scripted cues 24 and 25, whose raisers pick one by a
// flag of their own, and the hero's celebration (cue 26). Loaded once as the
// main screen is made; a read falls back to the built-in value where the asset
// is missing or a stored value is not a duration the builder accepts.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class UiTimingConfig : public OrvanEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/UiTiming";
    // The longest duration a cue may take: the sequences wait it out.
    static constexpr float kMaxSeconds = 60.0f;
    static constexpr float kDefaultCelebrationSeconds = 1.5f;

    float PoseSecondsA = 1.0f;
    float PoseSecondsB = 1.0f;
    float TurnSecondsA = 1.0f;
    float TurnSecondsB = 1.0f;
    float CelebrationSeconds = kDefaultCelebrationSeconds;

    static OrvanEngine::Ref<UiTimingConfig> get_Instance();
    static void set_Instance(const OrvanEngine::Ref<UiTimingConfig>& config);
    // Loads the asset unless a copy is held; none in the bundle leaves none.
    static void Load();
    // Cue 26's duration from the held copy, or the built-in one.
    static float CelebrationDuration();
    // A stored duration as used: within 0..kMaxSeconds, the fallback for anything else.
    static float Duration(float stored, float fallback);
};
} // namespace Game
