#pragma once
// Runs a routine as one engine coroutine: a routine it yields runs to its end
// inside it first, at any depth; an error of any routine is caught, handed to
// the callback and logged, and ends only that routine. A callback that answers
// false ends the whole run without a log line.
#include <exception>
#include <functional>

#include "ScriptApi/Coroutine.h"

namespace Game::Online
{
struct NestedRoutineRunner
{
    using ErrorCallback = std::function<bool(const std::exception&)>;
    static OrvanEngine::Enumerator Run(OrvanEngine::Enumerator routine, ErrorCallback onError);
    // Whether a yielded value is a routine to run nested (wait instructions,
    // requests and frames go on to the engine).
    static bool IsRoutine(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& value);
};
} // namespace Game::Online
