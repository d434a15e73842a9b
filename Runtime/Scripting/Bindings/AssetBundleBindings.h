#pragma once
// OrvanEngine.AssetBundle, AssetBundleCreateRequest and AssetBundleRequest.
void RegisterAssetBundleBindings();
// The typed loads of bundles test classes through the script runtime.
void InstallAssetBundleScriptingHooks();
