/*
 * Registers the behaviour base as an abstract class over ScriptableObject and the sharing
 * attribute as sealed, neither with any methods.
 */
#include "ScriptApi/StateMachineBehaviour.h"

namespace OrvanEngine
{
void RegisterStateMachineBehaviourClasses(ScriptImageBuilder& img)
{
    img.Class<StateMachineBehaviour>("OrvanEngine", "StateMachineBehaviour", kScriptClassAbstract).Base<ScriptableObject>();
    img.Class<SharedBetweenAnimatorsAttribute>("OrvanEngine", "SharedBetweenAnimatorsAttribute", kScriptClassSealed);
}
} // namespace OrvanEngine
