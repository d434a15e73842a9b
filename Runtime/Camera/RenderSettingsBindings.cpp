/*
 * Script-facing getters and setters for fog and ambient light, plus the function that registers
 * them by name. A call from script lands in one of the small functions here, which looks up the
 * current render settings and forwards to them. Nothing is cached between calls, so a change of
 * settings object shows on the next call. Without settings, setters drop the value.
 */
#include "Runtime/Camera/RenderSettingsBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Camera/RenderSettings.h"
#include "ScriptApi/Color.h"

namespace
{
OrvanEngine::Color ToScriptColor(const ColorRGBAf& c) { return OrvanEngine::Color(c.r, c.g, c.b, c.a); }
// A null pointer becomes transparent black, (0, 0, 0, 0), so a setter given null still stores a
// colour instead of leaving the old one.
ColorRGBAf FromScriptColor(const OrvanEngine::Color* c) { return c ? ColorRGBAf(c->r, c->g, c->b, c->a) : ColorRGBAf(0, 0, 0, 0); }

void RenderSettings_set_fog(bool value)
{
    if (RenderSettings* s = GetRenderSettingsIfExists())
        s->SetFogEnabled(value);
}
int32_t RenderSettings_get_fogMode()
{
    const RenderSettings* s = GetRenderSettingsIfExists();
    return s ? s->GetFogMode() : 0;
}
// The colour goes out through the pointer into the caller's storage. A non-null target is written
// even when no settings exist, so the caller does not read back stale contents.
void RenderSettings_INTERNAL_get_fogColor(OrvanEngine::Color* out)
{
    const RenderSettings* s = GetRenderSettingsIfExists();
    if (out)
        *out = ToScriptColor(s ? s->GetFogColor() : ColorRGBAf(0, 0, 0, 0));
}
void RenderSettings_INTERNAL_set_fogColor(const OrvanEngine::Color* value)
{
    if (RenderSettings* s = GetRenderSettingsIfExists())
        s->SetFogColor(FromScriptColor(value));
}
float RenderSettings_get_fogDensity()
{
    const RenderSettings* s = GetRenderSettingsIfExists();
    return s ? s->GetFogDensity() : 0.0f;
}
float RenderSettings_get_fogStartDistance()
{
    const RenderSettings* s = GetRenderSettingsIfExists();
    return s ? s->GetLinearFogStart() : 0.0f;
}
float RenderSettings_get_fogEndDistance()
{
    const RenderSettings* s = GetRenderSettingsIfExists();
    return s ? s->GetLinearFogEnd() : 0.0f;
}
// What script sees as the ambient light is the ambient sky colour of the settings; the setter
// below writes the same value, so the pair round-trips.
void RenderSettings_INTERNAL_get_ambientLight(OrvanEngine::Color* out)
{
    const RenderSettings* s = GetRenderSettingsIfExists();
    if (out)
        *out = ToScriptColor(s ? s->GetAmbientSkyColor() : ColorRGBAf(0, 0, 0, 0));
}
void RenderSettings_INTERNAL_set_ambientLight(const OrvanEngine::Color* value)
{
    if (RenderSettings* s = GetRenderSettingsIfExists())
        s->SetAmbientSkyColor(FromScriptColor(value));
}
void RenderSettings_set_ambientIntensity(float value)
{
    if (RenderSettings* s = GetRenderSettingsIfExists())
        s->SetAmbientIntensity(value);
}
} // namespace

void RegisterRenderSettingsBindings()
{
    using OrvanEngine::RegisterInternalCall;
    // The string is the key that ties a function to its script method, so it must match the script
    // declaration exactly. Renaming the C++ function alone does not affect script.
    RegisterInternalCall("OrvanEngine.RenderSettings::set_fog", &RenderSettings_set_fog);
    RegisterInternalCall("OrvanEngine.RenderSettings::get_fogMode", &RenderSettings_get_fogMode);
    RegisterInternalCall("OrvanEngine.RenderSettings::INTERNAL_get_fogColor", &RenderSettings_INTERNAL_get_fogColor);
    RegisterInternalCall("OrvanEngine.RenderSettings::INTERNAL_set_fogColor", &RenderSettings_INTERNAL_set_fogColor);
    RegisterInternalCall("OrvanEngine.RenderSettings::get_fogDensity", &RenderSettings_get_fogDensity);
    RegisterInternalCall("OrvanEngine.RenderSettings::get_fogStartDistance", &RenderSettings_get_fogStartDistance);
    RegisterInternalCall("OrvanEngine.RenderSettings::get_fogEndDistance", &RenderSettings_get_fogEndDistance);
    RegisterInternalCall("OrvanEngine.RenderSettings::INTERNAL_get_ambientLight", &RenderSettings_INTERNAL_get_ambientLight);
    RegisterInternalCall("OrvanEngine.RenderSettings::INTERNAL_set_ambientLight", &RenderSettings_INTERNAL_set_ambientLight);
    RegisterInternalCall("OrvanEngine.RenderSettings::set_ambientIntensity", &RenderSettings_set_ambientIntensity);
}
