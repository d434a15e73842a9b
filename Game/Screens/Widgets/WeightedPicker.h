#pragma once
// Picks one of a prefab's authored items at random, each as likely as its weight.
// Its draws come from a generator of its own, so a screen's pick never moves the
// rolls of the fight.
#include <cstdint>
#include <functional>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Random.h"

namespace Game
{
// The draws every picker shares: one stream of the engine's generator from a fixed seed, so a game
// replays its picks. Each game start seeds it again; the engine's global stream is left as it was.
class PickerStream
{
public:
    static PickerStream& Shared();
    void Seed();
    float Next();

private:
    OrvanEngine::Random::State m_State{};
    bool m_Seeded = false;
};

class WeightedEntry : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::Object> item;
    float weight = 0.0f;
};

class WeightedPicker : public OrvanEngine::MonoBehaviour
{
public:
    using Entries = OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<WeightedEntry>>>;

    Entries entries;

    float get_value() const { return value; }
    const Entries& get_Entries() const { return entries; }

    // Every weight divided by their sum. A sum that is 0, negative or no number
    // leaves the weights as they are, with a warning.
    void Normalize();
    // None, with a warning, when there are no entries.
    OrvanEngine::Ref<OrvanEngine::Object> Pick();
    // The first entry whose running sum of weights reaches the draw (0..1). An entry
    // of weight 0 (or below, or no number) is never picked; when none qualifies the
    // draw and every entry are logged and the answer is none.
    OrvanEngine::Ref<OrvanEngine::Object> PickFrom(const Entries& from);
    // The last draw PickFrom made, -1 before the first.
    float get_LastDraw() const { return m_LastDraw; }

    // Tests and callers with their own stream replace the draw.
    std::function<float()> Draw;

    float value = 0.0f;

private:
    float NextDraw();
    float m_LastDraw = -1.0f;
};

void RegisterWeightedPickerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
