#include "Game/Presentation/PresentationClasses.h"

#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "ScriptApi/System.h"

namespace Game
{
void RegisterPresentationClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<TweenSequencer>("Game", "TweenSequencer")
        .Base<MonoBehaviour>()
        .Method("Awake", &TweenSequencer::Awake)
        .Method("Update", &TweenSequencer::Update)
        .Method("OnDisable", &TweenSequencer::OnDisable);
    img.Class<AnimatedCounter>("Game", "AnimatedCounter")
        .Base<MonoBehaviour>()
        .Field("easing", &AnimatedCounter::easing)
        .Field("duration", &AnimatedCounter::duration)
        .Method("Awake", &AnimatedCounter::Awake)
        .Method("OnEnable", &AnimatedCounter::OnEnable)
        .Method("OnDisable", &AnimatedCounter::OnDisable);
}
} // namespace Game
