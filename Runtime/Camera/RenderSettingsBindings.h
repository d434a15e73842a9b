#pragma once
// The engine side of OrvanEngine.RenderSettings: its internal calls, each on the
// active scene's render settings (getters answer zero values when there are none).
void RegisterRenderSettingsBindings();
