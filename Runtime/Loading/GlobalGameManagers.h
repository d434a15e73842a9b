#pragma once
// Start-up loading of the global managers from "globalgamemanagers" into the
// manager table, and of their assets from "globalgamemanagers.assets". The
// loaders never log: they answer an error text, empty on success.
#include <string>
#include <vector>

#include "Runtime/Objects/BaseObject.h"

std::string LoadGlobalGameManagers(const std::string& path);
std::string LoadGlobalGameManagerAssets(const std::string& path, const std::string& assetsPath, uint32_t slotMask);

// The asset list of a preload-data object (class 150); installed by its module.
typedef void (*PreloadDataAssetsFunction)(Object& preloadData, std::vector<InstanceID>& assets);
void SetPreloadDataAssetsFunction(PreloadDataAssetsFunction function);
