#pragma once
// Hands what the scene's render settings apply to the modules they do not know:
// the halo and flare settings the lights read, the lights' halo and flare refresh,
// the reflection probes' default reflection and bounce count, and the render
// loop's sky material.
void InstallRenderSettingsHooks();

// The fog amount (0 none, 1 full) the current render settings give at a view distance.
float RenderSettingsFogAmount(float distance);
