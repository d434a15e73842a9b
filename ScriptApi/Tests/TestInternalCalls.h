#pragma once
// Test support: a test stands in for an engine binding with a function of its own,
// so game tests need not reach the script runtime's registry themselves.
#include <string_view>

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine::scripttest
{
template <class R, class... A>
void StandInForInternalCall(std::string_view name, R (*fn)(A...))
{
    RegisterInternalCall(name, fn);
}
} // namespace OrvanEngine::scripttest
