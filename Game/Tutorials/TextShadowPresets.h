#pragma once
// Preset text shadows the screens put on labels: black at a fixed alpha and
// offset, the graphic's own alpha not used. The two heavier ones stand only on
// devices of the top tier (a second copy of every glyph costs fill on weak ones).
#include <cstdint>

#include "ScriptApi/Vector2.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/MeshEffects.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
struct TextShadowPreset
{
    const char* name;
    float alpha;
    OrvanEngine::Vector2 distance;
    bool topTierOnly;
    // Whether the shadow stands on a device of the tier (1 weakest to 3).
    bool StandsOnTier(int32_t tier) const { return !topTierOnly || tier > 2; }
};

class TextShadowPresetEffect : public OrvanEngine::UI::Shadow
{
public:
    // The preset's colour, offset and switch, then the shadow's own wake.
    void Awake() override;
    virtual const TextShadowPreset& Preset() const = 0;
};

class TextShadowStrong final : public TextShadowPresetEffect
{
public:
    static constexpr TextShadowPreset kPreset{"Strong", 125.0f / 255.0f, {4.0f, -4.0f}, true};
    const TextShadowPreset& Preset() const override { return kPreset; }
};

class TextShadowLow final : public TextShadowPresetEffect
{
public:
    static constexpr TextShadowPreset kPreset{"Low", 40.0f / 255.0f, {4.0f, -6.0f}, true};
    const TextShadowPreset& Preset() const override { return kPreset; }
};

class TextShadowLight final : public TextShadowPresetEffect
{
public:
    static constexpr TextShadowPreset kPreset{"Light", 60.0f / 255.0f, {4.0f, -4.0f}, false};
    const TextShadowPreset& Preset() const override { return kPreset; }
};

void RegisterTextShadowPresetClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
