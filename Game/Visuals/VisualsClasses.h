#pragma once
#include "ScriptApi/System.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// The level-of-detail tools' script classes, in the game's image.
void RegisterVisualsClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
