#pragma once
// The shared screens' script classes, registered into the game's image.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterScreenScriptClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
