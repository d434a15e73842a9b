#pragma once
// The preferences store the engine and the game keep values in, and the
// application's identity and install mode.
#include <string>

bool PlayerPrefsSetInt(const std::string& key, int value);
bool PlayerPrefsSetString(const std::string& key, const std::string& value);
int PlayerPrefsGetInt(const std::string& key, int defaultValue = 0);
std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue = std::string());
void PlayerPrefsDeleteAll();
void PlayerPrefsSave();
// The stored form of a key: every "@" becomes "_".
std::string PlayerPrefsStoredKey(const std::string& key);

enum InstallMode { kInstallModeNone = 0, kInstallModeStore = 1, kInstallModeDevRelease = 2, kInstallModeAdhoc = 3, kInstallModeEnterprise = 4 };

class PlatformInfo
{
public:
    std::string GetBundleIdentifier();
    std::string GetApplicationVersion();
    int GetInstallMode();
    std::string GetInstallerName();

    std::string bundleIdentifier;
    std::string applicationVersion;
    std::string installerName;
    int installMode = 0;
    bool installModeDetermined = false;
};
PlatformInfo& GetPlatformInfo();
const char* InstallModeName(int mode);
