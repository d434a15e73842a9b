/*
 * Gives the registered blob shadows the tint and intensity of the floor's light preset, or their
 * own values back when there is none. Presets are read from JSON text resources, checked, and
 * cached by environment name. Apply stores a light and runs it over the whole set, while Add
 * brings a later shadow into line with the light already stored.
 */
#include "Game/Presentation/SceneViews/SceneLighting.h"

#include <cmath>
#include <exception>
#include <memory>

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"

namespace Game
{
void SceneLight::Describe(JsonFields<SceneLight>& f) { f("ShadowTint", &SceneLight::ShadowTint)("ShadowIntensity", &SceneLight::ShadowIntensity); }

bool SceneLight::IsLit() const
{
    // A colour or intensity that is no number lights nothing (the data builder refuses it first).
    for (const float c : {ShadowTint.r, ShadowTint.g, ShadowTint.b, ShadowTint.a})
        if (!std::isfinite(c))
            return false;
    // An intensity of 0 is still a light: it hides the shadows that take it, whereas no light
    // restores their own values.
    return std::isfinite(ShadowIntensity) && ShadowIntensity >= 0;
}

std::optional<SceneLight> SceneLight::FromText(const std::string& text)
{
    try
    {
        const SceneLight light = JsonRead<SceneLight>(text);
        // A text that reads but fails this check ends as no light, without a log entry.
        if (light.IsLit())
            return light;
    }
    catch (const std::exception& e)
    {
        LogError(std::string("Scene lighting: the preset does not read: ") + e.what());
    }
    return std::nullopt;
}

std::optional<SceneLight> SceneLight::OfPreset(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>("Environments/" + name);
    if (!asset || !asset->get_text())
        return std::nullopt;
    return FromText(asset->get_text()->ToUTF8());
}

void SceneLightingController::Add(const OrvanEngine::Ref<BlobShadow>& shadow)
{
    if (!shadow)
        return;
    // A known shadow must not be entered twice: its present tint may already be the light's, and
    // recording that as its own would lose the original.
    for (const Entry& e : m_Shadows)
        if (e.shadow == shadow)
        {
            Light(e);
            return;
        }
    // Shadows of views the pool destroyed leave the set here, not mid-walk.
    std::erase_if(m_Shadows, [](const Entry& e) { return !e.shadow; });
    m_Shadows.push_back(Entry{shadow, shadow->Tint, shadow->Intensity});
    Light(m_Shadows.back());
}

void SceneLightingController::Apply(const std::optional<SceneLight>& light)
{
    m_Light = light && light->IsLit() ? light : std::nullopt;
    // Destroyed shadows have to go before the walk, because Light dereferences each entry without
    // a test.
    std::erase_if(m_Shadows, [](const Entry& e) { return !e.shadow; });
    for (const Entry& e : m_Shadows)
        Light(e);
}

std::optional<SceneLight> SceneLightingController::LightOfFloor(const FloorState* floor)
{
    if (!floor || !floor->environment)
        return std::nullopt;
    const std::string& name = floor->environment->name;
    if (const auto known = m_Presets.find(name); known != m_Presets.end())
        return known->second;
    // A failed load is cached as well, so a name without a preset is looked up just once.
    return m_Presets.emplace(name, SceneLight::OfPreset(name)).first->second;
}

void SceneLightingController::Light(const Entry& entry) const
{
    BlobShadow& shadow = *entry.shadow;
    const OrvanEngine::Color tint = m_Light ? m_Light->ShadowTint : entry.ownTint;
    const float intensity = m_Light ? m_Light->ShadowIntensity : entry.ownIntensity;
    if (!shadow.KeepTint)
        shadow.Tint = tint;
    // A shadow that keeps its intensity also keeps its visibility, since SetShown is reached just
    // past this return.
    if (shadow.KeepIntensity)
        return;
    shadow.Intensity = intensity;
    // No light hides every shadow; a light shows only those of views on the floor (a pooled
    // view's shows when its view is bound again).
    if (!(intensity > 0) || shadow.get_gameObject()->get_activeInHierarchy())
        shadow.SetShown(intensity > 0);
}
} // namespace Game
