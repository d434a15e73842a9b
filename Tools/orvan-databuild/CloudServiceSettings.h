#pragma once
// The build's cloud-service settings (Assets/ProjectSettings/CloudServices.json,
// optional): checked here and written into the bundle's information dictionary
// under the keys the player's analytics reads.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace databuild
{
using InfoEntries = std::vector<std::pair<std::string, std::string>>;

// The file's members as information-dictionary entries; an absent file gives
// none. False, with the file and field named, on a value the player cannot use.
bool ReadCloudServiceSettings(const std::string& assetsFolder, InfoEntries& entries, std::string& error);

// The message service's hosts (Resources/Config/ServiceSettings.json "MessageHosts":
// live, then testing) as information entries, and whether the build is live
// (Assets/ProjectSettings/AppServices.json "isLive", a bool; absent: not said).
// False, with the file and field named, on an "isLive" that is not true or false.
bool ReadAppServiceInfo(const std::string& assetsFolder, InfoEntries& entries, std::optional<bool>& isLive, std::string& error);
} // namespace databuild
