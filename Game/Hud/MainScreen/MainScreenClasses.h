#pragma once
// The main screen's script classes, registered into the game's image.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterMainScreenClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
