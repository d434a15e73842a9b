/*
 * Draws a random number and walks a list of weights until their running sum reaches it. Pick turns
 * away an empty list and PickFrom does the walk, taking its draw from a replaceable function or
 * else from the shared stream. Weights are compared as they stand, so Normalize has to run first
 * for draws of 0 to 1 to spread over the list in proportion.
 */
#include "Game/Screens/Widgets/WeightedPicker.h"

#include <cstdio>
#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
constexpr int32_t kPickerSeed = 0x5eed1c0;

std::string ObjectName(const OrvanEngine::Ref<OrvanEngine::Object>& o) { return o ? o->get_name()->ToUTF8() : std::string("none"); }

std::string Number(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", static_cast<double>(v));
    return buffer;
}
} // namespace

void WeightedPicker::Normalize()
{
    if (!entries)
        return;
    float sum = 0.0f;
    for (int32_t i = 0; i < entries->Length(); ++i)
        if (const auto& e = (*entries)[i])
            sum += e->weight;
    // The negated test also catches a sum that is not a number, and the second test catches
    // infinity.
    if (!(sum > 0.0f) || !std::isfinite(sum))
    {
        LogWarning("Weighted picker: the weights of " + get_gameObject()->get_name()->ToUTF8() + " add up to " + Number(sum) +
                   "; they are left as they are");
        return;
    }
    // Weights 2, 3 and 5 become 0.2, 0.3 and 0.5.
    for (int32_t i = 0; i < entries->Length(); ++i)
        if (const auto& e = (*entries)[i])
            e->weight /= sum;
}

OrvanEngine::Ref<OrvanEngine::Object> WeightedPicker::Pick()
{
    if (!entries || entries->Length() == 0)
    {
        LogWarning("Weighted picker: " + get_gameObject()->get_name()->ToUTF8() + " has nothing to pick from");
        return nullptr;
    }
    return PickFrom(entries);
}

PickerStream& PickerStream::Shared()
{
    static PickerStream s_Stream;
    return s_Stream;
}

void PickerStream::Seed()
{
    // The engine's generator is borrowed for a moment: its state is saved, the seeded state copied
    // out, and the saved one put back.
    const OrvanEngine::Random::State kept = OrvanEngine::Random::get_state();
    OrvanEngine::Random::InitState(kPickerSeed);
    m_State = OrvanEngine::Random::get_state();
    m_Seeded = true;
    OrvanEngine::Random::set_state(kept);
}

float PickerStream::Next()
{
    if (!m_Seeded)
        Seed();
    const OrvanEngine::Random::State kept = OrvanEngine::Random::get_state();
    OrvanEngine::Random::set_state(m_State);
    const float r = OrvanEngine::Random::get_value();
    // The advanced state is kept for the next draw; without this step each call would return the
    // same number.
    m_State = OrvanEngine::Random::get_state();
    OrvanEngine::Random::set_state(kept);
    return r;
}

float WeightedPicker::NextDraw() { return Draw ? Draw() : PickerStream::Shared().Next(); }

OrvanEngine::Ref<OrvanEngine::Object> WeightedPicker::PickFrom(const Entries& from)
{
    const float r = NextDraw();
    m_LastDraw = r;
    float sum = 0.0f;
    const int32_t count = from ? from->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const auto& e = (*from)[i];
        // A negative weight would lower the running sum, and one that is not a number would make
        // every later comparison false.
        if (!e || !(e->weight > 0.0f))
            continue;
        sum += e->weight;
        // With weights 0.2, 0.3 and 0.5, a draw of 0.25 passes the first entry and stops at the
        // second, where the sum reaches 0.5.
        if (r <= sum)
            return e->item;
    }
    // Reached when the draw lies above the final sum or when no entry has a usable weight.
    LogWarning("Weighted picker: " + get_gameObject()->get_name()->ToUTF8() + " found no entry for the draw " + Number(r));
    for (int32_t i = 0; i < count; ++i)
        if (const auto& e = (*from)[i])
            LogWarning("Weighted picker:   " + ObjectName(e->item) + " weighs " + Number(e->weight));
    return nullptr;
}

void RegisterWeightedPickerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<WeightedEntry>("Game", "WeightedEntry", OrvanEngine::kScriptClassSerializable)
        .Field("item", &WeightedEntry::item)
        .Field("weight", &WeightedEntry::weight);
    img.Class<WeightedPicker>("Game", "WeightedPicker")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("entries", &WeightedPicker::entries)
        .Field("value", &WeightedPicker::value);
}
} // namespace Game
