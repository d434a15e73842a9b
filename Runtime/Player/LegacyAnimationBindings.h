#pragma once
// The engine side of OrvanEngine.Animation, AnimationState and AnimationClip's calls.
void RegisterLegacyAnimationBindings();

class AnimationState;
namespace OrvanEngine
{
class ScriptObject;
template <class T>
class Ref;
} // namespace OrvanEngine
// The one script object of a legacy state while the state lives (null for null).
OrvanEngine::Ref<OrvanEngine::ScriptObject> GetLegacyStateScriptObject(AnimationState* state);
