#pragma once
#include "ScriptApi/System.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// The debug tools' and small components' script classes, in the game's image.
void RegisterDebugToolClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
