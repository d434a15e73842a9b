/*
 * Turns a constant preset into a configured UI shadow when the component wakes. The shared Awake
 * asks the subclass for its preset through a virtual call, applies it and logs the result, so the
 * concrete classes add only data.
 */
#include "Game/Tutorials/TextShadowPresets.h"

#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Config/DeviceTier.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
void TextShadowPresetEffect::Awake()
{
    const TextShadowPreset& preset = Preset();
    set_effectColor(OrvanEngine::Color(0.0f, 0.0f, 0.0f, preset.alpha));
    set_effectDistance(preset.distance);
    set_useGraphicAlpha(false);
    // Presets marked for the top tier need a tier above 2: on tier 2, Strong and Low are switched
    // off while Light stays on.
    const bool stands = preset.StandsOnTier(DeviceTier::Get());
    set_enabled(stands);
    char line[160];
    // snprintf cuts the text at 159 characters, so a long object name shortens the log line and
    // does not overrun the buffer.
    std::snprintf(line, sizeof line, "UI: text shadow %s on %s, alpha %.3f, offset (%g, %g)%s", preset.name, get_gameObject()->get_name()->ToUTF8().c_str(),
                  static_cast<double>(preset.alpha), static_cast<double>(preset.distance.x), static_cast<double>(preset.distance.y),
                  stands ? "" : ", off on this device");
    Log(line);
    OrvanEngine::UI::Shadow::Awake();
}

void RegisterTextShadowPresetClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<TextShadowPresetEffect>("Game", "TextShadowPresetEffect", OrvanEngine::kScriptClassAbstract).Base<OrvanEngine::UI::Shadow>();
    img.Class<TextShadowStrong>("Game", "TextShadowStrong").Base<TextShadowPresetEffect>();
    img.Class<TextShadowLow>("Game", "TextShadowLow").Base<TextShadowPresetEffect>();
    img.Class<TextShadowLight>("Game", "TextShadowLight").Base<TextShadowPresetEffect>();
}
} // namespace Game
