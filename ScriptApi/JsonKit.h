#pragma once
// The JSON kit as script code sees it: an outside object's members read under
// size, depth and member limits, value coercion, and the converter base. Game
// code takes it from here, never from the platform's headers.
#include "Platform/JsonKit/JsonConverter.h"

namespace OrvanEngine
{
namespace jsonkit = ::jsonkit;
} // namespace OrvanEngine
