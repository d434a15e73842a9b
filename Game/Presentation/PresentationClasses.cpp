#include "Game/Presentation/PresentationClasses.h"

#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/Gestures/GestureKit.h"
#include "Game/Presentation/PresentationSample.h"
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
    img.Class<GestureManager>("Game", "GestureManager")
        .Base<MonoBehaviour>()
        .Field("autoScale", &GestureManager::autoScale)
        .Field("autoUpdate", &GestureManager::autoUpdate)
        .Field("maxTouches", &GestureManager::maxTouches)
        .Method("Awake", &GestureManager::Awake)
        .Method("Update", &GestureManager::Update)
        .Method("OnApplicationQuit", &GestureManager::OnApplicationQuit)
        .Method("OnDestroy", &GestureManager::OnDestroy);
    img.Class<PresentationSample>("Game", "PresentationSample")
        .Base<MonoBehaviour>()
        .Method("Start", &PresentationSample::Start)
        .Method("OnDestroy", &PresentationSample::OnDestroy);
    img.Class<AnimatedCounter>("Game", "AnimatedCounter")
        .Base<MonoBehaviour>()
        .Field("easing", &AnimatedCounter::easing)
        .Field("duration", &AnimatedCounter::duration)
        .Method("Awake", &AnimatedCounter::Awake)
        .Method("OnEnable", &AnimatedCounter::OnEnable)
        .Method("OnDisable", &AnimatedCounter::OnDisable);
}
} // namespace Game
