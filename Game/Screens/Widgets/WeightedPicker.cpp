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
    if (!(sum > 0.0f) || !std::isfinite(sum))
    {
        LogWarning("Weighted picker: the weights of " + get_gameObject()->get_name()->ToUTF8() + " add up to " + Number(sum) +
                   "; they are left as they are");
        return;
    }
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

float WeightedPicker::NextDraw()
{
    if (Draw)
        return Draw();
    // One stream of the engine's generator for every picker, from a fixed seed, so a run replays its picks; the
    // global stream the fight rolls with is put back untouched.
    static bool seeded = false;
    static OrvanEngine::Random::State stream{};
    const OrvanEngine::Random::State kept = OrvanEngine::Random::get_state();
    if (!seeded)
    {
        OrvanEngine::Random::InitState(kPickerSeed);
        seeded = true;
    }
    else
        OrvanEngine::Random::set_state(stream);
    const float r = OrvanEngine::Random::get_value();
    stream = OrvanEngine::Random::get_state();
    OrvanEngine::Random::set_state(kept);
    return r;
}

OrvanEngine::Ref<OrvanEngine::Object> WeightedPicker::PickFrom(const Entries& from)
{
    const float r = NextDraw();
    m_LastDraw = r;
    float sum = 0.0f;
    const int32_t count = from ? from->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const auto& e = (*from)[i];
        if (!e || !(e->weight > 0.0f))
            continue;
        sum += e->weight;
        if (r <= sum)
            return e->item;
    }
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
