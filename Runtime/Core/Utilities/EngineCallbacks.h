#pragma once
// The engine-wide set of callback arrays, one per event. Modules register into
// them when they are registered; the engine invokes them at the matching point.
#include "Runtime/Core/Utilities/CallbackArray.h"

struct EngineCallbacks
{
    // Log listeners: (message, post-processed stack trace, log type, is main thread).
    CallbackArray<const char*, const char*, int, bool> logMessage;
};

EngineCallbacks& GetEngineCallbacks();
