/*
 * Registers the tag behaviour with its two data fields and no methods, under the names scripts
 * use.
 */
#include "Game/Screens/Widgets/AnimatorStateTag.h"

namespace Game
{
void RegisterAnimatorStateTagClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<AnimatorStateTag>("Game", "AnimatorStateTag")
        .Base<OrvanEngine::StateMachineBehaviour>()
        .Field("target", &AnimatorStateTag::target)
        .Field("id", &AnimatorStateTag::id);
}
} // namespace Game
