#pragma once
// The presentation kit's script classes (tweens, animated values, gestures).
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterPresentationClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
