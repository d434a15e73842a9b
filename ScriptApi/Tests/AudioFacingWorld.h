#pragma once
// Sound for tests of code above the script API, without engine headers: an audio
// manager on a clock of the test's own, mixing into nothing, and clips made in memory.
#include <memory>

#include "ScriptApi/AudioSource.h"

namespace OrvanEngine::scripttest
{
// The audio classes and script calls, registered once: code that reads the audio clock
// then reads 0 while no audio manager runs, in whatever order a test process runs its cases.
void EnsureAudioBindings();

class ScopedTestAudio
{
public:
    ScopedTestAudio();
    ~ScopedTestAudio();
    ScopedTestAudio(const ScopedTestAudio&) = delete;
    ScopedTestAudio& operator=(const ScopedTestAudio&) = delete;

    // A mono clip of `seconds` of a constant level at 48 kHz; freed with this object.
    Ref<AudioClip> MakeClip(float seconds);
    // The audio clock on by `seconds`, then the manager's and the sounds' frame step.
    void Advance(double seconds);

private:
    struct State;
    std::unique_ptr<State> m;
};
} // namespace OrvanEngine::scripttest
