#pragma once
// OrvanEngine.AssetBundle and AssetBundleCreateRequest.
void RegisterAssetBundleBindings();
// The typed loads of bundles test classes through the script runtime.
void InstallAssetBundleScriptingHooks();
