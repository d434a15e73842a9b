#pragma once
// The network manager's entry of the global managers' description: its send rate
// and the prefabs that may be network-instantiated,
//   "m_AssetToPrefab": [{"first": "<32 hex digits>", "second": "Assets/Resources/....prefab.json"}],
// the GUID in the engine's text form (each 32-bit word least significant digit
// first). A bad value is refused naming the file and the field. Only for .cpp
// files (RapidJSON).
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "Runtime/Network/NetworkManager.h"

namespace databuild
{
// The engine's GUID text: exactly 32 hex digits (either case); false otherwise.
bool ParseGUIDText(const std::string& text, SettingsGUID& guid);

// The send rate after the plain fields were applied: a positive finite number.
bool CheckNetworkSendRate(const std::string& file, const NetworkManager& manager, std::string& error);

// Whether a path names a prefab the build made; its instance ID when it does.
typedef std::function<bool(const std::string& path, InstanceID& id)> PrefabLookup;

// Reads the prefab list (absent: empty). Every GUID must be well formed and every
// prefab must resolve; a GUID listed again keeps its first prefab.
bool ReadNetworkPrefabs(const std::string& file, const rapidjson::Value& fields, const PrefabLookup& findPrefab, NetworkManager::AssetToPrefab& out,
                        std::string& error);
} // namespace databuild
