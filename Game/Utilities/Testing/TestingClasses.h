#pragma once
#include "ScriptApi/System.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// The in-scene test framework's script classes, in the game's image.
void RegisterTestingClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
