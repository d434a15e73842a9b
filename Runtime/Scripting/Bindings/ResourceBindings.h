#pragma once
// OrvanEngine.Resources and OrvanEngine.TextAsset.
void RegisterResourceBindings();
// What script memory references survives the unloading of unused assets.
void InstallResourceScriptingHooks();
