#pragma once
// The online services' script classes (their engine messages).
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game::Online
{
void RegisterOnlineClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Online
