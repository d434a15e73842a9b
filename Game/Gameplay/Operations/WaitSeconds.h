#pragma once
// A wait of a number of seconds that routines step by hand or yield to the
// engine. It counts real time: each frame takes the frame's time divided by the
// time scale, so slow motion does not lengthen it; while the time scale is 0
// it counts the unscaled frame time.
#include "ScriptApi/Coroutine.h"

namespace Game
{
struct WaitSeconds
{
    // Ends at its first step when seconds is 0 or less; otherwise waits at least one frame.
    static OrvanEngine::Enumerator Create(float seconds);
};

struct WaitRoutine
{
    // Makes the wait on its first step and passes its steps on.
    static OrvanEngine::Enumerator Create(float seconds);
};
} // namespace Game
