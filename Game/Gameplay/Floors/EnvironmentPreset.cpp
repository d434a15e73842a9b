/*
 * Loads named floor looks from JSON text assets, hands them out by name and puts a look's light
 * values on a scene light. EnvironmentPresetRegistry::Load parses each text asset through the
 * field list in Describe and files the preset under the asset's name. TryGet returns the shared
 * preset itself, so a change made through it is seen by every holder; CopyFrom gives a preset of
 * one's own. ApplyToLight finds its light through IPresetLights::Current, which has to be filled
 * before the call.
 */
#include "Game/Gameplay/Floors/EnvironmentPreset.h"

#include "Game/Base/Errors.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Resources.h"

namespace Game
{
std::shared_ptr<IPresetLights>& IPresetLights::Current()
{
    // The holder is allocated on first use and not deleted here, so code that runs while the
    // program exits can still reach it.
    static auto* lights = new std::shared_ptr<IPresetLights>();
    return *lights;
}

void EnvironmentPreset::Describe(JsonFields<EnvironmentPreset>& f)
{
    f("Name", &EnvironmentPreset::Name)("ColorA", &EnvironmentPreset::ColorA)("LightColor", &EnvironmentPreset::LightColor)(
        "LightIntensity", &EnvironmentPreset::LightIntensity)("LightPitch", &EnvironmentPreset::LightPitch)("LightYaw", &EnvironmentPreset::LightYaw)(
        "ColorC", &EnvironmentPreset::ColorC)("BackgroundColor", &EnvironmentPreset::BackgroundColor)("ColorE", &EnvironmentPreset::ColorE)(
        "NumberA", &EnvironmentPreset::NumberA)("NumberB", &EnvironmentPreset::NumberB)("NumberC", &EnvironmentPreset::NumberC)(
        "NumberD", &EnvironmentPreset::NumberD)("NumberE", &EnvironmentPreset::NumberE)("PropTintColors", &EnvironmentPreset::PropTintColors)(
        "PropIntensity", &EnvironmentPreset::PropIntensity)("NumberG", &EnvironmentPreset::NumberG)("ColorF", &EnvironmentPreset::ColorF);
}

void EnvironmentPreset::CopyFrom(const EnvironmentPreset* source)
{
    // Deref comes before the assignment, so a missing source raises its error while this preset
    // still has its old values.
    const EnvironmentPreset& s = Deref(source);
    // Every field; the colour list is a new list with the source's entries.
    *this = s;
}

void EnvironmentPreset::ApplyToLight() const
{
    std::shared_ptr<IPresetLight> chosen;
    if (IPresetLights* lights = IPresetLights::Current().get())
        for (const std::shared_ptr<IPresetLight>& light : lights->FindAll())
            if (light && light->GetName().rfind(kSkippedLightPrefix, 0) != 0 && light->IsDirectional())
            {
                // The shared pointer keeps the light alive after the list from FindAll is gone.
                chosen = light;
                break;
            }
    if (!chosen)
        ThrowArgumentOutOfRange("index");
    // The place is fixed; pitch turns about x and yaw about y with no roll, so the default preset
    // gives the angles (45, -30, 0).
    chosen->Apply(LightColor, LightIntensity, OrvanEngine::Vector3(0, 50, 0), OrvanEngine::Vector3(LightPitch, LightYaw, 0));
}

std::shared_ptr<EnvironmentPresetRegistry> EnvironmentPresetRegistry::Load()
{
    auto registry = std::make_shared<EnvironmentPresetRegistry>();
    for (const OrvanEngine::Ref<OrvanEngine::Object>& asset : ResourceUtil::LoadAll(kFolder))
    {
        OrvanEngine::Ref<OrvanEngine::TextAsset> text = SoftCast<OrvanEngine::TextAsset>(asset);
        if (!text)
            continue;
        const std::string name = text->get_name()->ToUTF8();
        auto preset = std::make_shared<EnvironmentPreset>(JsonRead<EnvironmentPreset>(text->get_text()->ToUTF8()));
        // The asset name replaces any Name in the JSON, so the preset's Name and its registry key
        // agree.
        preset->Name = name;
        registry->Add(name, preset);
    }
    return registry;
}

void EnvironmentPresetRegistry::Add(const std::string& name, EnvironmentPresetRef preset) { m_Presets.Add(name, std::move(preset)); }

EnvironmentPresetRef EnvironmentPresetRegistry::TryGet(const std::optional<std::string>& name) const
{
    if (!name)
        ThrowArgumentNull("key");
    return m_Presets.ContainsKey(*name) ? m_Presets.Get(*name) : nullptr;
}
} // namespace Game
