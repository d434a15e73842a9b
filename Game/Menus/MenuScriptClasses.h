#pragma once
// The menu framework's script classes, registered into the game's image.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterMenuScriptClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
