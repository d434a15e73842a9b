#pragma once
// On the legacy animation sample's cube: its clip's events call OnBeat, which
// reports the beat, the game time, where the clip had put the cube (events fire
// as the time steps, before that step's pose is written) and where the culled copy is.
#include <string>

#include "ScriptApi/Animation.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Texture.h"

namespace Game
{
class LegacyAnimationSample : public OrvanEngine::MonoBehaviour
{
public:
    int32_t beats = 0;
    // Driven by the clip's curve on this component's field.
    float swing = 0;

    void OnBeat();
    // Handed the whole event record: its parameters and the state that fired it.
    void OnSwing(OrvanEngine::Ref<OrvanEngine::AnimationEvent> event);
    // Handed the event's object: a texture.
    void OnMark(OrvanEngine::Ref<OrvanEngine::Texture2D> texture);
    // A coroutine: its first step at the event, its second a frame later.
    OrvanEngine::Enumerator OnRest();

    // "LegacyAnimationSample: beat <n> at time <t>, at (<x>, <y>)", three decimals.
    static std::string BeatText(int32_t beat, float time, float x, float y);
};

// Two more script components on the cube: one whose OnSwing takes two numbers (the engine
// reports it and does not call it), then one that hears the swing by its float.
class LegacyAnimationSampleTwoNumbers : public OrvanEngine::MonoBehaviour
{
public:
    void OnSwing(int32_t a, int32_t b);
};
class LegacyAnimationSampleEcho : public OrvanEngine::MonoBehaviour
{
public:
    void OnSwing(float value);
    // Wants a script component where the event holds a texture: reported, not called.
    void OnMark(OrvanEngine::Ref<LegacyAnimationSample> sample);
};

// On the stepper: plays the middle second of its clip (frames 30 to 90 at 60 a second), added
// as a clip of its own when it starts.
class LegacyAnimationSampleCutter : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
};
// On the swapper: logs the material its renderer draws with each time its clip swaps it.
class LegacyAnimationSampleSwap : public OrvanEngine::MonoBehaviour
{
public:
    void LateUpdate();

private:
    std::string m_Last;
};
} // namespace Game
