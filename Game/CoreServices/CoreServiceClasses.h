#pragma once
// The core services' script classes, registered into the game's image before
// the bootstraps that derive from the coroutine host.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game::Core
{
void RegisterCoreServiceClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Core
