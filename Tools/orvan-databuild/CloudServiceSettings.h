#pragma once
// The build's cloud-service settings (Assets/ProjectSettings/CloudServices.json,
// optional): checked here and written into the bundle's information dictionary
// under the keys the player's analytics reads.
#include <string>
#include <utility>
#include <vector>

namespace databuild
{
using InfoEntries = std::vector<std::pair<std::string, std::string>>;

// The file's members as information-dictionary entries; an absent file gives
// none. False, with the file and field named, on a value the player cannot use.
bool ReadCloudServiceSettings(const std::string& assetsFolder, InfoEntries& entries, std::string& error);
} // namespace databuild
